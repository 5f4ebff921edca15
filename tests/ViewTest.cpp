// Left-handed look-at view matrix through the interface. The view axes stand
// in the columns of the 3x3 block and the negated projections of eye on them
// in the last row; a failure leaves the identity in the output.
//
// No trig is involved (sqrt is correctly rounded everywhere), so results are
// compared bit for bit. Expected bits were derived independently by following
// the steps in the working precision, rounding after every operation; in
// particular row 3 is the negation of a dot product, so a +0 dot product
// becomes -0. The w of eye, target and up is NaN in every case: never read.
#include <cmath>
#include <limits>

#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;

namespace {

const float kNanF = std::numeric_limits<float>::quiet_NaN();
const double kNanD = std::numeric_limits<double>::quiet_NaN();
const double kInfD = std::numeric_limits<double>::infinity();

struct LookAtRowF {
    const char* name;
    KVec4F eye, target, up;
    KMat4F expected;
};
struct LookAtRowD {
    const char* name;
    KVec4D eye, target, up;
    KMat4D expected;
};

const LookAtRowF kRowsF[] = {
    {"at the origin looking along +z", {0, 0, 0, kNanF}, {0, 0, 1, kNanF}, {0, 1, 0, kNanF},
     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.0f, -0.0f, -0.0f, 1}}},
    {"eye moved", {1, 2, 3, kNanF}, {1, 2, 4, kNanF}, {0, 1, 0, kNanF},
     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}}},
    // up need be neither unit length nor perpendicular to the view.
    {"long, slanted up", {1, 2, 3, kNanF}, {1, 2, 13, kNanF}, {0, 5, 1, kNanF},
     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}}},
    // camUp.x = 0 * -1 - 1 * 0 = -0.
    {"looking along +x", {0, 0, 0, kNanF}, {1, 0, 0, kNanF}, {0, 1, 0, kNanF},
     {{0, -0.0f, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -0.0f, -0.0f, -0.0f, 1}}},
    // 2e-7 is farther than FLT_EPSILON.
    {"target 2e-7 away", {0, 0, 0, kNanF}, {2e-7f, 0, 0, kNanF}, {0, 1, 0, kNanF},
     {{0, -0.0f, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -0.0f, -0.0f, -0.0f, 1}}},
    {"general", {1, 2, 3, kNanF}, {4, -5, 6, kNanF}, {0, 1, 0, kNanF},
     {{0x1.6a09e6p-1f, 0x1.359c46p-1f, 0x1.774df8p-2f, 0, 0, 0x1.096162p-1f, -0x1.b5daf6p-1f, 0,
       -0x1.6a09e6p-1f, 0x1.359c46p-1f, 0x1.774df8p-2f, 0, 0x1.6a09e4p+0f, -0x1.ba4cf6p+1f, 0x1.f467fp-3f, 1}}},
    {"general, slanted up", {-0.5f, 0.25f, 10, kNanF}, {0.1f, 0.2f, 0.3f, kNanF}, {0.3f, 1, -0.2f, kNanF},
     {{-0x1.eb2e1cp-1f, 0x1.1a0ac4p-2f, 0x1.f9bf94p-5f, 0, 0x1.1a43ap-2f, 0x1.ec284p-1f, -0x1.512a6p-8f, 0,
       -0x1.f1c198p-5f, 0x1.8be864p-7f, -0x1.ff043ap-1f, 0, 0x1.e397ep-5f, -0x1.c98ebap-3f, 0x1.406a0ep+3f, 1}}},
};

const LookAtRowD kRowsD[] = {
    {"at the origin looking along +z", {0, 0, 0, kNanD}, {0, 0, 1, kNanD}, {0, 1, 0, kNanD},
     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.0, -0.0, -0.0, 1}}},
    {"eye moved", {1, 2, 3, kNanD}, {1, 2, 4, kNanD}, {0, 1, 0, kNanD},
     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}}},
    {"long, slanted up", {1, 2, 3, kNanD}, {1, 2, 13, kNanD}, {0, 5, 1, kNanD},
     {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -2, -3, 1}}},
    {"looking along +x", {0, 0, 0, kNanD}, {1, 0, 0, kNanD}, {0, 1, 0, kNanD},
     {{0, -0.0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -0.0, -0.0, -0.0, 1}}},
    {"target 2e-7 away", {0, 0, 0, kNanD}, {2e-7, 0, 0, kNanD}, {0, 1, 0, kNanD},
     {{0, -0.0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, -0.0, -0.0, -0.0, 1}}},
    {"general", {1, 2, 3, kNanD}, {4, -5, 6, kNanD}, {0, 1, 0, kNanD},
     {{0x1.6a09e667f3bccp-1, 0x1.359c460a495a2p-1, 0x1.774df5e0f8499p-2, 0, 0, 0x1.0961609b1a4d4p-1,
       -0x1.b5daf43121ab2p-1, 0, -0x1.6a09e667f3bccp-1, 0x1.359c460a495a2p-1, 0x1.774df5e0f8499p-2, 0,
       0x1.6a09e667f3bccp+0, -0x1.ba4cf657d680cp+1, 0x1.f467f2814b0c8p-3, 1}}},
    {"general, slanted up", {-0.5, 0.25, 10, kNanD}, {0.1, 0.2, 0.3, kNanD}, {0.3, 1, -0.2, kNanD},
     {{-0x1.eb2e1ccca8cbap-1, 0x1.1a0ac73789aacp-2, 0x1.f9bf93285603cp-5, 0, 0x1.1a43a0c3a657p-2,
       0x1.ec28440151e7fp-1, -0x1.512a621ae4027p-8, 0, -0x1.f1c1949dd580bp-5, 0x1.8be8616adb155p-7,
       -0x1.ff043cb0c193cp-1, 0, 0x1.e397a63dc3fcp-5, -0x1.c98eb9ac912a8p-3, 0x1.406a0f0b1dfe8p+3, 1}}},
};

