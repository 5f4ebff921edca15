#include "Rotations.h"

#include "KMatirxCpp.h"

using KX::KReturn;
using kmx::Axis;

KReturn KMatirxCpp::MatrixFromQuaternionF(KQuatF q, KMat4F* out) noexcept { return kmx::MatrixFromQuaternion<float>(q, out); }
KReturn KMatirxCpp::MatrixFromQuaternionD(KQuatD q, KMat4D* out) noexcept { return kmx::MatrixFromQuaternion<double>(q, out); }

KReturn KMatirxCpp::RotateXF(KMat4F m, float angle, KMat4F* out) noexcept { return kmx::RotateAbout<float>(*this, Axis::X, m, angle, out); }
KReturn KMatirxCpp::RotateYF(KMat4F m, float angle, KMat4F* out) noexcept { return kmx::RotateAbout<float>(*this, Axis::Y, m, angle, out); }
KReturn KMatirxCpp::RotateZF(KMat4F m, float angle, KMat4F* out) noexcept { return kmx::RotateAbout<float>(*this, Axis::Z, m, angle, out); }
KReturn KMatirxCpp::RotateXD(KMat4D m, double angle, KMat4D* out) noexcept { return kmx::RotateAbout<double>(*this, Axis::X, m, angle, out); }
KReturn KMatirxCpp::RotateYD(KMat4D m, double angle, KMat4D* out) noexcept { return kmx::RotateAbout<double>(*this, Axis::Y, m, angle, out); }
KReturn KMatirxCpp::RotateZD(KMat4D m, double angle, KMat4D* out) noexcept { return kmx::RotateAbout<double>(*this, Axis::Z, m, angle, out); }

KReturn KMatirxCpp::MakeYawPitchRollF(float yaw, float pitch, float roll, KMat4F* out) noexcept {
    return kmx::MakeYawPitchRoll<float>(*this, yaw, pitch, roll, out);
}
KReturn KMatirxCpp::MakeYawPitchRollD(double yaw, double pitch, double roll, KMat4D* out) noexcept {
    return kmx::MakeYawPitchRoll<double>(*this, yaw, pitch, roll, out);
}

KReturn KMatirxCpp::MakeAxisAngleRotationF(KVec4F axis, float angle, KMat4F* out) noexcept {
    return kmx::MakeAxisAngleRotation<float>(axis, angle, out);
}
KReturn KMatirxCpp::MakeAxisAngleRotationD(KVec4D axis, double angle, KMat4D* out) noexcept {
    return kmx::MakeAxisAngleRotation<double>(axis, angle, out);
}
