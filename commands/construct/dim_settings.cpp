/*
 * Asks for and stores the dimension and hatch settings of the drawing. A command number enters at
 * dimset_cmd, which goes to a special question or to a table-driven one that shows the current
 * value, checks the answer against its range and stores it. The dialog works on a DIMSET_EDIT copy
 * instead: dimset_fill loads it, dim_field_commit checks typed fields and dimset_store writes it
 * back. Both ways share the drawing's draft settings, which must exist before a question runs, and
 * both mark the drawing modified when a value has really changed.
 */
#include "commands/construct/dim_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/construct/hatch/hatch_command.h"
#include "commands/construct/settings_commands.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "macro/cmdloop.h"
#include "macro/eval.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "ui/prompts/text_block_prompt.h"
#include "ui/prompts/value_prompts.h"

// Links to functions set from elsewhere; an entry may be null, so it is tested before it is
// called.
DIMSET_SEAMS dimset_seams;

namespace {

// A whole-number answer holds a 16-bit value, a real one a double.
double answer_value(int r) { return r == REQ_INTEGER ? req_answer_short() : req_answer_number(); }

constexpr std::int32_t kArrows = 180, kPlace = 181, kGeneral = 182, kView = 183, kTextCoeff = 184, kTextPrec = 185,
                       kDefArrow = 186, kAngFormat = 187, kLineFlags = 188, kText = 189, kExtIn = 190,
                       kExtOut = 191, kArrLen = 192, kArrExt = 193, kHatchCoeff = 205, kHatchAngle = 206,
                       kHatchUnits = 207, kHatchType = 208;
constexpr std::int32_t kAuto = 17117, kCentre = 17589, kBefore = 17587, kAfter = 17588;
constexpr int kPromptList = 16250, kPromptView = 15828, kPromptHatch = 15817, kPromptHatchType = 16255;
constexpr int kMsgRange = 13335, kPromptTemplate = 38550;
constexpr std::uint32_t kFlagsValue = 230, kFlagsFirstArrow = 1252, kFlagsSecondArrow = 228, kFlagsPlace = 1248;
constexpr double kPi = 3.14159265358979323846;

// Null until the drawing has draft settings. dimset_cmd makes sure they exist, and the helpers
// below it rely on that and do not test again.
DRAFT_SETTINGS* settings() { return drafting_state.draft_settings; }

std::string number_text(double v) {
  char out[TEXT_NUMBER_SIZE];
  return text_format_number_trim(v, 0, 6, 1, 0, out);
}

// One question with the default text; the lists live only for the question.
int ask(const char* prompt, const std::int32_t* keywords, std::uint32_t flags, const std::string& shown) {
  // The request is shared state, so it is reset first. The keyword lists and the default text are
  // taken out afterwards, so that they do not reach the next question.
  req_reset();
  req_set_prompt(prompt);
  req_set_option_list(keywords);
  req_set_keyword_list(keywords);
  req_set_flags(flags);
  req_set_default_text(shown.c_str());
  const int r = req_run();
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  req_set_default_text("");
  return r;
}

bool is_number(int r) { return r == REQ_REAL || r == REQ_INTEGER; }

// The range refused: 13335 with the range in words; the word answers 0.
int out_of_range(const std::string& range) {
  msg_show(kMsgRange, range.c_str(), 0);
  return 0;
}

void mark_changed() { title_mark_modified(1); }

// A double setting: its prompt, where it lives, its range.
struct VALUE_WORD {
  std::int32_t number;
  double lo, hi;  // accepted: lo < v (lo_open) or lo <= v, v <= hi
  bool lo_open;
};

constexpr double kAny = 1e300;
// A bound of 1e300 stands for no limit. The open lower bounds shut out zero where a scale or a
// length must be positive, while the text coefficient accepts both of its ends, 0.1 and 1.
constexpr VALUE_WORD kValueWords[] = {
    {kGeneral, 0, kAny, true},      {kView, 0, kAny, true},        {kTextCoeff, 0.1, 1, false},
    {kTextPrec, 1e-8, kAny, true},  {kDefArrow, 0, 255, false},    {kAngFormat, 0, 3, false},
    {kLineFlags, 0, 7, false},      {kExtIn, -kAny, kAny, false},  {kExtOut, -kAny, kAny, false},
    {kArrLen, 0, kAny, true},       {kArrExt, 0, kAny, true},      {kHatchCoeff, -kAny, kAny, false},
    {kHatchAngle, -kAny, kAny, false}, {kHatchUnits, -kAny, kAny, false}, {kHatchType, 0, 32767, false},
};

// The accepted values in words: "(от lo до hi)" or "(больше lo)".
std::string range_of(const VALUE_WORD& w) { return w.hi >= kAny ? range_words_above(w.lo) : range_words(w.lo, w.hi); }

// Null for a number without a row, which dimset_cmd turns into the answer 2.
const VALUE_WORD* value_word(std::int32_t number) {
  for (const VALUE_WORD& w : kValueWords)
    if (w.number == number) return &w;
  return nullptr;
}

std::string prompt_of(std::int32_t number) {
  switch (number) {
    case kGeneral: return txt_res_field(kPromptList, 8);
    case kView: return txt_res_field(kPromptView, 1);
    case kTextCoeff: return txt_res_field(kPromptList, 9);
    case kTextPrec: return txt_res_field(kPromptList, 10);
    case kDefArrow: return txt_res_field(kPromptList, 11);
    case kAngFormat: return txt_res_field(kPromptList, 12);
    case kLineFlags: return txt_res_field(kPromptList, 13);
    case kExtIn: return txt_res_field(kPromptList, 4);
    case kExtOut: return txt_res_field(kPromptList, 5);
    case kArrLen: return txt_res_field(kPromptList, 6);
    case kArrExt: return txt_res_field(kPromptList, 7);
    case kHatchCoeff: return txt_res_field(kPromptList, 14);
    case kHatchAngle: return txt_res_field(kPromptHatch, 0);
    case kHatchUnits: return txt_res_field(kPromptHatch, 1);
    case kHatchType: return txt_load(kPromptHatchType);
    default: return "";
  }
}

// The records are packed: their doubles are read and written by value.
double style_value(const DIM_TEXT_STYLE& st, bool coeff) { return coeff ? st.tolerance_scale : st.step; }

// The four values of the text styles as one: their common value, or none
// when any differs from the first.
bool common_of_four(const DRAFT_SETTINGS& s, bool coeff, double* out) {
  // Compared with a tolerance. With 0.7, 0.7, 0.7 and 0.5 there is no common value, and the
  // question is then asked with an empty default text.
  const double first = style_value(s.dim_styles[0], coeff);
  for (const DIM_TEXT_STYLE& st : s.dim_styles)
    if (std::fabs(style_value(st, coeff) - first) > geo_angle_tolerance) return false;
  *out = first;
  return true;
}

// The value a word shows; false when it shows none.
bool current_of(std::int32_t number, double* v) {
  const DRAFT_SETTINGS& s = *settings();
  switch (number) {
    case kGeneral: *v = s.size_factor; return true;
    case kView: *v = s.dim_factor; return true;
    case kTextCoeff: return common_of_four(s, true, v);
    case kTextPrec: return common_of_four(s, false, v);
    case kDefArrow: *v = s.default_arrow_kind; return true;
    // Just the low three bits are the user's value; store keeps the other bits of the byte.
    case kAngFormat: *v = s.dim_styles[DIM_KIND_ANGULAR].format & 7; return true;
    case kLineFlags: *v = s.dim.flags & 7; return true;
    case kExtIn: *v = s.dim.ext_gap; return true;
    case kExtOut: *v = s.dim.ext_overshoot; return true;
    case kArrLen: *v = s.dim.arrow_size; return true;
    case kArrExt: *v = s.dim.arrow_gap; return true;
    case kHatchCoeff: *v = hatch_style.scale; return true;
    // The angle is held in radians and shown in degrees: a stored pi / 4 shows as 45.
    case kHatchAngle: *v = hatch_style.angle * 180 / kPi; return true;
    case kHatchUnits: *v = hatch_style.scale_mode; return true;
    case kHatchType: *v = hatch_style.pattern; return true;
    default: return false;
  }
}

// Stores the value; true when it differs from what was there (the general
// scale by more than the angle tolerance).
bool store(std::int32_t number, double v) {
  // Stays 0 when the four text styles differ, which is why their case below makes its own
  // comparison.
  double before = 0;
  current_of(number, &before);
  DRAFT_SETTINGS& s = *settings();
  switch (number) {
    case kGeneral: {
      // The new factor has to be in place before the texts are refitted, and the refit is skipped
      // when the change is within tolerance.
      s.size_factor = v;
      const bool changed = std::fabs(before - v) > geo_angle_tolerance;
      if (changed) draft_texts_refit(&scene_state.scene_objects);
      return changed;
    }
    case kView: s.dim_factor = v; break;
    case kTextCoeff:
    case kTextPrec: {
      bool differs = false;
      // The one answer goes to all four styles, and it counts as a change if at least one of them
      // held something else.
      for (DIM_TEXT_STYLE& st : s.dim_styles) {
        differs = differs || style_value(st, number == kTextCoeff) != v;
        if (number == kTextCoeff) st.tolerance_scale = v;
        else st.step = v;
      }
      return differs;
    }
    case kDefArrow: s.default_arrow_kind = static_cast<std::uint8_t>(v); break;
    case kAngFormat: {
      const int f = s.dim_styles[DIM_KIND_ANGULAR].format;
      // Replaces the low three bits and leaves the rest: 43 with the answer 1 becomes 40 | 1 = 41.
      // The range 0 to 7 or less, checked by value_question, keeps the answer from spilling into
      // the higher bits.
      s.dim_styles[DIM_KIND_ANGULAR].format = static_cast<std::uint8_t>((f & ~7) | static_cast<int>(v));
      break;
    }
    case kLineFlags: s.dim.flags = static_cast<std::uint16_t>((s.dim.flags & ~7) | static_cast<int>(v)); break;
    case kExtIn: s.dim.ext_gap = v; break;
    case kExtOut: s.dim.ext_overshoot = v; break;
    case kArrLen: s.dim.arrow_size = v; break;
    case kArrExt: s.dim.arrow_gap = v; break;
    case kHatchCoeff: hatch_style.scale = v; break;
    // The old value came from current_of in degrees, so it is turned back into radians for the
    // comparison.
    case kHatchAngle: hatch_style.angle = v * kPi / 180; return hatch_style.angle != before * kPi / 180;
    // Reduced to 0 or 1 before the comparison at the end, so answering 5 when 1 is stored is no
    // change.
    case kHatchUnits: v = v != 0 ? 1 : 0, hatch_style.scale_mode = static_cast<std::uint8_t>(v); break;
    case kHatchType: hatch_style.pattern = static_cast<std::uint16_t>(v); break;
    default: return false;
  }
  return before != v;
}

// Asks for one table value. An empty answer keeps the current one and counts as done (3), a result
// that is not a number goes back to the caller, and a value out of range gives the message and 0
// with nothing stored.
int value_question(const VALUE_WORD& w) {
  double current = 0;
  const std::string shown = current_of(w.number, &current) ? number_text(current) : std::string();
  const int r = ask(prompt_of(w.number).c_str(), nullptr, kFlagsValue, shown);
  if (r == REQ_EMPTY) return 3;
  if (!is_number(r)) return r;
  const double v = answer_value(r);
  const bool whole = w.number == kDefArrow || w.number == kAngFormat || w.number == kLineFlags ||
                     w.number == kHatchType;
  // The test for a finite value comes first because NaN would pass the comparisons with the
  // bounds. The settings kept as whole numbers also refuse fractions: 2.5 is turned down for the
  // default arrow, though it lies within 0 to 255.
  if (!std::isfinite(v) || (w.lo_open ? v <= w.lo : v < w.lo) || v > w.hi || (whole && v != std::trunc(v)))
    return out_of_range(range_of(w));
  if (store(w.number, v)) mark_changed();
  return 3;
}

// Asks for the two arrow kinds in turn and stores nothing until both answers are in and within
// range, so breaking off at the second question leaves the first arrow as it was. The keyword at
// the first question switches to automatic arrows and skips the second.
int arrows_question() {
  DRAFT_SETTINGS& s = *settings();
  static const std::int32_t kWords[] = {kAuto, IDLIST_END};
  // Kind and side travel as one signed number, with a minus for the out flag: kind 3 with
  // DIM_FLAG_OUT1 set is shown as -3. The answer is split the same way below.
  int codes[2] = {s.dim.arrow_kind[0] * (s.dim.flags & DIM_FLAG_OUT1 ? -1 : 1),
                  s.dim.arrow_kind[1] * (s.dim.flags & DIM_FLAG_OUT2 ? -1 : 1)};
  const KEYWORD_RECORD* k = keyword_find(kAuto);
  const std::string first_shown =
      s.dim.flags & DIM_FLAG_AUTO_ARROWS ? std::string(k && k->prompt ? k->prompt : "") : std::to_string(codes[0]);
  int r = ask(txt_res_field(kPromptList, 1), kWords, kFlagsFirstArrow, first_shown);
  if (r == REQ_KEYWORD) {
    if (!(s.dim.flags & DIM_FLAG_AUTO_ARROWS)) mark_changed();
    s.dim.flags |= DIM_FLAG_AUTO_ARROWS;
    return 3;
  }
  if (is_number(r)) codes[0] = static_cast<int>(answer_value(r));
  else if (r != REQ_EMPTY) return r;
  r = ask(txt_res_field(kPromptList, 2), nullptr, kFlagsSecondArrow, std::to_string(codes[1]));
  if (is_number(r)) codes[1] = static_cast<int>(answer_value(r));
  else if (r != REQ_EMPTY) return r;
  // The size of a code has to fit the one byte that holds the kind.
  if (std::abs(codes[0]) > 255 || std::abs(codes[1]) > 255) return out_of_range(range_words(-255, 255));
  const DIM_DEFAULTS before = s.dim;
  s.dim.arrow_kind[0] = static_cast<std::uint8_t>(std::abs(codes[0]));
  s.dim.arrow_kind[1] = static_cast<std::uint8_t>(std::abs(codes[1]));
  // The three arrow flags are rebuilt from the answers and the other flags of the word are kept.
  std::uint16_t f = s.dim.flags & ~(DIM_FLAG_OUT1 | DIM_FLAG_OUT2 | DIM_FLAG_AUTO_ARROWS);
  if (codes[0] < 0) f |= DIM_FLAG_OUT1;
  if (codes[1] < 0) f |= DIM_FLAG_OUT2;
  s.dim.flags = f;
  if (before.arrow_kind[0] != s.dim.arrow_kind[0] || before.arrow_kind[1] != s.dim.arrow_kind[1] ||
      before.flags != s.dim.flags)
    mark_changed();
  return 3;
}

// Asks for the text placement by keyword, offering the current one as the default. An empty answer
// changes nothing and still answers 3.
int placement_question() {
  DRAFT_SETTINGS& s = *settings();
  static const std::int32_t kWords[] = {kAuto, kCentre, kBefore, kAfter, IDLIST_END};
  // The automatic flag outranks the stored placement, and a placement other than 1 or 2 is shown
  // as the centre.
  const std::int32_t current = s.dim.flags & DIM_FLAG_AUTO_TEXT ? kAuto
                               : s.dim.placement == 1           ? kBefore
                               : s.dim.placement == 2           ? kAfter
                                                                : kCentre;
  const KEYWORD_RECORD* k = keyword_find(current);
  const int r = ask(txt_res_field(kPromptList, 3), kWords, kFlagsPlace, k && k->keyword ? k->keyword : "");
  if (r != REQ_KEYWORD) return r == REQ_EMPTY ? 3 : r;
  // A copy from before the change, so that choosing the current placement again does not mark the
  // drawing modified.
  const DIM_DEFAULTS before = s.dim;
  switch (inp_answer.chosen_id) {
    case kAuto: s.dim.flags |= DIM_FLAG_AUTO_TEXT, s.dim.placement = 0; break;
    case kCentre: s.dim.flags &= ~DIM_FLAG_AUTO_TEXT, s.dim.placement = 0; break;
    case kBefore: s.dim.flags &= ~DIM_FLAG_AUTO_TEXT, s.dim.placement = 1; break;
    case kAfter: s.dim.flags &= ~DIM_FLAG_AUTO_TEXT, s.dim.placement = 2; break;
    default: return 2;
  }
  if (before.flags != s.dim.flags || before.placement != s.dim.placement) mark_changed();
  return 3;
}

// The dimension text slots: the settings keep four, each slot's block being
// both templates[k] and the style's template, with one use between them.
int text_slot_question() {
  const int r = ask(txt_res_field(kPromptHatch, 2), nullptr, kFlagsValue, "");
  if (r == REQ_EMPTY) return 2;
  if (!is_number(r)) return r;
  const double v = answer_value(r);
  // Written as a negated test so that NaN, which fails both comparisons, is refused too.
  if (!(v >= 0 && v <= 3) || v != std::trunc(v)) return out_of_range(range_words(0, 3));
  const int slot = static_cast<int>(v);
  DRAFT_SETTINGS& s = *settings();
  // Read bounded by the stored length, then made whole again in its form.
  const std::vector<std::string> old_lines = draft_text_lines(s.templates[slot]);
  // Kept in a variable because the prompt receives a pointer into it, which must stay valid while
  // the prompt runs. An empty slot passes null instead.
  const std::vector<char> start = text_block_from_lines(old_lines);
  char* text = nullptr;
  int length = 0;
  const int t = inp_text_block(txt_load(kPromptTemplate), old_lines.empty() ? nullptr : start.data(), &text, &length, 0);
  if (t == REQ_EMPTY) return 2;
  if (t != 3) return t;
  // The new block is made before the old one is released, so a failure here leaves the slot with
  // its old text. The text buffer from the prompt is ours to free, whether or not the block was
  // made.
  const std::int32_t block = draft_set_block(DRAFT_LIST_TEXTS, text, length);
  std::free(text);
  if (block <= 0) return 0;
  // Released once, since the slot and its style share a single use of the block. Both fields must
  // then get the new number, or one would go on naming the released block.
  draft_text_release(s.templates[slot]);
  s.templates[slot] = block;
  s.dim_styles[slot].text_template = block;
  mark_changed();
  return 3;
}

}  // namespace

