// The float stream forms vectorised across elements (the axis rotations,
// yaw-pitch-roll, the axis-angle rotation and the perspective), and the
// double yaw-pitch-roll's and perspective's, against their
// object's single form, element by element: the same result codes, the same
// bits (unwritten outputs left as they were; where two NaNs meet, either may
// come out, as in every test of the fast paths), and the same invalid,
// divide-by-zero and overflow flags, both for a whole stream
// (against the single calls in turn) and for each element streamed alone, so
// that the lanes a short stream leaves empty are held to raising nothing.
//
// The arguments are the random mix of tests/support/RandomArguments.h, with
// one angle in four taken from a table of the places where the kernel's
// lanes change path or round with difficulty. Streams of 1 to 100 elements
// cross the kernel's groups of four and the stream forms' blocks of 32, and
// now and then every element shares one angle (stride 0).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#  include <xmmintrin.h>
#endif

#include "KMatrixProcessor.h"
#include "KMatrixStream.h"
#include "RandomArguments.h"
#include "object/KMatirxCpp.h"
#include "object/Paths.h"

namespace {

using namespace KX::MATH;
using KX::KReturn;

// ±0, subnormals, both sides of 2^-13 and 2^-12 (where the lanes take x and
// 1, then the fast path), of 2^12 (the lanes' limit), of 2^16 and 2^18 (the
// scalar reduction's), the largest floats, infinities and NaNs (quiet,
// signalling, with payloads), multiples of pi/2 and their neighbours, the
// double-rounding ties and the float nearest a multiple of pi/2.
const uint32_t kSpecialAngles[] = {
    0x00000000u, 0x80000000u, 0x00000001u, 0x807fffffu, 0x00800000u,
    0x38ffffffu, 0x39000000u, 0xb9000001u, 0x397fffffu, 0x39800000u, 0xb9800001u,
    0x457fffffu, 0x45800000u, 0xc5800001u, 0x477fffffu, 0x47800000u, 0x48800000u, 0x5a19c000u,
    0x7f7fffffu, 0xff7fffffu, 0x7f800000u, 0xff800000u, 0x7fc00000u, 0xffc00000u, 0x7fa00001u, 0xff812345u,
    0x3fc90fdbu, 0x3fc90fdau, 0xbfc90fdcu, 0x40490fdbu, 0x40490fdau, 0x4096cbe4u, 0x40c90fdbu, 0xc0fb53d1u,
    0x431d1463u, 0x44c4597cu, 0x457ff10eu,
    0x46199998u, 0xf3243f06u, 0x59443c0au, 0x6115cb11u, 0x5f18b878u, 0x7a4b1a27u, 0x5ffd33a4u, 0x6f79be45u,
};

float Angle(kmtest::Draw& d) {
    const uint64_t r = d.Bits64();
    if ((r & 3) != 0) return d.Value<float>();
    return kmtest::FloatFromBits(kSpecialAngles[(r >> 8) % (sizeof kSpecialAngles / sizeof kSpecialAngles[0])]);
}

// Now and then an axis or an aspect that fails its test.
KVec4F Axis(kmtest::Draw& d) {
    switch (d.Bits64() & 15) {
        case 0: return {0.6f, 0.8f, 0.0f, d.Value<float>()};
        case 1: return {0.0f, 0.0f, 0.0f, 1.0f};
        case 2: return {1e-8f, 0.0f, 0.0f, 0.0f};
        default: return kmtest::RandomVector<float>(d);
    }
}

float Aspect(kmtest::Draw& d) {
    switch (d.Bits64() & 15) {
        case 0: return 0.0f;
        case 1: return -1e-8f;
        default: return d.Value<float>();
    }
}

constexpr int kFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

template <class Call>
int FlagsOf(const Call& call) {
    std::feclearexcept(FE_ALL_EXCEPT);
    call();
    return std::fetestexcept(kFlags);
}

// The same bits, float by float, or NaN on both sides: which of two NaNs
// meeting in a sum or product comes out is the compiler's choice (it takes
// both operations as commutative), and the stream and the single form are
// compiled apart.
template <class M>
::testing::AssertionResult SameNumbers(const M& a, const M& b) {
    using S = KScalarOf<M>;
    auto failure = ::testing::AssertionFailure();
    bool same = true;
    for (size_t i = 0; i < sizeof(M) / sizeof(S); ++i) {
        S x, y;
        std::memcpy(&x, reinterpret_cast<const unsigned char*>(&a) + i * sizeof(S), sizeof x);
        std::memcpy(&y, reinterpret_cast<const unsigned char*>(&b) + i * sizeof(S), sizeof y);
        if (std::memcmp(&x, &y, sizeof x) == 0 || (x != x && y != y)) continue;
        same = false;
        failure << "component " << i << " " << std::hexfloat << x << " against " << y << "; ";
    }
    return same ? ::testing::AssertionSuccess() : failure;
}

constexpr uint32_t kCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, 100};
constexpr int kCalls = 3000;

