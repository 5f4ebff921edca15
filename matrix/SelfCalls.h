// Operations built from others call them on the object itself, through its
// KMatrix interface, exactly as a host would. These overloads pick the F or D
// member by precision so that the shared templates can name one operation.
//
// Self is the static type of the object. For KMatirxCpp, which is final, the
// compiler binds the call to its own member without a dynamic dispatch (and
// may inline it); the member called, and so the result, is the same.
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
    return self.MultiplyMatricesF(a, b, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyMatrices(Self& self, const KMat4D& a, const KMat4D& b, KMat4D* out) {
    return self.MultiplyMatricesD(a, b, out);
}

template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyByScalar(Self& self, const KMat4F& m, float s, KMat4F* out) {
    return self.MultiplyByScalarF(m, s, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn MultiplyByScalar(Self& self, const KMat4D& m, double s, KMat4D* out) {
    return self.MultiplyByScalarD(m, s, out);
}

template <class Self>
KMATRIX_SELF_CALL KReturn ComputeDeterminant(Self& self, const KMat4F& m, float* out) {
    return self.ComputeDeterminantF(m, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn ComputeDeterminant(Self& self, const KMat4D& m, double* out) {
    return self.ComputeDeterminantD(m, out);
}

template <class Self>
KMATRIX_SELF_CALL KReturn RotateX(Self& self, const KMat4F& m, float a, KMat4F* out) {
    return self.RotateXF(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateX(Self& self, const KMat4D& m, double a, KMat4D* out) {
    return self.RotateXD(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateY(Self& self, const KMat4F& m, float a, KMat4F* out) {
    return self.RotateYF(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateY(Self& self, const KMat4D& m, double a, KMat4D* out) {
    return self.RotateYD(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateZ(Self& self, const KMat4F& m, float a, KMat4F* out) {
    return self.RotateZF(m, a, out);
}
template <class Self>
KMATRIX_SELF_CALL KReturn RotateZ(Self& self, const KMat4D& m, double a, KMat4D* out) {
    return self.RotateZD(m, a, out);
}

}  // namespace kmx
