// Taking a transform apart through the interface: translation from the last
// column, scale from the lengths of the axis columns (a mirroring goes to x),
// rotation as a quaternion by the four cases of the trace.
//
// Expected bits were derived independently, rounding to the working
// precision after every operation; the determinant enters only through its
// sign and the failure threshold. Round trips, which the library promises only
// to rounding, use a tolerance.
#include <cmath>
#include <limits>

#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;

namespace {

const float kNanF = std::numeric_limits<float>::quiet_NaN();
const double kNanD = std::numeric_limits<double>::quiet_NaN();

KQuatF SentinelQuatF() {
    const float s = SentinelF().e[0];
    return {s, s, s, s};
}
KQuatD SentinelQuatD() {
    const double s = SentinelD().e[0];
    return {s, s, s, s};
}
KVec4F SentinelVecF() {
    const float s = SentinelF().e[0];
    return {s, s, s, s};
}
KVec4D SentinelVecD() {
    const double s = SentinelD().e[0];
    return {s, s, s, s};
}

template <class M, class S>
M Diag(S a, S b, S c, S d) {
    return M{{a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d}};
}
KMat4F DiagF(float a, float b, float c, float d) { return Diag<KMat4F>(a, b, c, d); }
KMat4D DiagD(double a, double b, double c, double d) { return Diag<KMat4D>(a, b, c, d); }

// The rotation of the quaternion (0.2, 0.4, 0.4, 0.8), its axis columns
// scaled by (2, 0.5, 3), with the translation (5, -6, 7): every element
// rounded once from its exact value.
constexpr KMat4F kTransformF{{0x1.70a3d8p-1f, -0x1.eb851ep-3f, 0x1.333334p+1f, 5, 0x1.99999ap+0f,
                              0x1.333334p-2f, 0, -6, -0x1.eb851ep-1f, 0x1.47ae14p-2f, 0x1.ccccccp+0f, 7, 0, 0,
                              0, 1}};
constexpr KMat4D kTransformD{{0x1.70a3d70a3d70ap-1, -0x1.eb851eb851eb8p-3, 0x1.3333333333333p+1, 5,
                              0x1.999999999999ap+0, 0x1.3333333333333p-2, 0, -6, -0x1.eb851eb851eb8p-1,
                              0x1.47ae147ae147bp-2, 0x1.ccccccccccccdp+0, 7, 0, 0, 0, 1}};

// ---------------------------------------------------------------------------
// Translation

TEST(Decomposition, TranslationIsTheLastColumn) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    const KMat4F mF{{1, 2, 3, -0.0f, 5, 6, 7, 0.1f, 9, 10, 11, -12, 13, 14, 15, kNanF}};
    KVec4F tF = SentinelVecF();
    ASSERT_EQ(km->ExtractTranslationF(mF, &tF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(tF, KVec4F{-0.0f, 0.1f, -12, 0}));  // copied as they are, w = +0
    // An offset in the last row, where the view matrix keeps it, is not seen.
    KMat4F lastRowF = kIdentityF;
    lastRowF.e[12] = 4;
    lastRowF.e[13] = 5;
    lastRowF.e[14] = 6;
    ASSERT_EQ(km->ExtractTranslationF(lastRowF, &tF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(tF, KVec4F{0, 0, 0, 0}));

    const KMat4D mD{{1, 2, 3, -0.0, 5, 6, 7, 0.1, 9, 10, 11, -12, 13, 14, 15, kNanD}};
    KVec4D tD = SentinelVecD();
    ASSERT_EQ(km->ExtractTranslationD(mD, &tD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(tD, KVec4D{-0.0, 0.1, -12, 0}));
    KMat4D lastRowD = kIdentityD;
    lastRowD.e[12] = 4;
    lastRowD.e[13] = 5;
    lastRowD.e[14] = 6;
    ASSERT_EQ(km->ExtractTranslationD(lastRowD, &tD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(tD, KVec4D{0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Scale

struct ScaleRowF {
    const char* name;
    KMat4F m;
    KVec4F expected;
};
struct ScaleRowD {
    const char* name;
    KMat4D m;
    KVec4D expected;
};

const ScaleRowF kScaleRowsF[] = {
    {"identity", kIdentityF, {1, 1, 1, 0}},
    {"mirrored x", DiagF(-2, 3, 4, 1), {-2, 3, 4, 0}},
    {"mirrored y goes to x", DiagF(2, -3, 4, 1), {-2, 3, 4, 0}},
    {"zero matrix", kZeroF, {0, 0, 0, 0}},
    // Column 0 is (1, 2, 2): lengths are taken down columns, not along rows.
    {"columns", {{1, 0, 0, 0, 2, 1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1}}, {3, 1, 1, 0}},
    // The determinant covers the whole 4x4 matrix.
    {"negative e[15]", DiagF(1, 1, 1, -1), {-1, 1, 1, 0}},
    {"zero determinant leaves x alone", DiagF(-2, 3, 4, 0), {2, 3, 4, 0}},
    {"rotated, scaled, translated", kTransformF, {2, 0.5f, 3, 0}},
};

const ScaleRowD kScaleRowsD[] = {
    {"identity", kIdentityD, {1, 1, 1, 0}},
    {"mirrored x", DiagD(-2, 3, 4, 1), {-2, 3, 4, 0}},
    {"mirrored y goes to x", DiagD(2, -3, 4, 1), {-2, 3, 4, 0}},
    {"zero matrix", kZeroD, {0, 0, 0, 0}},
    {"columns", {{1, 0, 0, 0, 2, 1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1}}, {3, 1, 1, 0}},
    {"negative e[15]", DiagD(1, 1, 1, -1), {-1, 1, 1, 0}},
    {"zero determinant leaves x alone", DiagD(-2, 3, 4, 0), {2, 3, 4, 0}},
    {"rotated, scaled, translated", kTransformD, {2, 0.5, 3, 0}},
};

TEST(Decomposition, ScaleF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const ScaleRowF& row : kScaleRowsF) {
        SCOPED_TRACE(row.name);
        KVec4F out = SentinelVecF();
        ASSERT_EQ(km->ExtractScaleF(row.m, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

TEST(Decomposition, ScaleD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const ScaleRowD& row : kScaleRowsD) {
        SCOPED_TRACE(row.name);
        KVec4D out = SentinelVecD();
        ASSERT_EQ(km->ExtractScaleD(row.m, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

// ---------------------------------------------------------------------------
// Rotation

struct RotationRowF {
    const char* name;
    KMat4F m;
    KQuatF expected;
};
struct RotationRowD {
    const char* name;
    KMat4D m;
    KQuatD expected;
};

// Half turns about (0.8, 0, 0.6), (0.6, 0.8, 0) and (0, 0.6, 0.8): the trace
// term is 0, and the largest diagonal element picks case 2, 3 or 4.
constexpr KMat4F kHalfTurnXzF{{0x1.1eb852p-2f, 0, 0x1.eb851ep-1f, 0, 0, -1, 0, 0, 0x1.eb851ep-1f, 0,
                               -0x1.1eb852p-2f, 0, 0, 0, 0, 1}};
constexpr KMat4F kHalfTurnXyF{{-0x1.1eb852p-2f, 0x1.eb851ep-1f, 0, 0, 0x1.eb851ep-1f, 0x1.1eb852p-2f, 0, 0, 0,
                               0, -1, 0, 0, 0, 0, 1}};
constexpr KMat4F kHalfTurnYzF{{-1, 0, 0, 0, 0, -0x1.1eb852p-2f, 0x1.eb851ep-1f, 0, 0, 0x1.eb851ep-1f,
                               0x1.1eb852p-2f, 0, 0, 0, 0, 1}};
constexpr KMat4D kHalfTurnXzD{{0x1.1eb851eb851ecp-2, 0, 0x1.eb851eb851eb8p-1, 0, 0, -1, 0, 0,
                               0x1.eb851eb851eb8p-1, 0, -0x1.1eb851eb851ecp-2, 0, 0, 0, 0, 1}};
constexpr KMat4D kHalfTurnXyD{{-0x1.1eb851eb851ecp-2, 0x1.eb851eb851eb8p-1, 0, 0, 0x1.eb851eb851eb8p-1,
                               0x1.1eb851eb851ecp-2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};
constexpr KMat4D kHalfTurnYzD{{-1, 0, 0, 0, 0, -0x1.1eb851eb851ecp-2, 0x1.eb851eb851eb8p-1, 0, 0,
                               0x1.eb851eb851eb8p-1, 0x1.1eb851eb851ecp-2, 0, 0, 0, 0, 1}};

// The pair (0, 1, 0), (1, 0, 0) swaps x and y and turns z over.
constexpr KMat4F kTieF{{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};
constexpr KMat4D kTieD{{0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};

constexpr KMat4F kOffsetsF{{1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 0, 0, 0, 1}};
constexpr KMat4D kOffsetsD{{1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 0, 0, 0, 1}};
// The same with a last row: the determinant becomes -13, a mirroring.
constexpr KMat4F kOffsetsLastRowF{{1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 1, 2, 3, 1}};
constexpr KMat4D kOffsetsLastRowD{{1, 0, 0, 5, 0, 1, 0, -6, 0, 0, 1, 7, 1, 2, 3, 1}};

// A mirroring divides column 0 by -sx; the zeros there become -0, and a
// difference such as r[4] - r[1] = -0 - +0 keeps the sign.
const RotationRowF kRotationRowsF[] = {
    {"identity", kIdentityF, {0, 0, 0, 1}},
    {"uniform scale", DiagF(2, 2, 2, 1), {0, 0, 0, 1}},
    {"translation only", kOffsetsF, {0, 0, 0, 1}},
    {"last row in the determinant", kOffsetsLastRowF, {0, 0, -0.0f, 0x1.6a09e6p-1f}},
    {"half turn x (case 2)", DiagF(1, -1, -1, 1), {1, 0, 0, 0}},
    {"half turn y (case 3)", DiagF(-1, 1, -1, 1), {0, 1, 0, 0}},
    {"half turn z (case 4)", DiagF(-1, -1, 1, 1), {0, 0, 1, 0}},
    // r[0] = r[5] = 0: not strictly greater, so case 3; x = 2k, y = 0.25/k.
    {"tie goes to the later case", kTieF, {0x1.6a09e6p-1f, 0x1.6a09e6p-1f, 0, 0}},
    {"mirror x", DiagF(-1, 1, 1, 1), {0, 0, -0.0f, 1}},
    {"mirror y: half turn about z", DiagF(1, -1, 1, 1), {0, 0, 1, -0.0f}},
    {"rotated, scaled, translated (case 1)", kTransformF,
     {0x1.999998p-3f, 0x1.999998p-2f, 0x1.999998p-2f, 0x1.99999ap-1f}},
    {"half turn about (0.8,0,0.6) (case 2)", kHalfTurnXzF, {0x1.99999ap-1f, 0, 0x1.333332p-1f, 0}},
    {"half turn about (0.6,0.8,0) (case 3)", kHalfTurnXyF, {0x1.333332p-1f, 0x1.99999ap-1f, 0, 0}},
    {"half turn about (0,0.6,0.8) (case 4)", kHalfTurnYzF, {0, 0x1.333332p-1f, 0x1.99999ap-1f, 0}},
    // Unit columns and t = ((1 - c) - c) + 1 = 2^-23 exactly: not above
    // FLT_EPSILON, so case 2, not case 1.
    {"trace term equal to FLT_EPSILON",
     {{1, 0, 0, 0, 0, -0x1.fffffep-1f, -0x1p-11f, 0, 0, 0x1p-11f, -0x1.fffffep-1f, 0, 0, 0, 0, 1}},
     {1, 0, 0, 0x1p-12f}},
};

const RotationRowD kRotationRowsD[] = {
    {"identity", kIdentityD, {0, 0, 0, 1}},
    {"uniform scale", DiagD(2, 2, 2, 1), {0, 0, 0, 1}},
    {"translation only", kOffsetsD, {0, 0, 0, 1}},
    {"last row in the determinant", kOffsetsLastRowD, {0, 0, -0.0, 0x1.6a09e667f3bcdp-1}},
    {"half turn x (case 2)", DiagD(1, -1, -1, 1), {1, 0, 0, 0}},
    {"half turn y (case 3)", DiagD(-1, 1, -1, 1), {0, 1, 0, 0}},
    {"half turn z (case 4)", DiagD(-1, -1, 1, 1), {0, 0, 1, 0}},
    // In double, 2k and 0.25/k round apart by one unit.
    {"tie goes to the later case", kTieD, {0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1, 0, 0}},
    {"mirror x", DiagD(-1, 1, 1, 1), {0, 0, -0.0, 1}},
    {"mirror y: half turn about z", DiagD(1, -1, 1, 1), {0, 0, 1, -0.0}},
    {"rotated, scaled, translated (case 1)", kTransformD,
     {0x1.999999999999ap-3, 0x1.9999999999998p-2, 0x1.999999999999ap-2, 0x1.999999999999ap-1}},
    {"half turn about (0.8,0,0.6) (case 2)", kHalfTurnXzD, {0x1.999999999999ap-1, 0, 0x1.3333333333333p-1, 0}},
    {"half turn about (0.6,0.8,0) (case 3)", kHalfTurnXyD, {0x1.3333333333333p-1, 0x1.999999999999ap-1, 0, 0}},
    {"half turn about (0,0.6,0.8) (case 4)", kHalfTurnYzD, {0, 0x1.3333333333333p-1, 0x1.999999999999ap-1, 0}},
    {"trace term equal to DBL_EPSILON",
     {{1, 0, 0, 0, 0, -0x1.fffffffffffffp-1, -0x1p-26, 0, 0, 0x1p-26, -0x1.fffffffffffffp-1, 0, 0, 0, 0, 1}},
     {1, 0, 0, 0x1p-27}},
    // The determinant 1e-9 is far above DBL_EPSILON; 1e90 is finite.
    {"small uniform scale", DiagD(1e-3, 1e-3, 1e-3, 1), {0, 0, 0, 1}},
    {"large uniform scale", DiagD(1e30, 1e30, 1e30, 1), {0, 0, 0, 1}},
};

TEST(Decomposition, RotationF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const RotationRowF& row : kRotationRowsF) {
        SCOPED_TRACE(row.name);
        KQuatF out = SentinelQuatF();
        ASSERT_EQ(km->ExtractRotationF(row.m, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

TEST(Decomposition, RotationD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const RotationRowD& row : kRotationRowsD) {
        SCOPED_TRACE(row.name);
        KQuatD out = SentinelQuatD();
        ASSERT_EQ(km->ExtractRotationD(row.m, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

// A determinant within FLT_EPSILON (DBL_EPSILON) of 0, or infinite, fails
// before anything is written.
TEST(Decomposition, RotationRefusesSingular) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    struct {
        const char* name;
        KMat4F m;
    } const rowsF[] = {
        {"zero matrix", kZeroF},
        {"determinant 1e-9", DiagF(1e-3f, 1e-3f, 1e-3f, 1)},
        {"determinant overflows", DiagF(1e30f, 1e30f, 1e30f, 1)},
        {"zero e[15]", DiagF(1, 1, 1, 0)},
    };
    for (const auto& row : rowsF) {
        SCOPED_TRACE(row.name);
        KQuatF out = SentinelQuatF();
        EXPECT_EQ(km->ExtractRotationF(row.m, &out), KX::FAILURE);
        EXPECT_TRUE(SameBits(out, SentinelQuatF()));
    }
    struct {
        const char* name;
        KMat4D m;
    } const rowsD[] = {
        {"zero matrix", kZeroD},
        {"determinant 1e-18", DiagD(1e-6, 1e-6, 1e-6, 1)},
        {"zero e[15]", DiagD(1, 1, 1, 0)},
    };
    for (const auto& row : rowsD) {
        SCOPED_TRACE(row.name);
        KQuatD out = SentinelQuatD();
        EXPECT_EQ(km->ExtractRotationD(row.m, &out), KX::FAILURE);
        EXPECT_TRUE(SameBits(out, SentinelQuatD()));
    }
}

// Rotation, then scale of its axis columns, then translation: each part comes
// back, the rotation and scale to rounding, the translation exactly. A
// negative w comes back negated, since case 1 makes w positive. Case 1
// divides by about 4|w|, so the rounding of x, y, z grows as 1/|w|.
TEST(Decomposition, RoundTripThroughQuaternion) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    const double quats[][4] = {
        {0, 0, 0, 1},     {0.1, 0.2, 0.3, 0.9}, {-0.5, 0.5, 0.5, 0.5}, {0.3, -0.7, 0.2, 0.01},
        {0.6, 0, -0.1, -0.8}, {0.9, 0.3, -0.2, -0.002},
    };
    for (const auto& raw : quats) {
        const double n = std::sqrt(raw[0] * raw[0] + raw[1] * raw[1] + raw[2] * raw[2] + raw[3] * raw[3]);
        const double sign = raw[3] < 0 ? -1 : 1;
        const KQuatD qD{raw[0] / n, raw[1] / n, raw[2] / n, raw[3] / n};
        const KQuatF qF{static_cast<float>(qD.x), static_cast<float>(qD.y), static_cast<float>(qD.z),
                        static_cast<float>(qD.w)};
        SCOPED_TRACE(qD.w);
        const double tolF = 4e-6 / std::fabs(qD.w), tolD = 4e-14 / std::fabs(qD.w);

        KMat4F mF;
        km->MatrixFromQuaternionF(qF, &mF);
        km->ApplyScaleF(mF, {2, 0.5f, 3, kNanF}, &mF);
        km->ApplyTranslationF(mF, {1, -2, 3, kNanF}, &mF);
        KQuatF rF = SentinelQuatF();
        KVec4F sF = SentinelVecF(), tF = SentinelVecF();
        ASSERT_EQ(km->ExtractRotationF(mF, &rF), KX::SUCCESS);
        ASSERT_EQ(km->ExtractScaleF(mF, &sF), KX::SUCCESS);
        ASSERT_EQ(km->ExtractTranslationF(mF, &tF), KX::SUCCESS);
        EXPECT_NEAR(rF.x, sign * qF.x, tolF);
        EXPECT_NEAR(rF.y, sign * qF.y, tolF);
        EXPECT_NEAR(rF.z, sign * qF.z, tolF);
        EXPECT_NEAR(rF.w, sign * qF.w, tolF);
        EXPECT_NEAR(sF.x, 2, 4e-6);
        EXPECT_NEAR(sF.y, 0.5, 1e-6);
        EXPECT_NEAR(sF.z, 3, 6e-6);
        EXPECT_TRUE(SameBits(tF, KVec4F{mF.e[3], mF.e[7], mF.e[11], 0}));

        KMat4D mD;
        km->MatrixFromQuaternionD(qD, &mD);
        km->ApplyScaleD(mD, {2, 0.5, 3, kNanD}, &mD);
        km->ApplyTranslationD(mD, {1, -2, 3, kNanD}, &mD);
        KQuatD rD = SentinelQuatD();
        KVec4D sD = SentinelVecD(), tD = SentinelVecD();
        ASSERT_EQ(km->ExtractRotationD(mD, &rD), KX::SUCCESS);
        ASSERT_EQ(km->ExtractScaleD(mD, &sD), KX::SUCCESS);
        ASSERT_EQ(km->ExtractTranslationD(mD, &tD), KX::SUCCESS);
        EXPECT_NEAR(rD.x, sign * qD.x, tolD);
        EXPECT_NEAR(rD.y, sign * qD.y, tolD);
        EXPECT_NEAR(rD.z, sign * qD.z, tolD);
        EXPECT_NEAR(rD.w, sign * qD.w, tolD);
        EXPECT_NEAR(sD.x, 2, 1e-14);
        EXPECT_NEAR(sD.y, 0.5, 1e-14);
        EXPECT_NEAR(sD.z, 3, 1e-14);
        EXPECT_TRUE(SameBits(tD, KVec4D{mD.e[3], mD.e[7], mD.e[11], 0}));
    }
}

// RotateX builds the transpose of the quaternion matrix, so its quaternion
// turns the other way: (-sin(a/2), 0, 0, cos(a/2)).
TEST(TrigDecomposition, RotationOfRotateX) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (double a : {0.5, -1.2, 1.5707963267948966}) {
        SCOPED_TRACE(a);
        KMat4F mF;
        km->RotateXF(kIdentityF, static_cast<float>(a), &mF);
        KQuatF qF;
        ASSERT_EQ(km->ExtractRotationF(mF, &qF), KX::SUCCESS);
        EXPECT_NEAR(qF.x, -std::sin(a / 2), 1e-6);
        EXPECT_EQ(qF.y, 0.0f);
        EXPECT_EQ(qF.z, 0.0f);
        EXPECT_NEAR(qF.w, std::cos(a / 2), 1e-6);

        KMat4D mD;
        km->RotateXD(kIdentityD, a, &mD);
        KQuatD qD;
        ASSERT_EQ(km->ExtractRotationD(mD, &qD), KX::SUCCESS);
        EXPECT_NEAR(qD.x, -std::sin(a / 2), 1e-15);
        EXPECT_EQ(qD.y, 0.0);
        EXPECT_EQ(qD.z, 0.0);
        EXPECT_NEAR(qD.w, std::cos(a / 2), 1e-15);
    }
}

}  // namespace
