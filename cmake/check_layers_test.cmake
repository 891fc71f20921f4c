# cmake -DROOT=<source folder> -DWORK=<scratch folder> -P check_layers_test.cmake
# The layer check itself: each case writes one file into a scratch tree that
# holds the project's layer table and must make the check fail; a file that
# keeps the rules must pass.
cmake_minimum_required(VERSION 3.25)
set(_cases
  "core/bad.cpp|#include \"platform/gl/gl_api.h\""
  "platform/bad.cpp|#include \"platform/qt/qt_ui.h\""
  "frame/bad.cpp|#include \"frame/qt/qt_frame_host.h\""
  "ui/bad.cpp|#include \"ui/qt/cmdwnd_widget.h\""
  "core/bad.cpp|#include <render/draw/draw.h>"
  "geom/kernel/bad.cpp|#include \"../model/o_types.h\""
  "geom/kernel/bad.cpp|#include \"scene/select/select.h\""
  "core/bad.cpp|#include <QtCore/QString>"
  "scene/bad.cpp|#include <GL/gl.h>")
set(_good "scene/good.cpp|#include \"geom/model/o_types.h\"\n#include <vector>\n#include \"core/text/numbers/numtext.h\"")

function(run_case case expect)
  string(REPLACE "|" ";" _parts "${case}")
  list(GET _parts 0 _path)
  list(GET _parts 1 _text)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK}/cmake ${WORK}/libs)
  file(COPY ${ROOT}/cmake/layers.txt DESTINATION ${WORK}/cmake)
  # The project's top folders, empty: angle-bracket includes are told by them.
  file(GLOB _tops RELATIVE ${ROOT} LIST_DIRECTORIES true ${ROOT}/*)
  foreach(_t IN LISTS _tops)
    if(IS_DIRECTORY ${ROOT}/${_t} AND NOT _t MATCHES "^(build|\\..*)$")
      file(MAKE_DIRECTORY ${WORK}/${_t})
    endif()
  endforeach()
  file(WRITE ${WORK}/${_path} "${_text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${ROOT}/cmake/check_layers.cmake
                  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(expect STREQUAL "fail" AND _rc EQUAL 0)
    message(SEND_ERROR "the layer check let through ${_path}: ${_text}")
  elseif(expect STREQUAL "pass" AND NOT _rc EQUAL 0)
    message(SEND_ERROR "the layer check refused ${_path}: ${_text}")
  endif()
endfunction()

foreach(_c IN LISTS _cases)
  run_case("${_c}" fail)
endforeach()
run_case("${_good}" pass)
file(REMOVE_RECURSE ${WORK})
