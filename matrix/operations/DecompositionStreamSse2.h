// Four floats or two doubles to an SSE2 register, for ExtractScale and
// ExtractRotation over a stream (DecompositionStream.h).
#pragma once

#include "operations/DecompositionSse2.h"
#include "operations/DecompositionStream.h"
#include "operations/DeterminantInverseStreamSse2.h"

#if KMATRIX_SSE2
namespace kmx {
namespace sse2 {

// The tests and selections are bitwise and quiet where DecompositionStream.h
// asks: no flag for a quiet NaN.
struct DecompositionLanesF : FourFloatLanes {
    using Mask = LanesF;  // all ones or all zeros in each lane

    // Row r of elements i to i + 3 transposed: element 4r + c of each in lanes.
    KMATRIX_SSE2_INLINE static void ToLanes(Input<KMat4F> m, uint32_t i, LaneMat4F& lanes) {
        const float* e[4];
        for (uint32_t l = 0; l < 4; ++l) e[l] = reinterpret_cast<const float*>(AtLane(m, i, l));
        for (int r = 0; r < 4; ++r) {
            __m128 a = _mm_loadu_ps(e[0] + 4 * r), b = _mm_loadu_ps(e[1] + 4 * r), c = _mm_loadu_ps(e[2] + 4 * r),
                   d = _mm_loadu_ps(e[3] + 4 * r);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            lanes.e[4 * r + 0].v = a;
            lanes.e[4 * r + 1].v = b;
            lanes.e[4 * r + 2].v = c;
            lanes.e[4 * r + 3].v = d;
        }
    }

    static LanesF Set(float x) { return {_mm_set1_ps(x)}; }
    static LanesF Sqrt(LanesF x) { return {SqrtViaDouble(x.v)}; }
    static LanesF Abs(LanesF x) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), x.v)}; }
    static LanesF FlipSign(Mask m, LanesF x) { return {_mm_xor_ps(x.v, _mm_and_ps(m.v, _mm_set1_ps(-0.0f)))}; }
    static LanesF Select(Mask m, LanesF a, LanesF b) { return {_mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v))}; }
    static Mask IsNaN(LanesF x) { return {_mm_cmpunord_ps(x.v, x.v)}; }
    static Mask IsZero(LanesF x) { return {_mm_cmpeq_ps(x.v, _mm_setzero_ps())}; }
    static Mask Greater(LanesF a, LanesF b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
    static Mask LessEqual(LanesF a, LanesF b) { return {_mm_cmple_ps(a.v, b.v)}; }
    static Mask And(Mask a, Mask b) { return {_mm_and_ps(a.v, b.v)}; }
    static Mask Or(Mask a, Mask b) { return {_mm_or_ps(a.v, b.v)}; }
    static Mask AndNot(Mask a, Mask b) { return {_mm_andnot_ps(a.v, b.v)}; }
    static int Bits(Mask m) { return _mm_movemask_ps(m.v); }

    // Lane l of x, y, z, w into the four components of element i + l of out.
    template <class V>
    KMATRIX_SSE2_INLINE static void FromLanes(LanesF x, LanesF y, LanesF z, LanesF w, Output<V> out, uint32_t i) {
        __m128 a = x.v, b = y.v, c = z.v, d = w.v;
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i)), a);
        _mm_storeu_ps(reinterpret_cast<float*>(AtLane(out, i, 1)), b);
        _mm_storeu_ps(reinterpret_cast<float*>(AtLane(out, i, 2)), c);
        _mm_storeu_ps(reinterpret_cast<float*>(AtLane(out, i, 3)), d);
    }
};

struct DecompositionLanesD {
    using Lanes = LanesD;
    using Mat = LaneMat4D;
    using Element = KMat4D;
    using Mask = LanesD;  // all ones or all zeros in each lane
    static constexpr uint32_t kCount = 2;

    // Element k of elements i and i + 1 in the lanes of e[k].
    KMATRIX_SSE2_INLINE static void ToLanes(Input<KMat4D> m, uint32_t i, LaneMat4D& lanes) {
        const double* e0 = reinterpret_cast<const double*>(m.At(i));
        const double* e1 = reinterpret_cast<const double*>(AtLane(m, i, 1));
        for (int k = 0; k < 16; k += 2) {
            const __m128d a = _mm_loadu_pd(e0 + k), b = _mm_loadu_pd(e1 + k);
            lanes.e[k].v = _mm_unpacklo_pd(a, b);
            lanes.e[k + 1].v = _mm_unpackhi_pd(a, b);
        }
    }
    template <class V>
    KMATRIX_SSE2_INLINE static void FromLanes(LanesD x, LanesD y, LanesD z, LanesD w, Output<V> out, uint32_t i) {
        double* const first = reinterpret_cast<double*>(out.At(i));
        double* const second = reinterpret_cast<double*>(AtLane(out, i, 1));
        _mm_storeu_pd(first, _mm_unpacklo_pd(x.v, y.v));
        _mm_storeu_pd(first + 2, _mm_unpacklo_pd(z.v, w.v));
        _mm_storeu_pd(second, _mm_unpackhi_pd(x.v, y.v));
        _mm_storeu_pd(second + 2, _mm_unpackhi_pd(z.v, w.v));
    }

    static LanesD Set(double x) { return {_mm_set1_pd(x)}; }
    static LanesD Sqrt(LanesD x) { return {_mm_sqrt_pd(x.v)}; }
    static LanesD Abs(LanesD x) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), x.v)}; }
    static LanesD FlipSign(Mask m, LanesD x) { return {_mm_xor_pd(x.v, _mm_and_pd(m.v, _mm_set1_pd(-0.0)))}; }
    static LanesD Select(Mask m, LanesD a, LanesD b) { return {_mm_or_pd(_mm_and_pd(m.v, a.v), _mm_andnot_pd(m.v, b.v))}; }
    static Mask IsNaN(LanesD x) { return {_mm_cmpunord_pd(x.v, x.v)}; }
    static Mask IsZero(LanesD x) { return {_mm_cmpeq_pd(x.v, _mm_setzero_pd())}; }
    static Mask Greater(LanesD a, LanesD b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
    static Mask LessEqual(LanesD a, LanesD b) { return {_mm_cmple_pd(a.v, b.v)}; }
    static Mask And(Mask a, Mask b) { return {_mm_and_pd(a.v, b.v)}; }
    static Mask Or(Mask a, Mask b) { return {_mm_or_pd(a.v, b.v)}; }
    static Mask AndNot(Mask a, Mask b) { return {_mm_andnot_pd(a.v, b.v)}; }
    static int Bits(Mask m) { return _mm_movemask_pd(m.v); }
};

template <class T>
struct DecompositionLanesOf;
template <>
struct DecompositionLanesOf<float> {
    using Type = DecompositionLanesF;
};
template <>
struct DecompositionLanesOf<double> {
    using Type = DecompositionLanesD;
};
template <class T>
using DecompositionLanes = typename DecompositionLanesOf<T>::Type;

}  // namespace sse2
}  // namespace kmx
#endif  // KMATRIX_SSE2
