/*
 * Keeps the current catalogue set: its code, name and parameter values in the engine's state, and
 * its picture folder in a variable of this module. QuerySets makes a set current, and
 * Execute_QPGetSetParams has to follow it, since it reads the parameters by the set code found.
 * TObjApplySetToConsts then copies the values over the consts of the same names, and
 * SaveSetParamValues writes them back to the database. The save and restore pair lets a caller
 * work under another set for a while.
 */
#include "furniture/tobj/tobj_set.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands/construct/new_command.h"
#include "core/app/hooks.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "core/text/textutil.h"
#include "dabrix/CADORecordset.h"
#include "frame/window/frame_commands.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_life.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "macro/value.h"
#include "platform/files/paths.h"
#include "platform/text/numfmt.h"

TOBJ_SET_SEAMS tobj_set_seams;

namespace {

constexpr int kTxtNoSet = 5953;        // 0 by code, 1 by name
constexpr int kTxtSetValue = 5871;     // the converter's context
constexpr int kTxtConsts = 5872;       // item 1: the consts' context
constexpr int kTxtTitle = 33800;       // the scene title with the set

std::string g_pictures;  // empty: the default folder


// Longer text is cut to TOBJ_TEXT - 1 bytes, so the field always ends with a zero.
void set_copy_field(char (&out)[TOBJ_TEXT], const std::string& text) {
  const std::size_t n = text.size() < TOBJ_TEXT - 1 ? text.size() : TOBJ_TEXT - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The value text of a set row as the row's type keeps it; null after 5806 or
// a value that does not convert (the converter said why).
void* set_value_cell(int type, const std::string& text) {
  if (!tobj_type_allowed(type)) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(5806), type).c_str(), 0);
    return nullptr;
  }
  // Types 4 and 5 keep the text unread: "2+3" stays "2+3". Type 6 is evaluated to a text, the
  // remaining types to a number.
  if (type == 4 || type == 5) return tobj_text_new(text);
  double number = 0;
  std::string result;
  const int kind = value_from_text_typed(&number, result, text.c_str(), type == 6 ? 6 : 5, txt_load(kTxtSetValue),
                                         nullptr);
  if (kind == 0) return nullptr;
  return type == 6 ? static_cast<void*>(tobj_text_new(result)) : tobj_cell_number(number);
}

// The value as SaveSetParamValues writes it: texts as they are, numbers with
// at most three decimals and no trailing zeros.
std::string set_value_text(int type, const void* cell) {
  if (!cell) return {};
  if (tobj_type_is_text(type)) return static_cast<const char*>(cell);
  // 12.5 is printed as "12.500" and trimmed to "12.5"; 100 gives "100.000", then "100." and "100".
  // The point stops the loop, so zeros before it survive.
  std::string t = plat::c_format("%.3f", *static_cast<const double*>(cell));
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  // A small negative such as -0.0004 prints as "-0.000" and is trimmed to "-0".
  if (t == "-0") t = "0";
  return t;
}

}  // namespace

void tobj_set_title_hook(char* title, int size) {
  const std::string name = tobj_set_title_text();
  if (name.empty() || size <= 0) return;
  // The title is both an argument and the target, so the new text is built apart and then copied
  // back, cut to size.
  const std::string whole = plat::c_format(txt_load(kTxtTitle), title, name.c_str());
  std::snprintf(title, static_cast<std::size_t>(size), "%s", whole.c_str());
}

std::string tobj_base_folder() { return plat::program_folder(); }
std::string tobj_default_pictures_folder() { return plat::program_folder() + "tobj/pics/"; }

const std::string& tobj_pictures_folder() {
  static std::string current;
  // The reference returned is to this one static string, and the next call overwrites it. A caller
  // that needs the folder for longer must copy it.
  current = g_pictures.empty() ? tobj_default_pictures_folder() : g_pictures;
  return current;
}

std::string tobj_set_folder_for(const std::string& draw_folder) {
  if (draw_folder.empty()) return tobj_default_pictures_folder();
  // Older catalogues name absolute folders with a drive letter or "//".
  if (draw_folder[0] == '/' || (draw_folder.size() > 1 && draw_folder[1] == ':')) return draw_folder;
  // What is left is a relative folder, taken from the program folder.
  return tobj_base_folder() + draw_folder;
}

