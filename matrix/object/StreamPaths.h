// Which form each stream operation takes on each path, written once.
//
// Streams<Forms> holds a path's stream forms, one static member per
// operation, overloaded by precision, taking the checked arguments
// (object/StreamArguments.h) as Output and Input views
// (operations/StreamElements.h). KMatirxCpp<Forms>'s stream members check
// the arguments and hand them to these.
//
//   ElementStreams<Forms>  every operation element by element through the
//                          path's own single form: its bits, result codes and
//                          flags by construction
//   Streams<Forms>         a path's stream forms: the element-by-element ones,
//                          with the forms vectorised across elements where
//                          the path has them (below): the SSE2 path's
//                          determinants and inverses, four floats or two
//                          doubles to a register
#pragma once

#include "object/Paths.h"
#include "operations/DecompositionStreamAvx.h"
#include "operations/DecompositionStreamSse2.h"
#include "operations/DeterminantInverseStreamAvx.h"
#include "operations/DeterminantInverseStreamSse2.h"
#include "operations/ElementWiseStream.h"
#include "operations/ProductTransformStream.h"
#include "operations/QuaternionStream.h"
#include "operations/ProjectionStream.h"
#include "operations/RotationsStream.h"
#include "operations/StreamElements.h"
#include "operations/ViewStreamAvx.h"
#include "operations/ViewStreamSse2.h"

