// A host that knows the interface only by its documented slot order, with a
// declaration of its own: the object's first word points at a table of 50
// functions, each taking the object first. No class from KMatrix.h is used
// for the calls, so a slot moved, dropped or added shows up here.
#include <cstdint>
#include <cstring>

#include "Bits.h"
#include "LibraryHost.h"

namespace {

#if defined(_WIN32) && defined(__i386__)
// Member functions on 32-bit Windows take this in ECX. GCC applies the
// attribute to a plain function pointer but notes under -Wpedantic that it
// is not a class method, which is the point here.
#  pragma GCC diagnostic ignored "-Wattributes"
#  define HOST_METHOD __attribute__((thiscall))
#elif defined(_WIN32) && defined(_M_IX86)
#  define HOST_METHOD __thiscall
#else
#  define HOST_METHOD
#endif

// The host's own value types, laid out as documented.
struct HostMat4F { float e[16]; };
struct HostMat4D { double e[16]; };
struct HostVec4D { double x, y, z, w; };
struct HostId { uint8_t bytes[16]; };

struct HostObject {
    void* const* table;  // the first word of the object
};

// Slot numbers in the documented order: four base operations, then 23
// single-precision operations, then their 23 double-precision twins.
enum Slot {
    kGetReferenceCount = 0,
    kAddReference = 1,
    kReleaseReference = 2,
    kQueryInterfaceById = 3,
    kAddMatricesF = 4,
    kMakeIdentityF = 13,
    kAddMatricesD = 27,
    kMakeIdentityD = 36,
    kMakeLookAtLHD = 49,
};

using GetReferenceCountFn = int32_t(HOST_METHOD*)(HostObject*, uint32_t*);
using ReferenceFn = int32_t(HOST_METHOD*)(HostObject*);
using QueryInterfaceFn = int32_t(HOST_METHOD*)(HostObject*, const HostId*, void**);
using AddMatricesFFn = int32_t(HOST_METHOD*)(HostObject*, HostMat4F, HostMat4F, HostMat4F*);
using AddMatricesDFn = int32_t(HOST_METHOD*)(HostObject*, HostMat4D, HostMat4D, HostMat4D*);
using MakeIdentityFFn = int32_t(HOST_METHOD*)(HostObject*, HostMat4F*);
using MakeIdentityDFn = int32_t(HOST_METHOD*)(HostObject*, HostMat4D*);
using MakeLookAtLHDFn = int32_t(HOST_METHOD*)(HostObject*, HostVec4D, HostVec4D, HostVec4D, HostMat4D*);

template <class Fn>
Fn At(HostObject* object, Slot slot) {
    Fn fn;
    std::memcpy(&fn, &object->table[slot], sizeof fn);
    return fn;
}

constexpr int32_t kSuccess = -1, kFailure = 0;

class InterfaceLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kmtest::Library().loaded()) << kmtest::Library().error();
        void* created = nullptr;
        using Factory = int32_t (*)(void**);
        auto create = reinterpret_cast<Factory>(kmtest::Library().symbol("CreateKMatrix"));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(&created), kSuccess);
        object = static_cast<HostObject*>(created);
    }
    void TearDown() override {
        if (object) At<ReferenceFn>(object, kReleaseReference)(object);
    }
    uint32_t Count() {
        uint32_t count = 0;
        EXPECT_EQ(At<GetReferenceCountFn>(object, kGetReferenceCount)(object, &count), kSuccess);
        return count;
    }
    HostObject* object = nullptr;
};

template <class M>
M Sentinel() {
    M m;
    std::memset(&m, 0xa5, sizeof m);
    return m;
}

TEST_F(InterfaceLayout, BaseOperationsComeFirst) {
    EXPECT_EQ(Count(), 1u);
    EXPECT_EQ(At<ReferenceFn>(object, kAddReference)(object), kSuccess);
    EXPECT_EQ(Count(), 2u);
    EXPECT_EQ(At<ReferenceFn>(object, kReleaseReference)(object), kSuccess);
    EXPECT_EQ(Count(), 1u);

    // {3CCA5FD9-63AA-48C1-8C67-36C6869A6AFF}, byte for byte.
    const HostId matrixId{{0xd9, 0x5f, 0xca, 0x3c, 0xaa, 0x63, 0xc1, 0x48,
                           0x8c, 0x67, 0x36, 0xc6, 0x86, 0x9a, 0x6a, 0xff}};
    void* answer = nullptr;
    EXPECT_EQ(At<QueryInterfaceFn>(object, kQueryInterfaceById)(object, &matrixId, &answer), kSuccess);
    EXPECT_EQ(answer, object);
    EXPECT_EQ(Count(), 2u);
    At<ReferenceFn>(object, kReleaseReference)(object);
}

TEST_F(InterfaceLayout, MakeIdentityInBothPrecisions) {
    auto single = Sentinel<HostMat4F>();
    ASSERT_EQ(At<MakeIdentityFFn>(object, kMakeIdentityF)(object, &single), kSuccess);
    auto twin = Sentinel<HostMat4D>();
    ASSERT_EQ(At<MakeIdentityDFn>(object, kMakeIdentityD)(object, &twin), kSuccess);
    for (int i = 0; i < 16; ++i) {
        const bool diagonal = i % 5 == 0;
        EXPECT_EQ(kmtest::Bits(single.e[i]), diagonal ? 0x3f800000u : 0u) << i;
        EXPECT_EQ(kmtest::Bits(twin.e[i]), diagonal ? 0x3ff0000000000000ull : 0ull) << i;
    }
}

TEST_F(InterfaceLayout, AddMatricesAtSlotsFourAndTwentySeven) {
    HostMat4F a, b, sum = Sentinel<HostMat4F>();
    HostMat4D c, d, twin = Sentinel<HostMat4D>();
    for (int i = 0; i < 16; ++i) {
        a.e[i] = float(i);
        b.e[i] = float(100 * i);
        c.e[i] = i;
        d.e[i] = 0.5 * i;
    }
    ASSERT_EQ(At<AddMatricesFFn>(object, kAddMatricesF)(object, a, b, &sum), kSuccess);
    ASSERT_EQ(At<AddMatricesDFn>(object, kAddMatricesD)(object, c, d, &twin), kSuccess);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(sum.e[i], float(101 * i)) << i;
        EXPECT_EQ(twin.e[i], 1.5 * i) << i;
    }
}

// The last slot: a view from (1, 2, 3) along +z is the identity with row 3
// = (-1, -2, -3, 1); eye equal to target fails and leaves the identity,
// which no other operation does.
TEST_F(InterfaceLayout, MakeLookAtLHDIsTheLastSlot) {
    const auto lookAt = At<MakeLookAtLHDFn>(object, kMakeLookAtLHD);
    auto view = Sentinel<HostMat4D>();
    ASSERT_EQ(lookAt(object, {1, 2, 3, 1}, {1, 2, 4, 1}, {0, 1, 0, 0}, &view), kSuccess);
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(kmtest::Bits(view.e[i]), kmtest::Bits(expected[i])) << i;

    view = Sentinel<HostMat4D>();
    ASSERT_EQ(lookAt(object, {1, 2, 3, 1}, {1, 2, 3, 1}, {0, 1, 0, 0}, &view), kFailure);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view.e[i], i % 5 == 0 ? 1.0 : 0.0) << i;
}

}  // namespace
