// The factory's one allocation, failed on purpose. This executable replaces
// the global operator new and delete; the library, loaded at run time, binds
// its undefined operator new to the first definition in the process, which
// is this one (the executable exports it, see CMakeLists.txt). The tests
// check that the replacement is really reached, so a build in which the
// library kept a private allocator fails here instead of passing vacuously.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "Bits.h"
#include "LibraryHost.h"
#include "Workload.h"

namespace {

enum class Fail { None, Next };

std::atomic<Fail> failNext{Fail::None};
std::atomic<long> nothrowCalls{0};
std::atomic<long> throwingCalls{0};
std::atomic<long> live{0};

// Every block carries its own header so that delete needs no size.
constexpr std::size_t kHeader = 16;

void* Allocate(std::size_t size) noexcept {
    if (failNext.exchange(Fail::None) == Fail::Next) return nullptr;
    void* block = std::malloc(size + kHeader);
    if (!block) return nullptr;
    live.fetch_add(1);
    return static_cast<unsigned char*>(block) + kHeader;
}

void Deallocate(void* p) noexcept {
    if (!p) return;
    live.fetch_sub(1);
    std::free(static_cast<unsigned char*>(p) - kHeader);
}

}  // namespace

void* operator new(std::size_t size) {
    throwingCalls.fetch_add(1);
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    throwingCalls.fetch_add(1);
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    nothrowCalls.fetch_add(1);
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    nothrowCalls.fetch_add(1);
    return Allocate(size);
}
void operator delete(void* p) noexcept { Deallocate(p); }
void operator delete[](void* p) noexcept { Deallocate(p); }
void operator delete(void* p, std::size_t) noexcept { Deallocate(p); }
void operator delete[](void* p, std::size_t) noexcept { Deallocate(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Deallocate(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Deallocate(p); }

namespace kmtest {
namespace {

long Allocations() { return nothrowCalls.load() + throwingCalls.load(); }

TEST(AllocationFailure, FactoryReturnsFailureAndLeavesTheOutputAlone) {
    ASSERT_TRUE(Library().loaded()) << Library().error();
    auto* const sentinel = reinterpret_cast<KMatrix*>(uintptr_t{0xA5A5A5A5});
    const long liveBefore = live.load();
    const long allocationsBefore = Allocations();

    KMatrix* out = sentinel;
    failNext.store(Fail::Next);
    KX::KReturn code = KX::SUCCESS;
    EXPECT_NO_THROW(code = Library().create()(&out));
    const bool reached = failNext.exchange(Fail::None) == Fail::None;

    ASSERT_TRUE(reached) << "the library's allocation did not reach the replaced operator new";
    EXPECT_EQ(Allocations(), allocationsBefore + 1);
    EXPECT_EQ(code, KX::FAILURE);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(live.load(), liveBefore);
}

TEST(AllocationFailure, DecoratedFactoryFailsTheSameWay) {
    using Decorated = KX::KReturn (*)(KMatrix**);
    auto create = reinterpret_cast<Decorated>(
        Library().symbol("_ZN2KX4MATH13CreateKMatrixEPPNS0_7KMatrixE"));
    ASSERT_NE(create, nullptr);
    auto* const sentinel = reinterpret_cast<KMatrix*>(uintptr_t{0xA5A5A5A5});
    KMatrix* out = sentinel;
    const long liveBefore = live.load();
    failNext.store(Fail::Next);
    KX::KReturn code = KX::SUCCESS;
    EXPECT_NO_THROW(code = create(&out));
    ASSERT_EQ(failNext.exchange(Fail::None), Fail::None);
    EXPECT_EQ(code, KX::FAILURE);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(live.load(), liveBefore);
}

// After a failed allocation the next one works as usual, the object is the
// factory's only allocation, the operations allocate nothing, and the final
// release gives the block back.
TEST(AllocationFailure, LaterObjectsAllocateOnceAndGiveItBack) {
    ASSERT_TRUE(Library().loaded()) << Library().error();
    KMatrix* dummy = nullptr;
    failNext.store(Fail::Next);
    ASSERT_EQ(Library().create()(&dummy), KX::FAILURE);

    Record record;
    record.reserve(1 << 16);  // the test's own buffer, before counting
    const long liveBefore = live.load();
    const long allocationsBefore = Allocations();
    KMatrix* m = nullptr;
    ASSERT_EQ(Library().create()(&m), KX::SUCCESS);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Allocations(), allocationsBefore + 1);
    EXPECT_EQ(live.load(), liveBefore + 1);

    const long beforeOperations = Allocations();
    RunWorkload(*m, 7, record);
    EXPECT_EQ(Allocations(), beforeOperations) << "an operation allocated memory";
    ASSERT_LE(record.size(), size_t{1} << 16);

    void* again = nullptr;
    ASSERT_EQ(m->QueryInterfaceById(KX::kIdInterface, &again), KX::SUCCESS);
    EXPECT_EQ(static_cast<KX::CORE::KInterface*>(again)->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(live.load(), liveBefore + 1);
    EXPECT_EQ(m->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(live.load(), liveBefore);
}

TEST(AllocationFailure, NullArgumentAllocatesNothing) {
    ASSERT_TRUE(Library().loaded()) << Library().error();
    const long allocationsBefore = Allocations();
    EXPECT_EQ(Library().create()(nullptr), KX::INVALID_ARGUMENT);
    EXPECT_EQ(Allocations(), allocationsBefore);
}

}  // namespace
}  // namespace kmtest
