# Duktape, built from the source that Debian's duktape-dev ships. Debian's own
# libduktape.so lacks the debugger, so the three source files are copied into
# <build>/duktape/ at configure time (duktape.h then finds the patched
# duk_config.h beside it), with whole-line replacements that must each match
# exactly once; anything else stops the configure naming the line. Nothing of
# Duktape is committed. Provides DUKTAPE_BUILD_DIR and DUKTAPE_SOURCES.
set(DUKTAPE_SOURCE_DIR /usr/share/duktape CACHE PATH "Folder of Debian's Duktape source (package duktape-dev)")
set(_duk_required_version 2.7.0)

set(_duk_meta ${DUKTAPE_SOURCE_DIR}/duk_source_meta.json)
foreach(_f duktape.c duktape.h duk_config.h duk_source_meta.json)
  if(NOT EXISTS ${DUKTAPE_SOURCE_DIR}/${_f})
    message(FATAL_ERROR "Duktape: ${DUKTAPE_SOURCE_DIR}/${_f} is missing; scripts/install-deps.sh installs duktape-dev")
  endif()
endforeach()
file(READ ${_duk_meta} _duk_meta_text)
string(JSON _duk_version ERROR_VARIABLE _duk_json_error GET "${_duk_meta_text}" duk_version_string)
if(_duk_json_error OR NOT _duk_version STREQUAL _duk_required_version)
  message(FATAL_ERROR "Duktape: version ${_duk_required_version} is required, ${_duk_meta} says '${_duk_version}'")
endif()

# Replaces the whole line `old` of the text in `var` by `new`; `old` must stand
# exactly once as a line of its own.
function(_duk_replace_line var file old new)
  set(_text "${${var}}")
  string(FIND "${_text}" "\n${old}\n" _first)
  string(FIND "${_text}" "\n${old}\n" _last REVERSE)
  if(_first EQUAL -1)
    message(FATAL_ERROR "Duktape: the line '${old}' is not in ${file}")
  endif()
  if(NOT _first EQUAL _last)
    message(FATAL_ERROR "Duktape: the line '${old}' stands more than once in ${file}")
  endif()
  string(REPLACE "\n${old}\n" "\n${new}\n" _text "${_text}")
  set(${var} "${_text}" PARENT_SCOPE)
endfunction()

set(DUKTAPE_BUILD_DIR ${CMAKE_BINARY_DIR}/duktape)
file(MAKE_DIRECTORY ${DUKTAPE_BUILD_DIR})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${DUKTAPE_SOURCE_DIR}/duktape.c ${DUKTAPE_SOURCE_DIR}/duktape.h ${DUKTAPE_SOURCE_DIR}/duk_config.h
             ${_duk_meta})

# The configuration: the debugger and what it needs, C++ exceptions for errors
# (they unwind through our native functions), fast integers, and the execution
# check bound to the engine's abort flag and the user's break
# (libs/scripthost/engines/).
file(READ ${DUKTAPE_SOURCE_DIR}/duk_config.h _duk_config)
foreach(_opt DUK_USE_DEBUGGER_SUPPORT DUK_USE_INTERRUPT_COUNTER DUK_USE_DEBUGGER_PAUSE_UNCAUGHT
             DUK_USE_CPP_EXCEPTIONS DUK_USE_FASTINT)
  _duk_replace_line(_duk_config duk_config.h "#undef ${_opt}" "#define ${_opt}")
endforeach()
_duk_replace_line(_duk_config duk_config.h "#undef DUK_USE_EXEC_TIMEOUT_CHECK"
  "extern \"C\" int scrimo_exec_timeout_check(void *udata);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) (scrimo_exec_timeout_check((udata)) != 0)")

# The engine: room for as many breakpoints as an editor sets; and the regular
# expression matcher, which never reaches the executor's check however long it
# backtracks, makes the same check every 65536 steps.
file(READ ${DUKTAPE_SOURCE_DIR}/duktape.c _duk_source)
_duk_replace_line(_duk_source duktape.c "#define DUK_HEAP_MAX_BREAKPOINTS 16" "#define DUK_HEAP_MAX_BREAKPOINTS 256")
_duk_replace_line(_duk_source duktape.c "\t\tre_ctx->steps_count++;"
  "\t\tre_ctx->steps_count++;\n\t\tif ((re_ctx->steps_count & 0xffffU) == 0 && DUK_USE_EXEC_TIMEOUT_CHECK(re_ctx->thr->heap->heap_udata)) {\n\t\t\tDUK_ERROR_RANGE(re_ctx->thr, \"execution timeout\");\n\t\t}")

# The execution check also inside a nested run (an expression the debugger
# evaluates at a stop), which Duktape otherwise leaves unchecked: an abort then
# ends an evaluation that never ends.
_duk_replace_line(_duk_source duktape.c "\tif (DUK_HEAP_HAS_INTERRUPT_RUNNING(thr->heap) || thr->heap->dbg_processing) {"
  "\tif ((DUK_HEAP_HAS_INTERRUPT_RUNNING(thr->heap) || thr->heap->dbg_processing) && DUK_USE_EXEC_TIMEOUT_CHECK(thr->heap->heap_udata)) {\n\t\tthr->interrupt_init = 0;\n\t\tthr->interrupt_counter = 0;\n\t\tDUK_ERROR_RANGE(thr, \"execution timeout\");\n\t}\n\tif (DUK_HEAP_HAS_INTERRUPT_RUNNING(thr->heap) || thr->heap->dbg_processing) {")

# Written through a temporary file so that an unchanged result keeps its time
# stamp and does not rebuild the engine.
foreach(_pair "_duk_config;duk_config.h" "_duk_source;duktape.c")
  list(GET _pair 0 _var)
  list(GET _pair 1 _name)
  file(WRITE ${DUKTAPE_BUILD_DIR}/${_name}.new "${${_var}}")
  configure_file(${DUKTAPE_BUILD_DIR}/${_name}.new ${DUKTAPE_BUILD_DIR}/${_name} COPYONLY)
endforeach()
configure_file(${DUKTAPE_SOURCE_DIR}/duktape.h ${DUKTAPE_BUILD_DIR}/duktape.h COPYONLY)

set(DUKTAPE_SOURCES ${DUKTAPE_BUILD_DIR}/duktape.c)
# C++ so that errors unwind as exceptions; Duktape's own code is not ours to
# warn about, and its pointer arithmetic is outside what the undefined-behaviour
# checks accept.
set_source_files_properties(${DUKTAPE_SOURCES} PROPERTIES LANGUAGE CXX COMPILE_OPTIONS "-w;-fno-sanitize=undefined")
