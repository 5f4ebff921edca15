// Built only into KMatrix_DLL_testing, the operations compiled a second time
// with KMATRIX_TESTING_SEAM. Its extra exports reach what a host cannot:
//  - an object's reference count set directly, for the limits 0 and
//    0xFFFFFFFF that counting cannot reach;
//  - the heap the factory allocates from, so a test can count allocations
//    and fail one on purpose.
// The shipped KMatrix_DLL has no such names.
#include "KMatirxCpp.h"

#if defined(_WIN32)
#  define KMATRIX_TESTING_API extern "C" __declspec(dllexport)
#else
#  define KMATRIX_TESTING_API extern "C" __attribute__((visibility("default")))
#endif

KMATRIX_TESTING_API void KMatrixTestingSetReferenceCount(KX::MATH::KMatrix* object, uint32_t count) {
    static_cast<KMatirxCpp*>(object)->SetReferenceCountForTesting(count);
}

// Null for either function restores the C runtime's malloc and free.
KMATRIX_TESTING_API void KMatrixTestingSetHeap(void* (*allocate)(size_t), void (*release)(void*)) {
    KMatirxCpp::SetHeapForTesting(allocate, release);
}
