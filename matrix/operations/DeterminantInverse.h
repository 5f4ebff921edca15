// Determinant and inverse by complementary 2x2 minors.
//
// s0..s5 are the minors of rows 0 and 1, c0..c5 those of rows 2 and 3, each
// over the column pair in its comment. The determinant pairs every upper
// minor with the lower minor of the complementary columns, and the inverse
// reuses the same twelve minors for all sixteen cofactors.
#pragma once

#include <utility>

#include "numeric/EvaluationOrder.h"
#include "KMatrix.h"
#include "numeric/Precision.h"
#include "operations/SelfCalls.h"
#include "numeric/Tolerance.h"

namespace kmx {

using KX::FAILURE;
using KX::KReturn;
using KX::SUCCESS;

template <class T>
struct Minors {
    T s0, s1, s2, s3, s4, s5;
    T c0, c1, c2, c3, c4, c5;
};

template <class T>
Minors<T> ComputeMinors(const Mat4<T>& m) {
    Minors<T> k;
    k.s0 = m.e[0] * m.e[5] - m.e[1] * m.e[4];     // columns 0, 1
    k.s1 = m.e[0] * m.e[6] - m.e[2] * m.e[4];     // columns 0, 2
    k.s2 = m.e[0] * m.e[7] - m.e[3] * m.e[4];     // columns 0, 3
    k.s3 = m.e[1] * m.e[6] - m.e[2] * m.e[5];     // columns 1, 2
    k.s4 = m.e[1] * m.e[7] - m.e[3] * m.e[5];     // columns 1, 3
    k.s5 = m.e[2] * m.e[7] - m.e[3] * m.e[6];     // columns 2, 3
    k.c0 = m.e[8] * m.e[13] - m.e[9] * m.e[12];   // columns 0, 1
    k.c1 = m.e[8] * m.e[14] - m.e[10] * m.e[12];  // columns 0, 2
    k.c2 = m.e[8] * m.e[15] - m.e[11] * m.e[12];  // columns 0, 3
    k.c3 = m.e[9] * m.e[14] - m.e[10] * m.e[13];  // columns 1, 2
    k.c4 = m.e[9] * m.e[15] - m.e[11] * m.e[13];  // columns 1, 3
    k.c5 = m.e[10] * m.e[15] - m.e[11] * m.e[14]; // columns 2, 3
    return k;
}

// det = ((((s0*c5 - s1*c4) + s2*c3) + s3*c2) - s4*c1) + s5*c0
template <class T>
T DeterminantFromMinors(const Minors<T>& k) {
    return ((((k.s0 * k.c5 - k.s1 * k.c4) + k.s2 * k.c3) + k.s3 * k.c2) - k.s4 * k.c1) + k.s5 * k.c0;
}

template <class T>
KReturn ComputeDeterminant(const Mat4<T>& m, T* out) {
    if (!out) return FAILURE;
    *out = DeterminantFromMinors(ComputeMinors<T>(m));
    return SUCCESS;
}

// The adjugate, one element at a time: element i = 4r + c is the cofactor of
// m[4c + r]. A leading minus belongs to the element of m and is applied
// before the product, so the signs of zeros follow the element, not the
// finished sum.
template <int i, class T>
T AdjugateElement(const Mat4<T>& m, const Minors<T>& k) {
    const T* e = m.e;
    if constexpr (i == 0) return (e[5] * k.c5 - e[6] * k.c4) + e[7] * k.c3;
    if constexpr (i == 1) return (Negated(e[1]) * k.c5 + e[2] * k.c4) - e[3] * k.c3;
    if constexpr (i == 2) return (e[13] * k.s5 - e[14] * k.s4) + e[15] * k.s3;
    if constexpr (i == 3) return (Negated(e[9]) * k.s5 + e[10] * k.s4) - e[11] * k.s3;
    if constexpr (i == 4) return (Negated(e[4]) * k.c5 + e[6] * k.c2) - e[7] * k.c1;
    if constexpr (i == 5) return (e[0] * k.c5 - e[2] * k.c2) + e[3] * k.c1;
    if constexpr (i == 6) return (Negated(e[12]) * k.s5 + e[14] * k.s2) - e[15] * k.s1;
    if constexpr (i == 7) return (e[8] * k.s5 - e[10] * k.s2) + e[11] * k.s1;
    if constexpr (i == 8) return (e[4] * k.c4 - e[5] * k.c2) + e[7] * k.c0;
    if constexpr (i == 9) return (Negated(e[0]) * k.c4 + e[1] * k.c2) - e[3] * k.c0;
    if constexpr (i == 10) return (e[12] * k.s4 - e[13] * k.s2) + e[15] * k.s0;
    if constexpr (i == 11) return (Negated(e[8]) * k.s4 + e[9] * k.s2) - e[11] * k.s0;
    if constexpr (i == 12) return (Negated(e[4]) * k.c3 + e[5] * k.c1) - e[6] * k.c0;
    if constexpr (i == 13) return (e[0] * k.c3 - e[1] * k.c1) + e[2] * k.c0;
    if constexpr (i == 14) return (Negated(e[12]) * k.s3 + e[13] * k.s1) - e[14] * k.s0;
    if constexpr (i == 15) return (e[8] * k.s3 - e[9] * k.s1) + e[10] * k.s0;
}

// The sixteen elements written in index order.
template <class T, int... i>
void WriteAdjugate(const Mat4<T>& m, const Minors<T>& k, Mat4<T>& out, std::integer_sequence<int, i...>) {
    ((out.e[i] = AdjugateElement<i>(m, k)), ...);
}
template <class T>
void WriteAdjugate(const Mat4<T>& m, const Minors<T>& k, Mat4<T>& out) {
    WriteAdjugate(m, k, out, std::make_integer_sequence<int, 16>());
}

// The inverse of a matrix whose determinant is NaN, every form's: the steps
// of InvertMatrix below, compiled once, out of line. A NaN element reaches
// every minor and there meets NaNs made from itself, some of them negated;
// which one a sum or product passes on follows the order of its operands,
// which the compiler picks for each commutative step and picks differently in
// each form. One copy of the code gives one answer.
KReturn InvertWithNaNDeterminant(const KMat4F& m, KMat4F* out) noexcept;
KReturn InvertWithNaNDeterminant(const KMat4D& m, KMat4D* out) noexcept;

// Refuses a determinant that is nearly 0 (or infinite) before writing
// anything; then scales the adjugate by the rounded reciprocal, through the
// object's own MultiplyByScalar, rather than dividing by det.
template <class T, class Self>
KReturn InvertMatrix(Self& self, const Mat4<T>& m, Mat4<T>* out) {
    if (!out) return FAILURE;
    const Mat4<T> _m = m;  // m is a reference, and out may name it: the adjugate reads this copy
    const Minors<T> minors = ComputeMinors<T>(_m);
    const T det = DeterminantFromMinors(minors);
    if (NearlyEqual(det, T{0})) return FAILURE;
    if (det != det) return InvertWithNaNDeterminant(_m, out);
    WriteAdjugate(_m, minors, *out);
    const T reciprocal = T{1} / det;
    MultiplyByScalar(self, *out, reciprocal, out);
    return SUCCESS;
}

}  // namespace kmx
