#include "Bits.h"
#include "LibraryHost.h"

using namespace kmtest;

TEST(Smoke, ReciprocalNotDivision) {
    KMatrix* m = NewMatrix();
    ASSERT_NE(m, nullptr) << Library().error();
    KMat4F in = kIdentityF;
    in.e[1] = 5; in.e[5] = 3;
    KMat4F out;
    ASSERT_EQ(m->InvertMatrixF(in, &out), KX::SUCCESS);
    EXPECT_TRUE(SameBits(out.e[1], -0x1.aaaaacp+0f));
    m->ReleaseReference();
}
