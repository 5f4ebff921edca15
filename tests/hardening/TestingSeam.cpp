// Built only into KMatrix_DLL_testing, the operations compiled a second time
// with KMATRIX_TESTING_SEAM. The seams reach what a host cannot:
//  - the one extra export sets an object's reference count directly, to test
//    the limits 0 and 0xFFFFFFFF that counting cannot reach;
//  - KMATRIX_TESTING_PATH=sse2 or avx in the environment makes the factory
//    construct that object whatever the processor offers, so the whole suite
//    runs on each path.
// The shipped KMatrix_DLL has neither.
#include <cstdlib>
#include <cstring>

#include "KMatirxCpp.h"

int KMatrixTestingForcedPath() noexcept {
    const char* path = std::getenv("KMATRIX_TESTING_PATH");
    if (!path) return 0;
    if (std::strcmp(path, "sse2") == 0) return kKMatrixTestingSse2;
    if (std::strcmp(path, "avx") == 0) return kKMatrixTestingAvx;
    return 0;
}

extern "C" __attribute__((visibility("default"))) void KMatrixTestingSetReferenceCount(
    KX::MATH::KMatrix* object, uint32_t count) {
#if KMATRIX_AVX
    if (auto* avx = dynamic_cast<KMatirxAvx*>(object)) return avx->SetReferenceCountForTesting(count);
#endif
    static_cast<KMatirxCpp*>(object)->SetReferenceCountForTesting(count);
}

// 1 for the AVX object, 0 for the SSE2 one.
extern "C" __attribute__((visibility("default"))) int KMatrixTestingIsAvxObject(KX::MATH::KMatrix* object) {
#if KMATRIX_AVX
    return dynamic_cast<KMatirxAvx*>(object) != nullptr;
#else
    (void)object;
    return 0;
#endif
}
