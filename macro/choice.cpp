/*
 * Lets a macro offer its user a choice and stores the chosen number, counted from 1, as the output
 * value. Each menu first collects its item texts through requests, along with settings such as a
 * default, until the list is ended, then shows them as numbered options, a list dialog or a button
 * box. The menus return 3 once the number is stored, 2 when no items were given and 0 on failure;
 * two of them also pass other request results on. Closing a dialog without a choice still counts
 * as an answer and stores 0.
 */
#include "macro/choice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmdloop.h"
#include "macro/macro_state.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"

namespace {

constexpr std::int32_t kOptionFirst = 17626;  // the numbered options "1".."24"
// The smaller limit equals the number of option ids from kOptionFirst on, since each item of the
// numbered menu takes one id; the button box shares it.
constexpr int kFewItems = 24, kManyItems = 10000;
constexpr std::int32_t kVertical = 17026, kSound = 17286, kIcon = 17942, kDefault = 17578, kText = 17583;
constexpr std::int32_t kLeft = 17587, kRight = 17588, kCenter = 17589;
constexpr std::int32_t kCaptionOk = 17935, kCaptionCancel = 17936;

// Text lists freed on every way out.
struct Lists {
  // Zeroed at the start, because the destructor frees all three, including those not asked for or
  // not reached after a failed init.
  TXT_LIST items{}, second{}, extra{};
  bool made = false;
  Lists(bool with_second, bool with_extra) {
    // Stops at the first init that fails; the message is then already shown, so callers only test
    // made and return.
    made = txtlist_init(&items, 0) && (!with_second || txtlist_init(&second, 0)) &&
           (!with_extra || txtlist_init(&extra, 0));
    if (!made) msg_show(13012, nullptr, 0);
  }
  ~Lists() {
    txtlist_free(&items);
    txtlist_free(&second);
    txtlist_free(&extra);
  }
};

// List lines are numbered from 1, so line n ends up at index n - 1.
std::vector<std::string> lines_of(const TXT_LIST* list) {
  std::vector<std::string> out;
  char text[TXTLIST_LINE_MAX + 1];
  for (std::int32_t n = 1; n <= txtlist_count(list); ++n) {
    txtlist_get(list, n, text);
    out.push_back(text);
  }
  return out;
}

bool add(TXT_LIST* list, const char* text) {
  if (txtlist_add(list, text)) return true;
  msg_show(13012, nullptr, 0);
  return false;
}

int store_choice(int number) {
  const double x = number;
  return mac_store_output_value(MAC_NUMBER, &x) ? 3 : 0;
}

// A small whole number, checked; the request's result (7 with *out).
int ask_short(const char* prompt, int (*check)(double), std::int16_t* out) {
  req_reset();
  req_set_prompt(prompt);
  req_set_flags(REQ_F_REAL | REQ_F_NUMBER);
  req_set_check_callback(check);
  const int r = req_run();
  if (r == REQ_REAL) *out = static_cast<std::int16_t>(req_answer_number());
  return r;
}

// Accepts any number, because the default may be given before the items are known; one that
// matches no item is ignored when the menu is shown.
int check_default(double) { return 1; }

// Zero passes whatever the lower limit is: a low of 1 allows 0 and 1 to 4, a low of -1 allows -1
// to 4. The field picks the refusal text.
int range_check(double value, double low, int field) {
  if (value == 0 || (value >= low && value <= 4)) return 1;
  const char* text = txt_res_field(16712, field);
  msg_show(13001, text ? text : "", 0);
  return 0;
}

// The extra texts until the list ends; the alignment keywords set the flag.
int read_extra(TXT_LIST* extra, ALT_SETTINGS* s) {
  // REQ_DONE ends only the extra texts; alt_read_items then goes on asking for items. Of several
  // alignment keywords the last one counts.
  const std::int32_t keys[] = {kLeft, kRight, kCenter, KW_DONE, IDLIST_END};
  for (;;) {
    const int r = req_ask(keys, keys, txt_load(16151), REQ_F_STRING | REQ_F_EMPTY_STRING | REQ_F_KEYWORD);
    if (r == REQ_DONE) return 1;
    if (r == REQ_STRING) {
      if (!add(extra, req_answer_text())) return 0;
    } else if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      s->flag = static_cast<std::int16_t>(id == kLeft ? 0 : id == kRight ? 2 : 1);
    } else {
      return 0;
    }
  }
}

