// Every operation computes in the default floating-point environment, the
// one a process starts with, whatever its host has set: round to nearest;
// on x86 MXCSR's flush-to-zero (FTZ) and denormals-are-zero (DAZ) off; on
// aarch64 every FPCR control bit clear (rounding to nearest, flush-to-zero,
// default NaN and the alternative modes off). The host's exception masks
// (trap enables) are never touched, and its sticky flags stay raised: the
// operation's flags are added to them. On return the host's control bits are
// as it left them. (On Windows the C runtime's x87 sin, cos and tan get the
// x87 half of this in ScalarMathMsvcrt.cpp.)
//
// The default environment pays for a test whose branch is not taken. A read
// of MXCSR would be exact but waits for every floating-point instruction in
// flight (about 3 ns here), so x86 asks the arithmetic instead: four lanes
// x + y, whose sums are x itself only when rounding to nearest with neither
// FTZ nor DAZ,
//   1 + 2^-25      = 1         but 1 + 2^-23 upward
//   1 - 2^-26      = 1         but 1 - 2^-24 downward and toward zero
//   2^-149 + 0     = 2^-149    but 0 when DAZ reads the operand as 0 or FTZ
//                              flushes the subnormal sum
//   0 + 0          = +0
// compared with x as integers, since a floating-point compare would itself
// read the subnormal as 0 under DAZ. The sums raise inexact and x86's
// denormal flag, no other: invalid, divide-by-zero and overflow, the flags of
// the contract, are the formula's alone. A host that unmasks inexact,
// underflow (an exact subnormal result traps then) or denormal traps in the
// test.
//
// aarch64 keeps its flags in FPSR, apart from the controls, so reading FPCR
// does not wait for the arithmetic; the test is that read.
//
// Only a host in another environment pays for the switch and the restore.
#pragma once

#include <stdint.h>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#  define KMATRIX_ENVIRONMENT_MXCSR 1
#  include <emmintrin.h>
#elif defined(__aarch64__) && defined(__GNUC__)
#  define KMATRIX_ENVIRONMENT_FPCR 1
#endif

// On x86-64 ELF the test is asm on constants of DefaultEnvironment.cpp, in
// a register no argument arrives in (written with intrinsics, GCC took xmm0
// and moved an argument out of the way: the double axis rotations 1 ns
// slower, measured).
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#  define KMATRIX_ENVIRONMENT_TEST_ASM 1
#endif

// On 32-bit Windows a member keeps the word the test leaves until it returns
// (BasicDefaultEnvironment below), and switches and restores through asm
// routines that keep every register. There any call the compiler sees, even
// on a branch never taken, makes the member realign its frame (and copy its
// by-value arguments where the call takes them): 1 to 3 ns a call under
// Wine, measured, against a fraction of that for the held word.
#if defined(__GNUC__) && defined(__i386__) && defined(_WIN32)
#  define KMATRIX_ENVIRONMENT_HELD 1
#endif

#if defined(__GNUC__)
#  define KMATRIX_ENVIRONMENT_INLINE inline __attribute__((always_inline))
#  define KMATRIX_ENVIRONMENT_SWITCH inline __attribute__((noinline, cold))
#  define KMATRIX_ENVIRONMENT_RARELY(condition) __builtin_expect(!!(condition), 0)
#else
#  define KMATRIX_ENVIRONMENT_INLINE inline
#  define KMATRIX_ENVIRONMENT_SWITCH inline
#  define KMATRIX_ENVIRONMENT_RARELY(condition) (condition)
#endif

