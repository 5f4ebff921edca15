// The SSE2 form of MakeYawPitchRoll (Rotations.h): the same three factors
// and the same two products, with the factors built without their products.
//
// Unlike the other fast paths these are not forced inline: the member's
// flatten inlines them together with the members they call, where forcing
// them in early leaves those member calls as calls.
#pragma once

#include "Sse2.h"

#if KMATRIX_SSE2
#include <xmmintrin.h>

#include <cmath>

#include "Rotations.h"
#include "TranslationScalingSse2.h"

namespace kmx {
namespace sse2 {

// MXCSR as a process starts: every exception masked, round to nearest,
// flush-to-zero and denormals-are-zero off. The status flags do not count.
inline bool DefaultEnvironment() { return (_mm_getcsr() & ~0x3fu) == 0x1f80u; }

// RotateX/Y/Z(identity, angle) without the product. Each element of
// identity x Rotation sums the element itself, times 1, and three zeros,
// which in the default environment is that element exactly, except that a -0
// becomes +0: every column of Rotation that holds a sine or a cosine also
// holds a +0 constant, so no sum there is all -0s. Adding +0 does just that.
// A non-finite angle (NaN spreading down whole columns) or any other
// environment (directed rounding, FTZ, DAZ, exceptions unmasked) takes the
// product itself.
template <class T, class Self>
inline void IdentityRotated(Self& self, Axis axis, T angle, bool exact, Mat4<T>* out) {
    if (exact && std::isfinite(angle)) {
        T s, c;
        SinCos(angle, &s, &c);
        StoreAxisRotation(*out, axis, c + 0, s + 0, -s + 0);
        return;
    }
    switch (axis) {
        case Axis::X: kmx::RotateX(self, Precision<T>::kIdentity, angle, out); break;
        case Axis::Y: kmx::RotateY(self, Precision<T>::kIdentity, angle, out); break;
        case Axis::Z: kmx::RotateZ(self, Precision<T>::kIdentity, angle, out); break;
    }
}

// out = RotationZ(roll) x (RotationX(pitch) x RotationY(yaw)), grouped so.
template <class T, class Self>
KReturn MakeYawPitchRoll(Self& self, T yaw, T pitch, T roll, Mat4<T>* out) {
    if (!out) return FAILURE;
    const bool exact = DefaultEnvironment();
    Mat4<T> RotationZ, RotationX, RotationY, reuslt;
    IdentityRotated(self, Axis::Z, roll, exact, &RotationZ);
    IdentityRotated(self, Axis::X, pitch, exact, &RotationX);
    IdentityRotated(self, Axis::Y, yaw, exact, &RotationY);
    kmx::MultiplyMatrices(self, RotationX, RotationY, &reuslt);
    kmx::MultiplyMatrices(self, RotationZ, reuslt, out);
    return SUCCESS;
}

}  // namespace sse2
}  // namespace kmx
#endif  // KMATRIX_SSE2
