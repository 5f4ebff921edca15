/*
 * Binds the object's two perspective members to one shared template, instantiated for float and
 * double, and hands back its status unchanged.
 */
#include "Projection.h"

#include "KMatirxCpp.h"

using KX::KReturn;

KReturn KMatirxCpp::MakePerspectiveLHF(float fovY, float aspect, float zNear, float zFar, KMat4F* out) noexcept {
    return kmx::MakePerspectiveLH<float>(fovY, aspect, zNear, zFar, out);
}
KReturn KMatirxCpp::MakePerspectiveLHD(double fovY, double aspect, double zNear, double zFar, KMat4D* out) noexcept {
    return kmx::MakePerspectiveLH<double>(fovY, aspect, zNear, zFar, out);
}
