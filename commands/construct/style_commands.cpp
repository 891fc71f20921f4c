/*
 * Sets the text style and font of the current drafting info, by questions at the prompt or through
 * a dialogue. text_style_pick derives its items from the running word in cmd_state.current: the
 * style word walks through seven, the others ask for one. Answers collect in a working copy that
 * is written back at the end, so leaving with an error or a cancel keeps the old style. cmd_font
 * repeats its file question until a font loads, the user leaves or an error ends it.
 */
#include "commands/construct/style_commands.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "input/numtext.h"
#include "macro/cmd_state.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "macro/cmdloop.h"
#include "ui/prompts/fileprompt.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/yesno.h"
#include "ui/styles/text_style_dialog.h"

STYLE_WORD_SEAMS style_word_seams;

namespace {

constexpr std::int32_t kWordFont = 150, kWordStyle = 152, kWordFirst = 153, kWordLast = 159;
constexpr std::int32_t kStyleKwDone = 17002, kStyleKwList = 17603, kStyleEnd = 32767;
// Indexed by item 0 to 6, in the order of the words 153 to 159.
constexpr int kPrompts[7] = {16185, 16186, 16187, 16188, 16189, 16193, 16283};
constexpr int kDialogTitle = 16184, kMsgNotAvailable = 5367;
constexpr int kMsgHeight = 13271, kMsgWidth = 13272, kMsgSlant = 13273;
constexpr double kSlantMax = 45;
constexpr int kPromptFont = 16182;

int refuse(int id) {
  msg_show(id, nullptr, 0);
  return 0;
}
// The size alone is tested, so a negative height passes.
int height_check(double v) { return std::fabs(v) < geo_tolerance ? refuse(kMsgHeight) : 1; }
int width_check(double v) { return std::fabs(v) < 100 * geo_angle_tolerance ? refuse(kMsgWidth) : 1; }
// Both limits are allowed: 45 and -45 pass, 45.1 is refused.
int slant_check(double v) { return v < -kSlantMax || v > kSlantMax ? refuse(kMsgSlant) : 1; }

// By member, not by pointer: the style record is packed, its doubles unaligned.
double style_item_value(const TEXT_STYLE& s, int item) {
  switch (item) {
    case 0: return s.height;
    case 1: return s.width_factor;
    case 2: return s.oblique;
    case 3: return s.spacing;
    default: return s.line_spacing;
  }
}

void set_style_item_value(TEXT_STYLE& s, int item, double v) {
  switch (item) {
    case 0: s.height = v; break;
    case 1: s.width_factor = v; break;
    case 2: s.oblique = v; break;
    case 3: s.spacing = v; break;
    default: s.line_spacing = v; break;
  }
}

// Needs a draft info, which text_style_pick has checked. Style and font are stored together, and
// just for result 3.
int run_dialog(TEXT_STYLE* style) {
  DRAFT_INFO* info = drafting_state.draft_info;
  if (!style_word_seams.text_style_dialog) {
    msg_show(kMsgNotAvailable, nullptr, 0);
    return 2;
  }
  std::int32_t font = info->text_font;
  const int r = style_word_seams.text_style_dialog(kDialogTitle, style, &font);
  if (r == 3) {
    info->text_style = *style;
    info->text_font = font;
  }
  return r;
}

// One numeric item: 3 with the value taken, else the request's result (11
// with an empty answer, its reason in inp_answer.empty_reason).
int ask_number_item(int item, bool first_of_all, bool in_sequence, double* value) {
  static const std::int32_t kFirst[] = {kStyleKwDone, kStyleKwList, kStyleEnd};
  static const std::int32_t kLater[] = {kStyleKwDone, kStyleEnd};
  static constexpr ReqCheckFn kChecks[3] = {&height_check, &width_check, &slant_check};
  std::uint32_t flags = REQ_F_KEYWORD | REQ_F_SEMI_EMPTY | REQ_F_COMMA_EMPTY | REQ_F_NUMBER | REQ_F_REAL;
  // Lets the first question of the walk be answered with the end key, which text_style_pick takes
  // as a wish for the dialogue.
  if (first_of_all) flags |= REQ_F_END_EMPTY;
  const std::int32_t* list = !in_sequence ? nullptr : first_of_all ? kFirst : kLater;
  char shown[TEXT_NUMBER_SIZE];
  num_text_default(*value, 1, shown);
  const std::string prompt = req_prompt_shape(txt_load(kPrompts[item]), ':');
  req_reset();
  req_set_prompt(prompt.c_str());
  req_set_option_list(list);
  req_set_keyword_list(list);
  req_set_flags(flags);
  req_set_default_text(shown);
  req_set_check_callback(item < 3 ? kChecks[item] : nullptr);
  const int r = req_run();
  // Default text and lists are cleared again so that they do not carry over into the next request.
  req_set_default_text("");
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  if (r == REQ_REAL || r == REQ_INTEGER) {
    // A whole number may arrive as REQ_INTEGER and is read by another call. *value changes only
    // when 3 is returned.
    const double x = r == REQ_REAL ? req_answer_number() : req_answer_short();
    if (std::isnan(x)) return 0;
    *value = x;
    return 3;
  }
  return r;
}

}  // namespace

