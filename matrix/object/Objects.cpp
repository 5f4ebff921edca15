// The library's objects: the path of every processor and, where the build has
// AVX forms, the path compiled for AVX.
#include "object/KMatirxCpp.h"
#include "object/Paths.h"

using KX::KReturn;
using KX::MATH::KMat4D;
using KX::MATH::KMat4F;
using KX::MATH::KVec4D;

#if KMATRIX_AVX
// The AVX object's members that take an AVX form, and so are compiled for AVX:
// those of AvxForms' double overloads and its float axis rotations. Each is
// the common member with the target added, which a class template can only
// give one instantiation's member through an explicit specialization. The
// rest are compiled for SSE2 and folded into the SSE2 object's identical
// ones. The flatten inlines every call, the AVX product inside the
// translation and the scaling included. Their environment test is
// VEX-encoded, as the rest of their code.
//
// Each member's operation is apart (KMATRIX_OPERATION_APART, KMatirxCpp.h).
#  define KMATRIX_AVX_MEMBER template <> KMATRIX_AVX_TARGET KMATRIX_INLINE_SELF_CALLS KReturn
#  define KMATRIX_AVX_OPERATION KMATRIX_AVX_TARGET KMATRIX_INLINE_SELF_CALLS KMATRIX_OPERATION_APART KReturn
using AvxObject = KMatirxCpp<kmx::AvxForms>;

KMATRIX_ENVIRONMENT_INLINE KMATRIX_AVX_TARGET bool InHostEnvironmentAvx() noexcept {
    return KMATRIX_ENVIRONMENT_RARELY(!kmx::InDefaultEnvironmentAlready<kmx::Encoding::kVex>());
}

// The operations of the members below, one each.
namespace {
using kmx::ApartOperand;
KMATRIX_AVX_OPERATION AddMatricesDAvx(const void*, ApartOperand<KMat4D> a, ApartOperand<KMat4D> b, KMat4D* out) noexcept
    { return kmx::AvxForms().AddMatrices(a, b, out); }
KMATRIX_AVX_OPERATION SubtractMatricesDAvx(const void*, ApartOperand<KMat4D> a, ApartOperand<KMat4D> b, KMat4D* out) noexcept
    { return kmx::AvxForms().SubtractMatrices(a, b, out); }
KMATRIX_AVX_OPERATION MultiplyMatricesDAvx(const void*, ApartOperand<KMat4D> a, ApartOperand<KMat4D> b, KMat4D* out) noexcept
    { return kmx::AvxForms().MultiplyMatrices(a, b, out); }
KMATRIX_AVX_OPERATION MultiplyByScalarDAvx(const void*, ApartOperand<KMat4D> m, double s, KMat4D* out) noexcept
    { return kmx::AvxForms().MultiplyByScalar(m, s, out); }
KMATRIX_AVX_OPERATION RotateXDAvx(const void*, ApartOperand<KMat4D> m, double angle, KMat4D* out) noexcept
    { return kmx::AvxForms().RotateX(m, angle, out); }
KMATRIX_AVX_OPERATION RotateYDAvx(const void*, ApartOperand<KMat4D> m, double angle, KMat4D* out) noexcept
    { return kmx::AvxForms().RotateY(m, angle, out); }
KMATRIX_AVX_OPERATION RotateZDAvx(const void*, ApartOperand<KMat4D> m, double angle, KMat4D* out) noexcept
    { return kmx::AvxForms().RotateZ(m, angle, out); }
KMATRIX_AVX_OPERATION RotateXFAvx(const void*, ApartOperand<KMat4F> m, float angle, KMat4F* out) noexcept
    { return kmx::AvxForms().RotateX(m, angle, out); }
KMATRIX_AVX_OPERATION RotateYFAvx(const void*, ApartOperand<KMat4F> m, float angle, KMat4F* out) noexcept
    { return kmx::AvxForms().RotateY(m, angle, out); }
KMATRIX_AVX_OPERATION RotateZFAvx(const void*, ApartOperand<KMat4F> m, float angle, KMat4F* out) noexcept
    { return kmx::AvxForms().RotateZ(m, angle, out); }
KMATRIX_AVX_OPERATION ApplyTranslationDAvx(const void*, ApartOperand<KMat4D> m, ApartOperand<KVec4D> t, KMat4D* out) noexcept
    { return kmx::AvxForms().ApplyTranslation(m, t, out); }
KMATRIX_AVX_OPERATION ApplyScaleDAvx(const void*, ApartOperand<KMat4D> m, ApartOperand<KVec4D> s, KMat4D* out) noexcept
    { return kmx::AvxForms().ApplyScale(m, s, out); }
KMATRIX_AVX_OPERATION LerpMatricesDAvx(const void*, ApartOperand<KMat4D> a, ApartOperand<KMat4D> b, double t, KMat4D* out) noexcept
    { return kmx::AvxForms().LerpMatrices(a, b, t, out); }
}  // namespace

