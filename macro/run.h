// Loaded macros and the run stack. A macro (a ".mac" file, or a member of a
// ZIP macro archive named "archive|member") is loaded once into the table of
// loaded macros as a text list, with a table of its labels and brace blocks
// that a precompilation pass builds when it first runs. Running it opens a
// frame; a macro started from a running one pushes the caller's frame, and
// when the called text ends the caller goes on where it stopped. The scanner
// takes its lines from the current frame while a macro runs.
//
// Failure: operations show their message (file missing 12529, archive or
// member 13007, archive read 5399, too large or a table that cannot grow
// 13281, a damaged table 13282 with the operation's name, precompilation 13010
// with the line and then the error, a line over 256 characters among them) and
// answer 0. The tables are bounded: a run stack of 4,096 frames and 65,536
// return points. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/txtlist.h"
#include "macro/value.h"

constexpr int MAC_MAX_FRAMES = 4096;
constexpr int MAC_MAX_RETURNS = 65536;
constexpr int MAC_PATH_MAX = 259;
// The message of a line longer than TXTLIST_LINE_MAX characters, with the line:
// a macro's line, or one typed on standard input, is refused whole.
constexpr int MAC_MSG_LINE_TOO_LONG = 13305;

// One entry of a macro's label table: a label (kind 1: name as written, its
// line, the column just after its ':'), a brace block (kind 0: the line and
// column of '{' and of '}', the entry of the enclosing block or -1), or in the
// returns table a return point (kind 2: line and column to go on at).
enum : std::int32_t { MAC_ENTRY_BLOCK = 0, MAC_ENTRY_LABEL = 1, MAC_ENTRY_RETURN = 2 };
struct MAC_LABEL {
  std::int32_t kind;
  char name[MAC_NAME_MAX + 1];
  std::int32_t line;
  std::int16_t column;
  std::int32_t close_line;
  std::int16_t close_column;
  std::int16_t parent;
};

enum : std::uint8_t { MAC_LOADED_IN_USE = 1, MAC_LOADED_UNCOMPILED = 4 };
struct MAC_LOADED {
  char path[MAC_PATH_MAX + 1];  // the identity of a loaded macro
  char name[MAC_PATH_MAX + 2];
  std::uint8_t dos_text;
  TXT_LIST text;
  std::int32_t long_line;  // the number of a line over 256 characters, where the text stops; 0 when none
  std::vector<MAC_LABEL> labels;
  // The lines as the label table was made from them, so that a loop does not
  // read its lines from the list again; the text never changes while loaded.
  std::vector<std::string> lines;
  std::int16_t use_count;
  std::uint8_t flags;  // 0: a free slot
};

// A parameter of a running macro: the value with its own copy of its data.
struct MAC_PARAM {
  std::uint8_t tag;
  std::vector<std::uint8_t> data;
};

struct MAC_FRAME {
  std::int32_t macro;          // index in the loaded table
  std::int32_t param_base;     // the parameters before this macro's
  std::int32_t next_param;
  MAC_LEVEL_COUNTS at_open;    // the interpreter's counts when it opened
  std::int32_t returns_at_open;
  std::int32_t next_line;      // 1 at open, 0 after the last line
  std::int32_t current_line;
  std::int16_t start_column;   // where the next line starts (a jump's target)
  std::int32_t handler;        // 0; +(label + 1) OnError; -(label + 1) OnEmpty
};

enum : std::uint8_t { MAC_RUNNING = 1, MAC_WAITING_OPERANDS = 2 };
struct MAC_RUN {
  std::vector<MAC_LOADED> loaded;
  std::vector<MAC_FRAME> stack;  // the callers' frames
  std::vector<MAC_PARAM> params;
  std::vector<MAC_LABEL> returns;
  MAC_FRAME frame;
  std::int32_t handlers_pos, handlers_neg;  // frames carrying an OnError / OnEmpty target
  std::uint8_t running;
};
extern MAC_RUN mac_run;

// The record at start: nothing loaded, nothing running (the loaded texts freed).
void mac_run_reset();

// Loads a macro file or archive member (a bare ".zip" offers its members);
// a file already loaded is found by its full path and not read again, a
// member is read afresh every time. 1 with its index.
int mac_load(const char* path, int dos_text, std::int32_t* index);
// Opens a frame for a loaded macro whose parameters follow param_base
// (precompiling it first; a macro that fails is unloaded after message 5870).
int mac_open(std::int32_t index, std::int32_t param_base);
int mac_run_file(const char* path, std::int32_t param_base, int dos_text);
// Ends the current frame; the caller's goes on. 1, or 0 when the table was damaged.
int mac_close();
// Drops one use of a loaded macro; its last use frees it.
void mac_release(std::int32_t index);
// Frees a loaded macro whatever its use count.
void mac_unload(std::int32_t index);
// The next line of the running macro into the scanner's line: 3 a line, 2 no
// macro runs (the user is asked), 0 the macro stopped (user break, or its
// text ended while a statement waited for operands).
int mac_next_line();
int mac_is_running();
// Frames open: the callers' and the current one.
int mac_run_depth();
// Appends the whole value the request just gave (result 19) to the
// parameters, with its own copy of its data.
void mac_param_append_answer();

// Ends every macro: parameters, return points and frames go, each loaded
// macro loses the uses of its frames, the interpreter's macro level ends.
void mac_stop_all();

// The archive password: at start the registry's default (empty unless set);
// a text replaces it for the run, "" clears it, null changes nothing. A
// password set here also silences the echo of macro lines.
void mac_set_archive_password(const char* text);
int mac_archive_password_set();

// The label of a name (case-blind) in the running macro: 1 with its entry
// number, 0 none, -1 a damaged table.
int mac_find_label(const char* name, std::int32_t* number);
// Where the current frame is: its line number and text, the macro's path
// (for the position report); 0 when no line was taken yet.
int mac_position(std::int32_t* line_number, std::string* line, std::string* path);
// The loaded record of the current frame; null when none runs.
MAC_LOADED* mac_current();

// The user's break (Ctrl+C; the platform's flag, which scripts honour too):
// latched, taken (and cleared) between macro lines. While a macro runs,
// SIGINT latches it (headless, plat::user_break_install_sigint).
void mac_user_break_latch();
int mac_user_break_take();
