# ordel_add_tests(NAME dir LIBS ... [EXCLUDE folders...]): one test program per folder of
# *_test.cpp files (the EXCLUDE folders below it aside), each suite of cases registered
# with CTest as <name without _tests>/<suite>.
function(ordel_add_tests name dir)
  cmake_parse_arguments(T "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(_x IN LISTS T_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "^${dir}/${_x}/")
  endforeach()
  if(NOT _srcs)
    return()
  endif()
  ordel_batched(_srcs ${name} ${_srcs})
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ordel_testing GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${ORDEL_TEST_COMPILE_OPTIONS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  string(REGEX REPLACE "_tests$" "" _prefix ${name})
  set(_suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D NAME=${_prefix}
            -D PROGRAM_DIR=${ORDEL_PROGRAM_DIR} -D OUT=${_suites}
            -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake
    VERBATIM)
  # A change of the registering script links the program again, so it runs again.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake)
  # Until the program is built CTest shows its suites as one test that fails.
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${_include}
    "if(EXISTS [=[${_suites}]=])\n  include([=[${_suites}]=])\nelse()\n"
    "  add_test([=[${_prefix}/NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# ordel_test_path(target NAME path [/]): the test program's macro NAME holds `path`
# relative to the build folder (testing/build_paths.h turns it back), so that its
# objects are the same in every clone and the compiler cache serves a new one; a
# trailing "/" argument keeps the folder's separator.
function(ordel_test_path target name path)
  set(_sep "${ARGN}")
  target_compile_definitions(${target} PRIVATE
    ${name}="$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>${_sep}")
endfunction()

# ordel_test_comma_locale(target): the test program checks numbers under the
# decimal-comma locale the platform builds (ORDEL_TEST_LOCPATH) where the
# machine has none.
function(ordel_test_comma_locale target)
  ordel_test_path(${target} ORDEL_TEST_LOCPATH ${CMAKE_BINARY_DIR}/locale)
  if(TARGET platform_test_locale)
    add_dependencies(${target} platform_test_locale)
  endif()
endfunction()
