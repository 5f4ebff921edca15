# Compile options for every target of the project.
#
# The library's results are fixed to the last bit, so the floating-point
# options below are not tuning: they are part of the product.
#  - -ffp-contract=off: GCC would otherwise fuse a*b+c into one FMA wherever
#    the target has it, and clang contracts by default too.
#  - -msse2 -mfpmath=sse on 32-bit x86: x87 arithmetic keeps excess precision
#    and gives other bits; SSE2 rounds every step to float or double.
#  - -fno-math-errno: keeps sqrt the inline, correctly rounded instruction
#    with no fallback into the C runtime's sqrt (which rounds twice on some
#    platforms); it changes no value, only that errno is not set.
# -ffast-math or any of its value-changing parts is refused outright.

foreach(flags IN ITEMS CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_DEBUG CMAKE_CXX_FLAGS_RELEASE
                       CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_MINSIZEREL)
  if("${${flags}}" MATCHES "-ffast-math|-Ofast|-funsafe-math-optimizations|-fassociative-math|-freciprocal-math")
    message(FATAL_ERROR "${flags} asks for value-changing floating-point optimisation "
                        "(${${flags}}); the library's results must stay bit-exact.")
  endif()
endforeach()

add_compile_options(-ffp-contract=off -fno-math-errno)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

add_compile_options(-Wall -Wextra -Wpedantic)

# The library's own code (kmatrix_core, the factory) throws nothing and asks
# no type at run time: nothing crosses the interface but result codes. So it
# is compiled without exceptions and RTTI, and needs no unwinder, no typeinfo
# and nothing else of the C++ runtime, which its images leave out.
set(KMATRIX_LIBRARY_CODE_OPTIONS -fno-exceptions -fno-rtti)
# On Windows the DLL's unwind tables would serve only GCC's own unwinder, and
# no exception ever passes through the library's frames (it calls nothing of
# the host's). Linux keeps them: debuggers and profilers walk the stack with
# them there.
if(WIN32)
  list(APPEND KMATRIX_LIBRARY_CODE_OPTIONS -fno-asynchronous-unwind-tables)
endif()
# UndefinedBehaviorSanitizer's vptr check finds an object's dynamic type
# through its RTTI, which the library's object has none of, so every call a
# host makes on it would be reported. With UBSan in the flags the check is
# left out of every target, and of the hosts the package tests build with
# these flags.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*(undefined|vptr)")
  string(APPEND CMAKE_CXX_FLAGS " -fno-sanitize=vptr")
endif()
