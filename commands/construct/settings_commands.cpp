/*
 * Command words that read one setting from the user and store it: coordinate entry modes, grid,
 * snap, object snap, decimals, and the dimension and hatch words. A handler serving several words
 * finds out which one was typed from cmd_state.current, so it relies on the command loop having
 * set that first. Questions go through ask_on_off or setting_ask, which fill the shared request
 * state, run it and then take their lists out again; the answer is read from inp_answer or
 * req_answer_number. Settings are written after the answer is accepted, so a cancelled question
 * leaves them as they were. The last function ties the word numbers to the handlers.
 */
#include "commands/construct/settings_commands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/typedval.h"
#include "frame/commands/cmdreg.h"
#include "input/numtext.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"

// The hooks in here may be null; each use below tests its pointer before calling it.
SETTINGS_WORD_SEAMS settings_word_seams;

namespace {

constexpr std::int32_t kSetOn = 17031, kSetOff = 17032, kSetSwitch = 17033, kSetAngle = KW_POLAR;
constexpr std::int32_t kWordRelative = 47, kWordAbsolute = 48, kWordPolar = 60, kWordCartesian = 61, kWordOrtho = 70;
constexpr std::int32_t kWordAcs = 71, kWordGcs = 74;
constexpr std::int32_t kWordSnap = 45, kWordGrid = 46, kWordOsnap = 22, kWordPrecision = 87, kWordDimpar = 176;
constexpr std::int32_t kWordDimFirst = 180, kWordDimLast = 193, kWordHatchFirst = 205, kWordHatchLast = 208;

// The request flags the words ask with: a keyword, where a comma or an empty
// line gives result 10 (the on/off question); a number or a keyword with an
// empty answer allowed; a number alone; a whole number alone; a keyword alone.
constexpr std::uint32_t kSetOnOffFlags = 1424;
constexpr std::uint32_t kSetNumberOrKeyword = 1126;
constexpr std::uint32_t kSetNumberOnly = 102;
constexpr std::uint32_t kSetWholeNumber = 100;
constexpr std::uint32_t kSetKeywordOnly = 1248;

constexpr int kSetPageGrid = 13, kSetPageOsnap = 15;
constexpr int kSetMaxDecimals = 15;

// Returns 3, so the word counts as done although only a message was shown. The name may be null,
// as cmd_dimpar_group passes null when it finds no matching record.
int setting_not_available(const char* what) {
  msg_show(5367, what, 0);
  return 3;
}

int setting_options_page(int page, const char* what) {
  if (!app_seams.options_dialog_run) return setting_not_available(what);
  app_seams.options_dialog_run(page);
  return 3;
}

// Zero passes. The message is shown here, so a caller only has to pass the 0 on.
int setting_not_negative(double value) {
  if (value >= 0) return 1;
  msg_show(13202, nullptr, 0);
  return 0;
}

// Takes degrees in the range 0 <= value < 360: 359.5 passes, 360 gets message 13201, and -5 is
// already refused with 13202 by the call below.
int setting_angle_check(double value) {
  if (!setting_not_negative(value)) return 0;
  if (value < 360) return 1;
  msg_show(13201, nullptr, 0);
  return 0;
}

// Both ends are allowed, 0 and 15. The refusal message carries the upper limit as text, so it
// follows kSetMaxDecimals if that changes.
int setting_decimals_check(double value) {
  if (value >= 0 && value <= kSetMaxDecimals) return 1;
  std::string range;
  value_format_by_unit(range, 7, 0, kSetMaxDecimals);
  msg_show(13001, range.c_str(), 0);
  return 0;
}

// One question: prompt text id, options, keywords, flags, check, default text.
int setting_ask(int prompt, const std::int32_t* options, const std::int32_t* keywords, std::uint32_t flags,
        int (*check)(double), const char* default_text) {
  req_reset();
  req_set_prompt(txt_load(prompt));
  req_set_option_list(options);
  req_set_keyword_list(keywords);
  req_set_flags(flags);
  req_set_check_callback(check);
  // With a null default text nothing is set here and the state left by req_reset stands.
  if (default_text) req_set_default_text(default_text);
  const int r = req_run();
  // The lists and the text live only here.
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  req_set_default_text("");
  return r;
}

// A keyword of the on/off set applied to a value as the on/off question does.
bool setting_apply_on_off(std::int32_t id, std::int32_t* value) {
  // An id outside the three returns false with the value untouched, which lets callers hand the
  // request result back unchanged. Switch turns any nonzero value into 0, and 0 into 1.
  if (id == kSetOn) *value = 1;
  else if (id == kSetOff) *value = 0;
  else if (id == kSetSwitch) *value = !*value;
  else return false;
  return true;
}

bool setting_number_answer(int r) { return r == REQ_REAL || r == REQ_INTEGER; }

// Writes the working field and its remembered twin together, so the two agree after a setting
// word. The fields are passed as member pointers so that one helper serves all the pairs.
void setting_both(std::int32_t INP_POINT_STATE::*working, std::int32_t INP_POINT_STATE::*remembered, std::int32_t v) {
  inp_point_state.*working = v;
  inp_point_state.*remembered = v;
}

}  // namespace

