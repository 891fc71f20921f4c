/*
 * Asks for a point and, once one is given, makes it the last point and may echo its x and y. The
 * shorter variants fill in arguments and pass down a chain that ends in pt2_prompt_echo, so a
 * change there reaches them all. A separate helper replaces a picked entity by its root.
 */
#include "ui/prompts/pt2_prompt.h"

#include <cstdio>

#include "input/select/sel_req.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "scene/drafting/dim_chain.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

PT2_PROMPT_STATE pt2_prompt_state;

namespace {

// x and y of the point as the echo writes them, in the C locale.
void pt2_echo(double x, double y) {
  // Both numbers are needed in the same snprintf call, so each has its own buffer; line has room
  // for the two, the comma, the space and the terminator.
  char a[FMT_POINT_SIZE], b[FMT_POINT_SIZE], line[2 * FMT_POINT_SIZE + 4];
  std::snprintf(line, sizeof line, "%s, %s", fmt_fixed_c(x, 8, 3, a, sizeof a), fmt_fixed_c(y, 8, 3, b, sizeof b));
  prompt_echo_text(line, 0);
}

}  // namespace

int pt2_prompt_echo(int block, int numbers, const std::int32_t* options, const std::int32_t* keywords,
                    const std::int32_t* integers, const char* prompt, std::int16_t param, int second_stage,
                    ReqPointFn draw, ReqPointFn point_callback, std::int32_t cursor) {
  // The point prompt reads typed and clicked points alike; the integer
  // list, parameter, cursor and point callback stay the request's defaults.
  (void)integers;
  (void)param;
  (void)cursor;
  (void)point_callback;
  (void)second_stage;
  const std::uint32_t flags = (block ? std::uint32_t{REQ_F_NO_BLOCK} : 0u) | (numbers ? std::uint32_t{REQ_F_LINE_EMPTY} : 0u);
  // The prompt takes keywords before options, the reverse of this function's own parameter order.
  const int r = inp_point_option_prompt(flags, keywords, options, nullptr, prompt, draw);
  // Any result but a point goes straight back, with the last point unchanged and nothing echoed.
  if (r != 3) return r;
  const D_POINT p{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  inp_set_last_point(&p);
  if (pt2_prompt_state.echo) pt2_echo(p.x, p.y);
  return 3;
}

int pt2_prompt_echo_lists(int block, int numbers, const std::int32_t* options, const std::int32_t* keywords,
                          const char* prompt, std::int16_t param, int second_stage, ReqPointFn draw,
                          ReqPointFn point_callback) {
  return pt2_prompt_echo(block, numbers, options, keywords, nullptr, prompt, param, second_stage, draw,
                         point_callback, 0);
}

int pt2_prompt_echo_same(int block, int numbers, const std::int32_t* options, const char* prompt, std::int16_t param,
                         int second_stage, ReqPointFn draw, ReqPointFn point_callback) {
  // The one list serves as both options and keywords.
  return pt2_prompt_echo_lists(block, numbers, options, options, prompt, param, second_stage, draw, point_callback);
}

int pt2_prompt_echo_stage(int block, int numbers, const std::int32_t* options, const std::int32_t* keywords,
                          const char* prompt, std::int16_t param, ReqPointFn draw, ReqPointFn point_callback) {
  return pt2_prompt_echo_lists(block, numbers, options, keywords, prompt, param, 1, draw, point_callback);
}

int pt2_prompt_echo_stage_same(int block, int numbers, const std::int32_t* options, const char* prompt,
                               std::int16_t param, ReqPointFn draw, ReqPointFn point_callback) {
  return pt2_prompt_echo_stage(block, numbers, options, options, prompt, param, draw, point_callback);
}

// Returns the root, not the picked entity itself, and null when the root has no chain block. With
// nothing picked the test still runs on a null root, so obj_has_chain_block has to accept null.
ENT_HEADER* dim_pick_root_filter(ENT_HEADER* picked) {
  ENT_HEADER* root = picked ? obj_root(picked) : nullptr;
  return obj_has_chain_block(root) ? root : nullptr;
}
