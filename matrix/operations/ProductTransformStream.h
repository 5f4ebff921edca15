// The product, the vector transform and the translation and scaling (a
// product by their factor matrix, TranslationScaling.h) over a stream.
//
// Row r of a x b, like v x m, is ((x0*b0 + x1*b1) + x2*b2) + x3*b3 with bk row
// k of b and xk element 4r + k of a (element k of v), broadcast from memory:
// lane c holds exactly the scalar sum for column c, every product rounded on
// its own and the sums left to right (ProductTransform.h). Written once over
// a register set R (StreamRegisters.h) whose registers hold a row; the AVX
// float product, whose register holds two rows, is its own form below.
// All of an element's inputs are read before its output is written, so the
// output may be either input exactly (in place).
#pragma once

#include <string.h>

#include "numeric/Precision.h"
#include "operations/ProductTransform.h"
#include "operations/ProductTransformAvx.h"
#include "operations/StreamElements.h"
#include "operations/StreamRegisters.h"

namespace kmx {

template <class R>
struct ProductStreams {
    using V = typename R::V;
    using Bytes = unsigned char*;
    using In = const unsigned char*;
    static constexpr int kParts = R::kPerRow;

    // The four rows of a matrix, each in kParts registers.
    struct Rows {
        V r[4][kParts];
    };
    static Rows LoadRows(In m) {
        Rows rows;
        for (int k = 0; k < 4; ++k)
            for (int p = 0; p < kParts; ++p) rows.r[k][p] = R::Load(m, kParts * k + p);
        return rows;
    }

    // x the four scalars at p: part p of ((x0*m0 + x1*m1) + x2*m2) + x3*m3.
    static void RowTimes(Bytes o, int row, In x, const Rows& m) {
        V sum[kParts];
        const V x0 = R::Broadcast(x, 0);
        for (int p = 0; p < kParts; ++p) sum[p] = R::Mul(x0, m.r[0][p]);
        for (int k = 1; k < 4; ++k) {
            const V xk = R::Broadcast(x, k);
            for (int p = 0; p < kParts; ++p) sum[p] = R::Add(sum[p], R::Mul(xk, m.r[k][p]));
        }
        for (int p = 0; p < kParts; ++p) R::Store(o, kParts * row + p, sum[p]);
    }

    // A factor matrix (TranslationScaling.h): the identity with column
    // kColumn<k> of row k, k < 3, the k-th scalar at p.
    template <class T, int kColumn0, int kColumn1, int kColumn2>
    static Rows Factor(In p) {
        Rows rows;
        for (int part = 0; part < kParts; ++part) {
            rows.r[0][part] = R::template IdentityRowWith<kColumn0>(part, 0, p);
            rows.r[1][part] = R::template IdentityRowWith<kColumn1>(part, 1, p + sizeof(T));
            rows.r[2][part] = R::template IdentityRowWith<kColumn2>(part, 2, p + 2 * sizeof(T));
            rows.r[3][part] = R::Set(part, 0, 0, 0, 1);
        }
        return rows;
    }

    template <class M>
    static KReturn Multiply(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
        using T = KScalarOf<M>;
        return EachElementAt(s, [](Bytes o, In x, In y) {
            const Rows rows = LoadRows(y);
            // Each row of x is read before the rows above it are written.
            for (int r = 0; r < 4; ++r) RowTimes(o, r, x + 4 * r * sizeof(T), rows);
        }, out, a, b);
    }

    // v x m for the vector at y and the matrix at x.
    static void TransformOne(Bytes o, In x, In y) { RowTimes(o, 0, y, LoadRows(x)); }
    template <class M, class Vec>
    static KReturn Transform(const StreamShape& s, Output<Vec> out, Input<M> m, Input<Vec> v) {
        return EachElementAt(s, [](Bytes o, In x, In y) { TransformOne(o, x, y); }, out, m, v);
    }

    // m x Translation, Translation the identity with t.x, t.y, t.z in
    // e[3], e[7], e[11]: the full product, each zero product and its flags
    // included.
    template <class M, class Vec>
    static KReturn Translate(const StreamShape& s, Output<M> out, Input<M> m, Input<Vec> t) {
        using T = KScalarOf<M>;
        return EachElementAt(s, [](Bytes o, In x, In y) {
            const Rows rows = Factor<T, 3, 3, 3>(y);
            for (int r = 0; r < 4; ++r) RowTimes(o, r, x + 4 * r * sizeof(T), rows);
        }, out, m, t);
    }

    // m x Scale, Scale the identity with s.x, s.y, s.z in e[0], e[5], e[10].
    template <class M, class Vec>
    static KReturn ScaleBy(const StreamShape& s, Output<M> out, Input<M> m, Input<Vec> scale) {
        using T = KScalarOf<M>;
        return EachElementAt(s, [](Bytes o, In x, In y) {
            const Rows rows = Factor<T, 0, 1, 2>(y);
            for (int r = 0; r < 4; ++r) RowTimes(o, r, x + 4 * r * sizeof(T), rows);
        }, out, m, scale);
    }
};


#if KMATRIX_AVX
namespace avx {

// The float product in 256-bit registers: rows 2p and 2p + 1 of a in one,
// against b's rows each in both halves (RowPairTimesMatrix,
// ProductTransformAvx.h), so one product and one sum serve two rows.
struct FloatProductStreams {
    using Bytes = unsigned char*;
    using In = const unsigned char*;