namespace kmx {
namespace {

// Each stream form is compiled whole: the loop, the element copies and the
// single form inlined into one function, so no element pays a call (the
// float trigonometry kernel, the C runtime's functions and the inverse of a
// NaN determinant stay calls, as in the single forms). It is one function
// for every object that streams through the same forms.
#if defined(__GNUC__)
#  define KMATRIX_STREAM_FORM static __attribute__((flatten, noinline))
#else
#  define KMATRIX_STREAM_FORM static
#endif

template <class Forms>
struct ElementStreams {
    template <class M>
    KMATRIX_STREAM_FORM KReturn AddMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
        return EachElement(s, [](const M& x, const M& y, M* o) { return Forms().AddMatrices(x, y, o); }, out, a, b);
    }
    template <class M>
    KMATRIX_STREAM_FORM KReturn SubtractMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
        return EachElement(s, [](const M& x, const M& y, M* o) { return Forms().SubtractMatrices(x, y, o); }, out, a,
                           b);
    }
    template <class M>
    KMATRIX_STREAM_FORM KReturn MultiplyMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b) {
        return EachElement(s, [](const M& x, const M& y, M* o) { return Forms().MultiplyMatrices(x, y, o); }, out, a,
                           b);
    }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn TransformVector(const StreamShape& s, Output<V> out, Input<M> m, Input<V> v) {
        return EachElement(s, [](const M& x, const V& y, V* o) { return Forms().TransformVector(x, y, o); }, out, m,
                           v);
    }
    template <class M, class Q>
    KMATRIX_STREAM_FORM KReturn MatrixFromQuaternion(const StreamShape& s, Output<M> out, Input<Q> q) {
        return EachElement(s, [](const Q& x, M* o) { return Forms().MatrixFromQuaternion(x, o); }, out, q);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn MultiplyByScalar(const StreamShape& s, Output<M> out, Input<M> m, Input<T> scalar) {
        return EachElement(s, [](const M& x, T y, M* o) { return Forms().MultiplyByScalar(x, y, o); }, out, m,
                           scalar);
    }
    template <class T, class M>
    KMATRIX_STREAM_FORM KReturn ComputeDeterminant(const StreamShape& s, Output<T> out, Input<M> m) {
        return EachElement(s, [](const M& x, T* o) { return Forms().ComputeDeterminant(x, o); }, out, m);
    }
    template <class M>
    KMATRIX_STREAM_FORM KReturn TransposeMatrix(const StreamShape& s, Output<M> out, Input<M> m) {
        return EachElement(s, [](const M& x, M* o) { return Forms().TransposeMatrix(x, o); }, out, m);
    }
    template <class M>
    KMATRIX_STREAM_FORM KReturn InvertMatrix(const StreamShape& s, Output<M> out, Input<M> m) {
        return EachElement(s, [](const M& x, M* o) { return Forms().InvertMatrix(x, o); }, out, m);
    }
    template <class M>
    KMATRIX_STREAM_FORM KReturn MakeIdentity(const StreamShape& s, Output<M> out) {
        return EachElement(s, [](M* o) { return Forms().MakeIdentity(o); }, out);
    }
    template <class Q, class M>
    KMATRIX_STREAM_FORM KReturn ExtractRotation(const StreamShape& s, Output<Q> out, Input<M> m) {
        return EachElement(s, [](const M& x, Q* o) { return Forms().ExtractRotation(x, o); }, out, m);
    }
    template <class V, class M>
    KMATRIX_STREAM_FORM KReturn ExtractTranslation(const StreamShape& s, Output<V> out, Input<M> m) {
        return EachElement(s, [](const M& x, V* o) { return Forms().ExtractTranslation(x, o); }, out, m);
    }
    template <class V, class M>
    KMATRIX_STREAM_FORM KReturn ExtractScale(const StreamShape& s, Output<V> out, Input<M> m) {
        return EachElement(s, [](const M& x, V* o) { return Forms().ExtractScale(x, o); }, out, m);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn RotateX(const StreamShape& s, Output<M> out, Input<M> m, Input<T> angle) {
        return EachElement(s, [](const M& x, T a, M* o) { return Forms().RotateX(x, a, o); }, out, m, angle);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn RotateY(const StreamShape& s, Output<M> out, Input<M> m, Input<T> angle) {
        return EachElement(s, [](const M& x, T a, M* o) { return Forms().RotateY(x, a, o); }, out, m, angle);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn RotateZ(const StreamShape& s, Output<M> out, Input<M> m, Input<T> angle) {
        return EachElement(s, [](const M& x, T a, M* o) { return Forms().RotateZ(x, a, o); }, out, m, angle);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn MakeYawPitchRoll(const StreamShape& s, Output<M> out, Input<T> yaw, Input<T> pitch, Input<T> roll) {
        return EachElement(s, [](T y, T p, T r, M* o) { return Forms().MakeYawPitchRoll(y, p, r, o); }, out, yaw,
                           pitch, roll);
    }
    template <class M, class V, class T>
    KMATRIX_STREAM_FORM KReturn MakeAxisAngleRotation(const StreamShape& s, Output<M> out, Input<V> axis, Input<T> angle) {
        return EachElement(s, [](const V& x, T a, M* o) { return Forms().MakeAxisAngleRotation(x, a, o); }, out, axis,
                           angle);
    }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn ApplyTranslation(const StreamShape& s, Output<M> out, Input<M> m, Input<V> t) {
        return EachElement(s, [](const M& x, const V& y, M* o) { return Forms().ApplyTranslation(x, y, o); }, out, m,
                           t);
    }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn ApplyScale(const StreamShape& s, Output<M> out, Input<M> m, Input<V> scale) {
        return EachElement(s, [](const M& x, const V& y, M* o) { return Forms().ApplyScale(x, y, o); }, out, m, scale);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn LerpMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b, Input<T> t) {
        return EachElement(s, [](const M& x, const M& y, T u, M* o) { return Forms().LerpMatrices(x, y, u, o); }, out,
                           a, b, t);
    }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn MakePerspectiveLH(const StreamShape& s, Output<M> out, Input<T> fovY, Input<T> aspect,
                                     Input<T> zNear, Input<T> zFar) {
        return EachElement(
            s, [](T f, T a, T n, T z, M* o) { return Forms().MakePerspectiveLH(f, a, n, z, o); }, out, fovY, aspect,
            zNear, zFar);
    }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn MakeLookAtLH(const StreamShape& s, Output<M> out, Input<V> eye, Input<V> target, Input<V> up) {
        return EachElement(
            s, [](const V& e, const V& t, const V& u, M* o) { return Forms().MakeLookAtLH(e, t, u, o); }, out, eye,
            target, up);
    }
};

// Every path streams element by element unless it says otherwise below.
template <class Forms>
struct Streams : ElementStreams<Forms> {};

#if KMATRIX_SSE2
// The SSE2 path: element by element through Forms' single forms, but for the
// forms vectorised across elements; their elements left over (a tail short
// of a group, say) go element by element. The float rotations and
// perspective (operations/RotationsStream.h, ProjectionStream.h) do every
// element themselves.
template <class Forms>
struct Sse2Streams : ElementStreams<Forms> {
    using Base = ElementStreams<Forms>;
    using Base::ComputeDeterminant;
    using Base::InvertMatrix;
    using Base::MakeAxisAngleRotation;
    using Base::MakeLookAtLH;
    using Base::MakePerspectiveLH;
    using Base::MakeYawPitchRoll;
    using Base::RotateX;
    using Base::RotateY;
    using Base::RotateZ;
    using MF = KMat4F;

    KMATRIX_STREAM_FORM KReturn ComputeDeterminant(const StreamShape& s, Output<float> out, Input<KMat4F> m) {
        uint32_t next = s.first;
        DeterminantsInLanes<sse2::FourFloatLanes>(s, out, m, &next);
        return Base::ComputeDeterminant(s.From(next), out, m);
    }
    KMATRIX_STREAM_FORM KReturn ComputeDeterminant(const StreamShape& s, Output<double> out, Input<KMat4D> m) {
        uint32_t next = s.first;
        DeterminantsInLanes<sse2::TwoDoubleLanes>(s, out, m, &next);
        return Base::ComputeDeterminant(s.From(next), out, m);
    }
    // The look-at, four float or two double elements to a register
    // (operations/ViewStream.h); the elements short of a group element by
    // element.
    template <class L, class M, class V>
    KMATRIX_SSE2_INLINE static KReturn LookAtLH(const StreamShape& s, Output<M> out, Input<V> eye, Input<V> target,
                                                Input<V> up) {
        uint32_t next = s.first;
        const KReturn groups = LookAtInLanes<L>(
            s, out, eye, target, up,
            [](const V& e, const V& t, const V& u, M* o) { return Forms().MakeLookAtLH(e, t, u, o); }, &next);
        const KReturn rest = Base::MakeLookAtLH(s.From(next), out, eye, target, up);
        return groups == SUCCESS && rest == SUCCESS ? SUCCESS : FAILURE;
    }

    KMATRIX_STREAM_FORM KReturn InvertMatrix(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m) {
        uint32_t next = s.first;
        const KReturn groups = InvertMatricesInLanes<sse2::FourFloatLanes>(
            s, out, m, [](const KMat4F& x, KMat4F* o) { return Forms().InvertMatrix(x, o); }, &next);
        const KReturn rest = Base::InvertMatrix(s.From(next), out, m);
        return groups == SUCCESS && rest == SUCCESS ? SUCCESS : FAILURE;
    }
    KMATRIX_STREAM_FORM KReturn InvertMatrix(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> m) {
        uint32_t next = s.first;
        const KReturn groups = InvertMatricesInLanes<sse2::TwoDoubleLanes>(
            s, out, m, [](const KMat4D& x, KMat4D* o) { return Forms().InvertMatrix(x, o); }, &next);
        const KReturn rest = Base::InvertMatrix(s.From(next), out, m);
        return groups == SUCCESS && rest == SUCCESS ? SUCCESS : FAILURE;
    }
    // The lengths and the rotation, four floats or two doubles to a register;
    // their rare elements through these single forms, which the AVX object's
    // are too.
    template <class M, class Q>
    static KReturn SingleExtractRotation(const M& x, Q* o) { return Forms().ExtractRotation(x, o); }
    template <class M, class V>
    static KReturn SingleExtractScale(const M& x, V* o) { return Forms().ExtractScale(x, o); }
    template <class Q, class M>
    KMATRIX_STREAM_FORM KReturn ExtractRotation(const StreamShape& s, Output<Q> out, Input<M> m) {
        return ExtractRotationsInLanes<sse2::DecompositionLanes<KScalarOf<M>>>(s, out, m, &SingleExtractRotation<M, Q>);
    }
    template <class V, class M>
    KMATRIX_STREAM_FORM KReturn ExtractScale(const StreamShape& s, Output<V> out, Input<M> m) {
        return ExtractScalesInLanes<sse2::DecompositionLanes<KScalarOf<M>>>(s, out, m, &SingleExtractScale<M, V>);
    }
    KMATRIX_STREAM_FORM KReturn RotateX(const StreamShape& s, Output<MF> out, Input<MF> m, Input<float> angle)
        { return sse2::RotateAboutStream(Axis::X, s, out, m, angle); }
    KMATRIX_STREAM_FORM KReturn RotateY(const StreamShape& s, Output<MF> out, Input<MF> m, Input<float> angle)
        { return sse2::RotateAboutStream(Axis::Y, s, out, m, angle); }
    KMATRIX_STREAM_FORM KReturn RotateZ(const StreamShape& s, Output<MF> out, Input<MF> m, Input<float> angle)
        { return sse2::RotateAboutStream(Axis::Z, s, out, m, angle); }
    KMATRIX_STREAM_FORM KReturn MakeYawPitchRoll(const StreamShape& s, Output<MF> out, Input<float> yaw,
                                                 Input<float> pitch, Input<float> roll)
        { return sse2::YawPitchRollStream(FloatSinCosStream, s, out, yaw, pitch, roll); }
    KMATRIX_STREAM_FORM KReturn MakeYawPitchRoll(const StreamShape& s, Output<KMat4D> out, Input<double> yaw,
                                                 Input<double> pitch, Input<double> roll)
        { return sse2::YawPitchRollStream(s, out, yaw, pitch, roll); }
    KMATRIX_STREAM_FORM KReturn MakeAxisAngleRotation(const StreamShape& s, Output<MF> out, Input<KVec4F> axis,
                                                      Input<float> angle)
        { return sse2::AxisAngleStream(FloatSinCosStream, s, out, axis, angle); }
    KMATRIX_STREAM_FORM KReturn MakePerspectiveLH(const StreamShape& s, Output<MF> out, Input<float> fovY,
                                                  Input<float> aspect, Input<float> zNear, Input<float> zFar)
        { return sse2::PerspectiveStream(FloatTanStream, s, out, fovY, aspect, zNear, zFar); }
    KMATRIX_STREAM_FORM KReturn MakePerspectiveLH(const StreamShape& s, Output<KMat4D> out, Input<double> fovY,
                                                  Input<double> aspect, Input<double> zNear, Input<double> zFar)
        { return sse2::PerspectiveStream(s, out, fovY, aspect, zNear, zFar); }
    KMATRIX_STREAM_FORM KReturn MakeLookAtLH(const StreamShape& s, Output<KMat4F> out, Input<KVec4F> eye,
                                             Input<KVec4F> target, Input<KVec4F> up)
        { return LookAtLH<sse2::FourFloatLookAt>(s, out, eye, target, up); }
    KMATRIX_STREAM_FORM KReturn MakeLookAtLH(const StreamShape& s, Output<KMat4D> out, Input<KVec4D> eye,
                                             Input<KVec4D> target, Input<KVec4D> up)
        { return LookAtLH<sse2::TwoDoubleLookAt>(s, out, eye, target, up); }

    // The forms that cannot fail, in tight loops over 128-bit registers
    // (operations/ElementWiseStream.h, ProductTransformStream.h).
    template <class M>
    using Regs = sse2::Regs<KScalarOf<M>>;
    template <class M>
    KMATRIX_STREAM_FORM KReturn AddMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b)
        { return ElementWiseStreams<Regs<M>>::Add(s, out, a, b); }
    template <class M>
    KMATRIX_STREAM_FORM KReturn SubtractMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b)
        { return ElementWiseStreams<Regs<M>>::Subtract(s, out, a, b); }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn MultiplyByScalar(const StreamShape& s, Output<M> out, Input<M> m, Input<T> scalar)
        { return ElementWiseStreams<Regs<M>>::Scale(s, out, m, scalar); }
    template <class M, class T>
    KMATRIX_STREAM_FORM KReturn LerpMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b, Input<T> t)
        { return ElementWiseStreams<Regs<M>>::Lerp(s, out, a, b, t); }
    template <class M>
    KMATRIX_STREAM_FORM KReturn TransposeMatrix(const StreamShape& s, Output<M> out, Input<M> m)
        { return sse2::TransposeStream(s, out, m); }
    template <class M>
    KMATRIX_STREAM_FORM KReturn MakeIdentity(const StreamShape& s, Output<M> out)
        { return MoveStreams::Identity(s, out); }
    template <class V, class M>
    KMATRIX_STREAM_FORM KReturn ExtractTranslation(const StreamShape& s, Output<V> out, Input<M> m)
        { return sse2::TranslationStream(s, out, m); }
    template <class M>
    KMATRIX_STREAM_FORM KReturn MultiplyMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b)
        { return ProductStreams<Regs<M>>::Multiply(s, out, a, b); }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn TransformVector(const StreamShape& s, Output<V> out, Input<M> m, Input<V> v)
        { return ProductStreams<Regs<M>>::Transform(s, out, m, v); }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn ApplyTranslation(const StreamShape& s, Output<M> out, Input<M> m, Input<V> t)
        { return ProductStreams<Regs<M>>::Translate(s, out, m, t); }
    template <class M, class V>
    KMATRIX_STREAM_FORM KReturn ApplyScale(const StreamShape& s, Output<M> out, Input<M> m, Input<V> scale)
        { return ProductStreams<Regs<M>>::ScaleBy(s, out, m, scale); }
    // Across elements, four floats or two doubles to a register
    // (operations/QuaternionStream.h).
    KMATRIX_STREAM_FORM KReturn MatrixFromQuaternion(const StreamShape& s, Output<KMat4F> out, Input<KQuatF> q)
        { return MatrixFromQuaternionInLanes<sse2::QuaternionLanesF>(s, out, q); }
    KMATRIX_STREAM_FORM KReturn MatrixFromQuaternion(const StreamShape& s, Output<KMat4D> out, Input<KQuatD> q)
        { return MatrixFromQuaternionInLanes<sse2::QuaternionLanesD>(s, out, q); }
};

