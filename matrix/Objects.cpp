// The objects the factory constructs, instantiated here, where the unity
// build has every member's definition in sight (see CMakeLists.txt).
#include "KMatirxCpp.h"

template class KMatrixObject<kmx::Sse2Path>;
#if KMATRIX_AVX
template class KMatrixObject<kmx::AvxPath>;
#endif
