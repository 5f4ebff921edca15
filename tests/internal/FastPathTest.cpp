// The fast paths against the reference: each of the library's objects that
// this machine can run and an object built from nothing but the scalar
// templates of matrix/operations/*.h, called the same way with the same random
// arguments, must answer with the same result code and the same bytes, NaNs
// included, and raise the same invalid, divide-by-zero and overflow flags.
//
// The arguments mix ordinary numbers with signed zeros, subnormals,
// infinities, NaNs with random payloads and raw random bit patterns, plus the
// degenerate shapes that send an operation down its failure path. A second
// run gives each call exactly one NaN among ordinary arguments, of random
// sign and payload, quiet or signalling; then even a NaN must come out with
// the reference's bits.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#  include <xmmintrin.h>
#endif

#include "Bits.h"
#include "KMatrixProcessor.h"
#include "object/KMatirxCpp.h"
#include "object/Paths.h"

namespace {

using namespace KX::MATH;
using KX::KReturn;
using kmx::Mat4;
using kmx::Precision;
using kmx::Quat;
using kmx::Vec4;
using kmtest::BitsOf;
using kmtest::FromBits;

// The scalar path's object: every operation on the reference templates, the
// operations built from others calling the reference ones too.
using ReferenceMatrix = KMatirxCpp<kmx::ScalarForms>;

// splitmix64: small, fast, and the same sequence everywhere. With loneNaNAt
// set, the draw of that number (counted in `drawn`) is a NaN and every other
// one ordinary.
struct Rng {
    uint64_t state;
    int loneNaNAt = -1;
    int drawn = 0;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// The fields of T's format.
template <class T>
struct Format;
template <>
struct Format<float> {
    static constexpr int kMantissa = 23, kBias = 127;
    static constexpr uint32_t kExponentMask = 0xFFu;
};
template <>
struct Format<double> {
    static constexpr int kMantissa = 52, kBias = 1023;
    static constexpr uint64_t kExponentMask = 0x7FFu;
};

// Mostly ordinary numbers of magnitude 2^-6 .. 2^7; one in sixteen special.
// In a lone-NaN draw: the one NaN, else ordinary numbers, zeros and ones.
template <class T>
T Value(Rng& rng) {
    using B = Format<T>;
    using U = BitsOf<T>;
    const uint64_t u = rng.Next();
    const U mantissa = static_cast<U>(u >> 8) & ((U{1} << B::kMantissa) - 1);
    const U sign = static_cast<U>((u >> 7) & 1) << (sizeof(U) * 8 - 1);
    unsigned kind = u & 127;
    const U infinity = B::kExponentMask << B::kMantissa;
    if (rng.loneNaNAt >= 0) {
        if (rng.drawn++ == rng.loneNaNAt) {  // quiet or signalling, never infinity
            const U payload = (mantissa & ((U{1} << (B::kMantissa - 1)) - 1)) | 1;
            const U quiet = static_cast<U>(u & 1) << (B::kMantissa - 1);
            return FromBits<T>(sign | infinity | quiet | payload);
        }
        if (kind < 8) kind = 6;  // +-1 instead of the specials: a zero column would make a second NaN
    }
    if (kind >= 8) {  // ordinary
        const int exponent = static_cast<int>((u >> 3) % 14) - 6;
        return FromBits<T>(sign | (static_cast<U>(B::kBias + exponent) << B::kMantissa) | mantissa);
    }
    switch (kind) {
        case 0: return FromBits<T>(sign);                                   // +0, -0
        case 1: return FromBits<T>(sign | (mantissa ? mantissa : 1));       // subnormal
        case 2: return FromBits<T>(sign | infinity);                        // +inf, -inf
        case 3: return FromBits<T>(sign | infinity | (U{1} << (B::kMantissa - 1)) | mantissa);  // quiet NaN
        case 4: return FromBits<T>(sign | (U{1} << B::kMantissa));          // smallest normal
        case 5: return FromBits<T>(sign | (infinity - 1));                  // largest finite
        case 6: return FromBits<T>(sign | (static_cast<U>(B::kBias) << B::kMantissa));  // +-1
        default: {  // any bit pattern at all
            U raw;
            const uint64_t r = rng.Next();
            std::memcpy(&raw, &r, sizeof raw);
            return FromBits<T>(raw);
        }
    }
}

// An angle: never the lone NaN. A NaN angle is a NaN cosine and sine and a
// negated sine side by side in the factor, which meet in one sum: NaNs of
// both signs, whose winner is open.
template <class T>
T Angle(Rng& rng) {
    const int loneNaNAt = rng.loneNaNAt;
    if (rng.drawn == loneNaNAt) rng.loneNaNAt = loneNaNAt + 1;  // this draw stays ordinary
    const T angle = Value<T>(rng);
    rng.loneNaNAt = loneNaNAt;
    return angle;
}

template <class T>
Mat4<T> Matrix(Rng& rng) {
    Mat4<T> m;
    for (T& e : m.e) e = Value<T>(rng);
    const bool loneNaN = rng.loneNaNAt >= 0;
    switch (rng.Next() & 31) {  // shapes with a zero or tiny determinant
        case 0: if (!loneNaN) for (int c = 0; c < 4; ++c) m.e[4 + c] = m.e[c]; break;       // rows 0, 1 equal
        case 1: if (!loneNaN) for (int c = 0; c < 4; ++c) m.e[12 + c] = m.e[8 + c]; break;  // rows 2, 3 equal
        case 2: case 3: case 4: case 5:  // the identity, but for the one NaN
            for (int i = 0; i < 16; ++i)
                if (!loneNaN || m.e[i] == m.e[i]) m.e[i] = Precision<T>::kIdentity.e[i];
            break;
        default: break;
    }
    return m;
}

template <class T>
Vec4<T> Vector(Rng& rng) {
    return {Value<T>(rng), Value<T>(rng), Value<T>(rng), Value<T>(rng)};
}

template <class T>
Quat<T> Quaternion(Rng& rng) {
    return {Value<T>(rng), Value<T>(rng), Value<T>(rng), Value<T>(rng)};
}

// An axis of length 1 or 0 now and then, so both tests of the axis are met.
template <class T>
Vec4<T> Axis(Rng& rng) {
    Vec4<T> a = Vector<T>(rng);
    switch (rng.Next() & 15) {
        case 0: a = {T{0.6}, T{0.8}, 0, a.w}; break;
        case 1: a = {0, 0, 0, a.w}; break;
        default: break;
    }
    return a;
}

// Eye, target and up, with now and then target on eye or up along the view.
template <class T>
struct View {
    Vec4<T> eye, target, up;
};

template <class T>
View<T> Camera(Rng& rng) {
    View<T> v{Vector<T>(rng), Vector<T>(rng), Vector<T>(rng)};
    switch (rng.Next() & 15) {
        case 0: v.target = v.eye; break;
        case 1: v.up = {v.target.x - v.eye.x, v.target.y - v.eye.y, v.target.z - v.eye.z, 0}; break;
        default: break;
    }
    return v;
}

constexpr int kSamples = 1 << 20;
constexpr int kLoneNaNSamples = 1 << 18;

struct Outcome {
    int mismatches = 0;        // a different code, or different bits of a number
    int otherNaNs = 0;         // NaN on both sides, but not the same NaN
    int flagMismatches = 0;    // other invalid, divide-by-zero or overflow flags
    int loneNaNMismatches = 0; // one NaN in: a different code or other bits out
    std::string first, firstFlags, firstLoneNaN;
};

// The flags of the contract; inexact, underflow (and x86's denormal) are not.
constexpr int kContractFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

std::string FlagNames(int flags) {
    std::string s;
    if (flags & FE_INVALID) s += " invalid";
    if (flags & FE_DIVBYZERO) s += " divide-by-zero";
    if (flags & FE_OVERFLOW) s += " overflow";
    return s.empty() ? " none" : s;
}

// The flags are read several million times. On x86 they are read from
// MXCSR and the x87 status word directly: MinGW's feclearexcept and
// fetestexcept execute CPUID on every call to ask for SSE, which costs about
// 2 us in a virtual machine and made this test take minutes under Wine. The
// exception bits sit at the same places in both registers and in FE_*.
#if defined(__i386__) || defined(__x86_64__)
static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08,
              "x86's exception bits");
void ClearFlags() {
    _mm_setcsr(_mm_getcsr() & ~0x3fu);
    asm volatile("fnclex");
}
int RaisedFlags() {
    uint16_t x87Status;
    asm volatile("fnstsw %0" : "=m"(x87Status));
    return static_cast<int>((_mm_getcsr() | x87Status) & kContractFlags);
}
#else
void ClearFlags() { std::feclearexcept(FE_ALL_EXCEPT); }
int RaisedFlags() { return std::fetestexcept(kContractFlags); }
#endif

// Calls and returns the code; `flags` gets the contract's flags it raised.
template <class Call, class Out>
KReturn CallWithFlags(const Call& call, KMatrix& object, Out* out, int& flags) {
    ClearFlags();
    const KReturn code = call(object, out);
    flags = RaisedFlags();
    return code;
}

template <class Out> struct ElementOf;
template <> struct ElementOf<KMat4F> { using T = float; };
template <> struct ElementOf<KVec4F> { using T = float; };
template <> struct ElementOf<KQuatF> { using T = float; };
template <> struct ElementOf<float> { using T = float; };
template <> struct ElementOf<KMat4D> { using T = double; };
template <> struct ElementOf<KVec4D> { using T = double; };
template <> struct ElementOf<KQuatD> { using T = double; };
template <> struct ElementOf<double> { using T = double; };

template <class Out>
std::string Hex(KReturn code, const Out& out) {
    std::string s = "code " + std::to_string(static_cast<int>(code)) + ", bytes";
    unsigned char bytes[sizeof(Out)];
    std::memcpy(bytes, &out, sizeof out);
    char buffer[4];
    for (size_t i = 0; i < sizeof out; ++i) {
        if (i % 4 == 0) s += ' ';
        std::snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
        s += buffer;
    }
    return s;
}

// Element by element: the same bits, or NaN on both sides. Which NaN comes
// out where two NaNs meet is the compiler's choice: x86 returns the first
// operand's NaN, and compilers treat + and * as commutative, so even two
// compilations of one scalar template can differ there. Those cases are
// counted apart; with one NaN in, the bits must agree.
template <class Out>
bool SameNumbers(const Out& a, const Out& b, bool& otherNaN) {
    using T = typename ElementOf<Out>::T;
    constexpr size_t n = sizeof(Out) / sizeof(T);
    T x[n], y[n];
    std::memcpy(x, &a, sizeof a);
    std::memcpy(y, &b, sizeof b);
    otherNaN = false;
    for (size_t i = 0; i < n; ++i) {
        if (std::memcmp(&x[i], &y[i], sizeof(T)) == 0) continue;
        if (x[i] != x[i] && y[i] != y[i]) {
            otherNaN = true;
            continue;
        }
        return false;
    }
    return true;
}

// draw(rng) takes the arguments and returns the call with them bound; it runs
// on both objects, and code, output and flags are compared.
template <class Out, class Draw>
Outcome Compare(KMatrix& fast, KMatrix& reference, Draw draw, int samples = kSamples,
                int loneNaNSamples = kLoneNaNSamples) {
    Outcome outcome;
    const auto sample = [&](int i, auto&& call, bool loneNaN) {
        Out a, b;
        std::memset(&a, 0xA5, sizeof a);  // the same sentinel, so "writes nothing" is compared too
        std::memset(&b, 0xA5, sizeof b);
        int flagsA = 0, flagsB = 0;
        const KReturn codeA = CallWithFlags(call, fast, &a, flagsA);
        const KReturn codeB = CallWithFlags(call, reference, &b, flagsB);
        const auto describe = [&] {
            return (loneNaN ? "lone-NaN sample " : "sample ") + std::to_string(i) +
                   "\n  fast:      " + Hex(codeA, a) + "\n  reference: " + Hex(codeB, b);
        };
        if (flagsA != flagsB && outcome.flagMismatches++ == 0)
            outcome.firstFlags = "flags fast" + FlagNames(flagsA) + ", reference" + FlagNames(flagsB) +
                                 "; " + describe();
        bool otherNaN = false;
        const bool same = codeA == codeB && SameNumbers(a, b, otherNaN);
        if (loneNaN) {
            if ((!same || otherNaN) && outcome.loneNaNMismatches++ == 0)
                outcome.firstLoneNaN = describe();
        } else if (!same) {
            if (outcome.mismatches++ == 0) outcome.first = describe();
        } else if (otherNaN) {
            ++outcome.otherNaNs;
        }
    };
    Rng rng{0x5EED0F4A57ull};
    for (int i = 0; i < samples; ++i) sample(i, draw(rng), false);
    // One NaN among the arguments: count what the call draws, then draw again
    // with the NaN at one of those places.
    for (int i = 0; i < loneNaNSamples; ++i) {
        Rng count = rng;
        count.loneNaNAt = 1 << 30;
        count.drawn = 0;
        draw(count);
        if (count.drawn == 0) break;  // nothing to make a NaN of
        rng.loneNaNAt = static_cast<int>(rng.Next() % static_cast<uint64_t>(count.drawn));
        rng.drawn = 0;
        sample(i, draw(rng), true);
        rng.loneNaNAt = -1;
    }
    return outcome;
}

struct Case {
    const char* name;
    std::function<Outcome(KMatrix&, KMatrix&)> run;
};

template <class Out, class Draw>
Case Op(const char* name, Draw draw) {
    return {name, [draw](KMatrix& fast, KMatrix& reference) {
                return Compare<Out>(fast, reference, draw);
            }};
}

using F = float;
using D = double;

const std::vector<Case>& AllCases() {
    // One row per operation: draw the arguments, then bind them to the call.
    static const std::vector<Case> cases = [] {
        std::vector<Case> c;
        c.push_back(Op<KMat4F>("AddMatricesF", [](Rng& r) { auto a = Matrix<F>(r); auto b = Matrix<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.AddMatricesF(a, b, o); }; }));
        c.push_back(Op<KMat4F>("SubtractMatricesF", [](Rng& r) { auto a = Matrix<F>(r); auto b = Matrix<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.SubtractMatricesF(a, b, o); }; }));
        c.push_back(Op<KMat4F>("MultiplyMatricesF", [](Rng& r) { auto a = Matrix<F>(r); auto b = Matrix<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MultiplyMatricesF(a, b, o); }; }));
        c.push_back(Op<KVec4F>("TransformVectorF", [](Rng& r) { auto a = Matrix<F>(r); auto v = Vector<F>(r); return [=](KMatrix& m, KVec4F* o) { return m.TransformVectorF(a, v, o); }; }));
        c.push_back(Op<KMat4F>("MatrixFromQuaternionF", [](Rng& r) { auto q = Quaternion<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MatrixFromQuaternionF(q, o); }; }));
        c.push_back(Op<KMat4F>("MultiplyByScalarF", [](Rng& r) { auto a = Matrix<F>(r); auto s = Value<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MultiplyByScalarF(a, s, o); }; }));
        c.push_back(Op<F>("ComputeDeterminantF", [](Rng& r) { auto a = Matrix<F>(r); return [=](KMatrix& m, F* o) { return m.ComputeDeterminantF(a, o); }; }));
        c.push_back(Op<KMat4F>("TransposeMatrixF", [](Rng& r) { auto a = Matrix<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.TransposeMatrixF(a, o); }; }));
        c.push_back(Op<KMat4F>("InvertMatrixF", [](Rng& r) { auto a = Matrix<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.InvertMatrixF(a, o); }; }));
        c.push_back(Op<KMat4F>("MakeIdentityF", [](Rng&) { return [](KMatrix& m, KMat4F* o) { return m.MakeIdentityF(o); }; }));
        c.push_back(Op<KQuatF>("ExtractRotationF", [](Rng& r) { auto a = Matrix<F>(r); return [=](KMatrix& m, KQuatF* o) { return m.ExtractRotationF(a, o); }; }));
        c.push_back(Op<KVec4F>("ExtractTranslationF", [](Rng& r) { auto a = Matrix<F>(r); return [=](KMatrix& m, KVec4F* o) { return m.ExtractTranslationF(a, o); }; }));
        c.push_back(Op<KVec4F>("ExtractScaleF", [](Rng& r) { auto a = Matrix<F>(r); return [=](KMatrix& m, KVec4F* o) { return m.ExtractScaleF(a, o); }; }));
        c.push_back(Op<KMat4F>("RotateXF", [](Rng& r) { auto a = Matrix<F>(r); auto t = Angle<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.RotateXF(a, t, o); }; }));
        c.push_back(Op<KMat4F>("RotateYF", [](Rng& r) { auto a = Matrix<F>(r); auto t = Angle<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.RotateYF(a, t, o); }; }));
        c.push_back(Op<KMat4F>("RotateZF", [](Rng& r) { auto a = Matrix<F>(r); auto t = Angle<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.RotateZF(a, t, o); }; }));
        c.push_back(Op<KMat4F>("MakeYawPitchRollF", [](Rng& r) { auto y = Angle<F>(r); auto p = Angle<F>(r); auto z = Angle<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MakeYawPitchRollF(y, p, z, o); }; }));
        c.push_back(Op<KMat4F>("MakeAxisAngleRotationF", [](Rng& r) { auto a = Axis<F>(r); auto t = Angle<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MakeAxisAngleRotationF(a, t, o); }; }));
        c.push_back(Op<KMat4F>("ApplyTranslationF", [](Rng& r) { auto a = Matrix<F>(r); auto v = Vector<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.ApplyTranslationF(a, v, o); }; }));
        c.push_back(Op<KMat4F>("ApplyScaleF", [](Rng& r) { auto a = Matrix<F>(r); auto v = Vector<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.ApplyScaleF(a, v, o); }; }));
        c.push_back(Op<KMat4F>("LerpMatricesF", [](Rng& r) { auto a = Matrix<F>(r); auto b = Matrix<F>(r); auto t = Value<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.LerpMatricesF(a, b, t, o); }; }));
        c.push_back(Op<KMat4F>("MakePerspectiveLHF", [](Rng& r) { auto f = Value<F>(r); auto a = Value<F>(r); auto n = Value<F>(r); auto z = Value<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MakePerspectiveLHF(f, a, n, z, o); }; }));
        c.push_back(Op<KMat4F>("MakeLookAtLHF", [](Rng& r) { auto v = Camera<F>(r); return [=](KMatrix& m, KMat4F* o) { return m.MakeLookAtLHF(v.eye, v.target, v.up, o); }; }));

        c.push_back(Op<KMat4D>("AddMatricesD", [](Rng& r) { auto a = Matrix<D>(r); auto b = Matrix<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.AddMatricesD(a, b, o); }; }));
        c.push_back(Op<KMat4D>("SubtractMatricesD", [](Rng& r) { auto a = Matrix<D>(r); auto b = Matrix<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.SubtractMatricesD(a, b, o); }; }));
        c.push_back(Op<KMat4D>("MultiplyMatricesD", [](Rng& r) { auto a = Matrix<D>(r); auto b = Matrix<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MultiplyMatricesD(a, b, o); }; }));
        c.push_back(Op<KVec4D>("TransformVectorD", [](Rng& r) { auto a = Matrix<D>(r); auto v = Vector<D>(r); return [=](KMatrix& m, KVec4D* o) { return m.TransformVectorD(a, v, o); }; }));
        c.push_back(Op<KMat4D>("MatrixFromQuaternionD", [](Rng& r) { auto q = Quaternion<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MatrixFromQuaternionD(q, o); }; }));
        c.push_back(Op<KMat4D>("MultiplyByScalarD", [](Rng& r) { auto a = Matrix<D>(r); auto s = Value<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MultiplyByScalarD(a, s, o); }; }));
        c.push_back(Op<D>("ComputeDeterminantD", [](Rng& r) { auto a = Matrix<D>(r); return [=](KMatrix& m, D* o) { return m.ComputeDeterminantD(a, o); }; }));
        c.push_back(Op<KMat4D>("TransposeMatrixD", [](Rng& r) { auto a = Matrix<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.TransposeMatrixD(a, o); }; }));
        c.push_back(Op<KMat4D>("InvertMatrixD", [](Rng& r) { auto a = Matrix<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.InvertMatrixD(a, o); }; }));
        c.push_back(Op<KMat4D>("MakeIdentityD", [](Rng&) { return [](KMatrix& m, KMat4D* o) { return m.MakeIdentityD(o); }; }));
        c.push_back(Op<KQuatD>("ExtractRotationD", [](Rng& r) { auto a = Matrix<D>(r); return [=](KMatrix& m, KQuatD* o) { return m.ExtractRotationD(a, o); }; }));
        c.push_back(Op<KVec4D>("ExtractTranslationD", [](Rng& r) { auto a = Matrix<D>(r); return [=](KMatrix& m, KVec4D* o) { return m.ExtractTranslationD(a, o); }; }));
        c.push_back(Op<KVec4D>("ExtractScaleD", [](Rng& r) { auto a = Matrix<D>(r); return [=](KMatrix& m, KVec4D* o) { return m.ExtractScaleD(a, o); }; }));
        c.push_back(Op<KMat4D>("RotateXD", [](Rng& r) { auto a = Matrix<D>(r); auto t = Angle<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.RotateXD(a, t, o); }; }));
        c.push_back(Op<KMat4D>("RotateYD", [](Rng& r) { auto a = Matrix<D>(r); auto t = Angle<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.RotateYD(a, t, o); }; }));
        c.push_back(Op<KMat4D>("RotateZD", [](Rng& r) { auto a = Matrix<D>(r); auto t = Angle<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.RotateZD(a, t, o); }; }));
        c.push_back(Op<KMat4D>("MakeYawPitchRollD", [](Rng& r) { auto y = Angle<D>(r); auto p = Angle<D>(r); auto z = Angle<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MakeYawPitchRollD(y, p, z, o); }; }));
        c.push_back(Op<KMat4D>("MakeAxisAngleRotationD", [](Rng& r) { auto a = Axis<D>(r); auto t = Angle<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MakeAxisAngleRotationD(a, t, o); }; }));
        c.push_back(Op<KMat4D>("ApplyTranslationD", [](Rng& r) { auto a = Matrix<D>(r); auto v = Vector<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.ApplyTranslationD(a, v, o); }; }));
        c.push_back(Op<KMat4D>("ApplyScaleD", [](Rng& r) { auto a = Matrix<D>(r); auto v = Vector<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.ApplyScaleD(a, v, o); }; }));
        c.push_back(Op<KMat4D>("LerpMatricesD", [](Rng& r) { auto a = Matrix<D>(r); auto b = Matrix<D>(r); auto t = Value<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.LerpMatricesD(a, b, t, o); }; }));
        c.push_back(Op<KMat4D>("MakePerspectiveLHD", [](Rng& r) { auto f = Value<D>(r); auto a = Value<D>(r); auto n = Value<D>(r); auto z = Value<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MakePerspectiveLHD(f, a, n, z, o); }; }));
        c.push_back(Op<KMat4D>("MakeLookAtLHD", [](Rng& r) { auto v = Camera<D>(r); return [=](KMatrix& m, KMat4D* o) { return m.MakeLookAtLHD(v.eye, v.target, v.up, o); }; }));
        return c;
    }();
    return cases;
}

