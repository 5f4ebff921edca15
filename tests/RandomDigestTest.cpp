// Every operation on many random arguments, reduced to one 64-bit digest of
// its result codes and output bits, against the digest that x86-64 Linux
// gives. The hand-made tables show why a value is right; this shows that a
// build on another processor, compiler or C runtime gives the same bits over
// a wide sweep of ordinary and hostile input.
//
// NaN outputs enter the digest as one canonical NaN: that a result is NaN is
// the library's, but its sign and payload follow the processor's rules (x86
// produces a negative default NaN, aarch64 a positive one).
//
// Rows marked trig have outputs that come out of the C runtime's sin, cos or
// tan. Where that runtime is not glibc (KMATRIX_TRIG_ULPS above 0) their last
// bits may differ and the rows are skipped; the Trig* suites bound them.
//
// A digest that fails prints the one it got. Update the table only for a
// deliberate change of the arithmetic, from an x86-64 Linux build.
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Bits.h"
#include "LibraryHost.h"
#include "Operations.h"

namespace kmtest {
namespace {

constexpr int kSamples = 1 << 14;

// Scalars by bit pattern, so that every build draws the same arguments.
class Draw {
public:
    uint64_t Bits64() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

    // An argument set is ordinary (every value finite, between 2^-8 and 8 in
    // magnitude) three times in four; otherwise each value is now and then
    // a wide magnitude, a signed zero, a subnormal, an infinity, a NaN with
    // a random payload or raw random bits.
    void StartSample() { hostile_ = (Bits64() & 3) == 0; }

    template <class S>
    S Value() {
        const uint64_t r = Bits64();
        const unsigned kind = hostile_ ? static_cast<unsigned>(r >> 60) : 0;
        return kind < 10 ? Finite<S>(r, 8) : kind == 10 ? Finite<S>(r, 40) : Special<S>(kind, r);
    }

private:
    // Sign, exponent within [-span, 3) and mantissa from r.
    template <class S>
    static S Finite(uint64_t r, int span) {
        const int exponent = static_cast<int>((r >> 32) % static_cast<uint64_t>(span + 3)) - span;
        if constexpr (sizeof(S) == 4) {
            const uint32_t bits = static_cast<uint32_t>((r >> 59) & 1) << 31 |
                                  static_cast<uint32_t>(exponent + 127) << 23 |
                                  static_cast<uint32_t>(r & 0x7fffff);
            return FloatFromBits(bits);
        } else {
            const uint64_t bits = ((r >> 59) & 1) << 63 | static_cast<uint64_t>(exponent + 1023) << 52 |
                                  ((r & 0xffffffffull) << 20 | ((r >> 32) & 0xfffff));
            return DoubleFromBits(bits);
        }
    }

    template <class S>
    static S Special(unsigned kind, uint64_t r) {
        using U = std::conditional_t<sizeof(S) == 4, uint32_t, uint64_t>;
        constexpr int kBits = 8 * sizeof(S);
        constexpr int kMantissa = sizeof(S) == 4 ? 23 : 52;
        const U sign = static_cast<U>(r & 1) << (kBits - 1);
        const U exponentAllOnes = (~U{0} >> 1) & ~((U{1} << kMantissa) - 1);
        const U mantissa = static_cast<U>(r >> 8) & ((U{1} << kMantissa) - 1);
        U bits;
        switch (kind) {
            case 11: bits = sign; break;                                        // ±0
            case 12: bits = sign | (mantissa | 1); break;                      // subnormal
            case 13: bits = sign | exponentAllOnes; break;                     // ±infinity
            case 14: bits = sign | exponentAllOnes | (mantissa | 1); break;    // NaN
            default: bits = static_cast<U>(r * 0x9e3779b97f4a7c15ull); break;  // raw
        }
        S x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }

