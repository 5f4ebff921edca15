// KX::CORE::KPtr<T>: holds one reference to an interface of the component
// model, and gives it back when it goes.
//
//   KX::MATH::KMatrixPtr math;
//   if (KX::MATH::CreateKMatrix(math.put()) != KX::SUCCESS) ...;  // adopts the new reference
//   KX::MATH::KMatrixPtr other = math;        // AddReference
//   other.reset();                            // ReleaseReference
//   KX::CORE::KPtr<KX::CORE::KInterface> base;
//   math.QueryInterface(&base);               // by the interface's id
//
// Header-only and needs nothing but the compiler: no exceptions, no
// allocation. Like the object it holds, one KPtr is used by one thread at a
// time.
#pragma once

#include <stddef.h>

#include "KInterface.h"
#include "KInterfaceId.h"
#include "KMatrix.h"
#include "KReturn.h"

namespace KX {
namespace CORE {

// The identifier a typed query asks for. Only the library's three interfaces
// have one; asking for another type does not compile.
template <class T>
struct KInterfaceIdOf;

template <>
struct KInterfaceIdOf<KInterface> {
    static constexpr const KInterfaceId& value = kIdInterface;
};

template <>
struct KInterfaceIdOf<KSingleThreaded> {
    static constexpr const KInterfaceId& value = kIdSingleThreaded;
};

template <>
struct KInterfaceIdOf<MATH::KMatrix> {
    static constexpr const KInterfaceId& value = kIdMatrix;
};

template <class T>
class KPtr {
public:
    KPtr() noexcept = default;
    KPtr(decltype(nullptr)) noexcept {}

    // Takes a reference of its own. When the object refuses one (its count is
    // at 0xFFFFFFFF) the KPtr stays empty: it never holds what it does not own.
    explicit KPtr(T* object) noexcept { Share(object); }

    // Takes over a reference the caller already owns, such as the one the
    // factory hands out. Adds nothing, and gives it back in the end.
    static KPtr Adopt(T* object) noexcept {
        KPtr held;
        held.object_ = object;
        return held;
    }

    KPtr(const KPtr& other) noexcept { Share(other.object_); }
    KPtr(KPtr&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }

    // From a derived interface, e.g. KPtr<KInterface> from KPtr<KMatrix>.
    template <class U, class = decltype(static_cast<T*>(static_cast<U*>(nullptr)))>
    KPtr(const KPtr<U>& other) noexcept {
        Share(other.get());
    }
    template <class U, class = decltype(static_cast<T*>(static_cast<U*>(nullptr)))>
    KPtr(KPtr<U>&& other) noexcept : object_(other.detach()) {}

    KPtr& operator=(const KPtr& other) noexcept {
        KPtr(other).swap(*this);  // add before release: other may hold the last reference
        return *this;
    }
    KPtr& operator=(KPtr&& other) noexcept {
        KPtr(static_cast<KPtr&&>(other)).swap(*this);
        return *this;
    }
    KPtr& operator=(decltype(nullptr)) noexcept {
        reset();
        return *this;
    }

    ~KPtr() { reset(); }

    // Gives the reference back and holds nothing.
    void reset() noexcept {
        if (T* object = object_) {
            object_ = nullptr;  // first, in case releasing reaches this KPtr again
            object->ReleaseReference();
        }
    }

    // Hands the reference to the caller, who now gives it back.
    T* detach() noexcept {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

    // For an out-parameter that receives a new reference: releases what is
    // held and returns the address to fill, e.g. CreateKMatrix(ptr.put()).
    T** put() noexcept {
        reset();
        return &object_;
    }

    void swap(KPtr& other) noexcept {
        T* object = object_;
        object_ = other.object_;
        other.object_ = object;
    }

    T* get() const noexcept { return object_; }
    T* operator->() const noexcept { return object_; }
    T& operator*() const noexcept { return *object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

    // Asks the object for interface U by its identifier. On SUCCESS *out holds
    // the new reference; on any other code *out is empty and the object's
    // count is as before. An empty KPtr answers FAILURE.
    template <class U>
    KReturn QueryInterface(KPtr<U>* out) const noexcept {
        if (!out) return INVALID_ARGUMENT;
        out->reset();
        if (!object_) return FAILURE;
        void* raw = nullptr;
        const KReturn code = object_->QueryInterfaceById(KInterfaceIdOf<U>::value, &raw);
        if (code == SUCCESS) *out = KPtr<U>::Adopt(static_cast<U*>(raw));
        return code;
    }

    // The same query for a caller that needs only the result: empty on failure.
    template <class U>
    KPtr<U> As() const noexcept {
        KPtr<U> result;
        QueryInterface(&result);
        return result;
    }

private:
    void Share(T* object) noexcept {
        if (object && object->AddReference() == SUCCESS) object_ = object;
    }

    T* object_ = nullptr;
};

template <class T, class U>
bool operator==(const KPtr<T>& a, const KPtr<U>& b) noexcept {
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const KPtr<T>& a, const KPtr<U>& b) noexcept {
    return a.get() != b.get();
}
template <class T>
bool operator==(const KPtr<T>& a, decltype(nullptr)) noexcept {
    return !a;
}
template <class T>
bool operator!=(const KPtr<T>& a, decltype(nullptr)) noexcept {
    return static_cast<bool>(a);
}

}  // namespace CORE

namespace MATH {
using KMatrixPtr = CORE::KPtr<KMatrix>;
}  // namespace MATH

}  // namespace KX
