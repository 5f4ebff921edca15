#include "Bits.h"
