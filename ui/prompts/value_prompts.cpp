/*
 * Asks for shared command values by filling an input request, running it through run_request and
 * writing the caller's variable once an answer is accepted. The range question also keeps its
 * bounds, step and live callback in one shared record, because the request calls the check and the
 * slider drawing without passing them. The same slider arithmetic serves the drawing and the final
 * click, so the value shown is the value taken. The length question's mode outlives the call and
 * is where the next one starts.
 */
#include "ui/prompts/value_prompts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/app_state.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/lines.h"
#include "input/numtext.h"
#include "macro/cmd_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"
#include "scene/drafting/draft_info.h"
#include "ui/dialogs/colorx.h"
#include "ui/prompts/number_ask.h"

ASK_LENGTH_STATE ask_length_state;
VALUE_PROMPT_SEAMS value_prompt_seams;

namespace {

constexpr int kRangeBetween = 38300, kRangeAbove = 38301;
constexpr int kMsgOutOfRange = 13335, kMsgColourSpecial = 12517, kMsgWidthRange = 12686;
constexpr int kPromptColour = 15753, kPromptLineType = 16254, kPromptWidth = 16289;
constexpr int kPromptLengthAlt = 15931, kPromptLengthAbsolute = 15829, kPromptLengthFactor = 15871;
constexpr std::int32_t kKwAbsolute = 17370, kKwFactor = 17371;
constexpr int kColourByLayer = 242, kColourFirstSpecial = 240;
constexpr int kBarColour = 250, kBarEdge = 242;
// The slider's bar lies this many pixels above the bottom of the view.
constexpr int kBarTop = 13, kBarBottom = 3;
constexpr int kSliderMargin = 10, kSliderMarginFrom = 30;
constexpr double kMaxWidthMm = 25.5;

// The running range question; the callback, its data and the flags only while it runs.
struct RANGE_STATE {
  double min = 0, max = 0, step = 0;
  // Starts as the caller's value and then follows each cursor move, so that a repaint can hand the
  // same value to the live callback again.
  double last = 0;
  AskLiveFn live = nullptr;
  void* user = nullptr;
  int flags = 0;
};
RANGE_STATE range;

std::string number_text(double x) {
  char text[TEXT_NUMBER_SIZE];
  return num_text_default(x, 1, text);
}

// A text of the language library copied: the next look-up reuses its buffer.
std::string text_of(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}

// The request's number as a double (a real or an integer answer).
double answer_number(int r) { return r == REQ_REAL ? req_answer_number() : req_answer_short(); }

// Returns 0 so that a check callback can show its message and refuse the number in one expression.
int refuse(int message) {
  msg_show(message, nullptr, 0);
  return 0;
}

int colour_check(double x) { return x < kColourFirstSpecial ? 1 : refuse(kMsgColourSpecial); }
int width_check(double x) { return x >= 0 && x <= kMaxWidthMm ? 1 : refuse(kMsgWidthRange); }

// Runs the filled request and forgets the lists and the default it was given.
int run_request() {
  const int r = req_run();
  req_set_default_text("");
  req_set_option_list(nullptr);
  req_set_int_list(nullptr);
  req_set_keyword_list(nullptr);
  return r;
}

// The line types the table holds; 0 without a table.
int line_type_count() {
  const DRAFT_INFO* info = drafting_state.draft_info;
  return info ? info->lists[DRAFT_LIST_LINETYPES].count : 0;
}

}  // namespace

void ask_number_set_range(double min, double max) {
  // Sorting here lets callers give the bounds either way round, 10 and 2 giving 2 to 10, and meets
  // std::clamp's need for a lower bound not above the upper one.
  range.min = std::min(min, max);
  range.max = std::max(min, max);
}

std::string ask_number_range_text() {
  return "(" + number_text(range.min) + " - " + number_text(range.max) + ")";
}

namespace {

std::string format_text(int id, const std::string& a, const std::string& b = "") {
  // The text serves as the printf form, so it may hold no conversions but %s, and two at most.
  // range_words_above leaves the second argument empty. A result over 255 characters is cut.
  const std::string form = txt_load(id);
  char out[256];
  std::snprintf(out, sizeof out, form.c_str(), a.c_str(), b.c_str());
  return out;
}

}  // namespace

std::string range_words(double min, double max) {
  return format_text(kRangeBetween, number_text(min), number_text(max));
}

std::string range_words_above(double min) { return format_text(kRangeAbove, number_text(min)); }

int ask_number_range_check(double x) {
  // Both bounds are accepted. NaN fails both comparisons and is refused with the message.
  if (x >= range.min && x <= range.max) return 1;
  const std::string text = ask_number_range_text();
  msg_show(kMsgOutOfRange, text.c_str(), 0);
  return 0;
}

