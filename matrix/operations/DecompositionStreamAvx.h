// Eight floats or four doubles to an AVX register, for ExtractScale and
// ExtractRotation over a stream (DecompositionStream.h). The lane arithmetic
// is compiled for AVX; the stream forms that use it are too
// (object/StreamPaths.h) and inline it whole.
#pragma once

#include "operations/DecompositionStream.h"
#include "operations/DeterminantInverseStreamAvx.h"

#if KMATRIX_AVX
namespace kmx {
namespace avx {

// a, b, c, d of four doubles each transposed: lane j of out[i] is lane i of
// the j-th.
KMATRIX_AVX_LANES void Transpose4(__m256d a, __m256d b, __m256d c, __m256d d, __m256d (&out)[4]) {
    const __m256d ab0 = _mm256_unpacklo_pd(a, b), ab1 = _mm256_unpackhi_pd(a, b);  // a0 b0 a2 b2, a1 b1 a3 b3
    const __m256d cd0 = _mm256_unpacklo_pd(c, d), cd1 = _mm256_unpackhi_pd(c, d);
    out[0] = _mm256_permute2f128_pd(ab0, cd0, 0x20);
    out[1] = _mm256_permute2f128_pd(ab1, cd1, 0x20);
    out[2] = _mm256_permute2f128_pd(ab0, cd0, 0x31);
    out[3] = _mm256_permute2f128_pd(ab1, cd1, 0x31);
}

// The tests are quiet where DecompositionStream.h asks: no flag for a quiet
// NaN. Greater and LessEqual signal, as the scalar comparisons may.
// The 16 bytes at low in the low half, those at high in the high half.
KMATRIX_AVX_LANES __m256 Joined(const float* low, const float* high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

KMATRIX_AVX_LANES __m256d Joined(const double* low, const double* high) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high), 1);
}

struct DecompositionLanesF : EightFloatLanes {
    using Mask = LanesF8;  // all ones or all zeros in each lane

    // Row r of elements i + l and i + 4 + l joined in one register, four such
    // transposed at once: element 4r + c of each in lanes.
    KMATRIX_AVX_LANES static void ToLanes(Input<KMat4F> m, uint32_t i, LaneMat4F8& lanes) {
        const float* e[8];
        for (uint32_t l = 0; l < 8; ++l) e[l] = reinterpret_cast<const float*>(AtLane(m, i, l));
        for (int r = 0; r < 4; ++r) {
            const __m256 a = Joined(e[0] + 4 * r, e[4] + 4 * r), b = Joined(e[1] + 4 * r, e[5] + 4 * r);
            const __m256 c = Joined(e[2] + 4 * r, e[6] + 4 * r), d = Joined(e[3] + 4 * r, e[7] + 4 * r);
            const __m256 ab0 = _mm256_unpacklo_ps(a, b), ab1 = _mm256_unpackhi_ps(a, b);
            const __m256 cd0 = _mm256_unpacklo_ps(c, d), cd1 = _mm256_unpackhi_ps(c, d);
            lanes.e[4 * r + 0].v = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
            lanes.e[4 * r + 1].v = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
            lanes.e[4 * r + 2].v = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
            lanes.e[4 * r + 3].v = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
        }
    }

    KMATRIX_AVX_LANES static LanesF8 Set(float x) { return {_mm256_set1_ps(x)}; }
    // Each half widened, sqrtpd, rounded back: the scalar Sqrt's steps.
    KMATRIX_AVX_LANES static LanesF8 Sqrt(LanesF8 x) {
        const __m128 low = _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(x.v))));
        const __m128 high = _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(x.v, 1))));
        return {_mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1)};
    }
    KMATRIX_AVX_LANES static LanesF8 Abs(LanesF8 x) { return {_mm256_andnot_ps(_mm256_set1_ps(-0.0f), x.v)}; }
    KMATRIX_AVX_LANES static LanesF8 FlipSign(Mask m, LanesF8 x) {
        return {_mm256_xor_ps(x.v, _mm256_and_ps(m.v, _mm256_set1_ps(-0.0f)))};
    }
    // In asm: GCC takes _mm256_blendv_ps for a test of the mask's sign, and
    // without AVX2 tests each lane in a general register.
    KMATRIX_AVX_LANES static LanesF8 Select(Mask m, LanesF8 a, LanesF8 b) {
        __m256 selected;
        __asm__("vblendvps %3, %1, %2, %0" : "=x"(selected) : "x"(a.v), "x"(b.v), "x"(m.v));
        return {selected};
    }
    KMATRIX_AVX_LANES static Mask IsNaN(LanesF8 x) { return {_mm256_cmp_ps(x.v, x.v, _CMP_UNORD_Q)}; }
    KMATRIX_AVX_LANES static Mask IsZero(LanesF8 x) { return {_mm256_cmp_ps(x.v, _mm256_setzero_ps(), _CMP_EQ_OQ)}; }
    KMATRIX_AVX_LANES static Mask Greater(LanesF8 a, LanesF8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OS)}; }
    KMATRIX_AVX_LANES static Mask LessEqual(LanesF8 a, LanesF8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OS)}; }
    KMATRIX_AVX_LANES static Mask And(Mask a, Mask b) { return {_mm256_and_ps(a.v, b.v)}; }
    KMATRIX_AVX_LANES static Mask Or(Mask a, Mask b) { return {_mm256_or_ps(a.v, b.v)}; }
    KMATRIX_AVX_LANES static Mask AndNot(Mask a, Mask b) { return {_mm256_andnot_ps(a.v, b.v)}; }
    KMATRIX_AVX_LANES static int Bits(Mask m) { return _mm256_movemask_ps(m.v); }

    // Lane l of x, y, z, w into the four components of element i + l of out:
    // both halves transposed at once, element l in the low half and l + 4 in
    // the high half of one register.
    template <class V>
    KMATRIX_AVX_LANES static void FromLanes(LanesF8 x, LanesF8 y, LanesF8 z, LanesF8 w, Output<V> out, uint32_t i) {
        const __m256 xy0 = _mm256_unpacklo_ps(x.v, y.v), xy1 = _mm256_unpackhi_ps(x.v, y.v);
        const __m256 zw0 = _mm256_unpacklo_ps(z.v, w.v), zw1 = _mm256_unpackhi_ps(z.v, w.v);
        const __m256 elements[4] = {_mm256_shuffle_ps(xy0, zw0, _MM_SHUFFLE(1, 0, 1, 0)),
                                    _mm256_shuffle_ps(xy0, zw0, _MM_SHUFFLE(3, 2, 3, 2)),
                                    _mm256_shuffle_ps(xy1, zw1, _MM_SHUFFLE(1, 0, 1, 0)),
                                    _mm256_shuffle_ps(xy1, zw1, _MM_SHUFFLE(3, 2, 3, 2))};
        for (uint32_t l = 0; l < 4; ++l) {
            _mm_storeu_ps(reinterpret_cast<float*>(AtLane(out, i, l)), _mm256_castps256_ps128(elements[l]));
            _mm_storeu_ps(reinterpret_cast<float*>(AtLane(out, i, 4 + l)), _mm256_extractf128_ps(elements[l], 1));
        }
    }
};

