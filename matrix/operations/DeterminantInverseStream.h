// The determinant and the inverse over a stream, several elements to a
// register: lane l of every vector is element i + l of a group. Each lane
// takes the reference's own steps (DeterminantInverse.h): its templates,
// ComputeMinors, DeterminantFromMinors and AdjugateElement, instantiated on a
// lane type whose +, -, * and / are the lane-wise instructions
// (DeterminantInverseStreamSse2.h, DeterminantInverseStreamAvx.h), so every
// minor, product and sum is the scalar one in the scalar order.
//
// The inverse takes a block of groups at a time: first every group's loads,
// minors and determinant, then every group's inverse. A group whose
// determinants are all ordinary (not nearly 0, not infinite, not NaN) is
// finished in the lanes: the rounded reciprocal, then the adjugate a row (or
// half a row) at a time, each element scaled and written out before the next
// is formed, so that no lane matrix of the result is ever held. A group with
// any other determinant goes element by element through the single form,
// each element read before its output is written, so exactly in place still
// works (a group's output overlaps only its own input, read in the first
// pass); the minors and determinants the lanes computed first are the single
// forms' first steps too, so the flags raised are theirs.
//
// A lane set L names its lane type (L::Lanes), its matrix of lanes (L::Mat,
// element k of each matrix in e[k]), its element type (L::Element) and how
// many lanes it has (L::kCount); it reads a group's matrices straight from
// the stream into lanes (L::Load), writes a vector of determinants (L::Store)
// and a row or half a row of inverses (L::StoreRow, or L::StoreHalfRow where
// L::kHalfRows) to the group's outputs, and tells whether every lane's
// determinant is ordinary (L::Ordinary), raising no flag.
#pragma once

#include "operations/DeterminantInverse.h"
#include "operations/StreamElements.h"

#if defined(__GNUC__)
#  define KMATRIX_LANES_INLINE inline __attribute__((always_inline))
#else
#  define KMATRIX_LANES_INLINE inline
#endif

namespace kmx {

// Groups of inverses whose determinants are formed before any of their
// inverses, so that the long chains of sums that end in the determinants
// overlap; the block (29 vectors a group) stays in the first level of cache.
constexpr uint32_t kGroupsInBlock = 4;

// The whole groups from shape.first; *next is the first element left for the
// element-by-element form. Every element succeeds.
template <class L>
KMATRIX_LANES_INLINE void DeterminantsInLanes(const StreamShape& shape, Output<KScalarOf<typename L::Element>> out,
                                              Input<typename L::Element> m, uint32_t* next) {
    using Lanes = typename L::Lanes;
    uint32_t i = shape.first;
    for (; shape.count - i >= L::kCount; i += L::kCount) {
        typename L::Mat a;
        L::Load(m, i, a);
        const Lanes det = DeterminantFromMinors(ComputeMinors<Lanes>(a));
        L::Store(det, out, i);
    }
    *next = i;
}

// Element j of the inverse: the adjugate element times the reciprocal,
// MultiplyByScalar's product, lane by lane.
template <int j, class L>
KMATRIX_LANES_INLINE typename L::Lanes InverseElement(const typename L::Mat& a, const Minors<typename L::Lanes>& k,
                                                      typename L::Lanes reciprocal) {
    return AdjugateElement<j>(a, k) * reciprocal;
}

// The inverse written out as it is formed, a row at a time (L::StoreRow), or
// where L::kHalfRows says so, columns 0 and 1 of every row and then columns 2
// and 3 (L::StoreHalfRow): columns 0 and 1 take only rows 0 and 1 of m and the
// minors c0..c5, columns 2 and 3 only rows 2 and 3 and s0..s5, so each half
// leaves the other's values untouched in memory while it runs.
template <class L, int... r>
KMATRIX_LANES_INLINE void StoreInverse(const typename L::Mat& a, const Minors<typename L::Lanes>& k,
                                       typename L::Lanes reciprocal, Output<typename L::Element> out, uint32_t i,
                                       std::integer_sequence<int, r...>) {
    if constexpr (L::kHalfRows) {
        (L::StoreHalfRow(r, 0, InverseElement<4 * r, L>(a, k, reciprocal),
                         InverseElement<4 * r + 1, L>(a, k, reciprocal), out, i), ...);
        (L::StoreHalfRow(r, 2, InverseElement<4 * r + 2, L>(a, k, reciprocal),
                         InverseElement<4 * r + 3, L>(a, k, reciprocal), out, i), ...);
    } else {
        (L::StoreRow(r, InverseElement<4 * r, L>(a, k, reciprocal), InverseElement<4 * r + 1, L>(a, k, reciprocal),
                     InverseElement<4 * r + 2, L>(a, k, reciprocal), InverseElement<4 * r + 3, L>(a, k, reciprocal),
                     out, i), ...);
    }
}
template <class L>
KMATRIX_LANES_INLINE void StoreInverse(const typename L::Mat& a, const Minors<typename L::Lanes>& k,
                                       typename L::Lanes reciprocal, Output<typename L::Element> out, uint32_t i) {
    StoreInverse<L>(a, k, reciprocal, out, i, std::make_integer_sequence<int, 4>());
}

// The whole groups from shape.first; *next is the first element left for the
// element-by-element form. single(m, &out) is the single form.
template <class L, class Single>
KMATRIX_LANES_INLINE KReturn InvertMatricesInLanes(const StreamShape& shape, Output<typename L::Element> out,
                                                  Input<typename L::Element> m, Single single, uint32_t* next) {
    using M = typename L::Element;
    using Lanes = typename L::Lanes;
    struct Group {
        typename L::Mat a;
        Minors<Lanes> minors;
        Lanes det;
    };
    const StreamShape own = shape;  // the results pointer in a register, not read again after every store
    KReturn all = SUCCESS;
    uint32_t i = own.first;
    while (own.count - i >= L::kCount) {
        // A block's determinants first, then its inverses: the determinant's
        // chain of sums is long, and the groups' chains overlap this way.
        Group block[kGroupsInBlock];
        uint32_t groups = 0;
        for (; groups < kGroupsInBlock && own.count - i - groups * L::kCount >= L::kCount; ++groups) {
            Group& g = block[groups];
            L::Load(m, i + groups * L::kCount, g.a);
            g.minors = ComputeMinors<Lanes>(g.a);
            g.det = DeterminantFromMinors(g.minors);
        }
        for (uint32_t n = 0; n < groups; ++n, i += L::kCount) {
            const Group& g = block[n];
            if (!L::Ordinary(g.det)) {
                for (uint32_t l = i; l < i + L::kCount; ++l) {
                    const M element = m[l];
                    M result = out.Load(l);
                    const KReturn code = Apart(single, &result, element);  // rare: a call, not the form inlined
                    out.Store(l, result);
                    own.Report(l, code);
                    if (code != SUCCESS) all = FAILURE;
                }
                continue;
            }
            const Lanes reciprocal = L::One() / g.det;
            StoreInverse<L>(g.a, g.minors, reciprocal, out, i);
            for (uint32_t l = i; l < i + L::kCount; ++l) own.Report(l, SUCCESS);
        }
    }
    *next = i;
    return all;
}

}  // namespace kmx
