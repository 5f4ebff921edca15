// sin, cos and tan of a float, rounded as (float)f((double)x) with f the
// correctly rounded double function.
//
// The path of one call:
//  1. Specials: tiny |x| (the answer is x or 1), infinities and NaN.
//  2. Reduction: |x| = k*pi/2 + r with |r| <= pi/4 (a hair more on the double
//     path); k mod 4 picks the function of r and its sign.
//  3. Fast path: polynomials in double, total relative error below 2^-48, and
//     a rounding test that accepts (float)y when no float midpoint lies within
//     that error of y.
//  4. Exact path, for the ~2^-21 of arguments the test refuses: reduction and
//     Taylor series in double-double (~2^-98), then the double rounding
//     RN24(RN53(y)) decided against the midpoint.
// Double and integer arithmetic only, in an order fixed by the source, so
// every platform computes the same bits. The whole float range was checked
// against the definition, bit for bit.
#include "FloatTrig.h"

#include <cstdint>
#include <cstring>

#include "DoubleDouble.h"

// A namespace of its own: the operations compile as one unity translation
// unit, where an anonymous namespace would share its names with theirs.
namespace kmx::float_trig {
namespace {

using namespace dd;

uint32_t BitsOf(float x) { uint32_t u; std::memcpy(&u, &x, sizeof u); return u; }
uint64_t BitsOf(double x) { uint64_t u; std::memcpy(&u, &x, sizeof u); return u; }
float FloatFromBits(uint32_t u) { float x; std::memcpy(&x, &u, sizeof x); return x; }
double DoubleFromBits(uint64_t u) { double x; std::memcpy(&x, &u, sizeof x); return x; }

constexpr uint32_t kFloatSign = 0x80000000u;
constexpr uint32_t kFloatExponent = 0x7f800000u;  // also the bits of +inf
constexpr uint64_t kDoubleSign = 0x8000000000000000ull;

// 2^k for k in double's normal range.
double Pow2(int k) { return DoubleFromBits(static_cast<uint64_t>(1023 + k) << 52); }

float WithSignOf(float y, uint32_t xBits) { return FloatFromBits(BitsOf(y) ^ (xBits & kFloatSign)); }

// ---------------------------------------------------------------------------
// 1. Specials.
//
// |x| < 2^-12: sin x = x(1 - x^2/6 + ...) and tan x = x(1 + x^2/3 + ...) lie
// within x^2/3 < 2^-25.6 of x, relatively; the nearest float midpoints lie at
// least 2^-25 away (half the smallest relative spacing, 2^-24), and rounding
// to double first moves the value by at most 2^-53 more, so both roundings
// land on x. Subnormal x are far inside this.
// |x| < 2^-13: cos x > 1 - x^2/2 > 1 - 2^-27, above the midpoint 1 - 2^-25
// below 1 (plus the 2^-53 of the double rounding): the answer is 1.
constexpr uint32_t kSinTanTiny = 0x39800000u;  // 2^-12
constexpr uint32_t kCosTiny = 0x39000000u;     // 2^-13

// x is infinite or NaN. NaN comes back quieted with its payload, as the
// double functions return it; infinity gives the default NaN with its sign
// bit set (x86's) and raises invalid, as inf - inf does.
float NotFinite(float x) {
    if (BitsOf(x) & ~(kFloatSign | kFloatExponent)) return x + x;
    const double invalid = static_cast<double>(x) - static_cast<double>(x);
    return static_cast<float>(DoubleFromBits(BitsOf(invalid) | kDoubleSign));
}

// ---------------------------------------------------------------------------
// 2. Reduction.

struct Reduced {
    int quadrant;  // k mod 4
    double r;
};

struct ReducedExact {
    int quadrant;
    DoubleDouble r;
};

// Below 2^18 (Cody and Waite): k < 2^18, and pi/2 is split into pieces of 33,
// 33 and 53 bits. k*P1 and k*P2 are exact, ax - k*P1 is exact (both are
// multiples of 2^-32 below 2^21), and what is left is two roundings of about
// |r| (2^-53 each) plus k times the pieces' error and k*P3's rounding,
// below 2^-100 in all; |r| stays above 2^-30 for floats, so r is within
// 2^-51.9 of the true reduced argument, relatively.
constexpr uint32_t kModerateLimit = 0x48800000u;  // 2^18
constexpr double kInvPiOver2 = 0x1.45f306dc9c883p-1;
constexpr double kPiOver2Part1 = 0x1.921fb544p0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2e037073p-69;
constexpr DoubleDouble kPiOver2 = {0x1.921fb54442d18p0, 0x1.1a62633145c07p-54};

Reduced ReduceModerate(double ax) {
    constexpr double kRoundToInteger = 0x1.8p52;
    const double k = (ax * kInvPiOver2 + kRoundToInteger) - kRoundToInteger;
    const double r = ((ax - k * kPiOver2Part1) - k * kPiOver2Part2) - k * kPiOver2Part3;
    return {static_cast<int>(k) & 3, r};
}

// The bits of 2/pi, 32 to a word, most significant first: word 2 holds the
// bits of weights 2^-1 .. 2^-32. The two zero words stand for the weights
// 2^62 .. 2^0, which 2/pi does not have, so that windows starting before the
// binary point read zeros.
constexpr uint32_t kTwoOverPi[13] = {
    0x00000000, 0x00000000, 0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
    0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0, 0x06492eea,
};

int CountLeadingZeros(uint64_t v) {  // v != 0
    int n = 0;
    for (int step = 32; step > 0; step /= 2) {
        if ((v >> (64 - step)) == 0) { v <<= step; n += step; }
    }
    return n;
}

// Any |x| >= 2^-36 up to FLT_MAX (Payne and Hanek, in integers). With |x| =
// m*2^e (m an integer of 24 bits), the bits of 2/pi of weight 2^-(e-2) and
// above contribute multiples of 4 to x*2/pi and are dropped; the next 192
// bits give x*2/pi mod 4 as m*window*2^-190, exact but for the bits beyond
// the window, which add less than m*2^-190 < 2^-166. That leaves more than
// 130 bits after the closest a float comes to a multiple of pi/2 (2^-30 in
// quarter turns): the double-double r is exact to its own precision.
ReducedExact ReduceExact(uint32_t absBits) {
    const uint64_t m = (absBits & 0x007fffffu) | 0x00800000u;
    const int e = static_cast<int>(absBits >> 23) - 150;
    const int first = e + 62;  // bit position of the weight 2^-(e-1) in the table
    const int word = first / 32, shift = first % 32;

    uint32_t window[6];
    for (int t = 0; t < 6; ++t) {
        const uint64_t pair = (static_cast<uint64_t>(kTwoOverPi[word + t]) << 32) | kTwoOverPi[word + t + 1];
        window[t] = static_cast<uint32_t>(pair >> (32 - shift));
    }
    uint32_t product[6];  // m * window mod 2^192, most significant word first
    uint64_t carry = 0;
    for (int t = 5; t >= 0; --t) {
        const uint64_t sum = m * window[t] + carry;
        product[t] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }

    // The top two bits count quarter turns; adding half a quarter turn first
    // rounds k to nearest and leaves the signed fraction in [-1/2, 1/2).
    constexpr uint64_t kHalfTurnBit = uint64_t{1} << 61;
    const uint64_t top = ((static_cast<uint64_t>(product[0]) << 32) | product[1]) + kHalfTurnBit;
    const int quadrant = static_cast<int>(top >> 62);
    uint64_t f0 = (top & (2 * kHalfTurnBit - 1)) - kHalfTurnBit;  // 192-bit two's complement
    uint64_t f1 = (static_cast<uint64_t>(product[2]) << 32) | product[3];
    uint64_t f2 = (static_cast<uint64_t>(product[4]) << 32) | product[5];
    const bool negative = (f0 >> 63) != 0;
    if (negative) {
        f2 = ~f2 + 1;
        f1 = ~f1 + (f2 == 0);
        f0 = ~f0 + (f1 == 0 && f2 == 0);
    }

    // The fraction is (f0 + f1*2^-64 + f2*2^-128) * 2^exponent quarter turns;
    // normalise it and keep 106 bits as two exact doubles.
    int exponent = -62;
    if (f0 == 0) { f0 = f1; f1 = f2; f2 = 0; exponent -= 64; }
    if (f0 == 0) return {quadrant, {0.0, 0.0}};  // closer to k*pi/2 than any float comes
    const int lz = CountLeadingZeros(f0);
    if (lz > 0) {
        f0 = (f0 << lz) | (f1 >> (64 - lz));
        f1 = (f1 << lz) | (f2 >> (64 - lz));
    }
    exponent -= lz;
    const double hi = static_cast<double>(f0 >> 11) * Pow2(exponent + 11);
    const double lo = static_cast<double>(((f0 & 0x7ff) << 42) | (f1 >> 22)) * Pow2(exponent - 42);
    const DoubleDouble r = Multiply(QuickTwoSum(hi, lo), kPiOver2);
    return {quadrant, negative ? Negate(r) : r};
}

Reduced Reduce(uint32_t absBits) {
    if (absBits < kModerateLimit) return ReduceModerate(static_cast<double>(FloatFromBits(absBits)));
    const ReducedExact exact = ReduceExact(absBits);
    return {exact.quadrant, exact.r.hi};
}

// ---------------------------------------------------------------------------
// 3. Fast path.
//
// Minimax polynomials on |r| <= 0.786 (relative error of the approximation:
// sin 2^-57.8, cos 2^-53.8), evaluated in double (a few 2^-53). With r's own 2^-51.9, sin and cos of x come out within 2^-51 and
// tan = sin/cos within 2^-49.8: all inside E = 2^-48.
constexpr double kSin1 = -0x1.5555555555548p-3;
constexpr double kSin2 = 0x1.111111110f74fp-7;
constexpr double kSin3 = -0x1.a01a019bef635p-13;
constexpr double kSin4 = 0x1.71de355c0e105p-19;
constexpr double kSin5 = -0x1.ae5e51c8883c8p-26;
constexpr double kSin6 = 0x1.5d8d5b7a6abf2p-33;

constexpr double kCos1 = -0x1.fffffffffff92p-2;
constexpr double kCos2 = 0x1.555555554edefp-5;
constexpr double kCos3 = -0x1.6c16c163e4f17p-10;
constexpr double kCos4 = 0x1.a019f7ff3dbcfp-16;
constexpr double kCos5 = -0x1.27df3b5c7a727p-22;
constexpr double kCos6 = 0x1.1b88ae8bb9265p-29;

// Pairs of terms first (Estrin's scheme): half the dependent steps of
// Horner's rule, which is what an operation waiting on sin and cos sees.
double SinPolynomial(double r, double r2) {
    const double r4 = r2 * r2;
    const double p = (kSin1 + kSin2 * r2) + r4 * ((kSin3 + kSin4 * r2) + r4 * (kSin5 + kSin6 * r2));
    return r + (r * r2) * p;
}

double CosPolynomial(double r2) {
    const double r4 = r2 * r2;
    const double p = (kCos1 + kCos2 * r2) + r4 * ((kCos3 + kCos4 * r2) + r4 * (kCos5 + kCos6 * r2));
    return 1 + r2 * p;
}

// Whether (float)y is RN24(RN53(true value)) for a y within E = 2^-48 of it.
// Rounding to float drops 29 bits of y's significand; a float midpoint is the
// pattern 1 followed by 28 zeros. E*|y| is at most 2^5 = 32 units of y's last
// place, and one half unit more keeps RN53 of the true value off the midpoint
// itself (where the float tie rule would decide): 33 units on either side.
// The midpoints below a power of two sit in the binade below, as patterns of
// their own, so the asymmetric gap there needs nothing extra.
constexpr uint32_t kMarginUnits = 33;

bool RoundsSafely(double y) {
    const uint32_t dropped = static_cast<uint32_t>(BitsOf(y)) & 0x1fffffffu;
    return dropped - (0x10000000u - kMarginUnits) > 2 * kMarginUnits;
}

// sin, cos and tan of x from the polynomials of r: quadrant k turns (sin r,
// cos r) into (s, c), (c, -s), (-s, -c), (-c, s). Both polynomials are
// evaluated and picked by index, with the sign put in by bits: the quadrant
// of an angle is not predictable, a branch on it would be mispredicted half
// the time.
struct FastResult {
    double sin, cos, tan;
};

double WithSignBit(double y, uint64_t sign) { return DoubleFromBits(BitsOf(y) ^ sign); }

FastResult FromReduced(const Reduced& reduced) {
    const double r = reduced.r, r2 = r * r;
    const double polynomials[2] = {SinPolynomial(r, r2), CosPolynomial(r2)};
    const int odd = reduced.quadrant & 1;
    const double sinX = polynomials[odd], cosX = polynomials[odd ^ 1];
    const uint64_t sinSign = static_cast<uint64_t>(reduced.quadrant & 2) << 62;
    const uint64_t cosSign = static_cast<uint64_t>((reduced.quadrant + 1) & 2) << 62;
    const uint64_t tanSign = static_cast<uint64_t>(odd) << 63;
    return {WithSignBit(sinX, sinSign), WithSignBit(cosX, cosSign), WithSignBit(sinX / cosX, tanSign)};
}

// ---------------------------------------------------------------------------
// 4. Exact path.

enum class Function { Sin, Cos, Tan };

// Taylor series, nested: sin r = r(1 - r^2/(2*3)(1 - r^2/(4*5)(1 - ...))),
// cos r = 1 - r^2/(1*2)(1 - r^2/(3*4)(1 - ...)). For |r| <= pi/4 the first
// omitted terms, r^29/29! and r^30/30!, are below 2^-110 of the sum.
DoubleDouble SinSeries(DoubleDouble r) {
    const DoubleDouble r2 = Multiply(r, r);
    DoubleDouble p = {1.0, 0.0};
    for (int n = 13; n >= 1; --n)
        p = Add({1.0, 0.0}, Negate(Divide(Multiply(p, r2), static_cast<double>((2 * n) * (2 * n + 1)))));
    return Multiply(r, p);
}

DoubleDouble CosSeries(DoubleDouble r) {
    const DoubleDouble r2 = Multiply(r, r);
    DoubleDouble p = {1.0, 0.0};
    for (int n = 14; n >= 1; --n)
        p = Add({1.0, 0.0}, Negate(Divide(Multiply(p, r2), static_cast<double>((2 * n - 1) * (2 * n)))));
    return p;
}

DoubleDouble Exact(Function f, const ReducedExact& reduced) {
    const int q = reduced.quadrant;
    if (f == Function::Tan) {
        const DoubleDouble s = SinSeries(reduced.r), c = CosSeries(reduced.r);
        return (q & 1) ? Negate(Divide(c, s)) : Divide(s, c);
    }
    const bool sinOfR = (f == Function::Sin) == ((q & 1) == 0);
    const DoubleDouble y = sinOfR ? SinSeries(reduced.r) : CosSeries(reduced.r);
    const bool negate = (f == Function::Sin) ? (q & 2) != 0 : ((q + 1) & 2) != 0;
    return negate ? Negate(y) : y;
}

// RN24(RN53(y)) for y = hi + lo. Against the float midpoint m next to y:
// RN53(y) == m exactly when |y - m| is below half a unit in m's last place
// (y is never a midpoint plus exactly that half unit: sin, cos and tan of a
// nonzero float are irrational), and then the float tie goes to even;
// otherwise the side of m decides.
float RoundTwice(DoubleDouble y) {
    const bool negative = y.hi < 0;
    const double a = negative ? -y.hi : y.hi;
    const double tail = negative ? -y.lo : y.lo;
    const float f = static_cast<float>(a);
    const double fd = static_cast<double>(f);
    float result = f;
    if (fd != a) {
        const float g = FloatFromBits(a > fd ? BitsOf(f) + 1 : BitsOf(f) - 1);  // y lies between f and g
        const double m = (fd + static_cast<double>(g)) / 2;                        // exact
        const double d = (a - m) + tail;                                            // a - m exact
        const double halfUnit = DoubleFromBits(BitsOf(m) & 0x7ff0000000000000ull) * 0x1p-53;
        const float lower = f < g ? f : g, upper = f < g ? g : f;
        if (d < halfUnit && d > -halfUnit)
            result = (BitsOf(lower) & 1) ? upper : lower;
        else
            result = d > 0 ? upper : lower;
    }
    return negative ? -result : result;
}

float ExactlyRounded(Function f, uint32_t absBits) {
    return RoundTwice(Exact(f, ReduceExact(absBits)));
}

}  // namespace
}  // namespace kmx::float_trig