KMATRIX_AVX_MEMBER AvxObject::AddMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(AddMatricesD, a, b, out); return AddMatricesDAvx(this, a, b, out); }
KMATRIX_AVX_MEMBER AvxObject::SubtractMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(SubtractMatricesD, a, b, out); return SubtractMatricesDAvx(this, a, b, out); }
KMATRIX_AVX_MEMBER AvxObject::MultiplyMatricesD(KMat4D a, KMat4D b, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(MultiplyMatricesD, a, b, out); return MultiplyMatricesDAvx(this, a, b, out); }
KMATRIX_AVX_MEMBER AvxObject::MultiplyByScalarD(KMat4D m, double s, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(MultiplyByScalarD, m, s, out); return MultiplyByScalarDAvx(this, m, s, out); }
KMATRIX_AVX_MEMBER AvxObject::TransposeMatrixD(KMat4D m, KMat4D* out) noexcept
    { return kmx::AvxForms().TransposeMatrix(m, out); }
KMATRIX_AVX_MEMBER AvxObject::RotateXD(KMat4D m, double angle, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(RotateXD, m, angle, out); return RotateXDAvx(this, m, angle, out); }
KMATRIX_AVX_MEMBER AvxObject::RotateYD(KMat4D m, double angle, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(RotateYD, m, angle, out); return RotateYDAvx(this, m, angle, out); }
KMATRIX_AVX_MEMBER AvxObject::RotateZD(KMat4D m, double angle, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(RotateZD, m, angle, out); return RotateZDAvx(this, m, angle, out); }
KMATRIX_AVX_MEMBER AvxObject::RotateXF(KMat4F m, float angle, KMat4F* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(RotateXF, m, angle, out); return RotateXFAvx(this, m, angle, out); }
KMATRIX_AVX_MEMBER AvxObject::RotateYF(KMat4F m, float angle, KMat4F* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(RotateYF, m, angle, out); return RotateYFAvx(this, m, angle, out); }
KMATRIX_AVX_MEMBER AvxObject::RotateZF(KMat4F m, float angle, KMat4F* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(RotateZF, m, angle, out); return RotateZFAvx(this, m, angle, out); }
KMATRIX_AVX_MEMBER AvxObject::ApplyTranslationD(KMat4D m, KVec4D t, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(ApplyTranslationD, m, t, out); return ApplyTranslationDAvx(this, m, t, out); }
KMATRIX_AVX_MEMBER AvxObject::ApplyScaleD(KMat4D m, KVec4D s, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(ApplyScaleD, m, s, out); return ApplyScaleDAvx(this, m, s, out); }
KMATRIX_AVX_MEMBER AvxObject::LerpMatricesD(KMat4D a, KMat4D b, double t, KMat4D* out) noexcept
    { KMATRIX_IN_DEFAULT_ENVIRONMENT_AVX(LerpMatricesD, a, b, t, out); return LerpMatricesDAvx(this, a, b, t, out); }
#  undef KMATRIX_AVX_MEMBER
#  undef KMATRIX_AVX_OPERATION
#endif

namespace kmx {

using DefaultObject = KMatirxCpp<BuildForms>;

// malloc aligns to 8 on every target (msvcrt.dll's heap no further).
static_assert(alignof(DefaultObject) <= 8, "the object must fit malloc's alignment");

KX::MATH::KMatrix* CreateObject(Path path) noexcept {
#if KMATRIX_AVX
    static_assert(sizeof(AvxObject) == sizeof(DefaultObject), "the AVX object adds no data");
    if (path == Path::kAvx) return AvxObject::Create();
#else
    if (path == Path::kAvx) return nullptr;
#endif
    return DefaultObject::Create();
}

#if defined(KMATRIX_TESTING_SEAM)
bool IsAvxObjectForTesting(const KX::MATH::KMatrix* object) noexcept {
#  if KMATRIX_AVX
    return AvxObject::IsObjectForTesting(object);
#  else
    static_cast<void>(object);
    return false;
#  endif
}
#endif

}  // namespace kmx
