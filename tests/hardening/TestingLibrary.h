// KMatrix_DLL_testing, loaded once for the whole run: the shipped operations
// and factory compiled again with the seam of TestingSeam.cpp.
#pragma once

#include "LibraryHost.h"

namespace kmtest {

inline const LibraryHost& TestingLibrary() {
    static const LibraryHost host(KMATRIX_TESTING_LIBRARY_PATH);
    return host;
}

// One of the seam's exports, by name; null when absent.
template <typename Function>
Function TestingSymbol(const char* name) {
    return reinterpret_cast<Function>(TestingLibrary().symbol(name));
}

}  // namespace kmtest
