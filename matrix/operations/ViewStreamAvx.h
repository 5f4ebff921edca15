// The look-at over a stream in AVX registers (ViewStream.h): eight float
// elements to a register, or four double ones. The lane arithmetic is
// compiled for AVX; the stream forms that use it are too
// (object/StreamPaths.h) and inline it whole.
#pragma once

#include "operations/DeterminantInverseStreamAvx.h"
#include "operations/ViewStream.h"
#include "simd/Avx.h"

#if KMATRIX_AVX
namespace kmx {
namespace avx {

// Lane l of each vector is element i + l; w is read and left out.
struct EightFloatLookAt {
    using Lanes = LanesF8;
    using Scalar = float;
    using Vector = KVec4F;
    using Element = KMat4F;
    static constexpr uint32_t kCount = 8;

    KMATRIX_AVX_LANES static LanesF8 Zero() { return {_mm256_setzero_ps()}; }
    KMATRIX_AVX_LANES static LanesF8 One() { return {_mm256_set1_ps(1.0f)}; }
    KMATRIX_AVX_LANES static LanesF8 Splat(float x) { return {_mm256_set1_ps(x)}; }
    KMATRIX_AVX_LANES static LanesF8 Negated(LanesF8 x) { return avx::Negated(x); }
    // A float's square root taken in double and rounded back, as Sqrt(float).
    KMATRIX_AVX_LANES static LanesF8 Sqrt(LanesF8 x) {
        const __m256d low = _mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(x.v)));
        const __m256d high = _mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(x.v, 1)));
        return {_mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1)};
    }
    KMATRIX_AVX_LANES static LanesF8 Greater(LanesF8 a, LanesF8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS)}; }
    KMATRIX_AVX_LANES static LanesF8 LessEqual(LanesF8 a, LanesF8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS)}; }
    KMATRIX_AVX_LANES static LanesF8 Select(LanesF8 mask, LanesF8 a, LanesF8 b) {
        return {_mm256_or_ps(_mm256_and_ps(mask.v, a.v), _mm256_andnot_ps(mask.v, b.v))};
    }
    KMATRIX_AVX_LANES static LanesF8 Or(LanesF8 a, LanesF8 b) { return {_mm256_or_ps(a.v, b.v)}; }
    KMATRIX_AVX_LANES static unsigned Bits(LanesF8 mask) { return static_cast<unsigned>(_mm256_movemask_ps(mask.v)); }

    // Elements k and k + 4 side by side: (x, y, z, w) of k, then of k + 4.
    KMATRIX_AVX_LANES static __m256 Pair(const Input<KVec4F>& v, uint32_t k) {
        const __m128 low = _mm_loadu_ps(reinterpret_cast<const float*>(v.At(k)));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), _mm_loadu_ps(reinterpret_cast<const float*>(v.At(k + 4))), 1);
    }
    KMATRIX_AVX_LANES static LaneVector<LanesF8> ToLanes(const Input<KVec4F>& v, uint32_t i) {
        const __m256 p0 = Pair(v, i), p1 = Pair(v, i + 1), p2 = Pair(v, i + 2), p3 = Pair(v, i + 3);
        const __m256 xy01 = _mm256_unpacklo_ps(p0, p1), xy23 = _mm256_unpacklo_ps(p2, p3);  // x0 x1 y0 y1 | x4 x5 y4 y5
        const __m256 zw01 = _mm256_unpackhi_ps(p0, p1), zw23 = _mm256_unpackhi_ps(p2, p3);
        return {{_mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0))},
                {_mm256_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2))},
                {_mm256_shuffle_ps(zw01, zw23, _MM_SHUFFLE(1, 0, 1, 0))}};
    }
    // Row r of the eight elements from the lanes a, b, c, d: (a_l, b_l, c_l,
    // d_l) of element l in the low half of row_l for l < 4, in its high half
    // for element l + 4.
    KMATRIX_AVX_LANES static void StoreRow(const Output<KMat4F>& out, uint32_t i, int r, __m256 a, __m256 b,
                                           __m256 c, __m256 d) {
        const __m256 ab01 = _mm256_unpacklo_ps(a, b), ab23 = _mm256_unpackhi_ps(a, b);  // a0 b0 a1 b1 | a4 b4 a5 b5
        const __m256 cd01 = _mm256_unpacklo_ps(c, d), cd23 = _mm256_unpackhi_ps(c, d);
        const __m256 rows[4] = {_mm256_shuffle_ps(ab01, cd01, _MM_SHUFFLE(1, 0, 1, 0)),
                                _mm256_shuffle_ps(ab01, cd01, _MM_SHUFFLE(3, 2, 3, 2)),
                                _mm256_shuffle_ps(ab23, cd23, _MM_SHUFFLE(1, 0, 1, 0)),
                                _mm256_shuffle_ps(ab23, cd23, _MM_SHUFFLE(3, 2, 3, 2))};
        for (uint32_t l = 0; l < 4; ++l) {
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + l)) + 4 * r, _mm256_castps256_ps128(rows[l]));
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + l + 4)) + 4 * r, _mm256_extractf128_ps(rows[l], 1));
        }
    }
    // Element i + l: rows (right.c, up.c, dir.c, 0) for c = x, y, z, then
    // (negated.x, negated.y, negated.z, 1).
    KMATRIX_AVX_LANES static void StoreView(const LaneVector<LanesF8>& right, const LaneVector<LanesF8>& up,
                                            const LaneVector<LanesF8>& dir, const LaneVector<LanesF8>& negated,
                                            const Output<KMat4F>& out, uint32_t i) {
        const __m256 zero = _mm256_setzero_ps();
        StoreRow(out, i, 0, right.x.v, up.x.v, dir.x.v, zero);
        StoreRow(out, i, 1, right.y.v, up.y.v, dir.y.v, zero);
        StoreRow(out, i, 2, right.z.v, up.z.v, dir.z.v, zero);
        StoreRow(out, i, 3, negated.x.v, negated.y.v, negated.z.v, _mm256_set1_ps(1.0f));
    }
};