// One operation: draw(d) gives one element's inputs, single(object, inputs...,
// out) calls the single form, stream(stream, count, results, out, strides,
// inputs...) the stream form on arrays of them; reports, whether it takes
// results.
template <class Out, bool reports, class Draw, class Single, class Stream>
void Compare(KMatrix& object, KMatrixStream& streams, Draw draw, Single single, Stream stream) {
    kmtest::Draw d;
    using Inputs = decltype(draw(d));
    int failures = 0;
    for (int call = 0; call < kCalls && failures < 5; ++call) {
        const uint32_t count = kCounts[call % (sizeof kCounts / sizeof kCounts[0])];
        const bool broadcast = call % 5 == 4;  // every element takes the first one's inputs
        std::vector<Inputs> inputs;
        for (uint32_t i = 0; i < count; ++i) {
            d.StartSample();
            inputs.push_back(broadcast && i > 0 ? inputs[0] : draw(d));
        }
        Out sentinel;
        std::memset(&sentinel, 0xa5, sizeof sentinel);
        std::vector<Out> expected(count, sentinel), got(count, sentinel), alone(count, sentinel);
        std::vector<KReturn> expectedCodes(count), aloneCodes(count);
        std::vector<KReturn> codes(count, reports ? KX::INVALID_ARGUMENT : KX::SUCCESS);  // unwritten: refused
        std::vector<int> expectedFlags(count), aloneFlags(count);
        int allExpectedFlags = 0;
        for (uint32_t i = 0; i < count; ++i) {
            expectedFlags[i] = FlagsOf([&] {
                expectedCodes[i] = std::apply([&](const auto&... in) { return single(object, in..., &expected[i]); },
                                              inputs[i]);
            });
            allExpectedFlags |= expectedFlags[i];
            aloneFlags[i] = FlagsOf([&] {
                aloneCodes[i] = std::apply([&](const auto&... in) {
                    return stream(streams, 1u, &aloneCodes[i], &alone[i], sizeof(Inputs), in...);
                }, inputs[i]);
            });
        }
        KReturn answer = KX::INVALID_ARGUMENT;
        const int flags = FlagsOf([&] {
            answer = std::apply([&](const auto&... in) {
                return stream(streams, count, codes.data(), got.data(),
                              broadcast ? 0u : static_cast<uint32_t>(sizeof(Inputs)), in...);
            }, inputs[0]);
        });
        KReturn expectedAnswer = KX::SUCCESS;
        for (KReturn code : expectedCodes)
            if (code != KX::SUCCESS) expectedAnswer = KX::FAILURE;
        SCOPED_TRACE("call " + std::to_string(call) + ", count " + std::to_string(count) +
                     (broadcast ? ", broadcast" : ""));
        const int before = ::testing::Test::HasFailure() ? 1 : 0;
        EXPECT_EQ(answer, expectedAnswer);
        EXPECT_EQ(flags, allExpectedFlags) << "flags of the whole stream";
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(codes[i], expectedCodes[i]) << "element " << i;
            EXPECT_TRUE(SameNumbers(got[i], expected[i])) << "element " << i;
            EXPECT_EQ(aloneCodes[i], expectedCodes[i]) << "element " << i << " alone";
            EXPECT_TRUE(SameNumbers(alone[i], expected[i])) << "element " << i << " alone";
            EXPECT_EQ(aloneFlags[i], expectedFlags[i]) << "flags of element " << i << " alone";
        }
        if (::testing::Test::HasFailure() && !before) ++failures;
    }
}


// Each element's inputs lie in one structure, so that every input array has
// that structure's size as its stride; the stream gets pointers to the first
// element's members.
struct AxisAngle {
    KMat4F m;
    float angle;
};
struct ThreeAngles {
    float yaw, pitch, roll;
};
struct AxisAndAngle {
    KVec4F axis;
    float angle;
};
struct Lens {
    float fovY, aspect, zNear, zFar;
};

