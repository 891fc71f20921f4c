/*
 * Runs the question-and-answer side of attribute editing: each helper poses a request, turns the
 * reply into a definition, size or value, and hands back a result code in which 3 means accepted.
 * The single-item questions build on ask or text_line_ask, and the set functions loop over them,
 * collecting definition and value pairs in vectors that are stored as a new set only at the end.
 * Dialogs are reached through the shared attr_dialog_seams pointers, so info and edit do something
 * only after attr_dialogs_install has run. Answers live in the request's shared state and must be
 * read before the next request.
 */
#include "commands/attributes/attr_ask.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "ui/dialogs/attrdlg.h"

namespace attr_ask_impl {

// "W_Rec" over the allowed set's definitions, or every definition.
int choose_in_dialog(const char* title, std::int32_t allowed_set, std::vector<std::int32_t>* chosen) {
  // This copy has to stay alive during the dialog call, which gets a pointer into it; a null list
  // stands for no restriction.
  const std::vector<ATTR_PAIR> allowed = attr_set_pairs(allowed_set);
  BARR picked{};
  barr_init(&picked, sizeof(ATTR_PAIR));
  std::int32_t remembered = 0;
  const int r = attrdlg_choose(title, allowed_set ? allowed.data() : nullptr, int(allowed.size()), &picked,
                               &remembered);
  for (std::int32_t i = 0; r == 3 && i < picked.count; ++i)
    chosen->push_back(static_cast<const ATTR_PAIR*>(barr_at(&picked, i))->definition);
  // A remembered set is expanded into its definitions and added after the single picks; the values
  // in its pairs are dropped.
  if (r == 3 && remembered)
    for (const ATTR_PAIR& p : attr_set_pairs(remembered)) chosen->push_back(p.definition);
  // Reached on cancel as well as on success, so the picked array is released either way.
  barr_free(&picked);
  return r;
}

}  // namespace attr_ask_impl

// The chooser is set from program start, while info and edit stay null until attr_dialogs_install,
// so callers test the pointer before using it.
ATTR_DIALOG_SEAMS attr_dialog_seams{&attr_ask_impl::choose_in_dialog, nullptr, nullptr};

