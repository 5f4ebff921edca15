# Cross build for 32-bit Windows with MinGW-w64, run under Wine.
#
# The processor name "x86" is what cmake/KMatrixCompileOptions.cmake keys
# -msse2 -mfpmath=sse on: MinGW's i686 default is x87 arithmetic with excess
# precision, which gives other bits.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# The posix thread model: GCC 12's win32 model has no std::thread.
set(KMATRIX_MINGW_PREFIX i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${KMATRIX_MINGW_PREFIX}-gcc-posix ${KMATRIX_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KMATRIX_MINGW_PREFIX}-g++-posix ${KMATRIX_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KMATRIX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KMATRIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs and tools run under Wine, 32-bit, in a prefix inside the
# build tree; the test set-up recreates it for every run.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(KMATRIX_WINE NAMES wine wine-stable REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEARCH=win32
      WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${KMATRIX_WINE})
endif()

# Programs carry the GCC runtime and winpthread inside them, so they start
# with no MinGW DLLs beside them (under Wine as on Windows).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
