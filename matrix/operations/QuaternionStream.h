// MatrixFromQuaternion over a stream, several elements to a register: lane l
// of every register is element i + l of a group, and each lane takes the
// reference's steps (Rotations.h) in its order: the doubled coordinates, the
// nine products, the sums. A lane set moves a group's quaternions into lanes
// (x, y, z, w) and the nine computed entries, with the zeros and the last
// row, out of them; the elements short of a group take the reference itself.
//   sse2::QuaternionLanesF  four floats     sse2::QuaternionLanesD  two doubles
//   avx::QuaternionLanesF   eight floats    avx::QuaternionLanesD   four doubles
#pragma once

#include <string.h>

#include "numeric/Precision.h"
#include "operations/Rotations.h"
#include "operations/StreamElements.h"
#include "operations/StreamRegisters.h"

namespace kmx {

// e[3r + c] is element 4r + c of the matrix, r, c < 3.
template <class R>
inline void RotationInLanes(typename R::V x, typename R::V y, typename R::V z, typename R::V w,
                            typename R::V (&e)[9]) {
    using V = typename R::V;
    const V two = R::Constant(2), one = R::Constant(1);
    const V x2 = R::Mul(two, x), y2 = R::Mul(two, y), z2 = R::Mul(two, z), w2 = R::Mul(two, w);
    const V xx = R::Mul(x2, x), yy = R::Mul(y2, y), zz = R::Mul(z2, z);
    const V xy = R::Mul(x2, y), xz = R::Mul(x2, z), yz = R::Mul(y2, z);
    const V wx = R::Mul(w2, x), wy = R::Mul(w2, y), wz = R::Mul(w2, z);
    e[0] = R::Sub(R::Sub(one, yy), zz), e[1] = R::Sub(xy, wz),            e[2] = R::Add(xz, wy);
    e[3] = R::Add(xy, wz),            e[4] = R::Sub(R::Sub(one, xx), zz), e[5] = R::Sub(yz, wx);
    e[6] = R::Sub(xz, wy),            e[7] = R::Add(yz, wx),            e[8] = R::Sub(R::Sub(one, xx), yy);
}

template <class L, class M, class Q>
inline KReturn MatrixFromQuaternionInLanes(const StreamShape& s, Output<M> out, Input<Q> q) {
    using R = typename L::Regs;
    using T = KScalarOf<M>;
    uint32_t i = s.first;
    for (; s.count - i >= L::kCount; i += L::kCount) {
        typename R::V x, y, z, w, e[9];
        L::Load(q, i, x, y, z, w);
        RotationInLanes<R>(x, y, z, w, e);
        L::Store(out, i, e);
    }
    for (; i < s.count; ++i) {
        Q element = q[i];
        M matrix;
        kmx::MatrixFromQuaternion<T>(element, &matrix);
        out.Store(i, matrix);
    }
    return SUCCESS;
}

#if KMATRIX_SSE2
namespace sse2 {

struct QuaternionLanesF {
    using Regs = sse2::Regs<float>;
    static constexpr uint32_t kCount = 4;
    static void Load(Input<KQuatF> q, uint32_t i, __m128& x, __m128& y, __m128& z, __m128& w) {
        x = Regs::Load(q.At(i), 0), y = Regs::Load(q.At(i + 1), 0), z = Regs::Load(q.At(i + 2), 0),
        w = Regs::Load(q.At(i + 3), 0);
        _MM_TRANSPOSE4_PS(x, y, z, w);
    }
    // Row r of element i + l: (e[3r], e[3r + 1], e[3r + 2], +0) of lane l.
    static void Store(Output<KMat4F> out, uint32_t i, const __m128 (&e)[9]) {
        const __m128 lastRow = _mm_setr_ps(0, 0, 0, 1);
        for (int r = 0; r < 3; ++r) {
            __m128 a = e[3 * r], b = e[3 * r + 1], c = e[3 * r + 2], d = _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(a, b, c, d);
            Regs::Store(out.At(i), r, a), Regs::Store(out.At(i + 1), r, b), Regs::Store(out.At(i + 2), r, c),
            Regs::Store(out.At(i + 3), r, d);
        }
        for (uint32_t l = 0; l < kCount; ++l) Regs::Store(out.At(i + l), 3, lastRow);
    }
};

struct QuaternionLanesD {
    using Regs = sse2::Regs<double>;
    static constexpr uint32_t kCount = 2;
    static void Load(Input<KQuatD> q, uint32_t i, __m128d& x, __m128d& y, __m128d& z, __m128d& w) {
        const __m128d xy0 = Regs::Load(q.At(i), 0), zw0 = Regs::Load(q.At(i), 1);
        const __m128d xy1 = Regs::Load(q.At(i + 1), 0), zw1 = Regs::Load(q.At(i + 1), 1);
        x = _mm_unpacklo_pd(xy0, xy1), y = _mm_unpackhi_pd(xy0, xy1);
        z = _mm_unpacklo_pd(zw0, zw1), w = _mm_unpackhi_pd(zw0, zw1);
    }
    static void Store(Output<KMat4D> out, uint32_t i, const __m128d (&e)[9]) {
        const __m128d zero = _mm_setzero_pd(), one = _mm_setr_pd(0, 1);
        for (int r = 0; r < 3; ++r) {
            Regs::Store(out.At(i), 2 * r, _mm_unpacklo_pd(e[3 * r], e[3 * r + 1]));
            Regs::Store(out.At(i), 2 * r + 1, _mm_unpacklo_pd(e[3 * r + 2], zero));
            Regs::Store(out.At(i + 1), 2 * r, _mm_unpackhi_pd(e[3 * r], e[3 * r + 1]));
            Regs::Store(out.At(i + 1), 2 * r + 1, _mm_unpackhi_pd(e[3 * r + 2], zero));
        }
        for (uint32_t l = 0; l < kCount; ++l) Regs::Store(out.At(i + l), 6, zero), Regs::Store(out.At(i + l), 7, one);
    }
};

}  // namespace sse2
#endif  // KMATRIX_SSE2

#if KMATRIX_AVX
namespace avx {

// Lanes 0-3 are elements i..i+3 and lanes 4-7 elements i+4..i+7: element
// i + k and i + 4 + k share a register, one in each half.
struct QuaternionLanesF {
    using Regs = avx::Regs<float>;
    static constexpr uint32_t kCount = 8;
    KMATRIX_AVX_REGS static __m256 Pair(const unsigned char* low, const unsigned char* high) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(low))),
                                    _mm_loadu_ps(reinterpret_cast<const float*>(high)), 1);
    }
    KMATRIX_AVX_REGS static void Load(Input<KQuatF> q, uint32_t i, F8& x, F8& y, F8& z, F8& w) {
        x.v = Pair(q.At(i), q.At(i + 4)), y.v = Pair(q.At(i + 1), q.At(i + 5)), z.v = Pair(q.At(i + 2), q.At(i + 6)),
        w.v = Pair(q.At(i + 3), q.At(i + 7));
        TransposeHalves(x.v, y.v, z.v, w.v);
    }
    KMATRIX_AVX_REGS static void Store(Output<KMat4F> out, uint32_t i, const F8 (&e)[9]) {
        const __m128 lastRow = _mm_setr_ps(0, 0, 0, 1);
        for (int r = 0; r < 3; ++r) {
            __m256 row[4] = {e[3 * r].v, e[3 * r + 1].v, e[3 * r + 2].v, _mm256_setzero_ps()};
            TransposeHalves(row[0], row[1], row[2], row[3]);
            for (uint32_t k = 0; k < 4; ++k) {
                _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + k)) + 4 * r, _mm256_castps256_ps128(row[k]));
                _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + 4 + k)) + 4 * r, _mm256_extractf128_ps(row[k], 1));
            }
        }
        for (uint32_t l = 0; l < kCount; ++l) _mm_storeu_ps(reinterpret_cast<float*>(out.At(i + l)) + 12, lastRow);
    }
};