template <class Fn>
void ForEveryObject(Fn fn) {
    std::vector<std::pair<const char*, KMatrix* (*)()>> objects{
        {"SSE2", [] { return kmx::CreateObject(kmx::Path::kDefault); }}};
#if KMATRIX_AVX
    if (KX::MATH::FactoryChoosesAvx()) objects.push_back({"AVX", [] { return kmx::CreateObject(kmx::Path::kAvx); }});
#endif
    for (const auto& [name, create] : objects) {
        SCOPED_TRACE(name);
        KMatrix* object = create();
        ASSERT_NE(object, nullptr);
        void* stream = nullptr;
        ASSERT_EQ(object->QueryInterfaceById(KX::kIdMatrixStream, &stream), KX::SUCCESS);
        fn(*object, *static_cast<KMatrixStream*>(stream));
        static_cast<KMatrixStream*>(stream)->ReleaseReference();
        object->ReleaseReference();
    }
}

using RotateSingle = KReturn (KMatrix::*)(KMat4F, float, KMat4F*) noexcept;
using RotateStream = decltype(&KMatrixStream::RotateXF);  // __stdcall on 32-bit Windows

void CompareRotation(RotateSingle single, RotateStream stream) {
    ForEveryObject([&](KMatrix& object, KMatrixStream& streams) {
        Compare<KMat4F, false>(
            object, streams,
            [](kmtest::Draw& d) { return std::make_tuple(AxisAngle{kmtest::RandomMatrix<float>(d), Angle(d)}); },
            [single](KMatrix& o, const AxisAngle& a, KMat4F* out) { return (o.*single)(a.m, a.angle, out); },
            [stream](KMatrixStream& s, uint32_t count, KReturn*, KMat4F* out, uint32_t stride, const AxisAngle& a) {
                return (s.*stream)(&a.m, stride, &a.angle, stride, out, sizeof(KMat4F), count);
            });
    });
}

class StreamFastPath : public ::testing::Test {
protected:
    void SetUp() override {
        if (!KMATRIX_SSE2) GTEST_SKIP() << "this build streams through the single forms";
    }
};

TEST_F(StreamFastPath, RotateXF) { CompareRotation(&KMatrix::RotateXF, &KMatrixStream::RotateXF); }
TEST_F(StreamFastPath, RotateYF) { CompareRotation(&KMatrix::RotateYF, &KMatrixStream::RotateYF); }
TEST_F(StreamFastPath, RotateZF) { CompareRotation(&KMatrix::RotateZF, &KMatrixStream::RotateZF); }

TEST_F(StreamFastPath, MakeYawPitchRollF) {
    ForEveryObject([](KMatrix& object, KMatrixStream& streams) {
        Compare<KMat4F, false>(
            object, streams, [](kmtest::Draw& d) { return std::make_tuple(ThreeAngles{Angle(d), Angle(d), Angle(d)}); },
            [](KMatrix& o, const ThreeAngles& a, KMat4F* out) { return o.MakeYawPitchRollF(a.yaw, a.pitch, a.roll, out); },
            [](KMatrixStream& s, uint32_t count, KReturn*, KMat4F* out, uint32_t stride, const ThreeAngles& a) {
                return s.MakeYawPitchRollF(&a.yaw, stride, &a.pitch, stride, &a.roll, stride, out, sizeof(KMat4F),
                                           count);
            });
    });
}

TEST_F(StreamFastPath, MakeAxisAngleRotationF) {
    ForEveryObject([](KMatrix& object, KMatrixStream& streams) {
        Compare<KMat4F, false>(
            object, streams, [](kmtest::Draw& d) { return std::make_tuple(AxisAndAngle{Axis(d), Angle(d)}); },
            [](KMatrix& o, const AxisAndAngle& a, KMat4F* out) { return o.MakeAxisAngleRotationF(a.axis, a.angle, out); },
            [](KMatrixStream& s, uint32_t count, KReturn* results, KMat4F* out, uint32_t stride, const AxisAndAngle& a) {
                return s.MakeAxisAngleRotationF(&a.axis, stride, &a.angle, stride, out, sizeof(KMat4F), count, results);
            });
    });
}