void tobj_set_pictures_folder(const std::string& folder) {
  g_pictures = folder.substr(0, TOBJ_TEXT - 1);
}

std::string tobj_set_title_text() {
  return tobj_state && tobj_state->set_code != 0 ? std::string(tobj_state->set_name) : std::string();
}

void tobj_refresh_title() { scene_window_set_title(nullptr); }

void ClearCurrentSet() {
  // A function installed here replaces the default clearing completely.
  if (tobj_set_seams.clear_current_set) {
    tobj_set_seams.clear_current_set();
    return;
  }
  tobj_edit_params_free();
}

void tobj_edit_params_free() {
  // The folder is reset even without an engine state, which brings back the default pictures
  // folder.
  g_pictures.clear();
  if (!tobj_state) return;
  tobj_set_params_free(&tobj_state->set);
  tobj_state->set = TObjSetParams{};
  tobj_state->set_code = 0;
  tobj_state->set_name[0] = '\0';
  tobj_state->set_draw[0] = '\0';
}

int QuerySets(const char* name, int code) {
  // The old set goes first, so a failed or empty search leaves no set current.
  ClearCurrentSet();
  if (!tobj_state) return 0;
  const char* n = name ? name : "";
  static const char kHead[] = "SELECT SetCode, SetName, SetPrompt, SetDraw, DrawFolder FROM TSet ";
  CADORecordset* rs = nullptr;
  // The name goes as a bound value, so a quote in it is only a character.
  if (*n) {
    // A name takes precedence over the code and is compared without regard to case. The second
    // text, with the name written in, is the one shown when the statement fails.
    rs = tobj_bound_query((std::string(kHead) + "where Visible And lcase(SetName)=lcase(?)").c_str(), {n},
                   std::string(kHead) + "where Visible And lcase(SetName)=lcase('" + n + "')");
  } else {
    // With neither name nor code, the first visible set in Usort order becomes current.
    const std::string sql = code != 0 ? std::string(kHead) + "Where Visible And SetCode = " + std::to_string(code)
                                      : std::string(kHead) + "Where Visible ORDER BY Usort";
    rs = tobj_open(tobj_state->rs, sql.c_str()) ? tobj_state->rs : nullptr;
  }
  int result = 0;
  if (rs) {
    if (!tobj_first(rs)) {
      // Nothing is reported when neither a name nor a code was asked for and no set is visible.
      if (*n && code != 0)
        msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kTxtNoSet, 0), code).c_str(), 0);
      else if (*n)
        msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kTxtNoSet, 1), n).c_str(), 0);
      else if (code != 0)
        msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kTxtNoSet, 0), code).c_str(), 0);
    } else {
      tobj_state->set_code = static_cast<std::int32_t>(tobj_int_field(rs, "SetCode"));
      set_copy_field(tobj_state->set_name, tobj_text_field(rs, "SetName"));
      set_copy_field(tobj_state->set_draw, tobj_text_field(rs, "SetDraw"));
      tobj_set_pictures_folder(tobj_set_folder_for(tobj_text_field(rs, "DrawFolder")));
      result = 1;
    }
    rs->Close();
  }
  // Done after success and failure, because the clearing above may already have made the title out
  // of date.
  tobj_refresh_title();
  return result;
}

namespace {

// The failure after the statement was opened: the set cleared.
int set_read_failed(CADORecordset* rs) {
  rs->Close();
  ClearCurrentSet();
  tobj_refresh_title();
  return 0;
}

}  // namespace

