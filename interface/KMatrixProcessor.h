// KX::MATH::FactoryChoosesAvx(): whether CreateKMatrix constructs the object
// whose double operations use 256-bit AVX forms, on this processor and
// operating system. The library asks this question once per object; a host
// may ask it to report which object it runs. Every object gives the same
// bits, so nothing else depends on the answer.
//
// AVX counts when the processor has it (CPUID leaf 1, ECX bit 28) and the
// operating system saves the YMM registers on a context switch (OSXSAVE, ECX
// bit 27, then XCR0 bits 1 and 2: SSE and AVX state). Never on other
// processors.
//
// Header-only, no library needed.
#pragma once

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#  include <cpuid.h>
#  define KMATRIX_PROCESSOR_X86 1
#endif

namespace KX {
namespace MATH {

inline bool FactoryChoosesAvx() {
#if defined(KMATRIX_PROCESSOR_X86)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const unsigned kOsXsave = 1u << 27, kAvx = 1u << 28;
    if ((ecx & (kOsXsave | kAvx)) != (kOsXsave | kAvx)) return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    const unsigned kSseAndAvxState = 0x6;
    return (xcr0Low & kSseAndAvxState) == kSseAndAvxState;
#else
    return false;
#endif
}

}  // namespace MATH
}  // namespace KX
