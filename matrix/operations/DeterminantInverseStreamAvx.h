// Eight float matrices, or four double ones, in the lanes of AVX registers,
// for the determinant and the inverse over a stream
// (DeterminantInverseStream.h). The lane arithmetic is
// compiled for AVX; the stream forms that use it are too (object/StreamPaths.h)
// and inline it whole.
#pragma once

#include "operations/DeterminantInverseStream.h"
#include "simd/Avx.h"

#if KMATRIX_AVX
#  define KMATRIX_AVX_LANES inline KMATRIX_AVX_TARGET

namespace kmx {
namespace avx {

// Eight floats, one per element, with each lane's arithmetic.
struct LanesF8 {
    __m256 v;
};
KMATRIX_AVX_LANES LanesF8 operator+(LanesF8 a, LanesF8 b) { return {_mm256_add_ps(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesF8 operator-(LanesF8 a, LanesF8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesF8 operator*(LanesF8 a, LanesF8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesF8 operator/(LanesF8 a, LanesF8 b) { return {_mm256_div_ps(a.v, b.v)}; }
// The sign flipped, as the scalar negation flips it: exact, no flag.
KMATRIX_AVX_LANES LanesF8 Negated(LanesF8 x) { return {_mm256_xor_ps(x.v, _mm256_set1_ps(-0.0f))}; }

// Four doubles, one per element.
struct LanesD4 {
    __m256d v;
};
KMATRIX_AVX_LANES LanesD4 operator+(LanesD4 a, LanesD4 b) { return {_mm256_add_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 operator-(LanesD4 a, LanesD4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 operator*(LanesD4 a, LanesD4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 operator/(LanesD4 a, LanesD4 b) { return {_mm256_div_pd(a.v, b.v)}; }
KMATRIX_AVX_LANES LanesD4 Negated(LanesD4 x) { return {_mm256_xor_pd(x.v, _mm256_set1_pd(-0.0))}; }

struct LaneMat4F8 {
    LanesF8 e[16];
};
struct LaneMat4D4 {
    LanesD4 e[16];
};

// Two 16-byte halves joined, low first.
KMATRIX_AVX_LANES __m256 Halves(const float* low, const float* high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}
KMATRIX_AVX_LANES __m256d Halves(const double* low, const double* high) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high), 1);
}

// Lane l of the group is element l: elements 0-3 in the low half of each
// register, 4-7 in the high half.
struct EightFloatLanes {
    using Lanes = LanesF8;
    using Mat = LaneMat4F8;
    using Element = KMat4F;
    static constexpr uint32_t kCount = 8;
    static constexpr bool kHalfRows = false;

    KMATRIX_AVX_LANES static LanesF8 One() { return {_mm256_set1_ps(1.0f)}; }

    // Row r of elements k and k + 4 side by side, then each half transposed:
    // element 4r + c of each in lanes.
    KMATRIX_AVX_LANES static void Load(Input<KMat4F> m, uint32_t i, LaneMat4F8& lanes) {
        const float* p[8];
        for (uint32_t l = 0; l < 8; ++l) p[l] = reinterpret_cast<const float*>(m.At(i + l));
        for (int r = 0; r < 4; ++r) {
            const __m256 a = Halves(p[0] + 4 * r, p[4] + 4 * r), b = Halves(p[1] + 4 * r, p[5] + 4 * r);
            const __m256 c = Halves(p[2] + 4 * r, p[6] + 4 * r), d = Halves(p[3] + 4 * r, p[7] + 4 * r);
            const __m256 ab01 = _mm256_unpacklo_ps(a, b), ab23 = _mm256_unpackhi_ps(a, b);  // a0 b0 a1 b1, a2 b2 a3 b3
            const __m256 cd01 = _mm256_unpacklo_ps(c, d), cd23 = _mm256_unpackhi_ps(c, d);
            lanes.e[4 * r + 0].v = _mm256_shuffle_ps(ab01, cd01, _MM_SHUFFLE(1, 0, 1, 0));
            lanes.e[4 * r + 1].v = _mm256_shuffle_ps(ab01, cd01, _MM_SHUFFLE(3, 2, 3, 2));
            lanes.e[4 * r + 2].v = _mm256_shuffle_ps(ab23, cd23, _MM_SHUFFLE(1, 0, 1, 0));
            lanes.e[4 * r + 3].v = _mm256_shuffle_ps(ab23, cd23, _MM_SHUFFLE(3, 2, 3, 2));
        }
    }
    KMATRIX_AVX_LANES static void Store(LanesF8 x, Output<float> out, uint32_t i) {
        if (out.stride == sizeof(float)) {
            _mm256_storeu_ps(reinterpret_cast<float*>(out.At(i)), x.v);
            return;
        }
        __m128 low = _mm256_castps256_ps128(x.v), high = _mm256_extractf128_ps(x.v, 1);
        for (uint32_t l = 0; l < 4; ++l) {
            const float first = _mm_cvtss_f32(low), second = _mm_cvtss_f32(high);
            memcpy(out.At(i + l), &first, sizeof first);  // any alignment
            memcpy(out.At(i + 4 + l), &second, sizeof second);
            low = _mm_shuffle_ps(low, low, _MM_SHUFFLE(0, 3, 2, 1));
            high = _mm_shuffle_ps(high, high, _MM_SHUFFLE(0, 3, 2, 1));
        }
    }
    // The transposition of Load undone: row r of elements k and k + 4 in the
    // two halves of one register.
    KMATRIX_AVX_LANES static void StoreRow(int r, LanesF8 x0, LanesF8 x1, LanesF8 x2, LanesF8 x3,
                                           Output<KMat4F> out, uint32_t i) {
        const __m256 x01lo = _mm256_unpacklo_ps(x0.v, x1.v), x01hi = _mm256_unpackhi_ps(x0.v, x1.v);
        const __m256 x23lo = _mm256_unpacklo_ps(x2.v, x3.v), x23hi = _mm256_unpackhi_ps(x2.v, x3.v);
        const __m256 rows[4] = {_mm256_shuffle_ps(x01lo, x23lo, _MM_SHUFFLE(1, 0, 1, 0)),
                                _mm256_shuffle_ps(x01lo, x23lo, _MM_SHUFFLE(3, 2, 3, 2)),
                                _mm256_shuffle_ps(x01hi, x23hi, _MM_SHUFFLE(1, 0, 1, 0)),
                                _mm256_shuffle_ps(x01hi, x23hi, _MM_SHUFFLE(3, 2, 3, 2))};
        for (uint32_t k = 0; k < 4; ++k) {
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + k)) + 4 * r, _mm256_castps256_ps128(rows[k]));
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 4 + k)) + 4 * r, _mm256_extractf128_ps(rows[k], 1));
        }
    }
    // FLT_EPSILON < |det| < infinity in every lane; the compares are quiet.
    KMATRIX_AVX_LANES static bool Ordinary(LanesF8 det) {
        const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), det.v);
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(Precision<float>::kEpsilon),
                                                          _CMP_GT_OQ),
                                            _mm256_cmp_ps(magnitude, _mm256_set1_ps(__builtin_inff()), _CMP_LT_OQ));
        return _mm256_movemask_ps(inside) == 0xff;
    }
};