namespace kmx {

float FloatSin(float x) noexcept {
    using namespace float_trig;
    const uint32_t bits = BitsOf(x), absBits = bits & ~kFloatSign;
    if (absBits < kSinTanTiny) return x;
    if (absBits >= kFloatExponent) return NotFinite(x);
    const Reduced reduced = Reduce(absBits);
    const double y = FromReduced(reduced).sin;
    const float result = RoundsSafely(y) ? static_cast<float>(y) : ExactlyRounded(Function::Sin, absBits);
    return WithSignOf(result, bits);
}

float FloatCos(float x) noexcept {
    using namespace float_trig;
    const uint32_t absBits = BitsOf(x) & ~kFloatSign;
    if (absBits < kCosTiny) return 1.0f;
    if (absBits >= kFloatExponent) return NotFinite(x);
    const Reduced reduced = Reduce(absBits);
    const double y = FromReduced(reduced).cos;
    return RoundsSafely(y) ? static_cast<float>(y) : ExactlyRounded(Function::Cos, absBits);
}

float FloatTan(float x) noexcept {
    using namespace float_trig;
    const uint32_t bits = BitsOf(x), absBits = bits & ~kFloatSign;
    if (absBits < kSinTanTiny) return x;
    if (absBits >= kFloatExponent) return NotFinite(x);
    const Reduced reduced = Reduce(absBits);
    const double y = FromReduced(reduced).tan;
    const float result = RoundsSafely(y) ? static_cast<float>(y) : ExactlyRounded(Function::Tan, absBits);
    return WithSignOf(result, bits);
}

void FloatSinCos(float x, float* s, float* c) noexcept {
    using namespace float_trig;
    const uint32_t bits = BitsOf(x), absBits = bits & ~kFloatSign;
    if (absBits < kSinTanTiny || absBits >= kFloatExponent) {
        *s = FloatSin(x);
        *c = FloatCos(x);
        return;
    }
    const Reduced reduced = Reduce(absBits);
    const FastResult fast = FromReduced(reduced);
    const double sy = fast.sin, cy = fast.cos;
    const float sr = RoundsSafely(sy) ? static_cast<float>(sy) : ExactlyRounded(Function::Sin, absBits);
    *s = WithSignOf(sr, bits);
    *c = RoundsSafely(cy) ? static_cast<float>(cy) : ExactlyRounded(Function::Cos, absBits);
}

}  // namespace kmx
