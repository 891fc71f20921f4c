// The command loop and command sessions: ask for a command, read a line, run
// the command with its bookkeeping (counted blocks, deferred texts, the
// nesting limit, the module's hooks), handle what it returned, and ask again
// until the input ends. Beside it: the break check, the error and empty
// handlers of macros, the start-up buffer with the automatic macros, the
// wake-up macro and the modified mark in the main window's title.
//
// Failure: a failing command never ends the loop; it is reported (messages
// 13294 and 13294 + code) and the loop asks for the next command. An
// exception escaping a handler is reported as error 1 with the command's number.
#pragma once

#include <cstdint>

#include "macro/cmd_state.h"
#include "macro/macro_state.h"

// Back to the state at start (the loop's own records; the start-up buffer is
// emptied); the loop's slots in req_loop_seams and line_reader_seams are filled.
void cmd_state_reset();

void mac_cmd_loop();
int cmd_session_loop();
int cmd_run(std::int32_t number);
int cmd_transparent_reader();
int cmd_check_break();
int cmd_cancel();
void mac_block_counter(int open);
void mac_block_counter_if(int skip, int open);
void mac_report_error(int code, int number);
void mac_input_clear(int level);
int mac_input_pending(int level);
int mac_handler_jump(int after_error);
void cmd_end_report();
void cmd_end_failed();
// Builds "text" or "text \"argument\"" and queues it in the start-up buffer; 0 when it does not fit.
int mac_exec_line_queue(const char* text, const char* argument);
int AddStrToStartupBuffer(const char* text);
int startup_add_command(std::int32_t number, const char* argument);
int cmd_line_set(const char* argument, std::int32_t number);
int cmd_line_build(char* out, const char* text, const char* argument, int semicolon);
int startup_file_path(std::int32_t* once, char* out, const char* file_name);
// The next line of the start-up buffer and the automatic macros into line; 1 when there was one.
int startup_next_line(char* line);
int autofinish_arm();
int autowakeup_set(std::int32_t interval);
// The wake-up timer's routine: the wake-up macro goes to the pending command buffer.
void autowakeup_fire();
// Sets the scene-changed flag to the state and adds or removes the " *" of
// the main window's title when the state differs from the last one given.
int title_mark_modified(int modified);
void cursor_pos_request();
void cursor_pos_update();
int cmd_nesting_depth();
int cmd_line_counter();

// Shows a value typed at the command prompt (form of the expression).
void mac_show_answer(int form);

// Neighbours the loop calls when they are there: the module's before-command
// hook (a text id refuses the command) and after-command hook; releasing the
// pending panel command; the menu update before a prompt; the command
// prompt's tracking routine; the sessions' wait indicator; a redraw of the
// views when one is pending.
struct CMD_NEIGHBOURS {
  int (*before_command)(std::int32_t number);
  void (*after_command)(std::int32_t number);
  void (*panel_release_pending)();
  void (*menu_update)();
  int (*prompt_tracking)(int x, int y);
  void (*wait_start)(const char* name);
  void (*wait_redraw)();
  void (*wait_stop)();
  void (*redraw_pending)();
  void (*cursor_track)(int x, int y);
};
extern CMD_NEIGHBOURS cmd_neighbours;

