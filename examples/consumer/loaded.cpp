// A host that loads KMatrix_DLL at run time: KMatrixLibrary opens it (by the
// path given, or by its installed name), finds the plain CreateKMatrix and
// makes the object; on failure it says why.
#include <cstdio>

#include "KMatrixLoader.h"

using namespace KX::MATH;

int main(int argc, char** argv) {
    KMatrixLibrary library = argc > 1 ? KMatrixLibrary(argv[1]) : KMatrixLibrary();
    KMatrixPtr math = library.Create();  // released before the library unloads
    if (!math) {
        std::fprintf(stderr, "%s\n", library.Error().c_str());
        return 1;
    }

    KMat4F scale, inverse;
    float det = 0;
    math->ApplyScaleF(kIdentityF, KVec4F{2, 4, 8, 0}, &scale);
    math->ComputeDeterminantF(scale, &det);
    if (math->InvertMatrixF(scale, &inverse) != KX::SUCCESS) return 1;

    std::printf("loaded %s: det %g, inverse diagonal %g %g %g\n", library.Path().c_str(), det,
                inverse.e[0], inverse.e[5], inverse.e[10]);
    return det == 64 ? 0 : 1;
}
