// The implementation of KX::MATH::KMatrix. Its only datum is the reference
// count; every operation depends only on its arguments.
//
// KMatirxCpp takes the SSE2 forms where the build has them (Sse2.h), the
// scalar reference otherwise. KMatirxAvx, where the build has AVX forms
// (Avx.h), is KMatirxCpp with the members listed at the end of this file
// overridden by forms compiled for AVX; the factory constructs it when the
// processor and the operating system support AVX. Its table of functions
// points at KMatirxCpp's own for every other member, so the library holds
// one copy of those. Both objects give the same bits.
#pragma once

#include <atomic>
#include <stddef.h>
#include <stdint.h>

#include "Avx.h"
#include "KMatrix.h"

class KMatirxCpp : public KX::MATH::KMatrix {
public:
    // A new object with one reference, or null when memory runs out. The
    // memory comes from the C runtime's heap, not from operator new, so the
    // library needs no C++ runtime; ReleaseReference gives it back there.
    static KMatirxCpp* Create() noexcept;

    KX::KReturn GetReferenceCount(uint32_t* outCount) noexcept override;
    KX::KReturn AddReference() noexcept override;
    KX::KReturn ReleaseReference() noexcept override;
    KX::KReturn QueryInterfaceById(const KX::KInterfaceId& id, void** outInterface) noexcept override;

    using KMat4F = KX::MATH::KMat4F;
    using KMat4D = KX::MATH::KMat4D;
    using KVec4F = KX::MATH::KVec4F;
    using KVec4D = KX::MATH::KVec4D;
    using KQuatF = KX::MATH::KQuatF;
    using KQuatD = KX::MATH::KQuatD;

    KX::KReturn AddMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept override;
    KX::KReturn SubtractMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept override;
    KX::KReturn MultiplyMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept override;
    KX::KReturn TransformVectorF(KMat4F m, KVec4F v, KVec4F* out) noexcept override;
    KX::KReturn MatrixFromQuaternionF(KQuatF q, KMat4F* out) noexcept override;
    KX::KReturn MultiplyByScalarF(KMat4F m, float s, KMat4F* out) noexcept override;
    KX::KReturn ComputeDeterminantF(KMat4F m, float* out) noexcept override;
    KX::KReturn TransposeMatrixF(KMat4F m, KMat4F* out) noexcept override;
    KX::KReturn InvertMatrixF(KMat4F m, KMat4F* out) noexcept override;
    KX::KReturn MakeIdentityF(KMat4F* out) noexcept override;
    KX::KReturn ExtractRotationF(KMat4F m, KQuatF* out) noexcept override;
    KX::KReturn ExtractTranslationF(KMat4F m, KVec4F* out) noexcept override;
    KX::KReturn ExtractScaleF(KMat4F m, KVec4F* out) noexcept override;
    KX::KReturn RotateXF(KMat4F m, float angle, KMat4F* out) noexcept override;
    KX::KReturn RotateYF(KMat4F m, float angle, KMat4F* out) noexcept override;
    KX::KReturn RotateZF(KMat4F m, float angle, KMat4F* out) noexcept override;
    KX::KReturn MakeYawPitchRollF(float yaw, float pitch, float roll, KMat4F* out) noexcept override;
    KX::KReturn MakeAxisAngleRotationF(KVec4F axis, float angle, KMat4F* out) noexcept override;
    KX::KReturn ApplyTranslationF(KMat4F m, KVec4F t, KMat4F* out) noexcept override;
    KX::KReturn ApplyScaleF(KMat4F m, KVec4F s, KMat4F* out) noexcept override;
    KX::KReturn LerpMatricesF(KMat4F a, KMat4F b, float t, KMat4F* out) noexcept override;
    KX::KReturn MakePerspectiveLHF(float fovY, float aspect, float zNear, float zFar,
                                   KMat4F* out) noexcept override;
    KX::KReturn MakeLookAtLHF(KVec4F eye, KVec4F target, KVec4F up, KMat4F* out) noexcept override;

