// The component model as a host meets it: result codes, identifiers, the
// factory under both names, reference counts and interface queries, and the
// library's answer to a null output pointer.
#include <cstdint>
#include <cstring>
#include <functional>

#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;
using KX::KReturn;


namespace {

uint32_t Count(KX::CORE::KInterface* object) {
    uint32_t count = 0xdeadbeef;
    EXPECT_EQ(object->GetReferenceCount(&count), KX::SUCCESS);
    return count;
}

TEST(ResultCodes, NumericValuesAcrossTheBoundary) {
    static_assert(sizeof(KReturn) == 4, "32-bit code");
    EXPECT_EQ(static_cast<int32_t>(KX::SUCCESS), -1);
    EXPECT_EQ(static_cast<uint32_t>(KX::SUCCESS), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<int32_t>(KX::FAILURE), 0);
    EXPECT_EQ(static_cast<int32_t>(KX::INVALID_ARGUMENT), 1);
    EXPECT_EQ(static_cast<int32_t>(KX::NO_SUCH_INTERFACE), 3);

    // The same values as the library hands them out, read as plain integers.
    ASSERT_TRUE(Library().loaded()) << Library().error();
    using PlainFactory = int32_t (*)(void**);
    auto create = reinterpret_cast<PlainFactory>(Library().symbol("CreateKMatrix"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(nullptr), 1);
    void* raw = nullptr;
    ASSERT_EQ(create(&raw), -1);
    auto* object = static_cast<KMatrix*>(raw);
    void* none = nullptr;
    EXPECT_EQ(static_cast<int32_t>(object->QueryInterfaceById(KX::KInterfaceId{}, &none)), 3);
    KMat4F out;
    EXPECT_EQ(static_cast<int32_t>(object->InvertMatrixF(kZeroF, &out)), 0);
    EXPECT_EQ(static_cast<int32_t>(object->ReleaseReference()), -1);
}

TEST(InterfaceIds, StoredByteForByteAsGuids) {
    struct Row {
        const char* name;
        const KX::KInterfaceId* id;
        uint8_t bytes[16];
    };
    const Row rows[] = {
        {"kIdMatrix {3CCA5FD9-63AA-48C1-8C67-36C6869A6AFF}", &KX::kIdMatrix,
         {0xd9, 0x5f, 0xca, 0x3c, 0xaa, 0x63, 0xc1, 0x48, 0x8c, 0x67, 0x36, 0xc6, 0x86, 0x9a, 0x6a, 0xff}},
        {"kIdSingleThreaded {088E5BC2-8BF4-4972-9537-FACBFA142789}", &KX::kIdSingleThreaded,
         {0xc2, 0x5b, 0x8e, 0x08, 0xf4, 0x8b, 0x72, 0x49, 0x95, 0x37, 0xfa, 0xcb, 0xfa, 0x14, 0x27, 0x89}},
        {"kIdInterface {F73C8B73-7C68-4FEE-BF82-83C267277313}", &KX::kIdInterface,
         {0x73, 0x8b, 0x3c, 0xf7, 0x68, 0x7c, 0xee, 0x4f, 0xbf, 0x82, 0x83, 0xc2, 0x67, 0x27, 0x73, 0x13}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::memcmp(row.id, row.bytes, 16), 0);
    }
}

// Both exported names of the factory, looked up as a host does.
class Factory : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Library().loaded()) << Library().error();
        create = reinterpret_cast<PFN_CreateKMatrix>(Library().symbol(GetParam()));
        ASSERT_NE(create, nullptr) << GetParam() << " is not exported";
    }
    PFN_CreateKMatrix create = nullptr;
};

TEST_P(Factory, NullArgumentIsInvalid) {
    EXPECT_EQ(create(nullptr), KX::INVALID_ARGUMENT);
}

TEST_P(Factory, EachCallMakesANewObjectWithOneReference) {
    KMatrix* first = nullptr;
    KMatrix* second = nullptr;
    ASSERT_EQ(create(&first), KX::SUCCESS);
    ASSERT_EQ(create(&second), KX::SUCCESS);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Count(first), 1u);
    EXPECT_EQ(Count(second), 1u);
    // A working object: the identity through its interface.
    KMat4F identity = SentinelF();
    EXPECT_EQ(first->MakeIdentityF(&identity), KX::SUCCESS);
    EXPECT_TRUE(SameBits(identity, kIdentityF));
    EXPECT_EQ(first->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(Count(second), 1u);  // independent objects
    EXPECT_EQ(second->ReleaseReference(), KX::SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(BothNames, Factory,
                         ::testing::Values("CreateKMatrix", "_ZN2KX4MATH13CreateKMatrixEPPNS0_7KMatrixE"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Plain" : "Decorated");
                         });

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        object = NewMatrix().detach();  // the reference calls are the subject here
        ASSERT_NE(object, nullptr) << Library().error();
    }
    void TearDown() override {
        if (object) {
            EXPECT_EQ(object->ReleaseReference(), KX::SUCCESS);
        }
    }
    KMatrix* object = nullptr;
};