// The library's objects this machine runs: SSE2 (or the scalar build) always,
// AVX where the factory would choose it.
struct Path {
    const char* name;
    KMatrix* (*create)();
};

void PrintTo(const Path& path, std::ostream* os) { *os << path.name; }

std::vector<Path> MachinePaths() {
    std::vector<Path> paths{{"Sse2", []() { return kmx::CreateObject(kmx::Path::kDefault); }}};
#if KMATRIX_AVX
    if (KX::MATH::FactoryChoosesAvx()) paths.push_back({"Avx", []() { return kmx::CreateObject(kmx::Path::kAvx); }});
#endif
    return paths;
}

class FastPath : public testing::TestWithParam<std::tuple<Path, size_t>> {};

TEST_P(FastPath, SameBitsAsTheReference) {
    // Without fast paths (not x86, or KMATRIX_SCALAR_ONLY) the library's
    // members are the scalar templates themselves: nothing to compare.
    if (!KMATRIX_SSE2) GTEST_SKIP() << "this build has no fast paths";
    const Path& path = std::get<0>(GetParam());
    const Case& c = AllCases()[std::get<1>(GetParam())];
    KMatrix* library = path.create();
    ASSERT_NE(library, nullptr);
    KMatrix* reference = ReferenceMatrix::Create();
    ASSERT_NE(reference, nullptr);
    const Outcome outcome = c.run(*library, *reference);
    library->ReleaseReference();
    reference->ReleaseReference();
    RecordProperty("OtherNaNs", outcome.otherNaNs);
    EXPECT_EQ(outcome.mismatches, 0) << path.name << " " << c.name << ": " << outcome.mismatches << " of "
                                     << kSamples << " differ; first " << outcome.first;
    EXPECT_EQ(outcome.flagMismatches, 0) << path.name << " " << c.name << ": " << outcome.flagMismatches
                                         << " calls raise other flags; first " << outcome.firstFlags;
    EXPECT_EQ(outcome.loneNaNMismatches, 0) << path.name << " " << c.name << ": " << outcome.loneNaNMismatches
                                            << " of " << kLoneNaNSamples << " with one NaN differ; first "
                                            << outcome.firstLoneNaN;
}

