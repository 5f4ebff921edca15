// The exported factory, under its decorated C++ name and the plain name.
#include "KMatirxCpp.h"

namespace KX {
namespace MATH {

KReturn CreateKMatrix(KMatrix** outMatrix) {
    if (!outMatrix) return INVALID_ARGUMENT;
    KMatirxCpp* object = KMatirxCpp::Create();
    if (!object) return FAILURE;  // outMatrix untouched
    *outMatrix = object;
    return SUCCESS;
}

}  // namespace MATH
}  // namespace KX

extern "C" KMATRIX_API KX::KReturn CreateKMatrix(KX::MATH::KMatrix** outMatrix) {
    return KX::MATH::CreateKMatrix(outMatrix);
}
