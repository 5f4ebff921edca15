// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise.
#include "Decomposition.h"
#include "DecompositionSse2.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::ExtractTranslationF(KMat4F m, KVec4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ExtractTranslation(m, out);
#else
    return kmx::ExtractTranslation<float>(m, out);
#endif
}
KReturn KMatirxCpp::ExtractTranslationD(KMat4D m, KVec4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ExtractTranslation(m, out);
#else
    return kmx::ExtractTranslation<double>(m, out);
#endif
}

KReturn KMatirxCpp::ExtractScaleF(KMat4F m, KVec4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ExtractScale(*this, m, out);
#else
    return kmx::ExtractScale<float>(*this, m, out);
#endif
}
KReturn KMatirxCpp::ExtractScaleD(KMat4D m, KVec4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ExtractScale(*this, m, out);
#else
    return kmx::ExtractScale<double>(*this, m, out);
#endif
}

KReturn KMatirxCpp::ExtractRotationF(KMat4F m, KQuatF* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ExtractRotation(*this, m, out);
#else
    return kmx::ExtractRotation<float>(*this, m, out);
#endif
}
KReturn KMatirxCpp::ExtractRotationD(KMat4D m, KQuatD* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ExtractRotation(*this, m, out);
#else
    return kmx::ExtractRotation<double>(*this, m, out);
#endif
}
