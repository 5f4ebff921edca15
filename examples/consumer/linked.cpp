// A host linked to KMatrix_DLL: it calls the factory by its C++ name and
// holds the object in a KMatrixPtr, which gives the reference back.
#include <cstdio>

#include "KMatrix.h"
#include "KPtr.h"

using namespace KX::MATH;

int main() {
    KMatrixPtr math;
    if (CreateKMatrix(math.put()) != KX::SUCCESS) {
        std::fprintf(stderr, "CreateKMatrix failed\n");
        return 1;
    }

    KMat4F scale, inverse;
    float det = 0;
    math->ApplyScaleF(kIdentityF, KVec4F{2, 4, 8, 0}, &scale);
    math->ComputeDeterminantF(scale, &det);
    if (math->InvertMatrixF(scale, &inverse) != KX::SUCCESS) return 1;

    std::printf("linked: det %g, inverse diagonal %g %g %g\n", det, inverse.e[0], inverse.e[5],
                inverse.e[10]);
    return det == 64 ? 0 : 1;
}
