/*
 * Lets the user choose a parameter set and change its values, then hands them to the object being
 * edited. All of it works on the set held in tobj_state: an outer loop chooses the set, an inner
 * one asks for a parameter name and edits that value until an answer ends it. Results leave the
 * inner loop through a common finish that optionally saves the values, replaces the set's cache
 * entry and copies matching values into the object's own parameters.
 */
#include "furniture/params/set_params.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_macro.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/yesno.h"

// Non-zero makes sp_finish call SaveSetParamValues. It outlasts a request, and set_params_options
// forces it to 0 for a restricted user.
int set_params_save = 0;
SET_PARAMS_SEAMS set_params_seams;

namespace {

constexpr std::uint32_t kSetPromptFlags = 0x2021e6;
constexpr std::uint32_t kParamPromptFlags = 0x2024e0;
constexpr std::uint32_t kRealFlags = 0xe0;
constexpr std::uint32_t kTextFlags = 0x24e0;
constexpr std::int32_t kKwSave = 17429, kKwNoSave = 17430;
constexpr int kTxtSetPrompt = 5856, kTxtParamPrompt = 5837, kTxtValue = 5830, kTxtBadValue = 5842,
              kTxtNoParam = 5857, kTxtBadType = 5806;

int sp_ask(const char* prompt, std::uint32_t flags, const std::int32_t* options, const std::int32_t* keywords) {
  req_reset();
  req_set_prompt(prompt);
  req_set_flags(flags);
  if (options) req_set_option_list(options);
  if (keywords) req_set_keyword_list(keywords);
  req_set_default_text("\"\"");
  return req_run();
}

bool sp_number_answer(int r) { return r == REQ_REAL || r == REQ_INTEGER || r == REQ_WHOLE; }

void sp_box(const std::string& text) {
  plat::ui().message_box(nullptr, text.c_str(), "", plat::MB_OK | plat::MB_ICONERROR);
}

// The outcome of choosing the set: go on with the parameters, or end with a result.
struct SpChoice {
  bool go;
  int result;
};

// In automatic mode nothing is asked: a non-zero code is handled like a typed number and 0 goes to
// the chooser. The flag is taken by reference because an answer ended by REQ_EMPTY_END switches
// the caller to automatic as well.
SpChoice sp_choose_set(bool& automatic, int code) {
  int r = REQ_EMPTY;
  double number = code;
  std::string typed;
  if (automatic) {
    r = code != 0 ? REQ_INTEGER : REQ_EMPTY;
  } else {
    r = sp_ask(txt_load(kTxtSetPrompt), kSetPromptFlags, nullptr, nullptr);
    if (sp_number_answer(r)) number = req_answer_number();
    if (r == REQ_STRING) typed = req_answer_text();
  }
  if (sp_number_answer(r) || (r == REQ_STRING && typed.empty())) {
    // An empty string counts as 0, and fractions are cut, so 12.7 selects set 12 while 0.4 becomes
    // 0 and clears the current set.
    const int n = r == REQ_STRING ? 0 : static_cast<int>(number);
    if (n == 0) {
      set_params_clear_current();
      return {false, 3};
    }
    // The code of the set already current is accepted without a query.
    if (n != tobj_state->set_code && !QuerySets(nullptr, n)) return {false, 0};
    return {true, 0};
  }
  if (r == REQ_STRING) {
    if (!(tobj_state->set_code != 0 && text_cmp_nocase(tobj_state->set_name, typed.c_str()) == 0) &&
        !QuerySets(typed.c_str(), 0))
      return {false, 0};
    return {true, 0};
  }
  if (r == REQ_EMPTY) {
    if (!automatic) {
      if (inp_answer.empty_reason == REQ_EMPTY_SEMI) return {false, 0};  // another command was chosen
      if (inp_answer.empty_reason == REQ_EMPTY_END) automatic = true;
    }
    // The chooser is supplied through the seam and may change the save switch; with none installed
    // the request ends with 0.
    if (!set_params_seams.choose_set || !set_params_seams.choose_set(&set_params_save)) return {false, 0};
  }
  return {true, 0};  // any other answer keeps the current set
}

// The end of the request: the set's values kept in the cache and given to the object.
int sp_finish(int result) {
  // Without a current set there is nothing to store or apply, so the result passes straight
  // through.
  if (!tobj_state || tobj_state->set_code == 0) return result;
  const bool rows = tobj_state->set.count >= 1;
  if (rows && set_params_save) SaveSetParamValues();
  set_params_store_entry();  // the old entry goes even when the set has no rows
  if (rows) set_params_apply();
  return result;
}

// One parameter's new value: -1 to ask for the next parameter, else the
// result that finishes the request.
int sp_edit_value(int i) {
  TObjSetParams& set = tobj_state->set;
  const int type = set.types[i];
  const char* name = set.names[i] ? set.names[i] : "";
  const std::string prompt = plat::c_format(txt_load(kTxtValue), name);
  const std::string bad = plat::c_format(txt_load(kTxtBadValue), name);
  const std::int32_t done[] = {KW_DONE, IDLIST_END};
  TObjSetTypeCheckValue(type);  // the engine's current parameter type
  // Numeric values are held as a double in their own allocation; a missing one reads as 0.
  auto number = [&]() { return set.values[i] ? *static_cast<const double*>(set.values[i]) : 0.0; };
  // The new cell is made before the old one is freed, so a failed allocation keeps the old value.
  auto keep = [&](double v) {
    if (void* cell = tobj_cell_number(v)) {
      std::free(set.values[i]);
      set.values[i] = cell;
    }
  };
  int r = 0;
  if (type == 1 || type == 7 || type == 8) {
    double v = number();
    r = req_get_point_ex(0, done, done, prompt.c_str(), kRealFlags, nullptr, nullptr, nullptr, &v);
    if (r == 3) keep(v);
  } else if (type == 3) {
    int v = number() != 0 ? 1 : 0;
    r = req_ask_yes_no(&v, prompt.c_str(), 0, 0, 0, nullptr, 0);
    if (r == 3) keep(v);
  } else if (type >= 21) {
    // This test comes before the text one, so every type from 21 up is asked as a whole number. A
    // held 2.9 is offered as 2.
    int v = static_cast<int>(number());
    r = req_ask_int(0, done, done, &v, prompt.c_str(), &TObjCheckTypedValue, 0, nullptr);
    if (r == 3) keep(v);
  } else if (tobj_type_is_text(type)) {
    char quoted[TEXT_QUOTE_SIZE];
    // The present text is offered, quoted, as the default; a missing one is offered as an empty
    // string.
    text_quote(set.values[i] ? static_cast<const char*>(set.values[i]) : "", quoted);
    req_reset();
    req_set_prompt(prompt.c_str());
    req_set_flags(kTextFlags);
    req_set_option_list(done);
    req_set_keyword_list(done);
    req_set_default_text(quoted);
    r = req_run();
    if (r == REQ_STRING) {
      if (char* copy = tobj_text_new(req_answer_text())) {
        std::free(set.values[i]);
        set.values[i] = copy;
      }
    } else if (r == REQ_EMPTY || r == REQ_DONE || r == REQ_BREAK) {
      // Unlike a numeric question, a text question left without a value does not end the request:
      // the box is shown and the parameter question returns.
      sp_box(bad);
    }
    // Any other answer leaves the text as it was (the default offered).
    return -1;
  } else {
    msg_show(TXT_ID_BARE, (plat::c_format(txt_load(kTxtBadType), type) + ": " + name).c_str(), 0);
    return 0;
  }
  // For the numeric and yes/no types any result other than 3 shows the box and becomes the result
  // of the whole request.
  if (r == 3) return -1;
  sp_box(bad);
  return r;
}

}  // namespace

