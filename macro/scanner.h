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

#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/eval.h"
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

using ReqPointFn = int (*)(int x, int y);
using ReqLineFn = int (*)(int x, int y, char* text);
using ReqPreviewFn = int (*)(int x, int y, double* point);
// Builds the live default text of a running request (two unused words, the text out).
using ReqTextBuildFn = int (*)(int, int, char* text);
constexpr int REQ_VALUE_LABELS = 3;

struct INP_REQ {
  char prompt[128];
  const char* default_text;
  const std::int32_t* option_list;
  const std::int32_t* int_list;
  const std::int32_t* keyword_list;  // null: {17002, 17001}
  std::uint32_t flags;
  std::int16_t input_mode;
  std::int32_t cursor;
  ReqPointFn point_callback;
  ReqPointFn draw_callback;
  ReqPointFn aux_callback;
  INP_POINT_STATE saved_point_state;
  std::uint16_t saved_point_word;
  int (*after_command)();
  int (*check_number)(double value);
  ReqLineFn line_callback;
  ReqPreviewFn preview_callback_1;
  ReqPreviewFn preview_callback_2;
  const char* accept_tags;
  // The live values shown while the request waits: labels owned by the caller.
  std::int16_t label_count;
  const char* labels[REQ_VALUE_LABELS];
  std::int16_t number_count;
  double numbers[REQ_VALUE_LABELS];
  ReqTextBuildFn default_text_builder;
  VIEW_ANCHORS saved_anchors;
};
extern INP_REQ inp_req;

struct INP_ANSWER {
  MAC_ANSWER_HEAD head;
  std::uint8_t data[256];
  std::int32_t size;
  const char* text;
  std::int32_t chosen_id;
  std::int32_t empty_reason;
  double point[3];
  std::int16_t screen_x, screen_y;
};
extern INP_ANSWER inp_answer;

// The answer as a number (results 7 and 8) or a text (13).
double req_answer_number();
std::int16_t req_answer_short();
const char* req_answer_text();
// The whole value of result 19 (its tag in inp_answer.head.tag): all its data,
// a long host value included.
const std::vector<std::uint8_t>& req_answer_whole();

// The command line: the current line, a line put aside by ':' in the command
// loop, the deferred texts of counted blocks; the scanner's position, the
// bracket depth and the macro feed switch.
struct CMD_LINE {
  char line[257];
  char remainder[257];
  char deferred[257];
  std::int16_t pc;
  std::uint8_t bracket_depth;
  std::uint8_t macro_feed;
};
extern CMD_LINE cmd_line;
// Whether the command line is read from a running macro.
bool cmd_macro_feeds();

// The point-prompt state (input/point_state.h) and the anchor table with its
// stage word are what a request saves besides itself.
extern std::uint16_t inp_point_word;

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

extern std::int32_t mac_echo;        // echo fetched macro lines (message 13001, mode 4)
extern std::int32_t mac_else_allowed;  // a false `if` lets `else` follow

// '^' coordinate entry of the point prompts (3 with the point, else its
// result); empty: points cannot be taken here (message 13217).
extern int (*req_coordinate_entry)(double point[3]);
// The posted-value slot of the input request: a value a window gave the
// running command (input_post_value); 0 none.
extern std::int32_t inp_posted_value;
// The line reader's result 23 placed a posted value in the answer.
