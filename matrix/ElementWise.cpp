// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise; the AVX object's own members, at the end,
// take the AVX forms (Avx.h).
#include "ElementWise.h"
#include "ElementWiseSse2.h"
#include "ElementWiseAvx.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::AddMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::AddMatrices(a, b, out);
#else
    return kmx::AddMatrices<float>(a, b, out);
#endif
}
KReturn KMatirxCpp::AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::AddMatrices(a, b, out);
#else
    return kmx::AddMatrices<double>(a, b, out);
#endif
}

KReturn KMatirxCpp::SubtractMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::SubtractMatrices(a, b, out);
#else
    return kmx::SubtractMatrices<float>(a, b, out);
#endif
}
KReturn KMatirxCpp::SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::SubtractMatrices(a, b, out);
#else
    return kmx::SubtractMatrices<double>(a, b, out);
#endif
}

KReturn KMatirxCpp::MultiplyByScalarF(KMat4F m, float s, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MultiplyByScalar(m, s, out);
#else
    return kmx::MultiplyByScalar<float>(m, s, out);
#endif
}
KReturn KMatirxCpp::MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MultiplyByScalar(m, s, out);
#else
    return kmx::MultiplyByScalar<double>(m, s, out);
#endif
}

KReturn KMatirxCpp::TransposeMatrixF(KMat4F m, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::TransposeMatrix(m, out);
#else
    return kmx::TransposeMatrix<float>(m, out);
#endif
}
KReturn KMatirxCpp::TransposeMatrixD(KMat4D m, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::TransposeMatrix(m, out);
#else
    return kmx::TransposeMatrix<double>(m, out);
#endif
}

KReturn KMatirxCpp::MakeIdentityF(KMat4F* out) noexcept { return kmx::MakeIdentity<float>(out); }
KReturn KMatirxCpp::MakeIdentityD(KMat4D* out) noexcept { return kmx::MakeIdentity<double>(out); }

KReturn KMatirxCpp::LerpMatricesF(KMat4F a, KMat4F b, float t, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::LerpMatrices(a, b, t, out);
#else
    return kmx::LerpMatrices<float>(a, b, t, out);
#endif
}
KReturn KMatirxCpp::LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::LerpMatrices(a, b, t, out);
#else
    return kmx::LerpMatrices<double>(a, b, t, out);
#endif
}

#if KMATRIX_AVX
KMATRIX_AVX_TARGET KReturn KMatirxAvx::AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept {
    return kmx::avx::AddMatrices(a, b, out);
}
KMATRIX_AVX_TARGET KReturn KMatirxAvx::SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept {
    return kmx::avx::SubtractMatrices(a, b, out);
}
KMATRIX_AVX_TARGET KReturn KMatirxAvx::MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept {
    return kmx::avx::MultiplyByScalar(m, s, out);
}
KMATRIX_AVX_TARGET KReturn KMatirxAvx::TransposeMatrixD(KMat4D m, KMat4D* out) noexcept {
    return kmx::avx::TransposeMatrix(m, out);
}
KMATRIX_AVX_TARGET KReturn KMatirxAvx::LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept {
    return kmx::avx::LerpMatrices(a, b, t, out);
}
#endif