int Execute_QPGetSetParams() {
  if (!tobj_state || tobj_state->set_code == 0) return 0;
  const int key = tobj_state->set_code;
  TObjParamTable* cached = nullptr;
  // Kind 7 holds the values the user edited for this set; without them the pointer stays null and
  // the database values stand.
  TObjCacheFind(7, &key, &cached);
  const std::string sql = plat::c_format(
      "SELECT p.ProductCode, p.ParamName, p.ParamPrompt, p.ParamType, p.ParamValue,        p.ParamUnique AS "
      "ParamSingle FROM TSetParams p WHERE p.SetCode = %d ORDER BY p.USort",
      key);
  CADORecordset* rs = tobj_state->rs;
  // The old values are freed only after the statement has opened, so a failed one leaves them as
  // they were.
  if (!tobj_open(rs, sql.c_str())) return 0;
  TObjSetParams& set = tobj_state->set;
  tobj_set_params_free(&set);
  set = TObjSetParams{};
  struct SetRow {
    std::int32_t product, type, single;
    std::string name, prompt, value;
  };
  std::vector<SetRow> rows;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext())
    rows.push_back(SetRow{static_cast<std::int32_t>(tobj_int_field(rs, "ProductCode")),
                          static_cast<std::int32_t>(tobj_int_field(rs, "ParamType")),
                          tobj_int_field(rs, "ParamSingle") != 0 ? 1 : 0, tobj_text_field(rs, "ParamName"),
                          tobj_text_field(rs, "ParamPrompt"), tobj_text_field(rs, "ParamValue")});
  const std::size_t n = rows.size();
  // A set without parameters is a success with an empty table.
  if (n == 0) {
    rs->Close();
    return 1;
  }
  // The consts are loaded only for evaluating the row values. The mark is released after the loop
  // on both outcomes, before the failure return.
  mac_mark_value_stack();
  bool ok = TObjLoadConsts(0, nullptr, "QPGetSetParams") == 1;
  set.products = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  set.names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  set.prompts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  set.types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  set.values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  set.single = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  ok = ok && set.products && set.names && set.prompts && set.types && set.values && set.single;
  for (std::size_t i = 0; ok && i < n; ++i) {
    const SetRow& r = rows[i];
    // The count is raised before the row is filled, so that clearing after a failure also frees a
    // half-made row; its missing cells are null from calloc.
    set.count = static_cast<std::int32_t>(i + 1);
    set.products[i] = r.product;
    set.names[i] = tobj_text_new(r.name);
    set.prompts[i] = tobj_text_new(r.prompt);
    set.types[i] = r.type;
    set.single[i] = r.single;
    set.values[i] = set_value_cell(r.type, r.value);
    ok = set.names[i] && set.prompts[i] && set.values[i];
  }
  mac_release_value_stack();
  if (!ok) return set_read_failed(rs);
  // The values the user last edited for this set, where the types agree.
  if (cached) {
    auto** names = static_cast<char**>(cached->arrays[TOBJ_SV_NAMES]);
    auto** values = static_cast<void**>(cached->arrays[TOBJ_SV_VALUES]);
    auto* types = static_cast<std::int32_t*>(cached->arrays[TOBJ_SV_TYPES]);
    for (int r = 0; names && values && types && r < set.count; ++r) {
      // The edited values are matched by parameter name, not by row position.
      const int c = TObjFindName(set.names[r], names, cached->count, 0);
      std::string quiet;
      if (c < 0 || !values[c] || !TObjCheckTypeMatch(set.types[r], types[c], set.names[r], nullptr, &quiet)) continue;
      // A text cell holds characters and a number cell a double, so a value is never taken across
      // that border even where the type check lets it pass.
      if (tobj_type_is_text(set.types[r]) != tobj_type_is_text(types[c])) continue;
      // The copy is made before the old cell is freed; if it fails, the database value stays.
      void* copy = tobj_cell_copy(types[c], values[c]);
      if (!copy) continue;
      std::free(set.values[r]);
      set.values[r] = copy;
    }
  }
  rs->Close();
  return 1;
}

int SaveSetParamValues() {
  if (!tobj_state || tobj_state->set_code == 0) return 0;
  const std::string sql = plat::c_format(
      "SELECT p.ProductCode, p.ParamName, p.ParamPrompt, p.ParamType, p.ParamValue,        p.ParamUnique AS "
      "ParamSingle, p.SParamID FROM TSetParams p WHERE p.SetCode = %d ORDER BY p.USort",
      tobj_state->set_code);
  CADORecordset* rs = tobj_state->rs;
  if (!tobj_open(rs, sql.c_str())) return 0;
  const TObjSetParams& set = tobj_state->set;
  bool ok = true;
  for (bool on = tobj_first(rs); ok && on && !rs->IsEOF();) {
    // A row with neither name nor product cannot be matched, and saving ends there with 0.
    if (rs->IsFieldNull("ParamName") && rs->IsFieldNull("ProductCode")) {
      ok = false;
      break;
    }
    const std::string name = tobj_text_field(rs, "ParamName");
    const auto product = static_cast<std::int32_t>(tobj_int_field(rs, "ProductCode"));
    int found = -1;
    // Both name and product have to agree, since rows of different products may share a name. Rows
    // without a match are left as they are.
    for (int r = 0; r < set.count && found < 0; ++r)
      if (set.names[r] && text_cmp_nocase(set.names[r], name.c_str()) == 0 && set.products[r] == product) found = r;
    if (found >= 0) {
      rs->Edit();
      const std::string value = set_value_text(set.types[found], set.values[found]);
      ok = rs->SetFieldValue("ParamValue", value.c_str()) && rs->Update();
    }
    // A MoveNext that returns 0 is accepted only at the end of the rows; anywhere else it makes
    // the save fail.
    if (ok) ok = rs->MoveNext() != 0 || rs->IsEOF();
  }
  rs->Close();
  return ok ? 1 : 0;
}

