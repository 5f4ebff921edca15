#include "Decomposition.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::ExtractTranslationF(KMat4F m, KVec4F* out) noexcept { return kmx::ExtractTranslation<float>(m, out); }
KReturn KMatirxCpp::ExtractTranslationD(KMat4D m, KVec4D* out) noexcept { return kmx::ExtractTranslation<double>(m, out); }

KReturn KMatirxCpp::ExtractScaleF(KMat4F m, KVec4F* out) noexcept { return kmx::ExtractScale<float>(*this, m, out); }
KReturn KMatirxCpp::ExtractScaleD(KMat4D m, KVec4D* out) noexcept { return kmx::ExtractScale<double>(*this, m, out); }

KReturn KMatirxCpp::ExtractRotationF(KMat4F m, KQuatF* out) noexcept { return kmx::ExtractRotation<float>(*this, m, out); }
KReturn KMatirxCpp::ExtractRotationD(KMat4D m, KQuatD* out) noexcept { return kmx::ExtractRotation<double>(*this, m, out); }