    uint64_t state_ = 0x2545f4914f6cdd1dull;
    bool hostile_ = false;
};

template <class S> struct Canonical;
template <> struct Canonical<float> { static uint32_t Of(float x) { return x != x ? 0x7fc00000u : Bits(x); } };
template <> struct Canonical<double> { static uint64_t Of(double x) { return x != x ? 0x7ff8000000000000ull : Bits(x); } };

// FNV-1a over the result code and the output's elements, NaN canonical.
class Digest {
public:
    template <class S, class Out>
    void Add(KX::KReturn code, const Out& out) {
        Bytes(static_cast<uint32_t>(code));
        S elements[sizeof(Out) / sizeof(S)];
        std::memcpy(elements, &out, sizeof out);
        for (S x : elements) Bytes(Canonical<S>::Of(x));
    }
    uint64_t value() const { return hash_; }

private:
    template <class T>
    void Bytes(T value) {
        for (size_t i = 0; i < sizeof value; ++i) {
            hash_ ^= static_cast<unsigned char>(value >> (8 * i));
            hash_ *= 0x100000001b3ull;
        }
    }
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

template <class S>
typename Operations<S>::M RandomMatrix(Draw& d) {
    typename Operations<S>::M m;
    for (S& x : m.e) x = d.Value<S>();
    return m;
}

template <class S>
typename Operations<S>::V RandomVector(Draw& d) {
    return {d.Value<S>(), d.Value<S>(), d.Value<S>(), d.Value<S>()};
}

// One operation of one precision over kSamples argument sets. The output
// starts as the same sentinel each time, so an output left unwritten counts.
template <class S, class Out, class Call>
uint64_t Sweep(KMatrix& km, Call call) {
    Draw draw;
    Digest digest;
    for (int i = 0; i < kSamples; ++i) {
        draw.StartSample();
        Out out;
        std::memset(&out, 0xa5, sizeof out);
        const KX::KReturn code = call(km, draw, &out);
        digest.Add<S>(code, out);
    }
    return digest.value();
}

template <class S>
using SweepFn = uint64_t (*)(KMatrix&);

// The 23 operations of a precision, as sweeps.
template <class S>
struct Sweeps {
    using Ops = Operations<S>;
    using M = typename Ops::M;
    using V = typename Ops::V;
    using Q = typename Ops::Q;

