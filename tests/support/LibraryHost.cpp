#include "LibraryHost.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include <cstdlib>

namespace kmtest {

#if defined(_WIN32)
LibraryHost::LibraryHost(const char* path) {
    HMODULE module = LoadLibraryA(path);
    handle_ = reinterpret_cast<void*>(module);
    if (!module) {
        error_ = std::string("LoadLibrary failed for ") + path + ", error " + std::to_string(GetLastError());
        return;
    }
    create_ = reinterpret_cast<PFN_CreateKMatrix>(symbol("CreateKMatrix"));
    if (!create_) error_ = std::string("CreateKMatrix not exported by ") + path;
}

LibraryHost::~LibraryHost() {
    if (handle_) FreeLibrary(reinterpret_cast<HMODULE>(handle_));
}

void* LibraryHost::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle_), name))
                   : nullptr;
}
#else
LibraryHost::LibraryHost(const char* path) {
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = dlerror();
        return;
    }
    create_ = reinterpret_cast<PFN_CreateKMatrix>(symbol("CreateKMatrix"));
    if (!create_) error_ = std::string("CreateKMatrix not exported by ") + path;
}

LibraryHost::~LibraryHost() {
    if (handle_) dlclose(handle_);
}

void* LibraryHost::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
#endif

// KMATRIX_LIBRARY overrides the path built in, so the same suite can be
// pointed at another build of the library.
const LibraryHost& Library() {
    static const LibraryHost host([] {
        const char* path = std::getenv("KMATRIX_LIBRARY");
        return path && *path ? path : KMATRIX_LIBRARY_PATH;
    }());
    return host;
}

KX::MATH::KMatrix* NewMatrix() {
    KX::MATH::KMatrix* matrix = nullptr;
    if (Library().loaded() && Library().create()(&matrix) != KX::SUCCESS) return nullptr;
    return matrix;
}

}  // namespace kmtest