// Lane l of the group is element l.
struct FourDoubleLanes {
    using Lanes = LanesD4;
    using Mat = LaneMat4D4;
    using Element = KMat4D;
    static constexpr uint32_t kCount = 4;
    static constexpr bool kHalfRows = true;

    KMATRIX_AVX_LANES static LanesD4 One() { return {_mm256_set1_pd(1.0)}; }

    // Columns c, c + 1 of row r: of elements 0 and 2 side by side, of 1 and 3
    // side by side, interleaved.
    KMATRIX_AVX_LANES static void Load(Input<KMat4D> m, uint32_t i, LaneMat4D4& lanes) {
        const double* p0 = reinterpret_cast<const double*>(m.At(i));
        const double* p1 = reinterpret_cast<const double*>(m.At(i + 1));
        const double* p2 = reinterpret_cast<const double*>(m.At(i + 2));
        const double* p3 = reinterpret_cast<const double*>(m.At(i + 3));
        for (int k = 0; k < 16; k += 2) {
            const __m256d a = Halves(p0 + k, p2 + k), b = Halves(p1 + k, p3 + k);
            lanes.e[k].v = _mm256_unpacklo_pd(a, b);
            lanes.e[k + 1].v = _mm256_unpackhi_pd(a, b);
        }
    }
    KMATRIX_AVX_LANES static void Store(LanesD4 x, Output<double> out, uint32_t i) {
        if (out.stride == sizeof(double)) {
            _mm256_storeu_pd(reinterpret_cast<double*>(out.At(i)), x.v);
            return;
        }
        const __m128d low = _mm256_castpd256_pd128(x.v), high = _mm256_extractf128_pd(x.v, 1);
        const double dets[4] = {sse2::Low(low), sse2::High(low), sse2::Low(high), sse2::High(high)};
        for (uint32_t l = 0; l < 4; ++l) memcpy(out.At(i + l), &dets[l], sizeof dets[l]);  // any alignment
    }
    // Columns c, c + 1 of row r: elements 0 and 2 from the interleaved low
    // lanes, 1 and 3 from the high ones.
    KMATRIX_AVX_LANES static void StoreHalfRow(int r, int c, LanesD4 x0, LanesD4 x1, Output<KMat4D> out,
                                               uint32_t i) {
        const __m256d even = _mm256_unpacklo_pd(x0.v, x1.v), odd = _mm256_unpackhi_pd(x0.v, x1.v);
        const int at = 4 * r + c;
        _mm_storeu_pd(reinterpret_cast<double*>(out.At(i)) + at, _mm256_castpd256_pd128(even));
        _mm_storeu_pd(reinterpret_cast<double*>(out.At(i + 1)) + at, _mm256_castpd256_pd128(odd));
        _mm_storeu_pd(reinterpret_cast<double*>(out.At(i + 2)) + at, _mm256_extractf128_pd(even, 1));
        _mm_storeu_pd(reinterpret_cast<double*>(out.At(i + 3)) + at, _mm256_extractf128_pd(odd, 1));
    }
    // DBL_EPSILON < |det| < infinity in every lane; the compares are quiet.
    KMATRIX_AVX_LANES static bool Ordinary(LanesD4 det) {
        const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), det.v);
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(Precision<double>::kEpsilon),
                                                           _CMP_GT_OQ),
                                             _mm256_cmp_pd(magnitude, _mm256_set1_pd(__builtin_inf()), _CMP_LT_OQ));
        return _mm256_movemask_pd(inside) == 0xf;
    }
};

}  // namespace avx
}  // namespace kmx

namespace KX {
namespace MATH {
template <>
struct KPrecision<kmx::avx::LanesF8> {
    using Mat = kmx::avx::LaneMat4F8;
};
template <>
struct KPrecision<kmx::avx::LanesD4> {
    using Mat = kmx::avx::LaneMat4D4;
};
}  // namespace MATH
}  // namespace KX
#endif  // KMATRIX_AVX
