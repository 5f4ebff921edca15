// Which object the factory constructs, through the test-only library: the AVX
// object exactly when the processor and the operating system support AVX,
// and, forced by the testing seam, the one asked for.
#include <cstdlib>

#include <gtest/gtest.h>

#include "KMatrixProcessor.h"
#include "LibraryHost.h"

namespace kmtest {
namespace {

using namespace KX::MATH;
using IsAvxObject = int (*)(KMatrix*);

const LibraryHost& TestingLibrary() {
    static const LibraryHost host(KMATRIX_TESTING_LIBRARY_PATH);
    return host;
}

// The object the factory makes with KMATRIX_TESTING_PATH set to path (or
// unset for nullptr): 1 for AVX, 0 for SSE2.
int ObjectMadeWith(const char* path) {
    if (path) setenv("KMATRIX_TESTING_PATH", path, 1);
    else unsetenv("KMATRIX_TESTING_PATH");
    const auto isAvx = reinterpret_cast<IsAvxObject>(TestingLibrary().symbol("KMatrixTestingIsAvxObject"));
    EXPECT_NE(isAvx, nullptr);
    KMatrix* object = nullptr;
    EXPECT_EQ(TestingLibrary().create()(&object), KX::SUCCESS);
    const int avx = isAvx && object ? isAvx(object) : -1;
    if (object) object->ReleaseReference();
    unsetenv("KMATRIX_TESTING_PATH");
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
