// A fixed round of calls: every one of the 46 matrix operations once, with
// inputs drawn from a seed. The codes and the output bytes are recorded, so
// two runs with the same seed can be compared bit for bit whatever thread,
// object or floating-point environment they ran in.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "KMatrix.h"

namespace kmtest {

using KX::MATH::KMatrix;

// Exact small values: multiples of 1/64 in [-16, 16], so every input is the
// same number in float and double.
class InputStream {
public:
    explicit InputStream(uint32_t seed) : state_(seed * 2654435761u + 0x9e3779b9u) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<int>(state_ % 2049u - 1024u) / 64.0;
    }

private:
    uint32_t state_;
};

using Record = std::vector<unsigned char>;
using AfterCall = std::function<void(const char* operation)>;

namespace detail {

template <class T>
void Append(Record& record, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    record.insert(record.end(), bytes, bytes + sizeof value);
}

template <class Mat, class Vec, class Quat, class S>
struct Inputs {
    Mat a, b;
    Vec v;
    Quat q;
    S s0, s1, s2, s3;
    explicit Inputs(InputStream& in) {
        for (S& x : a.e) x = static_cast<S>(in.Next());
        for (S& x : b.e) x = static_cast<S>(in.Next());
        v = Vec{static_cast<S>(in.Next()), static_cast<S>(in.Next()), static_cast<S>(in.Next()),
                static_cast<S>(in.Next())};
        q = Quat{static_cast<S>(in.Next() / 16), static_cast<S>(in.Next() / 16),
                 static_cast<S>(in.Next() / 16), static_cast<S>(in.Next() / 16)};
        s0 = static_cast<S>(in.Next());
        s1 = static_cast<S>(in.Next());
        s2 = static_cast<S>(in.Next());
        s3 = static_cast<S>(in.Next());
    }
};

}  // namespace detail

// Appends, for each call in slot order, the result code and the output.
inline void RunWorkload(KMatrix& m, uint32_t seed, Record& record, const AfterCall& after = {}) {
    using namespace KX::MATH;
    using detail::Append;
    InputStream in(seed);
    auto note = [&](const char* name, KX::KReturn code) {
        Append(record, code);
        if (after) after(name);
    };

#define KMTEST_CALL(name, out, ...)              \
    do {                                         \
        auto result = out;                       \
        note(#name, m.name(__VA_ARGS__, &result)); \
        Append(record, result);                  \
    } while (0)

    {
        const detail::Inputs<KMat4F, KVec4F, KQuatF, float> f(in);
        const KMat4F mat = kZeroF;
        const KVec4F vec{};
        const KQuatF quat{};
        float scalar = 0;
        KMTEST_CALL(AddMatricesF, mat, f.a, f.b);
        KMTEST_CALL(SubtractMatricesF, mat, f.a, f.b);
        KMTEST_CALL(MultiplyMatricesF, mat, f.a, f.b);
        KMTEST_CALL(TransformVectorF, vec, f.a, f.v);
        KMTEST_CALL(MatrixFromQuaternionF, mat, f.q);
        KMTEST_CALL(MultiplyByScalarF, mat, f.a, f.s0);
        KMTEST_CALL(ComputeDeterminantF, scalar, f.a);
        KMTEST_CALL(TransposeMatrixF, mat, f.a);
        KMTEST_CALL(InvertMatrixF, mat, f.a);
        {
            KMat4F out = mat;
            note("MakeIdentityF", m.MakeIdentityF(&out));
            Append(record, out);
        }
        KMTEST_CALL(ExtractRotationF, quat, f.a);
        KMTEST_CALL(ExtractTranslationF, vec, f.a);
        KMTEST_CALL(ExtractScaleF, vec, f.a);
        KMTEST_CALL(RotateXF, mat, f.a, f.s0);
        KMTEST_CALL(RotateYF, mat, f.a, f.s1);
        KMTEST_CALL(RotateZF, mat, f.a, f.s2);
        KMTEST_CALL(MakeYawPitchRollF, mat, f.s0, f.s1, f.s2);
        KMTEST_CALL(MakeAxisAngleRotationF, mat, f.v, f.s3);
        KMTEST_CALL(ApplyTranslationF, mat, f.a, f.v);
        KMTEST_CALL(ApplyScaleF, mat, f.a, f.v);
        KMTEST_CALL(LerpMatricesF, mat, f.a, f.b, f.s0);
        KMTEST_CALL(MakePerspectiveLHF, mat, f.s0, f.s1, f.s2, f.s3);
        KMTEST_CALL(MakeLookAtLHF, mat, f.v, KVec4F{f.s0, f.s1, f.s2, 0}, KVec4F{f.q.x, f.q.y, f.q.z, 0});
    }
    {
        const detail::Inputs<KMat4D, KVec4D, KQuatD, double> d(in);
        const KMat4D mat = kZeroD;
        const KVec4D vec{};
        const KQuatD quat{};
        double scalar = 0;
        KMTEST_CALL(AddMatricesD, mat, d.a, d.b);
        KMTEST_CALL(SubtractMatricesD, mat, d.a, d.b);
        KMTEST_CALL(MultiplyMatricesD, mat, d.a, d.b);
        KMTEST_CALL(TransformVectorD, vec, d.a, d.v);
        KMTEST_CALL(MatrixFromQuaternionD, mat, d.q);
        KMTEST_CALL(MultiplyByScalarD, mat, d.a, d.s0);
        KMTEST_CALL(ComputeDeterminantD, scalar, d.a);
        KMTEST_CALL(TransposeMatrixD, mat, d.a);
        KMTEST_CALL(InvertMatrixD, mat, d.a);
        {
            KMat4D out = mat;
            note("MakeIdentityD", m.MakeIdentityD(&out));
            Append(record, out);
        }
        KMTEST_CALL(ExtractRotationD, quat, d.a);
        KMTEST_CALL(ExtractTranslationD, vec, d.a);
        KMTEST_CALL(ExtractScaleD, vec, d.a);
        KMTEST_CALL(RotateXD, mat, d.a, d.s0);
        KMTEST_CALL(RotateYD, mat, d.a, d.s1);
        KMTEST_CALL(RotateZD, mat, d.a, d.s2);
        KMTEST_CALL(MakeYawPitchRollD, mat, d.s0, d.s1, d.s2);
        KMTEST_CALL(MakeAxisAngleRotationD, mat, d.v, d.s3);
        KMTEST_CALL(ApplyTranslationD, mat, d.a, d.v);
        KMTEST_CALL(ApplyScaleD, mat, d.a, d.v);
        KMTEST_CALL(LerpMatricesD, mat, d.a, d.b, d.s0);
        KMTEST_CALL(MakePerspectiveLHD, mat, d.s0, d.s1, d.s2, d.s3);
        KMTEST_CALL(MakeLookAtLHD, mat, d.v, KVec4D{d.s0, d.s1, d.s2, 0}, KVec4D{d.q.x, d.q.y, d.q.z, 0});
    }
#undef KMTEST_CALL
}

}  // namespace kmtest
