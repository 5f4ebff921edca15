// KX::MATH::KMatrixLibrary: loads KMatrix_DLL at run time, finds the plain
// factory "CreateKMatrix" and creates objects, for hosts that do not link the
// library.
//
//   KX::MATH::KMatrixLibrary library;                 // or library(path)
//   KX::MATH::KMatrixPtr math = library.Create();
//   if (!math) { std::fprintf(stderr, "%s\n", library.Error().c_str()); return 1; }
//
// The library stays loaded as long as the KMatrixLibrary lives: release every
// object it made before it goes. On failure Error() names the library, the
// symbol and the system's own message (dlerror, or FormatMessage of
// GetLastError).
//
// Header-only; needs the C++ standard library and the platform's loader
// (dlfcn.h, or windows.h; link with -ldl where glibc still wants it).
#pragma once

#include <string>

#if defined(_WIN32)
#  if !defined(NOMINMAX)
#    define NOMINMAX  // no min and max macros in the host's code
#    define KMATRIX_LOADER_DEFINED_NOMINMAX
#  endif
#  include <windows.h>
#  if defined(KMATRIX_LOADER_DEFINED_NOMINMAX)
#    undef NOMINMAX
#    undef KMATRIX_LOADER_DEFINED_NOMINMAX
#  endif
#else
#  include <dlfcn.h>
#endif

#include "KMatrix.h"
#include "KPtr.h"
#include "KReturn.h"

namespace KX {
namespace MATH {

// The name the library is shipped and installed under, as the platform's
// loader looks it up: the SONAME on Linux, the DLL beside the program on
// Windows. The number is the library's major version.
#if defined(_WIN32)
inline constexpr const char kLibraryName[] = "KMatrix_DLL.dll";
#elif defined(__APPLE__)
inline constexpr const char kLibraryName[] = "libKMatrix_DLL.1.dylib";
#else
inline constexpr const char kLibraryName[] = "libKMatrix_DLL.so.1";
#endif

class KMatrixLibrary {
public:
    // Loads kLibraryName, found the way the platform finds libraries.
    KMatrixLibrary() { Load(kLibraryName); }
    // Loads the library at path (a file name alone is searched for as above).
    explicit KMatrixLibrary(const char* path) { Load(path); }
    explicit KMatrixLibrary(const std::string& path) { Load(path.c_str()); }

    ~KMatrixLibrary() { Unload(); }

    KMatrixLibrary(const KMatrixLibrary&) = delete;
    KMatrixLibrary& operator=(const KMatrixLibrary&) = delete;
    KMatrixLibrary(KMatrixLibrary&& other) noexcept { Take(other); }
    KMatrixLibrary& operator=(KMatrixLibrary&& other) noexcept {
        if (this != &other) {
            Unload();
            Take(other);
        }
        return *this;
    }

    // True when the library is loaded and exports the plain factory.
    bool IsLoaded() const noexcept { return factory_ != nullptr; }
    explicit operator bool() const noexcept { return IsLoaded(); }

    // Why loading, finding a symbol or creating an object failed; empty while
    // nothing has.
    const std::string& Error() const noexcept { return error_; }
    const std::string& Path() const noexcept { return path_; }

    // The plain factory; null when the library did not load.
    PFN_CreateKMatrix Factory() const noexcept { return factory_; }

    // Any exported symbol, by name; null (and Error() says why) when absent.
    void* Symbol(const char* name) {
        if (!handle_) {
            error_ = "library '" + path_ + "' is not loaded, so it has no symbol '" + name + "'";
            return nullptr;
        }
        void* address = Find(name);
        if (!address) error_ = "library '" + path_ + "' has no symbol '" + name + "': " + SystemMessage();
        return address;
    }

    // A new object with its one reference, or the factory's code (and an
    // empty *out) when it made none.
    KReturn Create(KMatrixPtr* out) {
        if (!out) return INVALID_ARGUMENT;
        out->reset();
        if (!factory_) return FAILURE;  // Error() says why since loading
        const KReturn code = factory_(out->put());
        if (code != SUCCESS) {
            out->reset();
            error_ = "CreateKMatrix in '" + path_ + "' returned " + std::to_string(static_cast<int>(code));
        }
        return code;
    }

    // The same for a caller that needs only the object: empty on failure.
    KMatrixPtr Create() {
        KMatrixPtr object;
        Create(&object);
        return object;
    }

private:
    void Load(const char* path) {
        path_ = path ? path : "";
#if defined(_WIN32)
        handle_ = reinterpret_cast<void*>(LoadLibraryA(path_.c_str()));
#else
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (!handle_) {
            error_ = "cannot load library '" + path_ + "': " + SystemMessage();
            return;
        }
        factory_ = reinterpret_cast<PFN_CreateKMatrix>(Symbol("CreateKMatrix"));
    }

    void Unload() noexcept {
        if (handle_) {
#if defined(_WIN32)
            FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
            dlclose(handle_);
#endif
        }
        handle_ = nullptr;
        factory_ = nullptr;
    }

    void Take(KMatrixLibrary& other) noexcept {
        handle_ = other.handle_;
        factory_ = other.factory_;
        path_.swap(other.path_);
        error_.swap(other.error_);
        other.handle_ = nullptr;
        other.factory_ = nullptr;
    }

    void* Find(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name));
#else
        dlerror();  // clear a stale message
        return dlsym(handle_, name);
#endif
    }

    // The system's own words for the last failure of the loader.
    static std::string SystemMessage() {
#if defined(_WIN32)
        const DWORD code = GetLastError();
        char* text = nullptr;
        const DWORD length = FormatMessageA(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
        std::string message = length && text ? std::string(text, length) : std::string();
        if (text) LocalFree(text);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                    message.back() == ' ' || message.back() == '.'))
            message.pop_back();
        return (message.empty() ? "system error" : message) + " (error " + std::to_string(code) + ")";
#else
        const char* text = dlerror();
        return text ? text : "no message from the loader";
#endif
    }

    void* handle_ = nullptr;
    PFN_CreateKMatrix factory_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace MATH
}  // namespace KX
