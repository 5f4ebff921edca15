// The determinant and the inverse over a stream, several elements to a
// register: lane l of every vector is element i + l of a group. Each lane
// takes the reference's own steps (DeterminantInverse.h): its templates,
// ComputeMinors, DeterminantFromMinors and AdjugateByRows, instantiated on a
// lane type whose +, -, * and / are the lane-wise instructions
// (DeterminantInverseStreamSse2.h, DeterminantInverseStreamAvx.h), so every
// minor, product and sum is the scalar one in the scalar order.
//
// A group of inverses whose determinants are all ordinary (not nearly 0, not
// infinite, not NaN) is finished in the lanes: the rounded reciprocal, then
// the adjugate a row at a time, each row scaled and written out before the
// next is formed, so that only the sixteen elements, the minors and one row
// are live. A group with any other determinant goes element by element
// through the single form, each element read before its output is written,
// so exactly in place still works; the minors and determinants the lanes
// computed first are the single forms' first steps too, so the flags raised
// are theirs.
//
// A lane set L names its lane type (L::Lanes), its matrix of lanes (L::Mat,
// element k of each matrix in e[k]), its element type (L::Element) and how
// many lanes it has (L::kCount); it reads a group's matrices straight from
// the stream into lanes (L::Load), writes a vector of determinants (L::Store)
// and a row of inverses (L::StoreRow) to the group's outputs, and tells
// whether every lane's determinant is ordinary (L::Ordinary), raising no flag.
#pragma once

#include "operations/DeterminantInverse.h"
#include "operations/StreamElements.h"

#if defined(__GNUC__)
#  define KMATRIX_LANES_INLINE inline __attribute__((always_inline))
#else
#  define KMATRIX_LANES_INLINE inline
#endif

namespace kmx {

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

// The whole groups from shape.first; *next is the first element left for the
// element-by-element form. single(m, &out) is the single form.
template <class L, class Single>
KMATRIX_LANES_INLINE KReturn InvertMatricesInLanes(const StreamShape& shape, Output<typename L::Element> out,
                                                  Input<typename L::Element> m, Single single, uint32_t* next) {
    using M = typename L::Element;
    using Lanes = typename L::Lanes;
    KReturn all = SUCCESS;
    uint32_t i = shape.first;
    for (; shape.count - i >= L::kCount; i += L::kCount) {
        typename L::Mat a;
        L::Load(m, i, a);
        const Minors<Lanes> minors = ComputeMinors<Lanes>(a);
        const Lanes det = DeterminantFromMinors(minors);
        if (!L::Ordinary(det)) {
            for (uint32_t l = i; l < i + L::kCount; ++l) {
                const M element = m[l];
                M result = out.Load(l);
                const KReturn code = single(element, &result);
                out.Store(l, result);
                shape.Report(l, code);
                if (code != SUCCESS) all = FAILURE;
            }
            continue;
        }
        // MultiplyByScalar's product, lane by lane, on each adjugate element.
        const Lanes reciprocal = L::One() / det;
        AdjugateByRows(a, minors, [&](int r, Lanes x0, Lanes x1, Lanes x2, Lanes x3) {
            L::StoreRow(r, x0 * reciprocal, x1 * reciprocal, x2 * reciprocal, x3 * reciprocal, out, i);
        });
        for (uint32_t l = i; l < i + L::kCount; ++l) shape.Report(l, SUCCESS);
    }
    *next = i;
    return all;
}

}  // namespace kmx
