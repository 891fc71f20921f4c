# Resources of a folder, laid out as a language folder: texts.txt (UTF-8, one
# "<id> <text>" a line), menus.txt when there is one, the PNG pictures of
# bitmaps/, the dialog templates of ui/, the cursors of cursors/ (a PNG with
# its hot spot in a .hot file beside it) and the icons of icons/ (PNG), each named by its file name without
# the extension. Sets ARGS_VAR to langgen's arguments after the table and
# DEPS_VAR to the files read.
function(ordel_resource_sources dir args_var deps_var)
  set(_args "")
  set(_deps ${dir}/texts.txt)
  if(EXISTS ${dir}/menus.txt)
    list(APPEND _args --menus ${dir}/menus.txt)
    list(APPEND _deps ${dir}/menus.txt)
  endif()
  foreach(_kind IN ITEMS "bitmaps:png:--bitmap" "ui:ui:--dialog" "cursors:png:--cursor" "icons:png:--icon")
    string(REPLACE ":" ";" _kind ${_kind})
    list(GET _kind 0 _sub)
    list(GET _kind 1 _ext)
    list(GET _kind 2 _flag)
    file(GLOB _files CONFIGURE_DEPENDS ${dir}/${_sub}/*.${_ext})
    foreach(_file IN LISTS _files)
      get_filename_component(_name ${_file} NAME_WE)
      list(APPEND _args ${_flag} ${_name} ${_file})
      list(APPEND _deps ${_file})
      if(_sub STREQUAL "cursors" AND EXISTS ${dir}/${_sub}/${_name}.hot)
        list(APPEND _deps ${dir}/${_sub}/${_name}.hot)
      endif()
    endforeach()
  endforeach()
  set(${args_var} ${_args} PARENT_SCOPE)
  set(${deps_var} ${_deps} PARENT_SCOPE)
endfunction()

# add_embedded_resources(target RESOURCE_DIR dir)
# Compiles the resources of `dir` (relative to the calling folder, laid out as
# above) into `target`: the texts in Windows-1251, templates and pictures as
# they are, reached through plat::program_resources() (platform/ui/embedded_res.h).
function(add_embedded_resources target)
  cmake_parse_arguments(R "" "RESOURCE_DIR" "" ${ARGN})
  if(NOT R_RESOURCE_DIR)
    message(FATAL_ERROR "add_embedded_resources(${target}): RESOURCE_DIR missing")
  endif()
  get_filename_component(_dir ${R_RESOURCE_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  ordel_resource_sources(${_dir} _args _deps)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${_out}
    COMMAND langgen ${_dir}/texts.txt ${_out} --embed ${_args}
    DEPENDS langgen ${_deps}
    COMMENT "Resources of ${target} (UTF-8 -> Windows-1251)")
  target_sources(${target} PRIVATE ${_out})
endfunction()
