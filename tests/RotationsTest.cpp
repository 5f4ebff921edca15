// Rotation builders through the interface: the quaternion matrix, the three
// axis rotations, yaw-pitch-roll and the rotation about an arbitrary axis.
//
// Expected bits were derived independently, step by step in the working
// precision (float results rounded after every operation), with cos and sin
// from x86-64 glibc. Cases whose values come out of sin or cos live in the
// Trig* suites and compare with SameBitsTrig; the rest compare exactly.
#include <cmath>
#include <limits>

#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;

namespace {

// One object per test, released at the end.
const float kNanF = std::numeric_limits<float>::quiet_NaN();
const double kNanD = std::numeric_limits<double>::quiet_NaN();

// Distinct, exactly representable elements: a product taken in the wrong
// order, or a row read for a column, shows in the bits.
constexpr KMat4F kMF{{1.5f, -2, 0.25f, 4, 3, 0.75f, -1, 2, -0.5f, 5, 1.25f, -3, 7, 8, 9, 1}};
constexpr KMat4D kMD{{1.5, -2, 0.25, 4, 3, 0.75, -1, 2, -0.5, 5, 1.25, -3, 7, 8, 9, 1}};

// ---------------------------------------------------------------------------
// Quaternion matrix: no trig, every element exact.

struct QuatRowF {
    const char* name;
    KQuatF q;
    KMat4F expected;
};
struct QuatRowD {
    const char* name;
    KQuatD q;
    KMat4D expected;
};

const QuatRowF kQuatRowsF[] = {
    {"unit w", {0, 0, 0, 1}, kIdentityF},
    {"zero quaternion", {0, 0, 0, 0}, kIdentityF},
    {"scalar only, negative", {0, 0, 0, -3}, kIdentityF},
    {"half turn about x", {1, 0, 0, 0}, {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}}},
    // Not normalised: xx = (2*2)*2 = 8, so e[5] = e[10] = 1 - 8.
    {"(2,0,0,0) not normalised", {2, 0, 0, 0}, {{1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}}},
    // Every element distinct: pins each product to its place.
    {"(1,2,3,4) placement", {1, 2, 3, 4},
     {{-25, -20, 22, 0, 28, -19, 4, 0, -10, 20, -9, 0, 0, 0, 0, 1}}},
    // e[10] = (1 - xx) - yy; 1 - (xx + yy) would round to ...ccccp-1.
    {"rounding order", {0.1f, 0.2f, 0.3f, 0.9f},
     {{0x1.7ae148p-1f, -0x1p-1f, 0x1.ae147ap-2f, 0, 0x1.28f5c4p-1f, 0x1.99999ap-1f, -0x1.eb8518p-5f, 0,
       -0x1.333332p-2f, 0x1.333334p-2f, 0x1.cccccep-1f, 0, 0, 0, 0, 1}}},
    // (sin 0.25, 0, 0, cos 0.25) as fixed inputs: e[6] = -sin 0.5 and
    // e[9] = +sin 0.5, the transpose of RotateX's factor for 0.5.
    {"about x by 0.5", {0x1.faaeeep-3f, 0, 0, 0x1.f0154ap-1f},
     {{1, 0, 0, 0, 0, 0x1.c1528p-1f, -0x1.eaee88p-2f, 0, 0, 0x1.eaee88p-2f, 0x1.c1528p-1f, 0, 0, 0, 0, 1}}},
};

