// The SSE2 form of MakeYawPitchRoll (Rotations.h): the same three factors
// and the same two products, with the factors built without their products
// and kept in registers for the object's own product (ProductTransformSse2.h).
//
// Unlike the other fast paths this one is not forced inline: the member's
// flatten inlines it together with the members it calls, where forcing it in
// early leaves those member calls as calls.
#pragma once

#include "Sse2.h"

#if KMATRIX_SSE2
#include <xmmintrin.h>

#include <cmath>

#include "Rotations.h"
#include "ProductTransformSse2.h"
#include "TranslationScalingSse2.h"

namespace kmx {
namespace sse2 {

// MXCSR as a process starts: every exception masked, round to nearest,
// flush-to-zero and denormals-are-zero off. The status flags do not count.
inline bool DefaultEnvironment() { return (_mm_getcsr() & ~0x3fu) == 0x1f80u; }

// out = RotationZ(roll) x (RotationX(pitch) x RotationY(yaw)), grouped so.
//
// The factors are RotateX/Y/Z(identity, angle), built here without their
// products. Each element of identity x Rotation sums the element itself,
// times 1, and three zeros, which in the default environment is that element
// exactly, except that a -0 becomes +0: every column of Rotation that holds a
// sine or a cosine also holds a +0 constant, so no sum there is all -0s.
// Adding +0 does just that. A non-finite angle (NaN spreading down whole
// columns) or any other environment (directed rounding, FTZ, DAZ, exceptions
// unmasked) takes the products themselves.
template <class T, class Self>
KReturn MakeYawPitchRoll(Self& self, T yaw, T pitch, T roll, Mat4<T>* out) {
    if (!out) return FAILURE;
    if (DefaultEnvironment() && std::isfinite(yaw) && std::isfinite(pitch) && std::isfinite(roll)) {
        T sz, cz, sx, cx, sy, cy;
        SinCos(roll, &sz, &cz);
        SinCos(pitch, &sx, &cx);
        SinCos(yaw, &sy, &cy);
        const auto RotationZ = AxisRotationRows(Axis::Z, cz + 0, sz + 0, -sz + 0);
        const auto RotationX = AxisRotationRows(Axis::X, cx + 0, sx + 0, -sx + 0);
        const auto RotationY = AxisRotationRows(Axis::Y, cy + 0, sy + 0, -sy + 0);
        Store(out, Product(RotationZ, Product(RotationX, RotationY)));
        return SUCCESS;
    }
    Mat4<T> RotationZ, RotationX, RotationY, reuslt;
    kmx::RotateZ(self, Precision<T>::kIdentity, roll, &RotationZ);
    kmx::RotateX(self, Precision<T>::kIdentity, pitch, &RotationX);
    kmx::RotateY(self, Precision<T>::kIdentity, yaw, &RotationY);
    kmx::MultiplyMatrices(self, RotationX, RotationY, &reuslt);
    kmx::MultiplyMatrices(self, RotationZ, reuslt, out);
    return SUCCESS;
}

}  // namespace sse2
}  // namespace kmx
#endif  // KMATRIX_SSE2
