# cmake -DOBJDUMP=... -DLIBRARY=... -P CheckNoFusedMultiplyAdd.cmake
# The shipped library holds no fused multiply-add instruction: one rounding
# where the arithmetic has two gives other bits. GCC emits them (aarch64
# fmadd/fmsub/fnmadd/fnmsub and fmla/fmls, x86 vfmadd...) wherever the target
# has them and contraction is not turned off.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed OR NOT listing MATCHES "\n[ \t]*[0-9a-f]+:")
  message(FATAL_ERROR "${OBJDUMP} could not disassemble ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*[ \t](v?fn?m(add|sub)|fmla|fmls)[a-z0-9.]*[ \t][^\n]*" fused "${listing}")
if(fused)
  list(LENGTH fused count)
  list(SUBLIST fused 0 10 shown)
  list(JOIN shown "\n" shown)
  message(FATAL_ERROR "${LIBRARY} holds ${count} fused multiply-add instructions:\n${shown}")
endif()
message(STATUS "no fused multiply-add in ${LIBRARY}")
