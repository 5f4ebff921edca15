// A call the way a host built by Microsoft's compiler may make it: ESP only
// 4-aligned. The trampoline below copies an operation's argument bytes to a
// stack whose ESP at the call is chosen modulo 16, puts `this` in ECX and
// known values in EBX, ESI, EDI and EBP, calls, and records EAX, ESP after
// the return and the four registers. ShiftedCall then checks the result code
// and the output against an ordinary call, that nothing beside the output
// was written, that the callee popped exactly its argument bytes (thiscall),
// that the registers the callee must keep survived, and that the x87 control
// word and MXCSR came back unchanged.
#pragma once

#include "KMatrix.h"

struct TrampolineFrame {
    const void* function;   //  0: the member, called with `this` in ECX
    void* self;             //  4
    const void* arguments;  //  8: the argument bytes as the stack holds them
    uint32_t argumentBytes; // 12
    uint32_t espModulo;     // 16: ESP mod 16 at the call instruction
    uint32_t eax;           // 20: results
    uint32_t espAtCall;     // 24
    uint32_t espAfter;      // 28
    uint32_t ebx, esi, edi, ebp;  // 32..44, after the call
    uint32_t savedEsp;      // 48: the trampoline's own
};

extern "C" {
TrampolineFrame* trampolineFrame = nullptr;
void __cdecl CallThroughTrampoline();
}

// The values the callee must give back in the registers it keeps.
constexpr uint32_t kEbx = 0x1b0b0b0bu, kEsi = 0x2e5e5e5eu, kEdi = 0x3d1d1d1du, kEbp = 0x4b9b9b9bu;

// Below the trampoline's own frame: room for the largest argument list
// (LerpMatricesD: 268 bytes) and 16 to choose ESP from.
__asm__(R"(
    .text
    .globl _CallThroughTrampoline
_CallThroughTrampoline:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl _trampolineFrame, %eax
    movl %esp, 48(%eax)
    movl %esp, %ecx
    subl $512, %ecx
    andl $-16, %ecx
    addl 16(%eax), %ecx
    movl %ecx, %esp
    movl %ecx, 24(%eax)
    movl 8(%eax), %esi
    movl %esp, %edi
    movl 12(%eax), %ecx
    cld
    rep movsb
    movl (%eax), %edx
    movl 4(%eax), %ecx
    movl $0x1b0b0b0b, %ebx
    movl $0x2e5e5e5e, %esi
    movl $0x3d1d1d1d, %edi
    movl $0x4b9b9b9b, %ebp
    calll *%edx
    movl _trampolineFrame, %edx
    movl %eax, 20(%edx)
    movl %esp, 28(%edx)
    movl %ebx, 32(%edx)
    movl %esi, 36(%edx)
    movl %edi, 40(%edx)
    movl %ebp, 44(%edx)
    movl 48(%edx), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
)");

namespace shifted {

uint16_t X87ControlWord() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

uint32_t Mxcsr() {
    uint32_t value;
    __asm__ __volatile__("stmxcsr %0" : "=m"(value));
    return value & ~0x3fu;  // the control bits; the status flags are the arithmetic's
}

// The argument bytes of a thiscall past `this`: each argument in order, in
// slots of a multiple of 4 bytes, as the caller pushes them.
struct Arguments {
    alignas(16) unsigned char bytes[320];
    uint32_t size = 0;
    template <class A>
    void Append(const A& a) {
        __builtin_memcpy(bytes + size, &a, sizeof a);
        size += (sizeof a + 3) & ~3u;
    }
};

constexpr unsigned char kGuard = 0xa5;
constexpr uint32_t kGuardBytes = 32;

struct Report {
    const char* operation;
    uint32_t espModulo, outModulo;
    bool failed = false;
    void Fail(const char* what, void (*print)(const char*), void (*number)(uint32_t)) {
        failed = true;
        print("    ");
        print(operation);
        print(", ESP ");
        number(espModulo);
        print(" mod 16, output ");
        number(outModulo);
        print(" mod 16: ");
        print(what);
        print("\n");
    }
};

}  // namespace shifted
