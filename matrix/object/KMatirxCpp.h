// KMatirxCpp is spelled so on purpose: the name is part of the contract.
// The implementation of KX::MATH::KMatrix and KX::MATH::KMatrixStream. Its
// only datum is the reference count; every operation depends only on its
// arguments.
//
// KMatirxCpp<Forms> is the object of one path: each member hands its
// arguments to the form its path takes (Paths.h, which says which form that
// is). The library builds two: KMatirxCpp<Sse2Forms> (the scalar reference
// on builds without SSE2) and, where the build has AVX forms,
// KMatirxCpp<AvxForms>, which the factory constructs when the processor and
// the operating system support AVX (Objects.cpp). Both give the same bits.
// Each stream member checks its arguments once (StreamArguments.h) and hands
// them to its path's stream form (StreamPaths.h, which says which that is).
// The tests build KMatirxCpp<ScalarForms> to compare the others against.
#pragma once

#include <new>  // placement new only: it is inline and needs no C++ runtime
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "KMatrix.h"
#include "numeric/DefaultEnvironment.h"
#include "object/ReferenceCounted.h"
#include "object/StreamArguments.h"
#include "object/StreamPaths.h"
#include "operations/SelfCalls.h"
#include "simd/Avx.h"  // KMATRIX_AVX: whether the build has the AVX object

// The first statement of every member that computes: in the default
// floating-point environment it does nothing but test
// (numeric/DefaultEnvironment.h); in another, the member returns itself
// called again in the default one, or, where the environment is held
// (32-bit Windows), computes in it until it returns. There a null output is
// answered first, as the operation would answer it, so that the operation
// ends in its own test of the held word rather than jumping back to an exit
// shared with the null output's.
// Some members' operations are functions of their own, which the member
// reaches by a jump after the test (KMATRIX_OPERATION_APART): in one function
// with the member, the twin on the rare branch cost the common path a frame
// (in the AVX object's members a frame realigned to 32 bytes, 0.6 to 1.1 ns a
// call; in the float transform its stack below the stack pointer, measured).
// Such an operation takes the member's arguments as it has them, the object
// included, so that the member leaves its registers and stack as they are
// (noipa: GCC would drop the unused object and move the rest); where the
// environment is held it is inlined into the member instead, and takes the
// matrices and vectors by reference so that they are not copied.
#if !defined(__GNUC__)
#  define KMATRIX_OPERATION_APART inline
#elif defined(KMATRIX_ENVIRONMENT_HELD)
#  define KMATRIX_OPERATION_APART inline __attribute__((always_inline))
#elif defined(__clang__)
// clang has no noipa: there the operations are only kept out of line (clang
// builds the library only for the fuzzer).
#  define KMATRIX_OPERATION_APART __attribute__((noinline))
#else
#  define KMATRIX_OPERATION_APART __attribute__((noipa))
#endif
namespace kmx {
#if defined(KMATRIX_ENVIRONMENT_HELD)
template <class T>
using ApartOperand = const T&;
#else
template <class T>
using ApartOperand = T;
#endif
}  // namespace kmx

#if defined(KMATRIX_ENVIRONMENT_HELD)
#  define KMATRIX_IN_DEFAULT_ENVIRONMENT(member, ...) \
      if (!out) return KX::FAILURE;                   \
      const kmx::DefaultEnvironment environment
#  define KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(member, ...) \
      if (!out) return KX::FAILURE;                       \
      const kmx::DefaultEnvironmentAvx environment
#else
#  define KMATRIX_IN_DEFAULT_ENVIRONMENT(member, ...) \
      if (InHostEnvironment()) return InDefaultEnvironment<&KX::MATH::KMatrix::member>(__VA_ARGS__)
#  define KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(member, ...) \
      if (InHostEnvironmentAvx()) return InDefaultEnvironment<&KX::MATH::KMatrix::member>(__VA_ARGS__)
#endif