// Entry for the setting words. It creates the draft settings if the drawing has none and answers 0
// when that fails; a number that no question handles gives 2.
int dimset_cmd(std::int32_t number) {
  if (!settings() && !draft_info_create()) return 0;
  if (number == kArrows) return arrows_question();
  if (number == kPlace) return placement_question();
  if (number == kText) return text_slot_question();
  if (const VALUE_WORD* w = value_word(number)) return value_question(*w);
  return 2;
}

// Rounds a scale to the nearest of a fixed series, going to the larger one on a tie: 3.25 lies
// midway between 2.5 and 4 and gives 4. Zero, negative values and NaN come back unchanged.
double scale_round_standard(double f) {
  if (!(f > 0)) return f;
  // Reductions use the same series through the reciprocal: 0.3 becomes 3.33, which rounds to 4 and
  // gives 0.25.
  if (f < 1) return 1 / scale_round_standard(1 / f);
  static const double kSeries[] = {1, 2, 2.5, 4, 5, 10, 15, 20, 25, 40, 50, 75, 100};
  // Above 100 the steps are whole hundreds, up to 3200000: 149 gives 100 and 150 gives 200.
  if (f > 100) return std::fmin(3200000, std::floor(f / 100 + 0.5) * 100);
  double lower = 1;
  for (double upper : kSeries) {
    if (f <= upper) return f - lower < upper - f ? lower : upper;
    lower = upper;
  }
  return 100;
}

