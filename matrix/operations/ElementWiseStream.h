// The element-wise operations, the transpose, the identity and the
// translation's extraction over a stream: each element takes its single
// form's lane-wise steps (ElementWise.h, ElementWiseSse2.h), written once
// over a register set R (StreamRegisters.h), so a matrix moves in R's widest
// loads and stores, a scalar argument is broadcast from memory, and no
// element pays for the single form's copies or a result code (none can fail).
#pragma once

#include <string.h>

#include "numeric/Precision.h"
#include "operations/ElementWise.h"
#include "operations/StreamElements.h"
#include "operations/StreamRegisters.h"

namespace kmx {

template <class R>
struct ElementWiseStreams {
    using Bytes = unsigned char*;
    using In = const unsigned char*;

    // out = a + b, a - b, m * s, ((b - a) * t) + a, register by register.
    template <class M>
    static KReturn Add(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
        return EachElementAt(s, [](Bytes o, In x, In y) {
            for (int k = 0; k < R::kPerMatrix; ++k) R::Store(o, k, R::Add(R::Load(x, k), R::Load(y, k)));
        }, out, a, b);
    }
    template <class M>
    static KReturn Subtract(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
        return EachElementAt(s, [](Bytes o, In x, In y) {
            for (int k = 0; k < R::kPerMatrix; ++k) R::Store(o, k, R::Sub(R::Load(x, k), R::Load(y, k)));
        }, out, a, b);
    }
    template <class M, class T>
    static KReturn Scale(const StreamShape& s, Output<M> out, Input<M> m, Input<T> scalar) {
        return EachElementAt(s, [](Bytes o, In x, In k) {
            const typename R::V factor = R::Broadcast(k);
            for (int j = 0; j < R::kPerMatrix; ++j) R::Store(o, j, R::Mul(R::Load(x, j), factor));
        }, out, m, scalar);
    }
    template <class M, class T>
    static KReturn Lerp(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b, Input<T> t) {
        return EachElementAt(s, [](Bytes o, In x, In y, In u) {
            const typename R::V k = R::Broadcast(u);
            for (int j = 0; j < R::kPerMatrix; ++j) {
                const typename R::V xj = R::Load(x, j);
                R::Store(o, j, R::Add(R::Mul(R::Sub(R::Load(y, j), xj), k), xj));
            }
        }, out, a, b, t);
    }
};

// The identity: copies of bits, plain C++, which the compiler turns into
// the widest moves of the path it is compiled for.
struct MoveStreams {
    template <class M>
    static KReturn Identity(const StreamShape& s, Output<M> out) {
        return EachElementAt(s, [](unsigned char* o) {
            memcpy(o, &Precision<KScalarOf<M>>::kIdentity, sizeof(M));
        }, out);
    }
};

#if KMATRIX_SSE2
namespace sse2 {

// out[4r + c] = m[4c + r], by the single forms' shuffles (ElementWiseSse2.h).
inline void TransposeElement(unsigned char* o, const unsigned char* x, const KMat4F*) {
    using R = Regs<float>;
    const __m128 r0 = R::Load(x, 0), r1 = R::Load(x, 1), r2 = R::Load(x, 2), r3 = R::Load(x, 3);
    const __m128 t0 = _mm_unpacklo_ps(r0, r1);  // e0 e4 e1 e5
    const __m128 t1 = _mm_unpacklo_ps(r2, r3);  // e8 e12 e9 e13
    const __m128 t2 = _mm_unpackhi_ps(r0, r1);  // e2 e6 e3 e7
    const __m128 t3 = _mm_unpackhi_ps(r2, r3);  // e10 e14 e11 e15
    R::Store(o, 0, _mm_movelh_ps(t0, t1));
    R::Store(o, 1, _mm_movehl_ps(t1, t0));
    R::Store(o, 2, _mm_movelh_ps(t2, t3));
    R::Store(o, 3, _mm_movehl_ps(t3, t2));
}

// Register 2r + h holds columns 2h, 2h + 1 of row r; all are read before
// any is written, for in place.
inline void TransposeElement(unsigned char* o, const unsigned char* x, const KMat4D*) {
    using R = Regs<double>;
    __m128d h[8];
    for (int k = 0; k < 8; ++k) h[k] = R::Load(x, k);
    for (int half = 0; half < 2; ++half) {
        const __m128d r0 = h[0 + half], r1 = h[2 + half], r2 = h[4 + half], r3 = h[6 + half];
        R::Store(o, 4 * half + 0, _mm_unpacklo_pd(r0, r1));  // row 2 half, columns 0, 1
        R::Store(o, 4 * half + 1, _mm_unpacklo_pd(r2, r3));  // and 2, 3
        R::Store(o, 4 * half + 2, _mm_unpackhi_pd(r0, r1));  // row 2 half + 1
        R::Store(o, 4 * half + 3, _mm_unpackhi_pd(r2, r3));
    }
}

// (e[3], e[7], e[11], +0) in two 16-byte stores (a double vector) or one (a
// float vector): the elements pass through registers as they are, bits only.
// The doubles are loaded as 8-byte integers (movq, the upper half +0): on
// 32-bit x86 a double copied through memcpy goes through the stack in halves.
inline void TranslationElement(unsigned char* o, const unsigned char* x, const KMat4D*) {
    const auto element = [x](int k) {
        return _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x + k * sizeof(double))));
    };
    _mm_storeu_pd(reinterpret_cast<double*>(o), _mm_unpacklo_pd(element(3), element(7)));
    _mm_storeu_pd(reinterpret_cast<double*>(o) + 2, element(11));
}
inline void TranslationElement(unsigned char* o, const unsigned char* x, const KMat4F*) {
    float e3, e7, e11;
    memcpy(&e3, x + 3 * sizeof e3, sizeof e3);
    memcpy(&e7, x + 7 * sizeof e7, sizeof e7);
    memcpy(&e11, x + 11 * sizeof e11, sizeof e11);
    const __m128 xy = _mm_unpacklo_ps(_mm_set_ss(e3), _mm_set_ss(e7));
    _mm_storeu_ps(reinterpret_cast<float*>(o), _mm_movelh_ps(xy, _mm_set_ss(e11)));
}