struct DecompositionLanesD {
    using Lanes = LanesD4;
    using Mat = LaneMat4D4;
    using Element = KMat4D;
    using Mask = LanesD4;  // all ones or all zeros in each lane
    static constexpr uint32_t kCount = 4;

    // Columns 0-1 and 2-3 of row r of elements i and i + 2, and of i + 1 and
    // i + 3, joined and interleaved: element 4r + c of each in lanes.
    KMATRIX_AVX_LANES static void ToLanes(Input<KMat4D> m, uint32_t i, LaneMat4D4& lanes) {
        const double* e[4];
        for (uint32_t l = 0; l < 4; ++l) e[l] = reinterpret_cast<const double*>(AtLane(m, i, l));
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; c += 2) {
                const __m256d ac = Joined(e[0] + 4 * r + c, e[2] + 4 * r + c);  // a0 a1 c0 c1
                const __m256d bd = Joined(e[1] + 4 * r + c, e[3] + 4 * r + c);  // b0 b1 d0 d1
                lanes.e[4 * r + c].v = _mm256_unpacklo_pd(ac, bd);
                lanes.e[4 * r + c + 1].v = _mm256_unpackhi_pd(ac, bd);
            }
        }
    }
    template <class V>
    KMATRIX_AVX_LANES static void FromLanes(LanesD4 x, LanesD4 y, LanesD4 z, LanesD4 w, Output<V> out, uint32_t i) {
        __m256d elements[4];
        Transpose4(x.v, y.v, z.v, w.v, elements);
        for (uint32_t l = 0; l < 4; ++l) _mm256_storeu_pd(reinterpret_cast<double*>(AtLane(out, i, l)), elements[l]);
    }

    KMATRIX_AVX_LANES static LanesD4 Set(double x) { return {_mm256_set1_pd(x)}; }
    KMATRIX_AVX_LANES static LanesD4 Sqrt(LanesD4 x) { return {_mm256_sqrt_pd(x.v)}; }
    KMATRIX_AVX_LANES static LanesD4 Abs(LanesD4 x) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)}; }
    KMATRIX_AVX_LANES static LanesD4 FlipSign(Mask m, LanesD4 x) {
        return {_mm256_xor_pd(x.v, _mm256_and_pd(m.v, _mm256_set1_pd(-0.0)))};
    }
    KMATRIX_AVX_LANES static LanesD4 Select(Mask m, LanesD4 a, LanesD4 b) {
        __m256d selected;  // in asm, as the float Select
        __asm__("vblendvpd %3, %1, %2, %0" : "=x"(selected) : "x"(a.v), "x"(b.v), "x"(m.v));
        return {selected};
    }
    KMATRIX_AVX_LANES static Mask IsNaN(LanesD4 x) { return {_mm256_cmp_pd(x.v, x.v, _CMP_UNORD_Q)}; }
    KMATRIX_AVX_LANES static Mask IsZero(LanesD4 x) { return {_mm256_cmp_pd(x.v, _mm256_setzero_pd(), _CMP_EQ_OQ)}; }
    KMATRIX_AVX_LANES static Mask Greater(LanesD4 a, LanesD4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OS)}; }
    KMATRIX_AVX_LANES static Mask LessEqual(LanesD4 a, LanesD4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OS)}; }
    KMATRIX_AVX_LANES static Mask And(Mask a, Mask b) { return {_mm256_and_pd(a.v, b.v)}; }
    KMATRIX_AVX_LANES static Mask Or(Mask a, Mask b) { return {_mm256_or_pd(a.v, b.v)}; }
    KMATRIX_AVX_LANES static Mask AndNot(Mask a, Mask b) { return {_mm256_andnot_pd(a.v, b.v)}; }
    KMATRIX_AVX_LANES static int Bits(Mask m) { return _mm256_movemask_pd(m.v); }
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

}  // namespace avx
}  // namespace kmx
#endif  // KMATRIX_AVX
