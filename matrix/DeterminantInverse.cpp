// Each member takes the SSE2 form where the build has it (Sse2.h), the scalar
// reference template otherwise.
#include "DeterminantInverse.h"
#include "DeterminantInverseSse2.h"

#include "KMatirxCpp.h"

using KX::KReturn;

template <class Path>
KReturn KMatrixObject<Path>::ComputeDeterminantF(KMat4F m, float* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ComputeDeterminant(m, out);
#else
    return kmx::ComputeDeterminant<float>(m, out);
#endif
}
template <class Path>
KReturn KMatrixObject<Path>::ComputeDeterminantD(KMat4D m, double* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::ComputeDeterminant(m, out);
#else
    return kmx::ComputeDeterminant<double>(m, out);
#endif
}

template <class Path>
KReturn KMatrixObject<Path>::InvertMatrixF(KMat4F m, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::InvertMatrix(*this, m, out);
#else
    return kmx::InvertMatrix<float>(*this, m, out);
#endif
}
template <class Path>
KReturn KMatrixObject<Path>::InvertMatrixD(KMat4D m, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::InvertMatrix(*this, m, out);
#else
    return kmx::InvertMatrix<double>(*this, m, out);
#endif
}
