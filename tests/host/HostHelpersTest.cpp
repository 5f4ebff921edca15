// The host helpers: KPtr's reference counts through copies, moves, resets and
// queries, and the loader's reports when a library or its factory is missing.
//
// Counts are read through GetReferenceCount of the library's own objects.
// A small stand-in object covers what the library's object never does:
// refusing an interface, refusing a reference, being destroyed in sight.
#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "KMatrixLoader.h"
#include "KPtr.h"

using namespace KX;
using namespace KX::MATH;
using KX::CORE::KInterface;
using KX::CORE::KPtr;
using KX::CORE::KSingleThreaded;

namespace {

KMatrixLibrary& Library() {
    static KMatrixLibrary library(KMATRIX_LIBRARY_PATH);
    return library;
}

uint32_t Count(KInterface* object) {
    uint32_t count = 0xdeadbeef;
    EXPECT_EQ(object->GetReferenceCount(&count), SUCCESS);
    return count;
}

// Offers only KInterface; counts in plain sight.
class StandIn final : public KInterface {
public:
    uint32_t count = 1;
    int destroyed = 0;  // times the count reached 0

    KReturn GetReferenceCount(uint32_t* out) noexcept override {
        *out = count;
        return SUCCESS;
    }
    KReturn AddReference() noexcept override {
        if (count == 0xFFFFFFFFu) return FAILURE;
        ++count;
        return SUCCESS;
    }
    KReturn ReleaseReference() noexcept override {
        if (count == 0) return FAILURE;
        if (--count == 0) ++destroyed;
        return SUCCESS;
    }
    KReturn QueryInterfaceById(const KInterfaceId& id, void** out) noexcept override {
        if (!out) return INVALID_ARGUMENT;
        if (!(id == kIdInterface)) return NO_SUCH_INTERFACE;
        AddReference();
        *out = static_cast<KInterface*>(this);
        return SUCCESS;
    }
};

class HostPtr : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Library().IsLoaded()) << Library().Error();
        ASSERT_EQ(Library().Factory()(&raw_), SUCCESS);
        // The test's own reference keeps the object alive, so the count can
        // be read after every KPtr has let go.
        ASSERT_EQ(raw_->AddReference(), SUCCESS);
        ASSERT_EQ(Count(raw_), 2u);
    }
    void TearDown() override {
        if (raw_) {
            EXPECT_EQ(Count(raw_), 1u) << "a KPtr kept or lost a reference";
            EXPECT_EQ(raw_->ReleaseReference(), SUCCESS);
        }
    }
    // Hands the factory's reference to a KPtr; the test's own stays, and
    // TearDown gives it back, so a test ends with a count of 1 there.
    KMatrixPtr Held() { return KMatrixPtr::Adopt(raw_); }

    KMatrix* raw_ = nullptr;
};

TEST_F(HostPtr, AdoptTakesTheReferenceItIsGivenAndGivesItBack) {
    {
        KMatrixPtr held = Held();
        EXPECT_EQ(held.get(), raw_);
        EXPECT_EQ(Count(raw_), 2u);
    }
    EXPECT_EQ(Count(raw_), 1u);
    // The plain constructor takes one of its own.
    {
        KMatrixPtr shared(raw_);
        EXPECT_EQ(Count(raw_), 2u);
    }
    EXPECT_EQ(Count(raw_), 1u);
}

TEST_F(HostPtr, CopiesAddAndMovesCarryReferences) {
    KMatrixPtr a = Held();
    {
        KMatrixPtr b = a;
        EXPECT_EQ(Count(raw_), 3u);
        KMatrixPtr c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(c.get(), raw_);
        EXPECT_EQ(Count(raw_), 3u);

        KMatrixPtr d;
        d = c;
        EXPECT_EQ(Count(raw_), 4u);
        d = std::move(c);  // d's old reference goes, c's moves in
        EXPECT_FALSE(c);
        EXPECT_EQ(Count(raw_), 3u);
        KMatrixPtr& alias = d;
        d = alias;
        EXPECT_EQ(Count(raw_), 3u);
        d = std::move(alias);
        EXPECT_EQ(d.get(), raw_);
        EXPECT_EQ(Count(raw_), 3u);

        KPtr<KInterface> base = d;  // to a base interface: one more
        EXPECT_EQ(Count(raw_), 4u);
        KPtr<KInterface> moved = std::move(d);
        EXPECT_FALSE(d);
        EXPECT_EQ(Count(raw_), 4u);
        EXPECT_EQ(moved, base);
    }
    EXPECT_EQ(Count(raw_), 2u);

    a.swap(a);
    EXPECT_EQ(Count(raw_), 2u);
    a.reset();
    EXPECT_FALSE(a);
    EXPECT_EQ(Count(raw_), 1u);
    a.reset();  // nothing held, nothing released
    EXPECT_EQ(Count(raw_), 1u);
}

