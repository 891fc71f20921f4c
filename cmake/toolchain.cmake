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

add_compile_options(-Wall -Wextra -ffp-contract=off)
if(ORDEL_WERROR)
  add_compile_options(-Werror)
endif()

if(ORDEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The crash trace follows frame pointers and backtrace() needs symbols.
add_compile_options(-fno-omit-frame-pointer)
