// The SSE2 fast paths: which builds take them, and the loads and stores they
// share.
//
// Which builds take them is decided in Sse2Available.h; the others take the
// scalar templates, which stay the reference. Each SSE2 lane performs the
// operations of its scalar element in the same order (no reciprocal
// estimates, no reassociation, no fused multiply-add), so the two paths give
// the same bits. A lane that holds no element of the formula is cleared
// before arithmetic or left out (scalar _ss/_sd forms), so the paths raise the
// same invalid, divide-by-zero and overflow flags too: a host that unmasks
// them traps in neither or both.
//
// Arguments arrive by value, written by the caller with 16-byte stores; they
// are read back 16 bytes at a time, which store forwarding serves. Loads and
// stores are unaligned: on 32-bit x86 a KMat4D on the stack is only 8-aligned.
#pragma once

#include "numeric/Sse2Available.h"

#if KMATRIX_SSE2
#include <emmintrin.h>

#include "numeric/Precision.h"

// The fast paths are inlined whole into the members. Left to itself GCC keeps
// some of them out of line, or splits off the body behind the null test, and
// each such call costs a call, a stack frame and the arguments' addresses.
#if defined(__GNUC__)
#  define KMATRIX_SSE2_INLINE inline __attribute__((always_inline))
#else
#  define KMATRIX_SSE2_INLINE inline
#endif

namespace kmx {
namespace sse2 {

// A 16-byte load that stays one. Left alone, the compiler merges a load and
// the shuffle after it into 4- or 8-byte loads of the parts it needs (movss,
// movhpd, ...); reading part of a 16-byte store from the caller's copy of an
// argument is what store forwarding serves worst. The empty asm makes the
// loaded value opaque, so the load is kept whole; it emits no instruction.
inline __m128 Load16(const float* p) {
    __m128 v = _mm_loadu_ps(p);
#if defined(__GNUC__)
    __asm__("" : "+x"(v));
#endif
    return v;
}

inline __m128d Load16(const double* p) {
    __m128d v = _mm_loadu_pd(p);
#if defined(__GNUC__)
    __asm__("" : "+x"(v));
#endif
    return v;
}

// A float matrix as its four rows.
struct RowsF {
    __m128 r0, r1, r2, r3;
};

inline RowsF Load(const KMat4F& m) {
    return {Load16(m.e + 0), Load16(m.e + 4), Load16(m.e + 8), Load16(m.e + 12)};
}

inline void Store(KMat4F* out, const RowsF& m) {
    _mm_storeu_ps(out->e + 0, m.r0);
    _mm_storeu_ps(out->e + 4, m.r1);
    _mm_storeu_ps(out->e + 8, m.r2);
    _mm_storeu_ps(out->e + 12, m.r3);
}

// A double matrix as eight halves of rows: h[2r] holds columns 0 and 1 of
// row r, h[2r + 1] columns 2 and 3.
struct RowsD {
    __m128d h[8];
};

inline RowsD Load(const KMat4D& m) {
    RowsD d;
    for (int i = 0; i < 8; ++i) d.h[i] = Load16(m.e + 2 * i);
    return d;
}

// The same, for an operation whose registers run short: GCC then drops the
// loaded halves and reloads them from the argument as 8-byte pairs (movq and
// movhpd), the partial reads of a 16-byte store that Load16 is there to avoid.
// The load inside the asm cannot be redone that way; it is spilled instead.
inline RowsD LoadWhole(const KMat4D& m) {
    RowsD d;
#if defined(__GNUC__)
    for (int i = 0; i < 8; ++i)
        __asm__("movupd %1, %0" : "=x"(d.h[i]) : "m"(*reinterpret_cast<const __m128d_u*>(m.e + 2 * i)));
#else
    for (int i = 0; i < 8; ++i) d.h[i] = Load16(m.e + 2 * i);
#endif
    return d;
}

// Written out: as a loop, GCC took the stores of rows it had built in memory
// for a copy, and copied them with rep movs, which costs far more than eight
// stores from registers.
inline void Store(KMat4D* out, const RowsD& m) {
    _mm_storeu_pd(out->e + 0, m.h[0]);
    _mm_storeu_pd(out->e + 2, m.h[1]);
    _mm_storeu_pd(out->e + 4, m.h[2]);
    _mm_storeu_pd(out->e + 6, m.h[3]);
    _mm_storeu_pd(out->e + 8, m.h[4]);
    _mm_storeu_pd(out->e + 10, m.h[5]);
    _mm_storeu_pd(out->e + 12, m.h[6]);
    _mm_storeu_pd(out->e + 14, m.h[7]);
}

// v with lane 3 cleared to +0, for a lane the formula has no element for:
// arithmetic on whatever it held could raise a flag the formula does not.
inline __m128 ClearLane3(__m128 v) {
    return _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
}

// v, computed here: the compiler may not drop or sink the arithmetic behind
// it past a following branch. The scalar form computes the axis lengths
// before it tests the determinant, and raises their flags on either path.
template <class V>
KMATRIX_SSE2_INLINE V Computed(V v) {
#if defined(__GNUC__)
    __asm__ __volatile__("" : "+x"(v));
#endif
    return v;
}

// Lane i of v in all four lanes: a copy of its bits.
template <int i>
inline __m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
}

template <int i>
inline float Lane(__m128 v) {
    return _mm_cvtss_f32(Splat<i>(v));
}

inline double Low(__m128d v) { return _mm_cvtsd_f64(v); }
inline double High(__m128d v) { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

}  // namespace sse2
}  // namespace kmx

#endif  // KMATRIX_SSE2
