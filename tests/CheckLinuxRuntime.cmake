# cmake -DREADELF=... -DLIBRARY=... -P CheckLinuxRuntime.cmake
# The shared library needs the C library and its maths at run time, not the
# C++ runtime: no libstdc++ and no libgcc_s among the libraries it names.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(needed "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]*)\\]$" "\\1" name "${entry}")
  list(APPEND needed "${name}")
endforeach()
foreach(name IN LISTS needed)
  if(name MATCHES "^lib(stdc\\+\\+|gcc_s)\\.")
    message(FATAL_ERROR "${LIBRARY} needs ${name} at run time: [${needed}]")
  endif()
endforeach()
message(STATUS "needs: ${needed}")
