// The reference-counted base: the object's memory, counts and interface
// queries.
//
// The limit test and the change are fused into one compare-and-exchange, so
// a count can neither wrap past 0xFFFFFFFF nor be released below 0.
#include <new>  // placement new only: it is inline and needs no C++ runtime
#include <stdlib.h>
#include <string.h>

#include "KMatirxCpp.h"

using KX::FAILURE;
using KX::INVALID_ARGUMENT;
using KX::KReturn;
using KX::NO_SUCH_INTERFACE;
using KX::SUCCESS;

namespace {

// One heap for every object type, so that a test's hook reaches them all.
#if defined(KMATRIX_TESTING_SEAM)
KMatirxCpp::AllocateFunction g_allocate = malloc;
KMatirxCpp::FreeFunction g_free = free;
void* AllocateObject(size_t size) noexcept { return g_allocate(size); }
void FreeObject(void* block) noexcept { g_free(block); }
#else
// msvcrt.dll's heap on Windows, libc's on Linux.
void* AllocateObject(size_t size) noexcept { return malloc(size); }
void FreeObject(void* block) noexcept { free(block); }
#endif

}  // namespace

template <class Path>
KMatrixObject<Path>* KMatrixObject<Path>::Create() noexcept {
    // malloc aligns to 8 on every target (msvcrt.dll's heap no further).
    static_assert(alignof(KMatrixObject) <= 8, "the object must fit malloc's alignment");
    void* block = AllocateObject(sizeof(KMatrixObject));
    if (!block) return nullptr;
    return new (block) KMatrixObject();
}

#if defined(KMATRIX_TESTING_SEAM)
template <class Path>
void KMatrixObject<Path>::SetHeapForTesting(AllocateFunction allocate, FreeFunction release) noexcept {
    g_allocate = allocate ? allocate : malloc;
    g_free = release ? release : free;
}

template <class Path>
bool KMatrixObject<Path>::IsObjectForTesting(const KX::MATH::KMatrix* object) noexcept {
    alignas(KMatrixObject) unsigned char storage[sizeof(KMatrixObject)];
    const KMatrixObject* probe = new (storage) KMatrixObject();
    const bool same = memcmp(object, probe, sizeof(void*)) == 0;  // the vtable pointers
    probe->~KMatrixObject();
    return same;
}
#endif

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
    if (count == 1) {  // nothing of the object is touched after this
        this->~KMatrixObject();
        FreeObject(this);
    }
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
