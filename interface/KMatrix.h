// KX::MATH::KMatrix: 4x4 matrix mathematics behind a COM-style interface.
//
// Conventions every operation shares:
//  - inputs by value, the result through the last pointer, which may name an
//    input variable; a null output gives FAILURE and writes nothing;
//  - every operation returns SUCCESS or FAILURE (a FAILURE writes nothing,
//    except the look-at, which leaves the identity behind);
//  - a product a x b takes row r of a against column c of b; vectors are row
//    vectors on the left of the matrix; left-handed, depth 0..1;
//  - results are reproducible to the last bit: no fused multiply-add, every
//    sum left to right, float operations rounded to float at every step.
//
// Binary contract: the order of the functions below is the interface; new
// functions only ever go at the end.
#pragma once

#include "KInterface.h"
#include "KInterfaceId.h"
#include "KMatrixTypes.h"
#include "KReturn.h"

#if defined(_WIN32)
#  if defined(KMATRIX_BUILDING_LIBRARY)
#    define KMATRIX_API  // the module-definition file names the exports
#  else
#    define KMATRIX_API __declspec(dllimport)
#  endif
#else
#  define KMATRIX_API __attribute__((visibility("default")))
#endif

namespace KX {
namespace MATH {

class KMatrix : public CORE::KSingleThreaded {
public:
    // --- single precision -------------------------------------------------
    virtual KReturn AddMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept = 0;       // a + b
    virtual KReturn SubtractMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept = 0;  // a - b
    virtual KReturn MultiplyMatricesF(KMat4F a, KMat4F b, KMat4F* out) noexcept = 0;  // a x b
    virtual KReturn TransformVectorF(KMat4F m, KVec4F v, KVec4F* out) noexcept = 0;   // v x m
    virtual KReturn MatrixFromQuaternionF(KQuatF q, KMat4F* out) noexcept = 0;
    virtual KReturn MultiplyByScalarF(KMat4F m, float s, KMat4F* out) noexcept = 0;
    virtual KReturn ComputeDeterminantF(KMat4F m, float* out) noexcept = 0;
    virtual KReturn TransposeMatrixF(KMat4F m, KMat4F* out) noexcept = 0;
    virtual KReturn InvertMatrixF(KMat4F m, KMat4F* out) noexcept = 0;  // FAILURE: singular
    virtual KReturn MakeIdentityF(KMat4F* out) noexcept = 0;
    virtual KReturn ExtractRotationF(KMat4F m, KQuatF* out) noexcept = 0;  // FAILURE: singular
    virtual KReturn ExtractTranslationF(KMat4F m, KVec4F* out) noexcept = 0;
    virtual KReturn ExtractScaleF(KMat4F m, KVec4F* out) noexcept = 0;
    virtual KReturn RotateXF(KMat4F m, float angle, KMat4F* out) noexcept = 0;
    virtual KReturn RotateYF(KMat4F m, float angle, KMat4F* out) noexcept = 0;
    virtual KReturn RotateZF(KMat4F m, float angle, KMat4F* out) noexcept = 0;
    virtual KReturn MakeYawPitchRollF(float yaw, float pitch, float roll, KMat4F* out) noexcept = 0;
    virtual KReturn MakeAxisAngleRotationF(KVec4F axis, float angle,
                                           KMat4F* out) noexcept = 0;  // FAILURE: zero axis
    virtual KReturn ApplyTranslationF(KMat4F m, KVec4F t, KMat4F* out) noexcept = 0;
    virtual KReturn ApplyScaleF(KMat4F m, KVec4F s, KMat4F* out) noexcept = 0;
    virtual KReturn LerpMatricesF(KMat4F a, KMat4F b, float t, KMat4F* out) noexcept = 0;
    virtual KReturn MakePerspectiveLHF(float fovY, float aspect, float zNear, float zFar,
                                       KMat4F* out) noexcept = 0;  // FAILURE: aspect ~ 0
    virtual KReturn MakeLookAtLHF(KVec4F eye, KVec4F target, KVec4F up,
                                  KMat4F* out) noexcept = 0;  // FAILURE: degenerate view

    // --- double precision, the same operations in the same order ----------
    virtual KReturn AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept = 0;
    virtual KReturn SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept = 0;
    virtual KReturn MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept = 0;
    virtual KReturn TransformVectorD(KMat4D m, KVec4D v, KVec4D* out) noexcept = 0;
    virtual KReturn MatrixFromQuaternionD(KQuatD q, KMat4D* out) noexcept = 0;
    virtual KReturn MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept = 0;
    virtual KReturn ComputeDeterminantD(KMat4D m, double* out) noexcept = 0;
    virtual KReturn TransposeMatrixD(KMat4D m, KMat4D* out) noexcept = 0;
    virtual KReturn InvertMatrixD(KMat4D m, KMat4D* out) noexcept = 0;
    virtual KReturn MakeIdentityD(KMat4D* out) noexcept = 0;
    virtual KReturn ExtractRotationD(KMat4D m, KQuatD* out) noexcept = 0;
    virtual KReturn ExtractTranslationD(KMat4D m, KVec4D* out) noexcept = 0;
    virtual KReturn ExtractScaleD(KMat4D m, KVec4D* out) noexcept = 0;
    virtual KReturn RotateXD(KMat4D m, double angle, KMat4D* out) noexcept = 0;
    virtual KReturn RotateYD(KMat4D m, double angle, KMat4D* out) noexcept = 0;
    virtual KReturn RotateZD(KMat4D m, double angle, KMat4D* out) noexcept = 0;
    virtual KReturn MakeYawPitchRollD(double yaw, double pitch, double roll,
                                      KMat4D* out) noexcept = 0;
    virtual KReturn MakeAxisAngleRotationD(KVec4D axis, double angle, KMat4D* out) noexcept = 0;
    virtual KReturn ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept = 0;
    virtual KReturn ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept = 0;
    virtual KReturn LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept = 0;
    virtual KReturn MakePerspectiveLHD(double fovY, double aspect, double zNear, double zFar,
                                       KMat4D* out) noexcept = 0;
    virtual KReturn MakeLookAtLHD(KVec4D eye, KVec4D target, KVec4D up,
                                  KMat4D* out) noexcept = 0;

protected:
    ~KMatrix() = default;
};

// Creates one object with a reference count of 1, owned by the caller.
// INVALID_ARGUMENT when outMatrix is null, FAILURE when memory runs out
// (outMatrix untouched).
KMATRIX_API KReturn CreateKMatrix(KMatrix** outMatrix);

}  // namespace MATH
}  // namespace KX

// The same factory is exported under the plain name "CreateKMatrix" for hosts
// that look it up at run time (dlsym, GetProcAddress).
typedef KX::KReturn (*PFN_CreateKMatrix)(KX::MATH::KMatrix** outMatrix);
