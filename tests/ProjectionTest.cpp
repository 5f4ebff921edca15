// Left-handed perspective projection through the interface. A view-space row
// vector (x, y, z, 1) becomes (x e[0], y e[5], z e[10] + e[14], z).
//
// Expected bits were derived independently, rounding to the working
// precision after every operation, with tan from x86-64 glibc. e[0] and e[5]
// come out of tan, so they are checked in TrigProjection; the depth terms and
// the zeros involve no trig and are checked exactly.
#include <cmath>
#include <limits>

#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;

namespace {

const float kInfF = std::numeric_limits<float>::infinity();
const double kInfD = std::numeric_limits<double>::infinity();

struct PerspectiveRowF {
    const char* name;
    float fovY, aspect, zNear, zFar;
    KMat4F expected;
};
struct PerspectiveRowD {
    const char* name;
    double fovY, aspect, zNear, zFar;
    KMat4D expected;
};

const PerspectiveRowF kRowsF[] = {
    // tan of pi/4 (as float, widened) rounds to 1 in float.
    {"pi/2, aspect 2, depth 1..3", 0x1.921fb6p+0f, 2, 1, 3,
     {{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0}}},
    {"typical camera", 1, 0x1.c71c72p+0f, 0.1f, 100,
     {{0x1.07971ap+0f, 0, 0, 0, 0, 0x1.d49ad8p+0f, 0, 0, 0, 0, 0x1.00419ap+0f, 1, 0, 0, -0x1.9a029p-4f, 0}}},
    {"far plane far away", 0.9f, 1.25f, 0.3f, 1000,
     {{0x1.a7f7dcp+0f, 0, 0, 0, 0, 0x1.08faeap+1f, 0, 0, 0, 0, 0x1.0013aap+0f, 1, 0, 0, -0x1.334accp-2f, 0}}},
    {"zero field of view", 0, 1.5f, 1, 10,
     {{kInfF, 0, 0, 0, 0, kInfF, 0, 0, 0, 0, 0x1.1c71c8p+0f, 1, 0, 0, -0x1.1c71c8p+0f, 0}}},
    {"negative aspect", 1.2f, -1.5f, 2, 7,
     {{-0x1.f2eceep-1f, 0, 0, 0, 0, 0x1.7631b2p+0f, 0, 0, 0, 0, 0x1.666666p+0f, 1, 0, 0, -0x1.666666p+1f, 0}}},
    {"reversed distances", 2.5f, 0.75f, 5, 1,
     {{0x1.c5a9fap-2f, 0, 0, 0, 0, 0x1.543f7cp-2f, 0, 0, 0, 0, -0.25f, 1, 0, 0, 1.25f, 0}}},
    {"zNear == zFar", 1, 1, 2, 2,
     {{0x1.d49ad8p+0f, 0, 0, 0, 0, 0x1.d49ad8p+0f, 0, 0, 0, 0, kInfF, 1, 0, 0, -kInfF, 0}}},
};

const PerspectiveRowD kRowsD[] = {
    // tan of pi/4 is 1 - 2^-53 in double, so e[5] is one unit above 1.
    {"pi/2, aspect 2, depth 1..3", 0x1.921fb54442d18p+0, 2, 1, 3,
     {{0x1.0000000000001p-1, 0, 0, 0, 0, 0x1.0000000000001p+0, 0, 0, 0, 0, 1.5, 1, 0, 0, -1.5, 0}}},
    {"typical camera", 1, 0x1.c71c71c71c71cp+0, 0.1, 100,
     {{0x1.0797197085c5cp+0, 0, 0, 0, 0, 0x1.d49ad7e47c0a3p+0, 0, 0, 0, 0, 0x1.00419a0290041p+0, 1, 0, 0,
       -0x1.9a02900419a02p-4, 0}}},
    // (-zNear zFar) / (zFar - zNear), not -zNear e[10]: the two differ here.
    {"far plane far away", 0.9, 1.25, 0.3, 1000,
     {{0x1.a7f7ddc37d698p+0, 0, 0, 0, 0, 0x1.08faea9a2e61fp+1, 0, 0, 0, 0, 0x1.0013aaacda133p+0, 1, 0, 0,
       -0x1.334acccf6c171p-2, 0}}},
    // Far above DBL_EPSILON: accepted, e[0] = e[5] / 1e-8.
    {"aspect 1e-8", 0.7, 1e-8, 0.5, 50,
     {{0x1.05429efe88b7cp+28, 0, 0, 0, 0, 0x1.5ea8559d212d7p+1, 0, 0, 0, 0, 0x1.0295fad40a57fp+0, 1, 0, 0,
       -0x1.0295fad40a57fp-1, 0}}},
    {"zero field of view", 0, 1.5, 1, 10,
     {{kInfD, 0, 0, 0, 0, kInfD, 0, 0, 0, 0, 0x1.1c71c71c71c72p+0, 1, 0, 0, -0x1.1c71c71c71c72p+0, 0}}},
    {"negative aspect", 1.2, -1.5, 2, 7,
     {{-0x1.f2ecf0d731e6cp-1, 0, 0, 0, 0, 0x1.7631b4a1656d1p+0, 0, 0, 0, 0, 0x1.6666666666666p+0, 1, 0, 0,
       -0x1.6666666666666p+1, 0}}},
    {"reversed distances", 2.5, 0.75, 5, 1,
     {{0x1.c5a9fa17abd81p-2, 0, 0, 0, 0, 0x1.543f7b91c0e21p-2, 0, 0, 0, 0, -0.25, 1, 0, 0, 1.25, 0}}},
    {"zNear == zFar", 1, 1, 2, 2,
     {{0x1.d49ad7e47c0a3p+0, 0, 0, 0, 0, 0x1.d49ad7e47c0a3p+0, 0, 0, 0, 0, kInfD, 1, 0, 0, -kInfD, 0}}},
};

// All but e[0] and e[5], exactly: the sentinel output must be overwritten
// everywhere, e[15] included.
template <class M>
::testing::AssertionResult SameBitsOutsideScale(M actual, M expected) {
    actual.e[0] = expected.e[0];
    actual.e[5] = expected.e[5];
    return SameBits(actual, expected);
}

TEST(Projection, DepthTermsAndZeros) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const PerspectiveRowF& row : kRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(km->MakePerspectiveLHF(row.fovY, row.aspect, row.zNear, row.zFar, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsOutsideScale(out, row.expected));
    }
    for (const PerspectiveRowD& row : kRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(km->MakePerspectiveLHD(row.fovY, row.aspect, row.zNear, row.zFar, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsOutsideScale(out, row.expected));
    }
}

TEST(TrigProjection, ScaleTerms) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const PerspectiveRowF& row : kRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(km->MakePerspectiveLHF(row.fovY, row.aspect, row.zNear, row.zFar, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out.e[5], row.expected.e[5])) << "e[5]";
        EXPECT_TRUE(SameBitsTrig(out.e[0], row.expected.e[0])) << "e[0]";
        EXPECT_TRUE(SameBits(out.e[0], out.e[5] / row.aspect)) << "e[0] = e[5] / aspect";
    }
    for (const PerspectiveRowD& row : kRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(km->MakePerspectiveLHD(row.fovY, row.aspect, row.zNear, row.zFar, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBitsTrig(out.e[5], row.expected.e[5])) << "e[5]";
        EXPECT_TRUE(SameBitsTrig(out.e[0], row.expected.e[0])) << "e[0]";
        EXPECT_TRUE(SameBits(out.e[0], out.e[5] / row.aspect)) << "e[0] = e[5] / aspect";
    }
}

