// ExtractScale and ExtractRotation over a stream, several elements to a
// register: lane l of every vector is element i + l of a group, and each lane
// takes the reference's steps (Decomposition.h) in the reference's order: the
// axis lengths Sqrt((e[c]*e[c] + e[4+c]*e[4+c]) + e[8+c]*e[8+c]) (a float's
// square root taken in double and rounded back, as Sqrt does), the
// determinant by the reference's own ComputeMinors and DeterminantFromMinors
// on the lane type, the nine divisions by the lengths, and the quaternion of
// the case its trace picks. The elements short of a group go one by one
// through the single form.
//
// Where lanes take different cases, each lane computes only its own case: the
// operands of the case's formulas are chosen per lane before the arithmetic
// (one square root, two divisions and three products per lane, as in the
// single form). The lanes therefore raise only the flags their single forms
// raise; the other values they form (the six sums and differences of the
// off-diagonal elements, the tests) are of finite elements of magnitude about
// 1 and can raise neither invalid, divide-by-zero nor overflow.
//
// These lanes are rare and take the single form whole:
//  - a NaN determinant, which any NaN or infinite element makes: which of two
//    NaNs a step passes on is the compiler's choice in each form;
//  - for the rotation, an axis of length 0 (every element of the column
//    squared to 0), where the single form divides by 0.
// Up to that test the lanes have formed only the lengths and the
// determinant, the single form's own first steps; a rare or failing lane then
// computes on the identity with lengths 1, which is exact and raises nothing.
// With finite elements and lengths not 0, each division's quotient is finite
// and at most about 1 in magnitude, so t = 1 + trace and the cases' radicands
// are finite too: case 1 takes t > 1/4, and cases 2 to 4, whose leading
// diagonal element is the largest (so at least a third of t - 1), have
// radicands 1 + 2 lead - (t - 1) of about 5/4 at least.
//
// The lanes read their elements where they lie (a copy first, in 16-byte
// stores, would stall the 32-byte loads behind it). A group with no rare or
// failing lane stores its results where they go; in any other, the elements
// are written lane by lane, a rare one through its single form on a copy of
// its input, so in place works as it does element by element.
//
// A lane set L names its lane type (L::Lanes) with + - * /, its matrix of
// lanes (L::Mat, element k of each matrix in e[k]), its element type
// (L::Element), its lane count (L::kCount) and a mask type (L::Mask), and
// gives: ToLanes (elements i to i + kCount - 1 of an input into lanes),
// FromLanes (four vectors of lanes into elements i to i + kCount - 1 of a
// four-component output), Set, Sqrt (the scalar Sqrt's steps), Abs,
// FlipSign, Select, the quiet tests IsNaN and IsZero, the tests Greater and
// LessEqual (of values that are never NaN), And, Or, AndNot (~a & b) and Bits.
#pragma once

#include "operations/Decomposition.h"
#include "operations/DeterminantInverse.h"
#include "operations/DeterminantInverseStream.h"
#include "operations/StreamElements.h"