void ask_slider_extent(int* left, int* right) {
  const std::int16_t* r = views_state.view_screen_rects[views_state.view_current_index % VIEW_COUNT];
  *left = r[0];
  *right = r[2];
  // A view from 0 to 200 gives 10 to 190, while one exactly 30 pixels wide keeps its full width.
  if (*right - *left > kSliderMarginFrom) {
    *left += kSliderMargin;
    *right -= kSliderMargin;
  }
}

double ask_slider_value(int x) {
  int left = 0, right = 0;
  ask_slider_extent(&left, &right);
  // At least 1, so the division below cannot be by zero. With the bar from 10 to 190 and a range
  // of 0 to 90, x = 82 gives t = 72 / 180 = 0.4 and the value 36. A cursor beyond either end
  // counts as that end.
  const int width = std::max(right - left, 1);
  const double t = std::clamp(static_cast<double>(std::clamp(x, left, std::max(left, right)) - left) / width, 0.0, 1.0);
  const double v = range.min + t * (range.max - range.min);
  return range.step != 0 ? num_round_to_step(v, range.step) : v;
}

int ask_slider_draw(int x, int y) {
  // A repaint reuses the last value instead of reading x, and draws no bar. The clamp matters
  // before the first cursor move, when the value is still the caller's and may lie outside the
  // range.
  if (redraw_state.repaint_mode) {
    const double v = std::clamp(range.last, range.min, range.max);
    return range.live ? range.live(x, y, v, range.user) : 1;
  }
  double v = ask_slider_value(x);
  range.last = v;
  if (range.flags & ASK_RANGE_DEFAULT_NUMBER) req_set_default_numbers(1, &v);
  int live_result = 1;
  // The live callback runs once per draw, either here or after the bar. A 0 from it here does not
  // skip the bar; it is returned at the end.
  if (!(range.flags & ASK_RANGE_LIVE_LAST) && range.live) live_result = range.live(x, y, v, range.user);
  if (!(range.flags & ASK_RANGE_NO_BAR)) {
    int left = 0, right = 0;
    ask_slider_extent(&left, &right);
    const std::int16_t* view = views_state.view_screen_rects[views_state.view_current_index % VIEW_COUNT];
    const auto s16 = [](int n) { return static_cast<std::int16_t>(n); };
    // Heights count up from the view's bottom edge: with the bottom at 300 the bar spans 287 to
    // 297, the marker 285 to 299, and the label is placed at 283.
    RECT16 bar{s16(left), s16(view[3] - kBarTop), s16(right), s16(view[3] - kBarBottom)};
    RECT16 clip{view[0], view[1], view[2], view[3]};
    // The marker stays at the nearer end of the bar when the cursor is outside it, which matches
    // the value ask_slider_value gives there.
    const int cx = std::clamp(x, left, std::max(left, right));
    RECT16 marker{s16(cx - 2), s16(view[3] - kBarTop - 2), s16(cx + 2), s16(view[3] - kBarBottom + 2)};
    if (!view_raster_rect(&bar, &clip, 1, kBarColour, kBarEdge)) return 0;
    if (!view_raster_rect(&marker, &clip, 1, kBarEdge, kBarEdge)) return 0;
    const std::string label = range.flags & ASK_RANGE_LABEL ? number_text(v) : " ";
    view_draw_text_device(&clip, cx, view[3] - kBarTop - 4, 0, 1, 0, label.c_str(), kBarEdge, kBarColour, kBarEdge);
  }
  if (range.flags & ASK_RANGE_LIVE_LAST) return range.live ? range.live(x, y, v, range.user) : 1;
  if (!live_result) return 0;
  return wnd_redraw_may_continue();
}