template <class V, class M>
inline KReturn TranslationStream(const StreamShape& s, Output<V> out, Input<M> m) {
    return EachElementAt(s, [](unsigned char* o, const unsigned char* x) {
        TranslationElement(o, x, static_cast<const M*>(nullptr));
    }, out, m);
}

template <class M>
inline KReturn TransposeStream(const StreamShape& s, Output<M> out, Input<M> m) {
    return EachElementAt(s, [](unsigned char* o, const unsigned char* x) {
        TransposeElement(o, x, static_cast<const M*>(nullptr));
    }, out, m);
}

}  // namespace sse2
#endif  // KMATRIX_SSE2

#if KMATRIX_AVX
namespace avx {

// Where the output and every input are each one array (stride = the
// element's size: matrices, or scalars, side by side) and the output starts
// 16 bytes past a 32-byte boundary (as a large allocation from malloc does),
// the sum, difference, lerp and identity take the output as one array of
// bytes, 32 at a time from its first 32-byte boundary, the 16 before it and
// the 16 after the last whole 32 apart, so that no store straddles two cache
// lines. Chunk j of element e is its bytes 16 + 32j to 48 + 32j, the last one
// running into element e + 1; op.Whole(o, b, x, j, e) writes the 32 bytes at
// offset b of the output from the inputs x, op.Half(o, b, x, e) the 16 of
// element e at b. Each lane still computes its own scalar, and every byte is
// read before it is written. Returns false, doing nothing, where the
// arguments are laid out otherwise.
template <class Op, class O, class... I>
KMATRIX_AVX_REGS bool ShiftedArray(const StreamShape& s, Op op, Output<O> out, Input<I>... in) {
    if (out.stride != sizeof(O) || ((in.stride != sizeof(I)) || ...)) return false;
    unsigned char* o = out.At(s.first);
    if (s.count == s.first || reinterpret_cast<uintptr_t>(o) % 32 != 16) return false;
    const uint32_t last = s.count - s.first - 1;
    const unsigned char* x[] = {in.At(s.first)..., nullptr};
    constexpr int kChunks = sizeof(O) / 32;
    op.Half(o, 0, x, 0);
    size_t b = 16;
    uint32_t e = 0;
    for (; e < last; ++e, b += sizeof(O))
        for (int j = 0; j < kChunks; ++j) op.Whole(o, b + 32 * j, x, j, e);
    for (int j = 0; j < kChunks - 1; ++j, b += 32) op.Whole(o, b, x, j, last);
    op.Half(o, b, x, last);
    return true;
}

// out = a + b and a - b on the bytes at offset b of each argument.
template <class T, bool kSum>
struct SumOrDifference {
    KMATRIX_AVX_REGS static void Whole(unsigned char* o, size_t b, const unsigned char* const* x, int, uint32_t) {
        using R = Regs<T>;
        const typename R::V p = R::Load(x[0] + b, 0), q = R::Load(x[1] + b, 0);
        R::Store(o + b, 0, kSum ? R::Add(p, q) : R::Sub(p, q));
    }
    KMATRIX_AVX_REGS static void Half(unsigned char* o, size_t b, const unsigned char* const* x, uint32_t) {
        using R = sse2::Regs<T>;
        const typename R::V p = R::Load(x[0] + b, 0), q = R::Load(x[1] + b, 0);
        R::Store(o + b, 0, kSum ? R::Add(p, q) : R::Sub(p, q));
    }
};

// The scalar argument of chunk j of element e, at k: element e's in every
// lane, but for the last chunk, whose upper 16 bytes are element e + 1's.
template <class R, class M>
KMATRIX_AVX_REGS typename R::V ChunkScalar(const unsigned char* k, int j, uint32_t e) {
    using T = KScalarOf<M>;
    const unsigned char* p = k + static_cast<size_t>(e) * sizeof(T);
    if (j < static_cast<int>(sizeof(M) / 32) - 1) return R::Broadcast(p);
    return R::UpperFrom(R::Broadcast(p), R::Broadcast(p + sizeof(T)));
}

// out = ((b - a) * t) + a: x[0], x[1] the matrices, x[2] the scalars.
template <class M>
struct LerpBytes {
    using T = KScalarOf<M>;
    template <class R>
    KMATRIX_AVX_REGS static void At(unsigned char* o, size_t b, const unsigned char* const* x, typename R::V k) {
        const typename R::V a = R::Load(x[0] + b, 0);
        R::Store(o + b, 0, R::Add(R::Mul(R::Sub(R::Load(x[1] + b, 0), a), k), a));
    }
    KMATRIX_AVX_REGS static void Whole(unsigned char* o, size_t b, const unsigned char* const* x, int j, uint32_t e) {
        At<Regs<T>>(o, b, x, ChunkScalar<Regs<T>, M>(x[2], j, e));
    }
    KMATRIX_AVX_REGS static void Half(unsigned char* o, size_t b, const unsigned char* const* x, uint32_t e) {
        At<sse2::Regs<T>>(o, b, x, sse2::Regs<T>::Broadcast(x[2] + e * sizeof(T)));
    }
};

// The identity's bytes: chunk j of the shifted array is its bytes 16 + 32j
// to 48 + 32j, taken from two identities side by side; the first 16 bytes
// are its first row's.
template <class M>
struct IdentityBytes {
    static constexpr int kChunks = sizeof(M) / 32;
    __m256 chunk[kChunks];
    __m256 whole[kChunks];  // its bytes 32j on, for a whole element
    KMATRIX_AVX_REGS IdentityBytes() {
        const M twice[2] = {Precision<KScalarOf<M>>::kIdentity, Precision<KScalarOf<M>>::kIdentity};
        const float* p = reinterpret_cast<const float*>(twice);
        for (int j = 0; j < kChunks; ++j) {
            chunk[j] = _mm256_loadu_ps(p + 4 + 8 * j);
            whole[j] = _mm256_loadu_ps(p + 8 * j);
        }
    }
    KMATRIX_AVX_REGS void Whole(unsigned char* o, size_t b, const unsigned char* const*, int j, uint32_t) const {
        _mm256_storeu_ps(reinterpret_cast<float*>(o + b), chunk[j]);
    }
    // The first 16 bytes of an element at its start, the last 16 at its end.
    KMATRIX_AVX_REGS void Half(unsigned char* o, size_t b, const unsigned char* const*, uint32_t) const {
        const __m256 part = b % sizeof(M) == 0 ? whole[0] : _mm256_permute2f128_ps(whole[kChunks - 1], whole[kChunks - 1], 0x11);
        _mm_storeu_ps(reinterpret_cast<float*>(o + b), _mm256_castps256_ps128(part));
    }
    KMATRIX_AVX_REGS void Element(unsigned char* o) const {
        for (int j = 0; j < kChunks; ++j) _mm256_storeu_ps(reinterpret_cast<float*>(o) + 8 * j, whole[j]);
    }
};

// The float transpose of an array of matrices whose output starts 16 bytes
// past a 32-byte boundary (as ShiftedArray takes it): two elements at a
// time, row k of element e in the low half of a register and of e + 1 in
// the high half, each half transposed by the SSE2 form's shuffles
// (TransposeHalves); then the output is written 32 aligned bytes at a time:
// rows 1 and 2 of an element, and its row 3 with the next element's row 0,
// which waits in a register until that element has been read. Returns false,
// doing nothing, where the arguments are laid out otherwise.
KMATRIX_AVX_REGS __m256 RowPair(const unsigned char* low, const unsigned char* high, int k) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(low) + 4 * k)),
                                _mm_loadu_ps(reinterpret_cast<const float*>(high) + 4 * k), 1);
}