// Puts the items into the texts of the numbered options; cleared by the destructor.
struct NumberedOptions {
  // The ids whose texts were replaced, closed by IDLIST_END so that the array can be passed
  // directly as an option list. The items must not outnumber the option ids, which the reading
  // limit of 24 ensures.
  std::vector<std::int32_t> ids;
  explicit NumberedOptions(const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::int32_t id = kOptionFirst + static_cast<std::int32_t>(i);
      keyword_set_text(id, items[i].empty() ? " " : items[i].c_str(), 0, 0, 0);
      ids.push_back(id);
    }
    ids.push_back(IDLIST_END);
  }
  // Keyword texts are shared by the program, so they must be restored on every way out of the
  // menu.
  ~NumberedOptions() {
    for (std::int32_t id : ids)
      if (id != IDLIST_END) keyword_restore(id);
  }
};

plat::WindowHandle main_window() { return ui_record ? ui_record->main_window : nullptr; }

// Returns the chosen row counted from 1, or 0 when the dialog gives an index outside the rows. A
// second text is joined to its item, "A" and "B" giving "A - B"; a missing or empty one leaves the
// item alone.
int list_choice(const char* title, const std::vector<std::string>& items, const std::vector<std::string>& seconds,
                const std::string& message, int selected, const std::string& ok, const std::string& cancel) {
  plat::UiListDialog dialog;
  dialog.caption = title ? title : "";
  dialog.message = message;
  dialog.ok_text = ok;
  dialog.cancel_text = cancel;
  for (std::size_t i = 0; i < items.size(); ++i)
    dialog.items.push_back({i < seconds.size() && !seconds[i].empty() ? items[i] + " - " + seconds[i] : items[i],
                            static_cast<std::intptr_t>(i)});
  dialog.selected = selected;
  const int chosen = plat::ui().choose_list_item(main_window(), dialog);
  return chosen >= 0 && chosen < static_cast<int>(items.size()) ? chosen + 1 : 0;
}

std::string joined(const TXT_LIST* list) {
  // Room for each line at full length plus its line break, and one terminator at the end, so
  // joining does not cut the text; an empty list gives "".
  std::vector<char> out(static_cast<std::size_t>(txtlist_count(list)) * (TXTLIST_LINE_MAX + 3) + 1);
  alt_join_lines(list, out.data(), static_cast<int>(out.size()));
  return out.data();
}

// Turns the default counted from 1 into an index: of 5 items, 3 gives 2, while 0 or 6 gives -1 for
// none.
int preselected(const ALT_SETTINGS& s, std::int32_t count) {
  return s.default_number >= 1 && s.default_number <= count ? s.default_number - 1 : -1;
}

}  // namespace

int alt_check_range4(double value) { return range_check(value, 1, 1); }
int alt_check_range_m1_4(double value) { return range_check(value, -1, 3); }

void alt_join_lines(const TXT_LIST* list, char* out, int size) {
  std::string text;
  for (const std::string& line : lines_of(list)) {
    // A blank line is added as a space, which also keeps the text from staying empty: otherwise a
    // blank first line would lose its line break.
    if (!text.empty()) text += "\r\n";
    text += line.empty() ? " " : line;
  }
  // Cuts the text to leave room for the terminator; with a size of 0 or less nothing is written.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(std::max(size - 1, 0)));
  std::memcpy(out, text.data(), n);
  if (size > 0) out[n] = '\0';
}

