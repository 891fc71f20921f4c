# ordel_subsystem(NAME DEPENDS lower-layers... [TEST_NEEDS targets...] [EXCLUDE folders...]
#                 [TESTS_APART folders...])
#
# One layer of the program: a static library of every source below the calling
# folder (its tests/ aside), and one test program of that folder's tests/. The
# test program takes this layer whole and the layers below as usual, and
# nothing above, so a call from this layer into a higher one fails to link.
# Includes are checked by the "layers" test against cmake/layers.txt. EXCLUDE
# names folders (relative to the calling one) that build as libraries of their
# own, which the layer then lists in DEPENDS. TESTS_APART names folders below
# tests/ whose tests the layer builds as programs of their own.
function(ordel_subsystem name)
  cmake_parse_arguments(S "" "" "DEPENDS;TEST_NEEDS;EXCLUDE;TESTS_APART" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER _srcs EXCLUDE REGEX "/tests/")
  foreach(_x IN LISTS S_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_x}/")
  endforeach()
  ordel_batched(_srcs ${name} ${_srcs})
  add_library(${name} STATIC ${_srcs})
  target_link_libraries(${name} PUBLIC ${S_DEPENDS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # The program's texts are Windows-1251, literals included.
  target_compile_options(${name} PUBLIC -fexec-charset=CP1251)

  ordel_add_tests(${name}_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests
                  LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>" ${S_DEPENDS} EXCLUDE ${S_TESTS_APART})
  if(TARGET ${name}_tests AND S_TEST_NEEDS)
    add_dependencies(${name}_tests ${S_TEST_NEEDS})
  endif()
endfunction()
