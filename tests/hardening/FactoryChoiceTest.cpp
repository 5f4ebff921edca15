// Which object the factory constructs, through the test-only library: the AVX
// object exactly when the processor and the operating system support AVX,
// and, forced by the testing seam, the one asked for.
#include <cstdlib>

#include <gtest/gtest.h>

#include "KMatrixProcessor.h"
#include "TestingLibrary.h"

namespace kmtest {
namespace {

using namespace KX::MATH;
using IsAvxObject = int (*)(KMatrix*);

// The library reads the variable from the C runtime's environment, which
// this host shares (msvcrt.dll on Windows).
void SetTestingPath(const char* path) {
#if defined(_WIN32)
    _putenv_s("KMATRIX_TESTING_PATH", path ? path : "");
#else
    if (path) setenv("KMATRIX_TESTING_PATH", path, 1);
    else unsetenv("KMATRIX_TESTING_PATH");
#endif
}

// The object the factory makes with KMATRIX_TESTING_PATH set to path (or
// unset for nullptr): 1 for AVX, 0 for SSE2.
int ObjectMadeWith(const char* path) {
    SetTestingPath(path);
    const auto isAvx = TestingSymbol<IsAvxObject>("KMatrixTestingIsAvxObject");
    EXPECT_NE(isAvx, nullptr);
    KMatrix* object = nullptr;
    EXPECT_EQ(TestingLibrary().create()(&object), KX::SUCCESS);
    const int avx = isAvx && object ? isAvx(object) : -1;
    if (object) object->ReleaseReference();
    SetTestingPath(nullptr);
    return avx;
}

TEST(FactoryChoice, AvxObjectExactlyWhereTheMachineRunsAvx) {
    ASSERT_TRUE(TestingLibrary().loaded()) << TestingLibrary().error();
    EXPECT_EQ(ObjectMadeWith(nullptr), FactoryChoosesAvx() ? 1 : 0);
}

TEST(FactoryChoice, TheSeamForcesEachPath) {
    ASSERT_TRUE(TestingLibrary().loaded()) << TestingLibrary().error();
    EXPECT_EQ(ObjectMadeWith("sse2"), 0);
    if (!FactoryChoosesAvx()) GTEST_SKIP() << "no AVX on this machine";
    EXPECT_EQ(ObjectMadeWith("avx"), 1);
}

}  // namespace
}  // namespace kmtest
