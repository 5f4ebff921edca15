// The call floor: the matrix interface with empty operations. Loaded and
// called exactly as the library is, it prices what a host pays for the call
// itself: the virtual dispatch and the arguments copied by value.
#include "KMatrix.h"

namespace {

using namespace KX::MATH;
using KX::KReturn;
using KX::SUCCESS;

class EmptyMatrix final : public KMatrix {
public:
    KReturn GetReferenceCount(uint32_t*) noexcept override { return SUCCESS; }
    KReturn AddReference() noexcept override { return SUCCESS; }
    KReturn ReleaseReference() noexcept override { return SUCCESS; }
    KReturn QueryInterfaceById(const KX::KInterfaceId&, void**) noexcept override { return SUCCESS; }

    KReturn AddMatricesF(KMat4F, KMat4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn SubtractMatricesF(KMat4F, KMat4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MultiplyMatricesF(KMat4F, KMat4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn TransformVectorF(KMat4F, KVec4F, KVec4F*) noexcept override { return SUCCESS; }
    KReturn MatrixFromQuaternionF(KQuatF, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MultiplyByScalarF(KMat4F, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn ComputeDeterminantF(KMat4F, float*) noexcept override { return SUCCESS; }
    KReturn TransposeMatrixF(KMat4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn InvertMatrixF(KMat4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MakeIdentityF(KMat4F*) noexcept override { return SUCCESS; }
    KReturn ExtractRotationF(KMat4F, KQuatF*) noexcept override { return SUCCESS; }
    KReturn ExtractTranslationF(KMat4F, KVec4F*) noexcept override { return SUCCESS; }
    KReturn ExtractScaleF(KMat4F, KVec4F*) noexcept override { return SUCCESS; }
    KReturn RotateXF(KMat4F, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn RotateYF(KMat4F, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn RotateZF(KMat4F, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MakeYawPitchRollF(float, float, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MakeAxisAngleRotationF(KVec4F, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn ApplyTranslationF(KMat4F, KVec4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn ApplyScaleF(KMat4F, KVec4F, KMat4F*) noexcept override { return SUCCESS; }
    KReturn LerpMatricesF(KMat4F, KMat4F, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MakePerspectiveLHF(float, float, float, float, KMat4F*) noexcept override { return SUCCESS; }
    KReturn MakeLookAtLHF(KVec4F, KVec4F, KVec4F, KMat4F*) noexcept override { return SUCCESS; }

    KReturn AddMatricesD(KMat4D, KMat4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn SubtractMatricesD(KMat4D, KMat4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MultiplyMatricesD(KMat4D, KMat4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn TransformVectorD(KMat4D, KVec4D, KVec4D*) noexcept override { return SUCCESS; }
    KReturn MatrixFromQuaternionD(KQuatD, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MultiplyByScalarD(KMat4D, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn ComputeDeterminantD(KMat4D, double*) noexcept override { return SUCCESS; }
    KReturn TransposeMatrixD(KMat4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn InvertMatrixD(KMat4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MakeIdentityD(KMat4D*) noexcept override { return SUCCESS; }
    KReturn ExtractRotationD(KMat4D, KQuatD*) noexcept override { return SUCCESS; }
    KReturn ExtractTranslationD(KMat4D, KVec4D*) noexcept override { return SUCCESS; }
    KReturn ExtractScaleD(KMat4D, KVec4D*) noexcept override { return SUCCESS; }
    KReturn RotateXD(KMat4D, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn RotateYD(KMat4D, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn RotateZD(KMat4D, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MakeYawPitchRollD(double, double, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MakeAxisAngleRotationD(KVec4D, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn ApplyTranslationD(KMat4D, KVec4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn ApplyScaleD(KMat4D, KVec4D, KMat4D*) noexcept override { return SUCCESS; }
    KReturn LerpMatricesD(KMat4D, KMat4D, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MakePerspectiveLHD(double, double, double, double, KMat4D*) noexcept override { return SUCCESS; }
    KReturn MakeLookAtLHD(KVec4D, KVec4D, KVec4D, KMat4D*) noexcept override { return SUCCESS; }
};

EmptyMatrix theFloor;  // never destroyed through the interface

}  // namespace

#if defined(_WIN32)
#  define KMATRIX_FLOOR_API extern "C" __declspec(dllexport)
#else
#  define KMATRIX_FLOOR_API extern "C" __attribute__((visibility("default")))
#endif

// Exported under the library's plain factory name, so hosts load it the same way.
KMATRIX_FLOOR_API KX::KReturn CreateKMatrix(KX::MATH::KMatrix** out) {
    if (!out) return KX::INVALID_ARGUMENT;
    *out = &theFloor;
    return KX::SUCCESS;
}