    static uint64_t Add(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d), b = RandomMatrix<S>(d); return (m.*Ops::Add)(a, b, o); }); }
    static uint64_t Subtract(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d), b = RandomMatrix<S>(d); return (m.*Ops::Subtract)(a, b, o); }); }
    static uint64_t Multiply(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d), b = RandomMatrix<S>(d); return (m.*Ops::Multiply)(a, b, o); }); }
    static uint64_t Transform(KMatrix& k) { return Sweep<S, V>(k, [](KMatrix& m, Draw& d, V* o) { const M a = RandomMatrix<S>(d); const V v = RandomVector<S>(d); return (m.*Ops::Transform)(a, v, o); }); }
    static uint64_t FromQuaternion(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const V v = RandomVector<S>(d); return (m.*Ops::FromQuaternion)(Q{v.x, v.y, v.z, v.w}, o); }); }
    static uint64_t Scale(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); const S s = d.Value<S>(); return (m.*Ops::Scale)(a, s, o); }); }
    static uint64_t Determinant(KMatrix& k) { return Sweep<S, S>(k, [](KMatrix& m, Draw& d, S* o) { const M a = RandomMatrix<S>(d); return (m.*Ops::Determinant)(a, o); }); }
    static uint64_t Transpose(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); return (m.*Ops::Transpose)(a, o); }); }
    static uint64_t Invert(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); return (m.*Ops::Invert)(a, o); }); }
    static uint64_t Identity(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw&, M* o) { return (m.*Ops::Identity)(o); }); }
    static uint64_t ExtractRotation(KMatrix& k) { return Sweep<S, Q>(k, [](KMatrix& m, Draw& d, Q* o) { const M a = RandomMatrix<S>(d); return (m.*Ops::ExtractRotation)(a, o); }); }
    static uint64_t ExtractTranslation(KMatrix& k) { return Sweep<S, V>(k, [](KMatrix& m, Draw& d, V* o) { const M a = RandomMatrix<S>(d); return (m.*Ops::ExtractTranslation)(a, o); }); }
    static uint64_t ExtractScale(KMatrix& k) { return Sweep<S, V>(k, [](KMatrix& m, Draw& d, V* o) { const M a = RandomMatrix<S>(d); return (m.*Ops::ExtractScale)(a, o); }); }
    static uint64_t RotateX(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); const S t = d.Value<S>(); return (m.*Ops::RotateX)(a, t, o); }); }
    static uint64_t RotateY(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); const S t = d.Value<S>(); return (m.*Ops::RotateY)(a, t, o); }); }
    static uint64_t RotateZ(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); const S t = d.Value<S>(); return (m.*Ops::RotateZ)(a, t, o); }); }
    static uint64_t YawPitchRoll(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const S y = d.Value<S>(), p = d.Value<S>(), r = d.Value<S>(); return (m.*Ops::YawPitchRoll)(y, p, r, o); }); }
    static uint64_t AxisAngle(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const V a = RandomVector<S>(d); const S t = d.Value<S>(); return (m.*Ops::AxisAngle)(a, t, o); }); }
    static uint64_t Translate(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); const V v = RandomVector<S>(d); return (m.*Ops::Translate)(a, v, o); }); }
    static uint64_t ApplyScale(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d); const V v = RandomVector<S>(d); return (m.*Ops::ApplyScale)(a, v, o); }); }
    static uint64_t Lerp(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const M a = RandomMatrix<S>(d), b = RandomMatrix<S>(d); const S t = d.Value<S>(); return (m.*Ops::Lerp)(a, b, t, o); }); }
    static uint64_t Perspective(KMatrix& k) { return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) { const S f = d.Value<S>(), a = d.Value<S>(), n = d.Value<S>(), z = d.Value<S>(); return (m.*Ops::Perspective)(f, a, n, z, o); }); }
    // Now and then the target on the eye, or up along the view direction.
    static uint64_t LookAt(KMatrix& k) {
        return Sweep<S, M>(k, [](KMatrix& m, Draw& d, M* o) {
            const V eye = RandomVector<S>(d);
            V target = RandomVector<S>(d), up = RandomVector<S>(d);
            switch (d.Bits64() & 15) {
                case 0: target = eye; break;
                case 1: up = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0}; break;
                default: break;
            }
            return (m.*Ops::LookAt)(eye, target, up, o);
        });
    }
};

struct Row {
    const char* name;
    uint64_t (*sweep)(KMatrix&);
    bool trig;
    uint64_t expected;
};

using F = Sweeps<float>;
using D = Sweeps<double>;

