// A host that unmasks invalid, divide-by-zero and overflow, as debug builds
// of games and simulations do to catch a NaN where it is made, must see no
// trap from an ordinary scene: the identity, rotations, a model transform, a
// camera and its projection, and the README's scale-and-invert example, each
// taken through every operation of both precisions.
//
// The scene runs in a child process (a death-test child: fork on Linux, the
// program started again on Windows) with the exceptions unmasked in MXCSR
// and in the x87 control word. A trap kills the child: SIGFPE, or
// STATUS_FLOAT_MULTIPLE_TRAPS (0xC00002B5) as its exit code. The child names
// each operation on stderr before the call, so the failure shows the last.
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#  define KMTEST_X86 1
#  include <cfenv>
#  include <xmmintrin.h>
#endif

#include "KMatrixStream.h"
#include "LibraryHost.h"
#include "Operations.h"

namespace kmtest {
namespace {

using KX::MATH::KMatrix;

#if defined(KMTEST_X86)
// The three exceptions unmasked, with every flag cleared first: a flag left
// standing would trap at the next instruction of its unit.
void UnmaskTraps() {
    constexpr unsigned kMxcsrMasks = 0x0080 | 0x0200 | 0x0400;  // IM, ZM, OM
    constexpr uint16_t kX87Masks = 0x0001 | 0x0004 | 0x0008;  // IM, ZM, OM
    std::feclearexcept(FE_ALL_EXCEPT);
    __asm__ __volatile__("fnclex");
    _mm_setcsr((_mm_getcsr() & ~0x003fu) & ~kMxcsrMasks);
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    word = static_cast<uint16_t>(word & ~kX87Masks);
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}
#endif

// Every operation of one precision on the scene's inputs, the results of one
// feeding the next as a host would chain them.
template <class S>
void RunScene(KMatrix& math) {
    using Ops = Operations<S>;
    using M = typename Ops::M;
    using V = typename Ops::V;
    using Q = typename Ops::Q;
    const char* const suffix = sizeof(S) == sizeof(float) ? "F" : "D";
    const auto call = [&](const char* name, auto member, auto... args) {
        std::fprintf(stderr, "%s%s\n", name, suffix);
        std::fflush(stderr);
        (math.*member)(args...);
    };

    M identity, rotated, yawPitchRoll, axisAngle, translated, model, view, projection, modelView,
        modelViewProjection, scale, inverse;
    call("MakeIdentity", Ops::Identity, &identity);
    call("RotateX", Ops::RotateX, identity, S(0.5), &rotated);
    call("RotateY", Ops::RotateY, rotated, S(-1.25), &rotated);
    call("RotateZ", Ops::RotateZ, rotated, S(2), &rotated);
    call("MakeYawPitchRoll", Ops::YawPitchRoll, S(0.3), S(-0.2), S(0.1), &yawPitchRoll);
    call("MakeAxisAngleRotation", Ops::AxisAngle, V{0, S(0.6), S(0.8), 0}, S(0.75), &axisAngle);
    call("ApplyTranslation", Ops::Translate, rotated, V{1, 2, 3, 1}, &translated);
    call("ApplyScale", Ops::ApplyScale, translated, V{2, 2, 2, 1}, &model);
    call("MakeLookAtLH", Ops::LookAt, V{0, 3, -5, 1}, V{0, 0, 0, 1}, V{0, 1, 0, 0}, &view);
    call("MakePerspectiveLH", Ops::Perspective, S(0.785), S(16.0 / 9), S(0.1), S(100), &projection);
    call("MultiplyMatrices", Ops::Multiply, model, view, &modelView);
    call("MultiplyMatrices", Ops::Multiply, modelView, projection, &modelViewProjection);
    // The README's example: a scale, its determinant and its inverse.
    call("ApplyScale", Ops::ApplyScale, identity, V{2, 4, 8, 0}, &scale);
    S det;
    call("ComputeDeterminant", Ops::Determinant, scale, &det);
    call("InvertMatrix", Ops::Invert, scale, &inverse);

    for (const M& m : {identity, rotated, yawPitchRoll, axisAngle, model, view, projection,
                       modelViewProjection, scale}) {
        M out;
        V vec;
        Q q;
        call("ComputeDeterminant", Ops::Determinant, m, &det);
        call("InvertMatrix", Ops::Invert, m, &out);
        call("TransposeMatrix", Ops::Transpose, m, &out);
        call("ExtractRotation", Ops::ExtractRotation, m, &q);
        call("MatrixFromQuaternion", Ops::FromQuaternion, q, &out);
        call("ExtractTranslation", Ops::ExtractTranslation, m, &vec);
        call("ExtractScale", Ops::ExtractScale, m, &vec);
        call("TransformVector", Ops::Transform, m, V{1, 2, 3, 1}, &vec);
        call("AddMatrices", Ops::Add, m, identity, &out);
        call("SubtractMatrices", Ops::Subtract, m, identity, &out);
        call("MultiplyByScalar", Ops::Scale, m, S(0.5), &out);
        call("LerpMatrices", Ops::Lerp, identity, m, S(0.25), &out);
        call("MultiplyMatrices", Ops::Multiply, m, m, &out);
    }
}

#if defined(KMTEST_X86)
void RunSceneTrapsUnmasked() {
    KX::MATH::KMatrixPtr math = NewMatrix();
    if (!math) std::exit(2);
    UnmaskTraps();
    RunScene<float>(*math);
    RunScene<double>(*math);
    std::fprintf(stderr, "no trap\n");
    std::exit(0);
}
#endif

TEST(Traps, OrdinarySceneRaisesNoUnmaskedException) {
#if !defined(KMTEST_X86)
    GTEST_SKIP() << "unmasking floating-point exceptions is written for x86 only";
#else
    ASSERT_TRUE(Library().loaded()) << Library().error();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunSceneTrapsUnmasked(), testing::ExitedWithCode(0), "no trap");
#endif
}

// The trigonometric and look-at stream forms compute several elements to a
// register, the angles through the float kernel across lanes, in the host's
// exception masks (the stream call switches the environment's controls, not
// its masks). An element traps there exactly when its single form would:
// ordinary elements, and failing ones (a zero aspect, a target on the eye, a
// zero axis), in streams long enough for the kernel's blocks and the lanes'
// groups and tails, trap nowhere; one element that traps in its single form
// traps the stream.
#if defined(KMTEST_X86)
constexpr uint32_t kStreamCount = 37;  // a block of 32 and five, groups of eight and of four and a tail

KX::MATH::KMatrixStream* StreamOf(KMatrix& math) {
    void* stream = nullptr;
    if (math.QueryInterfaceById(KX::kIdMatrixStream, &stream) != KX::SUCCESS) std::exit(2);
    return static_cast<KX::MATH::KMatrixStream*>(stream);
}

// Ordinary arguments, with element 5 failing where the operation can fail,
// and element `hostile` (if below kStreamCount) given the hostile ones.
template <class S>
struct StreamScene {
    using P = KX::MATH::KPrecision<S>;
    using M = typename P::Mat;
    using V = typename P::Vec;
    std::vector<M> matrices, out;
    std::vector<S> angles, fovs, aspects, nears, fars;
    std::vector<V> axes, eyes, targets, ups;
    std::vector<KX::KReturn> results;

