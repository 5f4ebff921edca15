// Applying a translation or a scaling through the interface: out = m x factor,
// with the translation in the factor's last column. No trig is involved, so
// every result is compared bit for bit; expected bits were derived
// independently, rounding to the working precision after every operation.
// The w of every translation and scale vector is NaN: it is never read.
#include <limits>

#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;

namespace {

const float kNanF = std::numeric_limits<float>::quiet_NaN();
const double kNanD = std::numeric_limits<double>::quiet_NaN();

// No zero elements, so "unchanged" means the same bits; e[4] = 1e8 makes the
// sums round visibly in float.
constexpr KMat4F kMF{{0.1f, -2.5f, 0.3f, 4, 1e8f, 1, 1, 0.5f, -0.7f, 5, 1.25f, -3, 7, 8, 9, 1}};
constexpr KMat4D kMD{{0.1, -2.5, 0.3, 4, 1e8, 1, 1, 0.5, -0.7, 5, 1.25, -3, 7, 8, 9, 1}};

TEST(TranslationScaling, TranslationOfIdentityFillsTheLastColumn) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F outF = SentinelF();
    ASSERT_EQ(km->ApplyTranslationF(kIdentityF, {1, 2, 3, kNanF}, &outF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(outF, KMat4F{{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}}));
    KVec4F tF{kNanF, kNanF, kNanF, kNanF};
    ASSERT_EQ(km->ExtractTranslationF(outF, &tF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(tF, KVec4F{1, 2, 3, 0}));

    KMat4D outD = SentinelD();
    ASSERT_EQ(km->ApplyTranslationD(kIdentityD, {1, 2, 3, kNanD}, &outD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(outD, KMat4D{{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}}));
    KVec4D tD{kNanD, kNanD, kNanD, kNanD};
    ASSERT_EQ(km->ExtractTranslationD(outD, &tD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(tD, KVec4D{1, 2, 3, 0}));
}

// Column 3 of the result is ((m0 tx + m1 ty) + m2 tz) + m3 for each row;
// columns 0 to 2 are those of m.
TEST(TranslationScaling, TranslationOfGeneralMatrix) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    const KMat4F expectedF{{0.1f, -2.5f, 0.3f, 0x1.266666p+2f, 1e8f, 1, 1, 0x1.312dp+23f, -0.7f, 5, 1.25f,
                            -0x1.d8f5c4p+1f, 7, 8, 9, 0x1.666666p+1f}};
    KMat4F outF = SentinelF();
    ASSERT_EQ(km->ApplyTranslationF(kMF, {0.1f, -0.2f, 0.3f, kNanF}, &outF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(outF, expectedF));
    KMat4F inPlaceF = kMF;
    ASSERT_EQ(km->ApplyTranslationF(inPlaceF, {0.1f, -0.2f, 0.3f, kNanF}, &inPlaceF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(inPlaceF, expectedF));

    const KMat4D expectedD{{0.1, -2.5, 0.3, 0x1.2666666666666p+2, 1e8, 1, 1, 0x1.312d013333334p+23, -0.7, 5,
                            1.25, -0x1.d8f5c28f5c29p+1, 7, 8, 9, 0x1.6666666666666p+1}};
    KMat4D outD = SentinelD();
    ASSERT_EQ(km->ApplyTranslationD(kMD, {0.1, -0.2, 0.3, kNanD}, &outD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(outD, expectedD));
    KMat4D inPlaceD = kMD;
    ASSERT_EQ(km->ApplyTranslationD(inPlaceD, {0.1, -0.2, 0.3, kNanD}, &inPlaceD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(inPlaceD, expectedD));
}

// The sum runs x, y, z, then m's own offset: with row 0 = (1, 1, 1, 0) and
// t = (1e8, 1, -1e8) the 1 is lost in float and kept in double.
TEST(TranslationScaling, TranslationSumsLeftToRight) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    const KMat4F mF{{1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    KMat4F outF;
    ASSERT_EQ(km->ApplyTranslationF(mF, {1e8f, 1, -1e8f, kNanF}, &outF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(outF, KMat4F{{1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 1, -1e8f, 0, 0, 0, 1}}));
    const KMat4D mD{{1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    KMat4D outD;
    ASSERT_EQ(km->ApplyTranslationD(mD, {1e8, 1, -1e8, kNanD}, &outD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(outD, KMat4D{{1, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1, -1e8, 0, 0, 0, 1}}));
}

TEST(TranslationScaling, TranslationsComposeInTheFrameOfM) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F f;
    km->ApplyTranslationF(kIdentityF, {1, 2, 3, kNanF}, &f);
    km->ApplyTranslationF(f, {10, 20, 30, kNanF}, &f);
    EXPECT_TRUE(SameBits(f, KMat4F{{1, 0, 0, 11, 0, 1, 0, 22, 0, 0, 1, 33, 0, 0, 0, 1}}));
    // Taken in the frame of m: m's scale of 2 doubles the offset.
    km->ApplyTranslationF(KMat4F{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}, {1, 0, 0, kNanF}, &f);
    EXPECT_TRUE(SameBits(f, KMat4F{{2, 0, 0, 2, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}));

    KMat4D d;
    km->ApplyTranslationD(kIdentityD, {1, 2, 3, kNanD}, &d);
    km->ApplyTranslationD(d, {10, 20, 30, kNanD}, &d);
    EXPECT_TRUE(SameBits(d, KMat4D{{1, 0, 0, 11, 0, 1, 0, 22, 0, 0, 1, 33, 0, 0, 0, 1}}));
    km->ApplyTranslationD(KMat4D{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}, {1, 0, 0, kNanD}, &d);
    EXPECT_TRUE(SameBits(d, KMat4D{{2, 0, 0, 2, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}));
}

// With row vectors on the left, an offset in the last column reaches only w:
// (x, y, z, 1) becomes (x, y, z, x tx + y ty + z tz + 1).
TEST(TranslationScaling, TranslatedPointMovesOnlyInW) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F mF;
    km->ApplyTranslationF(kIdentityF, {1, 2, 3, kNanF}, &mF);
    KVec4F pF;
    ASSERT_EQ(km->TransformVectorF(mF, {4, 5, 6, 1}, &pF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(pF, KVec4F{4, 5, 6, 33}));
    km->ApplyTranslationF(kIdentityF, {0.1f, 2, 3, kNanF}, &mF);
    ASSERT_EQ(km->TransformVectorF(mF, {0.3f, 5, 6, 1}, &pF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(pF, KVec4F{0.3f, 5, 6, 0x1.d07aep+4f}));

    KMat4D mD;
    km->ApplyTranslationD(kIdentityD, {0.1, 2, 3, kNanD}, &mD);
    KVec4D pD;
    ASSERT_EQ(km->TransformVectorD(mD, {0.3, 5, 6, 1}, &pD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(pD, KVec4D{0.3, 5, 6, 0x1.d07ae147ae148p+4}));
}

TEST(TranslationScaling, NeutralFactorsKeepTheMatrix) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F f = SentinelF();
    ASSERT_EQ(km->ApplyTranslationF(kMF, {0, 0, 0, kNanF}, &f), KX::SUCCESS);
    EXPECT_TRUE(SameBits(f, kMF));
    f = SentinelF();
    ASSERT_EQ(km->ApplyScaleF(kMF, {1, 1, 1, kNanF}, &f), KX::SUCCESS);
    EXPECT_TRUE(SameBits(f, kMF));
    KMat4D d = SentinelD();
    ASSERT_EQ(km->ApplyTranslationD(kMD, {0, 0, 0, kNanD}, &d), KX::SUCCESS);
    EXPECT_TRUE(SameBits(d, kMD));
    d = SentinelD();
    ASSERT_EQ(km->ApplyScaleD(kMD, {1, 1, 1, kNanD}, &d), KX::SUCCESS);
    EXPECT_TRUE(SameBits(d, kMD));
}

TEST(TranslationScaling, ScaleOfIdentityIsDiagonal) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F f = SentinelF();
    ASSERT_EQ(km->ApplyScaleF(kIdentityF, {2, 3, 4, kNanF}, &f), KX::SUCCESS);
    EXPECT_TRUE(SameBits(f, KMat4F{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}}));
    KMat4D d = SentinelD();
    ASSERT_EQ(km->ApplyScaleD(kIdentityD, {2, 3, 4, kNanD}, &d), KX::SUCCESS);
    EXPECT_TRUE(SameBits(d, KMat4D{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}}));
}

// Columns are scaled, not rows: e[1] (row 0, column 1) triples, e[4]
// (row 1, column 0) does not.
TEST(TranslationScaling, ScaleActsOnColumns) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F mF = kIdentityF;
    mF.e[1] = 5;
    mF.e[4] = 7;
    KMat4F f;
    ASSERT_EQ(km->ApplyScaleF(mF, {1, 3, 1, kNanF}, &f), KX::SUCCESS);
    EXPECT_TRUE(SameBits(f, KMat4F{{1, 15, 0, 0, 7, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}));

    const KMat4F expectedF{{0x1.47ae16p-7f, 0x1.ep+2f, 0x1.cccccep-2f, 4, 0x1.312dp+23f, -3, 0x1.8p+0f,
                            0x1p-1f, -0x1.1eb852p-4f, -15, 0x1.ep+0f, -3, 0x1.666666p-1f, -24, 0x1.bp+3f, 1}};
    KMat4F inPlaceF = kMF;
    ASSERT_EQ(km->ApplyScaleF(inPlaceF, {0.1f, -3, 1.5f, kNanF}, &inPlaceF), KX::SUCCESS);
    EXPECT_TRUE(SameBits(inPlaceF, expectedF));

    KMat4D mD = kIdentityD;
    mD.e[1] = 5;
    mD.e[4] = 7;
    KMat4D d;
    ASSERT_EQ(km->ApplyScaleD(mD, {1, 3, 1, kNanD}, &d), KX::SUCCESS);
    EXPECT_TRUE(SameBits(d, KMat4D{{1, 15, 0, 0, 7, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}));

    const KMat4D expectedD{{0x1.47ae147ae147cp-7, 0x1.ep+2, 0x1.cccccccccccccp-2, 4, 0x1.312dp+23, -3,
                            0x1.8p+0, 0x1p-1, -0x1.1eb851eb851ebp-4, -15, 0x1.ep+0, -3, 0x1.6666666666667p-1,
                            -24, 0x1.bp+3, 1}};
    KMat4D inPlaceD = kMD;
    ASSERT_EQ(km->ApplyScaleD(inPlaceD, {0.1, -3, 1.5, kNanD}, &inPlaceD), KX::SUCCESS);
    EXPECT_TRUE(SameBits(inPlaceD, expectedD));
}

// A zero factor is not refused: it leaves a zero column and a singular matrix.
TEST(TranslationScaling, ZeroScaleLeavesZeroColumn) {
    KMatrixPtr km = NewMatrix();
    ASSERT_TRUE(km) << Library().error();
    KMat4F f;
    ASSERT_EQ(km->ApplyScaleF(kMF, {1, 0, 1, kNanF}, &f), KX::SUCCESS);
    KMat4F expectedF = kMF;
    expectedF.e[1] = expectedF.e[5] = expectedF.e[9] = expectedF.e[13] = 0;
    EXPECT_TRUE(SameBits(f, expectedF));
    float det = 1;
    km->ComputeDeterminantF(f, &det);
    EXPECT_EQ(det, 0.0f);

    KMat4D d;
    ASSERT_EQ(km->ApplyScaleD(kMD, {1, 0, 1, kNanD}, &d), KX::SUCCESS);
    KMat4D expectedD = kMD;
    expectedD.e[1] = expectedD.e[5] = expectedD.e[9] = expectedD.e[13] = 0;
    EXPECT_TRUE(SameBits(d, expectedD));
}

}  // namespace