namespace kmx {

// Element i + l of an input or output, as an offset from element i: one
// product for a group's addresses.
template <class View>
KMATRIX_LANES_INLINE auto AtLane(const View& view, uint32_t i, uint32_t l) {
    return view.At(i) + static_cast<size_t>(l) * view.stride;
}

// Element i through the single form on its copy, out[i] as it was going in:
// out of line, one copy for the rare lanes and the elements short of a group.
template <class O, class M, class Single>
KMATRIX_APART KReturn SingleOnCopy(Output<O> out, uint32_t i, const M& element, Single single) {
    O result = out.Load(i);
    const KReturn code = single(element, &result);
    out.Store(i, result);
    return code;
}

template <class L>
struct AxisLengthLanes {
    typename L::Lanes sx, sy, sz;
};

template <class L>
KMATRIX_LANES_INLINE AxisLengthLanes<L> AxisLengthsInLanes(const typename L::Mat& a) {
    const typename L::Lanes* e = a.e;
    return {L::Sqrt((e[0] * e[0] + e[4] * e[4]) + e[8] * e[8]),
            L::Sqrt((e[1] * e[1] + e[5] * e[5]) + e[9] * e[9]),
            L::Sqrt((e[2] * e[2] + e[6] * e[6]) + e[10] * e[10])};
}

// NearlyEqual(det, 0) (numeric/Tolerance.h) for a det that is not NaN:
// |det - 0| is |det|, and the larger magnitude of the two is |det|.
template <class L>
KMATRIX_LANES_INLINE typename L::Mask NearlyZeroInLanes(typename L::Lanes det) {
    using T = KScalarOf<typename L::Element>;
    const typename L::Lanes d = L::Abs(det);
    return L::Or(L::LessEqual(d, L::Set(Precision<T>::kEpsilon)),
                 L::LessEqual(d, L::Set(Precision<T>::kTenEpsilon) * d));
}

// The whole groups from shape.first, then the rest one by one; single(m, &out)
// is the single form.
template <class L, class Single>
KMATRIX_LANES_INLINE KReturn ExtractScalesInLanes(const StreamShape& shape, Output<Vec4<KScalarOf<typename L::Element>>> out,
                                                  Input<typename L::Element> m, Single single) {
    using M = typename L::Element;
    using T = KScalarOf<M>;
    using Lanes = typename L::Lanes;
    using Mask = typename L::Mask;
    constexpr uint32_t kCount = L::kCount;
    uint32_t i = shape.first;
    for (; shape.count - i >= kCount; i += kCount) {
        typename L::Mat a;
        L::ToLanes(m, i, a);
        AxisLengthLanes<L> s = AxisLengthsInLanes<L>(a);
        const Lanes det = DeterminantFromMinors(ComputeMinors<Lanes>(a));

        const Mask rare = L::IsNaN(det);
        const Mask negative = L::Greater(L::Set(T{0}), L::Select(rare, L::Set(T{0}), det));
        s.sx = L::FlipSign(negative, s.sx);  // strictly: a zero leaves x alone
        const int rareBits = L::Bits(rare);
        if (rareBits == 0) {
            L::FromLanes(s.sx, s.sy, s.sz, L::Set(T{0}), out, i);
            continue;
        }
        Vec4<T> results[kCount];
        L::FromLanes(s.sx, s.sy, s.sz, L::Set(T{0}), Output<Vec4<T>>(results, sizeof results[0]), 0);
        for (uint32_t l = 0; l < kCount; ++l) {
            if (rareBits >> l & 1)
                SingleOnCopy(out, i + l, m[i + l], single);
            else
                out.Store(i + l, results[l]);
        }
    }
    for (; i < shape.count; ++i) SingleOnCopy(out, i, m[i], single);
    return SUCCESS;
}

// QuaternionFromRotation (Decomposition.h) in lanes, on the 3x3 block r
// (r[4 * row + column]; the others unused) of lanes whose elements are finite.
template <class L>
struct QuaternionLanes {
    typename L::Lanes x, y, z, w;
};

template <class L>
KMATRIX_LANES_INLINE QuaternionLanes<L> QuaternionFromRotationInLanes(const typename L::Lanes (&r)[11]) {
    using T = KScalarOf<typename L::Element>;
    using Lanes = typename L::Lanes;
    using Mask = typename L::Mask;
    const Lanes zero = L::Set(T{0}), one = L::Set(T{1});
    const Lanes t = ((r[0] + r[5]) + r[10]) + one;
    const Mask case1 = L::Greater(t, L::Set(T{kCaseOneTraceFloor}));
    if (L::Bits(case1) == (1 << L::kCount) - 1) {  // every lane in case 1, as most rotations are
        const Lanes k = L::Set(T{0.5}) / L::Sqrt(t);
        return {(r[9] - r[6]) * k, (r[2] - r[8]) * k, (r[4] - r[1]) * k, L::Set(T{0.25}) / k};
    }
    const Mask case2 = L::AndNot(case1, L::And(L::Greater(r[0], r[5]), L::Greater(r[0], r[10])));
    const Mask case3 = L::AndNot(L::Or(case1, case2), L::Greater(r[5], r[10]));
    const Mask case123 = L::Or(L::Or(case1, case2), case3);  // else case 4

    // Cases 2 to 4 take ((1 + lead) - b) - c: (r0, r5, r10), (r5, r0, r10),
    // (r10, r0, r5); a case-1 lane forms ((1 + 0) - 0) - 0 there, exactly 1.
    const Lanes lead = L::Select(case2, r[0], L::Select(case3, r[5], L::Select(case1, zero, r[10])));
    const Lanes b = L::Select(case2, r[5], L::Select(case1, zero, r[0]));
    const Lanes c = L::Select(case1, zero, L::Select(L::Or(case2, case3), r[10], r[5]));
    const Lanes radicand = L::Select(case1, t, ((one + lead) - b) - c);
    const Lanes k = L::Set(T{0.5}) / L::Sqrt(radicand);
    const Lanes leading = L::Set(T{0.25}) / k;

    const Lanes d1 = r[9] - r[6], d2 = r[2] - r[8], d3 = r[4] - r[1];
    const Lanes s1 = r[1] + r[4], s2 = r[2] + r[8], s3 = r[6] + r[9];
    // A component's factor in cases 1 to 4 (the leading one's any), times k.
    const auto product = [&](Lanes f1, Lanes f2, Lanes f3, Lanes f4) {
        return L::Select(case1, f1, L::Select(case2, f2, L::Select(case3, f3, f4))) * k;
    };
    return {L::Select(case2, leading, product(d1, d1, s1, s2)),
            L::Select(case3, leading, product(d2, s1, d2, s3)),
            L::Select(case123, product(d3, s2, s3, d3), leading),
            L::Select(case1, leading, product(d1, d1, d2, d3))};
}

template <class L, class Single>
KMATRIX_LANES_INLINE KReturn ExtractRotationsInLanes(const StreamShape& shape,
                                                     Output<Quat<KScalarOf<typename L::Element>>> out,
                                                     Input<typename L::Element> m, Single single) {
    using M = typename L::Element;
    using T = KScalarOf<M>;
    using Lanes = typename L::Lanes;
    using Mask = typename L::Mask;
    constexpr uint32_t kCount = L::kCount;
    KReturn all = SUCCESS;
    const auto report = [&](uint32_t i, KReturn code) {
        shape.Report(i, code);
        if (code != SUCCESS) all = FAILURE;
    };
    uint32_t i = shape.first;
    for (; shape.count - i >= kCount; i += kCount) {
        typename L::Mat a;
        L::ToLanes(m, i, a);
        AxisLengthLanes<L> s = AxisLengthsInLanes<L>(a);
        const Lanes det = DeterminantFromMinors(ComputeMinors<Lanes>(a));

        const Lanes zero = L::Set(T{0}), one = L::Set(T{1});
        const Mask rare = L::Or(L::IsNaN(det), L::Or(L::IsZero(s.sx), L::Or(L::IsZero(s.sy), L::IsZero(s.sz))));
        const Lanes tested = L::Select(rare, one, det);
        const Mask fails = L::AndNot(rare, NearlyZeroInLanes<L>(tested));
        const Mask idle = L::Or(rare, fails);
        s.sx = L::FlipSign(L::Greater(zero, tested), s.sx);  // a mirroring goes to the x axis
        const bool anyIdle = L::Bits(idle) != 0;
        if (anyIdle) {  // rare in most streams: the substitution only where it is needed
            s = {L::Select(idle, one, s.sx), L::Select(idle, one, s.sy), L::Select(idle, one, s.sz)};
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    a.e[4 * row + column] = L::Select(idle, row == column ? one : zero, a.e[4 * row + column]);
        }

        Lanes r[11];
        for (int row = 0; row < 3; ++row) {
            const int e = 4 * row;
            r[e + 0] = a.e[e + 0] / s.sx;
            r[e + 1] = a.e[e + 1] / s.sy;
            r[e + 2] = a.e[e + 2] / s.sz;
        }
        r[3] = r[7] = zero;  // unused
        const QuaternionLanes<L> q = QuaternionFromRotationInLanes<L>(r);
        if (!anyIdle) {
            L::FromLanes(q.x, q.y, q.z, q.w, out, i);
            for (uint32_t l = 0; l < kCount; ++l) shape.Report(i + l, SUCCESS);
            continue;
        }
        Quat<T> results[kCount];
        L::FromLanes(q.x, q.y, q.z, q.w, Output<Quat<T>>(results, sizeof results[0]), 0);
        const int rareBits = L::Bits(rare), failBits = L::Bits(fails);
        for (uint32_t l = 0; l < kCount; ++l) {
            if (rareBits >> l & 1) {
                report(i + l, SingleOnCopy(out, i + l, m[i + l], single));
            } else if (failBits >> l & 1) {
                report(i + l, FAILURE);
            } else {
                out.Store(i + l, results[l]);
                report(i + l, SUCCESS);
            }
        }
    }
    for (; i < shape.count; ++i) report(i, SingleOnCopy(out, i, m[i], single));
    return all;
}

}  // namespace kmx