#if defined(__i386__) || defined(__x86_64__)
// Yaw-pitch-roll's fast form leaves its products' zero terms out, which
// gives the products' bits in the default environment; every member computes
// in that one, so in any other mode, or with FTZ or DAZ, the fast form must
// still give the reference's bits and flags.
TEST(FastPathEnvironment, YawPitchRollInOtherModes) {
    if (!KMATRIX_SSE2) GTEST_SKIP() << "this build has no fast paths";
    constexpr unsigned kControl = 0xe040;  // rounding, FTZ, DAZ
    const struct {
        const char* name;
        unsigned bits;
    } modes[] = {{"down", 0x2000}, {"up", 0x4000}, {"toward zero", 0x6000}, {"FTZ", 0x8000},
                 {"DAZ", 0x0040}, {"FTZ and DAZ", 0x8040}, {"down, FTZ and DAZ", 0xa040}};
    for (const Path& path : MachinePaths()) {
        KMatrix* library = path.create();
        KMatrix* reference = ReferenceMatrix::Create();
        ASSERT_NE(library, nullptr);
        ASSERT_NE(reference, nullptr);
        for (const auto& mode : modes) {
            const unsigned bits = mode.bits;
            const Outcome outcome = Compare<KMat4F>(*library, *reference, [bits](Rng& r) {
                auto y = Angle<float>(r);
                auto p = Angle<float>(r);
                auto z = Angle<float>(r);
                return [=](KMatrix& m, KMat4F* o) {
                    const unsigned before = _mm_getcsr();
                    _mm_setcsr((before & ~kControl) | bits);
                    const KReturn code = m.MakeYawPitchRollF(y, p, z, o);
                    _mm_setcsr((_mm_getcsr() & ~kControl) | (before & kControl));  // the call's flags stay
                    return code;
                };
            }, kSamples / 16, kLoneNaNSamples / 16);
            EXPECT_EQ(outcome.mismatches + outcome.loneNaNMismatches, 0)
                << path.name << ", " << mode.name << ": first " << outcome.first << outcome.firstLoneNaN;
            EXPECT_EQ(outcome.flagMismatches, 0) << path.name << ", " << mode.name << ": first " << outcome.firstFlags;
        }
        library->ReleaseReference();
        reference->ReleaseReference();
    }
}
#endif

