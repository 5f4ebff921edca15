// Operations built from others call them on the object itself, through its
// KMatrix interface, exactly as a host would. These overloads pick the F or D
// member by precision so that the shared templates can name one operation.
#pragma once

#include "KMatrix.h"
#include "Precision.h"

namespace kmx {

using KX::KReturn;
using KX::MATH::KMatrix;

inline KReturn MultiplyMatrices(KMatrix& self, const KMat4F& a, const KMat4F& b, KMat4F* out) {
    return self.MultiplyMatricesF(a, b, out);
}
inline KReturn MultiplyMatrices(KMatrix& self, const KMat4D& a, const KMat4D& b, KMat4D* out) {
    return self.MultiplyMatricesD(a, b, out);
}

inline KReturn MultiplyByScalar(KMatrix& self, const KMat4F& m, float s, KMat4F* out) {
    return self.MultiplyByScalarF(m, s, out);
}
inline KReturn MultiplyByScalar(KMatrix& self, const KMat4D& m, double s, KMat4D* out) {
    return self.MultiplyByScalarD(m, s, out);
}

inline KReturn ComputeDeterminant(KMatrix& self, const KMat4F& m, float* out) {
    return self.ComputeDeterminantF(m, out);
}
inline KReturn ComputeDeterminant(KMatrix& self, const KMat4D& m, double* out) {
    return self.ComputeDeterminantD(m, out);
}

inline KReturn RotateX(KMatrix& self, const KMat4F& m, float a, KMat4F* out) {
    return self.RotateXF(m, a, out);
}
inline KReturn RotateX(KMatrix& self, const KMat4D& m, double a, KMat4D* out) {
    return self.RotateXD(m, a, out);
}
inline KReturn RotateY(KMatrix& self, const KMat4F& m, float a, KMat4F* out) {
    return self.RotateYF(m, a, out);
}
inline KReturn RotateY(KMatrix& self, const KMat4D& m, double a, KMat4D* out) {
    return self.RotateYD(m, a, out);
}
inline KReturn RotateZ(KMatrix& self, const KMat4F& m, float a, KMat4F* out) {
    return self.RotateZF(m, a, out);
}
inline KReturn RotateZ(KMatrix& self, const KMat4D& m, double a, KMat4D* out) {
    return self.RotateZD(m, a, out);
}

}  // namespace kmx