template <>
struct Streams<Sse2Forms> : Sse2Streams<Sse2Forms> {};
#endif

#if KMATRIX_AVX
#  if defined(__GNUC__)
#    define KMATRIX_AVX_STREAM_FORM static KMATRIX_AVX_TARGET __attribute__((flatten, noinline))
#  else
#    define KMATRIX_AVX_STREAM_FORM static KMATRIX_AVX_TARGET
#  endif

// The AVX object streams through the SSE2 path's stream forms, the code it
// shares with the SSE2 object, but for the operations whose AVX
// single form is the faster one per element: those stream through it, in
// loops compiled for AVX (an AVX form cannot be inlined into the others).
template <>
struct Streams<AvxForms> : Sse2Streams<Sse2Forms> {
    using Base = Sse2Streams<Sse2Forms>;
    using Base::ComputeDeterminant;
    using Base::InvertMatrix;
    using Base::MakeAxisAngleRotation;
    using Base::MakeLookAtLH;
    using Base::MakePerspectiveLH;
    using Base::MakeYawPitchRoll;
    using Base::RotateX;
    using Base::RotateY;
    using Base::RotateZ;

    // The determinant and the inverse, eight floats or four doubles to a
    // register; the elements short of a group take the SSE2 forms.
    KMATRIX_AVX_STREAM_FORM KReturn ComputeDeterminant(const StreamShape& s, Output<float> out, Input<KMat4F> m) {
        uint32_t next = s.first;
        DeterminantsInLanes<avx::EightFloatLanes>(s, out, m, &next);
        return Base::ComputeDeterminant(s.From(next), out, m);
    }
    KMATRIX_AVX_STREAM_FORM KReturn ComputeDeterminant(const StreamShape& s, Output<double> out, Input<KMat4D> m) {
        uint32_t next = s.first;
        DeterminantsInLanes<avx::FourDoubleLanes>(s, out, m, &next);
        return Base::ComputeDeterminant(s.From(next), out, m);
    }
    KMATRIX_AVX_STREAM_FORM KReturn InvertMatrix(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m) {
        uint32_t next = s.first;
        const KReturn groups = InvertMatricesInLanes<avx::EightFloatLanes>(
            s, out, m, [](const KMat4F& x, KMat4F* o) { return AvxForms().InvertMatrix(x, o); }, &next);
        const KReturn rest = Base::InvertMatrix(s.From(next), out, m);
        return groups == SUCCESS && rest == SUCCESS ? SUCCESS : FAILURE;
    }
    KMATRIX_AVX_STREAM_FORM KReturn InvertMatrix(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> m) {
        uint32_t next = s.first;
        const KReturn groups = InvertMatricesInLanes<avx::FourDoubleLanes>(
            s, out, m, [](const KMat4D& x, KMat4D* o) { return AvxForms().InvertMatrix(x, o); }, &next);
        const KReturn rest = Base::InvertMatrix(s.From(next), out, m);
        return groups == SUCCESS && rest == SUCCESS ? SUCCESS : FAILURE;
    }
    // The lengths and the rotation, eight floats or four doubles to a register.
    template <class Q, class M>
    KMATRIX_AVX_STREAM_FORM KReturn ExtractRotation(const StreamShape& s, Output<Q> out, Input<M> m) {
        return ExtractRotationsInLanes<avx::DecompositionLanes<KScalarOf<M>>>(
            s, out, m, &Base::template SingleExtractRotation<M, Q>);
    }
    template <class V, class M>
    KMATRIX_AVX_STREAM_FORM KReturn ExtractScale(const StreamShape& s, Output<V> out, Input<M> m) {
        return ExtractScalesInLanes<avx::DecompositionLanes<KScalarOf<M>>>(s, out, m,
                                                                           &Base::template SingleExtractScale<M, V>);
    }
    // The forms that cannot fail, in tight loops over 256-bit registers; the
    // float transform, the transpose and the moves over 128-bit ones
    // compiled for AVX (a broadcast from memory then is one load).
    template <class M>
    using Regs = avx::Regs<KScalarOf<M>>;
    template <class M>
    KMATRIX_AVX_STREAM_FORM KReturn AddMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b)
        { return avx::AddStream(s, out, a, b); }
    template <class M>
    KMATRIX_AVX_STREAM_FORM KReturn SubtractMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b)
        { return avx::SubtractStream(s, out, a, b); }
    template <class M, class T>
    KMATRIX_AVX_STREAM_FORM KReturn MultiplyByScalar(const StreamShape& s, Output<M> out, Input<M> m,
                                                     Input<T> scalar)
        { return ElementWiseStreams<Regs<M>>::Scale(s, out, m, scalar); }
    template <class M, class T>
    KMATRIX_AVX_STREAM_FORM KReturn LerpMatrices(const StreamShape& s, Output<M> out, Input<M> a, Input<M> b,
                                                 Input<T> t)
        { return avx::LerpStream(s, out, a, b, t); }
    KMATRIX_AVX_STREAM_FORM KReturn TransposeMatrix(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m)
        { return avx::TransposeStream(s, out, m); }
    KMATRIX_AVX_STREAM_FORM KReturn TransposeMatrix(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> m)
        { return avx::TransposeStream(s, out, m); }
    template <class M>
    KMATRIX_AVX_STREAM_FORM KReturn MakeIdentity(const StreamShape& s, Output<M> out)
        { return avx::IdentityStream(s, out); }
    template <class V, class M>
    KMATRIX_AVX_STREAM_FORM KReturn ExtractTranslation(const StreamShape& s, Output<V> out, Input<M> m)
        { return sse2::TranslationStream(s, out, m); }
    KMATRIX_AVX_STREAM_FORM KReturn MultiplyMatrices(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> a,
                                                     Input<KMat4F> b)
        { return EachElementAt(s, [](unsigned char* o, const unsigned char* x, const unsigned char* y) {
            avx::FloatProductStreams::Multiply(o, x, y);
        }, out, a, b); }
    KMATRIX_AVX_STREAM_FORM KReturn MultiplyMatrices(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> a,
                                                     Input<KMat4D> b)
        { return ProductStreams<Regs<KMat4D>>::Multiply(s, out, a, b); }
    KMATRIX_AVX_STREAM_FORM KReturn TransformVector(const StreamShape& s, Output<KVec4F> out, Input<KMat4F> m,
                                                    Input<KVec4F> v)
        { return avx::TransformStream(s, out, m, v); }
    KMATRIX_AVX_STREAM_FORM KReturn TransformVector(const StreamShape& s, Output<KVec4D> out, Input<KMat4D> m,
                                                    Input<KVec4D> v)
        { return ProductStreams<Regs<KMat4D>>::Transform(s, out, m, v); }
    KMATRIX_AVX_STREAM_FORM KReturn ApplyTranslation(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m,
                                                     Input<KVec4F> t)
        { return EachElementAt(s, [](unsigned char* o, const unsigned char* x, const unsigned char* y) {
            avx::FloatProductStreams::Translate(o, x, y);
        }, out, m, t); }
    KMATRIX_AVX_STREAM_FORM KReturn ApplyTranslation(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> m,
                                                     Input<KVec4D> t)
        { return ProductStreams<Regs<KMat4D>>::Translate(s, out, m, t); }
    KMATRIX_AVX_STREAM_FORM KReturn ApplyScale(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m,
                                               Input<KVec4F> scale)
        { return EachElementAt(s, [](unsigned char* o, const unsigned char* x, const unsigned char* y) {
            avx::FloatProductStreams::Scale(o, x, y);
        }, out, m, scale); }
    KMATRIX_AVX_STREAM_FORM KReturn ApplyScale(const StreamShape& s, Output<KMat4D> out, Input<KMat4D> m,
                                               Input<KVec4D> scale)
        { return ProductStreams<Regs<KMat4D>>::ScaleBy(s, out, m, scale); }
    // Across elements, eight floats or four doubles to a register.
    KMATRIX_AVX_STREAM_FORM KReturn MatrixFromQuaternion(const StreamShape& s, Output<KMat4F> out, Input<KQuatF> q)
        { return MatrixFromQuaternionInLanes<avx::QuaternionLanesF>(s, out, q); }
    KMATRIX_AVX_STREAM_FORM KReturn MatrixFromQuaternion(const StreamShape& s, Output<KMat4D> out, Input<KQuatD> q)
        { return MatrixFromQuaternionInLanes<avx::QuaternionLanesD>(s, out, q); }
    template <class M, class T>
    KMATRIX_AVX_STREAM_FORM KReturn RotateX(const StreamShape& s, Output<M> out, Input<M> m, Input<T> angle) {
        return EachElement(s, [](const M& x, T a, M* o) { return AvxForms().RotateX(x, a, o); }, out, m, angle);
    }
    template <class M, class T>
    KMATRIX_AVX_STREAM_FORM KReturn RotateY(const StreamShape& s, Output<M> out, Input<M> m, Input<T> angle) {
        return EachElement(s, [](const M& x, T a, M* o) { return AvxForms().RotateY(x, a, o); }, out, m, angle);
    }
    template <class M, class T>
    KMATRIX_AVX_STREAM_FORM KReturn RotateZ(const StreamShape& s, Output<M> out, Input<M> m, Input<T> angle) {
        return EachElement(s, [](const M& x, T a, M* o) { return AvxForms().RotateZ(x, a, o); }, out, m, angle);
    }
    KMATRIX_AVX_STREAM_FORM KReturn RotateX(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m,
                                            Input<float> angle)
        { return avx::RotateAboutStream(Axis::X, s, out, m, angle); }
    KMATRIX_AVX_STREAM_FORM KReturn RotateY(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m,
                                            Input<float> angle)
        { return avx::RotateAboutStream(Axis::Y, s, out, m, angle); }
    KMATRIX_AVX_STREAM_FORM KReturn RotateZ(const StreamShape& s, Output<KMat4F> out, Input<KMat4F> m,
                                            Input<float> angle)
        { return avx::RotateAboutStream(Axis::Z, s, out, m, angle); }
    // The SSE2 bodies, with the kernel compiled for AVX.
    KMATRIX_STREAM_FORM KReturn MakeYawPitchRoll(const StreamShape& s, Output<KMat4F> out, Input<float> yaw,
                                                 Input<float> pitch, Input<float> roll)
        { return sse2::YawPitchRollStream(FloatSinCosStreamAvx, s, out, yaw, pitch, roll); }
    KMATRIX_STREAM_FORM KReturn MakeAxisAngleRotation(const StreamShape& s, Output<KMat4F> out, Input<KVec4F> axis,
                                                      Input<float> angle)
        { return sse2::AxisAngleStream(FloatSinCosStreamAvx, s, out, axis, angle); }
    KMATRIX_STREAM_FORM KReturn MakePerspectiveLH(const StreamShape& s, Output<KMat4F> out, Input<float> fovY,
                                                  Input<float> aspect, Input<float> zNear, Input<float> zFar)
        { return sse2::PerspectiveStream(FloatTanStreamAvx, s, out, fovY, aspect, zNear, zFar); }
    // The look-at, eight float or four double elements to a register; a
    // group's failing elements and the elements short of a group take the
    // SSE2 path's forms (the AVX object's look-at is the SSE2 one).
    KMATRIX_AVX_STREAM_FORM KReturn MakeLookAtLH(const StreamShape& s, Output<KMat4F> out, Input<KVec4F> eye,
                                                 Input<KVec4F> target, Input<KVec4F> up)
        { return LookAtLH<avx::EightFloatLookAt>(s, out, eye, target, up); }
    KMATRIX_AVX_STREAM_FORM KReturn MakeLookAtLH(const StreamShape& s, Output<KMat4D> out, Input<KVec4D> eye,
                                                 Input<KVec4D> target, Input<KVec4D> up)
        { return LookAtLH<avx::FourDoubleLookAt>(s, out, eye, target, up); }
};
#endif

}  // namespace
}  // namespace kmx
