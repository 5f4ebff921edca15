// The axis rotations and yaw-pitch-roll take the SSE2 form where the build has
// it (Sse2.h), the scalar reference template otherwise; the AVX object's own
// axis rotations, at the end, take the AVX form (Avx.h).
#include "Rotations.h"
#include "RotationsAvx.h"
#include "RotationsSse2.h"
#include "TranslationScalingSse2.h"

#include "KMatirxCpp.h"

using KX::KReturn;
using kmx::Axis;

namespace {
// The caller names T and the compiler deduces Self, so six members share this body. Only the
// scalar branch uses self.
template <class T, class Self>
KMATRIX_SELF_CALL KReturn Rotate([[maybe_unused]] Self& self, Axis axis, const kmx::Mat4<T>& m, T angle,
                                 kmx::Mat4<T>* out) {
#if KMATRIX_SSE2
    return kmx::sse2::RotateAbout(axis, m, angle, out);
#else
    return kmx::RotateAbout<T>(self, axis, m, angle, out);
#endif
}
}  // namespace

// The conversion takes the scalar template on every build and needs no object.
KReturn KMatirxCpp::MatrixFromQuaternionF(KQuatF q, KMat4F* out) noexcept { return kmx::MatrixFromQuaternion<float>(q, out); }
KReturn KMatirxCpp::MatrixFromQuaternionD(KQuatD q, KMat4D* out) noexcept { return kmx::MatrixFromQuaternion<double>(q, out); }

// m arrives by value, so out may point at the caller's own source matrix: writing the result
// cannot disturb the operand.
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::RotateXF(KMat4F m, float angle, KMat4F* out) noexcept { return Rotate<float>(*this, Axis::X, m, angle, out); }
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::RotateYF(KMat4F m, float angle, KMat4F* out) noexcept { return Rotate<float>(*this, Axis::Y, m, angle, out); }
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::RotateZF(KMat4F m, float angle, KMat4F* out) noexcept { return Rotate<float>(*this, Axis::Z, m, angle, out); }
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::RotateXD(KMat4D m, double angle, KMat4D* out) noexcept { return Rotate<double>(*this, Axis::X, m, angle, out); }
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::RotateYD(KMat4D m, double angle, KMat4D* out) noexcept { return Rotate<double>(*this, Axis::Y, m, angle, out); }
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::RotateZD(KMat4D m, double angle, KMat4D* out) noexcept { return Rotate<double>(*this, Axis::Z, m, angle, out); }

// The object is passed because the SSE2 form falls back to its rotation and product members when
// an angle is not finite or the floating-point environment is not the default. Self is KMatirxCpp
// here, so those calls bind to this class's members even on a derived object.
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::MakeYawPitchRollF(float yaw, float pitch, float roll, KMat4F* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MakeYawPitchRoll<float>(*this, yaw, pitch, roll, out);
#else
    return kmx::MakeYawPitchRoll<float>(*this, yaw, pitch, roll, out);
#endif
}
KMATRIX_INLINE_SELF_CALLS KReturn KMatirxCpp::MakeYawPitchRollD(double yaw, double pitch, double roll, KMat4D* out) noexcept {
#if KMATRIX_SSE2
    return kmx::sse2::MakeYawPitchRoll<double>(*this, yaw, pitch, roll, out);
#else
    return kmx::MakeYawPitchRoll<double>(*this, yaw, pitch, roll, out);
#endif
}

// One scalar path here too; the template is not given the object, so it calls no member on it.
KReturn KMatirxCpp::MakeAxisAngleRotationF(KVec4F axis, float angle, KMat4F* out) noexcept {
    return kmx::MakeAxisAngleRotation<float>(axis, angle, out);
}
KReturn KMatirxCpp::MakeAxisAngleRotationD(KVec4D axis, double angle, KMat4D* out) noexcept {
    return kmx::MakeAxisAngleRotation<double>(axis, angle, out);
}

#if KMATRIX_AVX
// A null out returns FAILURE before any sine is taken. With m the identity and angle pi/2, s is 1
// and c about 6e-17, so row 1, built from (0, c, s, 0), comes out near (0, 0, 1, 0).
KMATRIX_AVX_TARGET KReturn KMatirxAvx::RotateXD(KMat4D m, double angle, KMat4D* out) noexcept { return kmx::avx::RotateAbout(Axis::X, m, angle, out); }
// The negated sine sits in row 0 for Y, but in row 2 for X and row 1 for Z; the same quarter turn
// gives row 0 near (0, 0, -1, 0).
KMATRIX_AVX_TARGET KReturn KMatirxAvx::RotateYD(KMat4D m, double angle, KMat4D* out) noexcept { return kmx::avx::RotateAbout(Axis::Y, m, angle, out); }
KMATRIX_AVX_TARGET KReturn KMatirxAvx::RotateZD(KMat4D m, double angle, KMat4D* out) noexcept { return kmx::avx::RotateAbout(Axis::Z, m, angle, out); }
#endif