int alt_read_items(int with_options, TXT_LIST* items, TXT_LIST* second, TXT_LIST* extra, ALT_SETTINGS* s,
                   int max_items) {
  std::vector<std::int32_t> keys;
  // The keyword for extra texts is offered only when there is a list to receive them, so
  // read_extra is not called with null.
  if (with_options && extra) keys = {kText, kVertical, kSound, kIcon, kDefault};
  if (with_options && !extra) keys = {kIcon, kDefault};
  keys.push_back(KW_DONE);
  keys.push_back(IDLIST_END);
  std::vector<std::int32_t> shown = keys;
  // An empty item text is allowed only where a second text goes with it.
  const std::uint32_t flags = second ? REQ_F_STRING | REQ_F_EMPTY_STRING | REQ_F_KEYWORD : REQ_F_STRING | REQ_F_KEYWORD;
  for (;;) {
    const int r = req_ask(keys.data(), shown.data(), txt_load(16209), flags);
    if (r == REQ_DONE) return 1;
    if (r == REQ_STRING) {
      // Checked before adding: with a limit of 24 the 25th item shows the message and fails the
      // whole read.
      if (txtlist_count(items) >= max_items) {
        char said[256];
        std::snprintf(said, sizeof said, "%s %d", txt_load(13304), max_items);
        msg_show(13001, said, 0);
        return 0;
      }
      if (!add(items, req_answer_text())) return 0;
      // The second text is asked for right after its item, so equal indexes in both lists belong
      // together.
      if (second) {
        if (req_ask(nullptr, nullptr, txt_load(16210), REQ_F_STRING | REQ_F_EMPTY_STRING) != REQ_STRING) return 0;
        if (!add(second, req_answer_text())) return 0;
      }
      continue;
    }
    if (r != REQ_KEYWORD) return 0;
    const std::int32_t id = inp_answer.chosen_id;
    // Starts as success so that keywords which ask for no number pass the test below.
    int answered = REQ_REAL;
    if (id == kVertical) s->mode = 1;
    if (id == kSound) answered = ask_short(txt_res_field(16712, 0), &alt_check_range4, &s->sound);
    if (id == kIcon) answered = ask_short(txt_res_field(16712, 2), &alt_check_range_m1_4, &s->icon);
    if (id == kDefault) answered = ask_short(txt_load(16141), &check_default, &s->default_number);
    if (id == kText && !read_extra(extra, s)) return 0;
    if (answered != REQ_REAL) return 0;
    // Marks the keyword as used in the second list only; keys keeps the positive id.
    for (std::int32_t& k : shown)
      if (k == id) k = -id;
  }
}

int alt_menu_options(const char* title) {
  Lists lists(false, false);
  if (!lists.made) return 0;
  ALT_SETTINGS s{};
  if (!alt_read_items(1, &lists.items, nullptr, nullptr, &s, kFewItems)) return 0;
  const std::vector<std::string> items = lines_of(&lists.items);
  if (items.empty()) return 2;
  NumberedOptions options(items);
  const int count = static_cast<int>(items.size());
  char default_text[16] = "";
  if (s.default_number >= 1 && s.default_number <= count) std::snprintf(default_text, sizeof default_text, "%d", s.default_number);
  // Set back to 0 on each way out of the loop below; a new exit must do the same.
  mac_block_counter(1);
  int number = 0;
  for (;;) {
    req_reset();
    req_set_prompt(title);
    req_set_flags(REQ_F_POSITIVE | REQ_F_KEYWORD | REQ_F_NUMBER);
    req_set_default_text(default_text);
    req_set_option_list(options.ids.data());
    req_set_keyword_list(options.ids.data());
    const int r = req_run();
    // The lists point into options.ids, which is gone after the return, so they are withdrawn
    // after each run.
    req_set_default_text("");
    req_set_option_list(nullptr);
    req_set_keyword_list(nullptr);
    if (r == REQ_INTEGER) {
      number = req_answer_short();
      if (number >= 1 && number <= count) break;
      msg_show(13303, nullptr, 0);
      // A number outside the items is asked for again; the break check gives the user a way out of
      // that loop.
      if (cmd_check_break()) {
        mac_block_counter(0);
        return 0;
      }
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id >= kOptionFirst && inp_answer.chosen_id < kOptionFirst + count) {
      // Ids run on from kOptionFirst, so 17628 gives number 3.
      number = inp_answer.chosen_id - kOptionFirst + 1;
      break;
    }
    if (r == REQ_DONE) {
      number = 0;
      break;
    }
    mac_block_counter(0);
    return r;
  }
  mac_block_counter(0);
  return store_choice(number);
}

