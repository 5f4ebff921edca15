#include "LibraryHost.h"

#include <cstdlib>

#include "KMatrixLoader.h"

namespace kmtest {

LibraryHost::LibraryHost(const char* path) : library_(new KX::MATH::KMatrixLibrary(path)) {}

LibraryHost::~LibraryHost() = default;

bool LibraryHost::loaded() const { return library_->IsLoaded(); }

const std::string& LibraryHost::error() const { return library_->Error(); }

PFN_CreateKMatrix LibraryHost::create() const { return library_->Factory(); }

void* LibraryHost::symbol(const char* name) const { return library_->Symbol(name); }

// KMATRIX_LIBRARY overrides the path built in, so the same suite can be
// pointed at another build of the library.
const LibraryHost& Library() {
    static const LibraryHost host([] {
        const char* path = std::getenv("KMATRIX_LIBRARY");
        return path && *path ? path : KMATRIX_LIBRARY_PATH;
    }());
    return host;
}

KMatrixPtr NewMatrix() {
    KMatrixPtr matrix;
    if (PFN_CreateKMatrix create = Library().create()) create(matrix.put());
    return matrix;
}

}  // namespace kmtest
