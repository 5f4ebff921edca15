// The factory's one allocation, failed on purpose. The library takes the
// object's memory from the C runtime's heap; the test-only library lets this
// host put a heap of its own in that place, one that counts its blocks and
// can refuse the next allocation. Every test checks that this heap was
// really reached, so a build whose factory allocated some other way fails
// here instead of passing vacuously.
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Bits.h"
#include "TestingLibrary.h"
#include "Workload.h"

namespace kmtest {
namespace {

std::atomic<bool> failNext{false};
std::atomic<long> allocations{0};
std::atomic<long> live{0};

void* CountingAllocate(size_t size) {
    allocations.fetch_add(1);
    if (failNext.exchange(false)) return nullptr;
    void* block = std::malloc(size);
    if (block) live.fetch_add(1);
    return block;
}

void CountingFree(void* block) {
    if (!block) return;
    live.fetch_sub(1);
    std::free(block);
}

using SetHeap = void (*)(void* (*)(size_t), void (*)(void*));

// The counting heap for the tests of this file, the C runtime's again after.
class AllocationFailure : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(TestingLibrary().loaded()) << TestingLibrary().error();
        setHeap_ = TestingSymbol<SetHeap>("KMatrixTestingSetHeap");
        ASSERT_NE(setHeap_, nullptr);
        setHeap_(CountingAllocate, CountingFree);
    }
    static void TearDownTestSuite() {
        if (setHeap_) setHeap_(nullptr, nullptr);
    }
    void SetUp() override { ASSERT_NE(setHeap_, nullptr); }

    // The factory under the name a host calls, or under its decorated name.
    static void ExpectFailureLeavesTheOutputAlone(PFN_CreateKMatrix create) {
        ASSERT_NE(create, nullptr);
        auto* const sentinel = reinterpret_cast<KMatrix*>(uintptr_t{0xA5A5A5A5});
        const long liveBefore = live.load();
        const long allocationsBefore = allocations.load();

        KMatrix* out = sentinel;
        failNext.store(true);
        const KX::KReturn code = create(&out);

        ASSERT_FALSE(failNext.exchange(false)) << "the factory's allocation did not reach the heap";
        EXPECT_EQ(allocations.load(), allocationsBefore + 1);
        EXPECT_EQ(code, KX::FAILURE);
        EXPECT_EQ(out, sentinel);
        EXPECT_EQ(live.load(), liveBefore);
    }

    static inline SetHeap setHeap_ = nullptr;
};

TEST_F(AllocationFailure, FactoryReturnsFailureAndLeavesTheOutputAlone) {
    ExpectFailureLeavesTheOutputAlone(TestingLibrary().create());
}

TEST_F(AllocationFailure, DecoratedFactoryFailsTheSameWay) {
    ExpectFailureLeavesTheOutputAlone(
        TestingSymbol<PFN_CreateKMatrix>("_ZN2KX4MATH13CreateKMatrixEPPNS0_7KMatrixE"));
}

// After a failed allocation the next one works as usual, the object is the
// factory's only allocation, the operations allocate nothing, and the final
// release gives the block back.
TEST_F(AllocationFailure, LaterObjectsAllocateOnceAndGiveItBack) {
    KMatrix* dummy = nullptr;
    failNext.store(true);
    ASSERT_EQ(TestingLibrary().create()(&dummy), KX::FAILURE);

    Record record;
    record.reserve(1 << 16);  // the test's own buffer, outside the library's heap anyway
    const long liveBefore = live.load();
    const long allocationsBefore = allocations.load();
    KMatrix* m = nullptr;
    ASSERT_EQ(TestingLibrary().create()(&m), KX::SUCCESS);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(allocations.load(), allocationsBefore + 1);
    EXPECT_EQ(live.load(), liveBefore + 1);

    RunWorkload(*m, 7, record);
    EXPECT_EQ(allocations.load(), allocationsBefore + 1) << "an operation allocated memory";
    ASSERT_LE(record.size(), size_t{1} << 16);

    void* again = nullptr;
    ASSERT_EQ(m->QueryInterfaceById(KX::kIdInterface, &again), KX::SUCCESS);
    EXPECT_EQ(static_cast<KX::CORE::KInterface*>(again)->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(live.load(), liveBefore + 1);
    EXPECT_EQ(m->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(live.load(), liveBefore);
}

TEST_F(AllocationFailure, NullArgumentAllocatesNothing) {
    const long allocationsBefore = allocations.load();
    EXPECT_EQ(TestingLibrary().create()(nullptr), KX::INVALID_ARGUMENT);
    EXPECT_EQ(allocations.load(), allocationsBefore);
}

}  // namespace
}  // namespace kmtest
