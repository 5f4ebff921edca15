# kmatrix_add_core_copy(<name> [DEFINITIONS ...] [OPTIONS ...])
#
# The operations compiled a second time into an object library of their own,
# for builds that must not touch the shipped library: the fuzzer (instrumented
# for coverage and sanitizers) and the test-only seam. The copy takes the
# sources, include directories, definitions and options of kmatrix_core, so it
# computes the same bits; the extra DEFINITIONS and OPTIONS go on top.
function(kmatrix_add_core_copy name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEFINITIONS;OPTIONS")
  get_target_property(sources kmatrix_core SOURCES)
  get_target_property(source_dir kmatrix_core SOURCE_DIR)
  set(absolute "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
    list(APPEND absolute "${path}")
    # Source properties belong to the directory that sets them.
    get_source_file_property(skip "${path}" DIRECTORY "${source_dir}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      set_source_files_properties("${path}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()

  add_library(${name} OBJECT ${absolute})
  target_include_directories(${name} PUBLIC $<TARGET_PROPERTY:kmatrix_core,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PUBLIC $<TARGET_PROPERTY:kmatrix_core,COMPILE_DEFINITIONS>
                                            ${arg_DEFINITIONS})
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:kmatrix_core,COMPILE_OPTIONS>
                                         ${arg_OPTIONS})
  target_link_libraries(${name} PUBLIC KMatrix_headers)
  # One translation unit, as kmatrix_core: the calls an operation makes on
  # its own object are inlined the same way there.
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE 0
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