namespace attr_ask_impl {

// Option lists pass some of these ids negated where the choice does not apply, such as -kDone
// while nothing is chosen; answers are compared with the positive id.
enum : std::int32_t {
  kDone = 17002, kAll = 17003, kSceneSet = 17600, kDialog = 17603,
  kKindText = 17571, kKindLines = 17566, kKindNumber = 17573, kKindSwitch = 17574,
  kFalse = 17580, kTrue = 17579, kOn = 17031, kOff = 17032, kToggle = 17033,
  kListFlag = 17577, kDefault = 17578,
};
enum : int {
  kMsgExists = 13236, kMsgUnknown = 13237, kMsgWidthRange = 13238, kMsgSizeRange = 13239, kMsgRemoved = 13241,
  kPromptLabel = 16133, kPromptKind = 16134, kPromptWidth = 16135, kPromptDecimals = 16136, kPromptYes = 16137,
  kPromptNo = 16138, kPromptValueList = 16139, kTextListFlag = 16140, kPromptDefault = 16141, kPromptLength = 16160,
  kTextFlagClear = 16330, kTextFlagSet = 16331,
};
constexpr std::uint32_t kKeywordFlags = 1024, kLabelFlags = 2105344, kSwitchNameFlags = 2105440,
                        kNumberFlags = 2148, kTextValueFlags = 8544, kNumberValueFlags = 358,
                        kSwitchValueFlags = 1380;

// The kind table: option, proposed width, largest width.
struct KindRow {
  std::int32_t option;
  int width, width_max;
};
// The row index is the definition's type number: attr_kind_ask stores it and attr_sizes_ask
// indexes with it, so the rows must keep the order of the type constants. The switch row's widths
// are not used for a question, since a switch takes its width from its names.
constexpr KindRow kKinds[4] = {{kKindText, 15, 40}, {kKindNumber, 10, 16}, {kKindSwitch, 0, 8}, {kKindLines, 30, 40}};

// Returns an owned string, so c_str() on the result is good only until the end of the calling
// statement.
std::string text_of(int id) { return txt_load(id); }

// One request: prompt, default text, lists and flags; the result.
int ask(const char* prompt, const char* default_text, const std::int32_t* keywords, const std::int32_t* options,
        std::uint32_t flags) {
  // Resetting first keeps lists or a default from an earlier request out of this one; a null
  // argument just leaves that setting at its reset state.
  req_reset();
  req_set_prompt(prompt);
  if (default_text) req_set_default_text(default_text);
  if (keywords) req_set_keyword_list(keywords);
  if (options) req_set_option_list(options);
  req_set_flags(flags);
  return req_run();
}

// A typed string with no characters counts as empty too, not only the two empty result codes.
bool empty_answer(int r) {
  return r == REQ_EMPTY || r == REQ_DONE || (r == REQ_STRING && !*req_answer_text());
}

// A whole number in low..high, the current value offered. 3 with it in
// *value; a number out of range says message (with the range) and asks again.
int ask_ranged(int prompt, int message, int low, int high, int* value) {
  for (;;) {
    const std::string shown = std::to_string(*value);
    const int r = ask(text_of(prompt).c_str(), shown.c_str(), nullptr, nullptr, kNumberFlags);
    if (r == REQ_EMPTY || r == REQ_DONE) {
      // An empty answer takes the offered value only if it is in range; otherwise it is refused
      // like a typed number.
      if (*value >= low && *value <= high) return 3;
    } else if (r == REQ_INTEGER || r == REQ_REAL) {
      const double x = req_answer_number();
      // The range is tested before the fraction is cut: with 1 to 16, 12.7 is stored as 12 but
      // 16.5 is refused.
      if (x >= low && x <= high) {
        *value = int(x);
        return 3;
      }
    } else if (r != REQ_RETRY) {
      return r;
    }
    // A retry result asks again without the range message, because no number was compared with the
    // range.
    if (r != REQ_RETRY) msg_show(message, attr_range_text(low, high).c_str(), 0);
    if (cmd_check_break()) return 0;
  }
}

// The switch's value name: the current one offered quoted, cut to 8.
int ask_switch_name(int prompt, char* name, bool* empty) {
  const std::string quoted = "\"" + std::string(name) + "\"";
  const int r = ask(text_of(prompt).c_str(), quoted.c_str(), nullptr, nullptr, kSwitchNameFlags);
  // The name is left as it was; the caller decides through *empty what an empty answer means.
  if (empty_answer(r)) {
    *empty = true;
    return 3;
  }
  if (r != REQ_STRING) return r;
  *empty = false;
  std::snprintf(name, ATTR_SWITCH_NAME_MAX + 1, "%s", req_answer_text());
  return 3;
}

// The value stored for a typed answer of the definition's type; 0 when it
// cannot be stored.
int store_answer(std::int32_t definition, const ATTR_DEF& d, int r, std::int32_t* value) {
  if (d.type == ATTR_YESNO) {
    bool yes = false;
    // A keyword answer is yes only for kTrue; a numeric answer is yes for anything but 0.
    if (r == REQ_KEYWORD) yes = inp_answer.chosen_id == kTrue;
    else yes = req_answer_number() != 0;
    std::int32_t no_id = 0, yes_id = 0;
    // A switch does not store the answer itself but one of the two value ids that belong to its
    // definition.
    if (!attr_yesno_values(definition, nullptr, nullptr, &no_id, &yes_id)) return 0;
    *value = yes ? yes_id : no_id;
    return 1;
  }
  if (d.type == ATTR_NUMBER) {
    // attr_find_value takes an untyped pointer, so what it points to must fit the definition's
    // type: a double here, a character string below.
    const double x = req_answer_number();
    return attr_find_value(definition, &x, value);
  }
  char text[ATTR_TEXT_MAX] = "";
  std::snprintf(text, sizeof text, "%s", req_answer_text());
  return attr_find_value(definition, text, value);
}

}  // namespace attr_ask_impl
// The functions below open the helpers' namespace each for itself, so that its
// names stay out of the other units of a unity batch.