    KX::KReturn AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override;
    KX::KReturn SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override;
    KX::KReturn MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override;
    KX::KReturn TransformVectorD(KMat4D m, KVec4D v, KVec4D* out) noexcept override;
    KX::KReturn MatrixFromQuaternionD(KQuatD q, KMat4D* out) noexcept override;
    KX::KReturn MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept override;
    KX::KReturn ComputeDeterminantD(KMat4D m, double* out) noexcept override;
    KX::KReturn TransposeMatrixD(KMat4D m, KMat4D* out) noexcept override;
    KX::KReturn InvertMatrixD(KMat4D m, KMat4D* out) noexcept override;
    KX::KReturn MakeIdentityD(KMat4D* out) noexcept override;
    KX::KReturn ExtractRotationD(KMat4D m, KQuatD* out) noexcept override;
    KX::KReturn ExtractTranslationD(KMat4D m, KVec4D* out) noexcept override;
    KX::KReturn ExtractScaleD(KMat4D m, KVec4D* out) noexcept override;
    KX::KReturn RotateXD(KMat4D m, double angle, KMat4D* out) noexcept override;
    KX::KReturn RotateYD(KMat4D m, double angle, KMat4D* out) noexcept override;
    KX::KReturn RotateZD(KMat4D m, double angle, KMat4D* out) noexcept override;
    KX::KReturn MakeYawPitchRollD(double yaw, double pitch, double roll, KMat4D* out) noexcept override;
    KX::KReturn MakeAxisAngleRotationD(KVec4D axis, double angle, KMat4D* out) noexcept override;
    KX::KReturn ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept override;
    KX::KReturn ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept override;
    KX::KReturn LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept override;
    KX::KReturn MakePerspectiveLHD(double fovY, double aspect, double zNear, double zFar,
                                   KMat4D* out) noexcept override;
    KX::KReturn MakeLookAtLHD(KVec4D eye, KVec4D target, KVec4D up, KMat4D* out) noexcept override;

#if defined(KMATRIX_TESTING_SEAM)
    // Test-only builds (tests/hardening): puts the count where no host can
    // drive it, to reach the limits 0 and 0xFFFFFFFF. The shipped library is
    // compiled without this define and has no such member.
    void SetReferenceCountForTesting(uint32_t count) noexcept { m_referenceCount.store(count); }

    // Test-only builds: the heap that Create and the last release use, for
    // every object type alike, so a test can count the allocations and fail
    // one on purpose. Null restores the C runtime's malloc and free.
    using AllocateFunction = void* (*)(size_t);
    using FreeFunction = void (*)(void*);
    static void SetHeapForTesting(AllocateFunction allocate, FreeFunction release) noexcept;
#endif

protected:
    KMatirxCpp() noexcept = default;
    ~KMatirxCpp() = default;  // only ReleaseReference ends an object

private:
    std::atomic<uint32_t> m_referenceCount{1};
};

#if defined(KMATRIX_TESTING_SEAM)
// Test-only builds: the object the factory constructs, when a test forces it
// (tests/hardening/TestingSeam.cpp); 0 leaves the choice to the processor.
enum { kKMatrixTestingSse2 = 1, kKMatrixTestingAvx = 2 };
int KMatrixTestingForcedPath() noexcept;
#endif
#if KMATRIX_AVX
// The members KMatirxAvx compiles for AVX: those with 256-bit forms and those
// that call them on the object itself, so that the call is inlined. The
// members it inherits call KMatirxCpp's forms on themselves, which give the
// same bits.
class KMatirxAvx final : public KMatirxCpp {
public:
    static KMatirxAvx* Create() noexcept;

    KX::KReturn AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override;
    KX::KReturn SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override;
    KX::KReturn MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept override;
    KX::KReturn TransposeMatrixD(KMat4D m, KMat4D* out) noexcept override;
    KX::KReturn LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept override;
    KX::KReturn MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept override;
    KX::KReturn RotateXD(KMat4D m, double angle, KMat4D* out) noexcept override;
    KX::KReturn RotateYD(KMat4D m, double angle, KMat4D* out) noexcept override;
    KX::KReturn RotateZD(KMat4D m, double angle, KMat4D* out) noexcept override;
    KX::KReturn ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept override;
    KX::KReturn ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept override;

#if defined(KMATRIX_TESTING_SEAM)
    // Test-only builds: whether object is a KMatirxAvx. The library is built
    // without RTTI; the objects of one class share one table of functions.
    static bool IsObjectForTesting(const KX::MATH::KMatrix* object) noexcept;
#endif

private:
    KMatirxAvx() noexcept = default;
};
#endif