TEST_F(StreamFastPath, MakePerspectiveLHF) {
    ForEveryObject([](KMatrix& object, KMatrixStream& streams) {
        Compare<KMat4F, true>(
            object, streams,
            [](kmtest::Draw& d) {
                const float fovY = Angle(d), aspect = Aspect(d), zNear = d.Value<float>();
                return std::make_tuple(Lens{fovY, aspect, zNear, d.Value<float>()});
            },
            [](KMatrix& o, const Lens& l, KMat4F* out) {
                return o.MakePerspectiveLHF(l.fovY, l.aspect, l.zNear, l.zFar, out);
            },
            [](KMatrixStream& s, uint32_t count, KReturn* results, KMat4F* out, uint32_t stride, const Lens& l) {
                return s.MakePerspectiveLHF(&l.fovY, stride, &l.aspect, stride, &l.zNear, stride, &l.zFar, stride, out,
                                            sizeof(KMat4F), count, results);
            });
    });
}

// The double yaw-pitch-roll streams through its single form's rows, with the
// environment tested once for the stream.
struct ThreeAnglesD {
    double yaw, pitch, roll;
};

void CompareYawPitchRollD() {
    ForEveryObject([](KMatrix& object, KMatrixStream& streams) {
        Compare<KMat4D, false>(
            object, streams,
            [](kmtest::Draw& d) {
                const auto angle = [&d] { return (d.Bits64() & 3) ? d.Value<double>() : double{Angle(d)}; };
                const double yaw = angle(), pitch = angle();
                return std::make_tuple(ThreeAnglesD{yaw, pitch, angle()});
            },
            [](KMatrix& o, const ThreeAnglesD& a, KMat4D* out) {
                return o.MakeYawPitchRollD(a.yaw, a.pitch, a.roll, out);
            },
            [](KMatrixStream& s, uint32_t count, KReturn*, KMat4D* out, uint32_t stride, const ThreeAnglesD& a) {
                return s.MakeYawPitchRollD(&a.yaw, stride, &a.pitch, stride, &a.roll, stride, out, sizeof(KMat4D),
                                           count);
            });
    });
}

TEST_F(StreamFastPath, MakeYawPitchRollD) { CompareYawPitchRollD(); }

// The double perspective: its quotients two to a register, the C runtime's
// tan for the elements that pass.
struct LensD {
    double fovY, aspect, zNear, zFar;
};

TEST_F(StreamFastPath, MakePerspectiveLHD) {
    ForEveryObject([](KMatrix& object, KMatrixStream& streams) {
        Compare<KMat4D, true>(
            object, streams,
            [](kmtest::Draw& d) {
                const double fovY = (d.Bits64() & 3) ? d.Value<double>() : double{Angle(d)};
                const double aspect = double{Aspect(d)}, zNear = d.Value<double>();
                return std::make_tuple(LensD{fovY, aspect, zNear, d.Value<double>()});
            },
            [](KMatrix& o, const LensD& l, KMat4D* out) {
                return o.MakePerspectiveLHD(l.fovY, l.aspect, l.zNear, l.zFar, out);
            },
            [](KMatrixStream& s, uint32_t count, KReturn* results, KMat4D* out, uint32_t stride, const LensD& l) {
                return s.MakePerspectiveLHD(&l.fovY, stride, &l.aspect, stride, &l.zNear, stride, &l.zFar, stride,
                                            out, sizeof(KMat4D), count, results);
            });
    });
}

// The determinants and inverses, four or eight floats and two or four
// doubles to a register: the random mix, with one matrix in eight made to
// fail or to sit on the threshold (rows 0 and 1 equal: a determinant of
// exactly 0; diag(eps, 1, 1, 1) refused, diag(2 eps, 1, 1, 1) inverted) or
// to overflow, so that groups mix failing and good elements.
template <class T>
using Mat4Of = typename KX::MATH::KPrecision<T>::Mat;

