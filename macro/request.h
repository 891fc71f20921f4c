// The records of the input request that the scanner fills and its neighbours
// read: the request itself, its answer, and the command line with the
// scanner's position. The scanner and the input request's routines are in
// macro/scanner.h. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/eval.h"
#include "macro/macro_state.h"

using ReqPointFn = int (*)(int x, int y);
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
// The scanner keeps that data in macro_state.inp_answer_whole.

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
