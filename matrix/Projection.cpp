#include "Projection.h"

#include "KMatirxCpp.h"

using KX::KReturn;

template <class Path>
KReturn KMatrixObject<Path>::MakePerspectiveLHF(float fovY, float aspect, float zNear, float zFar, KMat4F* out) noexcept {
    return kmx::MakePerspectiveLH<float>(fovY, aspect, zNear, zFar, out);
}
template <class Path>
KReturn KMatrixObject<Path>::MakePerspectiveLHD(double fovY, double aspect, double zNear, double zFar, KMat4D* out) noexcept {
    return kmx::MakePerspectiveLH<double>(fovY, aspect, zNear, zFar, out);
}