// Divides the longer side of the frame by 297, whichever way the frame lies: 420 by 594 gives 2.
// When both sides are below the tolerance it answers 0 and leaves the scale untouched.
int scale_from_frame_extent(double dx, double dy, int round, double* scale) {
  dx = std::fabs(dx), dy = std::fabs(dy);
  if (dx < geo_tolerance && dy < geo_tolerance) return 0;
  const double f = std::fmax(dx, dy) / 297;
  *scale = round ? scale_round_standard(f) : f;
  return 1;
}

// Splits the view scale into two fields whose quotient b / a gives it back, with neither above 1:
// 2 becomes 0.5 and 1, and 0.5 becomes 1 and 0.5.
void dimset_pair_of_view_scale(double s, double* a, double* b) {
  if (s > 1) *a = 1 / s, *b = 1;
  else *a = 1, *b = s;
}

// Here the quotient is c / d and neither part is below 1: 2 becomes 2 and 1, and 0.25 becomes 1
// and 4. The scale must be above zero.
void dimset_pair_of_general_scale(double g, double* c, double* d) {
  if (g > 1) *c = g, *d = 1;
  else *c = 1, *d = 1 / g;
}

// Loads the edit record in field order, so values[0] belongs to field 1001 and values[7] to 1008.
// If the settings cannot be created, the record keeps its initial values.
void dimset_fill(DIMSET_EDIT* e) {
  *e = DIMSET_EDIT{};
  if (!settings() && !draft_info_create()) return;
  const DRAFT_SETTINGS& s = *settings();
  dimset_pair_of_view_scale(s.dim_factor, &e->values[0], &e->values[1]);
  dimset_pair_of_general_scale(s.size_factor, &e->values[2], &e->values[3]);
  e->values[4] = s.dim.ext_overshoot;
  e->values[5] = s.dim.ext_gap;
  e->values[6] = s.dim.arrow_size;
  e->values[7] = s.dim.arrow_gap;
  e->arrow_style = s.default_arrow_kind;
  e->placement = s.dim.placement;
  e->flags = s.dim.flags;
  e->display_switch = dimset_seams.display_switch_get ? static_cast<std::uint8_t>(dimset_seams.display_switch_get()) : 0;
}

