# Unity builds: the sources of a target are compiled in batches, each a
# generated file that includes its sources, so the headers they share are
# parsed once a batch. The batch files name each source by its path from the
# project root, which the root's -I finds: CMake's own unity files name them
# by absolute path, and that keeps a compiler cache from serving a clone of
# the same commit in another folder.
#
# ORDEL_UNITY=OFF builds source by source (a unit that no longer compiles on
# its own shows there); ORDEL_UNITY_BATCH sets how many sources a batch takes.
option(ORDEL_UNITY "Compile each target's sources in batches" ON)
set(ORDEL_UNITY_BATCH 16 CACHE STRING "Sources in one unity batch")

# Writes one batch file; unchanged content keeps its time stamp.
function(_ordel_write_batch file content)
  file(CONFIGURE OUTPUT ${file} CONTENT "// Generated: one unity batch.\n${content}" @ONLY)
endfunction()

# ordel_batched(OUT name sources...): what target `name` compiles in place of
# the sources. Sources outside the project (generated ones) stay apart, and so
# does a source with the property ORDEL_UNITY_APART: a hot unit whose inlining
# a large batch would change (each such source says why where it is set).
function(ordel_batched out name)
  if(NOT ORDEL_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(_sources ${ARGN})
  list(SORT _sources)
  set(_result "")
  set(_content "")
  set(_count 0)
  set(_batch 0)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${name})
  foreach(_src IN LISTS _sources)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_src})
    get_source_file_property(_apart ${_src} ORDEL_UNITY_APART)
    if(_rel MATCHES "^\\.\\./" OR IS_ABSOLUTE "${_rel}" OR _apart)
      list(APPEND _result ${_src})
      continue()
    endif()
    string(APPEND _content "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
    if(_count EQUAL ORDEL_UNITY_BATCH)
      _ordel_write_batch(${_dir}/batch_${_batch}.cpp "${_content}")
      list(APPEND _result ${_dir}/batch_${_batch}.cpp)
      math(EXPR _batch "${_batch} + 1")
      set(_content "")
      set(_count 0)
    endif()
  endforeach()
  if(_count GREATER 0)
    _ordel_write_batch(${_dir}/batch_${_batch}.cpp "${_content}")
    list(APPEND _result ${_dir}/batch_${_batch}.cpp)
  endif()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()
