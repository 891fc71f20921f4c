// The process-wide switches and slots of the macro language that its
// scanner, request, built-ins and command loop share, and what it asks of
// the layers above it. Main thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

#include "geom/kernel/vec.h"

struct TXT_LIST;

using ReqLineFn = int (*)(int x, int y, char* text);

// The snap and grid settings (the snap and grid commands set them).
struct SNAP_GRID {
  double snap_step[2];   // 0 linear, 1 angular (radians)
  std::int32_t snap_on;
  std::int32_t grid_on;
  std::uint8_t grid_view[4];  // the grid switch of each view
  double grid_step;
};

// The arc approximation's tolerances, remembered between calls: a length
// (1.0 at start) and an angle in radians (7.5 degrees at start).
struct ARCS_PATH_TOLERANCES {
  double length;
  double angle;
};

struct MACRO_STATE {
  // The point-prompt state (input/point_state.h) and the anchor table with its
  // stage word are what a request saves besides itself.
  std::uint16_t inp_point_word = 0;
  std::int32_t mac_echo = 0;          // echo fetched macro lines (message 13001, mode 4)
  std::int32_t mac_else_allowed = 0;  // a false `if` lets `else` follow
  // The posted-value slot of the input request: a value a window gave the
  // running command (input_post_value); 0 none.
  std::int32_t inp_posted_value = 0;
  // Where the scanner keeps the whole value of result 19, which may exceed
  // the answer's buffer.
  std::vector<std::uint8_t> inp_answer_whole;
  // The position report of a failed command inside a macro (line number and
  // text, then the macro's path): on for headless runs, which nobody watches.
  std::int32_t mac_position_report = 1;
  // Whether the optional row FindObjEq is registered (on at load; the furniture
  // module switches it off before registration).
  int mac_builtin_findobjeq_enabled = 1;
  // The switch of system variable 30: set, intpoint intersects the lines and
  // circles the objects lie on instead of the segments and arcs (0 at start).
  std::int32_t intpoint_extend = 0;
  // The default object-snap mode (a mode id of the object-snap list; the osnap
  // command sets it), 17058 (no snap) at start.
  std::int32_t osnap_default_mode = 17058;
  SNAP_GRID snap_grid{{10, 15 * GEO_PI / 180}, 0, 0, {}, 10};
  ARCS_PATH_TOLERANCES arcs_path_tolerances = {1.0, 0.1308996938995747};
};
extern MACRO_STATE macro_state;
// Back to the values at start.
void macro_state_reset();

// Filled by the layers above (and by tests with their stand-ins); each slot
// as its line says.
struct MACRO_SEAMS {
  // The line reader. Mode bits: 0x001 the command prompt (an empty line and a
  // lone ';' are ignored there unless 0x008), 0x040 value entry offered, 0x100
  // a modal prompt that takes posted values. The headless reader at start.
  int (*read_line)(const char* prompt, const std::int32_t* option_list, const std::int32_t* int_list,
                   const char* default_text, ReqLineFn line_callback, int mode) = nullptr;
  // '^' coordinate entry of the point prompts (3 with the point, else its
  // result); empty: points cannot be taken here (message 13217).
  int (*req_coordinate_entry)(double point[3]) = nullptr;
  // The clock sysarr 81 reads; tests set their own. Empty: the system's.
  std::time_t (*mac_clock_now)() = nullptr;
  // The connection-property test that picks how a procedure is selected from
  // on a server (tests put a stand-in here). Empty: the connection's own test.
  int (*adb_select_from_server)(void* db) = nullptr;
  // The list choice dialogs of `alternative list` and `picbox` (names, the
  // pictures' files or null, caption, prompt, alignment, 0-based index to
  // preselect): 0 cancelled, else the 1-based choice. Empty: the plain list.
  int (*alter_pic_macro_list)(const TXT_LIST* names, const TXT_LIST* pictures, const char* caption,
                              const char* prompt, int alignment, int initial) = nullptr;
};
extern MACRO_SEAMS macro_seams;
