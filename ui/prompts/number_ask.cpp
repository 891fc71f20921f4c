#include "ui/prompts/number_ask.h"

#include <cmath>
#include <cstdio>

#include "core/msg/msg.h"
#include "input/numtext.h"
#include "macro/scanner.h"

namespace {

constexpr std::uint32_t kAskWideFlags = REQ_F_COMMA_EMPTY | REQ_F_LINE_EMPTY | REQ_F_SEMI_EMPTY;
constexpr std::uint32_t kAskNumber = REQ_F_REAL | REQ_F_NUMBER;

// Whether an empty answer came from ';' (the end of input by a shortcut).
bool ask_empty_by_semicolon() { return inp_answer.empty_reason == REQ_EMPTY_SEMI; }

// Runs the filled request; the default text and lists live only in the caller.
int ask_run_and_clear() {
  const int r = req_run();
  req_set_default_text("");
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  return r;
}

void ask_fill(const std::int32_t* keywords, const std::int32_t* options, const char* prompt, std::uint32_t flags,
          const char* shown, ReqCheckFn check) {
  // Copied first: a prompt may live in the shared buffer of the texts by id.
  const std::string text = req_prompt_shape(prompt, ':');
  req_reset();
  req_set_prompt(text.c_str());
  req_set_option_list(options);
  req_set_keyword_list(keywords);
  req_set_flags(flags);
  if (shown) req_set_default_text(shown);
  req_set_check_callback(check);
}

int ask_refuse(int message) {
  msg_show(message, nullptr, 0);
  return 0;
}

// A whole-number question checks the number it will store: 0.5 asked with
// "greater than 0" must be refused, not stored as 0.
ReqCheckFn int_check = nullptr;
int check_truncated(double value) { return int_check(std::trunc(value)); }

}  // namespace

std::string req_prompt_shape(const char* prompt, char mark) {
  std::string s = prompt ? prompt : "";
  const std::size_t first = s.find_first_not_of(" \t");
  s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t") - first + 1);
  if (s.size() > REQ_PROMPT_MAX) s.resize(REQ_PROMPT_MAX);
  if (!s.empty() && s.back() != '?' && s.back() != ':') s += mark;
  return s;
}

int req_ask_int(int wide, const std::int32_t* keywords, const std::int32_t* options, int* value, const char* prompt,
                ReqCheckFn check, int no_default, const char* default_text) {
  std::uint32_t flags = keywords ? REQ_F_KEYWORD | kAskNumber : kAskNumber;
  if (wide) flags += kAskWideFlags;
  // Copied: a default may live in the shared buffer of the texts by id, which the reset reuses.
  std::string shown;
  if (!no_default) {
    char own[16];
    std::snprintf(own, sizeof own, "%d", *value);
    shown = default_text ? default_text : own;
  }
  ask_fill(keywords, options, prompt, flags, no_default ? nullptr : shown.c_str(), check ? &check_truncated : nullptr);
  const ReqCheckFn outer_check = int_check;
  int_check = check;
  const int r = ask_run_and_clear();
  int_check = outer_check;
  if (r == REQ_REAL || r == REQ_INTEGER) {
    const double x = r == REQ_REAL ? std::trunc(req_answer_number()) : req_answer_short();
    // An expression can give no number at all: nothing to store, and no success.
    if (std::isnan(x)) return 0;
    // Out of range answers keep to the nearest int rather than wrap.
    *value = x >= 2147483647.0 ? 2147483647 : x <= -2147483648.0 ? -2147483647 - 1 : static_cast<int>(x);
    return 3;
  }
  if (r == REQ_EMPTY && ask_empty_by_semicolon()) return 2;
  return r;
}

int req_ask_double(int empty_is_result, const std::int32_t* keywords, const std::int32_t* options, double* value,
                   const char* prompt, ReqCheckFn check) {
  char shown[TEXT_NUMBER_SIZE];
  num_text_default(*value, 1, shown);
  ask_fill(keywords, options, prompt, REQ_F_KEYWORD | kAskWideFlags | kAskNumber, shown, check);
  const int r = ask_run_and_clear();
  if (r == REQ_REAL || r == REQ_INTEGER) {
    *value = r == REQ_REAL ? req_answer_number() : req_answer_short();
    return 3;
  }
  if (r != REQ_EMPTY) return r;
  if (ask_empty_by_semicolon()) return 2;
  return empty_is_result ? REQ_EMPTY : 3;
}

int req_ask_short(int wide, const std::int32_t* keywords, const std::int32_t* options, std::int16_t* value,
                  const char* prompt, ReqCheckFn check) {
  int wider = *value;
  const int r = req_ask_int(wide, keywords, options, &wider, prompt, check, 0, nullptr);
  *value = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(wider) & 0xffffu));
  return r;
}

int req_ask_int_simple(int wide, int* value, const char* prompt, ReqCheckFn check) {
  return req_ask_int(wide, nullptr, nullptr, value, prompt, check, 0, nullptr);
}

int req_ask_short_simple(int wide, std::int16_t* value, const char* prompt, ReqCheckFn check) {
  return req_ask_short(wide, nullptr, nullptr, value, prompt, check);
}

int chk_positive(double value) { return value > 0 ? 1 : ask_refuse(12528); }
int chk_non_negative(double value) { return value >= 0 ? 1 : ask_refuse(12528); }
int chk_segments(double value) { return value >= 3 && value <= 1024 ? 1 : ask_refuse(12669); }
int chk_0_254(double value) { return value >= 0 && value <= 254 ? 1 : ask_refuse(12729); }
int chk_fail_12528(double) { return ask_refuse(12528); }
