// Stream forms of the float RotateX/Y/Z, MakeYawPitchRoll and
// MakeAxisAngleRotation (Rotations.h), vectorised across elements: the angles
// of a block of elements go to the kernel's across-angle form
// (FloatSinCosStream), four to a register, and each element's matrix is then
// built from its sine and cosine exactly as the path's single form builds it
// from FloatSinCosLanes's (RotationsSse2.h, RotationsAvx.h). The kernel's
// forms give the same bits, so every element gets its single form's bits,
// and the flags its single form raises.
//
// The object's stream call has switched to the default environment, the
// one the kernel's forms are held to one another in (object/
// StreamArguments.h), and kept the host's exception masks: since every lane
// raises what its element's single form raises, and nothing else of the
// contract's flags, a host that unmasks invalid, divide-by-zero or overflow
// traps in a stream exactly when an element would trap in its single form
// (tests/hardening/TrapTest.cpp).
#pragma once

#include "simd/Sse2.h"

#if KMATRIX_SSE2
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <cmath>

#include "numeric/FloatTrig.h"
#include "operations/Rotations.h"
#include "operations/RotationsAvx.h"
#include "operations/RotationsSse2.h"
#include "operations/StreamElements.h"

namespace kmx {
namespace sse2 {

// The elements a stream form takes through the kernel at once.
constexpr uint32_t kAngleBlock = 32;

inline uint32_t BlockFrom(const StreamShape& shape, uint32_t first) {
    const uint32_t left = shape.count - first;
    return left < kAngleBlock ? left : kAngleBlock;
}

inline bool IsFinite(float x) {
    uint32_t bits;
    memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) != 0x7f800000u;
}

// The kernel: FloatSinCosStream, or its AVX twin on the AVX object.
using SinCosKernel = void (*)(const float*, float*, float*, uint32_t) noexcept;

// The bodies below are shared by the SSE2 and AVX objects' members, which
// hand them their kernel (and the rotations their axis): one copy of each.
#if defined(__GNUC__)
#  define KMATRIX_STREAM_BODY inline __attribute__((noinline, flatten))
#else
#  define KMATRIX_STREAM_BODY inline
#endif

// Whether every element of a lies where its type may be referred to (the
// pointer and the stride multiples of its alignment): then an element is read
// or written where it lies, otherwise through a copy.
template <template <class> class View, class T>
KMATRIX_SSE2_INLINE bool InPlaceOf(const View<T>& a) {
    return ((reinterpret_cast<uintptr_t>(a.first) | a.stride) % alignof(T)) == 0;
}

// The kernel's sine and cosine of elements [first, first + n) of angle. With
// onlyFinite, an angle that is not finite enters as 0, so that the kernel
// raises nothing for it: its element takes the single form, which may not
// take the sine at all.
struct SinCosBlock {
    float s[kAngleBlock], c[kAngleBlock];

    KMATRIX_SSE2_INLINE void Of(SinCosKernel kernel, Input<float> angle, uint32_t first, uint32_t n,
                                bool onlyFinite = false) {
        // Side by side and aligned for floats: the kernel reads them where
        // they lie (the block's outputs are written after; none is an angle).
        if (!onlyFinite && angle.stride == sizeof(float) && InPlaceOf(angle)) {
            kernel(reinterpret_cast<const float*>(angle.At(first)), s, c, n);
            return;
        }
        float angles[kAngleBlock];
        const uint32_t distinct = angle.stride == 0 ? 1 : n;  // a broadcast angle once
        for (uint32_t j = 0; j < distinct; ++j) {
            const float a = angle[first + j];
            angles[j] = (onlyFinite && !IsFinite(a)) ? 0.0f : a;
        }
        kernel(angles, s, c, distinct);
        for (uint32_t j = distinct; j < n; ++j) s[j] = s[0], c[j] = c[0];
    }
    // (s, c, +0, +0), as FloatSinCosLanes gives them.
    KMATRIX_SSE2_INLINE __m128 Lanes(uint32_t j) const { return _mm_setr_ps(s[j], c[j], 0.0f, 0.0f); }
};

// Element i of out gets rows.
template <class M, class Rows>
KMATRIX_SSE2_INLINE void StoreElement(Output<M> out, bool direct, uint32_t i, const Rows& rows) {
    if (direct) {
        Store(reinterpret_cast<M*>(out.At(i)), rows);
        return;
    }
    M result;
    Store(&result, rows);
    out.Store(i, result);
}

// out = m x Rotation for every element; rotated(m, sc, out) is the path's
// factor and product.
template <class Rotated>
KMATRIX_SSE2_INLINE KReturn RotateAboutStream(SinCosKernel kernel, const StreamShape& shape, Output<KMat4F> out,
                                              Input<KMat4F> m, Input<float> angle, Rotated rotated) {
    const bool direct = InPlaceOf(out) && InPlaceOf(m);
    SinCosBlock block;
    for (uint32_t first = shape.first; first < shape.count; first += kAngleBlock) {
        const uint32_t n = BlockFrom(shape, first);
        block.Of(kernel, angle, first, n);
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t i = first + j;
            if (direct) {  // m's rows are loaded before out's are stored, in place too
                rotated(*reinterpret_cast<const KMat4F*>(m.At(i)), block.Lanes(j), reinterpret_cast<KMat4F*>(out.At(i)));
                continue;
            }
            KMat4F result;
            rotated(m[i], block.Lanes(j), &result);
            out.Store(i, result);
        }
    }
    return SUCCESS;
}

