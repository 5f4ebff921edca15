# Tests of a Windows cross build run under Wine (CMAKE_CROSSCOMPILING_EMULATOR,
# set by cmake/toolchain-i686-w64-mingw32.cmake), in a prefix inside the
# build tree. Every test run starts from a fresh prefix: the set-up test
# below removes it and creates it again, once, before any test program
# starts, so that parallel tests do not race to create it.

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DPREFIX=... -DEMULATOR=... -P KMatrixWinePrefix.cmake
  file(REMOVE_RECURSE "${PREFIX}")
  string(REPLACE "|" ";" emulator "${EMULATOR}")
  execute_process(COMMAND ${emulator} wineboot --init RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "wineboot could not create ${PREFIX}: ${failed}")
  endif()
  return()
endif()

# kmatrix_wine_prefix_setup(): the set-up test, once per build tree.
function(kmatrix_wine_prefix_setup)
  string(REGEX MATCH "WINEPREFIX=[^;]*" prefix "${CMAKE_CROSSCOMPILING_EMULATOR}")
  string(REPLACE "WINEPREFIX=" "" prefix "${prefix}")
  if(NOT prefix)
    message(FATAL_ERROR "CMAKE_CROSSCOMPILING_EMULATOR sets no WINEPREFIX")
  endif()
  string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  add_test(NAME wine.prefix
    COMMAND ${CMAKE_COMMAND} -DPREFIX=${prefix} "-DEMULATOR=${emulator}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 120)
endfunction()

# kmatrix_wine_prefix_require(): every test of the calling directory so far
# runs in the fresh prefix. Call it after the directory's last add_test.
function(kmatrix_wine_prefix_require)
  get_property(tests DIRECTORY PROPERTY TESTS)
  list(REMOVE_ITEM tests wine.prefix)
  if(tests)
    set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
endfunction()