TEST(View, LookAtF) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const LookAtRowF& row : kRowsF) {
        SCOPED_TRACE(row.name);
        KMat4F out = SentinelF();
        ASSERT_EQ(km->MakeLookAtLHF(row.eye, row.target, row.up, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

TEST(View, LookAtD) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const LookAtRowD& row : kRowsD) {
        SCOPED_TRACE(row.name);
        KMat4D out = SentinelD();
        ASSERT_EQ(km->MakeLookAtLHD(row.eye, row.target, row.up, &out), KX::SUCCESS);
        EXPECT_TRUE(SameBits(out, row.expected));
    }
}

// The eye maps to the origin and the target onto +z at its distance, to
// rounding.
TEST(View, EyeAndTargetLandOnTheAxis) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    for (const LookAtRowD& row : kRowsD) {
        SCOPED_TRACE(row.name);
        const double dx = row.target.x - row.eye.x, dy = row.target.y - row.eye.y, dz = row.target.z - row.eye.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        KMat4D v;
        ASSERT_EQ(km->MakeLookAtLHD(row.eye, row.target, row.up, &v), KX::SUCCESS);
        KVec4D eye, target;
        km->TransformVectorD(v, {row.eye.x, row.eye.y, row.eye.z, 1}, &eye);
        km->TransformVectorD(v, {row.target.x, row.target.y, row.target.z, 1}, &target);
        const double tol = 1e-14 * (1 + d);
        EXPECT_NEAR(eye.x, 0, tol);
        EXPECT_NEAR(eye.y, 0, tol);
        EXPECT_NEAR(eye.z, 0, tol);
        EXPECT_EQ(eye.w, 1.0);
        EXPECT_NEAR(target.x, 0, tol);
        EXPECT_NEAR(target.y, 0, tol);
        EXPECT_NEAR(target.z, d, tol);
        EXPECT_EQ(target.w, 1.0);
    }
    for (const LookAtRowF& row : kRowsF) {
        SCOPED_TRACE(row.name);
        const double dx = double{row.target.x} - row.eye.x, dy = double{row.target.y} - row.eye.y,
                     dz = double{row.target.z} - row.eye.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        KMat4F v;
        ASSERT_EQ(km->MakeLookAtLHF(row.eye, row.target, row.up, &v), KX::SUCCESS);
        KVec4F target;
        km->TransformVectorF(v, {row.target.x, row.target.y, row.target.z, 1}, &target);
        EXPECT_NEAR(target.x, 0, 1e-6 * (1 + d));
        EXPECT_NEAR(target.y, 0, 1e-6 * (1 + d));
        EXPECT_NEAR(target.z, d, 1e-6 * (1 + d));
    }
}

// Both precisions test the lengths against FLT_EPSILON: a view direction or a
// cross product of 1e-8 fails in double too. The identity is stored before
// the tests, so it is what a failure leaves behind.
TEST(View, DegenerateViewLeavesIdentity) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    struct Case {
        const char* name;
        double eye[3], target[3], up[3];
    };
    const Case cases[] = {
        {"eye equals target", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}},
        {"target 1e-8 away", {0, 0, 0}, {1e-8, 0, 0}, {0, 1, 0}},
        {"up parallel to the view", {0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {"up opposite to the view", {0, 0, 0}, {0, 1, 0}, {0, -3, 0}},
        {"up of zero length", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        {"up 1e-8 off the view", {0, 0, 0}, {0, 1, 0}, {1e-8, 1, 0}},
        {"target at infinity", {0, 0, 0}, {kInfD, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto f = [](const double (&v)[3]) {
            return KVec4F{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), kNanF};
        };
        const auto d = [](const double (&v)[3]) { return KVec4D{v[0], v[1], v[2], kNanD}; };
        KMat4F outF = SentinelF();
        EXPECT_EQ(km->MakeLookAtLHF(f(c.eye), f(c.target), f(c.up), &outF), KX::FAILURE);
        EXPECT_TRUE(SameBits(outF, kIdentityF));
        KMat4D outD = SentinelD();
        EXPECT_EQ(km->MakeLookAtLHD(d(c.eye), d(c.target), d(c.up), &outD), KX::FAILURE);
        EXPECT_TRUE(SameBits(outD, kIdentityD));
    }
}

// NaN passes both length tests and spreads; the last column stays (0, 0, 0, 1).
TEST(View, NanInputIsNotCaught) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F outF;
    ASSERT_EQ(km->MakeLookAtLHF({kNanF, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, &outF), KX::SUCCESS);
    KMat4D outD;
    ASSERT_EQ(km->MakeLookAtLHD({0, 0, 0, 0}, {0, kNanD, 1, 0}, {0, 1, 0, 0}, &outD), KX::SUCCESS);
    for (int i = 0; i < 16; ++i) {
        if (i % 4 == 3) {
            EXPECT_TRUE(SameBits(outF.e[i], i == 15 ? 1.0f : 0.0f)) << i;
            EXPECT_TRUE(SameBits(outD.e[i], i == 15 ? 1.0 : 0.0)) << i;
        } else {
            EXPECT_TRUE(std::isnan(outF.e[i])) << i;
            EXPECT_TRUE(std::isnan(outD.e[i])) << i;
        }
    }
}

}  // namespace
