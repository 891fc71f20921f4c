# Compiler settings shared by every target of the suite.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  # Paths in the objects relative to the project root: with CCACHE_BASEDIR set
  # to the root (.ci/run does), a clone of the same commit in another folder
  # compiles from the cache.
  add_compile_options(-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

# mold, when the machine has it (the set-up installs it), links the many large
# test programs several times faster than the default linker.
find_program(ORDEL_MOLD mold)
if(ORDEL_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off)
if(ORDEL_WERROR)
  add_compile_options(-Werror)
endif()

if(ORDEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Optimised with the sanitizers, GCC 12 warns of uninitialised members
  # inside the standard library's <regex>, which test programs use; the
  # product's code keeps the warning.
  # The test programs' own sources are compiled optimised for debugging: the
  # product's code they test keeps its -O2, and -O2 with the sanitizers cost
  # nearly three times -Og's compile time on the test cases, two thirds of
  # the whole build.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(ORDEL_TEST_COMPILE_OPTIONS -Wno-maybe-uninitialized -Og)
  endif()
endif()

# ThreadSanitizer (the tsan preset, which builds only the threaded tests);
# it cannot share a build with the address sanitizer.
if(ORDEL_TSAN)
  if(ORDEL_SANITIZE)
    message(FATAL_ERROR "ORDEL_TSAN and ORDEL_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# The crash trace follows frame pointers and backtrace() needs symbols.
add_compile_options(-fno-omit-frame-pointer)

# The fuzz build (make fuzz): clang, its coverage for libFuzzer and the two
# sanitizers on every object, over the Windows-1251 copy of the sources.
if(ORDEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORDEL_FUZZ needs clang (make fuzz chooses clang 14)")
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/fuzz/cc-cp1251.sh)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/fuzz/cc-cp1251.sh)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -Wno-invalid-source-encoding)
  add_link_options(-fsanitize=address,undefined)
endif()
