// sin, cos and tan from msvcrt.dll, for the Windows build.
//
// This file must not include <cmath> or <math.h> (so not ScalarMath.h
// either): their declarations drop the dllimport below, and GCC then links
// MinGW's static x87 versions, whose range reduction is wrong for large
// angles. Each function stays a call of its own, so that no sin and cos of
// one angle are fused into a sincos.
extern "C" {
__declspec(dllimport) double sin(double);
__declspec(dllimport) double cos(double);
__declspec(dllimport) double tan(double);
}

// The declarations of ScalarMath.h, which cannot be included here.
namespace kmx {

double Sin(double x) noexcept;
double Cos(double x) noexcept;
double Tan(double x) noexcept;

double Sin(double x) noexcept { return sin(x); }
double Cos(double x) noexcept { return cos(x); }
double Tan(double x) noexcept { return tan(x); }

}  // namespace kmx