int ask_number_in_range(int flags, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                        double min, double max, double step, AskLiveFn live, void* user, double* value) {
  ask_number_set_range(min, max);
  // The sign of the step does not matter, and 0 turns rounding off.
  range.step = std::fabs(step);
  std::string text = prompt ? prompt : "";
  if (text.size() > REQ_PROMPT_MAX) text.resize(REQ_PROMPT_MAX);
  text = req_prompt_shape(text.c_str(), ':');
  // The colon comes off so that the range can stand before it: "Size:" becomes "Size (min -
  // max):". It is put back below in either case.
  if (!text.empty() && text.back() == ':') text.pop_back();
  if (flags & ASK_RANGE_SHOW_RANGE) text += (text.empty() ? "" : " ") + ask_number_range_text();
  text += ':';
  // The point flag is what lets a click on the slider come back as an answer beside typed numbers.
  std::uint32_t request_flags = REQ_F_ANY_VIEW | REQ_F_POINT | REQ_F_REAL | REQ_F_NUMBER;
  if (keywords) request_flags |= REQ_F_KEYWORD;
  if (flags & ASK_RANGE_EMPTY) request_flags |= REQ_F_COMMA_EMPTY | REQ_F_LINE_EMPTY;
  const std::string shown = flags & ASK_RANGE_SHOW_VALUE ? number_text(*value) : std::string();

  req_reset();
  req_set_option_list(options);
  req_set_int_list(options);
  req_set_keyword_list(keywords);
  req_set_prompt(text.c_str());
  req_set_draw_callback(&ask_slider_draw);
  req_set_short_param(32);
  if (flags & ASK_RANGE_DEFAULT_NUMBER) req_set_value_labels(1, "", nullptr, nullptr);
  req_set_flags(request_flags);
  if (!shown.empty()) req_set_default_text(shown.c_str());
  req_set_check_callback(&ask_number_range_check);

  // A question asked from inside a live callback keeps the outer one's state.
  const RANGE_STATE outer = range;
  range.live = live;
  range.user = user;
  range.flags = flags;
  // Read whatever the flags are, so the caller must set *value before asking.
  range.last = *value;
  const bool block = !(flags & ASK_RANGE_NO_BLOCK);
  if (block) mac_block_counter(1);
  // Enter on a question that takes no empty answer ends it as done; here it
  // keeps the value, as an empty answer does.
  const std::uint8_t outer_enter = cmd_state.enter;
  // Cleared so that a set flag after the run can only come from this question; the saved state is
  // merged back afterwards, so an Enter noted earlier is not lost.
  cmd_state.enter = 0;
  int r = run_request();
  // The reason is set as well, because the switch below reads it and an old semicolon reason would
  // turn the answer into 2.
  if (r == REQ_DONE && cmd_state.enter) r = REQ_EMPTY, inp_answer.empty_reason = REQ_EMPTY_LINE;
  cmd_state.enter |= outer_enter;
  range.live = outer.live;
  range.user = outer.user;
  range.flags = outer.flags;
  // Pairs with the call before the run, so no return may be placed between the two.
  if (block) mac_block_counter(0);

  switch (r) {
    case REQ_BREAK: return 0;
    // The click becomes a value only now, so min, max and step must still be those of this
    // question; only the callback, its data and the flags were put back above.
    case REQ_POINT:
      *value = ask_slider_value(inp_answer.screen_x);
      return 3;
    case REQ_REAL:
    case REQ_INTEGER: {
      const double x = answer_number(r);
      if (std::isnan(x)) return 0;
      *value = x;
      return 3;
    }
    case REQ_EMPTY:
      // A semicolon leaves the question with 2 even when empty answers are allowed. Without
      // ASK_RANGE_EMPTY the other empty answers give 3 and leave *value as it was.
      if (inp_answer.empty_reason == REQ_EMPTY_SEMI) return 2;
      return flags & ASK_RANGE_EMPTY ? REQ_EMPTY : 3;
    default: return r;
  }
}

namespace {

int ask_colour_prompted(const std::string& prompt, int* colour, int allow_special) {
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", *colour);
  req_reset();
  req_set_prompt(prompt.c_str());
  // The two flag words differ in one bit, 256, which is left out while a macro runs unpaused.
  req_set_flags(mac_is_running_unpaused() ? 100 : 356);
  req_set_default_text(shown);
  req_set_check_callback(allow_special ? nullptr : &colour_check);
  const int r = run_request();
  if (r == REQ_INTEGER || r == REQ_REAL) {
    const double x = answer_number(r);
    if (std::isnan(x)) return 0;
    // Clamped while still a double, since converting a number too large for int is undefined. 17.9
    // gives 17; with special colours allowed, 300 becomes 255 and -5 becomes -1, and both then end
    // as 242.
    int v = static_cast<int>(std::clamp(std::trunc(x), -1.0, 255.0));
    if (allow_special && (v < 0 || v >= kColourFirstSpecial)) v = kColourByLayer;
    *colour = v;
    return 3;
  }
  if (r != REQ_EMPTY) return r;
  int chosen = *colour;
  // The chooser writes to a local copy, so leaving it without a choice keeps the caller's colour.
  if (PickColorAtCursor(*colour, &chosen, allow_special) != 3) return 2;
  *colour = chosen;
  return 3;
}

}  // namespace

int ask_colour_index(int* colour, int allow_special) {
  return ask_colour_prompted(req_prompt_shape(text_of(kPromptColour).c_str(), ':'), colour, allow_special);
}

int ask_colour_question(int text_id, int item, int* colour) {
  return ask_colour_prompted(req_prompt_shape(txt_res_field(text_id, item), ':'), colour, 1);
}

