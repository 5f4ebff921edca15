#include "ElementWise.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::AddMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept { return kmx::AddMatrices<float>(a, b, out); }
KReturn KMatirxCpp::AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept { return kmx::AddMatrices<double>(a, b, out); }

KReturn KMatirxCpp::SubtractMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept { return kmx::SubtractMatrices<float>(a, b, out); }
KReturn KMatirxCpp::SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept { return kmx::SubtractMatrices<double>(a, b, out); }

KReturn KMatirxCpp::MultiplyByScalarF(KMat4F m, float s, KMat4F* out) noexcept { return kmx::MultiplyByScalar<float>(m, s, out); }
KReturn KMatirxCpp::MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept { return kmx::MultiplyByScalar<double>(m, s, out); }

KReturn KMatirxCpp::TransposeMatrixF(KMat4F m, KMat4F* out) noexcept { return kmx::TransposeMatrix<float>(m, out); }
KReturn KMatirxCpp::TransposeMatrixD(KMat4D m, KMat4D* out) noexcept { return kmx::TransposeMatrix<double>(m, out); }

KReturn KMatirxCpp::MakeIdentityF(KMat4F* out) noexcept { return kmx::MakeIdentity<float>(out); }
KReturn KMatirxCpp::MakeIdentityD(KMat4D* out) noexcept { return kmx::MakeIdentity<double>(out); }

KReturn KMatirxCpp::LerpMatricesF(KMat4F a, KMat4F b, float t, KMat4F* out) noexcept { return kmx::LerpMatrices<float>(a, b, t, out); }
KReturn KMatirxCpp::LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept { return kmx::LerpMatrices<double>(a, b, t, out); }
