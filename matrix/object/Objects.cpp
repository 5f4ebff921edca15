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
// Where a member in another host environment is called again
// (KMATRIX_IN_DEFAULT_ENVIRONMENT), its operation is a function of its own,
// which the member reaches by a jump after the test: in one function with the
// operation, the call on the rare branch made GCC realign the frame to 32
// bytes on the common path too (0.6 to 1.1 ns a call, measured). Where the
// environment is held (32-bit Windows) the operation is inlined into the
// member, whose call it would otherwise be.
#  define KMATRIX_AVX_MEMBER template <> KMATRIX_AVX_TARGET KMATRIX_INLINE_SELF_CALLS KReturn
#  if defined(KMATRIX_ENVIRONMENT_HELD)
#    define KMATRIX_AVX_OPERATION KMATRIX_AVX_INLINE KReturn
#  else
#    define KMATRIX_AVX_OPERATION KMATRIX_AVX_TARGET KMATRIX_INLINE_SELF_CALLS __attribute__((noipa)) KReturn
#  endif
using AvxObject = KMatirxCpp<kmx::AvxForms>;

KMATRIX_ENVIRONMENT_INLINE KMATRIX_AVX_TARGET bool InHostEnvironmentAvx() noexcept {
    return KMATRIX_ENVIRONMENT_RARELY(!kmx::InDefaultEnvironmentAlready<kmx::Encoding::kVex>());
}

// The operations of the members below, one each. They take the member's
// arguments as it has them, the object included, where the member jumps to
// the operation, so that its registers and stack are left as they are (noipa:
// GCC would drop the unused object and move the rest), and the matrices and
// vectors by reference where the operation is inlined into the member, so
// that they are not copied.
namespace {
#  if defined(KMATRIX_ENVIRONMENT_HELD)
template <class T>
using Operand = const T&;
#  else
template <class T>
using Operand = T;
#  endif
KMATRIX_AVX_OPERATION AddMatricesDAvx(const void*, Operand<KMat4D> a, Operand<KMat4D> b, KMat4D* out) noexcept
    { return kmx::AvxForms().AddMatrices(a, b, out); }
KMATRIX_AVX_OPERATION SubtractMatricesDAvx(const void*, Operand<KMat4D> a, Operand<KMat4D> b, KMat4D* out) noexcept
    { return kmx::AvxForms().SubtractMatrices(a, b, out); }
KMATRIX_AVX_OPERATION MultiplyMatricesDAvx(const void*, Operand<KMat4D> a, Operand<KMat4D> b, KMat4D* out) noexcept
    { return kmx::AvxForms().MultiplyMatrices(a, b, out); }
KMATRIX_AVX_OPERATION MultiplyByScalarDAvx(const void*, Operand<KMat4D> m, double s, KMat4D* out) noexcept
    { return kmx::AvxForms().MultiplyByScalar(m, s, out); }
KMATRIX_AVX_OPERATION RotateXDAvx(const void*, Operand<KMat4D> m, double angle, KMat4D* out) noexcept
    { return kmx::AvxForms().RotateX(m, angle, out); }
KMATRIX_AVX_OPERATION RotateYDAvx(const void*, Operand<KMat4D> m, double angle, KMat4D* out) noexcept
    { return kmx::AvxForms().RotateY(m, angle, out); }
KMATRIX_AVX_OPERATION RotateZDAvx(const void*, Operand<KMat4D> m, double angle, KMat4D* out) noexcept
    { return kmx::AvxForms().RotateZ(m, angle, out); }
KMATRIX_AVX_OPERATION RotateXFAvx(const void*, Operand<KMat4F> m, float angle, KMat4F* out) noexcept
    { return kmx::AvxForms().RotateX(m, angle, out); }
KMATRIX_AVX_OPERATION RotateYFAvx(const void*, Operand<KMat4F> m, float angle, KMat4F* out) noexcept
    { return kmx::AvxForms().RotateY(m, angle, out); }
KMATRIX_AVX_OPERATION RotateZFAvx(const void*, Operand<KMat4F> m, float angle, KMat4F* out) noexcept
    { return kmx::AvxForms().RotateZ(m, angle, out); }
KMATRIX_AVX_OPERATION ApplyTranslationDAvx(const void*, Operand<KMat4D> m, Operand<KVec4D> t, KMat4D* out) noexcept
    { return kmx::AvxForms().ApplyTranslation(m, t, out); }
KMATRIX_AVX_OPERATION ApplyScaleDAvx(const void*, Operand<KMat4D> m, Operand<KVec4D> s, KMat4D* out) noexcept
    { return kmx::AvxForms().ApplyScale(m, s, out); }
KMATRIX_AVX_OPERATION LerpMatricesDAvx(const void*, Operand<KMat4D> a, Operand<KMat4D> b, double t, KMat4D* out) noexcept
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
