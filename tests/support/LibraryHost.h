// The suite is a host: it loads the built library at run time, finds the
// plain "CreateKMatrix" and calls through the interface pointer.
#pragma once

#include <string>

#include "KMatrix.h"

namespace kmtest {

class LibraryHost {
public:
    explicit LibraryHost(const char* path);
    ~LibraryHost();
    LibraryHost(const LibraryHost&) = delete;
    LibraryHost& operator=(const LibraryHost&) = delete;

    bool loaded() const { return handle_ != nullptr && create_ != nullptr; }
    const std::string& error() const { return error_; }
    PFN_CreateKMatrix create() const { return create_; }
    // Any exported symbol, by name; null when absent.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    PFN_CreateKMatrix create_ = nullptr;
    std::string error_;
};

// The library under test, loaded once for the whole run.
const LibraryHost& Library();

// A fresh object from the plain factory; the test owns its one reference.
KX::MATH::KMatrix* NewMatrix();

}  // namespace kmtest
