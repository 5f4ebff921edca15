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

#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#  define KMTEST_X86 1
#  include <cfenv>
#  include <xmmintrin.h>
#endif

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

}  // namespace
}  // namespace kmtest