template <class T>
Mat4Of<T> InverseArgument(kmtest::Draw& d) {
    using M = Mat4Of<T>;
    M m = kmtest::RandomMatrix<T>(d);
    const T epsilon = KX::MATH::KPrecision<T>::kEpsilon;
    switch (d.Bits64() & 31) {
        case 0: for (int c = 0; c < 4; ++c) m.e[4 + c] = m.e[c]; break;
        case 1: m = M{{epsilon, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; break;
        case 2: m = M{{2 * epsilon, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; break;
        case 3: for (T& x : m.e) x *= T(1e30); break;
        default: break;
    }
    return m;
}

template <class T>
void CompareDeterminantInverse() {
    using M = Mat4Of<T>;
    constexpr auto kSingleDeterminant = KX::MATH::KPrecision<T>::ComputeDeterminant;
    constexpr auto kSingleInverse = KX::MATH::KPrecision<T>::InvertMatrix;
    constexpr auto kStreamDeterminant = KX::MATH::KStreamPrecision<T>::ComputeDeterminant;
    constexpr auto kStreamInverse = KX::MATH::KStreamPrecision<T>::InvertMatrix;
    ForEveryObject([&](KMatrix& object, KMatrixStream& streams) {
        SCOPED_TRACE("determinant");
        Compare<T, false>(
            object, streams, [](kmtest::Draw& d) { return std::make_tuple(InverseArgument<T>(d)); },
            [&](KMatrix& o, const M& m, T* out) { return (o.*kSingleDeterminant)(m, out); },
            [&](KMatrixStream& s, uint32_t count, KReturn*, T* out, uint32_t stride, const M& m) {
                return (s.*kStreamDeterminant)(&m, stride, out, sizeof(T), count);
            });
    });
    ForEveryObject([&](KMatrix& object, KMatrixStream& streams) {
        SCOPED_TRACE("inverse");
        Compare<M, true>(
            object, streams, [](kmtest::Draw& d) { return std::make_tuple(InverseArgument<T>(d)); },
            [&](KMatrix& o, const M& m, M* out) { return (o.*kSingleInverse)(m, out); },
            [&](KMatrixStream& s, uint32_t count, KReturn* results, M* out, uint32_t stride, const M& m) {
                return (s.*kStreamInverse)(&m, stride, out, sizeof(M), count, results);
            });
    });
}

// Matrices for the axis lengths and the rotation over a stream: random
// rotations (some within a few degrees of a half turn, so that every case of
// the quaternion comes up, mixed within one register), scaled, mirrored and
// translated, and now and then one of the matrices below or one of the
// random mix. The table holds the paths the lanes leave to the single form
// and those whose flags are easy to get wrong: exact rotations that raise
// nothing, one in each case; a failing determinant (0, nearly 0, infinite);
// a column whose squares all round to 0 under a determinant that passes (the
// single form divides by a length of 0); a column whose squares overflow; a
// NaN determinant of finite elements; NaN, signalling NaN and infinite
// elements in the last row and column only.
template <class S>
typename KPrecision<S>::Mat DecompositionMatrix(kmtest::Draw& d) {
    using M = typename KPrecision<S>::Mat;
    constexpr bool kFloat = sizeof(S) == 4;
    const S tiny = kFloat ? S(0x1p-80) : S(0x1p-600), large = kFloat ? S(0x1p60) : S(0x1p400);
    const S huge = kFloat ? S(0x1p70) : S(0x1p600), small = kFloat ? S(0x1p-40) : S(0x1p-400);
    const S overflowing = kFloat ? S(0x1p100) : S(0x1p800);
    const S inf = std::numeric_limits<S>::infinity(), qnan = std::numeric_limits<S>::quiet_NaN();
    const S snan = std::numeric_limits<S>::signaling_NaN();
    const uint64_t r = d.Bits64();
    switch (r & 7) {
        case 0: {
            const M table[] = {
                {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},         // a half turn: case 2
                {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}},         // case 3
                {{-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},         // case 4
                {{-1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}},          // a mirroring
                {{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}},           // 120 degrees about (1, 1, 1)
                {{1, -0.0, -0.0, 0, 0, 1, -0.0, 0, -0.0, 0, 1, 0, 0, 0, 0, 1}},  // signed zeros
                {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},           // det 0
                {{0.25, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.25}},   // det nearly 0
                {{tiny, 0, 0, 0, tiny, large, 0, 0, 0, 0, large, 0, 0, 0, 0, 1}},  // length 0
                {{huge, 0, 0, 0, 0, small, 0, 0, 0, 0, small, 0, 0, 0, 0, 1}},     // length infinite
                {{overflowing, overflowing, 0, 0, overflowing, overflowing, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, qnan, 0, 0, 1}},
                {{1, 0, 0, snan, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                {{1, 0, 0, inf, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -inf, 1}},
            };
            return table[(r >> 8) % (sizeof table / sizeof table[0])];
        }
        case 1:
            return kmtest::RandomMatrix<S>(d);
        default: break;
    }
    // q, then the rotation's columns scaled by (sx, sy, sz).
    const auto unit = [&d] { return static_cast<double>(d.Bits64() >> 11) * 0x1p-53 * 2 - 1; };
    double x = unit(), y = unit(), z = unit(), w = (r & 8) ? unit() * 0x1p-6 : unit();
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    x /= length, y /= length, z /= length, w /= length;
    const double rotation[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
                                2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
                                2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    const double scale[3] = {(r & 16) ? -(1 + unit() * 0.5) : 1 + unit() * 0.5, 1 + unit() * 0.5,
                             (r & 32) ? 1.0 : 1 + unit() * 0.5};
    M m{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            m.e[4 * row + column] = static_cast<S>(rotation[3 * row + column] * scale[column]);
        m.e[4 * row + 3] = static_cast<S>(unit() * 10);
    }
    m.e[15] = 1;
    return m;
}

template <class S>
void CompareDecomposition() {
    using M = typename KPrecision<S>::Mat;
    using V = typename KPrecision<S>::Vec;
    using Q = typename KPrecision<S>::Quat;
    using P = KPrecision<S>;
    using SP = KStreamPrecision<S>;
    const auto draw = [](kmtest::Draw& d) { return std::make_tuple(DecompositionMatrix<S>(d)); };
    ForEveryObject([&](KMatrix& object, KMatrixStream& streams) {
        SCOPED_TRACE("rotation");
        Compare<Q, true>(
            object, streams, draw, [](KMatrix& o, const M& m, Q* out) { return (o.*P::ExtractRotation)(m, out); },
            [](KMatrixStream& s, uint32_t count, KReturn* results, Q* out, uint32_t stride, const M& m) {
                return (s.*SP::ExtractRotation)(&m, stride, out, sizeof(Q), count, results);
            });
    });
    ForEveryObject([&](KMatrix& object, KMatrixStream& streams) {
        SCOPED_TRACE("scale");
        Compare<V, false>(
            object, streams, draw, [](KMatrix& o, const M& m, V* out) { return (o.*P::ExtractScale)(m, out); },
            [](KMatrixStream& s, uint32_t count, KReturn*, V* out, uint32_t stride, const M& m) {
                return (s.*SP::ExtractScale)(&m, stride, out, sizeof(V), count);
            });
    });
}

TEST_F(StreamFastPath, DeterminantInverseF) { CompareDeterminantInverse<float>(); }
TEST_F(StreamFastPath, DeterminantInverseD) { CompareDeterminantInverse<double>(); }
TEST_F(StreamFastPath, ExtractScaleAndRotationF) { CompareDecomposition<float>(); }
TEST_F(StreamFastPath, ExtractScaleAndRotationD) { CompareDecomposition<double>(); }

#if defined(__i386__) || defined(__x86_64__)
// Outside the default environment the stream forms take the single forms:
// the same bits and flags in every rounding mode, with FTZ and DAZ.
TEST_F(StreamFastPath, OtherEnvironments) {
    const unsigned modes[] = {0x2000, 0x4000, 0x6000, 0x8040};  // down, up, toward zero, FTZ and DAZ
    for (const unsigned mode : modes) {
        SCOPED_TRACE("MXCSR control " + std::to_string(mode));
        const unsigned before = _mm_getcsr();
        _mm_setcsr((before & ~0xe040u) | mode);
        CompareRotation(&KMatrix::RotateYF, &KMatrixStream::RotateYF);
        CompareYawPitchRollD();
        CompareDecomposition<float>();
        ForEveryObject([](KMatrix& object, KMatrixStream& streams) {
            Compare<KMat4F, false>(
                object, streams,
                [](kmtest::Draw& d) { return std::make_tuple(ThreeAngles{Angle(d), Angle(d), Angle(d)}); },
                [](KMatrix& o, const ThreeAngles& a, KMat4F* out) {
                    return o.MakeYawPitchRollF(a.yaw, a.pitch, a.roll, out);
                },
                [](KMatrixStream& s, uint32_t count, KReturn*, KMat4F* out, uint32_t stride, const ThreeAngles& a) {
                    return s.MakeYawPitchRollF(&a.yaw, stride, &a.pitch, stride, &a.roll, stride, out,
                                               sizeof(KMat4F), count);
                });
        });
        _mm_setcsr((_mm_getcsr() & ~0xe040u) | (before & 0xe040u));
    }
}
#endif

}  // namespace
