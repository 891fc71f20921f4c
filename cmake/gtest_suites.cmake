# Registers a test program's suites with CTest, one test a suite: the suite's
# cases share one process. Starting a process per case cost more than the
# cases themselves under the sanitizers. Run after each link of the program:
#   cmake -D EXE=<program> -D NAME=<prefix> -D PROGRAM_DIR=<dir> -D OUT=<file> -P gtest_suites.cmake
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
# Each suite keeps its settings (the registry file among them) in a folder of
# its own under the build: never the user's, and never one that a suite run
# beside it writes at the same time.
get_filename_component(config_root "${OUT}" DIRECTORY)
set(config_root "${config_root}/test-config")
set(content "")
foreach(line IN LISTS lines)
  # A suite's line: its name and a dot, then perhaps a comment on its type.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    # Kept apart: the next regular expression clears CMAKE_MATCH_1.
    set(suite "${CMAKE_MATCH_1}")
    set(test "${NAME}/${suite}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "_" folder "${test}")
    string(APPEND content
      "add_test([=[${test}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${test}]=] PROPERTIES ENVIRONMENT "
      "[=[ORDEL_PROGRAM_DIR=${PROGRAM_DIR};XDG_CONFIG_HOME=${config_root}/${folder};QT_QPA_PLATFORM=offscreen;LIBGL_ALWAYS_SOFTWARE=1;GALLIUM_DRIVER=llvmpipe]=])\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${EXE} lists no test suite")
endif()
file(WRITE "${OUT}" "${content}")
