// A point asked through one input request that takes options, keywords,
// numbers or a point in two stages; the point entered becomes the last
// point and, with the echo on, its x and y ("%8.3f, %8.3f", C locale) go to
// the command window and the journal.
#pragma once

#include <cstdint>

#include "macro/request.h"

struct PT2_PROMPT_STATE {
  int echo = 1;  // the echo of entered points
};
extern PT2_PROMPT_STATE pt2_prompt_state;

// The request's result: 3 with the point (the last point), 2, 6 and 11 as the
// user ended, others as the request gave them.
int pt2_prompt_echo(int block, int numbers, const std::int32_t* options, const std::int32_t* keywords,
                    const std::int32_t* integers, const char* prompt, std::int16_t param, int second_stage,
                    ReqPointFn draw, ReqPointFn point_callback, std::int32_t cursor);
// No integer list, the default cursor.
int pt2_prompt_echo_lists(int block, int numbers, const std::int32_t* options, const std::int32_t* keywords,
                          const char* prompt, std::int16_t param, int second_stage, ReqPointFn draw,
                          ReqPointFn point_callback);
// The option list also as the keyword list.
int pt2_prompt_echo_same(int block, int numbers, const std::int32_t* options, const char* prompt, std::int16_t param,
                         int second_stage, ReqPointFn draw, ReqPointFn point_callback);
// Second-stage flag 1.
int pt2_prompt_echo_stage(int block, int numbers, const std::int32_t* options, const std::int32_t* keywords,
                          const char* prompt, std::int16_t param, ReqPointFn draw, ReqPointFn point_callback);
int pt2_prompt_echo_stage_same(int block, int numbers, const std::int32_t* options, const char* prompt,
                               std::int16_t param, ReqPointFn draw, ReqPointFn point_callback);

struct ENT_HEADER;
// The pick filter of the commands that take a dimension chain: the picked
// object's top-level object when it carries a chain's block (type 405), else
// null (a part of the chain picks the whole chain).
ENT_HEADER* dim_pick_root_filter(ENT_HEADER* picked);