struct FourDoubleLookAt {
    using Lanes = LanesD4;
    using Scalar = double;
    using Vector = KVec4D;
    using Element = KMat4D;
    static constexpr uint32_t kCount = 4;

    KMATRIX_AVX_LANES static LanesD4 Zero() { return {_mm256_setzero_pd()}; }
    KMATRIX_AVX_LANES static LanesD4 One() { return {_mm256_set1_pd(1.0)}; }
    KMATRIX_AVX_LANES static LanesD4 Splat(double x) { return {_mm256_set1_pd(x)}; }
    KMATRIX_AVX_LANES static LanesD4 Negated(LanesD4 x) { return {_mm256_xor_pd(x.v, _mm256_set1_pd(-0.0))}; }
    KMATRIX_AVX_LANES static LanesD4 Sqrt(LanesD4 x) { return {_mm256_sqrt_pd(x.v)}; }
    KMATRIX_AVX_LANES static LanesD4 Greater(LanesD4 a, LanesD4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OS)}; }
    KMATRIX_AVX_LANES static LanesD4 LessEqual(LanesD4 a, LanesD4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OS)}; }
    KMATRIX_AVX_LANES static LanesD4 Select(LanesD4 mask, LanesD4 a, LanesD4 b) {
        return {_mm256_or_pd(_mm256_and_pd(mask.v, a.v), _mm256_andnot_pd(mask.v, b.v))};
    }
    KMATRIX_AVX_LANES static LanesD4 Or(LanesD4 a, LanesD4 b) { return {_mm256_or_pd(a.v, b.v)}; }
    KMATRIX_AVX_LANES static unsigned Bits(LanesD4 mask) { return static_cast<unsigned>(_mm256_movemask_pd(mask.v)); }

    // The halves (x, y) or (z, w) of elements k and k + 2 side by side.
    KMATRIX_AVX_LANES static __m256d Pair(const Input<KVec4D>& v, uint32_t k, int half) {
        const __m128d low = _mm_loadu_pd(reinterpret_cast<const double*>(v.At(k)) + 2 * half);
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(low),
                                    _mm_loadu_pd(reinterpret_cast<const double*>(v.At(k + 2)) + 2 * half), 1);
    }
    KMATRIX_AVX_LANES static LaneVector<LanesD4> ToLanes(const Input<KVec4D>& v, uint32_t i) {
        const __m256d xy02 = Pair(v, i, 0), xy13 = Pair(v, i + 1, 0);  // x0 y0 | x2 y2 and x1 y1 | x3 y3
        const __m256d zw02 = Pair(v, i, 1), zw13 = Pair(v, i + 1, 1);
        return {{_mm256_unpacklo_pd(xy02, xy13)}, {_mm256_unpackhi_pd(xy02, xy13)}, {_mm256_unpacklo_pd(zw02, zw13)}};
    }
    // Row r of the four elements from the lanes a, b, c, d: (a_l, b_l) and
    // (c_l, d_l) of element l from the halves of the pairs.
    KMATRIX_AVX_LANES static void StoreRow(const Output<KMat4D>& out, uint32_t i, int r, __m256d a, __m256d b,
                                           __m256d c, __m256d d) {
        const __m256d ab02 = _mm256_unpacklo_pd(a, b), ab13 = _mm256_unpackhi_pd(a, b);  // a0 b0 | a2 b2
        const __m256d cd02 = _mm256_unpacklo_pd(c, d), cd13 = _mm256_unpackhi_pd(c, d);
        const auto row = [&](uint32_t l) { return reinterpret_cast<double*>(out.At(i + l)) + 4 * r; };
        _mm_storeu_pd(row(0), _mm256_castpd256_pd128(ab02));
        _mm_storeu_pd(row(0) + 2, _mm256_castpd256_pd128(cd02));
        _mm_storeu_pd(row(1), _mm256_castpd256_pd128(ab13));
        _mm_storeu_pd(row(1) + 2, _mm256_castpd256_pd128(cd13));
        _mm_storeu_pd(row(2), _mm256_extractf128_pd(ab02, 1));
        _mm_storeu_pd(row(2) + 2, _mm256_extractf128_pd(cd02, 1));
        _mm_storeu_pd(row(3), _mm256_extractf128_pd(ab13, 1));
        _mm_storeu_pd(row(3) + 2, _mm256_extractf128_pd(cd13, 1));
    }
    KMATRIX_AVX_LANES static void StoreView(const LaneVector<LanesD4>& right, const LaneVector<LanesD4>& up,
                                            const LaneVector<LanesD4>& dir, const LaneVector<LanesD4>& negated,
                                            const Output<KMat4D>& out, uint32_t i) {
        const __m256d zero = _mm256_setzero_pd();
        StoreRow(out, i, 0, right.x.v, up.x.v, dir.x.v, zero);
        StoreRow(out, i, 1, right.y.v, up.y.v, dir.y.v, zero);
        StoreRow(out, i, 2, right.z.v, up.z.v, dir.z.v, zero);
        StoreRow(out, i, 3, negated.x.v, negated.y.v, negated.z.v, _mm256_set1_pd(1.0));
    }
};

}  // namespace avx
}  // namespace kmx
#endif  // KMATRIX_AVX