const QuatRowD kQuatRowsD[] = {
    {"unit w", {0, 0, 0, 1}, kIdentityD},
    {"zero quaternion", {0, 0, 0, 0}, kIdentityD},
    {"scalar only, negative", {0, 0, 0, -3}, kIdentityD},
    {"half turn about x", {1, 0, 0, 0}, {{1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}}},
    {"(2,0,0,0) not normalised", {2, 0, 0, 0}, {{1, 0, 0, 0, 0, -7, 0, 0, 0, 0, -7, 0, 0, 0, 0, 1}}},
    {"(1,2,3,4) placement", {1, 2, 3, 4},
     {{-25, -20, 22, 0, 28, -19, 4, 0, -10, 20, -9, 0, 0, 0, 0, 1}}},
    {"rounding order", {0.1, 0.2, 0.3, 0.9},
     {{0x1.7ae147ae147aep-1, -0x1p-1, 0x1.ae147ae147ae2p-2, 0, 0x1.28f5c28f5c29p-1, 0x1.999999999999ap-1,
       -0x1.eb851eb851ebcp-5, 0, -0x1.3333333333334p-2, 0x1.3333333333334p-2, 0x1.cccccccccccccp-1, 0, 0,
       0, 0, 1}}},
    {"about x by 0.5", {0x1.faaeed4f31577p-3, 0, 0, 0x1.f01549f7deea1p-1},
     {{1, 0, 0, 0, 0, 0x1.c1528065b7d5p-1, -0x1.eaee8744b05fp-2, 0, 0, 0x1.eaee8744b05fp-2,
       0x1.c1528065b7d5p-1, 0, 0, 0, 0, 1}}},
};