KMATRIX_STREAM_BODY KReturn RotateAboutStream(Axis axis, const StreamShape& shape, Output<KMat4F> out,
                                              Input<KMat4F> m, Input<float> angle) {
    return RotateAboutStream(
        FloatSinCosStream, shape, out, m, angle,
        [axis](const KMat4F& x, __m128 sc, KMat4F* o) { Store(o, Product(Load(x), AxisRotationRows(axis, sc))); });
}

// The single form's rows for three finite angles (sines finite), its rare
// path for the others.
KMATRIX_STREAM_BODY KReturn YawPitchRollStream(SinCosKernel kernel, const StreamShape& shape, Output<KMat4F> out,
                                               Input<float> yaw, Input<float> pitch, Input<float> roll) {
    const auto single = [](float y, float p, float r, KMat4F* o) { return MakeYawPitchRoll<float>(y, p, r, o); };
    const bool direct = InPlaceOf(out);
    SinCosBlock y, p, r;
    for (uint32_t first = shape.first; first < shape.count; first += kAngleBlock) {
        const uint32_t n = BlockFrom(shape, first);
        y.Of(kernel, yaw, first, n);
        p.Of(kernel, pitch, first, n);
        r.Of(kernel, roll, first, n);
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t i = first + j;
            KMat4F result;
            KMat4F* const o = direct ? reinterpret_cast<KMat4F*>(out.At(i)) : &result;  // the angles are read
            if (IsFinite(y.s[j]) && IsFinite(p.s[j]) && IsFinite(r.s[j]))
                YawPitchRollRows(_mm_setr_ps(r.s[j], r.c[j], p.s[j], p.c[j]), y.Lanes(j), o);
            else
                single(yaw[i], pitch[i], roll[i], o);
            if (!direct) out.Store(i, result);
        }
    }
    return SUCCESS;
}

// Double: element by element through the single form's rows, or for an
// angle or a value that is not finite its rare path. The same steps as the
// single form's; as a stream form of its own it measured 0.97 of the single
// call under Wine, where the element-by-element form took 1.8.
KMATRIX_STREAM_BODY KReturn YawPitchRollStream(const StreamShape& shape, Output<KMat4D> out, Input<double> yaw,
                                               Input<double> pitch, Input<double> roll) {
    return EachElement(shape, [](double y, double p, double r, KMat4D* o) {
        const bool finite = std::isfinite(y) && std::isfinite(p) && std::isfinite(r);
        if (finite && YawPitchRollRows(y, p, r, o)) return SUCCESS;
        return MakeYawPitchRoll<double>(y, p, r, o);  // its rare path
    }, out, yaw, pitch, roll);
}

// NearlyEqual (numeric/Tolerance.h) in each lane, with the same comparisons,
// each as signalling as the scalar one: a NaN lane raises invalid, as the
// scalar test's first comparison does; the others raise nothing.
KMATRIX_SSE2_INLINE __m128 NearlyEqualLanes(__m128 a, __m128 b) {
    const auto Magnitude = [](__m128 x) {
        const __m128 positive = _mm_cmpgt_ps(x, _mm_setzero_ps());
        return _mm_or_ps(_mm_and_ps(positive, x), _mm_andnot_ps(positive, _mm_xor_ps(x, _mm_set1_ps(-0.0f))));
    };
    const __m128 d = Magnitude(_mm_sub_ps(a, b));
    const __m128 ma = Magnitude(a), mb = Magnitude(b);
    const __m128 aLarger = _mm_cmpgt_ps(ma, mb);
    const __m128 m = _mm_or_ps(_mm_and_ps(aLarger, ma), _mm_andnot_ps(aLarger, mb));
    return _mm_or_ps(_mm_cmple_ps(d, _mm_set1_ps(Precision<float>::kEpsilon)),
                     _mm_cmple_ps(d, _mm_mul_ps(_mm_set1_ps(Precision<float>::kTenEpsilon), m)));
}

