// The interface's operations by precision: Operations<float> names the F
// members, Operations<double> their D twins, so that code that runs every
// operation is written once for both.
#pragma once

#include "KMatrix.h"

namespace kmtest {

template <class S>
struct Operations;

template <>
struct Operations<float> {
    using KMatrix = KX::MATH::KMatrix;
    using M = KX::MATH::KMat4F;
    using V = KX::MATH::KVec4F;
    using Q = KX::MATH::KQuatF;
    static constexpr float kEpsilon = 0x1p-23f;
    static constexpr auto Add = &KMatrix::AddMatricesF;
    static constexpr auto Subtract = &KMatrix::SubtractMatricesF;
    static constexpr auto Multiply = &KMatrix::MultiplyMatricesF;
    static constexpr auto Transform = &KMatrix::TransformVectorF;
    static constexpr auto FromQuaternion = &KMatrix::MatrixFromQuaternionF;
    static constexpr auto Scale = &KMatrix::MultiplyByScalarF;
    static constexpr auto Determinant = &KMatrix::ComputeDeterminantF;
    static constexpr auto Transpose = &KMatrix::TransposeMatrixF;
    static constexpr auto Invert = &KMatrix::InvertMatrixF;
    static constexpr auto Identity = &KMatrix::MakeIdentityF;
    static constexpr auto ExtractRotation = &KMatrix::ExtractRotationF;
    static constexpr auto ExtractTranslation = &KMatrix::ExtractTranslationF;
    static constexpr auto ExtractScale = &KMatrix::ExtractScaleF;
    static constexpr auto RotateX = &KMatrix::RotateXF;
    static constexpr auto RotateY = &KMatrix::RotateYF;
    static constexpr auto RotateZ = &KMatrix::RotateZF;
    static constexpr auto YawPitchRoll = &KMatrix::MakeYawPitchRollF;
    static constexpr auto AxisAngle = &KMatrix::MakeAxisAngleRotationF;
    static constexpr auto Translate = &KMatrix::ApplyTranslationF;
    static constexpr auto ApplyScale = &KMatrix::ApplyScaleF;
    static constexpr auto Lerp = &KMatrix::LerpMatricesF;
    static constexpr auto Perspective = &KMatrix::MakePerspectiveLHF;
    static constexpr auto LookAt = &KMatrix::MakeLookAtLHF;
};

template <>
struct Operations<double> {
    using KMatrix = KX::MATH::KMatrix;
    using M = KX::MATH::KMat4D;
    using V = KX::MATH::KVec4D;
    using Q = KX::MATH::KQuatD;
    static constexpr double kEpsilon = 0x1p-52;
    static constexpr auto Add = &KMatrix::AddMatricesD;
    static constexpr auto Subtract = &KMatrix::SubtractMatricesD;
    static constexpr auto Multiply = &KMatrix::MultiplyMatricesD;
    static constexpr auto Transform = &KMatrix::TransformVectorD;
    static constexpr auto FromQuaternion = &KMatrix::MatrixFromQuaternionD;
    static constexpr auto Scale = &KMatrix::MultiplyByScalarD;
    static constexpr auto Determinant = &KMatrix::ComputeDeterminantD;
    static constexpr auto Transpose = &KMatrix::TransposeMatrixD;
    static constexpr auto Invert = &KMatrix::InvertMatrixD;
    static constexpr auto Identity = &KMatrix::MakeIdentityD;
    static constexpr auto ExtractRotation = &KMatrix::ExtractRotationD;
    static constexpr auto ExtractTranslation = &KMatrix::ExtractTranslationD;
    static constexpr auto ExtractScale = &KMatrix::ExtractScaleD;
    static constexpr auto RotateX = &KMatrix::RotateXD;
    static constexpr auto RotateY = &KMatrix::RotateYD;
    static constexpr auto RotateZ = &KMatrix::RotateZD;
    static constexpr auto YawPitchRoll = &KMatrix::MakeYawPitchRollD;
    static constexpr auto AxisAngle = &KMatrix::MakeAxisAngleRotationD;
    static constexpr auto Translate = &KMatrix::ApplyTranslationD;
    static constexpr auto ApplyScale = &KMatrix::ApplyScaleD;
    static constexpr auto Lerp = &KMatrix::LerpMatricesD;
    static constexpr auto Perspective = &KMatrix::MakePerspectiveLHD;
    static constexpr auto LookAt = &KMatrix::MakeLookAtLHD;
};

}  // namespace kmtest