// The value must hold the current state on entry, because the switch keyword inverts it. It
// returns 3 when the value was set; with any other result the value is unchanged.
int ask_on_off(std::int32_t* value) {
  static constexpr std::int32_t kSetWords[] = {kSetOn, kSetOff, kSetSwitch, IDLIST_END};
  req_reset();
  req_set_option_list(kSetWords);
  req_set_keyword_list(kSetWords);
  req_set_flags(kSetOnOffFlags);
  const int r = req_run();
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  if (r == REQ_KEYWORD) {
    if (!setting_apply_on_off(inp_answer.chosen_id, value)) return r;
    return 3;
  }
  // A bare confirmation means on, whatever the state was before.
  if (r == REQ_SECOND || r == REQ_EMPTY) {
    *value = 1;
    return 3;
  }
  if (r == REQ_RETRY) return 2;
  return r;
}

int cmd_relative_group() {
  const std::int32_t word = cmd_state.current;
  if (word >= kWordAcs && word <= kWordGcs) {
    // The four consecutive words 71 to 74 become modes 0 to 3, so their numbers must stay adjacent
    // and in this order.
    setting_both(&INP_POINT_STATE::coord_mode, &INP_POINT_STATE::coord_mode_default, word - kWordAcs);
    return 3;
  }
  const INP_POINT_STATE& s = inp_point_state;
  std::int32_t value = 0;
  switch (word) {
    case kWordRelative: value = s.relative_default; break;
    // Absolute and cartesian are the inverses of relative and polar and have no field of their
    // own. They are inverted on reading and again on storing: with relative_default 1, absolute
    // starts at 0, switch makes it 1, and relative is stored as 0.
    case kWordAbsolute: value = !s.relative_default; break;
    case kWordPolar: value = s.polar_default; break;
    case kWordCartesian: value = !s.polar_default; break;
    case kWordOrtho: value = s.ortho_default; break;
    default: return 0;
  }
  const int r = ask_on_off(&value);
  if (r != 3) return r;
  switch (word) {
    case kWordRelative: setting_both(&INP_POINT_STATE::relative, &INP_POINT_STATE::relative_default, value); break;
    case kWordAbsolute: setting_both(&INP_POINT_STATE::relative, &INP_POINT_STATE::relative_default, !value); break;
    case kWordPolar: setting_both(&INP_POINT_STATE::polar, &INP_POINT_STATE::polar_default, value); break;
    case kWordCartesian: setting_both(&INP_POINT_STATE::polar, &INP_POINT_STATE::polar_default, !value); break;
    default: setting_both(&INP_POINT_STATE::ortho, &INP_POINT_STATE::ortho_default, value); break;
  }
  return 3;
}

int cmd_grid() {
  SNAP_GRID& g = macro_state.snap_grid;
  // Offers just the opposite of the present state, while the keyword list still accepts all three
  // words.
  const std::int32_t options[] = {g.grid_on ? kSetOff : kSetOn, IDLIST_END};
  static constexpr std::int32_t kSetWords[] = {kSetOn, kSetOff, kSetSwitch, IDLIST_END};
  char shown[TEXT_NUMBER_SIZE];
  num_text_auto(g.grid_step, shown);
  const int r = setting_ask(16070, options, kSetWords, kSetNumberOrKeyword, &setting_not_negative, shown);
  if (r == REQ_EMPTY) return setting_options_page(kSetPageGrid, "grid");
  if (r == REQ_KEYWORD) {
    if (!setting_apply_on_off(inp_answer.chosen_id, &g.grid_on)) return r;
  } else if (setting_number_answer(r)) {
    // Typing a step also turns the grid on.
    g.grid_step = req_answer_number();
    g.grid_on = 1;
  } else {
    return r;
  }
  if (settings_word_seams.display_changed) settings_word_seams.display_changed();
  return 3;
}

