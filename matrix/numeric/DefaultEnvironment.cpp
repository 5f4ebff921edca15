// The constants of DefaultEnvironment.h's test, x and y, lane for lane, whose
// sum x + y is x only when rounding to nearest with neither FTZ nor DAZ: on
// x86-64, where the members make the test in asm, and in the routines of the
// held word on 32-bit Windows.
#include "numeric/DefaultEnvironment.h"

#if defined(KMATRIX_ENVIRONMENT_TEST_ASM) && defined(__x86_64__)
__asm__(R"(
    .section .rodata
    .p2align 4
    .globl kmx_environment_x, kmx_environment_y
    .hidden kmx_environment_x, kmx_environment_y
kmx_environment_x: .long 0x3f800000, 0x3f800000, 0x00000001, 0   # 1, 1, 2^-149, +0
kmx_environment_y: .long 0x33000000, 0xb2800000, 0, 0            # 2^-25, -2^-26, +0, +0
    .text
)");
#elif defined(KMATRIX_ENVIRONMENT_HELD)
// The routines of the held word on 32-bit Windows; each keeps every register
// but the one it answers in (edx), xmm6, xmm7 and the flags. No red zone, so
// the scratch word is pushed.
//
//   kmx_enter_default_environment  edx = 0 in the default environment;
//                                  otherwise the host's MXCSR, with its
//                                  rounding, FTZ and DAZ bits cleared in
//                                  MXCSR itself
//   kmx_leave_default_environment  edx = the host's MXCSR: its rounding, FTZ
//                                  and DAZ bits put back, the flags raised
//                                  meanwhile kept
__asm__(R"(
    .section .rdata,"dr"
    .p2align 4
kmx_environment_x: .long 0x3f800000, 0x3f800000, 0x00000001, 0   # 1, 1, 2^-149, +0
kmx_environment_y: .long 0x33000000, 0xb2800000, 0, 0            # 2^-25, -2^-26, +0, +0
    .text
    .p2align 4
    .globl kmx_enter_default_environment
kmx_enter_default_environment:
    movaps kmx_environment_x, %xmm6
    movaps kmx_environment_y, %xmm7
    addps %xmm6, %xmm7
    pcmpeqd %xmm7, %xmm6
    pmovmskb %xmm6, %edx
    cmp $0xffff, %edx
    jne 1f
    xor %edx, %edx
    ret
1:  sub $4, %esp
    stmxcsr (%esp)
    mov (%esp), %edx
    andl $~0xe040, (%esp)
    ldmxcsr (%esp)
    add $4, %esp
    ret

    .p2align 4
    .globl kmx_leave_default_environment
kmx_leave_default_environment:
    sub $4, %esp
    stmxcsr (%esp)
    and $0xe040, %edx
    or %edx, (%esp)
    ldmxcsr (%esp)
    add $4, %esp
    ret
)");
#endif