// Fills four entries. For a restricted user the two save keywords are negated (17429 becomes
// -17429) and the save switch is cleared, so call this before reading the switch.
void set_params_options(std::int32_t out[4]) {
  const bool restricted = tobj_user_level() != 0;
  if (restricted) set_params_save = 0;
  out[0] = KW_DONE;
  out[1] = restricted ? -kKwSave : kKwSave;
  out[2] = restricted ? -kKwNoSave : kKwNoSave;
  out[3] = IDLIST_END;
}

void set_params_clear_current() {
  tobj_edit_params_free();
  tobj_refresh_title();
}

// Lets the set code drop the current set through this hook.
void set_params_install() { tobj_set_seams.clear_current_set = &set_params_clear_current; }

// Stores a deep copy, so later edits of the set do not reach the cache. A set without rows only
// loses its old entry.
void set_params_store_entry() {
  if (!tobj_state || tobj_state->set_code == 0) return;
  const int key = tobj_state->set_code;
  // At most one entry a set code.
  for (int at = TObjCacheFind(7, &key, nullptr); at >= 0; at = TObjCacheFind(7, &key, nullptr)) tobj_cache_remove(at);
  const TObjSetParams& set = tobj_state->set;
  if (set.count < 1) return;
  const auto n = static_cast<std::size_t>(set.count);
  TObjParamTable t{};
  t.kind = 7;
  t.key = key;
  t.count = set.count;
  // Zeroed arrays matter when a copy fails half way: the entries not reached are null when the
  // table is freed.
  auto** names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  auto** values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  auto* types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  t.arrays[TOBJ_SV_NAMES] = names;
  t.arrays[TOBJ_SV_VALUES] = values;
  t.arrays[TOBJ_SV_TYPES] = types;
  bool ok = names && values && types;
  for (std::size_t i = 0; ok && i < n; ++i) {
    names[i] = tobj_text_new(set.names[i] ? set.names[i] : "");
    types[i] = set.types[i];
    values[i] = set.values[i] ? tobj_cell_copy(set.types[i], set.values[i]) : nullptr;
    // A null value is accepted only where the set itself has none; otherwise it means the copy
    // failed.
    ok = names[i] && (values[i] || !set.values[i]);
  }
  // The table is freed here only if it was not added; once added, its arrays are left to the
  // cache.
  if (!ok || !tobj_cache_add(t)) tobj_table_free(&t);
}

