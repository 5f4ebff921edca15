// Registers for the stream forms that work within each element (element-wise,
// transpose, product, transform): loads and stores at any address, a scalar
// broadcast from memory, and the lane-wise arithmetic, each lane doing what
// the scalar form does to its element.
//
// One register set per width and precision, so that a stream form is written
// once over R:
//   sse2::Regs<T>  128 bits: a float matrix in four registers, a double in eight
//   avx::Regs<T>   256 bits: a float matrix in two registers, a double in four
// R::kPerMatrix registers hold a matrix, R::kPerRow a row (0 for the AVX
// float set, whose register holds two rows); R::IdentityRowWith<c>(part, k, p)
// is part `part` of the identity's row k with column c the scalar at p.
//
// The SSE2 set is plain SSE2 code: a stream form compiled for AVX that uses
// it gets the VEX forms (a broadcast from memory then is one load). The AVX
// set's members are compiled for AVX and not forced inline, so that a form
// written over R can use either: the AVX stream forms inline them whole
// (object/StreamPaths.h).
#pragma once

#include <string.h>

#include "simd/Avx.h"  // and simd/Sse2.h

#if KMATRIX_SSE2
namespace kmx {
namespace sse2 {

template <class T>
struct Regs;

template <>
struct Regs<float> {
    using V = __m128;
    static constexpr int kPerMatrix = 4;
    static constexpr int kPerRow = 1;
    static V Load(const unsigned char* p, int k) { return _mm_loadu_ps(reinterpret_cast<const float*>(p) + 4 * k); }
    static void Store(unsigned char* p, int k, V v) { _mm_storeu_ps(reinterpret_cast<float*>(p) + 4 * k, v); }
    // Element k of the scalars at p in every lane: a copy of its bits.
    static V Broadcast(const unsigned char* p, int k = 0) {
        float s;
        memcpy(&s, p + k * sizeof s, sizeof s);
        return _mm_set1_ps(s);
    }
    static V Constant(float c) { return _mm_set1_ps(c); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V Set(int, float x0, float x1, float x2, float x3) { return _mm_setr_ps(x0, x1, x2, x3); }
    // Row k of the identity with column kColumn the scalar at p, built as the
    // single forms build their factors (TranslationScalingSse2.h).
    template <int kColumn>
    static V IdentityRowWith(int, int k, const unsigned char* p) {
        float e[4] = {float(k == 0), float(k == 1), float(k == 2), float(k == 3)};
        memcpy(&e[kColumn], p, sizeof e[0]);
        return _mm_setr_ps(e[0], e[1], e[2], e[3]);
    }
};

template <>
struct Regs<double> {
    using V = __m128d;
    static constexpr int kPerMatrix = 8;
    static constexpr int kPerRow = 2;
    static V Load(const unsigned char* p, int k) { return _mm_loadu_pd(reinterpret_cast<const double*>(p) + 2 * k); }
    static void Store(unsigned char* p, int k, V v) { _mm_storeu_pd(reinterpret_cast<double*>(p) + 2 * k, v); }
    static V Broadcast(const unsigned char* p, int k = 0) {
        double s;
        memcpy(&s, p + k * sizeof s, sizeof s);
        return _mm_set1_pd(s);
    }
    static V Constant(double c) { return _mm_set1_pd(c); }
    static V Add(V a, V b) { return _mm_add_pd(a, b); }
    static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
    // Part k of a row: columns 2k and 2k + 1.
    static V Set(int k, double x0, double x1, double x2, double x3) {
        return k == 0 ? _mm_setr_pd(x0, x1) : _mm_setr_pd(x2, x3);
    }
    // The scalar is loaded as an 8-byte integer (movq, the other half +0),
    // then paired with the identity's element beside it: built from a copy,
    // the pair went through the stack.
    template <int kColumn>
    static V IdentityRowWith(int part, int k, const unsigned char* p) {
        if (part != kColumn / 2) return Set(part, k == 0, k == 1, k == 2, k == 3);
        const V x = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        if (kColumn % 2 == 0) return _mm_unpacklo_pd(x, _mm_set_sd(k == kColumn + 1));
        return _mm_unpacklo_pd(_mm_set_sd(k == kColumn - 1), x);
    }
};

}  // namespace sse2
}  // namespace kmx
#endif  // KMATRIX_SSE2

#if KMATRIX_AVX
#  define KMATRIX_AVX_REGS inline KMATRIX_AVX_TARGET

namespace kmx {
namespace avx {

template <class T>
struct Regs;

// A loaded register kept in a register: left alone, the compiler reads an
// operand used twice (the lerp's a) from memory twice, folded into the
// arithmetic, and the loads are what these loops run out of first.
template <class V>
KMATRIX_AVX_INLINE V Loaded(V v) {
    __asm__("" : "+x"(v));
    return v;
}

// A register of the AVX set: its 256 bits in a struct. A form written over R
// is a template compiled without AVX, and a 256-bit vector passed to or
// returned from a function compiled for AVX there changes the ABI (clang
// refuses it, GCC warns); a struct holding one is passed as any struct. The
// form is inlined whole into the AVX stream form that uses it (flatten,
// object/StreamPaths.h), so no register goes through memory.
struct F8 {
    __m256 v;
};
struct D4 {
    __m256d v;
};

// Add and Mul keep their sources in the scalar form's order (Avx.h).
template <>
struct Regs<float> {
    using V = F8;
    static constexpr int kPerMatrix = 2;
    static constexpr int kPerRow = 0;
    KMATRIX_AVX_REGS static V Load(const unsigned char* p, int k) {
        return {Loaded(_mm256_loadu_ps(reinterpret_cast<const float*>(p) + 8 * k))};
    }
    KMATRIX_AVX_REGS static void Store(unsigned char* p, int k, V x) {
        _mm256_storeu_ps(reinterpret_cast<float*>(p) + 8 * k, x.v);
    }
    KMATRIX_AVX_REGS static V Broadcast(const unsigned char* p, int k = 0) {
        float s;
        memcpy(&s, p + k * sizeof s, sizeof s);
        return {_mm256_set1_ps(s)};
    }
    KMATRIX_AVX_REGS static V Constant(float c) { return {_mm256_set1_ps(c)}; }
    KMATRIX_AVX_REGS static V Add(V a, V b) { return {avx::Add(a.v, b.v)}; }
    KMATRIX_AVX_REGS static V Sub(V a, V b) { return {_mm256_sub_ps(a.v, b.v)}; }
    KMATRIX_AVX_REGS static V Mul(V a, V b) { return {avx::Mul(a.v, b.v)}; }
    // The lower 16 bytes of low, the upper 16 of high.
    KMATRIX_AVX_REGS static V UpperFrom(V low, V high) { return {_mm256_blend_ps(low.v, high.v, 0xF0)}; }
};

template <>
struct Regs<double> {
    using V = D4;
    static constexpr int kPerMatrix = 4;
    static constexpr int kPerRow = 1;
    KMATRIX_AVX_REGS static V Load(const unsigned char* p, int k) {
        return {Loaded(_mm256_loadu_pd(reinterpret_cast<const double*>(p) + 4 * k))};
    }
    KMATRIX_AVX_REGS static void Store(unsigned char* p, int k, V x) {
        _mm256_storeu_pd(reinterpret_cast<double*>(p) + 4 * k, x.v);
    }
    KMATRIX_AVX_REGS static V Broadcast(const unsigned char* p, int k = 0) {
        double s;
        memcpy(&s, p + k * sizeof s, sizeof s);
        return {_mm256_set1_pd(s)};
    }
    KMATRIX_AVX_REGS static V Constant(double c) { return {_mm256_set1_pd(c)}; }
    KMATRIX_AVX_REGS static V Add(V a, V b) { return {avx::Add(a.v, b.v)}; }
    KMATRIX_AVX_REGS static V Sub(V a, V b) { return {_mm256_sub_pd(a.v, b.v)}; }
    KMATRIX_AVX_REGS static V Mul(V a, V b) { return {avx::Mul(a.v, b.v)}; }
    KMATRIX_AVX_REGS static V UpperFrom(V low, V high) { return {_mm256_blend_pd(low.v, high.v, 0xC)}; }
    KMATRIX_AVX_REGS static V Set(int, double x0, double x1, double x2, double x3) {
        return {_mm256_setr_pd(x0, x1, x2, x3)};
    }
    // The identity's row from constants, column kColumn blended in from a
    // broadcast (built from scalars, the row would go through the stack).
    template <int kColumn>
    KMATRIX_AVX_REGS static V IdentityRowWith(int, int k, const unsigned char* p) {
        return {_mm256_blend_pd(_mm256_setr_pd(k == 0, k == 1, k == 2, k == 3), Broadcast(p).v, 1 << kColumn)};
    }
};

// Rows r0..r3 transposed within each 128-bit half.
KMATRIX_AVX_INLINE void TransposeHalves(__m256& r0, __m256& r1, __m256& r2, __m256& r3) {
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
    r0 = _mm256_shuffle_ps(t0, t1, 0x44), r1 = _mm256_shuffle_ps(t0, t1, 0xEE);
    r2 = _mm256_shuffle_ps(t2, t3, 0x44), r3 = _mm256_shuffle_ps(t2, t3, 0xEE);
}

}  // namespace avx
}  // namespace kmx
#endif  // KMATRIX_AVX
