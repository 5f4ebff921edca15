// The look-at over a stream in SSE2 registers (ViewStream.h): four float
// elements to a register, or two double ones.
#pragma once

#include "operations/DeterminantInverseStreamSse2.h"
#include "operations/ViewStream.h"
#include "simd/Sse2.h"

#if KMATRIX_SSE2
namespace kmx {
namespace sse2 {

// Lane l of each vector is element i + l; w is read and left out.
struct FourFloatLookAt {
    using Lanes = LanesF;
    using Scalar = float;
    using Vector = KVec4F;
    using Element = KMat4F;
    static constexpr uint32_t kCount = 4;

    KMATRIX_SSE2_INLINE static LanesF Zero() { return {_mm_setzero_ps()}; }
    KMATRIX_SSE2_INLINE static LanesF One() { return {_mm_set1_ps(1.0f)}; }
    KMATRIX_SSE2_INLINE static LanesF Splat(float x) { return {_mm_set1_ps(x)}; }
    KMATRIX_SSE2_INLINE static LanesF Negated(LanesF x) { return sse2::Negated(x); }
    // A float's square root taken in double and rounded back, as Sqrt(float).
    KMATRIX_SSE2_INLINE static LanesF Sqrt(LanesF x) {
        const __m128d low = _mm_sqrt_pd(_mm_cvtps_pd(x.v)), high = _mm_sqrt_pd(_mm_cvtps_pd(_mm_movehl_ps(x.v, x.v)));
        return {_mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high))};
    }
    KMATRIX_SSE2_INLINE static LanesF Greater(LanesF a, LanesF b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
    KMATRIX_SSE2_INLINE static LanesF LessEqual(LanesF a, LanesF b) { return {_mm_cmple_ps(a.v, b.v)}; }
    KMATRIX_SSE2_INLINE static LanesF Select(LanesF mask, LanesF a, LanesF b) {
        return {_mm_or_ps(_mm_and_ps(mask.v, a.v), _mm_andnot_ps(mask.v, b.v))};
    }
    KMATRIX_SSE2_INLINE static LanesF Or(LanesF a, LanesF b) { return {_mm_or_ps(a.v, b.v)}; }
    KMATRIX_SSE2_INLINE static unsigned Bits(LanesF mask) { return static_cast<unsigned>(_mm_movemask_ps(mask.v)); }

    KMATRIX_SSE2_INLINE static LaneVector<LanesF> ToLanes(const Input<KVec4F>& v, uint32_t i) {
        __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(v.At(i)));
        __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(v.At(i + 1)));
        __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(v.At(i + 2)));
        __m128 d = _mm_loadu_ps(reinterpret_cast<const float*>(v.At(i + 3)));
        _MM_TRANSPOSE4_PS(a, b, c, d);
        return {{a}, {b}, {c}};
    }
    // Element i + l: rows (right.c, up.c, dir.c, 0) for c = x, y, z, then
    // (negated.x, negated.y, negated.z, 1).
    KMATRIX_SSE2_INLINE static void StoreView(const LaneVector<LanesF>& right, const LaneVector<LanesF>& up,
                                              const LaneVector<LanesF>& dir, const LaneVector<LanesF>& negated,
                                              const Output<KMat4F>& out, uint32_t i) {
        const auto storeRow = [&](int r, __m128 a, __m128 b, __m128 c, __m128 d) {
            _MM_TRANSPOSE4_PS(a, b, c, d);
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i)) + 4 * r, a);
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 1)) + 4 * r, b);
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 2)) + 4 * r, c);
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 3)) + 4 * r, d);
        };
        const __m128 zero = _mm_setzero_ps();
        storeRow(0, right.x.v, up.x.v, dir.x.v, zero);
        storeRow(1, right.y.v, up.y.v, dir.y.v, zero);
        storeRow(2, right.z.v, up.z.v, dir.z.v, zero);
        storeRow(3, negated.x.v, negated.y.v, negated.z.v, _mm_set1_ps(1.0f));
    }
};

struct TwoDoubleLookAt {
    using Lanes = LanesD;
    using Scalar = double;
    using Vector = KVec4D;
    using Element = KMat4D;
    static constexpr uint32_t kCount = 2;

    KMATRIX_SSE2_INLINE static LanesD Zero() { return {_mm_setzero_pd()}; }
    KMATRIX_SSE2_INLINE static LanesD One() { return {_mm_set1_pd(1.0)}; }
    KMATRIX_SSE2_INLINE static LanesD Splat(double x) { return {_mm_set1_pd(x)}; }
    KMATRIX_SSE2_INLINE static LanesD Negated(LanesD x) { return sse2::Negated(x); }
    KMATRIX_SSE2_INLINE static LanesD Sqrt(LanesD x) { return {_mm_sqrt_pd(x.v)}; }
    KMATRIX_SSE2_INLINE static LanesD Greater(LanesD a, LanesD b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
    KMATRIX_SSE2_INLINE static LanesD LessEqual(LanesD a, LanesD b) { return {_mm_cmple_pd(a.v, b.v)}; }
    KMATRIX_SSE2_INLINE static LanesD Select(LanesD mask, LanesD a, LanesD b) {
        return {_mm_or_pd(_mm_and_pd(mask.v, a.v), _mm_andnot_pd(mask.v, b.v))};
    }
    KMATRIX_SSE2_INLINE static LanesD Or(LanesD a, LanesD b) { return {_mm_or_pd(a.v, b.v)}; }
    KMATRIX_SSE2_INLINE static unsigned Bits(LanesD mask) { return static_cast<unsigned>(_mm_movemask_pd(mask.v)); }

    KMATRIX_SSE2_INLINE static LaneVector<LanesD> ToLanes(const Input<KVec4D>& v, uint32_t i) {
        const double* a = reinterpret_cast<const double*>(v.At(i));
        const double* b = reinterpret_cast<const double*>(v.At(i + 1));
        const __m128d axy = _mm_loadu_pd(a), bxy = _mm_loadu_pd(b);
        return {{_mm_unpacklo_pd(axy, bxy)}, {_mm_unpackhi_pd(axy, bxy)},
                {_mm_unpacklo_pd(_mm_loadu_pd(a + 2), _mm_loadu_pd(b + 2))}};
    }
    KMATRIX_SSE2_INLINE static void StoreView(const LaneVector<LanesD>& right, const LaneVector<LanesD>& up,
                                              const LaneVector<LanesD>& dir, const LaneVector<LanesD>& negated,
                                              const Output<KMat4D>& out, uint32_t i) {
        double* a = reinterpret_cast<double*>(out.At(i));
        double* b = reinterpret_cast<double*>(out.At(i + 1));
        const auto storeRow = [&](int r, __m128d x, __m128d y, __m128d z, __m128d w) {
            _mm_storeu_pd(a + 4 * r, _mm_unpacklo_pd(x, y));
            _mm_storeu_pd(a + 4 * r + 2, _mm_unpacklo_pd(z, w));
            _mm_storeu_pd(b + 4 * r, _mm_unpackhi_pd(x, y));
            _mm_storeu_pd(b + 4 * r + 2, _mm_unpackhi_pd(z, w));
        };
        const __m128d zero = _mm_setzero_pd();
        storeRow(0, right.x.v, up.x.v, dir.x.v, zero);
        storeRow(1, right.y.v, up.y.v, dir.y.v, zero);
        storeRow(2, right.z.v, up.z.v, dir.z.v, zero);
        storeRow(3, negated.x.v, negated.y.v, negated.z.v, _mm_set1_pd(1.0));
    }
};

}  // namespace sse2
}  // namespace kmx
#endif  // KMATRIX_SSE2
