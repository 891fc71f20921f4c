// The command-line reader: every interactive answer reaches the interpreter
// through it. It prints the prompt in the command window, offers the prompt's
// options, keeps the user interface alive while it waits and returns as soon
// as the hand-over fields of the interface record say what arrived: a typed
// line (Enter, Esc), a command text, a click in a view, a posted integer. It
// nests: a command started from an event handled inside the wait reads on top
// of it. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/keys.h"

// Flags: 0x001 the command prompt, 0x008 with it an empty Enter and Esc end
// the read, 0x040 value entry offered, 0x100 a modal prompt (posted integers).
enum : unsigned { CMDLINE_TOP = 0x001, CMDLINE_EMPTY_ENDS = 0x008, CMDLINE_VALUE_ENTRY = 0x040, CMDLINE_MODAL = 0x100 };
// Pending flag 0x20: ask again.
enum : std::uint8_t { CMDLINE_PENDING_TEXT = 0x01, CMDLINE_PENDING_PICK = 0x02, CMDLINE_PENDING_ASK_AGAIN = 0x20 };

// The cursor-status callback: a non-zero result shows `text` (at most 256
// characters) in the first status cell in place of the plain coordinates.
using CmdlineCursorFn = int (*)(int x, int y, char* text);

// Results: 3 a text (or a click) was taken, 2 nothing was entered, 0 Esc
// cancelled, 23 a posted integer (in the number result), 18 the interpreter
// stopped, the command window is gone or the program is closing.
int cmdline_read(const char* prompt, const std::int32_t* options, const std::int32_t* sub_options,
                 const char* default_text, CmdlineCursorFn cursor_status, unsigned flags);

// Makes the command window's reader the interpreter's (once the window exists).
void cmdline_install();

// How the answer script's keys and texts reach the command window; null: the
// model directly. The Qt widget puts its own key events here.
struct CMDLINE_INPUT {
  void (*key)(const plat::KeyChord& key);
  void (*text)(const std::string& text);
};

// Calls into the parts around the reader; each may be null until its owner
// exists. The prompt's option menu is no request the reader serves: the Scene
// window's context menu opens it at once. Nor does a read clear the click
// latch: a click made while a command worked answers the next prompt, and the
// scanner clears the latch when it takes the click.
struct CMDLINE_SEAMS {
  void (*prompt_options_update)();
  void (*prompt_options_clear)();
  int (*panel_repeat_pending_cmd)();  // 1 when a pressed panel button's command was sent again
  void (*panel_release_pending_cmd)();
  void (*status_show_duration)(std::uint32_t milliseconds);
  void (*status_clear_cell)(int cell);
  void (*panels_refresh_all)();
  void (*cursor_track_start)(CmdlineCursorFn cursor_status);
  void (*cursor_track_stop)(int restore);
  CMDLINE_INPUT cmdline_input;
  // Before each prompt's wait: the views are asked to show what changed.
  void (*views_invalidate)();
};
extern CMDLINE_SEAMS cmdline_seams;

// The wait for something to arrive. The default: where the answer script
// plays the user (headless, or a scripted run on widgets), the script's next
// entry, else the next line of the input typed and Enter pressed; otherwise
// the backend's wait for events. Tests replace it.
enum : int {
  CMDLINE_WAIT_QUIT = 0,       // the program is asked to quit, or the input ended
  CMDLINE_WAIT_GO_ON = 1,      // look at the hand-over fields again
  CMDLINE_WAIT_ASK_AGAIN = 2,  // a timer ran at the command prompt: the read ends with 23
};
extern int (*cmdline_wait)(const char* prompt, unsigned flags);
int cmdline_wait_default(const char* prompt, unsigned flags);


struct CMDLINE_STATE {
  // The exit switch: commands set it around their own requests; Esc then
  // answers with "done" (or ";").
  int cmdline_exit_switch;
  // The command-repeat switch (on at start).
  int cmdline_repeat_switch = 1;
  // 1 while a read waits (a modal section clears it meanwhile).
  int cmdline_waiting;
  // Counts every start and end of a read's wait: what was offered while one
  // read waited is known by its value then.
  std::uint32_t cmdline_read_serial;
  // Tick counts of the last start and the last end of a read.
  std::uint32_t cmdline_start_time, cmdline_end_time;
};
extern CMDLINE_STATE cmdline_state;
// Back to the state at start.
void cmdline_state_reset();
CmdlineCursorFn cmdline_cursor_status();

// The command window's message lines: the message service's window. Headless
// each line also goes to standard output (errors to standard error) and the
// journal as before the window existed.
void cmdline_message_line(const char* text, int mode);
// Creates the command window model for a host without widgets, hooks the
// messages to it and installs the reader.
void cmdline_headless_window_create();
