# Builds and runs the consumer project (examples/consumer) against the library
# as a host gets it, outside this build tree:
#   MODE=install       `cmake --install` into a fresh prefix
#   MODE=archive       the release archive of CPack, unpacked
#   MODE=fetchcontent  the library's sources in the consumer's own build
# then runs both programs, and on Linux builds the linked one again with
# nothing but pkg-config and the compiler.
#
# cmake -DMODE=... -DBUILD_DIR=... -DWORK=... -DCONSUMER=... -DGENERATOR=...
#       [-DMAKE_PROGRAM=...] [-DCXX=...] [-DTOOLCHAIN=...] [-DEMULATOR=a|b|c]
#       [-DSOURCE_DIR=...] [-DCPACK=...] [-DCPACK_GENERATOR=...]
#       [-DPKG_CONFIG=...] [-DVERSION=...] [-DEXPECT=file|file] [-DFLAGS=...]
#       [-DMSABI_CLANG=... -DMSABI_LINK=... -DMSABI_DLLTOOL=...] -P Consume.cmake
# With MSABI_*, a host built with Microsoft's C++ ABI is linked against the
# package's KMatrix_DLL.lib and run too.
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${what}:\n${out}${err}")
  if(failed)
    message(FATAL_ERROR "${what} failed (${failed})")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" expected_files "${EXPECT}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

if(MODE STREQUAL "install")
  set(prefix "${WORK}/prefix")
  run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