// The forms vectorised across elements (object/StreamPaths.h), through each
// object's stream interface, against the scalar path's object streaming the
// same arguments: groups of lanes and the elements left over, ordinary,
// degenerate and hostile arguments mixed in one call (for the look-at,
// failing views among the others) and one NaN among ordinary numbers, in
// calls of every length up to two groups and one long one. The code, every
// byte and the flags of each call must agree: a NaN determinant goes to the
// one inverse for it that every form calls.
KX::MATH::KMatrixStream* StreamOf(KMatrix& object) {
    void* stream = nullptr;
    return object.QueryInterfaceById(KX::kIdMatrixStream, &stream) == KX::SUCCESS
               ? static_cast<KX::MATH::KMatrixStream*>(stream)
               : nullptr;
}

struct StreamCase {
    const char* name;
    // Fills element i of the inputs with rng; calls the stream form on count
    // elements of them into out, with results.
    std::function<void(Rng&, size_t i)> draw;
    std::function<KReturn(KX::MATH::KMatrixStream&, uint32_t count, KReturn* results, unsigned char* out)> call;
    size_t outSize;
    // 0: every byte must agree. Otherwise the size of the output's numbers:
    // where several NaNs meet, which one comes out is the compiler's choice
    // in the reference, so two NaNs agree, but for the lone NaN, whose bits
    // must come out as they went in.
    size_t nanMeetsNaN = 0;
};