KMATRIX_AVX_REGS bool TransposeShifted(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m) {
    if (out.stride != sizeof(KMat4F) || m.stride != sizeof(KMat4F) || s.count - s.first < 2) return false;
    float* o = reinterpret_cast<float*>(out.At(s.first));
    if (reinterpret_cast<uintptr_t>(o) % 32 != 16) return false;
    const unsigned char* x = m.At(s.first);
    const uint32_t n = s.count - s.first;
    __m256 lastRows = _mm256_setzero_ps();  // row 3 of the pair before, in both halves
    for (uint32_t e = 0; e + 2 <= n; e += 2, o += 32, x += 2 * sizeof(KMat4F)) {
        __m256 r0 = RowPair(x, x + 64, 0), r1 = RowPair(x, x + 64, 1), r2 = RowPair(x, x + 64, 2),
               r3 = RowPair(x, x + 64, 3);
        TransposeHalves(r0, r1, r2, r3);  // rk: row k of e | row k of e + 1
        if (e == 0)
            _mm_storeu_ps(o, _mm256_castps256_ps128(r0));
        else
            _mm256_storeu_ps(o - 4, _mm256_permute2f128_ps(lastRows, r0, 0x21));
        _mm256_storeu_ps(o + 4, _mm256_permute2f128_ps(r1, r2, 0x20));
        _mm256_storeu_ps(o + 12, _mm256_permute2f128_ps(r3, r0, 0x30));
        _mm256_storeu_ps(o + 20, _mm256_permute2f128_ps(r1, r2, 0x31));
        lastRows = r3;
    }
    if (n % 2 == 0) {
        _mm_storeu_ps(o - 4, _mm256_extractf128_ps(lastRows, 1));
        return true;
    }
    // The last element: its rows by the SSE2 shuffles.
    const __m128 a0 = _mm_loadu_ps(reinterpret_cast<const float*>(x)),
                 a1 = _mm_loadu_ps(reinterpret_cast<const float*>(x) + 4),
                 a2 = _mm_loadu_ps(reinterpret_cast<const float*>(x) + 8),
                 a3 = _mm_loadu_ps(reinterpret_cast<const float*>(x) + 12);
    const __m128 t0 = _mm_unpacklo_ps(a0, a1), t1 = _mm_unpacklo_ps(a2, a3);
    const __m128 t2 = _mm_unpackhi_ps(a0, a1), t3 = _mm_unpackhi_ps(a2, a3);
    _mm_storeu_ps(o - 4, _mm256_extractf128_ps(lastRows, 1));
    _mm_storeu_ps(o, _mm_movelh_ps(t0, t1));
    _mm_storeu_ps(o + 4, _mm_movehl_ps(t1, t0));
    _mm_storeu_ps(o + 8, _mm_movelh_ps(t2, t3));
    _mm_storeu_ps(o + 12, _mm_movehl_ps(t3, t2));
    return true;
}

