// Separate objects on separate threads, and one object shared by threads
// that serialise every call on it, as KSingleThreaded asks. Run under
// ThreadSanitizer by the tsan workflow; here the results are compared with a
// single-threaded run, bit for bit.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LibraryHost.h"
#include "Workload.h"

namespace kmtest {
namespace {

constexpr int kThreads = 16;
constexpr int kRounds = 24;

uint32_t SeedOf(int thread, int round) { return static_cast<uint32_t>(thread * 1000 + round); }

// The expected records, computed on this thread with one object per round.
std::vector<std::vector<Record>> SingleThreadedRecords() {
    std::vector<std::vector<Record>> records(kThreads, std::vector<Record>(kRounds));
    for (int t = 0; t < kThreads; ++t) {
        for (int r = 0; r < kRounds; ++r) {
            KMatrixPtr m = NewMatrix();
            if (!m) return {};
            RunWorkload(*m, SeedOf(t, r), records[t][r]);
        }
    }
    return records;
}

// All threads wait here so that they really run at the same time.
class StartLine {
public:
    explicit StartLine(int count) : waiting_(count) {}
    void ArriveAndWait() {
        waiting_.fetch_sub(1);
        while (waiting_.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting_;
};

TEST(Threads, SeparateObjectsGiveTheSingleThreadedBits) {
    ASSERT_TRUE(Library().loaded()) << Library().error();
    const auto expected = SingleThreadedRecords();
    ASSERT_EQ(expected.size(), static_cast<size_t>(kThreads));

    std::vector<std::vector<Record>> actual(kThreads, std::vector<Record>(kRounds));
    std::vector<int> failedCalls(kThreads, 0);
    StartLine start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.ArriveAndWait();
            for (int r = 0; r < kRounds; ++r) {
                KMatrix* m = nullptr;
                if (Library().create()(&m) != KX::SUCCESS) { ++failedCalls[t]; continue; }
                RunWorkload(*m, SeedOf(t, r), actual[t][r]);
                uint32_t count = 0;
                if (m->GetReferenceCount(&count) != KX::SUCCESS || count != 1) ++failedCalls[t];
                if (m->ReleaseReference() != KX::SUCCESS) ++failedCalls[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failedCalls[t], 0) << "thread " << t;
        for (int r = 0; r < kRounds; ++r)
            EXPECT_TRUE(actual[t][r] == expected[t][r]) << "thread " << t << ", round " << r;
    }
}

// One object, every call on it (reference calls included) under the
// caller's mutex.
TEST(Threads, SharedObjectSerialisedByTheCaller) {
    ASSERT_TRUE(Library().loaded()) << Library().error();
    const auto expected = SingleThreadedRecords();
    ASSERT_EQ(expected.size(), static_cast<size_t>(kThreads));

    KMatrixPtr shared = NewMatrix();
    ASSERT_TRUE(shared);
    std::mutex lock;
    std::vector<std::vector<Record>> actual(kThreads, std::vector<Record>(kRounds));
    std::vector<int> failedCalls(kThreads, 0);
    StartLine start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.ArriveAndWait();
            for (int r = 0; r < kRounds; ++r) {
                std::lock_guard<std::mutex> hold(lock);
                void* again = nullptr;
                if (shared->QueryInterfaceById(KX::kIdMatrix, &again) != KX::SUCCESS) ++failedCalls[t];
                RunWorkload(*static_cast<KMatrix*>(again), SeedOf(t, r), actual[t][r]);
                if (static_cast<KMatrix*>(again)->ReleaseReference() != KX::SUCCESS) ++failedCalls[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();

    uint32_t count = 0;
    EXPECT_EQ(shared->GetReferenceCount(&count), KX::SUCCESS);
    EXPECT_EQ(count, 1u);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failedCalls[t], 0) << "thread " << t;
        for (int r = 0; r < kRounds; ++r)
            EXPECT_TRUE(actual[t][r] == expected[t][r]) << "thread " << t << ", round " << r;
    }
}

}  // namespace
}  // namespace kmtest
