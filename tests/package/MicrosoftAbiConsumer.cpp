// A host built with Microsoft's C++ ABI against the unpacked Windows archive:
// headers from include/KMatrix, the factory linked by its Microsoft-decorated
// name through lib/KMatrix_DLL.lib, the object held in a KMatrixPtr.
// Freestanding (compiled by clang for i686-pc-windows-msvc, linked by
// lld-link, no SDK and no C runtime), so it reports through its exit code:
// 0 when every answer is right.
#include "FreestandingRuntime.h"
#include "KMatrix.h"
#include "KPtr.h"

using namespace KX;
using namespace KX::MATH;

namespace {

unsigned int Run() {
    KMatrixPtr math;
    if (CreateKMatrix(math.put()) != SUCCESS) return 100;
    unsigned int failures = 0;

    KMat4F scale, inverse;
    float det = 0;
    math->ApplyScaleF(kIdentityF, KVec4F{2, 4, 8, 0}, &scale);
    math->ComputeDeterminantF(scale, &det);
    if (det != 64) ++failures;
    if (math->InvertMatrixF(scale, &inverse) != SUCCESS) ++failures;
    if (inverse.e[0] != 0.5f || inverse.e[5] != 0.25f || inverse.e[10] != 0.125f) ++failures;

    // The holder's reference counting across the boundary.
    CORE::KPtr<CORE::KInterface> base = math.As<CORE::KInterface>();
    uint32_t count = 0;
    if (!base || base->GetReferenceCount(&count) != SUCCESS || count != 2) ++failures;
    base.reset();
    if (math->GetReferenceCount(&count) != SUCCESS || count != 1) ++failures;
    return failures;
}

}  // namespace

extern "C" void HostMain() { ExitProcess(Run()); }
