# Compiler settings shared by every target of the suite.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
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