template <class Forms>
class KMatirxCpp final : public kmx::ReferenceCountedMatrix {
public:
    // A new object with one reference, or null when memory runs out.
    static KMatirxCpp* Create() noexcept {
        void* block = Allocate(sizeof(KMatirxCpp));
        return block ? new (block) KMatirxCpp() : nullptr;
    }

    using KReturn = KX::KReturn;
    using KMat4F = KX::MATH::KMat4F;
    using KMat4D = KX::MATH::KMat4D;
    using KVec4F = KX::MATH::KVec4F;
    using KVec4D = KX::MATH::KVec4D;
    using KQuatF = KX::MATH::KQuatF;
    using KQuatD = KX::MATH::KQuatD;

    // Every member computes in the default floating-point environment
    // (numeric/DefaultEnvironment.h), whatever the host's
    // (KMATRIX_IN_DEFAULT_ENVIRONMENT). Where the environment is not held, a
    // member in another host environment (rarely) is called again through
    // the interface, switched to the default one and back. The operations a
    // form calls on its own forms are inside it.
    static bool InHostEnvironment() noexcept
        { return KMATRIX_ENVIRONMENT_RARELY(!kmx::InDefaultEnvironmentAlready<kmx::Encoding::kSse>()); }
    // Out of line with the member's own parameters, so that the member
    // reaches it by a jump and needs no frame for it.
    template <auto member, class... Parameters>
    KMATRIX_ENVIRONMENT_SWITCH KReturn InDefaultEnvironment(Parameters... arguments) noexcept
        { return kmx::CallInDefaultEnvironment(member, static_cast<KX::MATH::KMatrix*>(this), arguments...); }

    // The float members whose operations are apart: their vectors arrive in
    // registers, which the operation keeps below the stack pointer or saves.
    static KMATRIX_OPERATION_APART KReturn TransformVectorApart(const void*, kmx::ApartOperand<KMat4F> m,
                                                                kmx::ApartOperand<KVec4F> v, KVec4F* out) noexcept
        { return Forms().TransformVector(m, v, out); }
    static KMATRIX_OPERATION_APART KReturn MakeLookAtLHApart(const void*, kmx::ApartOperand<KVec4F> eye,
                                                             kmx::ApartOperand<KVec4F> target,
                                                             kmx::ApartOperand<KVec4F> up, KMat4F* out) noexcept
        { return Forms().MakeLookAtLH(eye, target, up, out); }

