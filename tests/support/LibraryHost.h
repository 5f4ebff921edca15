// The suite is a host: it loads the built library at run time, finds the
// plain "CreateKMatrix" and calls through the interface pointer.
//
// A thin front of KX::MATH::KMatrixLibrary (interface/KMatrixLoader.h). The
// loader itself stays in LibraryHost.cpp, so that the tests do not see the
// macros of the platform's headers (windows.h defines near, far and small).
#pragma once

#include <memory>
#include <string>

#include "KMatrix.h"
#include "KPtr.h"

namespace KX {
namespace MATH {
class KMatrixLibrary;
}
}  // namespace KX

namespace kmtest {

using KX::MATH::KMatrixPtr;

class LibraryHost {
public:
    explicit LibraryHost(const char* path);
    ~LibraryHost();
    LibraryHost(const LibraryHost&) = delete;
    LibraryHost& operator=(const LibraryHost&) = delete;

    bool loaded() const;
    // The loader's report: the library, the symbol and the system's message.
    const std::string& error() const;
    PFN_CreateKMatrix create() const;
    // Any exported symbol, by name; null when absent.
    void* symbol(const char* name) const;

private:
    std::unique_ptr<KX::MATH::KMatrixLibrary> library_;
};

// The library under test, loaded once for the whole run.
const LibraryHost& Library();

// A fresh object from the plain factory, holding its one reference; empty
// when the library did not load.
KMatrixPtr NewMatrix();

}  // namespace kmtest
