// sin, cos, tan and sqrt as the operations take them. The float forms widen
// to double, call the double function and round back: the float results are
// then fixed by the platform's double functions, not by a float library.
//
// sin, cos and tan live out of line (ScalarMath*.cpp) so that the build for
// each platform can take them from that platform's C runtime. SinCos gives
// the sine and cosine of one angle with the same bits as Sin and Cos, in one
// call where the runtime has one that agrees with them bit for bit.
#pragma once

#include <cmath>

namespace kmx {

double Sin(double x) noexcept;
double Cos(double x) noexcept;
double Tan(double x) noexcept;
void SinCos(double x, double* s, double* c) noexcept;

// Correctly rounded everywhere (sqrtsd on x86); -fno-math-errno keeps it inline.
inline double Sqrt(double x) noexcept { return std::sqrt(x); }

inline float Sin(float x) noexcept { return static_cast<float>(Sin(static_cast<double>(x))); }
inline float Cos(float x) noexcept { return static_cast<float>(Cos(static_cast<double>(x))); }
inline void SinCos(float x, float* s, float* c) noexcept { *s = Sin(x); *c = Cos(x); }
inline float Tan(float x) noexcept { return static_cast<float>(Tan(static_cast<double>(x))); }
inline float Sqrt(float x) noexcept { return static_cast<float>(Sqrt(static_cast<double>(x))); }

}  // namespace kmx