const Row kRows[] = {
    {"AddMatricesF", F::Add, false, 0x9def26b2a8c96a96},
    {"SubtractMatricesF", F::Subtract, false, 0x5b0bfa4aa90e58ec},
    {"MultiplyMatricesF", F::Multiply, false, 0x0f014156e3a1cbf3},
    {"TransformVectorF", F::Transform, false, 0xdf2be450b062c8af},
    {"MatrixFromQuaternionF", F::FromQuaternion, false, 0x50cccaed11edb0cc},
    {"MultiplyByScalarF", F::Scale, false, 0x01bf5eab9e7ed1f7},
    {"ComputeDeterminantF", F::Determinant, false, 0x2ff63732410eeebb},
    {"TransposeMatrixF", F::Transpose, false, 0x84412dd25351b558},
    {"InvertMatrixF", F::Invert, false, 0xedcd77142e284e36},
    {"MakeIdentityF", F::Identity, false, 0x9141d09e04d72325},
    {"ExtractRotationF", F::ExtractRotation, false, 0x7b9a2810ae6da680},
    {"ExtractTranslationF", F::ExtractTranslation, false, 0x6c590dc1e5bcee8d},
    {"ExtractScaleF", F::ExtractScale, false, 0x6ef15d91fb3d238d},
    {"RotateXF", F::RotateX, true, 0x928a2d8e73fd9515},
    {"RotateYF", F::RotateY, true, 0xc8c13b4dc9dd6044},
    {"RotateZF", F::RotateZ, true, 0x9c7f26065ca1804d},
    {"MakeYawPitchRollF", F::YawPitchRoll, true, 0xb16760b4c1b9e014},
    {"MakeAxisAngleRotationF", F::AxisAngle, true, 0x82b230b46e9c69c6},
    {"ApplyTranslationF", F::Translate, false, 0x471857cea5d3a497},
    {"ApplyScaleF", F::ApplyScale, false, 0x10556aa5a9d3f68c},
    {"LerpMatricesF", F::Lerp, false, 0xa26c3a2d729c534d},
    {"MakePerspectiveLHF", F::Perspective, true, 0x1f33c2ab16c6c641},
    {"MakeLookAtLHF", F::LookAt, false, 0xc608bbbe2b3f2b4d},
    {"AddMatricesD", D::Add, false, 0xecbe3e4be8a0e741},
    {"SubtractMatricesD", D::Subtract, false, 0x56adcf9272c9eace},
    {"MultiplyMatricesD", D::Multiply, false, 0x01b3dcb6b6c064e6},
    {"TransformVectorD", D::Transform, false, 0x6d5bb458cdcc52b3},
    {"MatrixFromQuaternionD", D::FromQuaternion, false, 0x32ca46da8c3f0bf9},
    {"MultiplyByScalarD", D::Scale, false, 0x4412d9069bf48319},
    {"ComputeDeterminantD", D::Determinant, false, 0x9bcf073d8342ce0e},
    {"TransposeMatrixD", D::Transpose, false, 0x0e800a314f9c6cf6},
    {"InvertMatrixD", D::Invert, false, 0x13b9faa96aa8ada5},
    {"MakeIdentityD", D::Identity, false, 0xbfe3d6b9a8af2325},
    {"ExtractRotationD", D::ExtractRotation, false, 0xc30926d7d2ac085b},
    {"ExtractTranslationD", D::ExtractTranslation, false, 0x8786ae068ea00d58},
    {"ExtractScaleD", D::ExtractScale, false, 0x6ae5388848030d7b},
    {"RotateXD", D::RotateX, true, 0x809ca19955360aee},
    {"RotateYD", D::RotateY, true, 0x78ac0cdc2f31f5f2},
    {"RotateZD", D::RotateZ, true, 0x4652b7ed6c5e263f},
    {"MakeYawPitchRollD", D::YawPitchRoll, true, 0xe14ba1c39b8e8461},
    {"MakeAxisAngleRotationD", D::AxisAngle, true, 0xd3a76a02a3561eda},
    {"ApplyTranslationD", D::Translate, false, 0x8d7b1157b73e0450},
    {"ApplyScaleD", D::ApplyScale, false, 0xea40fe54f8202ddd},
    {"LerpMatricesD", D::Lerp, false, 0xc4861d7e2af8b299},
    {"MakePerspectiveLHD", D::Perspective, true, 0x2a014e928f76b7bd},
    {"MakeLookAtLHD", D::LookAt, false, 0x50827c832654ad6e},
};

TEST(RandomDigest, EveryOperationGivesTheReferenceBits) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const Row& row : kRows) {
        if (row.trig && KMATRIX_TRIG_ULPS > 0) continue;
        const uint64_t digest = row.sweep(*km);
        EXPECT_EQ(digest, row.expected) << row.name << ": digest 0x" << std::hex << digest;
    }
}

}  // namespace
}  // namespace kmtest
