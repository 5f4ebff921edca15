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

// Four doubles, one per element, with each lane's arithmetic.
struct LanesD4 {
    __m256d v;
};
KMATRIX_AVX_LANES LanesD4 operator+(LanesD4 a, LanesD4 b) { return {_mm256_add_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 operator-(LanesD4 a, LanesD4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 operator*(LanesD4 a, LanesD4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 operator/(LanesD4 a, LanesD4 b) { return {_mm256_div_pd(a.v, b.v)}; }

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

    KMATRIX_AVX_LANES static __m128 Load(const Input<KVec4F>& v, uint32_t i) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(v.At(i)));
    }
    KMATRIX_AVX_LANES static LaneVector<LanesF8> ToLanes(const Input<KVec4F>& v, uint32_t i) {
        __m128 a = Load(v, i), b = Load(v, i + 1), c = Load(v, i + 2), d = Load(v, i + 3);
        __m128 p = Load(v, i + 4), q = Load(v, i + 5), s = Load(v, i + 6), t = Load(v, i + 7);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _MM_TRANSPOSE4_PS(p, q, s, t);
        return {{_mm256_insertf128_ps(_mm256_castps128_ps256(a), p, 1)},
                {_mm256_insertf128_ps(_mm256_castps128_ps256(b), q, 1)},
                {_mm256_insertf128_ps(_mm256_castps128_ps256(c), s, 1)}};
    }
    // Row r of elements i + first .. i + first + 3 from the lanes a, b, c, d.
    KMATRIX_AVX_LANES static void StoreRows(const Output<KMat4F>& out, uint32_t i, int r, __m128 a, __m128 b,
                                            __m128 c, __m128 d) {
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i)) + 4 * r, a);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 1)) + 4 * r, b);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 2)) + 4 * r, c);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 3)) + 4 * r, d);
    }
    KMATRIX_AVX_LANES static void StoreRow(const Output<KMat4F>& out, uint32_t i, int r, __m256 a, __m256 b,
                                           __m256 c, __m256 d) {
        StoreRows(out, i, r, _mm256_castps256_ps128(a), _mm256_castps256_ps128(b), _mm256_castps256_ps128(c),
                  _mm256_castps256_ps128(d));
        StoreRows(out, i + 4, r, _mm256_extractf128_ps(a, 1), _mm256_extractf128_ps(b, 1),
                  _mm256_extractf128_ps(c, 1), _mm256_extractf128_ps(d, 1));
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

    // The 4 x 4 transpose of rows a, b, c, d: lane l of each into row l.
    KMATRIX_AVX_LANES static void Transpose(__m256d& a, __m256d& b, __m256d& c, __m256d& d) {
        const __m256d ab02 = _mm256_unpacklo_pd(a, b), ab13 = _mm256_unpackhi_pd(a, b);
        const __m256d cd02 = _mm256_unpacklo_pd(c, d), cd13 = _mm256_unpackhi_pd(c, d);
        a = _mm256_permute2f128_pd(ab02, cd02, 0x20);
        b = _mm256_permute2f128_pd(ab13, cd13, 0x20);
        c = _mm256_permute2f128_pd(ab02, cd02, 0x31);
        d = _mm256_permute2f128_pd(ab13, cd13, 0x31);
    }
    KMATRIX_AVX_LANES static __m256d Load(const Input<KVec4D>& v, uint32_t i) {
        return _mm256_loadu_pd(reinterpret_cast<const double*>(v.At(i)));
    }
    KMATRIX_AVX_LANES static LaneVector<LanesD4> ToLanes(const Input<KVec4D>& v, uint32_t i) {
        __m256d a = Load(v, i), b = Load(v, i + 1), c = Load(v, i + 2), d = Load(v, i + 3);
        Transpose(a, b, c, d);
        return {{a}, {b}, {c}};
    }
    KMATRIX_AVX_LANES static void StoreRow(const Output<KMat4D>& out, uint32_t i, int r, __m256d a, __m256d b,
                                           __m256d c, __m256d d) {
        Transpose(a, b, c, d);
        _mm256_storeu_pd(reinterpret_cast<double*>(out.At(i)) + 4 * r, a);
        _mm256_storeu_pd(reinterpret_cast<double*>(out.At(i + 1)) + 4 * r, b);
        _mm256_storeu_pd(reinterpret_cast<double*>(out.At(i + 2)) + 4 * r, c);
        _mm256_storeu_pd(reinterpret_cast<double*>(out.At(i + 3)) + 4 * r, d);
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