    KReturn AddMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(AddMatricesF, a, b, out); return Forms().AddMatrices(a, b, out); }
    KReturn SubtractMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(SubtractMatricesF, a, b, out); return Forms().SubtractMatrices(a, b, out); }
    KReturn MultiplyMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MultiplyMatricesF, a, b, out); return Forms().MultiplyMatrices(a, b, out); }
    KReturn TransformVectorF(KMat4F m, KVec4F v, KVec4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(TransformVectorF, m, v, out); return TransformVectorApart(this, m, v, out); }
    KReturn MatrixFromQuaternionF(KQuatF q, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MatrixFromQuaternionF, q, out); return Forms().MatrixFromQuaternion(q, out); }
    KReturn MultiplyByScalarF(KMat4F m, float s, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MultiplyByScalarF, m, s, out); return Forms().MultiplyByScalar(m, s, out); }
    KReturn ComputeDeterminantF(KMat4F m, float* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ComputeDeterminantF, m, out); return Forms().ComputeDeterminant(m, out); }
    KReturn TransposeMatrixF(KMat4F m, KMat4F* out) noexcept override
        { return Forms().TransposeMatrix(m, out); }
    KReturn InvertMatrixF(KMat4F m, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(InvertMatrixF, m, out); return Forms().InvertMatrix(m, out); }
    KReturn MakeIdentityF(KMat4F* out) noexcept override
        { return Forms().MakeIdentity(out); }
    KReturn ExtractRotationF(KMat4F m, KQuatF* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ExtractRotationF, m, out); return Forms().ExtractRotation(m, out); }
    KReturn ExtractTranslationF(KMat4F m, KVec4F* out) noexcept override
        { return Forms().ExtractTranslation(m, out); }
    KReturn ExtractScaleF(KMat4F m, KVec4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ExtractScaleF, m, out); return Forms().ExtractScale(m, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn RotateXF(KMat4F m, float angle, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(RotateXF, m, angle, out); return Forms().RotateX(m, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn RotateYF(KMat4F m, float angle, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(RotateYF, m, angle, out); return Forms().RotateY(m, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn RotateZF(KMat4F m, float angle, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(RotateZF, m, angle, out); return Forms().RotateZ(m, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn MakeYawPitchRollF(float yaw, float pitch, float roll, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakeYawPitchRollF, yaw, pitch, roll, out); return Forms().MakeYawPitchRoll(yaw, pitch, roll, out); }
    KReturn MakeAxisAngleRotationF(KVec4F axis, float angle, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakeAxisAngleRotationF, axis, angle, out); return Forms().MakeAxisAngleRotation(axis, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn ApplyTranslationF(KMat4F m, KVec4F t, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ApplyTranslationF, m, t, out); return Forms().ApplyTranslation(m, t, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn ApplyScaleF(KMat4F m, KVec4F s, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ApplyScaleF, m, s, out); return Forms().ApplyScale(m, s, out); }
    KReturn LerpMatricesF(KMat4F a, KMat4F b, float t, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(LerpMatricesF, a, b, t, out); return Forms().LerpMatrices(a, b, t, out); }
    KReturn MakePerspectiveLHF(float fovY, float aspect, float zNear, float zFar, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakePerspectiveLHF, fovY, aspect, zNear, zFar, out); return Forms().MakePerspectiveLH(fovY, aspect, zNear, zFar, out); }
    KReturn MakeLookAtLHF(KVec4F eye, KVec4F target, KVec4F up, KMat4F* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakeLookAtLHF, eye, target, up, out); return MakeLookAtLHApart(this, eye, target, up, out); }

    KReturn AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(AddMatricesD, a, b, out); return Forms().AddMatrices(a, b, out); }
    KReturn SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(SubtractMatricesD, a, b, out); return Forms().SubtractMatrices(a, b, out); }
    KReturn MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MultiplyMatricesD, a, b, out); return Forms().MultiplyMatrices(a, b, out); }
    KReturn TransformVectorD(KMat4D m, KVec4D v, KVec4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(TransformVectorD, m, v, out); return Forms().TransformVector(m, v, out); }
    KReturn MatrixFromQuaternionD(KQuatD q, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MatrixFromQuaternionD, q, out); return Forms().MatrixFromQuaternion(q, out); }
    KReturn MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MultiplyByScalarD, m, s, out); return Forms().MultiplyByScalar(m, s, out); }
    KReturn ComputeDeterminantD(KMat4D m, double* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ComputeDeterminantD, m, out); return Forms().ComputeDeterminant(m, out); }
    KReturn TransposeMatrixD(KMat4D m, KMat4D* out) noexcept override
        { return Forms().TransposeMatrix(m, out); }
    KReturn InvertMatrixD(KMat4D m, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(InvertMatrixD, m, out); return Forms().InvertMatrix(m, out); }
    KReturn MakeIdentityD(KMat4D* out) noexcept override
        { return Forms().MakeIdentity(out); }
    KReturn ExtractRotationD(KMat4D m, KQuatD* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ExtractRotationD, m, out); return Forms().ExtractRotation(m, out); }
    KReturn ExtractTranslationD(KMat4D m, KVec4D* out) noexcept override
        { return Forms().ExtractTranslation(m, out); }
    KReturn ExtractScaleD(KMat4D m, KVec4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ExtractScaleD, m, out); return Forms().ExtractScale(m, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn RotateXD(KMat4D m, double angle, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(RotateXD, m, angle, out); return Forms().RotateX(m, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn RotateYD(KMat4D m, double angle, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(RotateYD, m, angle, out); return Forms().RotateY(m, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn RotateZD(KMat4D m, double angle, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(RotateZD, m, angle, out); return Forms().RotateZ(m, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn MakeYawPitchRollD(double yaw, double pitch, double roll, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakeYawPitchRollD, yaw, pitch, roll, out); return Forms().MakeYawPitchRoll(yaw, pitch, roll, out); }
    KReturn MakeAxisAngleRotationD(KVec4D axis, double angle, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakeAxisAngleRotationD, axis, angle, out); return Forms().MakeAxisAngleRotation(axis, angle, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ApplyTranslationD, m, t, out); return Forms().ApplyTranslation(m, t, out); }
    KMATRIX_INLINE_SELF_CALLS KReturn ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(ApplyScaleD, m, s, out); return Forms().ApplyScale(m, s, out); }
    KReturn LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(LerpMatricesD, a, b, t, out); return Forms().LerpMatrices(a, b, t, out); }
    KReturn MakePerspectiveLHD(double fovY, double aspect, double zNear, double zFar, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakePerspectiveLHD, fovY, aspect, zNear, zFar, out); return Forms().MakePerspectiveLH(fovY, aspect, zNear, zFar, out); }
    KReturn MakeLookAtLHD(KVec4D eye, KVec4D target, KVec4D up, KMat4D* out) noexcept override
        { KMATRIX_IN_DEFAULT_ENVIRONMENT(MakeLookAtLHD, eye, target, up, out); return Forms().MakeLookAtLH(eye, target, up, out); }

    // --- the stream interface ----------------------------------------------

    KReturn KMATRIX_STREAM_CALL AddMatricesF(const KMat4F* a, uint32_t aStride, const KMat4F* b,
        uint32_t bStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::AddMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride), In(b, bStride)); }
    KReturn KMATRIX_STREAM_CALL SubtractMatricesF(const KMat4F* a, uint32_t aStride, const KMat4F* b,
        uint32_t bStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::SubtractMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride),
                        In(b, bStride)); }
    KReturn KMATRIX_STREAM_CALL MultiplyMatricesF(const KMat4F* a, uint32_t aStride, const KMat4F* b,
        uint32_t bStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MultiplyMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride),
                        In(b, bStride)); }
    KReturn KMATRIX_STREAM_CALL TransformVectorF(const KMat4F* m, uint32_t mStride, const KVec4F* v,
        uint32_t vStride, KVec4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::TransformVector, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(v, vStride)); }
    KReturn KMATRIX_STREAM_CALL MatrixFromQuaternionF(const KQuatF* q, uint32_t qStride, KMat4F* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MatrixFromQuaternion, {count, nullptr}, Out(out, outStride), In(q, qStride)); }
    KReturn KMATRIX_STREAM_CALL MultiplyByScalarF(const KMat4F* m, uint32_t mStride, const float* s,
        uint32_t sStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MultiplyByScalar, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(s, sStride)); }
    KReturn KMATRIX_STREAM_CALL ComputeDeterminantF(const KMat4F* m, uint32_t mStride, float* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ComputeDeterminant, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL TransposeMatrixF(const KMat4F* m, uint32_t mStride, KMat4F* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::TransposeMatrix, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL InvertMatrixF(const KMat4F* m, uint32_t mStride, KMat4F* out,
        uint32_t outStride, uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::InvertMatrix, {count, results}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL MakeIdentityF(KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MakeIdentity, {count, nullptr}, Out(out, outStride)); }
    KReturn KMATRIX_STREAM_CALL ExtractRotationF(const KMat4F* m, uint32_t mStride, KQuatF* out,
        uint32_t outStride, uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::ExtractRotation, {count, results}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL ExtractTranslationF(const KMat4F* m, uint32_t mStride, KVec4F* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ExtractTranslation, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL ExtractScaleF(const KMat4F* m, uint32_t mStride, KVec4F* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ExtractScale, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL RotateXF(const KMat4F* m, uint32_t mStride, const float* angle,
        uint32_t angleStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::RotateX, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL RotateYF(const KMat4F* m, uint32_t mStride, const float* angle,
        uint32_t angleStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::RotateY, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL RotateZF(const KMat4F* m, uint32_t mStride, const float* angle,
        uint32_t angleStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::RotateZ, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL MakeYawPitchRollF(const float* yaw, uint32_t yawStride, const float* pitch,
        uint32_t pitchStride, const float* roll, uint32_t rollStride, KMat4F* out, uint32_t outStride,
        uint32_t count) noexcept override
        { return Stream(&S::MakeYawPitchRoll, {count, nullptr}, Out(out, outStride), In(yaw, yawStride),
                        In(pitch, pitchStride), In(roll, rollStride)); }
    KReturn KMATRIX_STREAM_CALL MakeAxisAngleRotationF(const KVec4F* axis, uint32_t axisStride,
        const float* angle, uint32_t angleStride, KMat4F* out, uint32_t outStride, uint32_t count,
        KReturn* results) noexcept override
        { return Stream(&S::MakeAxisAngleRotation, {count, results}, Out(out, outStride), In(axis, axisStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL ApplyTranslationF(const KMat4F* m, uint32_t mStride, const KVec4F* t,
        uint32_t tStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ApplyTranslation, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(t, tStride)); }
    KReturn KMATRIX_STREAM_CALL ApplyScaleF(const KMat4F* m, uint32_t mStride, const KVec4F* s,
        uint32_t sStride, KMat4F* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ApplyScale, {count, nullptr}, Out(out, outStride), In(m, mStride), In(s, sStride)); }
    KReturn KMATRIX_STREAM_CALL LerpMatricesF(const KMat4F* a, uint32_t aStride, const KMat4F* b,
        uint32_t bStride, const float* t, uint32_t tStride, KMat4F* out, uint32_t outStride,
        uint32_t count) noexcept override
        { return Stream(&S::LerpMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride), In(b, bStride),
                        In(t, tStride)); }
    KReturn KMATRIX_STREAM_CALL MakePerspectiveLHF(const float* fovY, uint32_t fovYStride, const float* aspect,
        uint32_t aspectStride, const float* zNear, uint32_t zNearStride, const float* zFar, uint32_t zFarStride,
        KMat4F* out, uint32_t outStride, uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::MakePerspectiveLH, {count, results}, Out(out, outStride), In(fovY, fovYStride),
                        In(aspect, aspectStride), In(zNear, zNearStride), In(zFar, zFarStride)); }
    KReturn KMATRIX_STREAM_CALL MakeLookAtLHF(const KVec4F* eye, uint32_t eyeStride, const KVec4F* target,
        uint32_t targetStride, const KVec4F* up, uint32_t upStride, KMat4F* out, uint32_t outStride,
        uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::MakeLookAtLH, {count, results}, Out(out, outStride), In(eye, eyeStride),
                        In(target, targetStride), In(up, upStride)); }

    KReturn KMATRIX_STREAM_CALL AddMatricesD(const KMat4D* a, uint32_t aStride, const KMat4D* b,
        uint32_t bStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::AddMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride), In(b, bStride)); }
    KReturn KMATRIX_STREAM_CALL SubtractMatricesD(const KMat4D* a, uint32_t aStride, const KMat4D* b,
        uint32_t bStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::SubtractMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride),
                        In(b, bStride)); }
    KReturn KMATRIX_STREAM_CALL MultiplyMatricesD(const KMat4D* a, uint32_t aStride, const KMat4D* b,
        uint32_t bStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MultiplyMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride),
                        In(b, bStride)); }
    KReturn KMATRIX_STREAM_CALL TransformVectorD(const KMat4D* m, uint32_t mStride, const KVec4D* v,
        uint32_t vStride, KVec4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::TransformVector, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(v, vStride)); }
    KReturn KMATRIX_STREAM_CALL MatrixFromQuaternionD(const KQuatD* q, uint32_t qStride, KMat4D* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MatrixFromQuaternion, {count, nullptr}, Out(out, outStride), In(q, qStride)); }
    KReturn KMATRIX_STREAM_CALL MultiplyByScalarD(const KMat4D* m, uint32_t mStride, const double* s,
        uint32_t sStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MultiplyByScalar, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(s, sStride)); }
    KReturn KMATRIX_STREAM_CALL ComputeDeterminantD(const KMat4D* m, uint32_t mStride, double* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ComputeDeterminant, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL TransposeMatrixD(const KMat4D* m, uint32_t mStride, KMat4D* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::TransposeMatrix, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL InvertMatrixD(const KMat4D* m, uint32_t mStride, KMat4D* out,
        uint32_t outStride, uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::InvertMatrix, {count, results}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL MakeIdentityD(KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::MakeIdentity, {count, nullptr}, Out(out, outStride)); }
    KReturn KMATRIX_STREAM_CALL ExtractRotationD(const KMat4D* m, uint32_t mStride, KQuatD* out,
        uint32_t outStride, uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::ExtractRotation, {count, results}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL ExtractTranslationD(const KMat4D* m, uint32_t mStride, KVec4D* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ExtractTranslation, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL ExtractScaleD(const KMat4D* m, uint32_t mStride, KVec4D* out,
        uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ExtractScale, {count, nullptr}, Out(out, outStride), In(m, mStride)); }
    KReturn KMATRIX_STREAM_CALL RotateXD(const KMat4D* m, uint32_t mStride, const double* angle,
        uint32_t angleStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::RotateX, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL RotateYD(const KMat4D* m, uint32_t mStride, const double* angle,
        uint32_t angleStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::RotateY, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL RotateZD(const KMat4D* m, uint32_t mStride, const double* angle,
        uint32_t angleStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::RotateZ, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL MakeYawPitchRollD(const double* yaw, uint32_t yawStride, const double* pitch,
        uint32_t pitchStride, const double* roll, uint32_t rollStride, KMat4D* out, uint32_t outStride,
        uint32_t count) noexcept override
        { return Stream(&S::MakeYawPitchRoll, {count, nullptr}, Out(out, outStride), In(yaw, yawStride),
                        In(pitch, pitchStride), In(roll, rollStride)); }
    KReturn KMATRIX_STREAM_CALL MakeAxisAngleRotationD(const KVec4D* axis, uint32_t axisStride,
        const double* angle, uint32_t angleStride, KMat4D* out, uint32_t outStride, uint32_t count,
        KReturn* results) noexcept override
        { return Stream(&S::MakeAxisAngleRotation, {count, results}, Out(out, outStride), In(axis, axisStride),
                        In(angle, angleStride)); }
    KReturn KMATRIX_STREAM_CALL ApplyTranslationD(const KMat4D* m, uint32_t mStride, const KVec4D* t,
        uint32_t tStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ApplyTranslation, {count, nullptr}, Out(out, outStride), In(m, mStride),
                        In(t, tStride)); }
    KReturn KMATRIX_STREAM_CALL ApplyScaleD(const KMat4D* m, uint32_t mStride, const KVec4D* s,
        uint32_t sStride, KMat4D* out, uint32_t outStride, uint32_t count) noexcept override
        { return Stream(&S::ApplyScale, {count, nullptr}, Out(out, outStride), In(m, mStride), In(s, sStride)); }
    KReturn KMATRIX_STREAM_CALL LerpMatricesD(const KMat4D* a, uint32_t aStride, const KMat4D* b,
        uint32_t bStride, const double* t, uint32_t tStride, KMat4D* out, uint32_t outStride,
        uint32_t count) noexcept override
        { return Stream(&S::LerpMatrices, {count, nullptr}, Out(out, outStride), In(a, aStride), In(b, bStride),
                        In(t, tStride)); }
    KReturn KMATRIX_STREAM_CALL MakePerspectiveLHD(const double* fovY, uint32_t fovYStride,
        const double* aspect, uint32_t aspectStride, const double* zNear, uint32_t zNearStride,
        const double* zFar, uint32_t zFarStride, KMat4D* out, uint32_t outStride, uint32_t count,
        KReturn* results) noexcept override
        { return Stream(&S::MakePerspectiveLH, {count, results}, Out(out, outStride), In(fovY, fovYStride),
                        In(aspect, aspectStride), In(zNear, zNearStride), In(zFar, zFarStride)); }
    KReturn KMATRIX_STREAM_CALL MakeLookAtLHD(const KVec4D* eye, uint32_t eyeStride, const KVec4D* target,
        uint32_t targetStride, const KVec4D* up, uint32_t upStride, KMat4D* out, uint32_t outStride,
        uint32_t count, KReturn* results) noexcept override
        { return Stream(&S::MakeLookAtLH, {count, results}, Out(out, outStride), In(eye, eyeStride),
                        In(target, targetStride), In(up, upStride)); }

#if defined(KMATRIX_TESTING_SEAM)
    // Test-only builds: whether object is of this class. The library is
    // built without RTTI; the objects of one class share one table of
    // functions.
    static bool IsObjectForTesting(const KX::MATH::KMatrix* object) noexcept {
        alignas(KMatirxCpp) unsigned char storage[sizeof(KMatirxCpp)];
        const KMatirxCpp* probe = new (storage) KMatirxCpp();
        return memcmp(object, probe, sizeof(void*)) == 0;  // the table pointers
    }
#endif

private:
    using S = kmx::Streams<Forms>;

    template <class T>
    static kmx::Input<T> In(const T* first, uint32_t stride) noexcept { return {first, stride}; }
    template <class T>
    static kmx::Output<T> Out(T* first, uint32_t stride) noexcept { return {first, stride}; }

    // The stream form, after the checks every stream member makes first
    // (StreamArguments.h).
    template <class O, class... I>
    static KReturn Stream(KReturn (*form)(const kmx::StreamShape&, kmx::Output<O>, kmx::Input<I>...),
                          const kmx::StreamShape& shape, kmx::Output<O> out, kmx::Input<I>... in) noexcept {
        return kmx::CheckedStream(form, shape, out, in...);
    }

    KMatirxCpp() noexcept = default;
    ~KMatirxCpp() = default;
};

namespace kmx {

// The library's objects (Objects.cpp): the one for every processor, SSE2
// where the build has it and the scalar reference otherwise, and the one
// compiled for AVX.
enum class Path { kDefault, kAvx };

// A new object of that path with one reference, or null when memory runs
// out; null for kAvx on a build without AVX forms.
KX::MATH::KMatrix* CreateObject(Path path) noexcept;

#if defined(KMATRIX_TESTING_SEAM)
// Test-only builds: whether object is the AVX path's. The library is built
// without RTTI; the objects of one class share one table of functions.
bool IsAvxObjectForTesting(const KX::MATH::KMatrix* object) noexcept;
#endif

}  // namespace kmx

#if defined(KMATRIX_TESTING_SEAM)
// Test-only builds: the object the factory constructs, when a test forces it
// (tests/hardening/TestingSeam.cpp); 0 leaves the choice to the processor.
enum { kKMatrixTestingSse2 = 1, kKMatrixTestingAvx = 2 };
int KMatrixTestingForcedPath() noexcept;
#endif
