#include "TranslationScaling.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::ApplyTranslationF(KMat4F m, KVec4F t, KMat4F* out) noexcept { return kmx::ApplyTranslation<float>(*this, m, t, out); }
KReturn KMatirxCpp::ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept { return kmx::ApplyTranslation<double>(*this, m, t, out); }

KReturn KMatirxCpp::ApplyScaleF(KMat4F m, KVec4F s, KMat4F* out) noexcept { return kmx::ApplyScale<float>(*this, m, s, out); }
KReturn KMatirxCpp::ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept { return kmx::ApplyScale<double>(*this, m, s, out); }