namespace kmx {

#if defined(KMATRIX_ENVIRONMENT_MXCSR)
using ControlWord = uint32_t;  // MXCSR
// Rounding control, FTZ, DAZ: the bits the switch clears.
constexpr ControlWord kEnvironmentControl = 0x6000u | 0x8000u | 0x0040u;

// How a member's code is encoded: a member compiled for AVX makes the test
// VEX-encoded too (legacy SSE there costs a transition on processors that
// have one).
enum class Encoding { kSse, kVex };

#  if defined(KMATRIX_ENVIRONMENT_TEST_ASM)
// The test in xmm15 alone, on DefaultEnvironment.cpp's x and y.
template <Encoding encoding>
KMATRIX_ENVIRONMENT_INLINE bool InDefaultEnvironmentAlready() {
    unsigned lanes;
    if constexpr (encoding == Encoding::kVex) {
        __asm__ __volatile__("vmovaps kmx_environment_x(%%rip), %%xmm15\n\t"
                             "vaddps kmx_environment_y(%%rip), %%xmm15, %%xmm15\n\t"
                             "vpcmpeqd kmx_environment_x(%%rip), %%xmm15, %%xmm15\n\t"
                             "vmovmskps %%xmm15, %0"
                             : "=r"(lanes) : : "xmm15");
    } else {
        __asm__ __volatile__("movaps kmx_environment_x(%%rip), %%xmm15\n\t"
                             "addps kmx_environment_y(%%rip), %%xmm15\n\t"
                             "pcmpeqd kmx_environment_x(%%rip), %%xmm15\n\t"
                             "movmskps %%xmm15, %0"
                             : "=r"(lanes) : : "xmm15");
    }
    return lanes == 0xf;
}
#  else
// The test in C++ elsewhere on x86; the compiler
// encodes it as the member around it.
template <Encoding>
KMATRIX_ENVIRONMENT_INLINE bool InDefaultEnvironmentAlready() {
    const __m128 x = _mm_setr_ps(1.0f, 1.0f, 0x1p-149f, 0.0f);
    __m128 augend = x;
#  if defined(__GNUC__)
    __asm__("" : "+x"(augend));  // added at run time, in the caller's environment
#  endif
    const __m128 sums = _mm_add_ps(augend, _mm_setr_ps(0x1p-25f, -0x1p-26f, 0.0f, 0.0f));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(sums), _mm_castps_si128(x)))) == 0xf;
}
#  endif

KMATRIX_ENVIRONMENT_SWITCH ControlWord SwitchToDefaultEnvironment() noexcept {
    const ControlWord host = _mm_getcsr();
    _mm_setcsr(host & ~kEnvironmentControl);
    return host;
}

// The flags raised meanwhile are kept.
KMATRIX_ENVIRONMENT_SWITCH void LeaveDefaultEnvironment(ControlWord host) noexcept {
    _mm_setcsr(_mm_getcsr() | (host & kEnvironmentControl));
}
#elif defined(KMATRIX_ENVIRONMENT_FPCR)
using ControlWord = uint64_t;  // FPCR
// Everything but the trap enables (IOE, DZE, OFE, UFE, IXE, IDE).
constexpr ControlWord kEnvironmentControl = ~ControlWord{0x9f00};

KMATRIX_ENVIRONMENT_INLINE ControlWord Fpcr() {
    ControlWord fpcr;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}

enum class Encoding { kSse, kVex };  // x86's: one encoding here

template <Encoding>
KMATRIX_ENVIRONMENT_INLINE bool InDefaultEnvironmentAlready() { return (Fpcr() & kEnvironmentControl) == 0; }

KMATRIX_ENVIRONMENT_SWITCH ControlWord SwitchToDefaultEnvironment() noexcept {
    const ControlWord host = Fpcr();
    __asm__ __volatile__("msr fpcr, %0" : : "r"(host & ~kEnvironmentControl));
    return host;
}

// FPCR holds no flags: the host's word goes back as it was.
KMATRIX_ENVIRONMENT_SWITCH void LeaveDefaultEnvironment(ControlWord host) noexcept {
    __asm__ __volatile__("msr fpcr, %0" : : "r"(host));
}
#else
// No switch on other targets: they compute in the host's environment.
using ControlWord = uint32_t;
enum class Encoding { kSse, kVex };
template <Encoding>
KMATRIX_ENVIRONMENT_INLINE bool InDefaultEnvironmentAlready() { return true; }
inline ControlWord SwitchToDefaultEnvironment() noexcept { return 0; }
inline void LeaveDefaultEnvironment(ControlWord) noexcept {}
#endif

