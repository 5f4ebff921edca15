// The tolerance test with which operations recognise degenerate input:
// true when |a - b| <= eps, or when |a - b| <= 10 eps * max(|a|, |b|).
// A NaN makes every comparison false; an infinity against 0 passes the
// relative comparison (inf <= inf).
#pragma once

#include "Precision.h"

namespace kmx {

template <class T>
constexpr T Magnitude(T x) {
    return x > 0 ? x : -x;
}

template <class T>
constexpr bool NearlyEqual(T a, T b, T epsilon, T tenEpsilon) {
    const T d = Magnitude(a - b);
    if (d <= epsilon) return true;
    const T m = Magnitude(a) > Magnitude(b) ? Magnitude(a) : Magnitude(b);
    return d <= tenEpsilon * m;
}

constexpr bool NearlyEqualF(float a, float b) {
    return NearlyEqual(a, b, Precision<float>::kEpsilon, Precision<float>::kTenEpsilon);
}

constexpr bool NearlyEqualD(double a, double b) {
    return NearlyEqual(a, b, Precision<double>::kEpsilon, Precision<double>::kTenEpsilon);
}

// Double arithmetic with the single-precision thresholds (the look-at's test).
constexpr bool NearlyEqualDFltEps(double a, double b) {
    return NearlyEqual(a, b, double{Precision<float>::kEpsilon},
                       double{Precision<float>::kTenEpsilon});
}

// The test in the precision of T, as the operations of that precision use it.
constexpr bool NearlyEqualT(float a, float b) { return NearlyEqualF(a, b); }
constexpr bool NearlyEqualT(double a, double b) { return NearlyEqualD(a, b); }

}  // namespace kmx
