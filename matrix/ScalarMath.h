// sin, cos, tan and sqrt as the operations take them. The float forms widen
// to double, call the double function and round back: the float results are
// then fixed by the platform's double functions, not by a float library.
//
// sin, cos and tan live out of line (ScalarMath*.cpp) so that the build for
// each platform can take them from that platform's C runtime, and so that a
// sin and a cos of one angle stay two calls.
#pragma once

#include <cmath>

namespace kmx {

double Sin(double x) noexcept;
double Cos(double x) noexcept;
double Tan(double x) noexcept;

// Correctly rounded everywhere (sqrtsd on x86); -fno-math-errno keeps it inline.
inline double Sqrt(double x) noexcept { return std::sqrt(x); }

inline float Sin(float x) noexcept { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) noexcept { return static_cast<float>(Cos(static_cast<double>(x))); }
inline float Tan(float x) noexcept { return static_cast<float>(Tan(static_cast<double>(x))); }
inline float Sqrt(float x) noexcept { return static_cast<float>(Sqrt(static_cast<double>(x))); }

}  // namespace kmx