    explicit StreamScene(uint32_t hostile)
        : matrices(kStreamCount), out(kStreamCount), angles(kStreamCount), fovs(kStreamCount),
          aspects(kStreamCount, S(16.0 / 9)),
          nears(kStreamCount, S(0.1)), fars(kStreamCount, S(100)), axes(kStreamCount, V{0, S(0.6), S(0.8), 0}),
          eyes(kStreamCount), targets(kStreamCount, V{0, 0, 0, 1}), ups(kStreamCount, V{0, 1, 0, 0}),
          results(kStreamCount) {
        for (uint32_t i = 0; i < kStreamCount; ++i) {
            matrices[i] = P::kIdentity;
            matrices[i].e[12] = S(i);
            angles[i] = S(0.1) * S(i) - S(1.5);
            fovs[i] = S(0.5) + S(0.02) * S(i);
            eyes[i] = V{S(i) - 3, 3, -5, 1};
        }
        aspects[5] = 0;
        targets[5] = eyes[5];
        axes[5] = V{0, 0, 0, 0};
        if (hostile < kStreamCount) {
            angles[hostile] = std::numeric_limits<S>::infinity();           // the sine of infinity: invalid
            // The view along x and y only: up x dir takes infinity times 0.
            targets[hostile] = V{0, 0, eyes[hostile].z, 1};
            ups[hostile] = V{std::numeric_limits<S>::infinity(), 0, 0, 0};
        }
    }
};

template <class S>
void RunStreamScene(KX::MATH::KMatrixStream& s, uint32_t hostile) {
    StreamScene<S> a(hostile);
    using M = typename StreamScene<S>::M;
    using V = typename StreamScene<S>::V;
    const uint32_t m = sizeof(M), v = sizeof(V), t = sizeof(S), n = kStreamCount;
    const auto named = [](const char* name) {
        std::fprintf(stderr, "%s%s\n", name, sizeof(S) == sizeof(float) ? "F" : "D");
        std::fflush(stderr);
    };
    if constexpr (sizeof(S) == sizeof(float)) {
        named("RotateX"), s.RotateXF(a.matrices.data(), m, a.angles.data(), t, a.out.data(), m, n);
        named("RotateY"), s.RotateYF(a.matrices.data(), m, a.angles.data(), t, a.out.data(), m, n);
        named("RotateZ"), s.RotateZF(a.matrices.data(), m, a.angles.data(), t, a.out.data(), m, n);
        named("MakeYawPitchRoll"),
            s.MakeYawPitchRollF(a.angles.data(), t, a.angles.data(), t, a.angles.data(), t, a.out.data(), m, n);
        named("MakeAxisAngleRotation"),
            s.MakeAxisAngleRotationF(a.axes.data(), v, a.angles.data(), t, a.out.data(), m, n, a.results.data());
        named("MakePerspectiveLH"), s.MakePerspectiveLHF(a.fovs.data(), t, a.aspects.data(), t, a.nears.data(), t,
                                                         a.fars.data(), t, a.out.data(), m, n, a.results.data());
        named("MakeLookAtLH"), s.MakeLookAtLHF(a.eyes.data(), v, a.targets.data(), v, a.ups.data(), v, a.out.data(),
                                               m, n, a.results.data());
    } else {
        named("RotateX"), s.RotateXD(a.matrices.data(), m, a.angles.data(), t, a.out.data(), m, n);
        named("MakeYawPitchRoll"),
            s.MakeYawPitchRollD(a.angles.data(), t, a.angles.data(), t, a.angles.data(), t, a.out.data(), m, n);
        named("MakeAxisAngleRotation"),
            s.MakeAxisAngleRotationD(a.axes.data(), v, a.angles.data(), t, a.out.data(), m, n, a.results.data());
        named("MakePerspectiveLH"), s.MakePerspectiveLHD(a.fovs.data(), t, a.aspects.data(), t, a.nears.data(), t,
                                                         a.fars.data(), t, a.out.data(), m, n, a.results.data());
        named("MakeLookAtLH"), s.MakeLookAtLHD(a.eyes.data(), v, a.targets.data(), v, a.ups.data(), v, a.out.data(),
                                               m, n, a.results.data());
    }
}

void RunStreamsTrapsUnmasked() {
    KX::MATH::KMatrixPtr math = NewMatrix();
    if (!math) std::exit(2);
    KX::MATH::KMatrixStream* stream = StreamOf(*math);
    UnmaskTraps();
    RunStreamScene<float>(*stream, kStreamCount);
    RunStreamScene<double>(*stream, kStreamCount);
    std::fprintf(stderr, "no trap\n");
    std::exit(0);
}

// One operation's stream with one hostile element at `at`, or that element's
// single form: each must trap.
enum class Call { kStream, kSingle };

void RunHostile(const char* operation, uint32_t at, Call call) {
    KX::MATH::KMatrixPtr math = NewMatrix();
    if (!math) std::exit(2);
    KX::MATH::KMatrixStream* s = StreamOf(*math);
    StreamScene<float> a(at);
    const uint32_t m = sizeof(KX::MATH::KMat4F), v = sizeof(KX::MATH::KVec4F), t = sizeof(float);
    const std::string name = operation;
    UnmaskTraps();
    std::fprintf(stderr, "calling\n");
    std::fflush(stderr);
    if (name == "RotateXF") {
        if (call == Call::kStream) s->RotateXF(a.matrices.data(), m, a.angles.data(), t, a.out.data(), m, kStreamCount);
        else math->RotateXF(a.matrices[at], a.angles[at], &a.out[at]);
    } else if (name == "MakeAxisAngleRotationF") {
        if (call == Call::kStream)
            s->MakeAxisAngleRotationF(a.axes.data(), v, a.angles.data(), t, a.out.data(), m, kStreamCount, nullptr);
        else math->MakeAxisAngleRotationF(a.axes[at], a.angles[at], &a.out[at]);
    } else if (name == "MakeLookAtLHF") {
        if (call == Call::kStream)
            s->MakeLookAtLHF(a.eyes.data(), v, a.targets.data(), v, a.ups.data(), v, a.out.data(), m, kStreamCount,
                             nullptr);
        else math->MakeLookAtLHF(a.eyes[at], a.targets[at], a.ups[at], &a.out[at]);
    }
    std::fprintf(stderr, "no trap\n");
    std::exit(0);
}
#endif

TEST(Traps, OrdinaryStreamsRaiseNoUnmaskedException) {
#if !defined(KMTEST_X86)
    GTEST_SKIP() << "unmasking floating-point exceptions is written for x86 only";
#else
    ASSERT_TRUE(Library().loaded()) << Library().error();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunStreamsTrapsUnmasked(), testing::ExitedWithCode(0), "no trap");
#endif
}

TEST(Traps, StreamTrapsWhereAnElementsSingleFormTraps) {
#if !defined(KMTEST_X86)
    GTEST_SKIP() << "unmasking floating-point exceptions is written for x86 only";
#else
    ASSERT_TRUE(Library().loaded()) << Library().error();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* operation : {"RotateXF", "MakeAxisAngleRotationF", "MakeLookAtLHF"}) {
        for (uint32_t at : {0u, 13u, 36u}) {  // in a group, in another block's group, in the tail
            SCOPED_TRACE(std::string(operation) + " element " + std::to_string(at));
            EXPECT_DEATH(RunHostile(operation, at, Call::kSingle), "calling");
            EXPECT_DEATH(RunHostile(operation, at, Call::kStream), "calling");
        }
    }
#endif
}

}  // namespace
}  // namespace kmtest
