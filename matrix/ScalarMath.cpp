// sin, cos and tan from the C runtime's double-precision functions.
#include "ScalarMath.h"

namespace kmx {

double Sin(double x) noexcept { return std::sin(x); }
double Cos(double x) noexcept { return std::cos(x); }
double Tan(double x) noexcept { return std::tan(x); }

}  // namespace kmx