KMATRIX_SSE2_INLINE __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Four elements to a register, one to a lane, each lane performing UnitAxis
// and MakeAxisAngleRotation's steps (Rotations.h). A lane whose axis fails
// computes on (0, 0, 0) from its length on, and its length is taken as 1, so
// that it raises nothing the scalar form does not; the length and its tests
// are formed in every lane, where the scalar form forms them only for an
// axis not of length 1, and raise nothing there.
//
// The first step: the unit axis (ax, ay, az), and in passes the lanes whose
// axis passes.
struct UnitAxisLanes {
    __m128 ax, ay, az, passes;
};

KMATRIX_SSE2_INLINE UnitAxisLanes UnitAxisFour(__m128 x, __m128 y, __m128 z) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 sq = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
    const __m128 unit = NearlyEqualLanes(sq, one);
    const __m128d lowLen = _mm_sqrt_pd(_mm_cvtps_pd(sq)), highLen = _mm_sqrt_pd(_mm_cvtps_pd(_mm_movehl_ps(sq, sq)));
    const __m128 len = Select(unit, one, _mm_movelh_ps(_mm_cvtpd_ps(lowLen), _mm_cvtpd_ps(highLen)));
    const __m128 allOnes = _mm_castsi128_ps(_mm_set1_epi32(-1));
    const __m128 passes = _mm_or_ps(unit, _mm_andnot_ps(NearlyEqualLanes(len, _mm_setzero_ps()), allOnes));
    const __m128 inv = _mm_div_ps(one, Select(passes, len, one));
    const __m128 ux0 = Select(unit, x, _mm_mul_ps(x, inv)), uy0 = Select(unit, y, _mm_mul_ps(y, inv));
    const __m128 uz0 = Select(unit, z, _mm_mul_ps(z, inv));
    return {_mm_and_ps(passes, ux0), _mm_and_ps(passes, uy0), _mm_and_ps(passes, uz0), passes};
}

// The second: the rotation's nine elements from the unit axis and the
// angle's sine and cosine.
struct AxisAngleLanes {
    __m128 e0, e1, e2, e4, e5, e6, e8, e9, e10;
};

KMATRIX_SSE2_INLINE AxisAngleLanes AxisAngleFour(__m128 ax, __m128 ay, __m128 az, __m128 sa, __m128 ca) {
    const __m128 u = _mm_sub_ps(_mm_set1_ps(1.0f), ca);
    const __m128 ux = _mm_mul_ps(u, ax), uy = _mm_mul_ps(u, ay), uz = _mm_mul_ps(u, az);
    const __m128 uxy = _mm_mul_ps(ux, ay), uxz = _mm_mul_ps(ux, az), uyz = _mm_mul_ps(uy, az);
    const __m128 xs = _mm_mul_ps(sa, ax), ys = _mm_mul_ps(sa, ay), zs = _mm_mul_ps(sa, az);
    return {_mm_add_ps(_mm_mul_ps(ux, ax), ca), _mm_add_ps(uxy, zs), _mm_sub_ps(uxz, ys),
            _mm_sub_ps(uxy, zs), _mm_add_ps(_mm_mul_ps(uy, ay), ca), _mm_add_ps(uyz, xs),
            _mm_add_ps(uxz, ys), _mm_sub_ps(uyz, xs), _mm_add_ps(_mm_mul_ps(uz, az), ca)};
}