void TObjApplySetToConsts() {
  if (!tobj_state || !tobj_consts) return;
  const TObjSetParams& set = tobj_state->set;
  for (int r = 0; r < set.count; ++r) {
    // Matching goes by name alone, so if several rows of the set share a name, the last one that
    // fits wins.
    const int c = TObjFindName(set.names[r], tobj_consts->names, tobj_consts->count, 0);
    if (c < 0 || !set.values[r]) continue;
    if (!TObjCheckTypeMatch(tobj_consts->types[c], set.types[r], set.names[r], txt_res_field(kTxtConsts, 1), nullptr))
      continue;
    if (tobj_type_is_text(tobj_consts->types[c]) != tobj_type_is_text(set.types[r])) continue;
    // The current and the initial value are freed separately, so each needs its own copy. Both are
    // made before the old ones go, and if either fails the const keeps its old pair.
    void* value = tobj_cell_copy(set.types[r], set.values[r]);
    void* initial = tobj_cell_copy(set.types[r], set.values[r]);
    if (!value || !initial) {
      std::free(value);
      std::free(initial);
      continue;
    }
    std::free(tobj_consts->values[c]);
    std::free(tobj_consts->initial[c]);
    tobj_consts->values[c] = value;
    tobj_consts->initial[c] = initial;
  }
}

void TObjSaveSetContext(TObjSetContext* saved) {
  *saved = TObjSetContext{};
  if (!tobj_state) return;
  saved->code = tobj_state->set_code;
  std::memcpy(saved->name, tobj_state->set_name, TOBJ_TEXT);
  std::memcpy(saved->draw, tobj_state->set_draw, TOBJ_TEXT);
  // The parameters are moved, not copied: the saved context now owns them, and the state is left
  // with no set, ready for another one to be loaded.
  saved->params = std::exchange(tobj_state->set, TObjSetParams{});
  tobj_state->set_code = 0;
  tobj_state->set_name[0] = '\0';
  tobj_state->set_draw[0] = '\0';
}

void TObjRestoreSetContext(TObjSetContext* saved) {
  // Frees the parameters of the set used in between, whose pointers the next lines overwrite.
  ClearCurrentSet();
  if (tobj_state) {
    tobj_state->set_code = saved->code;
    std::memcpy(tobj_state->set_name, saved->name, TOBJ_TEXT);
    std::memcpy(tobj_state->set_draw, saved->draw, TOBJ_TEXT);
    tobj_state->set = std::exchange(saved->params, TObjSetParams{});
  } else {
    // With the engine gone, no one else would free the saved parameters.
    tobj_set_params_free(&saved->params);
  }
  *saved = TObjSetContext{};
  tobj_refresh_title();
}

int tobj_start_with_set() {
  const int started = TObjEngineStartup();
  // A set is loaded only when the startup returns 1; any other result goes back unchanged.
  if (started != 1) return started;
  const int code = opt_get_int("M.Catalog.Set", 1);
  // Set 1 is the default and code 0 means to start without a set. A set that cannot be loaded does
  // not change the startup result.
  if (code != 0 && QuerySets(nullptr, code)) Execute_QPGetSetParams();
  return started;
}

void tobj_set_install() {
  module_life_seams.furn_start_engine = &tobj_start_with_set;
  // A function installed earlier is kept here, while the start function above is replaced in any
  // case.
  if (!tobj_set_seams.end_edit_state) tobj_set_seams.end_edit_state = &tobj_edit_params_free;
  // A new scene drops the current set together with its values and picture folder.
  scene_new_resets[SCENE_NEW_EDIT_STATE].reset = [] {
    tobj_edit_params_free();
    return 1;
  };
}
