// Operations built from others call them on the object itself. These
// overloads pick the F or D member by precision so that the shared templates
// can name one operation.
//
// Self is the static type of the object, and the call names Self's member:
// it binds without a dynamic dispatch and may be inlined. A member that
// KMatirxAvx inherits from KMatirxCpp so calls KMatirxCpp's forms, one it
// overrides calls its own; every form gives the same bits, so the result is
// the one the table of functions would give.
#pragma once

// On the members built from others: every call inside is inlined, the calls
// on the object itself included, so the operands are not copied again for
// each inner call. Which member is called, and so the result, is the same.
#if defined(__GNUC__)
#  define KMATRIX_INLINE_SELF_CALLS __attribute__((flatten))
#else
#  define KMATRIX_INLINE_SELF_CALLS
#endif

// The overloads below are always inlined, so that the call they make lands in
// the member that uses them: one compiled for AVX inlines an AVX member it
// calls on itself only from its own body, not through a plain SSE2 helper.
#if defined(__GNUC__)
#  define KMATRIX_SELF_CALL inline __attribute__((always_inline))
#else
#  define KMATRIX_SELF_CALL inline
#endif

#include "KMatrix.h"
#include "Precision.h"

namespace kmx {

using KX::KReturn;
using KX::MATH::KMatrix;

template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyMatrices(Self& self, const KMat4F& a, const KMat4F& b, KMat4F* out) {
    return self.Self::MultiplyMatricesF(a, b, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyMatrices(Self& self, const KMat4D& a, const KMat4D& b, KMat4D* out) {
    return self.Self::MultiplyMatricesD(a, b, out);
}

template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyByScalar(Self& self, const KMat4F& m, float s, KMat4F* out) {
    return self.Self::MultiplyByScalarF(m, s, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyByScalar(Self& self, const KMat4D& m, double s, KMat4D* out) {
    return self.Self::MultiplyByScalarD(m, s, out);
}

template <class Self>
KMATRIX_SELF_CALL KReturn ComputeDeterminant(Self& self, const KMat4F& m, float* out) {
    return self.Self::ComputeDeterminantF(m, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn ComputeDeterminant(Self& self, const KMat4D& m, double* out) {
    return self.Self::ComputeDeterminantD(m, out);
}

template <class Self>
KMATRIX_SELF_CALL KReturn RotateX(Self& self, const KMat4F& m, float a, KMat4F* out) {
    return self.Self::RotateXF(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateX(Self& self, const KMat4D& m, double a, KMat4D* out) {
    return self.Self::RotateXD(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateY(Self& self, const KMat4F& m, float a, KMat4F* out) {
    return self.Self::RotateYF(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateY(Self& self, const KMat4D& m, double a, KMat4D* out) {
    return self.Self::RotateYD(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateZ(Self& self, const KMat4F& m, float a, KMat4F* out) {
    return self.Self::RotateZF(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateZ(Self& self, const KMat4D& m, double a, KMat4D* out) {
    return self.Self::RotateZD(m, a, out);
}

}  // namespace kmx