// Has its own reading loop, with button captions in place of the settings, no limit on the items
// and the first row selected.
int alt_menu_list_dialog(const char* title) {
  const std::int32_t keys[] = {kCaptionOk, kCaptionCancel, KW_DONE, IDLIST_END};
  std::vector<std::string> items;
  std::string ok, cancel;
  for (;;) {
    const int r = req_ask(keys, keys, txt_load(16151), REQ_F_STRING | REQ_F_EMPTY_STRING | REQ_F_KEYWORD);
    if (r == REQ_STRING) {
      items.push_back(req_answer_text());
      continue;
    }
    if (r == REQ_KEYWORD) {
      if (req_ask(nullptr, nullptr, txt_load(16710), REQ_F_STRING | REQ_F_EMPTY_STRING) != REQ_STRING) return 0;
      (inp_answer.chosen_id == kCaptionOk ? ok : cancel) = req_answer_text();
      continue;
    }
    if (r != REQ_DONE) return r;
    if (items.empty()) return 2;
    return store_choice(list_choice(title, items, {}, "", 0, ok, cancel));
  }
}

int alt_menu_pictures(const char* title) {
  Lists lists(true, true);
  if (!lists.made) return 0;
  ALT_SETTINGS s{};
  if (!alt_read_items(1, &lists.items, &lists.second, &lists.extra, &s, kManyItems)) return 0;
  const std::vector<std::string> items = lines_of(&lists.items);
  if (items.empty()) return 2;
  // Without a valid default the first row is selected, as -1 is raised to 0.
  const int selected = std::max(preselected(s, txtlist_count(&lists.items)), 0);
  // When set, the seam replaces the list dialog. Its result is stored unchanged, so it has to
  // count from 1 and give 0 for no choice. The joined text is a temporary that lives only until
  // the call returns, so its pointer must not be kept.
  if (macro_seams.alter_pic_macro_list)
    return store_choice(macro_seams.alter_pic_macro_list(&lists.items, &lists.second, title,
                                                         joined(&lists.extra).c_str(), s.flag, selected));
  return store_choice(list_choice(title, items, lines_of(&lists.second), joined(&lists.extra), selected, "", ""));
}

int alt_menu_list(const char* title) {
  Lists lists(false, true);
  if (!lists.made) return 0;
  ALT_SETTINGS s{};
  if (!alt_read_items(1, &lists.items, nullptr, &lists.extra, &s, kManyItems)) return 0;
  const std::vector<std::string> items = lines_of(&lists.items);
  if (items.empty()) return 2;
  const int selected = std::max(preselected(s, txtlist_count(&lists.items)), 0);
  // Same hand-over as in alt_menu_pictures, with null in place of the second texts.
  if (macro_seams.alter_pic_macro_list)
    return store_choice(
        macro_seams.alter_pic_macro_list(&lists.items, nullptr, title, joined(&lists.extra).c_str(), s.flag, selected));
  return store_choice(list_choice(title, items, {}, joined(&lists.extra), selected, "", ""));
}

int alt_menu_box(const char* title) {
  Lists lists(false, true);
  if (!lists.made) return 0;
  ALT_SETTINGS s{};
  if (!alt_read_items(1, &lists.items, nullptr, &lists.extra, &s, kFewItems)) return 0;
  const std::vector<std::string> items = lines_of(&lists.items);
  if (items.empty()) return 2;
  plat::UiButtonBox box;
  box.caption = title ? title : "";
  box.text = joined(&lists.extra);
  box.alignment = s.flag;
  for (const std::string& item : items) box.buttons.push_back(item.empty() ? " " : item);
  // Unlike in the lists, -1 is passed on here when there is no valid default.
  box.default_button = preselected(s, static_cast<std::int32_t>(items.size()));
  box.vertical = s.mode == 1;
  // Shared by icon and sound, both counted from 1: a setting of 3 picks the warning entry for
  // either.
  static const unsigned kIcons[] = {plat::MB_ICONERROR, plat::MB_ICONQUESTION, plat::MB_ICONWARNING,
                                    plat::MB_ICONINFORMATION};
  // Settings of 0 and -1 both give no icon.
  box.icon = s.icon >= 1 && s.icon <= 4 ? kIcons[s.icon - 1] : 0;
  if (s.sound) plat::ui().beep(s.sound >= 1 && s.sound <= 4 ? kIcons[s.sound - 1] : 0);
  const int chosen = plat::ui().button_box(main_window(), box);
  return store_choice(chosen >= 0 && chosen < static_cast<int>(items.size()) ? chosen + 1 : 0);
}