// Writes the edit record back and answers 1 if something changed. Numbers within tolerance of the
// stored ones are left alone, so the rounding from splitting a scale into a pair and dividing it
// again does not count as a change.
int dimset_store(const DIMSET_EDIT& e) {
  if (!settings()) return 0;
  DRAFT_SETTINGS& s = *settings();
  bool changed = false;
  // By value: the record is packed.
  auto take = [&](double now, double v, auto put) {
    if (std::fabs(now - v) <= geo_angle_tolerance) return;
    put(v);
    changed = true;
  };
  // A zero divisor skips the scale and leaves the stored one in place.
  if (e.values[0] != 0) take(s.dim_factor, e.values[1] / e.values[0], [&](double v) { s.dim_factor = v; });
  if (e.values[3] != 0)
    take(s.size_factor, e.values[2] / e.values[3], [&](double v) {
      // Stored first, then the texts are refitted, as in the command's own path through store.
      s.size_factor = v;
      draft_texts_refit(&scene_state.scene_objects);
    });
  take(s.dim.ext_overshoot, e.values[4], [&](double v) { s.dim.ext_overshoot = v; });
  take(s.dim.ext_gap, e.values[5], [&](double v) { s.dim.ext_gap = v; });
  take(s.dim.arrow_size, e.values[6], [&](double v) { s.dim.arrow_size = v; });
  take(s.dim.arrow_gap, e.values[7], [&](double v) { s.dim.arrow_gap = v; });
  // Compared before the three assignments below, which would otherwise hide the difference.
  if (s.default_arrow_kind != e.arrow_style || s.dim.flags != e.flags || s.dim.placement != e.placement) changed = true;
  s.default_arrow_kind = e.arrow_style;
  s.dim.flags = e.flags;
  s.dim.placement = e.placement;
  if (changed) mark_changed();
  return changed ? 1 : 0;
}