int text_style_pick(std::uint8_t* set_as_current) {
  DRAFT_INFO* info = drafting_state.draft_info;
  if (!info) return 0;
  TEXT_STYLE work = info->text_style;
  const std::int32_t word = cmd_state.current;
  const bool all = word == kWordStyle;
  // Word 155 gives 155 - 153 = 2, the oblique item; word 152 runs items 0 to 6. A word outside the
  // range is refused below, before a prompt is indexed.
  const int first = all ? 0 : static_cast<int>(word - kWordFirst);
  const int last = all ? 6 : first;
  if (first < 0 || first > 6) return 0;
  for (int item = first; item <= last; ++item) {
    const bool first_of_all = all && item == 0;
    int r;
    if (item < 5) {
      double value = style_item_value(work, item);
      r = ask_number_item(item, first_of_all, all, &value);
      if (r == 3) set_style_item_value(work, item, value);
    } else {
      const std::uint8_t bit = item == 5 ? TEXT_STYLE_VERTICAL : TEXT_STYLE_FIXED_PITCH;
      int on = work.flags & bit ? 1 : 0;
      r = req_ask_yes_no(&on, txt_load(kPrompts[item]), 0, 0, 0, nullptr, 0);
      if (r == 3) work.flags = static_cast<std::uint8_t>(on ? work.flags | bit : work.flags & ~bit);
    }
    if (r == 3) continue;
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kStyleKwList) return run_dialog(&work);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kStyleKwDone) break;
    // Empty has three meanings: at the start of the walk it opens the dialogue (end key) or
    // leaves, for a single item it leaves, and later in the walk it keeps the value and goes on.
    if (r == REQ_EMPTY) {
      if (first_of_all) return inp_answer.empty_reason == REQ_EMPTY_END ? run_dialog(&work) : 2;
      if (!all) return 2;
      continue;
    }
    if (r == REQ_DONE) {
      // Done at the first item stores nothing; later it ends the walk and stores what was answered
      // so far.
      if (item == first) return 2;
      break;
    }
    return r;
  }
  info->text_style = work;
  if (set_as_current) *set_as_current = 1;
  return 3;
}

int cmd_font() {
  DRAFT_INFO* info = drafting_state.draft_info;
  if (!info) return 0;
  // Set back to 0 before each return below; a new way out must do the same.
  mac_block_counter(1);
  for (;;) {
    char path[DRAFT_PATH_SIZE];
    std::snprintf(path, sizeof path, "%s", info->font_path);
    // The file prompt marks its own question, on the line and in the dialog's title.
    const std::string prompt = txt_load(kPromptFont);
    int r = 0;
    {
      const FontGlyphsHookScope glyphs;
      r = inp_file_name_prompt_va(path, prompt.c_str(), 0, 1, nullptr, ".shx", nullptr);
    }
    if (r != 3) {
      mac_block_counter(0);
      return r;
    }
    // Stored before loading, so after a failed load the next round offers the same path for
    // correction.
    std::snprintf(info->font_path, sizeof info->font_path, "%s", path);
    int error = 0;
    if (const std::int32_t block = draft_load_file(path, &error)) {
      info->text_font = block;
      // The dimension font follows just while none is set; an existing one is kept.
      if (!info->dim_font) info->dim_font = block;
      mac_block_counter(0);
      return 3;
    }
    // The loader has named the file and what is wrong with it.
    switch (error) {
      // These errors concern the chosen file, so the question is asked again; others end the word
      // with 0.
      case DRAFT_ERR_DATA:
      case DRAFT_ERR_NO_CHARS:
      case DRAFT_ERR_TOO_LARGE:
      case DRAFT_ERR_NOT_FOUND: break;
      default: mac_block_counter(0); return 0;
    }
  }
}

int cmd_style_group() {
  std::uint8_t current = 2;
  return text_style_pick(&current);
}

// Has the parameters with which run_dialog calls the seam, and turns the title number into text.
int text_style_from_dialog(int title, TEXT_STYLE* style, std::int32_t* font) {
  std::uint8_t disabled = 2;
  return text_style_dialog(txt_load(title), style, font, &disabled);
}

void style_words_set_handlers() {
  cmd_set_handler(kWordFont, &cmd_font);
  for (std::int32_t word = kWordStyle; word <= kWordLast; ++word) cmd_set_handler(word, &cmd_style_group);
}
