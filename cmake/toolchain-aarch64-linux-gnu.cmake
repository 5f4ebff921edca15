# Cross build for 64-bit Arm Linux with Debian's GCC, run under qemu's user
# mode emulation.
#
# Every aarch64 processor has fused multiply-add and GCC contracts a*b+c into
# it by default; cmake/KMatrixCompileOptions.cmake turns that off here as for
# every target. The SSE2 paths are x86-only, so this build takes the scalar
# templates, the reference.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KMATRIX_AARCH64_PREFIX aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER NAMES ${KMATRIX_AARCH64_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KMATRIX_AARCH64_PREFIX}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${KMATRIX_AARCH64_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under qemu, with the target's C library and loader from
# the cross toolchain's root; no binfmt registration needed.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KMATRIX_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KMATRIX_QEMU_AARCH64} -L /usr/${KMATRIX_AARCH64_PREFIX})
endif()
