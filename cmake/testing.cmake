# ordel_add_tests(NAME dir LIBS ...): one test program per folder of *_test.cpp files,
# each case registered with CTest.
function(ordel_add_tests name dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT _srcs)
    return()
  endif()
  ordel_batched(_srcs ${name} ${_srcs})
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ordel_testing GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ORDEL_PROGRAM_DIR=${ORDEL_PROGRAM_DIR};QT_QPA_PLATFORM=offscreen")
endfunction()
