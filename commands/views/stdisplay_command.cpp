/*
 * Asks for a display setting by keyword, then for its new value, and stores the answer.
 * cmd_stdisplay looks the word up in the switch table first and falls back to the four numeric
 * values. Every question passes through ask, which fills the shared request state, runs it and
 * clears the lists again. The question helpers return 3 both for a typed value and for Enter, so
 * the command tells the two apart by whether its variable is still NaN.
 */
#include "commands/views/stdisplay_command.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/numtext.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/views/display_switches.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/prompts/value_prompts.h"

namespace {

constexpr std::int32_t kCommand = 1008;
constexpr int kPrompt = 15544, kOptionsPage = 17;
constexpr std::int32_t kSwitchOnWord = 17031, kSwitchOffWord = 17032;
constexpr std::int32_t kAccuracy = 17209, kMargin = 17215, kArrow = 17221, kFactor = 17351;
constexpr int kAccuracyPrompt = 15545, kMarginPrompt = 15552, kArrowPrompt = 15555, kFactorPrompt = 15551;
constexpr int kStateText = 16330;  // + 1 while on
constexpr std::uint32_t kChoiceFlags = 1120, kOnOffFlags = 1024, kRealFlags = 0x10066, kWholeFlags = 100;
constexpr double kMarginPercentMax = 1000, kArrowMax = 255;

struct Switch {
  std::int32_t keyword;
  int which;
  int prompt;
};
// Each row ties a keyword to its display switch and its question text. A keyword added here must
// also go into kDisplayWords, or the first question will not accept it.
constexpr Switch kDisplaySwitches[] = {
    {17203, DSW_A, 15508},  {17222, DSW_B, 15556},  {17262, DSW_C, 15557},  {17084, DSW_D1, 15502},
    {17085, DSW_D2, 15503}, {17086, DSW_D3, 15504}, {17087, DSW_D4, 15505}, {17088, DSW_D5, 15506},
    {17089, DSW_D6, 15507},
};
constexpr std::int32_t kDisplayWords[] = {17203,  17262, 17222, kAccuracy, kMargin, kArrow, kFactor, 17084,
                                   17085,  17086, 17087, 17088,     17089,   IDLIST_END};

// The word lists can be local arrays of the caller, as in switch_question, so the request's
// pointers to them are cleared before returning. The default text is emptied too, so it does not
// carry over into a later question.
int ask(const char* prompt, const std::int32_t* words, const std::int32_t* options, std::uint32_t flags,
        const char* default_text = nullptr, int (*check)(double) = nullptr) {
  req_reset();
  req_set_prompt(prompt);
  req_set_keyword_list(words);
  req_set_option_list(options);
  req_set_flags(flags);
  req_set_check_callback(check);
  if (default_text) req_set_default_text(default_text);
  const int r = req_run();
  req_set_keyword_list(nullptr);
  req_set_option_list(nullptr);
  req_set_default_text("");
  return r;
}

// Both words are accepted, but only the one that would change the state is offered. A switch that
// is on shows text 16331 and offers kSwitchOffWord. Any result other than a keyword leaves the
// switch alone.
int switch_question(const Switch& s) {
  const std::int32_t value = display_switch(s.which);
  std::string prompt = txt_load(s.prompt);
  prompt += ' ';
  prompt += txt_load(kStateText + (value ? 1 : 0));
  const std::int32_t answers[] = {kSwitchOnWord, kSwitchOffWord, IDLIST_END};
  const std::int32_t offered[] = {value ? kSwitchOffWord : kSwitchOnWord, IDLIST_END};
  const int r = ask(prompt.c_str(), answers, offered, kOnOffFlags);
  if (r != REQ_KEYWORD) return r;
  display_switch_set(s.which, inp_answer.chosen_id == kSwitchOnWord ? 1 : 0);
  return 3;
}

bool number_answer(int r) { return r == REQ_REAL || r == REQ_INTEGER; }

// A whole number in 0..max with the current value shown; Enter keeps it.
int whole_question(int prompt, double current, double max, double* typed) {
  // The range must be set before the question runs, because the check callback tests against it.
  ask_number_set_range(0, max);
  const std::string shown = std::to_string(std::lround(current));
  const int r = ask(txt_load(prompt), nullptr, nullptr, kWholeFlags, shown.c_str(), &ask_number_range_check);
  if (number_answer(r)) *typed = std::trunc(req_answer_number());
  return number_answer(r) || r == REQ_EMPTY ? 3 : r;
}

// On Enter *typed is left untouched although the result is 3, so the caller must preset it to
// something recognisable.
int real_question(int prompt, double current, double* typed, std::uint32_t flags = kRealFlags) {
  char text[TEXT_NUMBER_SIZE];
  const int r = ask(txt_load(prompt), nullptr, nullptr, flags, num_text_auto(current, text));
  if (number_answer(r)) *typed = req_answer_number();
  return number_answer(r) || r == REQ_EMPTY ? 3 : r;
}

}  // namespace

int cmd_stdisplay() {
  const int r = ask(txt_load(kPrompt), kDisplayWords, kDisplayWords, kChoiceFlags);
  if (r == REQ_EMPTY) return RunOptionsDialog(0, kOptionsPage) ? 3 : 0;
  if (r != REQ_KEYWORD) return r;
  const std::int32_t word = inp_answer.chosen_id;
  for (const Switch& s : kDisplaySwitches)
    if (s.keyword == word) return switch_question(s);
  // NaN marks "nothing typed". Zero would not do, since it is a valid answer for the margin and
  // the arrow size.
  double v = NAN;
  int result = 0;
  switch (word) {
    case kAccuracy:
      result = real_question(kAccuracyPrompt, display_accuracy(), &v);
      if (result == 3 && !std::isnan(v)) display_accuracy_set(v);
      return result;
    case kMargin:
      // Shown and typed in percent, kept as a fraction: a stored 0.12 is offered as 12, and a
      // typed 25 is stored as 0.25.
      result = whole_question(kMarginPrompt, display_zoom_margin() * 100, kMarginPercentMax, &v);
      if (result == 3 && !std::isnan(v)) display_zoom_margin_set(v / 100);
      return result;
    case kArrow:
      result = whole_question(kArrowPrompt, display_arrow_size(), kArrowMax, &v);
      if (result == 3 && !std::isnan(v)) display_arrow_size_set(static_cast<std::uint8_t>(static_cast<int>(v) & 0xFF));
      return result;
    case kFactor: {
      const double old = display_graphics_factor();
      // A distance: its magnitude is taken.
      result = real_question(kFactorPrompt, old, &v, kRealFlags & ~REQ_F_POSITIVE);
      // A typed -2.5 is stored as 2.5. When the result lies within 1e-6 of the old factor, nothing
      // is set and the title is not marked as modified.
      if (result == 3 && !std::isnan(v) && std::fabs(old - std::fabs(v)) > 1e-6) {
        display_graphics_factor_set(std::fabs(v));
        title_mark_modified(1);
      }
      return result;
    }
    default: return 0;
  }
}

void stdisplay_set_handler() { cmd_set_handler(kCommand, &cmd_stdisplay); }