elseif(MODE STREQUAL "archive")
  run("cpack" ${CPACK} -G ${CPACK_GENERATOR} --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}/cpack")
  file(GLOB archive "${WORK}/cpack/KMatrix-*.zip" "${WORK}/cpack/KMatrix-*.tar.gz")
  list(LENGTH archive count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one archive in ${WORK}/cpack, found: ${archive}")
  endif()
  file(MAKE_DIRECTORY "${WORK}/unpacked")
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${archive}" WORKING_DIRECTORY "${WORK}/unpacked"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot unpack ${archive}")
  endif()
  file(GLOB prefix LIST_DIRECTORIES true "${WORK}/unpacked/*")
  list(LENGTH prefix count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the archive should hold one top directory, not: ${prefix}")
  endif()
  message(STATUS "unpacked ${archive}")
elseif(MODE STREQUAL "fetchcontent")
  set(prefix "")
else()
  message(FATAL_ERROR "MODE must be install, archive or fetchcontent")
endif()

if(prefix)
  file(GLOB_RECURSE files RELATIVE "${prefix}" "${prefix}/*")
  list(SORT files)
  list(JOIN files "\n  " listing)
  message(STATUS "contents of ${prefix}:\n  ${listing}")
  foreach(file IN LISTS expected_files)
    if(NOT EXISTS "${prefix}/${file}")
      message(FATAL_ERROR "missing: ${file}")
    endif()
  endforeach()
endif()

# The consumer: warnings as errors, so the public headers stay clean in a
# host's build too.
# FLAGS are the library build's own (a sanitizer's runtime, say, which a
# sanitized library needs in the program too).
set(configure ${CMAKE_COMMAND} -S "${CONSUMER}" -B "${WORK}/consumer" -G "${GENERATOR}"
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=${FLAGS} -Wall -Wextra -Wpedantic -Werror")
if(MAKE_PROGRAM)
  list(APPEND configure "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(TOOLCHAIN)
  # The toolchain confines find_package to the target's root, so the package
  # is named by its directory.
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
  if(prefix)
    list(APPEND configure "-DKMatrix_DIR=${prefix}/lib/cmake/KMatrix")
  endif()
elseif(CXX)
  list(APPEND configure "-DCMAKE_CXX_COMPILER=${CXX}")
endif()
if(MODE STREQUAL "fetchcontent")
  list(APPEND configure "-DKMATRIX_SOURCE_DIR=${SOURCE_DIR}")
elseif(NOT TOOLCHAIN)
  list(APPEND configure "-DCMAKE_PREFIX_PATH=${prefix}")
endif()
run("configure the consumer" ${configure})
run("build the consumer" ${CMAKE_COMMAND} --build "${WORK}/consumer")

set(linked "${WORK}/consumer/linked${CMAKE_EXECUTABLE_SUFFIX}")
set(loaded "${WORK}/consumer/loaded${CMAKE_EXECUTABLE_SUFFIX}")
if(TOOLCHAIN)
  set(linked "${WORK}/consumer/linked.exe")
  set(loaded "${WORK}/consumer/loaded.exe")
endif()

# Where the loader finds the library by its installed name: beside the
# program on Windows, through the search path on Linux.
if(TOOLCHAIN)
  set(search_path "")
elseif(prefix)
  set(search_path "${prefix}/lib")
else()
  file(GLOB_RECURSE built "${WORK}/consumer/libKMatrix_DLL.so.*")
  list(GET built 0 built)
  get_filename_component(search_path "${built}" DIRECTORY)
endif()
if(search_path)
  set(environment ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${search_path}")
else()
  set(environment "")
endif()

run("run the linked host" ${emulator} "${linked}")
if(NOT run_output MATCHES "det 64, inverse diagonal 0.5 0.25 0.125")
  message(FATAL_ERROR "unexpected output of the linked host")
endif()
run("run the loaded host" ${environment} ${emulator} "${loaded}")
if(NOT run_output MATCHES "det 64, inverse diagonal 0.5 0.25 0.125")
  message(FATAL_ERROR "unexpected output of the loaded host")
endif()

if(PKG_CONFIG AND prefix)
  set(pc_env ${CMAKE_COMMAND} -E env "PKG_CONFIG_PATH=${prefix}/lib/pkgconfig" "PKG_CONFIG_LIBDIR=")
  run("pkg-config --modversion" ${pc_env} ${PKG_CONFIG} --modversion KMatrix)
  string(STRIP "${run_output}" modversion)
  if(NOT modversion STREQUAL VERSION)
    message(FATAL_ERROR "KMatrix.pc says version ${modversion}, the project ${VERSION}")
  endif()
  run("pkg-config --cflags --libs" ${pc_env} ${PKG_CONFIG} --cflags --libs KMatrix)
  separate_arguments(flags UNIX_COMMAND "${FLAGS} ${run_output}")
  run("compile with pkg-config" ${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Werror
      "${CONSUMER}/linked.cpp" ${flags} -o "${WORK}/linked-pkg-config")
  run("run the pkg-config host" ${environment} ${emulator} "${WORK}/linked-pkg-config")
  run("pkg-config --cflags" ${pc_env} ${PKG_CONFIG} --cflags KMatrix)
  separate_arguments(flags UNIX_COMMAND "${FLAGS} ${run_output}")
  run("compile the loading host with pkg-config" ${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Werror
      "${CONSUMER}/loaded.cpp" ${flags} -ldl -o "${WORK}/loaded-pkg-config")
  run("run the loading pkg-config host" ${environment} ${emulator} "${WORK}/loaded-pkg-config")
endif()

if(TOOLCHAIN AND CXX AND prefix)
  # MinGW without CMake: the compiler, the headers and libKMatrix_DLL.dll.a,
  # named as a file (under -static, -lKMatrix_DLL would find KMatrix_DLL.lib).
  # -static links the GCC runtime and winpthread in: a Wine prefix has none
  # of their DLLs.
  run("compile with MinGW alone" ${CXX} -std=c++17 -msse2 -mfpmath=sse -Wall -Wextra -Wpedantic -Werror
      "-I${prefix}/include/KMatrix" "${CONSUMER}/linked.cpp" "${prefix}/lib/libKMatrix_DLL.dll.a"
      -static -o "${WORK}/consumer/linked-mingw.exe")
  run("run the MinGW host" ${emulator} "${WORK}/consumer/linked-mingw.exe")
  if(NOT run_output MATCHES "det 64, inverse diagonal 0.5 0.25 0.125")
    message(FATAL_ERROR "unexpected output of the MinGW host")
  endif()
endif()

if(MSABI_CLANG AND prefix)
  set(source_dir "${CMAKE_CURRENT_LIST_DIR}")
  set(runtime_dir "${CMAKE_CURRENT_LIST_DIR}/../msvc-host")  # FreestandingRuntime.h, kernel32.def
  set(object "${WORK}/msabi.obj")
  set(program "${WORK}/consumer/msabi.exe")  # beside the DLL the MinGW build copied
  run("kernel32.lib" ${MSABI_DLLTOOL} -m i386 -k -d "${runtime_dir}/kernel32.def" -l "${WORK}/kernel32.lib")
  run("compile with the Microsoft ABI" ${MSABI_CLANG} --target=i686-pc-windows-msvc -msse2 -ffp-contract=off
      -O2 -fno-exceptions -fno-rtti -ffreestanding -std=c++17 -Wall -Wextra -Wpedantic -Werror
      "-I${prefix}/include/KMatrix" "-I${runtime_dir}" -c "${source_dir}/MicrosoftAbiConsumer.cpp" -o "${object}")
  run("link with lld-link and KMatrix_DLL.lib" ${MSABI_LINK} /nologo /nodefaultlib /entry:HostMain
      /subsystem:console "/out:${program}" "${object}" "${prefix}/lib/KMatrix_DLL.lib" "${WORK}/kernel32.lib")
  run("run the Microsoft-ABI host" ${emulator} "${program}")
endif()
