// Four float matrices, or two double ones, in the lanes of SSE2 registers,
// for the determinant and the inverse over a stream
// (DeterminantInverseStream.h).
#pragma once

#include "operations/DeterminantInverseStream.h"
#include "simd/Sse2.h"

#if KMATRIX_SSE2
namespace kmx {
namespace sse2 {

// Four floats, one per element, with each lane's arithmetic.
struct LanesF {
    __m128 v;
};
KMATRIX_SSE2_INLINE LanesF operator+(LanesF a, LanesF b) { return {_mm_add_ps(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesF operator-(LanesF a, LanesF b) { return {_mm_sub_ps(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesF operator*(LanesF a, LanesF b) { return {_mm_mul_ps(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesF operator/(LanesF a, LanesF b) { return {_mm_div_ps(a.v, b.v)}; }
// The sign flipped, as the scalar negation flips it: exact, no flag.
KMATRIX_SSE2_INLINE LanesF Negated(LanesF x) { return {_mm_xor_ps(x.v, _mm_set1_ps(-0.0f))}; }

// Two doubles, one per element.
struct LanesD {
    __m128d v;
};
KMATRIX_SSE2_INLINE LanesD operator+(LanesD a, LanesD b) { return {_mm_add_pd(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesD operator-(LanesD a, LanesD b) { return {_mm_sub_pd(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesD operator*(LanesD a, LanesD b) { return {_mm_mul_pd(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesD operator/(LanesD a, LanesD b) { return {_mm_div_pd(a.v, b.v)}; }
KMATRIX_SSE2_INLINE LanesD Negated(LanesD x) { return {_mm_xor_pd(x.v, _mm_set1_pd(-0.0))}; }

struct LaneMat4F {
    LanesF e[16];
};
struct LaneMat4D {
    LanesD e[16];
};

struct FourFloatLanes {
    using Lanes = LanesF;
    using Mat = LaneMat4F;
    using Element = KMat4F;
    static constexpr uint32_t kCount = 4;
    static constexpr bool kHalfRows = true;

    KMATRIX_SSE2_INLINE static LanesF One() { return {_mm_set1_ps(1.0f)}; }

    // Row r of elements i..i+3 transposed: element 4r + c of each in lanes.
    KMATRIX_SSE2_INLINE static void Load(Input<KMat4F> m, uint32_t i, LaneMat4F& lanes) {
        const float* p[4];
        for (uint32_t l = 0; l < 4; ++l) p[l] = reinterpret_cast<const float*>(m.At(i + l));
        for (int r = 0; r < 4; ++r) {
            __m128 a = _mm_loadu_ps(p[0] + 4 * r), b = _mm_loadu_ps(p[1] + 4 * r), c = _mm_loadu_ps(p[2] + 4 * r),
                   d = _mm_loadu_ps(p[3] + 4 * r);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            lanes.e[4 * r + 0].v = a;
            lanes.e[4 * r + 1].v = b;
            lanes.e[4 * r + 2].v = c;
            lanes.e[4 * r + 3].v = d;
        }
    }
    // Lane l to element i + l.
    KMATRIX_SSE2_INLINE static void Store(LanesF x, Output<float> out, uint32_t i) {
        if (out.stride == sizeof(float)) {
            _mm_storeu_ps(reinterpret_cast<float*>(out.At(i)), x.v);
            return;
        }
        for (uint32_t l = 0; l < 4; ++l) {
            const float det = _mm_cvtss_f32(x.v);
            memcpy(out.At(i + l), &det, sizeof det);  // any alignment
            x.v = _mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(0, 3, 2, 1));
        }
    }
    // Elements 4r..4r+3 of each lane transposed into row r of elements i..i+3.
    KMATRIX_SSE2_INLINE static void StoreRow(int r, LanesF x0, LanesF x1, LanesF x2, LanesF x3, Output<KMat4F> out,
                                             uint32_t i) {
        __m128 a = x0.v, b = x1.v, c = x2.v, d = x3.v;
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 0)) + 4 * r, a);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 1)) + 4 * r, b);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 2)) + 4 * r, c);
        _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 3)) + 4 * r, d);
    }
    // Columns c, c + 1 of row r of elements i..i+3: one interleaving for each
    // two elements, eight bytes stored for each.
    KMATRIX_SSE2_INLINE static void StoreHalfRow(int r, int c, LanesF x0, LanesF x1, Output<KMat4F> out,
                                                 uint32_t i) {
        const __m128 low = _mm_unpacklo_ps(x0.v, x1.v), high = _mm_unpackhi_ps(x0.v, x1.v);
        _mm_storel_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(out.At(i + 0)) + 4 * r + c), low);
        _mm_storeh_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(out.At(i + 1)) + 4 * r + c), low);
        _mm_storel_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(out.At(i + 2)) + 4 * r + c), high);
        _mm_storeh_pi(reinterpret_cast<__m64*>(reinterpret_cast<float*>(out.At(i + 3)) + 4 * r + c), high);
    }
    // FLT_EPSILON < |det| < infinity in every lane, compared as integers: a
    // floating-point compare of a NaN would raise invalid.
    KMATRIX_SSE2_INLINE static bool Ordinary(LanesF det) {
        const __m128i magnitude = _mm_castps_si128(_mm_andnot_ps(_mm_set1_ps(-0.0f), det.v));
        const __m128i epsilon = _mm_castps_si128(_mm_set1_ps(Precision<float>::kEpsilon));
        const __m128i infinity = _mm_set1_epi32(0x7f800000);
        const __m128i above = _mm_cmpgt_epi32(magnitude, epsilon), below = _mm_cmpgt_epi32(infinity, magnitude);
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(above, below))) == 0xf;
    }
};

