// Result codes of every KMatrix operation. The numeric values cross the
// library boundary and never change.
#pragma once

#include <stdint.h>

namespace KX {

enum KReturn : int32_t {
    SUCCESS = -1,          // the operation was carried out
    FAILURE = 0,           // degenerate input, count at its limit, or no memory
    INVALID_ARGUMENT = 1,  // a required output location was null
    NO_SUCH_INTERFACE = 3  // the object does not offer the requested interface
};

static_assert(sizeof(KReturn) == 4, "KReturn is a 32-bit code");

}  // namespace KX