// How a member computes in the default environment. It tests first; in the
// default environment (the branch not taken) it goes on to its operation and
// holds nothing for the end. Elsewhere it returns what
// CallInDefaultEnvironment gives, which switches, calls the same member again
// (whose test then passes) and restores:
//
//   if (KMATRIX_ENVIRONMENT_RARELY(!InDefaultEnvironmentAlready<kSse>()))
//       return <CallInDefaultEnvironment(&Interface::Member, this, arguments...)>;
//   return <the operation>;
//
// An object's member reaches it through an out-of-line twin with its own
// parameters (KMatirxCpp.h), so that the rare branch is a jump: a call there
// made the member set up a frame on the common path too. (Not on 32-bit
// Windows, where the environment is held: BasicDefaultEnvironment.) The
// second call is through a pointer the compiler cannot see through (the
// object's through the interface, a stream form's through the form), so no
// arithmetic of the operation moves across the switch or
// the restore. The operations a member calls on its own forms are inside it
// and do not test again; a stream member tests once for the whole call, not
// per element.
template <class Interface, class Member, class... Arguments>
KMATRIX_ENVIRONMENT_SWITCH auto CallInDefaultEnvironment(Member member, Interface* object,
                                                         const Arguments&... arguments) noexcept {
    const ControlWord host = SwitchToDefaultEnvironment();
#if defined(__GNUC__)
    __asm__ __volatile__("" : "+r"(object) : : "memory");  // whichever object: a call through its table
#endif
    const auto result = (object->*member)(arguments...);
    LeaveDefaultEnvironment(host);
    return result;
}

template <class Result, class... Parameters, class... Arguments>
KMATRIX_ENVIRONMENT_SWITCH Result CallInDefaultEnvironment(Result (*form)(Parameters...),
                                                           Arguments... arguments) noexcept {
    const ControlWord host = SwitchToDefaultEnvironment();
#if defined(__GNUC__)
    __asm__ __volatile__("" : "+r"(form) : : "memory");  // whichever form: a call through the pointer
#endif
    const Result result = form(arguments...);
    LeaveDefaultEnvironment(host);
    return result;
}

#if defined(KMATRIX_ENVIRONMENT_HELD)
// For its lifetime, the default environment: a member declares one before it
// computes. host_ is the host's control word after a switch, never 0 then
// (its control bits were not the default ones), and 0 where no switch was
// made. The routines (DefaultEnvironment.cpp) keep every register but the
// one they answer in (edx), xmm6, xmm7 (no member takes an argument there)
// and the flags.
template <Encoding encoding>
class BasicDefaultEnvironment {
public:
    KMATRIX_ENVIRONMENT_INLINE BasicDefaultEnvironment() noexcept {
        host_ = 0;
        if (KMATRIX_ENVIRONMENT_RARELY(!InDefaultEnvironmentAlready<encoding>())) {
            // "memory": the operation's loads and arithmetic stay after it.
            ControlWord host;
            __asm__ __volatile__("call kmx_enter_default_environment"
                                 : "=d"(host) : : "xmm6", "xmm7", "cc", "memory");
            host_ = host;
        }
    }
    KMATRIX_ENVIRONMENT_INLINE ~BasicDefaultEnvironment() {
        if (KMATRIX_ENVIRONMENT_RARELY(host_ != 0)) {
            // "memory": the operation's stores and arithmetic stay before it.
            ControlWord host = host_;
            __asm__ __volatile__("call kmx_leave_default_environment" : "+d"(host) : : "cc", "memory");
        }
    }
    BasicDefaultEnvironment(const BasicDefaultEnvironment&) = delete;
    BasicDefaultEnvironment& operator=(const BasicDefaultEnvironment&) = delete;

private:
    ControlWord host_;
};

using DefaultEnvironment = BasicDefaultEnvironment<Encoding::kSse>;
using DefaultEnvironmentAvx = BasicDefaultEnvironment<Encoding::kVex>;  // in members compiled for AVX
#endif

}  // namespace kmx