struct TwoDoubleLanes {
    using Lanes = LanesD;
    using Mat = LaneMat4D;
    using Element = KMat4D;
    static constexpr uint32_t kCount = 2;
    static constexpr bool kHalfRows = true;

    KMATRIX_SSE2_INLINE static LanesD One() { return {_mm_set1_pd(1.0)}; }

    // Columns c, c + 1 of row r of elements i and i + 1 interleaved.
    KMATRIX_SSE2_INLINE static void Load(Input<KMat4D> m, uint32_t i, LaneMat4D& lanes) {
        const double* p0 = reinterpret_cast<const double*>(m.At(i));
        const double* p1 = reinterpret_cast<const double*>(m.At(i + 1));
        for (int k = 0; k < 16; k += 2) {
            const __m128d a = _mm_loadu_pd(p0 + k), b = _mm_loadu_pd(p1 + k);
            lanes.e[k].v = _mm_unpacklo_pd(a, b);
            lanes.e[k + 1].v = _mm_unpackhi_pd(a, b);
        }
    }
    KMATRIX_SSE2_INLINE static void Store(LanesD x, Output<double> out, uint32_t i) {
        const double low = Low(x.v), high = High(x.v);
        memcpy(out.At(i), &low, sizeof low);  // any alignment
        memcpy(out.At(i + 1), &high, sizeof high);
    }
    // Columns c, c + 1 of row r of elements i and i + 1.
    KMATRIX_SSE2_INLINE static void StoreHalfRow(int r, int c, LanesD x0, LanesD x1, Output<KMat4D> out, uint32_t i) {
        _mm_storeu_pd(reinterpret_cast<double*>(out.At(i)) + 4 * r + c, _mm_unpacklo_pd(x0.v, x1.v));
        _mm_storeu_pd(reinterpret_cast<double*>(out.At(i + 1)) + 4 * r + c, _mm_unpackhi_pd(x0.v, x1.v));
    }
    // DBL_EPSILON < |det| < infinity in both lanes. The ordered compares
    // raise invalid on a NaN, so they come after the quiet test for one.
    KMATRIX_SSE2_INLINE static bool Ordinary(LanesD det) {
        if (_mm_movemask_pd(_mm_cmpunord_pd(det.v, det.v)) != 0) return false;
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), det.v);
        const __m128d infinity = _mm_castsi128_pd(_mm_set_epi32(0x7ff00000, 0, 0x7ff00000, 0));
        const __m128d inside = _mm_and_pd(_mm_cmpgt_pd(magnitude, _mm_set1_pd(Precision<double>::kEpsilon)),
                                          _mm_cmplt_pd(magnitude, infinity));
        return _mm_movemask_pd(inside) == 0x3;
    }
};

}  // namespace sse2
}  // namespace kmx

// The reference templates name their matrix type through the precision's
// table; these are the lane types'.
namespace KX {
namespace MATH {
template <>
struct KPrecision<kmx::sse2::LanesF> {
    using Mat = kmx::sse2::LaneMat4F;
};
template <>
struct KPrecision<kmx::sse2::LanesD> {
    using Mat = kmx::sse2::LaneMat4D;
};
}  // namespace MATH
}  // namespace KX
#endif  // KMATRIX_SSE2