TEST(Rotations, MatrixFromQuaternionF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const QuatRowF& row : kQuatRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(km->MatrixFromQuaternionF(row.q, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

TEST(Rotations, MatrixFromQuaternionD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const QuatRowD& row : kQuatRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(km->MatrixFromQuaternionD(row.q, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

// ---------------------------------------------------------------------------
// Axis rotations: out = m x Rotation.

enum class Axis { X, Y, Z };

KX::KReturn Rotate(KMatrix* km, Axis axis, KMat4F m, float a, KMat4F* out) {
    switch (axis) {
        case Axis::X: return km->RotateXF(m, a, out);
        case Axis::Y: return km->RotateYF(m, a, out);
        case Axis::Z: break;
    }
    return km->RotateZF(m, a, out);
}

KX::KReturn Rotate(KMatrix* km, Axis axis, KMat4D m, double a, KMat4D* out) {
    switch (axis) {
        case Axis::X: return km->RotateXD(m, a, out);
        case Axis::Y: return km->RotateYD(m, a, out);
        case Axis::Z: break;
    }
    return km->RotateZD(m, a, out);
}

struct AxisRowF {
    const char* name;
    Axis axis;
    float angle;
    KMat4F expected;
};
struct AxisRowD {
    const char* name;
    Axis axis;
    double angle;
    KMat4D expected;
};

// On the identity the result is the factor itself: cos and sin in their four
// places, -sin being the computed sin negated.
const AxisRowF kFactorRowsF[] = {
    {"X 0.5", Axis::X, 0.5f,
     {{1, 0, 0, 0, 0, 0x1.c1528p-1f, 0x1.eaee88p-2f, 0, 0, -0x1.eaee88p-2f, 0x1.c1528p-1f, 0, 0, 0, 0, 1}}},
    {"Y 0.5", Axis::Y, 0.5f,
     {{0x1.c1528p-1f, 0, -0x1.eaee88p-2f, 0, 0, 1, 0, 0, 0x1.eaee88p-2f, 0, 0x1.c1528p-1f, 0, 0, 0, 0, 1}}},
    {"Z 0.5", Axis::Z, 0.5f,
     {{0x1.c1528p-1f, 0x1.eaee88p-2f, 0, 0, -0x1.eaee88p-2f, 0x1.c1528p-1f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
    {"X -2", Axis::X, -2.0f,
     {{1, 0, 0, 0, 0, -0x1.aa2266p-2f, -0x1.d18f6ep-1f, 0, 0, 0x1.d18f6ep-1f, -0x1.aa2266p-2f, 0, 0, 0, 0, 1}}},
    {"Y -2", Axis::Y, -2.0f,
     {{-0x1.aa2266p-2f, 0, 0x1.d18f6ep-1f, 0, 0, 1, 0, 0, -0x1.d18f6ep-1f, 0, -0x1.aa2266p-2f, 0, 0, 0, 0, 1}}},
    // pi/2 rounded to float is a little above pi/2: its cosine is a tiny
    // negative number, kept as it is, not rounded to 0.
    {"Z pi/2 as float", Axis::Z, 0x1.921fb6p+0f,
     {{-0x1.777a5cp-25f, 1, 0, 0, -1, -0x1.777a5cp-25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
};

const AxisRowD kFactorRowsD[] = {
    {"X 0.5", Axis::X, 0.5,
     {{1, 0, 0, 0, 0, 0x1.c1528065b7d5p-1, 0x1.eaee8744b05fp-2, 0, 0, -0x1.eaee8744b05fp-2,
       0x1.c1528065b7d5p-1, 0, 0, 0, 0, 1}}},
    {"Y 0.5", Axis::Y, 0.5,
     {{0x1.c1528065b7d5p-1, 0, -0x1.eaee8744b05fp-2, 0, 0, 1, 0, 0, 0x1.eaee8744b05fp-2, 0,
       0x1.c1528065b7d5p-1, 0, 0, 0, 0, 1}}},
    {"Z 0.5", Axis::Z, 0.5,
     {{0x1.c1528065b7d5p-1, 0x1.eaee8744b05fp-2, 0, 0, -0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1, 0, 0, 0,
       0, 1, 0, 0, 0, 0, 1}}},
    {"X -2", Axis::X, -2.0,
     {{1, 0, 0, 0, 0, -0x1.aa22657537205p-2, -0x1.d18f6ead1b446p-1, 0, 0, 0x1.d18f6ead1b446p-1,
       -0x1.aa22657537205p-2, 0, 0, 0, 0, 1}}},
    {"Y -2", Axis::Y, -2.0,
     {{-0x1.aa22657537205p-2, 0, 0x1.d18f6ead1b446p-1, 0, 0, 1, 0, 0, -0x1.d18f6ead1b446p-1, 0,
       -0x1.aa22657537205p-2, 0, 0, 0, 0, 1}}},
    {"Z pi/2", Axis::Z, 0x1.921fb54442d18p+0,
     {{0x1.1a62633145c07p-54, 1, 0, 0, -1, 0x1.1a62633145c07p-54, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
};

// m x Rotation mixes two columns of m and leaves the other two alone.
const AxisRowF kMixRowsF[] = {
    {"X mixes columns 1, 2", Axis::X, 0.5f,
     {{0x1.8p+0f, -0x1.e00168p+0f, -0x1.7a99e8p-1f, 4, 3, 0x1.233a92p+0f, -0x1.09390cp-1f, 2, -0x1p-1f,
       0x1.e4f1dcp+1f, 0x1.bf3edcp+1f, -3, 7, 0x1.5a58a8p+1f, 0x1.777a0ap+3f, 1}}},
    {"Y mixes columns 0, 2", Axis::Y, 0.5f,
     {{0x1.6facc8p+0f, -2, -0x1.ffbc8cp-2f, 4, 0x1.13a01p+1f, 0x1.8p-1f, -0x1.286e14p+1f, 2, 0x1.48af5p-3f,
       5, 0x1.56316p+0f, -3, 0x1.4ea72ep+3f, 8, 0x1.22b474p+2f, 1}}},
    {"Z mixes columns 0, 1", Axis::Z, 0.5f,
     {{0x1.233a92p+1f, -0x1.09390cp+0f, 0x1p-2f, 4, 0x1.22f784p+1f, 0x1.0c58ecp+1f, -1, 2,
       -0x1.6aff64p+1f, 0x1.097c1cp+2f, 0x1.4p+0f, -3, 0x1.2761d8p+1f, 0x1.4c0d6ep+3f, 9, 1}}},
};

const AxisRowD kMixRowsD[] = {
    {"X mixes columns 1, 2", Axis::X, 0.5,
     {{0x1.8p+0, -0x1.e00168da02dafp+0, -0x1.7a99e72b4269cp-1, 4, 3, 0x1.233a91f75107ap+0,
       -0x1.09390dabf5b16p-1, 2, -0x1p-1, 0x1.e4f1db5c6a3b6p+1, 0x1.bf3edcaab7adfp+1, -3, 7,
       0x1.5a58a89e293f2p+1, 0x1.777a0a0a637f9p+3, 1}}},
    {"Y mixes columns 0, 2", Axis::Y, 0.5,
     {{0x1.6facc8c094e5bp+0, -2, -0x1.ffbc8ab42ca4p-2, 4, 0x1.13a00f63b3d3ep+1, 0x1.8p-1,
       -0x1.286e12d33018ep+1, 2, 0x1.48af516049438p-3, 5, 0x1.5631612828f1p+0, -3, 0x1.4ea72e37d207ep+3, 8,
       0x1.22b4754461a61p+2, 1}}},
    {"Z mixes columns 0, 1", Axis::Z, 0.5,
     {{0x1.233a91f75107ap+1, -0x1.09390dabf5b16p+0, 0x1p-2, 4, 0x1.22f7839dd956ep+1, 0x1.0c58eaccd49b9p+1,
       -1, 2, -0x1.6aff6497a536p+1, 0x1.097c1c056d622p+2, 0x1.4p+0, -3, 0x1.2761d96d5155cp+1,
       0x1.4c0d6dc9e27f4p+3, 9, 1}}},
};

TEST(TrigRotations, AxisRotationOfIdentityIsTheFactorF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const AxisRowF& row : kFactorRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(Rotate(km.get(), row.axis, kIdentityF, row.angle, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
    }
}

TEST(TrigRotations, AxisRotationOfIdentityIsTheFactorD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const AxisRowD& row : kFactorRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(Rotate(km.get(), row.axis, kIdentityD, row.angle, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
    }
}

TEST(TrigRotations, AxisRotationMultipliesOnTheRightF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const AxisRowF& row : kMixRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(Rotate(km.get(), row.axis, kMF, row.angle, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
        // The output may name the input matrix.
        KMat4F inPlace = kMF;
        ASSERT_EQ(Rotate(km.get(), row.axis, inPlace, row.angle, &inPlace), KX::SUCCESS);
        EXPECT_TRUE(SameBits(inPlace, out));
    }
}

TEST(TrigRotations, AxisRotationMultipliesOnTheRightD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const AxisRowD& row : kMixRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(Rotate(km.get(), row.axis, kMD, row.angle, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
        KMat4D inPlace = kMD;
        ASSERT_EQ(Rotate(km.get(), row.axis, inPlace, row.angle, &inPlace), KX::SUCCESS);
        EXPECT_TRUE(SameBits(inPlace, out));
    }
}

TEST(TrigRotations, ZeroAngleKeepsTheMatrix) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (Axis axis : {Axis::X, Axis::Y, Axis::Z}) {
        SCOPED_TRACE(static_cast<int>(axis));
        KMat4F outF = SentinelF();
        ASSERT_EQ(Rotate(km.get(), axis, kMF, 0.0f, &outF), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(outF, kMF));
        KMat4D outD = SentinelD();
        ASSERT_EQ(Rotate(km.get(), axis, kMD, 0.0, &outD), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(outD, kMD));
    }
}

// The quaternion matrix is the transpose of the axis rotation for the same
// axis and angle; a row vector sees the two turn opposite ways.
TEST(TrigRotations, QuaternionMatrixIsTransposeOfAxisRotation) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (double a : {0.5, -2.0, 1.2}) {
        SCOPED_TRACE(a);
        const float af = static_cast<float>(a);
        const float s = static_cast<float>(std::sin(a / 2)), c = static_cast<float>(std::cos(a / 2));

        KMat4F fromQuat, rotX, rotXt;
        ASSERT_EQ(km->MatrixFromQuaternionF({s, 0, 0, c}, &fromQuat), KX::SUCCESS);
        ASSERT_EQ(km->RotateXF(kIdentityF, af, &rotX), KX::SUCCESS);
        ASSERT_EQ(km->TransposeMatrixF(rotX, &rotXt), KX::SUCCESS);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(fromQuat.e[i], rotXt.e[i], 4e-7) << "element " << i;
        EXPECT_LT(fromQuat.e[6] * rotX.e[6], 0.0f);

        const KMat4D qD = [&] {
            KMat4D m;
            km->MatrixFromQuaternionD({0, 0, std::sin(a / 2), std::cos(a / 2)}, &m);
            return m;
        }();
        KMat4D rotZ;
        ASSERT_EQ(km->RotateZD(kIdentityD, a, &rotZ), KX::SUCCESS);
        KVec4D byRot, byQuat;
        ASSERT_EQ(km->TransformVectorD(rotZ, {1, 0, 0, 0}, &byRot), KX::SUCCESS);
        ASSERT_EQ(km->TransformVectorD(qD, {1, 0, 0, 0}, &byQuat), KX::SUCCESS);
        EXPECT_NEAR(byRot.x, std::cos(a), 1e-15);
        EXPECT_NEAR(byRot.y, std::sin(a), 1e-15);
        EXPECT_NEAR(byQuat.x, std::cos(a), 1e-15);
        EXPECT_NEAR(byQuat.y, -std::sin(a), 1e-15);
        EXPECT_EQ(byRot.z, 0.0);
        EXPECT_EQ(byQuat.z, 0.0);
    }
}

// ---------------------------------------------------------------------------
// Yaw-pitch-roll: RotationZ(roll) x (RotationX(pitch) x RotationY(yaw)).

struct YprRowF {
    float yaw, pitch, roll;
    KMat4F expected;
};
struct YprRowD {
    double yaw, pitch, roll;
    KMat4D expected;
};

// Both rows round differently when grouped (Z x X) x Y, so they also pin
// the grouping.
const YprRowF kYprRowsF[] = {
    {0.3f, -0.7f, 1.1f,
     {{0x1.0dff5cp-2f, 0x1.5cff02p-1f, -0x1.5d755p-1f, 0, -0x1.e021dap-1f, 0x1.634178p-2f, -0x1.02c2cp-6f, 0,
       0x1.cee6e6p-3f, 0x1.49d6e6p-1f, 0x1.761beap-1f, 0, 0, 0, 0, 1}}},
    {2.5f, 1.2f, 0.8f,
     {{-0x1.43a0acp-3f, 0x1.0a2d94p-2f, -0x1.e7bc24p-1f, 0, 0x1.ed394ep-1f, 0x1.02841ap-2f, -0x1.745f68p-4f,
       0, 0x1.bc219cp-3f, -0x1.dd343ap-1f, -0x1.29448cp-2f, 0, 0, 0, 0, 1}}},
};

const YprRowD kYprRowsD[] = {
    {0.3, -0.7, 1.1,
     {{0x1.0dff5d7eba0b6p-2, 0x1.5cfeffb2964d4p-1, -0x1.5d754f7fc5654p-1, 0, -0x1.e021d92e4a8dcp-1,
       0x1.6341794125f59p-2, -0x1.02c2dcc3641p-6, 0, 0x1.cee6e34e6b272p-3, 0x1.49d6e694619b8p-1,
       0x1.761be7bc854c2p-1, 0, 0, 0, 0, 1}}},
    {2.5, 1.2, 0.8,
     {{-0x1.43a0ada8010f4p-3, 0x1.0a2d9763c0091p-2, -0x1.e7bc256a13e2cp-1, 0, 0x1.ed394f18db998p-1,
       0x1.02841bc31e9f6p-2, -0x1.745f646929224p-4, 0, 0x1.bc21a1b2e0619p-3, -0x1.dd343a21a55c4p-1,
       -0x1.29448f968b309p-2, 0, 0, 0, 0, 1}}},
};

TEST(TrigRotations, YawPitchRollValues) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const YprRowF& row : kYprRowsF) {
        SCOPED_TRACE(row.yaw);
        KMat4F out = SentinelF();
        ASSERT_EQ(km->MakeYawPitchRollF(row.yaw, row.pitch, row.roll, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
    }
    for (const YprRowD& row : kYprRowsD) {
        SCOPED_TRACE(row.yaw);
        KMat4D out = SentinelD();
        ASSERT_EQ(km->MakeYawPitchRollD(row.yaw, row.pitch, row.roll, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
    }
}

// The result is the interface's own composition, bit for bit, on any
// platform: the same cos and sin go into both sides.
TEST(TrigRotations, YawPitchRollIsZTimesXTimesY) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const YprRowF& row : kYprRowsF) {
        SCOPED_TRACE(row.yaw);
        KMat4F rz, rx, ry, xy, composed, out;
        km->RotateZF(kIdentityF, row.roll, &rz);
        km->RotateXF(kIdentityF, row.pitch, &rx);
        km->RotateYF(kIdentityF, row.yaw, &ry);
        km->MultiplyMatricesF(rx, ry, &xy);
        km->MultiplyMatricesF(rz, xy, &composed);
        ASSERT_EQ(km->MakeYawPitchRollF(row.yaw, row.pitch, row.roll, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, composed));
    }
    for (const YprRowD& row : kYprRowsD) {
        SCOPED_TRACE(row.yaw);
        KMat4D rz, rx, ry, xy, composed, out;
        km->RotateZD(kIdentityD, row.roll, &rz);
        km->RotateXD(kIdentityD, row.pitch, &rx);
        km->RotateYD(kIdentityD, row.yaw, &ry);
        km->MultiplyMatricesD(rx, ry, &xy);
        km->MultiplyMatricesD(rz, xy, &composed);
        ASSERT_EQ(km->MakeYawPitchRollD(row.yaw, row.pitch, row.roll, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, composed));
    }
}

// One angle alone gives that axis's rotation exactly, signs of zeros too.
TEST(TrigRotations, YawPitchRollSingleAngle) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F outF;
    ASSERT_EQ(km->MakeYawPitchRollF(0, 0, 0, &outF), KX::SUCCESS);
    EXPECT_TRUE(SameBitsTrig(outF, kIdentityF));
    KMat4D outD;
    ASSERT_EQ(km->MakeYawPitchRollD(0, 0, 0, &outD), KX::SUCCESS);
    EXPECT_TRUE(SameBitsTrig(outD, kIdentityD));

    for (double a : {0.5, -2.0, 3.0}) {
        SCOPED_TRACE(a);
        const float af = static_cast<float>(a);
        KMat4F yprF, axisF;
        km->MakeYawPitchRollF(af, 0, 0, &yprF);
        km->RotateYF(kIdentityF, af, &axisF);
        EXPECT_TRUE(SameBits(yprF, axisF)) << "yaw";
        km->MakeYawPitchRollF(0, af, 0, &yprF);
        km->RotateXF(kIdentityF, af, &axisF);
        EXPECT_TRUE(SameBits(yprF, axisF)) << "pitch";
        km->MakeYawPitchRollF(0, 0, af, &yprF);
        km->RotateZF(kIdentityF, af, &axisF);
        EXPECT_TRUE(SameBits(yprF, axisF)) << "roll";

        KMat4D yprD, axisD;
        km->MakeYawPitchRollD(a, 0, 0, &yprD);
        km->RotateYD(kIdentityD, a, &axisD);
        EXPECT_TRUE(SameBits(yprD, axisD)) << "yaw";
        km->MakeYawPitchRollD(0, a, 0, &yprD);
        km->RotateXD(kIdentityD, a, &axisD);
        EXPECT_TRUE(SameBits(yprD, axisD)) << "pitch";
        km->MakeYawPitchRollD(0, 0, a, &yprD);
        km->RotateZD(kIdentityD, a, &axisD);
        EXPECT_TRUE(SameBits(yprD, axisD)) << "roll";
    }
}

// Row 2 is (cos p * sin y, -sin p, cos p * cos y, 0) whatever the roll.
TEST(TrigRotations, YawPitchRollRowTwoIgnoresRoll) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    const KVec4F rowF{0x1.cee6e6p-3f, 0x1.49d6e6p-1f, 0x1.761beap-1f, 0};  // yaw 0.3, pitch -0.7
    const KVec4D rowD{0x1.cee6e34e6b272p-3, 0x1.49d6e694619b8p-1, 0x1.761be7bc854c2p-1, 0};
    for (double roll : {1.1, 0.0, -2.0, 3.0}) {
        SCOPED_TRACE(roll);
        KMat4F outF;
        km->MakeYawPitchRollF(0.3f, -0.7f, static_cast<float>(roll), &outF);
        EXPECT_TRUE(SameBitsTrig(KVec4F{outF.e[8], outF.e[9], outF.e[10], outF.e[11]}, rowF));
        KMat4D outD;
        km->MakeYawPitchRollD(0.3, -0.7, roll, &outD);
        EXPECT_TRUE(SameBitsTrig(KVec4D{outD.e[8], outD.e[9], outD.e[10], outD.e[11]}, rowD));
    }
}

// ---------------------------------------------------------------------------
// Rotation about an arbitrary axis. w of the axis is NaN in every row: it is
// never read.

struct AxisAngleRowF {
    const char* name;
    KVec4F axis;
    float angle;
    KMat4F expected;
};
struct AxisAngleRowD {
    const char* name;
    KVec4D axis;
    double angle;
    KMat4D expected;
};

const AxisAngleRowF kAxisAngleRowsF[] = {
    // Length 2e-7 is above FLT_EPSILON: normalised to exactly (1, 0, 0).
    {"(2e-7,0,0) normalised", {2e-7f, 0, 0, kNanF}, 0.5f,
     {{1, 0, 0, 0, 0, 0x1.c1528p-1f, 0x1.eaee88p-2f, 0, 0, -0x1.eaee88p-2f, 0x1.c1528p-1f, 0, 0, 0, 0, 1}}},
    {"zero angle", {2e-7f, 0, 0, kNanF}, 0.0f, kIdentityF},
    // Normalised to (0, 0, 1): RotateZ's factor, e[10] = (1 - cos) + cos.
    {"(0,0,2) normalised", {0, 0, 2, kNanF}, 0.5f,
     {{0x1.c1528p-1f, 0x1.eaee88p-2f, 0, 0, -0x1.eaee88p-2f, 0x1.c1528p-1f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}},
    // Squared length 1 + 8 ulp is within the relative tolerance of 1: the axis
    // is used as given, so e[10] = (u z) z + cos exceeds 1 and zs = sin * z.
    {"(0,0,1.0000005) used unchanged", {0, 0, 1.0000005f, kNanF}, 0.5f,
     {{0x1.c1528p-1f, 0x1.eaee98p-2f, 0, 0, -0x1.eaee98p-2f, 0x1.c1528p-1f, 0, 0, 0, 0, 0x1.000002p+0f, 0, 0,
       0, 0, 1}}},
    {"(1,2,3) by 0.7", {1, 2, 3, kNanF}, 0.7f,
     {{0x1.903304p-1f, 0x1.19a8f6p-1f, -0x1.2d034ap-2f, 0, -0x1.ee8504p-2f, 0x1.a9ffdcp-1f, 0x1.1781dcp-2f, 0,
       0x1.9436aap-2f, -0x1.246c78p-4f, 0x1.d4ffecp-1f, 0, 0, 0, 0, 1}}},
    {"(0.6,0.8,0) by -1.25", {0.6f, 0.8f, 0, kNanF}, -1.25f,
     {{0x1.1fa514p-1f, 0x1.508862p-2f, 0x1.84b44p-1f, 0, 0x1.508862p-2f, 0x1.81ccdap-1f, -0x1.23873p-1f, 0,
       -0x1.84b44p-1f, 0x1.23873p-1f, 0x1.42e3dep-2f, 0, 0, 0, 0, 1}}},
};

const AxisAngleRowD kAxisAngleRowsD[] = {
    // DBL_EPSILON is the threshold here: 1e-8 is a usable length.
    {"(1e-8,0,0) normalised", {1e-8, 0, 0, kNanD}, 0.5,
     {{1, 0, 0, 0, 0, 0x1.c1528065b7d5p-1, 0x1.eaee8744b05fp-2, 0, 0, -0x1.eaee8744b05fp-2,
       0x1.c1528065b7d5p-1, 0, 0, 0, 0, 1}}},
    {"(2e-7,0,0) normalised", {2e-7, 0, 0, kNanD}, 0.5,
     {{1, 0, 0, 0, 0, 0x1.c1528065b7d5p-1, 0x1.eaee8744b05fp-2, 0, 0, -0x1.eaee8744b05fp-2,
       0x1.c1528065b7d5p-1, 0, 0, 0, 0, 1}}},
    {"zero angle", {2e-7, 0, 0, kNanD}, 0.0, kIdentityD},
    {"(0,0,2) normalised", {0, 0, 2, kNanD}, 0.5,
     {{0x1.c1528065b7d5p-1, 0x1.eaee8744b05fp-2, 0, 0, -0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1, 0, 0, 0,
       0, 1, 0, 0, 0, 0, 1}}},
    // Far outside the double tolerance of 1: normalised, unlike in float.
    {"(0,0,1.0000005) normalised", {0, 0, 1.0000005, kNanD}, 0.5,
     {{0x1.c1528065b7d5p-1, 0x1.eaee8744b05fp-2, 0, 0, -0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1, 0, 0, 0,
       0, 1, 0, 0, 0, 0, 1}}},
    {"(1,2,3) by 0.7", {1, 2, 3, kNanD}, 0.7,
     {{0x1.9033028268009p-1, 0x1.19a8f735aebfbp-1, -0x1.2d034b492e554p-2, 0, -0x1.ee8503a7ec44ap-2,
       0x1.a9ffda8bb2769p-1, 0x1.1781ddd30b78dp-2, 0, 0x1.9436ab6e582d6p-2, -0x1.246c7622df221p-4,
       0x1.d4ffed45d93b4p-1, 0, 0, 0, 0, 1}}},
    {"(0.6,0.8,0) by -1.25", {0.6, 0.8, 0, kNanD}, -1.25,
     {{0x1.1fa513b0e081ap-1, 0x1.50886276af3d9p-2, 0x1.84b43fe74347p-1, 0, 0x1.50886276af3d9p-2,
       0x1.81ccdb137e48fp-1, -0x1.23872fed72754p-1, 0, -0x1.84b43fe74347p-1, 0x1.23872fed72754p-1,
       0x1.42e3dd88bd952p-2, 0, 0, 0, 0, 1}}},
};

TEST(TrigRotations, AxisAngleF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const AxisAngleRowF& row : kAxisAngleRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(km->MakeAxisAngleRotationF(row.axis, row.angle, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
    }
}

TEST(TrigRotations, AxisAngleD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const AxisAngleRowD& row : kAxisAngleRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(km->MakeAxisAngleRotationD(row.axis, row.angle, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out, row.expected));
    }
}

// An axis no longer than the absolute tolerance fails before anything is
// written.
TEST(Rotations, AxisAngleRefusesZeroAxis) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (KVec4F axis : {KVec4F{0, 0, 0, kNanF}, KVec4F{0, 0, 0, 1}, KVec4F{1e-8f, 0, 0, kNanF},
                        KVec4F{0, -1e-8f, 0, kNanF}, KVec4F{0x1p-23f, 0, 0, kNanF}}) {
        SCOPED_TRACE(Hex(axis.x) + " " + Hex(axis.y));
        KMat4F out = SentinelF();
        EXPECT_EQ(km->MakeAxisAngleRotationF(axis, 0.5f, &out), KX::FAILURE);
        EXPECT_TRUE(SameBits(out, SentinelF()));
    }
    for (KVec4D axis : {KVec4D{0, 0, 0, kNanD}, KVec4D{0, 0, 1e-16, kNanD}, KVec4D{0x1p-52, 0, 0, kNanD}}) {
        SCOPED_TRACE(Hex(axis.x) + " " + Hex(axis.z));
        KMat4D out = SentinelD();
        EXPECT_EQ(km->MakeAxisAngleRotationD(axis, 0.5, &out), KX::FAILURE);
        EXPECT_TRUE(SameBits(out, SentinelD()));
    }
}

// NaN passes both length tests and spreads into the 3x3 block.
TEST(Rotations, AxisAngleNanAxisIsNotCaught) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F outF;
    ASSERT_EQ(km->MakeAxisAngleRotationF({kNanF, 0, 0, 0}, 0.5f, &outF), KX::SUCCESS);
    KMat4D outD;
    ASSERT_EQ(km->MakeAxisAngleRotationD({0, kNanD, 0, 0}, 0.5, &outD), KX::SUCCESS);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int i = 4 * r + c;
            if (r < 3 && c < 3) {
                EXPECT_TRUE(std::isnan(outF.e[i])) << i;
                EXPECT_TRUE(std::isnan(outD.e[i])) << i;
            } else {
                EXPECT_TRUE(SameBits(outF.e[i], i == 15 ? 1.0f : 0.0f)) << i;
                EXPECT_TRUE(SameBits(outD.e[i], i == 15 ? 1.0 : 0.0)) << i;
            }
        }
    }
}

}  // namespace