std::string attr_range_text(int low, int high) {
  return "(" + std::to_string(low) + " - " + std::to_string(high) + ")";
}

// The keys are copied out with memcpy, so records need no alignment. The subtraction is done in
// int and cannot overflow: -32768 against 32767 gives -65535.
int compare_i16(const void* a, const void* b) {
  std::int16_t x = 0, y = 0;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return int(x) - int(y);
}

int text_line_ask(const std::int32_t* options, const std::int32_t* keywords, const char* prompt, int block,
                  std::uint32_t flags) {
  using namespace attr_ask_impl;
  flags |= ATTR_TEXT_LINE_FLAGS;
  // The block counter switched on here is switched off after the loop, so both ways out of the
  // loop must reach that line; a return from inside would leave it on.
  if (block) {
    flags |= REQ_F_NO_BLOCK;
    mac_block_counter(1);
  }
  int r = 0;
  for (;;) {
    r = req_ask(keywords, options, prompt, flags);
    if (r != REQ_RETRY) break;
    if (cmd_check_break()) {
      r = 0;
      break;
    }
  }
  if (block) mac_block_counter(0);
  // A string becomes 3, which is what callers test for; other results pass through unchanged.
  return r == REQ_STRING ? 3 : r;
}

int attr_def_name_ask(std::uint32_t flags, int block, const std::int32_t* options, const std::int32_t* keywords,
                      const char* prompt, char* name_out, std::int32_t* number_out, int must_be_new) {
  using namespace attr_ask_impl;
  for (;;) {
    const int r = text_line_ask(options, keywords, prompt, block, flags);
    if (r != 3) return r;
    char name[ATTR_NAME_MAX + 1];
    // The name is cut to its stored length before the lookup, so the name that is searched for is
    // the one handed back.
    std::snprintf(name, sizeof name, "%s", req_answer_text());
    const std::int32_t number = blk_find_by_name(name);
    // Number 0 means the name is unknown, which is right for a new definition and wrong for an
    // existing one.
    if (must_be_new ? number != 0 : number == 0) {
      msg_show(must_be_new ? kMsgExists : kMsgUnknown, name, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    // Copies the whole buffer, not just up to the terminator, so name_out must really have the
    // full size. The outputs are written only for an accepted name.
    std::memcpy(name_out, name, sizeof name);
    if (number_out) *number_out = number;
    return 3;
  }
}

int attr_label_ask(char* label, int no_default) {
  using namespace attr_ask_impl;
  // With no_default an empty pair of quotes is offered and an empty answer clears the label;
  // without it an empty answer keeps the current label.
  const std::string quoted = "\"" + std::string(no_default ? "" : label) + "\"";
  const int r = ask(text_of(kPromptLabel).c_str(), quoted.c_str(), nullptr, nullptr, kLabelFlags);
  if (r == REQ_STRING) {
    std::snprintf(label, ATTR_PROMPT_MAX + 1, "%s", req_answer_text());
    return 3;
  }
  if (r == REQ_EMPTY || r == REQ_DONE) {
    if (no_default) label[0] = '\0';
    return 3;
  }
  return r;
}

int attr_kind_ask(std::uint8_t* kind_out) {
  using namespace attr_ask_impl;
  // The menu order differs from the kind table, so the answer is looked up by id: lines is second
  // in the menu but gives kind 3.
  static const std::int32_t kinds[] = {kKindText, kKindLines, kKindNumber, kKindSwitch, ATTR_LIST_END};
  const int r = req_ask(kinds, kinds, text_of(kPromptKind).c_str(), kKeywordFlags);
  if (r != REQ_KEYWORD) return r;
  for (std::uint8_t k = 0; k < 4; ++k)
    if (kKinds[k].option == inp_answer.chosen_id) *kind_out = k;
  return 3;
}

int attr_sizes_ask(ATTR_DEF* d, int is_new, char value_names[2][ATTR_SWITCH_NAME_MAX + 1]) {
  using namespace attr_ask_impl;
  // Types from 4 up have no row in the kind table and would index past its end.
  if (d->type >= 4) return 0;
  if (d->type == ATTR_YESNO) {
    bool empty = false;
    int r = ask_switch_name(kPromptNo, value_names[0], &empty);
    if (r != 3) return r;
    if (empty) {
      // An empty no-name drops both names and skips the second question; the width then becomes 0.
      value_names[0][0] = value_names[1][0] = '\0';
    } else {
      r = ask_switch_name(kPromptYes, value_names[1], &empty);
      if (r != 3) return r;
    }
    // A switch is as wide as its longer name: "No" and "Yes" give 3.
    d->width = std::uint8_t(std::max(std::strlen(value_names[0]), std::strlen(value_names[1])));
    d->precision = 0;
    return 3;
  }
  const KindRow& row = kKinds[d->type];
  int width = is_new ? row.width : d->width;
  int r = ask_ranged(kPromptWidth, kMsgWidthRange, 1, row.width_max, &width);
  if (r != 3) return r;
  // The width is already in the definition before the second question, so on any result but 3 the
  // caller has to treat *d as partly changed.
  d->width = std::uint8_t(width);
  int second = d->precision;
  int high = 256;
  int prompt = kPromptLength;
  if (d->type == ATTR_NUMBER) {
    // Decimals may take at most the width less two: width 10 allows 0 to 8, and width 1 is held at
    // 0 instead of going negative.
    high = std::max(0, width - 2);
    prompt = kPromptDecimals;
    // Decimals kept from a wider setting may no longer fit, so the offer starts again at 0.
    if (is_new || second > high) second = 0;
  } else if (is_new) {
    // A new lines definition is offered length 80 and a new text its width; an existing one is
    // offered its stored length.
    second = d->type == ATTR_LINES ? 80 : width;
  }
  r = ask_ranged(prompt, kMsgSizeRange, 0, high, &second);
  if (r != 3) return r;
  d->precision = std::uint16_t(second);
  return 3;
}

std::int32_t attr_set_of_definitions(const std::vector<std::int32_t>& definitions) {
  using namespace attr_ask_impl;
  if (definitions.empty()) return 0;
  std::vector<ATTR_PAIR> pairs;
  for (std::int32_t d : definitions) pairs.push_back(ATTR_PAIR{d, 0});
  ATTR_SET_REC r{};
  r.count = std::int16_t(pairs.size());
  return attr_store_write_set(&r, pairs.data());
}

std::vector<ATTR_PAIR> attr_set_pairs(std::int32_t set) {
  using namespace attr_ask_impl;
  std::vector<ATTR_PAIR> out;
  // Set ids run from 1 to the table's count; anything else, like a record without pairs, gives an
  // empty vector.
  if (set <= 0 || set > attr_state.sets.count) return out;
  ATTR_SET_REC* rec = attr_rec_get(set);
  if (rec->count <= 0) return out;
  ATTR_SET_REC head{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &head);
  if (!pairs) return out;
  out.assign(pairs, pairs + head.count);
  // The loaded array belongs to this function and is released once its pairs are copied into the
  // vector.
  std::free(pairs);
  return out;
}

int attr_set_choose(int name_prompt, int list_prompt, std::int32_t allowed_set, std::int32_t* set_out,
                    int take_all) {
  using namespace attr_ask_impl;
  *set_out = 0;
  const std::vector<ATTR_PAIR> allowed = attr_set_pairs(allowed_set);
  const auto is_allowed = [&](std::int32_t d) {
    if (!allowed_set) return true;
    return std::any_of(allowed.begin(), allowed.end(), [d](const ATTR_PAIR& p) { return p.definition == d; });
  };
  std::vector<std::int32_t> chosen;
  // With take_all the first pass acts as if All had been answered and no question is asked.
  bool take = take_all != 0;
  for (;;) {
    // Room for the longest list: four options and the end mark.
    std::int32_t opts[5];
    int n = 0;
    if (chosen.empty()) {
      opts[n++] = kAll;
      if (!allowed_set && attr_state.scene_set) opts[n++] = kSceneSet;
      opts[n++] = kDialog;
      opts[n++] = -kDone;
    } else {
      opts[n++] = kDone;
    }
    opts[n] = ATTR_LIST_END;
    std::int32_t answer = 0;
    char name[ATTR_NAME_MAX + 1] = "";
    std::int32_t number = 0;
    if (take) {
      answer = kAll;
    } else {
      const int r = attr_def_name_ask(REQ_F_KEYWORD | REQ_F_LINE_EMPTY, 0, opts, opts,
                                      text_of(name_prompt).c_str(), name, &number, 0);
      // Result 3 leaves answer at 0, which means a definition was named. An empty reply opens the
      // dialog; a done reply does so only while nothing is chosen, and otherwise finishes.
      if (r == REQ_KEYWORD) answer = inp_answer.chosen_id;
      else if (r == REQ_EMPTY) answer = kDialog;
      else if (r == REQ_DONE) answer = chosen.empty() ? kDialog : kDone;
      else if (r != 3) return r;
    }
    if (answer == 0) {
      // Naming a definition twice takes it out again: A, B, A leaves only B.
      const auto at = std::find(chosen.begin(), chosen.end(), number);
      if (at != chosen.end()) {
        chosen.erase(at);
        msg_show(kMsgRemoved, name, 1);
      } else if (is_allowed(number)) {
        chosen.push_back(number);
      }
      continue;
    }
    if (answer == kAll) {
      // With a restriction, All returns the allowed set's own id and writes no new set, so the
      // values in its pairs stay with it.
      if (allowed_set) {
        *set_out = allowed_set;
        return allowed.empty() ? 2 : 3;
      }
      std::vector<std::int32_t> all;
      for (std::int32_t d = attr_table.used.first; d; d = blk_next(d)) all.push_back(d);
      *set_out = attr_set_of_definitions(all);
      return *set_out ? 3 : 2;
    }
    if (answer == kSceneSet) {
      *set_out = attr_state.scene_set;
      return *set_out ? 3 : 2;
    }
    if (answer == kDialog) {
      if (!attr_dialog_seams.choose) return 2;
      // The dialog adds its picks to chosen, which is then written below just as after Done.
      const int r = attr_dialog_seams.choose(text_of(list_prompt).c_str(), allowed_set, &chosen);
      if (r != 3) return r;
    }
    *set_out = attr_set_of_definitions(chosen);
    return *set_out ? 3 : 2;
  }
}

int attr_value_ask(const char* prompt, std::int32_t definition, ATTR_PAIR* value_record) {
  using namespace attr_ask_impl;
  // A copy, so nothing below depends on a table pointer staying valid while the request runs and a
  // value is stored.
  const ATTR_DEF d = *blk_at(definition);
  std::string shown;
  std::uint32_t flags = kTextValueFlags;
  static const std::int32_t switch_options[] = {kFalse, kTrue, ATTR_LIST_END};
  const std::int32_t* options = nullptr;
  if (d.type == ATTR_YESNO) {
    std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
    // A switch is offered as 1 or 0 from the first byte of its stored value; no value, or one that
    // cannot be read, shows 0.
    const bool yes = value_record->value && attr_value_get(value_record->value, bytes, sizeof bytes) && bytes[0];
    shown = yes ? "1" : "0";
    flags = kSwitchValueFlags;
    options = switch_options;
  } else if (d.type == ATTR_NUMBER) {
    char text[300] = "";
    if (value_record->value) attr_value_to_text(definition, value_record->value, 0, text, sizeof text);
    shown = text;
    flags = kNumberValueFlags;
  } else if (d.type == ATTR_TEXT) {
    char text[300] = "";
    if (value_record->value) attr_value_to_text(definition, value_record->value, 0, text, sizeof text);
    shown = "\"" + std::string(text) + "\"";
  } else {
    shown = "\"\"";
  }
  const std::string label = prompt ? std::string(prompt) : std::string(d.prompt) + ":";
  const int r = ask(label.c_str(), shown.c_str(), options, options, flags);
  // Only a switch has options, so a keyword is a value just for that type. Other results go back
  // with the record untouched, which lets callers open a dialog on an empty answer.
  const bool typed = r == REQ_STRING || r == REQ_REAL || r == REQ_INTEGER || (r == REQ_KEYWORD && options);
  if (!typed) return r;
  std::int32_t value = 0;
  if (!store_answer(definition, d, r, &value)) return 0;
  value_record->value = value;
  return 3;
}

int attr_values_ask(int prompt, std::int32_t set, std::int32_t* set_out, int dialog_first, ENT_HEADER* object,
                    int flag) {
  using namespace attr_ask_impl;
  std::vector<ATTR_PAIR> pairs = attr_set_pairs(set);
  if (pairs.empty()) return 2;
  bool given = false;
  bool dialog = dialog_first != 0;
  for (std::size_t i = 0; i < pairs.size() && !dialog; ++i) {
    const int r = attr_value_ask(nullptr, pairs[i].definition, &pairs[i]);
    // An empty answer hands the whole list to the dialog, including values typed so far; 2 stops
    // asking but keeps them; any other result abandons everything.
    if (r == REQ_EMPTY) {
      dialog = true;
    } else if (r == 2) {
      break;
    } else if (r == 3) {
      given = true;
    } else {
      return r;
    }
  }
  // A cancelled or absent dialog does not undo values typed before it: given stays true and they
  // are still written.
  if (dialog && attr_dialog_seams.edit &&
      attr_dialog_seams.edit(text_of(prompt).c_str(), &pairs, object, flag) == 3)
    given = true;
  if (!given) return 2;
  ATTR_SET_REC rec{};
  // All pairs go into the new set, also those whose value was not changed.
  rec.count = std::int16_t(pairs.size());
  *set_out = attr_store_write_set(&rec, pairs.data());
  return *set_out ? 3 : 0;
}

int attr_default_value_edit(std::int32_t definition) {
  using namespace attr_ask_impl;
  ATTR_PAIR pair{definition, blk_at(definition)->default_value};
  const int r = attr_value_ask(text_of(kPromptDefault).c_str(), definition, &pair);
  if (r == REQ_EMPTY) {
    std::vector<ATTR_PAIR> pairs{pair};
    // If the editor is cancelled or not installed, pair still holds the old default, which is then
    // written back unchanged.
    if (attr_dialog_seams.edit && attr_dialog_seams.edit(text_of(kPromptDefault).c_str(), &pairs, nullptr, 0) == 3)
      pair = pairs[0];
  } else if (r != 3) {
    return r;
  }
  // Looked up only now, after the questions, so no pointer is held while a value may be stored.
  ATTR_DEF* d = blk_at(definition);
  d->default_value = pair.value;
  // The flag follows the value id: set for a nonzero default, cleared for 0.
  if (pair.value) d->flags |= ATTR_FLAG_DEFAULT;
  else d->flags &= std::uint8_t(~ATTR_FLAG_DEFAULT);
  return 3;
}

int attr_list_flag_ask(std::int32_t definition) {
  using namespace attr_ask_impl;
  ATTR_DEF* d = blk_at(definition);
  // The state before the question decides which prompt ending and default are shown, and what the
  // toggle keyword leads to.
  const bool set = (d->flags & ATTR_FLAG_LIST) != 0;
  const std::string prompt = text_of(kTextListFlag) + " " + text_of(set ? kTextFlagSet : kTextFlagClear);
  static const std::int32_t options[] = {kOn, kOff, kToggle, ATTR_LIST_END};
  // The keyword of the current state is offered as the default.
  const KEYWORD_RECORD* current = keyword_find(set ? kOff : kOn);
  const std::string shown = current && current->keyword ? current->keyword : "";
  const int r = ask(prompt.c_str(), shown.c_str(), options, options,
                    kKeywordFlags | REQ_F_LINE_EMPTY | REQ_F_GROUPS | REQ_F_COMMA_EMPTY);
  // Clears the offered keyword so that it does not linger as the default of a later request.
  req_set_default_text("");
  if (r == REQ_EMPTY || r == REQ_DONE) return 3;
  if (r != REQ_KEYWORD) return r;
  d = blk_at(definition);
  // Toggle sets the flag only if it was clear; Off, or Toggle on a set flag, falls to the clearing
  // branch.
  if (inp_answer.chosen_id == kOn || (inp_answer.chosen_id == kToggle && !set)) d->flags |= ATTR_FLAG_LIST;
  else d->flags &= std::uint8_t(~ATTR_FLAG_LIST);
  return 3;
}

int attr_value_list_edit(std::int32_t definition) {
  using namespace attr_ask_impl;
  const bool is_switch = blk_at(definition)->type == ATTR_YESNO;
  // A switch gets the list flag and the default negated, leaving Done as its one plain option.
  const std::int32_t options[] = {kDone, is_switch ? -kListFlag : kListFlag, is_switch ? -kDefault : kDefault,
                                  ATTR_LIST_END};
  for (;;) {
    const int r = req_ask(options, options, text_of(kPromptValueList).c_str(), kKeywordFlags);
    if (r != REQ_KEYWORD) return r == REQ_DONE || r == REQ_EMPTY || r == REQ_END ? 3 : r;
    const std::int32_t k = inp_answer.chosen_id;
    if (k == kDone) return 3;
    // After an accepted change the menu comes back; any other result from the sub-question ends
    // the whole edit with that result.
    const int done = k == kListFlag ? attr_list_flag_ask(definition) : attr_default_value_edit(definition);
    if (done != 3) return done;
  }
}

int attr_show_values(int title, const std::vector<ATTR_PAIR>& pairs) {
  using namespace attr_ask_impl;
  if (attr_dialog_seams.info) return attr_dialog_seams.info(text_of(title).c_str(), pairs);
  for (const ATTR_PAIR& p : pairs) {
    const ATTR_DEF* d = blk_lookup(p.definition);
    // A pair whose definition is no longer found is left out; one without a value still shows its
    // label with empty text.
    if (!d) continue;
    char text[300] = "";
    if (p.value) attr_value_to_text(p.definition, p.value, 0, text, sizeof text);
    const std::string line = std::string(d->prompt) + ": " + text;
    msg_show(TXT_ID_BARE, line.c_str(), 1);
  }
  return 3;
}

void attr_dialogs_install() {
  using namespace attr_ask_impl;
  attr_dialog_seams.info = [](const char* title, const std::vector<ATTR_PAIR>& pairs) {
    return attrdlg_info_pairs(title, pairs.data(), int(pairs.size()), nullptr);
  };
  attr_dialog_seams.edit = [](const char* title, std::vector<ATTR_PAIR>* pairs, ENT_HEADER*, int) {
    // The editor fills a separate vector that replaces the caller's pairs only on 3, so a
    // cancelled edit leaves them as they were. Every other result is reported as 2.
    std::vector<ATTR_PAIR> out;
    if (attrdlg_edit(title, pairs->data(), int(pairs->size()), &out, nullptr) != 3) return 2;
    *pairs = out;
    return 3;
  };
}
