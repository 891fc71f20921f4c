// Whole and real numbers asked on the command line (or read from the running
// macro) in one call each, and the range checks commands hand to them.
// Results are the input request's: 3 accepted (*value holds the answer), 2
// cancelled, 6 a keyword (its id is inp_answer.chosen_id), 11 an empty answer,
// 0 a break, 18 the end of input, others as the request gives them.
#pragma once

#include <cstdint>
#include <string>

// Number of characters a prompt keeps before its closing ':' or '?'.
constexpr std::size_t REQ_PROMPT_MAX = 256;

// The prompt as the questions show it: without outer blanks, cut to
// REQ_PROMPT_MAX characters, then mark unless it already ends in ':' or '?'.
std::string req_prompt_shape(const char* prompt, char mark);

using ReqCheckFn = int (*)(double value);

// keywords/options: id lists ending with 32767, either may be null. wide lets
// an empty line, ',' or ';' answer. The default shown is default_text, or
// *value in decimal when that is null; none with no_default. A real answer is
// truncated. An empty answer after ';' gives 2.
int req_ask_int(int wide, const std::int32_t* keywords, const std::int32_t* options, int* value, const char* prompt,
                ReqCheckFn check, int no_default, const char* default_text);
// The current *value is the default. An empty answer gives 2 after ';', else
// 11 with empty_is_result, else 3 with *value kept.
int req_ask_double(int empty_is_result, const std::int32_t* keywords, const std::int32_t* options, double* value,
                   const char* prompt, ReqCheckFn check);
// req_ask_int on a widened copy; the low 16 bits are written back.
int req_ask_short(int wide, const std::int32_t* keywords, const std::int32_t* options, std::int16_t* value,
                  const char* prompt, ReqCheckFn check);
// Without lists, the current value shown as the default.
int req_ask_int_simple(int wide, int* value, const char* prompt, ReqCheckFn check);
int req_ask_short_simple(int wide, std::int16_t* value, const char* prompt, ReqCheckFn check);

// Range checks: 1 accepts; otherwise the message is shown and 0 asks again.
int chk_positive(double value);      // > 0, else 12528
int chk_non_negative(double value);  // >= 0, else 12528
int chk_segments(double value);      // 3..1024, else 12669
int chk_0_254(double value);         // 0..254, else 12729
int chk_fail_12528(double value);    // refuses every number with 12528
