// The single- and double-precision twins of the arithmetic operations under
// one name, so that a test body can be written once and run for both.
// Expected values stay per precision: the bits differ between the twins.
#pragma once

#include <initializer_list>

#include "Bits.h"
#include "KMatrixPrecision.h"
#include "LibraryHost.h"

namespace kmtest {

// A view of the precisions' table (KMatrixPrecision.h) in the shape the
// tests call: Twin<S>::Invert(object, m, &out) calls InvertMatrixF or
// InvertMatrixD through the object's table of functions.
template <class S>
struct Twin {
    using P = KX::MATH::KPrecision<S>;
    using Mat = typename P::Mat;
    using Vec = typename P::Vec;
    static constexpr const char* kName = P::kSuffix;
    static Mat Sentinel() {
        if constexpr (sizeof(S) == sizeof(float)) return SentinelF(); else return SentinelD();
    }
    static const Mat& Identity() { return P::kIdentity; }
    static const Mat& Zero() { return P::kZero; }

    static KX::KReturn Add(KMatrix* o, Mat a, Mat b, Mat* out) { return (o->*P::AddMatrices)(a, b, out); }
    static KX::KReturn Subtract(KMatrix* o, Mat a, Mat b, Mat* out) { return (o->*P::SubtractMatrices)(a, b, out); }
    static KX::KReturn Multiply(KMatrix* o, Mat a, Mat b, Mat* out) { return (o->*P::MultiplyMatrices)(a, b, out); }
    static KX::KReturn Transform(KMatrix* o, Mat m, Vec v, Vec* out) { return (o->*P::TransformVector)(m, v, out); }
    static KX::KReturn Scale(KMatrix* o, Mat m, S s, Mat* out) { return (o->*P::MultiplyByScalar)(m, s, out); }
    static KX::KReturn Determinant(KMatrix* o, Mat m, S* out) { return (o->*P::ComputeDeterminant)(m, out); }
    static KX::KReturn Transpose(KMatrix* o, Mat m, Mat* out) { return (o->*P::TransposeMatrix)(m, out); }
    static KX::KReturn Invert(KMatrix* o, Mat m, Mat* out) { return (o->*P::InvertMatrix)(m, out); }
    static KX::KReturn Identity(KMatrix* o, Mat* out) { return (o->*P::MakeIdentity)(out); }
    static KX::KReturn Lerp(KMatrix* o, Mat a, Mat b, S t, Mat* out) { return (o->*P::LerpMatrices)(a, b, t, out); }
};

// A matrix from its sixteen elements in index order (row by row).
template <class S>
typename Twin<S>::Mat MatOf(std::initializer_list<S> elements) {
    typename Twin<S>::Mat m{};
    int i = 0;
    for (S x : elements) m.e[i++] = x;
    return m;
}

template <class S>
typename Twin<S>::Mat Filled(S value) {
    typename Twin<S>::Mat m;
    for (S& x : m.e) x = value;
    return m;
}

template <class S>
typename Twin<S>::Mat Diagonal(S d0, S d1, S d2, S d3) {
    typename Twin<S>::Mat m{};
    m.e[0] = d0; m.e[5] = d1; m.e[10] = d2; m.e[15] = d3;
    return m;
}

// As SameBits, except that an expected NaN accepts any NaN: a NaN made by
// arithmetic (0 * inf, inf - inf) has the sign and payload the processor
// gives it, which is not part of the library's contract.
template <class T>
::testing::AssertionResult SameBitsAnyNaN(const T& actual, const T& expected) {
    const auto* a = Elements<T>::of(actual);
    const auto* b = Elements<T>::of(expected);
    std::string diff;
    for (int i = 0; i < Elements<T>::n; ++i) {
        const bool ok = b[i] != b[i] ? a[i] != a[i] : Bits(a[i]) == Bits(b[i]);
        if (!ok) diff += "\n  [" + std::to_string(i) + "] got " + Hex(a[i]) + ", want " + Hex(b[i]);
    }
    if (diff.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "elements differ:" << diff;
}

// Fixture for typed tests over the two precisions.
template <class S>
class TwinTest : public ::testing::Test {
protected:
    using Ops = Twin<S>;
    using Mat = typename Twin<S>::Mat;
    using Vec = typename Twin<S>::Vec;
    void SetUp() override { ASSERT_TRUE(object) << Library().error(); }
    KMatrixPtr object = NewMatrix();  // one object for the length of a test
};

struct TwinNames {
    template <class S>
    static std::string GetName(int) { return Twin<S>::kName; }
};

using Precisions = ::testing::Types<float, double>;

}  // namespace kmtest