// Where every output element starts at a 32-byte boundary: the pair's rows
// 0, 1 and 2, 3 joined, each element's 64 bytes in two aligned stores.
KMATRIX_AVX_REGS void TransposeAlignedPair(unsigned char* o0, unsigned char* o1, const unsigned char* x0,
                                           const unsigned char* x1) {
    __m256 r0 = RowPair(x0, x1, 0), r1 = RowPair(x0, x1, 1), r2 = RowPair(x0, x1, 2), r3 = RowPair(x0, x1, 3);
    TransposeHalves(r0, r1, r2, r3);
    float* p0 = reinterpret_cast<float*>(o0);
    float* p1 = reinterpret_cast<float*>(o1);
    _mm256_storeu_ps(p0, _mm256_permute2f128_ps(r0, r1, 0x20));
    _mm256_storeu_ps(p0 + 8, _mm256_permute2f128_ps(r2, r3, 0x20));
    _mm256_storeu_ps(p1, _mm256_permute2f128_ps(r0, r1, 0x31));
    _mm256_storeu_ps(p1 + 8, _mm256_permute2f128_ps(r2, r3, 0x31));
}

KMATRIX_AVX_REGS KReturn TransposeStream(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m) {
    if (TransposeShifted(s, out, m)) return SUCCESS;
    if ((reinterpret_cast<uintptr_t>(out.At(s.first)) | out.stride) % 32 != 0) return sse2::TransposeStream(s, out, m);
    return EachPairAt(s, [](unsigned char* o0, unsigned char* o1, const unsigned char* x0, const unsigned char* x1) {
        TransposeAlignedPair(o0, o1, x0, x1);
    }, [](unsigned char* o, const unsigned char* x) {
        sse2::TransposeElement(o, x, static_cast<const KMat4F*>(nullptr));
    }, out, m);
}

