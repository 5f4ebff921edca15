// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise; the AVX object's own members, at the end,
// are the same forms compiled for AVX (Avx.h).
#include "TranslationScaling.h"
#include "TranslationScalingSse2.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::ApplyTranslationF(KMat4F m, KVec4F t, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ApplyTranslation(*this, m, t, out);
#else
    return kmx::ApplyTranslation<float>(*this, m, t, out);
#endif
}
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ApplyTranslation(*this, m, t, out);
#else
    return kmx::ApplyTranslation<double>(*this, m, t, out);
#endif
}

KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::ApplyScaleF(KMat4F m, KVec4F s, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ApplyScale(*this, m, s, out);
#else
    return kmx::ApplyScale<float>(*this, m, s, out);
#endif
}
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ApplyScale(*this, m, s, out);
#else
    return kmx::ApplyScale<double>(*this, m, s, out);
#endif
}

#if KMATRIX_AVX
// The SSE2 forms, compiled for AVX so that the object's own AVX
// MultiplyMatricesD is inlined into them.
KMATRIX_AVX_TARGET KMATRIX_INLINE_SELF_CALLS KReturn KMatirxAvx::ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept {
    return kmx::sse2::ApplyTranslation(*this, m, t, out);
}
KMATRIX_AVX_TARGET KMATRIX_INLINE_SELF_CALLS KReturn KMatirxAvx::ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept {
    return kmx::sse2::ApplyScale(*this, m, s, out);
}
#endif