void value_prompts_install() { app_seams.req_colour = &ask_colour_question; }

int ask_line_type_index(std::int16_t* line_type) {
  const std::string prompt = text_of(kPromptLineType) + ":";
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", *line_type);
  req_reset();
  req_set_prompt(prompt.c_str());
  req_set_flags(356);
  req_set_default_text(shown);
  const int r = run_request();
  if (r == REQ_INTEGER || r == REQ_REAL) {
    const double x = answer_number(r);
    if (std::isnan(x)) return 0;
    // An index the table does not hold is the continuous line.
    const bool held = x >= 0 && x < 256 && x <= line_type_count() && drafting_state.draft_info;
    *line_type = held ? static_cast<std::int16_t>(x) : 0;
    return 3;
  }
  if (r != REQ_EMPTY) return r;
  int chosen = 0;
  // A missing picker and a cancelled one both give 0 and leave *line_type unchanged.
  if (!value_prompt_seams.line_type_pick || !value_prompt_seams.line_type_pick(*line_type, &chosen)) return 0;
  *line_type = static_cast<std::int16_t>(chosen >= 0 && chosen < 256 ? chosen : 0);
  return 3;
}

int ask_line_width(std::int16_t* width) {
  const std::string prompt = req_prompt_shape(text_of(kPromptWidth).c_str(), ':');
  char shown[32] = "";
  // Widths are stored in tenths, so 25 is offered as 2.5 millimetres. A negative width gets no
  // default text.
  if (*width >= 0) fmt_fixed_c(*width / 10.0, 0, 1, shown, sizeof shown);
  req_reset();
  req_set_prompt(prompt.c_str());
  req_set_flags(REQ_F_REAL | REQ_F_NUMBER);
  if (shown[0]) req_set_default_text(shown);
  req_set_check_callback(&width_check);
  const int r = run_request();
  if (r != REQ_REAL && r != REQ_INTEGER) return r;
  // Millimetres go back to tenths below: 0.14 gives 1.4 and is stored as 1, while the largest
  // accepted width, 25.5, gives 255.
  const double mm = answer_number(r);
  if (std::isnan(mm)) return 0;
  *width = static_cast<std::int16_t>(std::clamp(std::round(mm * 10), 0.0, 255.0));
  return 3;
}

int ask_length_or_factor(double* value, int alternative) {
  const std::int32_t words[] = {kKwAbsolute, kKwFactor, IDLIST_END};
  for (;;) {
    // Read once per round, so the keyword marks, the default, the prompt and the meaning of the
    // number all follow the same mode. A keyword answer changes the mode and starts a new round.
    const bool absolute = ask_length_state.absolute != 0;
    keyword_set_checked(kKwAbsolute, absolute ? 1 : 0);
    keyword_set_checked(kKwFactor, absolute ? 0 : 1);
    std::uint32_t flags = REQ_F_POSITIVE | REQ_F_KEYWORD | REQ_F_NUMBER | REQ_F_REAL;
    std::string shown;
    // Empty answers are allowed only when there is a positive length to keep. In factor mode no
    // default is shown, as the old length is not a factor.
    if (absolute && *value > 0) {
      shown = number_text(*value);
      flags |= REQ_F_COMMA_EMPTY | REQ_F_LINE_EMPTY | REQ_F_SEMI_EMPTY;
    }
    // The alternative prompt changes the wording only; the answer is still read by the current
    // mode.
    const int prompt_id = alternative ? kPromptLengthAlt : absolute ? kPromptLengthAbsolute : kPromptLengthFactor;
    const std::string prompt = req_prompt_shape(text_of(prompt_id).c_str(), ':');
    req_reset();
    req_set_prompt(prompt.c_str());
    req_set_option_list(words);
    req_set_keyword_list(words);
    req_set_flags(flags);
    if (!shown.empty()) req_set_default_text(shown.c_str());
    const int r = run_request();
    if (r == REQ_KEYWORD) {
      if (inp_answer.chosen_id == kKwAbsolute) ask_length_state.absolute = 1;
      else if (inp_answer.chosen_id == kKwFactor) ask_length_state.absolute = 0;
      else return r;
      continue;
    }
    if (r == REQ_REAL || r == REQ_INTEGER) {
      const double x = answer_number(r);
      if (std::isnan(x)) return 0;
      // An old length of 20 with factor 1.5 gives 30. With an old length of 0 the result is -1.5,
      // so callers must be ready for a negative value that carries the factor.
      if (absolute) *value = x;
      else *value = *value > 0 ? *value * x : -x;
      return 3;
    }
    if (r == REQ_EMPTY) return 3;
    return r;
  }
}
