// A fixed round of calls: every one of the 46 matrix operations once, with
// inputs drawn from a seed. The codes and the output bytes are recorded, so
// two runs with the same seed can be compared bit for bit whatever thread,
// object or floating-point environment they ran in.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KMatrix.h"
#include "Operations.h"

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

namespace detail {

// The 23 operations of one precision, in slot order, each with its code and
// its output appended. Inputs are drawn from the stream first.
template <class S>
void RunPrecision(KMatrix& m, InputStream& in, Record& record, const AfterCall& after) {
    using Ops = Operations<S>;
    using M = typename Ops::M;
    using V = typename Ops::V;
    using Q = typename Ops::Q;
    const Inputs<M, V, Q, S> x(in);
    const char* const suffix = sizeof(S) == sizeof(float) ? "F" : "D";

    // out starts as the given value, so an output left unwritten shows too.
    auto call = [&](const char* name, auto out, auto member, auto... args) {
        Append(record, (m.*member)(args..., &out));
        Append(record, out);
        if (after) after((std::string(name) + suffix).c_str());
    };
    const M mat{};  // all +0
    const V vec{};
    const Q quat{};
    const S scalar = 0;

    call("AddMatrices", mat, Ops::Add, x.a, x.b);
    call("SubtractMatrices", mat, Ops::Subtract, x.a, x.b);
    call("MultiplyMatrices", mat, Ops::Multiply, x.a, x.b);
    call("TransformVector", vec, Ops::Transform, x.a, x.v);
    call("MatrixFromQuaternion", mat, Ops::FromQuaternion, x.q);
    call("MultiplyByScalar", mat, Ops::Scale, x.a, x.s0);
    call("ComputeDeterminant", scalar, Ops::Determinant, x.a);
    call("TransposeMatrix", mat, Ops::Transpose, x.a);
    call("InvertMatrix", mat, Ops::Invert, x.a);
    call("MakeIdentity", mat, Ops::Identity);
    call("ExtractRotation", quat, Ops::ExtractRotation, x.a);
    call("ExtractTranslation", vec, Ops::ExtractTranslation, x.a);
    call("ExtractScale", vec, Ops::ExtractScale, x.a);
    call("RotateX", mat, Ops::RotateX, x.a, x.s0);
    call("RotateY", mat, Ops::RotateY, x.a, x.s1);
    call("RotateZ", mat, Ops::RotateZ, x.a, x.s2);
    call("MakeYawPitchRoll", mat, Ops::YawPitchRoll, x.s0, x.s1, x.s2);
    call("MakeAxisAngleRotation", mat, Ops::AxisAngle, x.v, x.s3);
    call("ApplyTranslation", mat, Ops::Translate, x.a, x.v);
    call("ApplyScale", mat, Ops::ApplyScale, x.a, x.v);
    call("LerpMatrices", mat, Ops::Lerp, x.a, x.b, x.s0);
    call("MakePerspectiveLH", mat, Ops::Perspective, x.s0, x.s1, x.s2, x.s3);
    call("MakeLookAtLH", mat, Ops::LookAt, x.v, V{x.s0, x.s1, x.s2, 0}, V{x.q.x, x.q.y, x.q.z, 0});
}

}  // namespace detail

// Appends, for each call in slot order, the result code and the output.
inline void RunWorkload(KMatrix& m, uint32_t seed, Record& record, const AfterCall& after = {}) {
    InputStream in(seed);
    detail::RunPrecision<float>(m, in, record, after);
    detail::RunPrecision<double>(m, in, record, after);
}

}  // namespace kmtest
