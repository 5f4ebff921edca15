// The reference-counted base: counts and interface queries.
//
// The limit test and the change are fused into one compare-and-exchange, so
// a count can neither wrap past 0xFFFFFFFF nor be released below 0.
#include "KMatirxCpp.h"

using KX::FAILURE;
using KX::INVALID_ARGUMENT;
using KX::KReturn;
using KX::NO_SUCH_INTERFACE;
using KX::SUCCESS;

template <class Path>
KReturn KMatrixObject<Path>::GetReferenceCount(uint32_t* outCount) noexcept {
    if (!outCount) return INVALID_ARGUMENT;
    *outCount = m_referenceCount.load();
    return SUCCESS;
}

template <class Path>
KReturn KMatrixObject<Path>::AddReference() noexcept {
    uint32_t count = m_referenceCount.load();
    do {
        if (count == 0xFFFFFFFFu) return FAILURE;
    } while (!m_referenceCount.compare_exchange_weak(count, count + 1));
    return SUCCESS;
}

template <class Path>
KReturn KMatrixObject<Path>::ReleaseReference() noexcept {
    uint32_t count = m_referenceCount.load();
    do {
        if (count == 0) return FAILURE;
    } while (!m_referenceCount.compare_exchange_weak(count, count - 1));
    if (count == 1) delete this;  // nothing of the object is touched after this
    return SUCCESS;
}

// The identifiers are compared in the order kIdMatrix, kIdSingleThreaded,
// kIdInterface; all three name the same address. The reference is taken
// before the pointer is stored, so a pointer is never handed out without one.
template <class Path>
KReturn KMatrixObject<Path>::QueryInterfaceById(const KX::KInterfaceId& id, void** outInterface) noexcept {
    if (!outInterface) return INVALID_ARGUMENT;
    void* found = nullptr;
    if (id == KX::kIdMatrix) {
        found = static_cast<KX::MATH::KMatrix*>(this);
    } else if (id == KX::kIdSingleThreaded) {
        found = static_cast<KX::CORE::KSingleThreaded*>(this);
    } else if (id == KX::kIdInterface) {
        found = static_cast<KX::CORE::KInterface*>(this);
    } else {
        return NO_SUCH_INTERFACE;
    }
    if (AddReference() != SUCCESS) return FAILURE;
    *outInterface = found;
    return SUCCESS;
}