TEST_F(HostPtr, PutReleasesWhatIsHeldDetachHandsItOver) {
    KMatrixPtr a = Held();
    KMatrix** slot = a.put();
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(Count(raw_), 1u);
    ASSERT_EQ(Library().Factory()(slot), SUCCESS);
    EXPECT_NE(a.get(), raw_);
    EXPECT_EQ(Count(a.get()), 1u);

    KMatrix* other = a.detach();
    EXPECT_FALSE(a);
    EXPECT_EQ(Count(other), 1u);
    EXPECT_EQ(other->ReleaseReference(), SUCCESS);
}

TEST_F(HostPtr, TypedQueryForEachInterfaceAddsOneReference) {
    KMatrixPtr a = Held();
    {
        KPtr<KInterface> base;
        KPtr<KSingleThreaded> single;
        KMatrixPtr matrix;
        EXPECT_EQ(a.QueryInterface(&base), SUCCESS);
        EXPECT_EQ(Count(raw_), 3u);
        EXPECT_EQ(a.QueryInterface(&single), SUCCESS);
        EXPECT_EQ(Count(raw_), 4u);
        EXPECT_EQ(base.QueryInterface(&matrix), SUCCESS);
        EXPECT_EQ(Count(raw_), 5u);
        EXPECT_EQ(static_cast<void*>(base.get()), static_cast<void*>(raw_));
        EXPECT_EQ(static_cast<void*>(single.get()), static_cast<void*>(raw_));
        EXPECT_EQ(matrix.get(), raw_);
        // A query into a KPtr that holds something lets the old one go first.
        EXPECT_EQ(a.QueryInterface(&matrix), SUCCESS);
        EXPECT_EQ(Count(raw_), 5u);
        EXPECT_EQ(a.As<KSingleThreaded>(), single);
        EXPECT_EQ(Count(raw_), 5u);
    }
    EXPECT_EQ(Count(raw_), 2u);
}

TEST_F(HostPtr, QueryThatIsRefusedLeavesTheTargetEmptyAndCountsAlone) {
    StandIn standIn;
    KPtr<KInterface> base(&standIn);
    ASSERT_EQ(standIn.count, 2u);

    KMatrixPtr target = Held();  // held before: let go even though the query fails
    EXPECT_EQ(base.QueryInterface(&target), NO_SUCH_INTERFACE);
    EXPECT_FALSE(target);
    EXPECT_EQ(Count(raw_), 1u);
    EXPECT_EQ(standIn.count, 2u);
    EXPECT_FALSE(base.As<KMatrix>());
    EXPECT_FALSE(base.As<KSingleThreaded>());
    EXPECT_EQ(standIn.count, 2u);

    EXPECT_EQ(base.QueryInterface<KMatrix>(nullptr), INVALID_ARGUMENT);
    KPtr<KInterface> empty;
    KPtr<KInterface> out(&standIn);
    EXPECT_EQ(empty.QueryInterface(&out), FAILURE);
    EXPECT_FALSE(out);
    EXPECT_EQ(standIn.count, 2u);
}

TEST(HostPtrStandIn, ReferenceRefusedAtTheLimitLeavesTheCopyEmpty) {
    StandIn standIn;
    standIn.count = 0xFFFFFFFFu;
    {
        KPtr<KInterface> held(&standIn);
        EXPECT_FALSE(held);
        EXPECT_EQ(standIn.count, 0xFFFFFFFFu);
    }
    EXPECT_EQ(standIn.count, 0xFFFFFFFFu);  // nothing released that was not added

    standIn.count = 0xFFFFFFFEu;
    KPtr<KInterface> first(&standIn);
    EXPECT_TRUE(first);
    KPtr<KInterface> second = first;
    EXPECT_FALSE(second);
    EXPECT_EQ(standIn.count, 0xFFFFFFFFu);
}

TEST(HostPtrStandIn, LastReleaseComesFromTheLastHolder) {
    StandIn standIn;
    KPtr<KInterface> a = KPtr<KInterface>::Adopt(&standIn);
    KPtr<KInterface> b = a;
    a = nullptr;
    EXPECT_EQ(standIn.destroyed, 0);
    KPtr<KInterface>& alias = b;
    b = alias;
    EXPECT_EQ(standIn.destroyed, 0);
    b.reset();
    EXPECT_EQ(standIn.destroyed, 1);
    EXPECT_EQ(standIn.count, 0u);
}