bool SameOutputs(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, size_t numberSize) {
    if (a == b) return true;
    if (numberSize == 0) return false;
    const auto isNaN = [numberSize](const unsigned char* p) {
        if (numberSize == sizeof(float)) {
            float x;
            std::memcpy(&x, p, sizeof x);
            return x != x;
        }
        double x;
        std::memcpy(&x, p, sizeof x);
        return x != x;
    };
    for (size_t k = 0; k < a.size(); k += numberSize)
        if (std::memcmp(&a[k], &b[k], numberSize) != 0 && !(isNaN(&a[k]) && isNaN(&b[k]))) return false;
    return true;
}

TEST(FastPathStreams, VectorisedFormsGiveTheReferenceBits) {
    if (!KMATRIX_SSE2) GTEST_SKIP() << "this build has no fast paths";
    constexpr size_t kMaxCount = 1023;
    std::vector<KMat4F> matricesF(kMaxCount);
    std::vector<KMat4D> matricesD(kMaxCount);
    std::vector<View<float>> viewsF(kMaxCount);
    std::vector<View<double>> viewsD(kMaxCount);
    // The eye, target and up of element i side by side, a record of three
    // vectors, so that each argument's stride is the record's.
    const auto lookAt = [](auto& views, auto stream) {
        return [&views, stream](KX::MATH::KMatrixStream& s, uint32_t n, KReturn* results, unsigned char* out) {
            using M = std::remove_pointer_t<decltype(&views[0].eye)>;
            using Mat = typename KX::MATH::KPrecision<KX::MATH::KScalarOf<M>>::Mat;
            const uint32_t stride = sizeof views[0];
            return (s.*stream)(&views[0].eye, stride, &views[0].target, stride, &views[0].up, stride,
                               reinterpret_cast<Mat*>(out), sizeof(Mat), n, results);
        };
    };
    const StreamCase cases[] = {
        {"InvertMatrixF", [&](Rng& r, size_t i) { matricesF[i] = Matrix<float>(r); },
         [&](KX::MATH::KMatrixStream& s, uint32_t n, KReturn* results, unsigned char* out) {
             return s.InvertMatrixF(matricesF.data(), sizeof(KMat4F), reinterpret_cast<KMat4F*>(out), sizeof(KMat4F),
                                    n, results);
         },
         sizeof(KMat4F)},
        {"InvertMatrixD", [&](Rng& r, size_t i) { matricesD[i] = Matrix<double>(r); },
         [&](KX::MATH::KMatrixStream& s, uint32_t n, KReturn* results, unsigned char* out) {
             return s.InvertMatrixD(matricesD.data(), sizeof(KMat4D), reinterpret_cast<KMat4D*>(out), sizeof(KMat4D),
                                    n, results);
         },
         sizeof(KMat4D)},
        {"ComputeDeterminantF", [&](Rng& r, size_t i) { matricesF[i] = Matrix<float>(r); },
         [&](KX::MATH::KMatrixStream& s, uint32_t n, KReturn*, unsigned char* out) {
             return s.ComputeDeterminantF(matricesF.data(), sizeof(KMat4F), reinterpret_cast<float*>(out),
                                          sizeof(float), n);
         },
         sizeof(float), sizeof(float)},
        {"ComputeDeterminantD", [&](Rng& r, size_t i) { matricesD[i] = Matrix<double>(r); },
         [&](KX::MATH::KMatrixStream& s, uint32_t n, KReturn*, unsigned char* out) {
             return s.ComputeDeterminantD(matricesD.data(), sizeof(KMat4D), reinterpret_cast<double*>(out),
                                          sizeof(double), n);
         },
         sizeof(double), sizeof(double)},
        {"MakeLookAtLHF", [&](Rng& r, size_t i) { viewsF[i] = Camera<float>(r); },
         lookAt(viewsF, &KX::MATH::KMatrixStream::MakeLookAtLHF), sizeof(KMat4F), sizeof(float)},
        {"MakeLookAtLHD", [&](Rng& r, size_t i) { viewsD[i] = Camera<double>(r); },
         lookAt(viewsD, &KX::MATH::KMatrixStream::MakeLookAtLHD), sizeof(KMat4D), sizeof(double)},
    };
    const uint32_t counts[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, kMaxCount};
    for (const Path& path : MachinePaths()) {
        KMatrix* library = path.create();
        KMatrix* reference = ReferenceMatrix::Create();
        ASSERT_NE(library, nullptr);
        ASSERT_NE(reference, nullptr);
        KX::MATH::KMatrixStream* fast = StreamOf(*library);
        KX::MATH::KMatrixStream* slow = StreamOf(*reference);
        ASSERT_TRUE(fast && slow);
        for (const StreamCase& c : cases) {
            Rng rng{0x57AEA11ull};
            int mismatches = 0;
            std::string first;
            for (int call = 0; call < 2000; ++call) {
                const uint32_t n = counts[call % (sizeof counts / sizeof counts[0])];
                const bool loneNaN = call % 3 == 2;  // each element one NaN among ordinary numbers
                for (uint32_t i = 0; i < n; ++i) {
                    if (loneNaN) {
                        Rng count = rng;
                        count.loneNaNAt = 1 << 30;
                        count.drawn = 0;
                        c.draw(count, i);
                        rng.loneNaNAt = static_cast<int>(rng.Next() % static_cast<uint64_t>(count.drawn));
                        rng.drawn = 0;
                    }
                    c.draw(rng, i);
                    rng.loneNaNAt = -1;
                }
                std::vector<unsigned char> a(n * c.outSize, 0xA5), b(n * c.outSize, 0xA5);
                std::vector<KReturn> ra(n), rb(n);
                int flagsA = 0, flagsB = 0;
                ClearFlags();
                const KReturn codeA = c.call(*fast, n, ra.data(), a.data());
                flagsA = RaisedFlags();
                ClearFlags();
                const KReturn codeB = c.call(*slow, n, rb.data(), b.data());
                flagsB = RaisedFlags();
                const bool same = SameOutputs(a, b, loneNaN ? 0 : c.nanMeetsNaN);
                if (codeA != codeB || !same || ra != rb || flagsA != flagsB) {
                    if (mismatches++ == 0)
                        first = "call " + std::to_string(call) + " of " + std::to_string(n) + ": code " +
                                std::to_string(codeA) + " against " + std::to_string(codeB) + ", flags" +
                                FlagNames(flagsA) + " against" + FlagNames(flagsB) +
                                (!same ? ", other bytes" : "") + (ra != rb ? ", other results" : "");
                }
            }
            EXPECT_EQ(mismatches, 0) << path.name << " " << c.name << ": first " << first;
        }
        fast->ReleaseReference();
        slow->ReleaseReference();
        library->ReleaseReference();
        reference->ReleaseReference();
    }
}