void set_params_apply() {
  if (!tobj_state) return;
  const TObjSetParams& set = tobj_state->set;
  TObjOwnParams& own = tobj_state->own;
  for (int r = 0; r < set.count; ++r) {
    // Parameters are paired by name, not by position; a row the object does not have, or one
    // without a value, is skipped.
    const int i = own.names ? TObjFindName(set.names[r], own.names, own.count, 0) : -1;
    if (i < 0 || !set.values[r]) continue;
    std::string quiet;
    if (!TObjCheckTypeMatch(own.types[i], set.types[r], own.names[i], nullptr, &quiet)) continue;
    // A text cell holds characters and a numeric one a double, so a value must not cross between
    // the two even when the types were accepted above.
    if (tobj_type_is_text(own.types[i]) != tobj_type_is_text(set.types[r])) continue;
    void* copy = tobj_cell_copy(set.types[r], set.values[r]);
    if (!copy) continue;
    std::free(own.values[i]);
    own.values[i] = copy;
    // The source bits are replaced by the mark for a value from the set; the other flag bits stay.
    if (own.flags) own.flags[i] = (own.flags[i] & ~TOBJ_FLAG_SOURCE) | TOBJ_FLAG_SET;
  }
}

int set_params_ask(int automatic, int code) {
  if (!tobj_state) return 0;
  bool is_auto = automatic != 0;
  for (;;) {
    const SpChoice chosen = sp_choose_set(is_auto, code);
    if (!chosen.go) return chosen.result;
    if (tobj_state->set_code == 0) return sp_finish(0);
    // The parameters are fetched only when the set has no rows yet; if that fails the request ends
    // without storing or applying anything.
    if (tobj_state->set.count < 1 && !Execute_QPGetSetParams()) return 0;
    bool first_pass = true;
    bool choose_again = false;
    while (!choose_again) {
      std::int32_t options[4];
      // Rebuilt on every pass so that the check marks follow the switch just changed. If a
      // restricted user answered with the save keyword, this puts the switch back to 0.
      set_params_options(options);
      keyword_set_checked(kKwSave, set_params_save ? 1 : 0);
      keyword_set_checked(kKwNoSave, set_params_save ? 0 : 1);
      const std::int32_t keywords[] = {KW_DONE, kKwSave, kKwNoSave, IDLIST_END};
      // Automatic mode keeps this value, which leads straight to the dialog below.
      int r = REQ_EMPTY;
      std::string typed;
      if (!is_auto) {
        const std::string prompt = plat::c_format(txt_res_field(kTxtParamPrompt, 0), tobj_state->set.count);
        r = sp_ask(prompt.c_str(), kParamPromptFlags, options, keywords);
        if (r == REQ_STRING) typed = req_answer_text();
      }
      if (r == REQ_KEYWORD) {
        if (inp_answer.chosen_id == kKwSave) set_params_save = 1;
        if (inp_answer.chosen_id == kKwNoSave) set_params_save = 0;
        continue;
      }
      if (r == REQ_EMPTY && !is_auto && inp_answer.empty_reason == REQ_EMPTY_SEMI) return sp_finish(3);
      // An empty string opens the dialog only until a name has been typed; after that it means the
      // user is done and finishes with 3.
      if (r == REQ_EMPTY || (r == REQ_STRING && typed.empty() && first_pass)) {
        if (TObjSetParamDialog()) return sp_finish(3);
        // Asked again from the start would open the same dialog for ever.
        if (is_auto || cmd_check_break()) return sp_finish(0);
        // A dialog left without success goes back to choosing the set, not to the parameter
        // question.
        choose_again = true;
        continue;
      }
      if (r == REQ_STRING && typed.empty()) return sp_finish(3);
      if (r != REQ_STRING) return sp_finish(r);
      // Cleared for any typed name, even one the set turns out not to have.
      first_pass = false;
      const TObjSetParams& set = tobj_state->set;
      const int i = TObjFindName(typed.c_str(), set.names, set.count, 0);
      if (i < 0) {
        const std::string hint = txt_res_field(kTxtNoParam, 1);
        msg_show(TXT_ID_BARE,
                 plat::c_format(txt_res_field(kTxtNoParam, 0), typed.c_str(), tobj_state->set_name, hint.c_str())
                     .c_str(),
                 0);
        if (cmd_check_break()) return sp_finish(0);
        continue;
      }
      const int edited = sp_edit_value(i);
      // Only -1 stays in the loop and asks for the next parameter; 0 and above finish the request
      // with that result.
      if (edited >= 0) return sp_finish(edited);
    }
  }
}