// An element whose angle is not finite takes the single form whole (its
// lane computes on the axis (1, 0, 0) and the angle 0). The two steps each
// go over the block's groups in a pass of their own, so that the processor
// overlaps the square roots and divisions of several groups.
KMATRIX_STREAM_BODY KReturn AxisAngleStream(SinCosKernel kernel, const StreamShape& shape, Output<KMat4F> out,
                                            Input<KVec4F> axis, Input<float> angle) {
    const auto single = [](const KVec4F& v, float a, KMat4F* o) { return MakeAxisAngleRotation(v, a, o); };
    const bool direct = InPlaceOf(out);
    KReturn all = SUCCESS;
    for (uint32_t first = shape.first; first < shape.count; first += kAngleBlock) {
        const uint32_t n = BlockFrom(shape, first);
        alignas(16) float x[kAngleBlock], y[kAngleBlock], z[kAngleBlock], angles[kAngleBlock];
        alignas(16) float s[kAngleBlock], c[kAngleBlock];
        bool finite[kAngleBlock];
        for (uint32_t j = 0; j < n; ++j) {
            const KVec4F v = axis[first + j];
            const float a = angle[first + j];
            finite[j] = IsFinite(a);
            x[j] = finite[j] ? v.x : 1.0f, y[j] = finite[j] ? v.y : 0.0f, z[j] = finite[j] ? v.z : 0.0f;
            angles[j] = finite[j] ? a : 0.0f;
        }
        kernel(angles, s, c, n);
        for (uint32_t j = n; j % 4 != 0; ++j) x[j] = 1.0f, y[j] = 0.0f, z[j] = 0.0f, s[j] = 0.0f, c[j] = 1.0f;
        int ok[kAngleBlock / 4];
        for (uint32_t j = 0; j < n; j += 4) {  // the unit axes, over the inputs
            const UnitAxisLanes unit = UnitAxisFour(_mm_load_ps(x + j), _mm_load_ps(y + j), _mm_load_ps(z + j));
            _mm_store_ps(x + j, unit.ax);
            _mm_store_ps(y + j, unit.ay);
            _mm_store_ps(z + j, unit.az);
            ok[j / 4] = _mm_movemask_ps(unit.passes);
        }
        for (uint32_t j = 0; j < n; j += 4) {
            AxisAngleLanes m = AxisAngleFour(_mm_load_ps(x + j), _mm_load_ps(y + j), _mm_load_ps(z + j),
                                             _mm_load_ps(s + j), _mm_load_ps(c + j));
            // Rows (e0 e1 e2 0), (e4 e5 e6 0), (e8 e9 e10 0) of each lane's matrix.
            __m128 zero0 = _mm_setzero_ps(), zero1 = _mm_setzero_ps(), zero2 = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(m.e0, m.e1, m.e2, zero0);
            _MM_TRANSPOSE4_PS(m.e4, m.e5, m.e6, zero1);
            _MM_TRANSPOSE4_PS(m.e8, m.e9, m.e10, zero2);
            const RowsF rows[4] = {{m.e0, m.e4, m.e8, _mm_setr_ps(0, 0, 0, 1)},
                                   {m.e1, m.e5, m.e9, _mm_setr_ps(0, 0, 0, 1)},
                                   {m.e2, m.e6, m.e10, _mm_setr_ps(0, 0, 0, 1)},
                                   {zero0, zero1, zero2, _mm_setr_ps(0, 0, 0, 1)}};
            for (uint32_t lane = 0; lane < 4 && j + lane < n; ++lane) {
                const uint32_t i = first + j + lane;
                KReturn code = FAILURE;
                if (!finite[j + lane]) {
                    KMat4F element = out.Load(i);
                    code = single(axis[i], angle[i], &element);
                    out.Store(i, element);
                } else if (ok[j / 4] & (1 << lane)) {
                    StoreElement(out, direct, i, rows[lane]);
                    code = SUCCESS;
                }
                shape.Report(i, code);
                if (code != SUCCESS) all = FAILURE;
            }
        }
    }
    return all;
}

}  // namespace sse2

#if KMATRIX_AVX
namespace avx {

// The AVX single form's factor rows and product (RotationsAvx.h); function
// objects rather than lambdas, whose bodies could not be compiled for AVX,
// and not forced inline, which the SSE2 loop they are handed to would refuse:
// the stream form's flatten inlines them.
struct RotatedByAxis {
    Axis axis;
    inline KMATRIX_AVX_TARGET void operator()(const KMat4F& m, __m128 sc, KMat4F* out) const {
        RotatedRows(axis, m, sc, out);
    }
};

KMATRIX_STREAM_BODY KMATRIX_AVX_TARGET KReturn RotateAboutStream(
    Axis axis, const StreamShape& shape, Output<KMat4F> out, Input<KMat4F> m, Input<float> angle) {
    return sse2::RotateAboutStream(FloatSinCosStreamAvx, shape, out, m, angle, RotatedByAxis{axis});
}

}  // namespace avx
#endif  // KMATRIX_AVX

}  // namespace kmx
#endif  // KMATRIX_SSE2
