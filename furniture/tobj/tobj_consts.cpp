/*
 * Keeps the table of global consts read from TConsts and turns each const into a macro variable.
 * The first load runs the query, evaluates the rows in name order and publishes the finished table
 * through tobj_consts; a later ordinary load only defines the current values again. An editor load
 * drops the table and starts from the query. The table owns its cells as separate C allocations,
 * and replacing a value changes the cell alone: the macro variable follows when the next load
 * defines it.
 */
#include "furniture/tobj/tobj_consts.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "furniture/tobj/tobj_state.h"
#include "macro/eval.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"

TObjConsts* tobj_consts = nullptr;

namespace {

constexpr int kConstsLabel = 5872;

struct ConstRow {
  std::int32_t id = 0, type = 0;
  std::string name, prompt, value;
};

// Frees the cells of the first count rows, then the arrays. Null cells of a half-built row are
// harmless because free ignores null, but count must stay 0 while any of the arrays may be
// missing.
void free_table(TObjConsts* t) {
  for (int i = 0; i < t->count; ++i) {
    std::free(t->names[i]);
    std::free(t->prompts[i]);
    std::free(t->values[i]);
    std::free(t->initial[i]);
  }
  std::free(t->names);
  std::free(t->prompts);
  std::free(t->types);
  std::free(t->values);
  std::free(t->initial);
  delete t;
}

bool read_rows(std::vector<ConstRow>* rows) {
  CADORecordset* rs = tobj_state->rs;
  if (!tobj_open(rs, "SELECT ConstID, ConstName, ConstPrompt, ConstType, ConstValue FROM TConsts ORDER BY ConstName"))
    return false;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) {
    ConstRow r;
    long v = 0;
    // A null or unreadable ConstID or ConstType leaves 0 in the row.
    if (!rs->IsFieldNull("ConstID") && rs->GetFieldValue("ConstID", v)) r.id = static_cast<std::int32_t>(v);
    v = 0;
    if (!rs->IsFieldNull("ConstType") && rs->GetFieldValue("ConstType", v)) r.type = static_cast<std::int32_t>(v);
    variant_to_text(r.name, rs->GetFieldAsStr("ConstName"));
    variant_to_text(r.prompt, rs->GetFieldAsStr("ConstPrompt"));
    variant_to_text(r.value, rs->GetFieldAsStr("ConstValue"));
    rows->push_back(std::move(r));
  }
  rs->Close();
  return true;
}

// Evaluates each const as "name=expression" (which also defines it) into a
// new table; false when the load fails.
bool build(const std::vector<ConstRow>& rows, int editor_mode, std::int32_t* const_id) {
  const std::size_t n = rows.size();
  auto* t = new TObjConsts{};
  // At least one element is asked for, since calloc of nothing may return null and an empty
  // TConsts would then look like a failed allocation.
  t->names = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
  t->prompts = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
  t->types = static_cast<std::int32_t*>(std::calloc(n ? n : 1, sizeof(std::int32_t)));
  t->values = static_cast<void**>(std::calloc(n ? n : 1, sizeof(void*)));
  t->initial = static_cast<void**>(std::calloc(n ? n : 1, sizeof(void*)));
  bool ok = t->names && t->prompts && t->types && t->values && t->initial;
  for (std::size_t i = 0; ok && i < n; ++i) {
    const ConstRow& r = rows[i];
    if (!tobj_type_allowed(r.type)) {
      msg_show(TXT_ID_BARE, plat::c_format(txt_load(5806), static_cast<int>(r.type)).c_str(), 0);
      msg_show(TXT_ID_BARE, (r.name + " (" + r.prompt + ")").c_str(), 0);
      ok = false;
      break;
    }
    const bool text = tobj_type_is_text(r.type);
    // The whole assignment is evaluated, so a row W with the value 100+20 becomes "W=100+20". Rows
    // run in query order, so an expression finds only the consts that were defined before it.
    std::string source = r.name + "=";
    // Types 4 and 5 hold plain text and are quoted here; type 6 is text too, but its value goes in
    // as it stands, as an expression.
    if (r.type == 4 || r.type == 5) {
      char quoted[TEXT_QUOTE_SIZE];
      text_quote(r.value.c_str(), quoted);
      source += quoted;
    } else {
      source += r.value;
    }
    double number = 0;
    std::string result, words;
    const int kind = value_from_text_typed(&number, result, source.c_str(), text ? 6 : 5, nullptr, &words);
    if (kind == 0) {
      number = 0;
      result.clear();
      // The editor wants the id of the first bad const and no table. Otherwise the const stays in
      // the table with 0 or an empty text, and loading goes on.
      if (editor_mode && const_id) {
        *const_id = r.id;
        ok = false;
        break;
      }
      if (!words.empty()) msg_show(13001, words.c_str(), 0);
    }
    // The row is counted before its cells are made, so that free_table also releases a row whose
    // allocation fails halfway.
    t->count = static_cast<std::int32_t>(i + 1);
    t->names[i] = tobj_text_new(r.name);
    t->prompts[i] = tobj_text_new(r.prompt);
    t->types[i] = r.type;
    t->values[i] = text ? tobj_cell_new(r.type, result.c_str()) : tobj_cell_number(number);
    // A second allocation, because tobj_const_set frees and replaces the current value while the
    // initial one must survive.
    t->initial[i] = tobj_cell_copy(r.type, t->values[i]);
    ok = t->names[i] && t->prompts[i] && t->values[i] && t->initial[i];
  }
  if (!ok) {
    free_table(t);
    return false;
  }
  tobj_consts = t;
  return true;
}

}  // namespace

