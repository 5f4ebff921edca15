# cmake -DOBJDUMP=... -DLIBRARY=... [-DMAX_BYTES=...] -P CheckWindowsImage.cmake
# KMatrix_DLL.dll as it ships: a PE32 image for i386 that exports exactly the
# factory's three names and imports from KERNEL32.dll and msvcrt.dll only,
# with sin, cos and tan taken from msvcrt.dll (not MinGW's static x87 ones)
# and the object's memory from msvcrt.dll's malloc and free. With MAX_BYTES
# (a stripped release image) the file is at most that large: a C++ runtime
# linked in by mistake would pass every other check.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
  OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${dump}")

if(NOT dump MATCHES "file format pei-i386")
  message(FATAL_ERROR "${LIBRARY} is not a PE32 image for i386")
endif()

set(exports "")
set(dlls "")
set(msvcrt "")
set(section "")
set(dll "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section exports)
  elseif(line MATCHES "^The Import Tables")
    set(section imports)
  elseif(line MATCHES "^(The |PE File Base Relocations)")
    set(section "")
  elseif(section STREQUAL "exports" AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  elseif(section STREQUAL "imports" AND line MATCHES "DLL Name: (.+)$")
    set(dll "${CMAKE_MATCH_1}")
    list(APPEND dlls "${dll}")
  elseif(section STREQUAL "imports" AND dll STREQUAL "msvcrt.dll"
         AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  (.+)$")
    list(APPEND msvcrt "${CMAKE_MATCH_1}")
  endif()
endforeach()

list(SORT exports)
set(expected_exports
  "?CreateKMatrix@MATH@KX@@YA?AW4KReturn@2@PAPAVKMatrix@12@@Z"
  "CreateKMatrix"
  "_ZN2KX4MATH13CreateKMatrixEPPNS0_7KMatrixE")
if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exports are [${exports}], expected exactly [${expected_exports}]")
endif()

list(SORT dlls CASE INSENSITIVE)
if(NOT dlls STREQUAL "KERNEL32.dll;msvcrt.dll")
  message(FATAL_ERROR "imports from [${dlls}], expected only KERNEL32.dll and msvcrt.dll")
endif()

foreach(function IN ITEMS sin cos tan malloc free)
  if(NOT function IN_LIST msvcrt)
    message(FATAL_ERROR "${function} is not imported from msvcrt.dll: [${msvcrt}]")
  endif()
endforeach()

file(SIZE ${LIBRARY} bytes)
if(MAX_BYTES AND bytes GREATER MAX_BYTES)
  message(FATAL_ERROR "${LIBRARY} is ${bytes} bytes, more than the ${MAX_BYTES} allowed")
endif()

message(STATUS "size: ${bytes} bytes")
message(STATUS "exports: ${exports}")
message(STATUS "imports from: ${dlls}; from msvcrt.dll: ${msvcrt}")
