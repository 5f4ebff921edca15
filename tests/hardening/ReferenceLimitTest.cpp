// Reference counts at their limits, through the test-only library that lets
// the test put the count where it wants it. That library is the shipped
// operations and factory compiled once more with a few extra exports.
#include <cstdint>

#include <gtest/gtest.h>

#include "TestingLibrary.h"

namespace kmtest {
namespace {

using namespace KX::MATH;
using SetCount = void (*)(KMatrix*, uint32_t);

class ReferenceLimits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestingLibrary().loaded()) << TestingLibrary().error();
        setCount_ = TestingSymbol<SetCount>("KMatrixTestingSetReferenceCount");
        ASSERT_NE(setCount_, nullptr);
        ASSERT_EQ(TestingLibrary().create()(&m_), KX::SUCCESS);
    }
    void TearDown() override {
        if (!m_) return;
        setCount_(m_, 1);  // whatever the test left, the object is freed
        EXPECT_EQ(m_->ReleaseReference(), KX::SUCCESS);
    }
    uint32_t Count() {
        uint32_t count = 0x5A5A5A5A;
        EXPECT_EQ(m_->GetReferenceCount(&count), KX::SUCCESS);
        return count;
    }

    SetCount setCount_ = nullptr;
    KMatrix* m_ = nullptr;
};

TEST_F(ReferenceLimits, AddReferenceAtTheTopFailsWithoutWrapping) {
    setCount_(m_, 0xFFFFFFFFu);
    EXPECT_EQ(m_->AddReference(), KX::FAILURE);
    EXPECT_EQ(Count(), 0xFFFFFFFFu);
    EXPECT_EQ(m_->AddReference(), KX::FAILURE);
    EXPECT_EQ(Count(), 0xFFFFFFFFu);
    // One below the top still counts up, and a release comes back down.
    EXPECT_EQ(m_->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(Count(), 0xFFFFFFFEu);
    EXPECT_EQ(m_->AddReference(), KX::SUCCESS);
    EXPECT_EQ(Count(), 0xFFFFFFFFu);
}

TEST_F(ReferenceLimits, ReleaseReferenceAtZeroFailsAndDestroysNothing) {
    setCount_(m_, 0);
    EXPECT_EQ(m_->ReleaseReference(), KX::FAILURE);
    EXPECT_EQ(Count(), 0u);
    // Still the same live object: it answers and counts from 0 again.
    KMat4F out;
    EXPECT_EQ(m_->MakeIdentityF(&out), KX::SUCCESS);
    EXPECT_EQ(m_->AddReference(), KX::SUCCESS);
    EXPECT_EQ(Count(), 1u);
}

// QueryInterfaceById takes its reference first; when that fails at the top,
// it answers FAILURE and stores nothing, for each of the three identifiers.
TEST_F(ReferenceLimits, QueryInterfaceAtTheTopFailsAndStoresNothing) {
    setCount_(m_, 0xFFFFFFFFu);
    for (const KX::KInterfaceId& id : {KX::kIdMatrix, KX::kIdSingleThreaded, KX::kIdInterface}) {
        void* out = reinterpret_cast<void*>(uintptr_t{0xA5A5A5A5});
        EXPECT_EQ(m_->QueryInterfaceById(id, &out), KX::FAILURE);
        EXPECT_EQ(out, reinterpret_cast<void*>(uintptr_t{0xA5A5A5A5}));
        EXPECT_EQ(Count(), 0xFFFFFFFFu);
    }
    // The checks that come before the reference still come first.
    EXPECT_EQ(m_->QueryInterfaceById(KX::kIdMatrix, nullptr), KX::INVALID_ARGUMENT);
    KX::KInterfaceId unknown = KX::kIdMatrix;
    unknown.data4[7] ^= 1;
    void* out = nullptr;
    EXPECT_EQ(m_->QueryInterfaceById(unknown, &out), KX::NO_SUCH_INTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Count(), 0xFFFFFFFFu);
}

// The seam is the only difference: the same calls give the same codes as in
// the shipped library when the count is left alone.
TEST_F(ReferenceLimits, TestingLibraryCountsLikeTheShippedOne) {
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(m_->AddReference(), KX::SUCCESS);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(m_->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(Library().symbol("KMatrixTestingSetReferenceCount"), nullptr)
        << "the shipped library exports the test seam";
}

}  // namespace
}  // namespace kmtest