// Four doubles: columns of four quaternions, rows of four matrices, by
// unpacks within halves and an exchange of halves.
KMATRIX_AVX_INLINE void Transpose4(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3) {
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    r0 = _mm256_permute2f128_pd(t0, t2, 0x20), r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    r2 = _mm256_permute2f128_pd(t0, t2, 0x31), r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

struct QuaternionLanesD {
    using Regs = avx::Regs<double>;
    static constexpr uint32_t kCount = 4;
    KMATRIX_AVX_REGS static void Load(Input<KQuatD> q, uint32_t i, D4& x, D4& y, D4& z, D4& w) {
        x = Regs::Load(q.At(i), 0), y = Regs::Load(q.At(i + 1), 0), z = Regs::Load(q.At(i + 2), 0),
        w = Regs::Load(q.At(i + 3), 0);
        Transpose4(x.v, y.v, z.v, w.v);
    }
    KMATRIX_AVX_REGS static void Store(Output<KMat4D> out, uint32_t i, const D4 (&e)[9]) {
        const D4 lastRow = {_mm256_setr_pd(0, 0, 0, 1)};
        for (int r = 0; r < 3; ++r) {
            D4 row[4] = {e[3 * r], e[3 * r + 1], e[3 * r + 2], {_mm256_setzero_pd()}};
            Transpose4(row[0].v, row[1].v, row[2].v, row[3].v);
            for (uint32_t k = 0; k < 4; ++k) Regs::Store(out.At(i + k), r, row[k]);
        }
        for (uint32_t l = 0; l < kCount; ++l) Regs::Store(out.At(i + l), 3, lastRow);
    }
};

}  // namespace avx
#endif  // KMATRIX_AVX

}  // namespace kmx
