// The AVX forms of the double axis rotations and yaw-pitch-roll: the SSE2
// forms (RotationsSse2.h, TranslationScalingSse2.h) with each factor row in
// one 256-bit register and the AVX product's rows (ProductTransformAvx.h).
#pragma once

#include "Avx.h"

#if KMATRIX_AVX
#include "ProductTransformAvx.h"
#include "Rotations.h"
#include "RotationsSse2.h"

namespace kmx {
namespace avx {

// The rotation factor of AxisRotation (Rotations.h), row by row, from its
// cosine, sine and negated sine.
KMATRIX_AVX_INLINE RowsD AxisRotationRows(Axis axis, double c, double s, double minusS) {
    const __m256d w = _mm256_setr_pd(0, 0, 0, 1);
    switch (axis) {
        case Axis::X:
            return {{_mm256_setr_pd(1, 0, 0, 0), _mm256_setr_pd(0, c, s, 0), _mm256_setr_pd(0, minusS, c, 0), w}};
        case Axis::Y:
            return {{_mm256_setr_pd(c, 0, minusS, 0), _mm256_setr_pd(0, 1, 0, 0), _mm256_setr_pd(s, 0, c, 0), w}};
        case Axis::Z: break;
    }
    return {{_mm256_setr_pd(c, s, 0, 0), _mm256_setr_pd(minusS, c, 0, 0), _mm256_setr_pd(0, 0, 1, 0), w}};
}

KMATRIX_AVX_INLINE RowsD Product(const RowsD& a, const RowsD& b) {
    return {{RowTimesMatrix(a.r[0], b), RowTimesMatrix(a.r[1], b), RowTimesMatrix(a.r[2], b),
             RowTimesMatrix(a.r[3], b)}};
}

// out = m x Rotation, the factor kept in registers; m a row at a time.
KMATRIX_AVX_INLINE KReturn RotateAbout(Axis axis, const KMat4D& m, double angle, KMat4D* out) {
    if (!out) return FAILURE;
    double s, c;
    SinCos(angle, &s, &c);
    const RowsD Rotation = AxisRotationRows(axis, c, s, -s);
    for (int r = 0; r < 4; ++r) _mm256_storeu_pd(out->e + 4 * r, RowTimesMatrix(Load32(m.e + 4 * r), Rotation));
    return SUCCESS;
}

// The factors built without their products where that gives their bits, as
// the SSE2 form explains; otherwise the reference composition on the object.
template <class Self>
KMATRIX_AVX_TARGET KReturn MakeYawPitchRoll(Self& self, double yaw, double pitch, double roll, KMat4D* out) {
    if (!out) return FAILURE;
    if (!sse2::FactorsNeedNoProducts(yaw, pitch, roll)) return kmx::MakeYawPitchRoll<double>(self, yaw, pitch, roll, out);
    double sz, cz, sx, cx, sy, cy;
    SinCos(roll, &sz, &cz);
    SinCos(pitch, &sx, &cx);
    SinCos(yaw, &sy, &cy);
    const RowsD RotationZ = AxisRotationRows(Axis::Z, cz + 0, sz + 0, -sz + 0);
    const RowsD RotationX = AxisRotationRows(Axis::X, cx + 0, sx + 0, -sx + 0);
    const RowsD RotationY = AxisRotationRows(Axis::Y, cy + 0, sy + 0, -sy + 0);
    Store(out, Product(RotationZ, Product(RotationX, RotationY)));
    return SUCCESS;
}

}  // namespace avx
}  // namespace kmx
#endif  // KMATRIX_AVX
