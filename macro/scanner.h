// The input request through which every command reads its input, the command
// line it reads from, and the scanner that takes one item at a time: from the
// current line, the running macro, the start-up buffer, or the user through
// the line reader. A command fills the request, calls req_run and receives a
// result code; the value is left in inp_answer.
//
// Failure: req_run answers the result codes below; the scanner's messages are
// shown with the rest of the line and make it ask again (result 1 inside).
// Main thread only; a nested request saves and restores the whole record.
#pragma once

#include <cstdint>
#include <vector>

#include "macro/eval.h"
#include "macro/request.h"
#include "macro/value.h"

// Request flags.
enum : std::uint32_t {
  REQ_F_POINT = 0x1,
  REQ_F_REAL = 0x2,
  REQ_F_NUMBER = 0x4,
  REQ_F_OBJECT = 0x8,
  REQ_F_SECOND = 0x10,
  REQ_F_COMMA_EMPTY = 0x20,
  REQ_F_LINE_EMPTY = 0x40,
  REQ_F_SEMI_EMPTY = 0x80,
  REQ_F_END_EMPTY = 0x100,
  REQ_F_COMMAND = 0x200,
  REQ_F_KEYWORD = 0x400,
  REQ_F_NO_BLOCK = 0x800,
  REQ_F_SKIP_SEMI = 0x1000,
  REQ_F_STRING = 0x2000,
  REQ_F_EXPRESSION = 0x4000,
  REQ_F_VARIABLE = 0x8000,
  REQ_F_POSITIVE = 0x10000,
  REQ_F_GROUPS = 0x20000,
  REQ_F_NO_BLOCK2 = 0x40000,
  REQ_F_ARRAY_DEF = 0x80000,
  REQ_F_ANY_VIEW = 0x100000,
  REQ_F_EMPTY_STRING = 0x200000,
  REQ_F_ARRAY = 0x400000,
  REQ_F_VOID = 0x800000,
  REQ_F_ANY_TAG = 0x1000000,
  REQ_F_IDENTIFIER = 0x2000000,
  REQ_F_WHOLE = 0x4000000,
  REQ_F_LABEL = 0x10000000,
  REQ_F_BRACE = 0x20000000,
  REQ_F_GLOBALS = 0x40000000,
  REQ_F_POSTED = 0x80000000,
};
constexpr std::uint32_t REQ_F_EVALUATES = 0x2 | 0x4 | 0x8 | 0x2000 | 0x4000 | 0x1000000;
constexpr std::uint32_t REQ_F_TAKES_VALUE = 0x5500e01e;
constexpr std::uint32_t REQ_FLAGS_COMMAND_LOOP = 0x1a0720e;
constexpr std::uint32_t REQ_FLAGS_COMMAND_LOOP_ASIDE = 0x1a0724e;

// Results of req_run.
enum : int {
  REQ_BREAK = 0,
  REQ_RETRY = 1,
  REQ_DONE = 2,
  REQ_LABEL = 3,
  REQ_POINT = 4,
  REQ_COMMAND = 5,
  REQ_KEYWORD = 6,
  REQ_REAL = 7,
  REQ_INTEGER = 8,
  REQ_OBJECT = 9,
  REQ_SECOND = 10,
  REQ_EMPTY = 11,
  REQ_ARRAY = 12,
  REQ_STRING = 13,
  REQ_VARIABLE = 14,
  REQ_AFTER = 16,
  REQ_ARRAY_DEF = 17,
  REQ_END = 18,
  REQ_WHOLE = 19,
  REQ_GLOBALS = 21,
  REQ_MACRO_END = 22,
  REQ_POSTED = 23,
};

// Why result 11 was given.
enum : int { REQ_EMPTY_COMMA = 5, REQ_EMPTY_LINE = 6, REQ_EMPTY_END = 7, REQ_EMPTY_SEMI = 8, REQ_EMPTY_NONE = 9 };

// Keyword ids the scanner knows by number.
constexpr std::int32_t KW_CANCEL = 17001;
constexpr std::int32_t KW_DONE = 17002;
constexpr std::int32_t KW_RELATIVE = 17033;
constexpr std::int32_t KW_POLAR = 17506;
constexpr std::int32_t KW_QUERY = 17548;
constexpr std::int32_t KW_STATEMENT_FIRST = 17654;  // goto, if, else, gosub, return, let
constexpr std::int32_t KW_STATEMENT_LAST = 17659;

// Whether the command line is read from a running macro.
bool cmd_macro_feeds();

// The point-prompt state (input/point_state.h) and the anchor table with its
// stage word (macro_state.inp_point_word) are what a request saves besides itself.

void req_reset();
void req_set_prompt(const char* text);
void req_set_option_list(const std::int32_t* list);
void req_set_int_list(const std::int32_t* list);
void req_set_keyword_list(const std::int32_t* list);
void req_set_default_text(const char* text);
void req_set_flags(std::uint32_t flags);
void req_set_short_param(std::int16_t input_mode);
void req_set_cursor(std::int32_t cursor);
void req_set_point_callback(ReqPointFn f);
void req_set_draw_callback(ReqPointFn f);
void req_set_aux_callback(ReqPointFn f);
void req_set_line_callback(ReqLineFn f);
void req_set_after_command(int (*f)());
void req_set_check_callback(int (*f)(double value));
void req_set_accept_tags(const char* tags);
void req_set_preview_callbacks(ReqPreviewFn first, ReqPreviewFn second);
int req_call_preview_1(int x, int y, double* point);
int req_call_preview_2(int x, int y, double* point);
void req_save(INP_REQ* out);
void req_restore(const INP_REQ* request);

// What the request asks of the command loop above it (macro/cmdloop.h), which
// fills these slots when its record is set back to the start
// (cmd_state_reset). A slot is called only when set; empty, it does as its
// line says.
struct REQ_LOOP_SEAMS {
  // Runs a command by number (a transparent one, a statement word). Empty: 0.
  int (*run_command)(std::int32_t number);
  // Reads and runs transparent commands after a quote. Empty: REQ_BREAK.
  int (*transparent_reader)();
  // 1 when a failed item ends the request instead of asking again. Empty: 1.
  int (*check_break)();
  // Opens (1) or closes (0) a prompt level of the running command's counted
  // block. Empty: nothing.
  void (*block_counter)(int open);
  // Reports a command error (code, command number). Empty: nothing shown.
  void (*report_error)(int code, int number);
  // Queues a line in the start-up buffer; 0 when it does not fit. Empty: 0.
  int (*queue_line)(const char* text, const char* argument);
  // The next line of the start-up buffer and the automatic macros; 1 when
  // there was one. Empty: 0.
  int (*startup_line)(char* line);
};
extern REQ_LOOP_SEAMS req_loop_seams;

int req_run();
// req_reset, the four fields, req_run. (The core reaches it through its seam req_prompt.)
int req_ask(const std::int32_t* keyword_list, const std::int32_t* option_list, const char* prompt,
               std::uint32_t flags);
// One pass of the scanner (req_run's own).
int scan_token();

void skip_separators();
void skip_item_end();
int word_at_pc();
int ident_length(const char* text);
int label_lookup(std::int32_t* number);
// Declares the name at the scanner's position global in the running macro
// level (the scanner's result 21); the position moves past it.
int mac_declare_global();

// The line reader's result 23 placed a posted value in the answer.