// The look-at's lanes that fail go on with zeros: a failing view whose other
// vectors would raise a flag past the single form's stop (an infinite up
// times the zero direction of a target on the eye; an eye beside an up along
// the view) raises nothing, wherever it sits in a group of ordinary views.
template <class T>
void CheckFailingLookAtLanes(KX::MATH::KMatrixStream& fast, KX::MATH::KMatrixStream& slow, const char* path) {
    using M = Mat4<T>;
    const T inf = std::numeric_limits<T>::infinity(), nan = std::numeric_limits<T>::quiet_NaN();
    const View<T> ordinary{{1, 2, 3, 0}, {4, -5, 6, 0}, {0, 1, 0, 0}};
    const View<T> failing[] = {
        {{1, 2, 3, 0}, {1, 2, 3, 0}, {inf, nan, -inf, 0}},   // target on eye: the direction fails
        {{-inf, 2, 3, 0}, {4, -5, 6, 0}, {0, 1, 0, 0}},      // an infinite direction fails
        {{1, 2, 3, 0}, {1, 2, 7, 0}, {0, 0, -1, 0}},         // up along the view: the right axis fails
    };
    constexpr uint32_t kCount = 17;  // two groups of eight and one left over
    for (const View<T>& bad : failing) {
        for (uint32_t at = 0; at < kCount; ++at) {
            std::vector<View<T>> views(kCount, ordinary);
            views[at] = bad;
            std::vector<M> a(kCount), b(kCount);
            std::vector<KReturn> ra(kCount), rb(kCount);
            const auto call = [&](KX::MATH::KMatrixStream& s, M* out, KReturn* results) {
                const uint32_t stride = sizeof(View<T>);
                if constexpr (sizeof(T) == sizeof(float))
                    return s.MakeLookAtLHF(&views[0].eye, stride, &views[0].target, stride, &views[0].up, stride, out,
                                           sizeof(M), kCount, results);
                else
                    return s.MakeLookAtLHD(&views[0].eye, stride, &views[0].target, stride, &views[0].up, stride, out,
                                           sizeof(M), kCount, results);
            };
            ClearFlags();
            const KReturn codeA = call(fast, a.data(), ra.data());
            const int flagsA = RaisedFlags();
            ClearFlags();
            const KReturn codeB = call(slow, b.data(), rb.data());
            const int flagsB = RaisedFlags();
            SCOPED_TRACE(std::string(path) + ", failing view " + std::to_string(&bad - failing) + " at element " +
                         std::to_string(at));
            EXPECT_EQ(codeA, KX::FAILURE);
            EXPECT_EQ(codeA, codeB);
            EXPECT_EQ(ra, rb);
            EXPECT_EQ(std::memcmp(a.data(), b.data(), kCount * sizeof(M)), 0);
            EXPECT_EQ(flagsA, flagsB) << FlagNames(flagsA) << " against" << FlagNames(flagsB);
        }
    }
}

TEST(FastPathStreams, FailingLookAtLanesRaiseNothing) {
    if (!KMATRIX_SSE2) GTEST_SKIP() << "this build has no fast paths";
    for (const Path& path : MachinePaths()) {
        KMatrix* library = path.create();
        KMatrix* reference = ReferenceMatrix::Create();
        ASSERT_NE(library, nullptr);
        ASSERT_NE(reference, nullptr);
        KX::MATH::KMatrixStream* fast = StreamOf(*library);
        KX::MATH::KMatrixStream* slow = StreamOf(*reference);
        ASSERT_TRUE(fast && slow);
        CheckFailingLookAtLanes<float>(*fast, *slow, path.name);
        CheckFailingLookAtLanes<double>(*fast, *slow, path.name);
        fast->ReleaseReference();
        slow->ReleaseReference();
        library->ReleaseReference();
        reference->ReleaseReference();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FastPath,
                         testing::Combine(testing::ValuesIn(MachinePaths()), testing::Range<size_t>(0, 46)),
                         [](const testing::TestParamInfo<FastPath::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    AllCases()[std::get<1>(info.param)].name;
                         });

}  // namespace
