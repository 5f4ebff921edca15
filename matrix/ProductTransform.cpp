// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise; the AVX object's own members, at the end,
// take the AVX forms (Avx.h).
#include "ProductTransform.h"
#include "ProductTransformSse2.h"
#include "ProductTransformAvx.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::MultiplyMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MultiplyMatrices(a, b, out);
#else
    return kmx::MultiplyMatrices<float>(a, b, out);
#endif
}
KReturn KMatirxCpp::MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MultiplyMatrices(a, b, out);
#else
    return kmx::MultiplyMatrices<double>(a, b, out);
#endif
}

KReturn KMatirxCpp::TransformVectorF(KMat4F m, KVec4F v, KVec4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::TransformVector(m, v, out);
#else
    return kmx::TransformVector<float>(m, v, out);
#endif
}
KReturn KMatirxCpp::TransformVectorD(KMat4D m, KVec4D v, KVec4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::TransformVector(m, v, out);
#else
    return kmx::TransformVector<double>(m, v, out);
#endif
}

#if KMATRIX_AVX
KMATRIX_AVX_TARGET KReturn KMatirxAvx::MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept {
    return kmx::avx::MultiplyMatrices(a, b, out);
}
#endif
