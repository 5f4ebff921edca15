// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise.
#include "DeterminantInverse.h"
#include "DeterminantInverseSse2.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::ComputeDeterminantF(KMat4F m, float* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ComputeDeterminant(m, out);
#else
    return kmx::ComputeDeterminant<float>(m, out);
#endif
}
KReturn KMatirxCpp::ComputeDeterminantD(KMat4D m, double* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ComputeDeterminant(m, out);
#else
    return kmx::ComputeDeterminant<double>(m, out);
#endif
}

KReturn KMatirxCpp::InvertMatrixF(KMat4F m, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::InvertMatrix(*this, m, out);
#else
    return kmx::InvertMatrix<float>(*this, m, out);
#endif
}
KReturn KMatirxCpp::InvertMatrixD(KMat4D m, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::InvertMatrix(*this, m, out);
#else
    return kmx::InvertMatrix<double>(*this, m, out);
#endif
}