int cmd_snap() {
  SNAP_GRID& g = macro_state.snap_grid;
  // Works on local copies until both questions are over, so breaking off at the angle question
  // also drops a step already typed.
  std::int32_t on = g.snap_on;
  double linear = g.snap_step[0], angular = g.snap_step[1];
  const std::int32_t options[] = {on ? kSetOff : kSetOn, kSetAngle, IDLIST_END};
  static constexpr std::int32_t kSetWords[] = {kSetOn, kSetOff, kSetSwitch, kSetAngle, IDLIST_END};
  char shown[TEXT_NUMBER_SIZE];
  num_text_auto(linear, shown);
  int r = setting_ask(16071, options, kSetWords, kSetNumberOrKeyword, &setting_not_negative, shown);
  bool angle_asked = false;
  std::uint32_t angle_flags = kSetNumberOnly;
  if (r == REQ_EMPTY) return setting_options_page(kSetPageGrid, "snap");
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kSetAngle) {
    angle_asked = true;
  } else if (r == REQ_KEYWORD) {
    if (!setting_apply_on_off(inp_answer.chosen_id, &on)) return r;
  } else if (setting_number_answer(r)) {
    linear = req_answer_number();
    angle_asked = true;
    // After a typed step the angle question also accepts the angle keyword; when that keyword
    // opened the question, only a number is taken.
    angle_flags = kSetNumberOrKeyword;
  } else {
    return r;
  }
  if (angle_asked) {
    for (;;) {
      static constexpr std::int32_t kSetAngleWord[] = {kSetAngle, IDLIST_END};
      // The angle is stored in radians but shown and typed in degrees: 90 is kept as pi/2.
      num_text_auto(angular * 180 / M_PI, shown);
      r = setting_ask(16072, nullptr, (angle_flags & REQ_F_KEYWORD) ? kSetAngleWord : nullptr, angle_flags, &setting_angle_check, shown);
      if (setting_number_answer(r)) {
        angular = req_answer_number() * M_PI / 180;
        break;
      }
      // An empty answer keeps the old angle and still goes on to store the step.
      if (r == REQ_EMPTY) break;
      if (r == REQ_KEYWORD && inp_answer.chosen_id == kSetAngle) {
        // The keyword asks the same question again, now without the keyword, so it cannot repeat
        // endlessly.
        angle_flags = kSetNumberOnly;
        continue;
      }
      return r;
    }
    // Going through the angle question turns snap on, even if it was off.
    on = 1;
  }
  g.snap_on = on;
  g.snap_step[0] = linear;
  g.snap_step[1] = angular;
  msg_show(on ? 13206 : 13207, nullptr, 1);
  return 3;
}

int cmd_osnap() {
  const std::int32_t* modes = snap_mode_list();
  const int r = setting_ask(15509, modes, modes, kSetKeywordOnly, nullptr, nullptr);
  if (r == REQ_EMPTY) return setting_options_page(kSetPageOsnap, "osnap");
  if (r != REQ_KEYWORD) return r;
  macro_state.osnap_default_mode = inp_answer.chosen_id;
  if (drawing_state_access.snap_mode_set) drawing_state_access.snap_mode_set(macro_state.osnap_default_mode);
  return 3;
}

int cmd_precision() {
  char shown[16];
  std::snprintf(shown, sizeof shown, "%d", static_cast<int>(num_length_decimals));
  const int r = setting_ask(16215, nullptr, nullptr, kSetWholeNumber, &setting_decimals_check, shown);
  if (r == REQ_EMPTY) return 3;
  if (!setting_number_answer(r)) return r;
  // The answer arrives as a double and is rounded to a whole number; the check has held it to 0 to
  // 15, so the narrow type is wide enough.
  num_length_decimals = static_cast<std::int16_t>(std::lround(req_answer_number()));
  return 3;
}

int cmd_dimpar_group() {
  const std::int32_t word = cmd_state.current;
  if (word == kWordDimpar) {
    if (!settings_word_seams.dimension_dialog) return setting_not_available("dimpar");
    return settings_word_seams.dimension_dialog();
  }
  if (!settings_word_seams.dim_hatch_question) {
    const CMD_RECORD* record = cmd_find(word);
    // The name is used only if the record found really carries this word's number.
    return setting_not_available(record && record->number == word ? record->name : nullptr);
  }
  return settings_word_seams.dim_hatch_question(word);
}

void settings_words_set_handlers() {
  for (std::int32_t word : {kWordRelative, kWordAbsolute, kWordPolar, kWordCartesian, kWordOrtho}) cmd_set_handler(word, &cmd_relative_group);
  for (std::int32_t word = kWordAcs; word <= kWordGcs; ++word) cmd_set_handler(word, &cmd_relative_group);
  cmd_set_handler(kWordGrid, &cmd_grid);
  cmd_set_handler(kWordSnap, &cmd_snap);
  cmd_set_handler(kWordOsnap, &cmd_osnap);
  cmd_set_handler(kWordPrecision, &cmd_precision);
  cmd_set_handler(kWordDimpar, &cmd_dimpar_group);
  // Both word ranges include their last number: 180 to 193 here and 205 to 208 below.
  for (std::int32_t word = kWordDimFirst; word <= kWordDimLast; ++word) cmd_set_handler(word, &cmd_dimpar_group);
  for (std::int32_t word = kWordHatchFirst; word <= kWordHatchLast; ++word) cmd_set_handler(word, &cmd_dimpar_group);
}