TEST_F(Lifecycle, CountsReferences) {
    EXPECT_EQ(Count(object), 1u);
    EXPECT_EQ(object->AddReference(), KX::SUCCESS);
    EXPECT_EQ(Count(object), 2u);
    EXPECT_EQ(object->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(Count(object), 1u);
}

TEST_F(Lifecycle, GetReferenceCountRefusesNull) {
    EXPECT_EQ(object->GetReferenceCount(nullptr), KX::INVALID_ARGUMENT);
}

// That the storage goes back at a count of 0, and not before, is watched
// through the test-only library's heap:
// AllocationFailure.LaterObjectsAllocateOnceAndGiveItBack.
TEST_F(Lifecycle, LastReleaseDestroysTheObject) {
    EXPECT_EQ(object->AddReference(), KX::SUCCESS);
    EXPECT_EQ(object->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(object->ReleaseReference(), KX::SUCCESS);
    object = nullptr;
}

TEST_F(Lifecycle, AnswersItsThreeIdentifiersWithItsOwnAddress) {
    const KX::KInterfaceId* ids[] = {&KX::kIdMatrix, &KX::kIdSingleThreaded, &KX::kIdInterface};
    uint32_t expected = 1;
    for (const KX::KInterfaceId* id : ids) {
        void* answer = nullptr;
        EXPECT_EQ(object->QueryInterfaceById(*id, &answer), KX::SUCCESS);
        EXPECT_EQ(answer, static_cast<void*>(object));
        EXPECT_EQ(Count(object), ++expected);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(object->ReleaseReference(), KX::SUCCESS);
    EXPECT_EQ(Count(object), 1u);
}

// kIdMatrix with one byte changed, in the first and in the last 8 bytes: both
// halves take part in the comparison.
TEST_F(Lifecycle, RefusesAnIdentifierOneByteOff) {
    for (int byte : {0, 5, 7, 8, 12, 15}) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        KX::KInterfaceId id = KX::kIdMatrix;
        reinterpret_cast<uint8_t*>(&id)[byte] ^= 0x01;
        void* const untouched = reinterpret_cast<void*>(uintptr_t{0x5a5a5a50});
        void* answer = untouched;
        EXPECT_EQ(object->QueryInterfaceById(id, &answer), KX::NO_SUCH_INTERFACE);
        EXPECT_EQ(answer, untouched);
        EXPECT_EQ(Count(object), 1u);
    }
}

// The null test comes before any identifier is compared.
TEST_F(Lifecycle, NullOutputIsInvalidEvenForAKnownIdentifier) {
    KX::KInterfaceId unknown = KX::kIdMatrix;
    unknown.data1 ^= 1u;
    for (const KX::KInterfaceId* id : {&KX::kIdMatrix, &KX::kIdSingleThreaded, &KX::kIdInterface,
                                       static_cast<const KX::KInterfaceId*>(&unknown)}) {
        EXPECT_EQ(object->QueryInterfaceById(*id, nullptr), KX::INVALID_ARGUMENT);
        EXPECT_EQ(Count(object), 1u);
    }
}

// Every matrix operation handed a null output pointer returns FAILURE and
// touches nothing: this library tests the pointer rather than crash. Inputs
// are ones each operation accepts, so the pointer is the only fault.
TEST_F(Lifecycle, EveryOperationRefusesANullOutput) {
    const KMat4F mf = kIdentityF;
    const KMat4D md = kIdentityD;
    const KVec4F vf{1, 0, 0, 0};
    const KVec4D vd{1, 0, 0, 0};
    const KQuatF qf{0, 0, 0, 1};
    const KQuatD qd{0, 0, 0, 1};
    const KVec4F eyeF{0, 0, 0, 1}, targetF{0, 0, 1, 1}, upF{0, 1, 0, 0};
    const KVec4D eyeD{0, 0, 0, 1}, targetD{0, 0, 1, 1}, upD{0, 1, 0, 0};
    struct Row {
        const char* name;
        std::function<KReturn(KMatrix*)> call;
    };
    const Row rows[] = {
        {"AddMatricesF", [&](KMatrix* o) { return o->AddMatricesF(mf, mf, nullptr); }},
        {"SubtractMatricesF", [&](KMatrix* o) { return o->SubtractMatricesF(mf, mf, nullptr); }},
        {"MultiplyMatricesF", [&](KMatrix* o) { return o->MultiplyMatricesF(mf, mf, nullptr); }},
        {"TransformVectorF", [&](KMatrix* o) { return o->TransformVectorF(mf, vf, nullptr); }},
        {"MatrixFromQuaternionF", [&](KMatrix* o) { return o->MatrixFromQuaternionF(qf, nullptr); }},
        {"MultiplyByScalarF", [&](KMatrix* o) { return o->MultiplyByScalarF(mf, 2, nullptr); }},
        {"ComputeDeterminantF", [&](KMatrix* o) { return o->ComputeDeterminantF(mf, nullptr); }},
        {"TransposeMatrixF", [&](KMatrix* o) { return o->TransposeMatrixF(mf, nullptr); }},
        {"InvertMatrixF", [&](KMatrix* o) { return o->InvertMatrixF(mf, nullptr); }},
        {"MakeIdentityF", [&](KMatrix* o) { return o->MakeIdentityF(nullptr); }},
        {"ExtractRotationF", [&](KMatrix* o) { return o->ExtractRotationF(mf, nullptr); }},
        {"ExtractTranslationF", [&](KMatrix* o) { return o->ExtractTranslationF(mf, nullptr); }},
        {"ExtractScaleF", [&](KMatrix* o) { return o->ExtractScaleF(mf, nullptr); }},
        {"RotateXF", [&](KMatrix* o) { return o->RotateXF(mf, 0.5f, nullptr); }},
        {"RotateYF", [&](KMatrix* o) { return o->RotateYF(mf, 0.5f, nullptr); }},
        {"RotateZF", [&](KMatrix* o) { return o->RotateZF(mf, 0.5f, nullptr); }},
        {"MakeYawPitchRollF", [&](KMatrix* o) { return o->MakeYawPitchRollF(0.1f, 0.2f, 0.3f, nullptr); }},
        {"MakeAxisAngleRotationF", [&](KMatrix* o) { return o->MakeAxisAngleRotationF(vf, 0.5f, nullptr); }},
        {"ApplyTranslationF", [&](KMatrix* o) { return o->ApplyTranslationF(mf, vf, nullptr); }},
        {"ApplyScaleF", [&](KMatrix* o) { return o->ApplyScaleF(mf, vf, nullptr); }},
        {"LerpMatricesF", [&](KMatrix* o) { return o->LerpMatricesF(mf, mf, 0.5f, nullptr); }},
        {"MakePerspectiveLHF", [&](KMatrix* o) { return o->MakePerspectiveLHF(1, 1, 0.1f, 100, nullptr); }},
        {"MakeLookAtLHF", [&](KMatrix* o) { return o->MakeLookAtLHF(eyeF, targetF, upF, nullptr); }},
        {"AddMatricesD", [&](KMatrix* o) { return o->AddMatricesD(md, md, nullptr); }},
        {"SubtractMatricesD", [&](KMatrix* o) { return o->SubtractMatricesD(md, md, nullptr); }},
        {"MultiplyMatricesD", [&](KMatrix* o) { return o->MultiplyMatricesD(md, md, nullptr); }},
        {"TransformVectorD", [&](KMatrix* o) { return o->TransformVectorD(md, vd, nullptr); }},
        {"MatrixFromQuaternionD", [&](KMatrix* o) { return o->MatrixFromQuaternionD(qd, nullptr); }},
        {"MultiplyByScalarD", [&](KMatrix* o) { return o->MultiplyByScalarD(md, 2, nullptr); }},
        {"ComputeDeterminantD", [&](KMatrix* o) { return o->ComputeDeterminantD(md, nullptr); }},
        {"TransposeMatrixD", [&](KMatrix* o) { return o->TransposeMatrixD(md, nullptr); }},
        {"InvertMatrixD", [&](KMatrix* o) { return o->InvertMatrixD(md, nullptr); }},
        {"MakeIdentityD", [&](KMatrix* o) { return o->MakeIdentityD(nullptr); }},
        {"ExtractRotationD", [&](KMatrix* o) { return o->ExtractRotationD(md, nullptr); }},
        {"ExtractTranslationD", [&](KMatrix* o) { return o->ExtractTranslationD(md, nullptr); }},
        {"ExtractScaleD", [&](KMatrix* o) { return o->ExtractScaleD(md, nullptr); }},
        {"RotateXD", [&](KMatrix* o) { return o->RotateXD(md, 0.5, nullptr); }},
        {"RotateYD", [&](KMatrix* o) { return o->RotateYD(md, 0.5, nullptr); }},
        {"RotateZD", [&](KMatrix* o) { return o->RotateZD(md, 0.5, nullptr); }},
        {"MakeYawPitchRollD", [&](KMatrix* o) { return o->MakeYawPitchRollD(0.1, 0.2, 0.3, nullptr); }},
        {"MakeAxisAngleRotationD", [&](KMatrix* o) { return o->MakeAxisAngleRotationD(vd, 0.5, nullptr); }},
        {"ApplyTranslationD", [&](KMatrix* o) { return o->ApplyTranslationD(md, vd, nullptr); }},
        {"ApplyScaleD", [&](KMatrix* o) { return o->ApplyScaleD(md, vd, nullptr); }},
        {"LerpMatricesD", [&](KMatrix* o) { return o->LerpMatricesD(md, md, 0.5, nullptr); }},
        {"MakePerspectiveLHD", [&](KMatrix* o) { return o->MakePerspectiveLHD(1, 1, 0.1, 100, nullptr); }},
        {"MakeLookAtLHD", [&](KMatrix* o) { return o->MakeLookAtLHD(eyeD, targetD, upD, nullptr); }},
    };
    static_assert(sizeof rows / sizeof rows[0] == 46, "one row per matrix operation");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(object), KX::FAILURE);
    }
    EXPECT_EQ(Count(object), 1u);
}

}  // namespace