// The double transpose as its AVX single form does it (ElementWiseAvx.h):
// half rows of rows r and r + 2 joined, one unpack per result row.
KMATRIX_AVX_REGS void TransposeElement(unsigned char* o, const unsigned char* x) {
    const double* e = reinterpret_cast<const double*>(x);
    const __m256d r0c01 = Join(e + 0, e + 8);   // e0  e1  | e8  e9
    const __m256d r1c01 = Join(e + 4, e + 12);  // e4  e5  | e12 e13
    const __m256d r0c23 = Join(e + 2, e + 10);  // e2  e3  | e10 e11
    const __m256d r1c23 = Join(e + 6, e + 14);  // e6  e7  | e14 e15
    using R = Regs<double>;
    R::Store(o, 0, {_mm256_unpacklo_pd(r0c01, r1c01)});
    R::Store(o, 1, {_mm256_unpackhi_pd(r0c01, r1c01)});
    R::Store(o, 2, {_mm256_unpacklo_pd(r0c23, r1c23)});
    R::Store(o, 3, {_mm256_unpackhi_pd(r0c23, r1c23)});
}

KMATRIX_AVX_REGS KReturn TransposeStream(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> m) {
    return EachElementAt(s, [](unsigned char* o, const unsigned char* x) { TransposeElement(o, x); }, out, m);
}

template <class M>
KMATRIX_AVX_REGS KReturn AddStream(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
    if (ShiftedArray(s, SumOrDifference<KScalarOf<M>, true>(), out, a, b)) return SUCCESS;
    return ElementWiseStreams<Regs<KScalarOf<M>>>::Add(s, out, a, b);
}
template <class M>
KMATRIX_AVX_REGS KReturn SubtractStream(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
    if (ShiftedArray(s, SumOrDifference<KScalarOf<M>, false>(), out, a, b)) return SUCCESS;
    return ElementWiseStreams<Regs<KScalarOf<M>>>::Subtract(s, out, a, b);
}
template <class M, class T>
KMATRIX_AVX_REGS KReturn LerpStream(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b, Input<T> t) {
    if (ShiftedArray(s, LerpBytes<M>(), out, a, b, t)) return SUCCESS;
    return ElementWiseStreams<Regs<T>>::Lerp(s, out, a, b, t);
}
template <class M>
KMATRIX_AVX_REGS KReturn IdentityStream(const StreamShape& s, Output<M> out) {
    const IdentityBytes<M> identity;
    if (ShiftedArray(s, identity, out)) return SUCCESS;
    return EachElementAt(s, [&identity](unsigned char* o) { identity.Element(o); }, out);
}

}  // namespace avx
#endif  // KMATRIX_AVX

}  // namespace kmx