    KMATRIX_AVX_REGS static RowsF2 BothHalves(In m) {
        RowsF2 rows;
        for (int k = 0; k < 4; ++k) rows.r[k] = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m) + k);
        return rows;
    }
    KMATRIX_AVX_REGS static void Times(Bytes o, In a, const RowsF2& b) {
        const __m256 rows01 = _mm256_loadu_ps(reinterpret_cast<const float*>(a));
        const __m256 rows23 = _mm256_loadu_ps(reinterpret_cast<const float*>(a) + 8);
        _mm256_storeu_ps(reinterpret_cast<float*>(o), RowPairTimesMatrix(rows01, b));
        _mm256_storeu_ps(reinterpret_cast<float*>(o) + 8, RowPairTimesMatrix(rows23, b));
    }
    // A factor matrix's rows in both halves: the identity with element
    // kColumn<k> of row k, k < 3, the k-th scalar at p.
    template <int kColumn0, int kColumn1, int kColumn2>
    KMATRIX_AVX_REGS static RowsF2 Factor(In p) {
        const int columns[3] = {kColumn0, kColumn1, kColumn2};
        RowsF2 rows;
        for (int k = 0; k < 4; ++k)
            rows.r[k] = _mm256_setr_ps(k == 0, k == 1, k == 2, k == 3, k == 0, k == 1, k == 2, k == 3);
        for (int k = 0; k < 3; ++k) rows.r[k] = WithColumn(rows.r[k], columns[k], p + k * sizeof(float));
        return rows;
    }
    KMATRIX_AVX_REGS static __m256 WithColumn(__m256 row, int column, In p) {
        float x;
        memcpy(&x, p, sizeof x);
        const __m256 value = _mm256_set1_ps(x);
        switch (column) {
            case 0: return _mm256_blend_ps(row, value, 0x11);
            case 1: return _mm256_blend_ps(row, value, 0x22);
            case 2: return _mm256_blend_ps(row, value, 0x44);
            default: return _mm256_blend_ps(row, value, 0x88);
        }
    }
    KMATRIX_AVX_REGS static void Multiply(Bytes o, In a, In b) { Times(o, a, BothHalves(b)); }
    KMATRIX_AVX_REGS static void Translate(Bytes o, In m, In t) { Times(o, m, Factor<3, 3, 3>(t)); }
    KMATRIX_AVX_REGS static void Scale(Bytes o, In m, In s) { Times(o, m, Factor<0, 1, 2>(s)); }
};

// The float transform two elements at a time: in each register element i's
// row (or vector) in the low half and element i + 1's in the high half, each
// half summed as RowTimes sums one row.
struct FloatTransformPairs {
    using Bytes = unsigned char*;
    using In = const unsigned char*;

    KMATRIX_AVX_REGS static __m256 Pair(In low, In high, int k) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(low) + 4 * k)),
                                    _mm_loadu_ps(reinterpret_cast<const float*>(high) + 4 * k), 1);
    }
    KMATRIX_AVX_REGS static void Two(Bytes o0, Bytes o1, In m0, In v0, In m1, In v1) {
        const __m256 v = Pair(v0, v1, 0);
        __m256 sum = Mul(_mm256_permute_ps(v, 0x00), Pair(m0, m1, 0));
        sum = Add(sum, Mul(_mm256_permute_ps(v, 0x55), Pair(m0, m1, 1)));
        sum = Add(sum, Mul(_mm256_permute_ps(v, 0xAA), Pair(m0, m1, 2)));
        sum = Add(sum, Mul(_mm256_permute_ps(v, 0xFF), Pair(m0, m1, 3)));
        _mm_storeu_ps(reinterpret_cast<float*>(o0), _mm256_castps256_ps128(sum));
        _mm_storeu_ps(reinterpret_cast<float*>(o1), _mm256_extractf128_ps(sum, 1));
    }
};

KMATRIX_AVX_REGS KReturn TransformStream(const StreamShape& s, Output<KVec4F> out, Input<KMat4F> m, Input<KVec4F> v) {
    return EachPairAt(s, [](unsigned char* o0, unsigned char* o1, const unsigned char* m0, const unsigned char* v0,
                            const unsigned char* m1, const unsigned char* v1) {
        FloatTransformPairs::Two(o0, o1, m0, v0, m1, v1);
    }, [](unsigned char* o, const unsigned char* x, const unsigned char* y) {
        ProductStreams<sse2::Regs<float>>::TransformOne(o, x, y);
    }, out, m, v);
}

}  // namespace avx
#endif  // KMATRIX_AVX

}  // namespace kmx
