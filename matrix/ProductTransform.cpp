#include "ProductTransform.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::MultiplyMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept { return kmx::MultiplyMatrices<float>(a, b, out); }
KReturn KMatirxCpp::MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept { return kmx::MultiplyMatrices<double>(a, b, out); }

KReturn KMatirxCpp::TransformVectorF(KMat4F m, KVec4F v, KVec4F* out) noexcept { return kmx::TransformVector<float>(m, v, out); }
KReturn KMatirxCpp::TransformVectorD(KMat4D m, KVec4D v, KVec4D* out) noexcept { return kmx::TransformVector<double>(m, v, out); }
