#include "DeterminantInverse.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::ComputeDeterminantF(KMat4F m, float* out) noexcept { return kmx::ComputeDeterminant<float>(m, out); }
KReturn KMatirxCpp::ComputeDeterminantD(KMat4D m, double* out) noexcept { return kmx::ComputeDeterminant<double>(m, out); }

KReturn KMatirxCpp::InvertMatrixF(KMat4F m, KMat4F* out) noexcept { return kmx::InvertMatrix<float>(*this, m, out); }
KReturn KMatirxCpp::InvertMatrixD(KMat4D m, KMat4D* out) noexcept { return kmx::InvertMatrix<double>(*this, m, out); }
