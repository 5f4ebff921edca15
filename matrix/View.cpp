// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise.
#include "View.h"
#include "ViewSse2.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::MakeLookAtLHF(KVec4F eye, KVec4F target, KVec4F up, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MakeLookAtLH<kmx::NearlyEqualF>(eye, target, up, out);
#else
    return kmx::MakeLookAtLH<float, kmx::NearlyEqualF>(eye, target, up, out);
#endif
}
KReturn KMatirxCpp::MakeLookAtLHD(KVec4D eye, KVec4D target, KVec4D up, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MakeLookAtLH<kmx::NearlyEqualDFltEps>(eye, target, up, out);
#else
    return kmx::MakeLookAtLH<double, kmx::NearlyEqualDFltEps>(eye, target, up, out);
#endif
}