int TObjCheckParamValues(int count, char* const* names, void* const* values, const std::int32_t* types,
                         const char* context, const std::int32_t* flags, const char* caller) {
  for (int i = 0; i < count; ++i) {
    if (!values || !values[i] || !names || !names[i]) continue;
    const int type = types[i];
    if (!tobj_type_allowed(type)) {
      msg_show(TXT_ID_BARE, (plat::c_format(txt_load(5806), type) + ": " + names[i]).c_str(), 0);
      return 0;
    }
    const bool text = tobj_type_is_text(type);
    if (mac_eval_and_store(names[i], text ? MAC_STRING : MAC_NUMBER, values[i])) continue;
    // The macro error is cleared because the failure is reported here, with the row and its
    // context.
    mac_set_error(MAC_ERR_NONE, nullptr);
    std::string where;
    if (context) {
      where = context;
    } else {
      // Sources 0 to 2 pick their own field of text 5881; any higher one shares field 3.
      const int source = flags ? flags[i] & TOBJ_FLAG_SOURCE : 0;
      where = plat::c_format(txt_load(5882), txt_res_field(5881, source <= 2 ? source : 3), caller ? caller : "");
    }
    const std::string value = text ? static_cast<const char*>(values[i])
                                   : text_number_slot(*static_cast<const double*>(values[i]), 0, 3);
    msg_show(TXT_ID_BARE, txt_res_field(5807, 0), 0);
    msg_show(TXT_ID_BARE, (std::string(names[i]) + "=" + value).c_str(), 0);
    msg_show(TXT_ID_BARE, where.c_str(), 0);
    return 0;
  }
  return 1;
}

int TObjLoadConsts(int editor_mode, std::int32_t* const_id, const char* label) {
  (void)label;  // the scope's label names nothing here
  if (!tobj_state || !tobj_state->db) return 0;
  std::optional<MacOwnEvaluation> scope;
  if (editor_mode) {
    ConstantsTableFree();
    // The evaluation scope lasts until this function returns, so it covers the whole reading and
    // building below.
    scope.emplace();
  } else if (tobj_consts) {
    return TObjCheckParamValues(tobj_consts->count, tobj_consts->names, tobj_consts->values, tobj_consts->types,
                                txt_res_field(kConstsLabel, 0), nullptr, nullptr);
  }
  std::vector<ConstRow> rows;
  if (!read_rows(&rows)) return 0;
  return build(rows, editor_mode, const_id) ? 1 : 0;
}

void ConstantsTableFree() {
  if (!tobj_consts) return;
  free_table(tobj_consts);
  tobj_consts = nullptr;
}

int tobj_const_set(const char* name, int type, const void* cell) {
  if (!tobj_consts || !cell) return 0;
  const int c = TObjFindName(name, tobj_consts->names, tobj_consts->count, 0);
  if (c < 0 || tobj_type_is_text(type) != tobj_type_is_text(tobj_consts->types[c])) return 0;
  // The copy is made before the old value is freed, so a failed allocation leaves the const as it
  // was, and the cell passed in may even be the current value itself.
  void* copy = tobj_cell_copy(tobj_consts->types[c], cell);
  if (!copy) return 0;
  std::free(tobj_consts->values[c]);
  tobj_consts->values[c] = copy;
  return 1;
}
