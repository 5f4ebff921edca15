// Built only into KMatrix_DLL_testing, the operations compiled a second time
// with KMATRIX_TESTING_SEAM: the one extra export sets an object's reference
// count directly, so the tests can reach the limits 0 and 0xFFFFFFFF that a
// host cannot reach by counting. The shipped KMatrix_DLL has no such name.
#include "KMatirxCpp.h"

extern "C" __attribute__((visibility("default"))) void KMatrixTestingSetReferenceCount(
    KX::MATH::KMatrix* object, uint32_t count) {
    static_cast<KMatirxCpp*>(object)->SetReferenceCountForTesting(count);
}
