#include "View.h"

#include "KMatirxCpp.h"

using KX::KReturn;

// The double form tests its lengths with the single-precision thresholds.
KReturn KMatirxCpp::MakeLookAtLHF(KVec4F eye, KVec4F target, KVec4F up, KMat4F* out) noexcept {
    return kmx::MakeLookAtLH<float, kmx::NearlyEqualF>(eye, target, up, out);
}
KReturn KMatirxCpp::MakeLookAtLHD(KVec4D eye, KVec4D target, KVec4D up, KMat4D* out) noexcept {
    return kmx::MakeLookAtLH<double, kmx::NearlyEqualDFltEps>(eye, target, up, out);
}