// --- the loader ----------------------------------------------------------------

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(HostLoader, LoadsTheLibraryAndCreatesObjects) {
    KMatrixLibrary library(KMATRIX_LIBRARY_PATH);
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    EXPECT_TRUE(library.Error().empty());
    EXPECT_EQ(library.Path(), KMATRIX_LIBRARY_PATH);
    EXPECT_NE(library.Symbol("_ZN2KX4MATH13CreateKMatrixEPPNS0_7KMatrixE"), nullptr);

    KMatrixPtr first = library.Create();
    KMatrixPtr second;
    ASSERT_EQ(library.Create(&second), SUCCESS);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(Count(first.get()), 1u);
    EXPECT_EQ(Count(second.get()), 1u);
    EXPECT_EQ(library.Create(nullptr), INVALID_ARGUMENT);

    KMat4F identity = kZeroF;
    ASSERT_EQ(first->MakeIdentityF(&identity), SUCCESS);
    EXPECT_EQ(identity.e[0], 1.0f);
    EXPECT_EQ(identity.e[1], 0.0f);
}

TEST(HostLoader, TheDefaultNameIsTheInstalledOne) {
    EXPECT_STREQ(kLibraryName, KMATRIX_INSTALLED_NAME);
    // Found the platform's way: beside the program on Windows, through the
    // search path the test sets on Linux.
    KMatrixLibrary library;
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    EXPECT_EQ(library.Path(), kLibraryName);
    EXPECT_TRUE(library.Create());
}

TEST(HostLoader, MissingLibraryIsNamedWithTheSystemsReason) {
    const std::string path = std::string(KMATRIX_MISSING_LIBRARY_PATH);
    KMatrixLibrary library(path);
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Factory(), nullptr);
    const std::string& error = library.Error();
    EXPECT_TRUE(Contains(error, "cannot load library '" + path + "': ")) << error;
#if defined(_WIN32)
    EXPECT_TRUE(Contains(error, "(error 126)")) << error;  // ERROR_MOD_NOT_FOUND
#else
    EXPECT_TRUE(Contains(error, "No such file or directory")) << error;
#endif

    KMatrixPtr out = Library().Create();
    ASSERT_TRUE(out);
    EXPECT_EQ(library.Create(&out), FAILURE);
    EXPECT_FALSE(out);
    EXPECT_EQ(library.Symbol("CreateKMatrix"), nullptr);
    EXPECT_TRUE(Contains(library.Error(), "'CreateKMatrix'")) << library.Error();
}

TEST(HostLoader, MissingFactoryIsNamedWithTheLibraryAndTheSystemsReason) {
    KMatrixLibrary library(KMATRIX_NO_FACTORY_LIBRARY_PATH);
    EXPECT_FALSE(library.IsLoaded());
    const std::string error = library.Error();
    EXPECT_TRUE(Contains(error, std::string("library '") + KMATRIX_NO_FACTORY_LIBRARY_PATH +
                                    "' has no symbol 'CreateKMatrix': "))
        << error;
#if defined(_WIN32)
    EXPECT_TRUE(Contains(error, "(error 127)")) << error;  // ERROR_PROC_NOT_FOUND
#else
    EXPECT_TRUE(Contains(error, "undefined symbol: CreateKMatrix")) << error;
#endif
    EXPECT_FALSE(library.Create());

    // The library itself did load: its own symbol is there.
    EXPECT_NE(library.Symbol("KMatrixNoFactoryMarker"), nullptr);
    EXPECT_EQ(library.Symbol("NoSuchFunction"), nullptr);
    EXPECT_TRUE(Contains(library.Error(), "has no symbol 'NoSuchFunction'")) << library.Error();
}

TEST(HostLoader, MovingKeepsTheLibraryLoaded) {
    KMatrixLibrary first(KMATRIX_LIBRARY_PATH);
    ASSERT_TRUE(first.IsLoaded()) << first.Error();
    KMatrixLibrary second = std::move(first);
    EXPECT_FALSE(first.IsLoaded());
    ASSERT_TRUE(second.IsLoaded());
    KMatrixLibrary third(KMATRIX_MISSING_LIBRARY_PATH);
    third = std::move(second);
    ASSERT_TRUE(third.IsLoaded());
    EXPECT_TRUE(third.Error().empty());
    EXPECT_TRUE(third.Create());
}

}  // namespace