// Both distances 0: 0 / 0 in both depth terms.
TEST(Projection, ZeroDistancesGiveNan) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F outF;
    ASSERT_EQ(km->MakePerspectiveLHF(1, 1, 0, 0, &outF), KX::SUCCESS);
    EXPECT_TRUE(std::isnan(outF.e[10]));
    EXPECT_TRUE(std::isnan(outF.e[14]));
    KMat4D outD;
    ASSERT_EQ(km->MakePerspectiveLHD(1, 1, 0, 0, &outD), KX::SUCCESS);
    EXPECT_TRUE(std::isnan(outD.e[10]));
    EXPECT_TRUE(std::isnan(outD.e[14]));
}

// An aspect within the absolute tolerance of 0, or infinite, fails before
// anything is written.
TEST(Projection, RefusesDegenerateAspect) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (float aspect : {0.0f, -0.0f, 1e-8f, 0x1p-23f, -0x1p-23f, kInfF, -kInfF}) {
        SCOPED_TRACE(Hex(aspect));
        KMat4F out = SentinelF();
        EXPECT_EQ(km->MakePerspectiveLHF(1, aspect, 1, 10, &out), KX::FAILURE);
        EXPECT_TRUE(SameBits(out, SentinelF()));
    }
    for (double aspect : {0.0, -0.0, 0x1p-52, -0x1p-52, kInfD}) {
        SCOPED_TRACE(Hex(aspect));
        KMat4D out = SentinelD();
        EXPECT_EQ(km->MakePerspectiveLHD(1, aspect, 1, 10, &out), KX::FAILURE);
        EXPECT_TRUE(SameBits(out, SentinelD()));
    }
    // Just above the thresholds.
    KMat4F outF;
    EXPECT_EQ(km->MakePerspectiveLHF(1, 0x1.000002p-23f, 1, 10, &outF), KX::SUCCESS);
    KMat4D outD;
    EXPECT_EQ(km->MakePerspectiveLHD(1, 0x1.0000000000001p-52, 1, 10, &outD), KX::SUCCESS);
    EXPECT_EQ(km->MakePerspectiveLHD(1, 1e-8, 1, 10, &outD), KX::SUCCESS);
}

// The near plane goes to depth 0 and the far plane to depth w, with w = z.
TEST(Projection, NearAndFarPlanes) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F pF;
    km->MakePerspectiveLHF(0x1.921fb6p+0f, 2, 1, 3, &pF);
    KVec4F vF;
    km->TransformVectorF(pF, {0, 0, 1, 1}, &vF);
    EXPECT_TRUE(SameBits(vF, KVec4F{0, 0, 0, 1}));
    km->TransformVectorF(pF, {0, 0, 3, 1}, &vF);
    EXPECT_TRUE(SameBits(vF, KVec4F{0, 0, 3, 3}));

    for (const PerspectiveRowD& row : kRowsD) {
        if (row.zFar == row.zNear || row.fovY == 0) continue;
        SCOPED_TRACE(row.name);
        KMat4D pD;
        km->MakePerspectiveLHD(row.fovY, row.aspect, row.zNear, row.zFar, &pD);
        KVec4D near, far;
        km->TransformVectorD(pD, {0, 0, row.zNear, 1}, &near);
        km->TransformVectorD(pD, {0, 0, row.zFar, 1}, &far);
        EXPECT_NEAR(near.z, 0, 1e-15 * std::fabs(row.zFar));
        EXPECT_EQ(near.w, row.zNear);
        EXPECT_NEAR(far.z, row.zFar, 1e-15 * std::fabs(row.zFar));
        EXPECT_EQ(far.w, row.zFar);
        EXPECT_EQ(near.x, 0.0);
        EXPECT_EQ(far.y, 0.0);
    }
}

}  // namespace