// Takes the text of one dialog field into the record. Empty text, text that does not evaluate to a
// finite number and a value below the field's minimum answer 0 and leave the old value, but the
// modified mark is cleared either way.
int dim_field_commit(DIMSET_EDIT* e, int field, const char* text) {
  if (field < 1001 || field > 1008) return 0;
  const int i = field - 1001;
  e->modified[i] = 0;
  char trimmed[28];
  // Text beyond 27 characters is cut off before it is evaluated.
  std::snprintf(trimmed, sizeof trimmed, "%s", text ? text : "");
  text_trim(trimmed);
  double v = 0;
  if (!trimmed[0] || !mac_eval_number(trimmed, &v, 1) || !std::isfinite(v)) return 0;
  // The first four fields are the scale pairs, whose parts serve as divisors, so they must not
  // drop below the angle tolerance. Field 1007, the arrow length, must be at least 1, and the rest
  // at least 0.
  const double least = i < 4 ? geo_angle_tolerance : i == 6 ? 1.0 : 0.0;
  if (v < least) return 0;
  e->values[i] = v;
  e->changed = 1;
  return 1;
}

// Reads a setting by variable number and answers 0 for an unknown one. Numbers 71 and 72 need the
// draft settings and also answer 0 without them; 71 reports the first text style alone, even when
// the four differ. Number 75 is the hatch angle in degrees and needs no draft settings.
int dimset_sysvar(int variable, double* value) {
  const DRAFT_SETTINGS* s = settings();
  switch (variable) {
    case 71:
      if (!s) return 0;
      *value = s->dim_styles[0].tolerance_scale;
      return 1;
    case 72:
      if (!s) return 0;
      *value = s->size_factor;
      return 1;
    case 75: *value = hatch_style.angle * 180 / kPi; return 1;
    default: return 0;
  }
}

// Must run before the setting words are used, since it links them to the questions here and to the
// dialog.
void dim_settings_install() {
  settings_word_seams.dim_hatch_question = &dimset_cmd;
  settings_word_seams.dimension_dialog = &dim_setting_run;
}
