/*
 * Evaluates the expressions stored in the database for a product: validity rules, attributes and
 * backup parameters. Each function takes a table from the engine's cache by kind and product code;
 * rules and backups are read into the cache on first use, while attributes are only looked up.
 * CalcBackupParameters first loads the consts, the object's own parameters and the product's rows,
 * since the backup expressions build on them, and can finish by calling TObjSetProductAttributes.
 */
#include "furniture/tobj/tobj_rules.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_eval.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_attr.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

namespace {

// Positions in the arrays of the cached tables of kind 5 (rules) and kind 4 (backups). The reads
// below store and fetch by the same numbers, so a change has to reach both sides.
enum : int { kValidConds = 0, kValidMsgs = 1, kValidTitles = 2, kValidCodes = 4 };
enum : int { kBackupNames = 0, kBackupValues = 1, kBackupTypes = 4 };

// Reads rows of the given text columns and one integer column into a new
// cache entry of the kind; null after a failed read.
TObjParamTable* read_into_cache(int kind, std::int32_t key, const std::string& sql,
                                const std::vector<std::pair<const char*, int>>& texts,
                                std::pair<const char*, int> number) {
  CADORecordset* rs = tobj_state->rs;
  if (!tobj_open(rs, sql.c_str())) return nullptr;
  // The rows are copied out and the engine's shared recordset closed before the table is built,
  // because the number of rows must be known for the allocations.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::int32_t> numbers;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) {
    std::vector<std::string> row;
    for (const auto& t : texts) row.push_back(tobj_text_field(rs, t.first));
    rows.push_back(std::move(row));
    numbers.push_back(static_cast<std::int32_t>(tobj_int_field(rs, number.first)));
  }
  rs->Close();
  const std::size_t n = rows.size();
  TObjParamTable t{};
  t.kind = kind;
  t.key = key;
  t.count = static_cast<std::int32_t>(n);
  bool ok = true;
  for (std::size_t c = 0; c < texts.size(); ++c) {
    // At least one slot is allocated, so a null pointer can only mean that memory ran out. A
    // product without rows thus gets a valid table with count 0, and later calls find it without a
    // new statement.
    auto** column = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
    // The column is hung into the table before it is filled, so the free at the end also reaches a
    // half-filled one; its unused slots are null.
    t.arrays[texts[c].second] = column;
    ok = ok && column;
    for (std::size_t i = 0; ok && i < n; ++i) ok = (column[i] = tobj_text_new(rows[i][c])) != nullptr;
  }
  auto* ints = static_cast<std::int32_t*>(std::calloc(n ? n : 1, sizeof(std::int32_t)));
  t.arrays[number.second] = ints;
  ok = ok && ints;
  for (std::size_t i = 0; ok && i < n; ++i) ints[i] = numbers[i];
  // Once added, the contents belong to the cache. If a column or the adding failed, they are still
  // ours and are freed here.
  TObjParamTable* cached = ok ? tobj_cache_add(t) : nullptr;
  if (!cached) tobj_table_free(&t);
  return cached;
}

std::string stack_text() {
  std::string s;
  TObjFormatCalcStack(&s, false);
  return s;
}

}  // namespace

int TObjCheckValids(std::int32_t product, int interactive) {
  if (!tobj_state) return 0;
  const int key = product;
  TObjParamTable* rules = nullptr;
  // A negative result means the product's rules are not cached yet.
  if (TObjCacheFind(5, &key, &rules) < 0) {
    rules = read_into_cache(
        5, product,
        plat::c_format("SELECT v.ValidCond, v.ValidMsg, v.ValidMsgCode, m.MsgTitle FROM TValids v INNER JOIN TMsg m ON "
                       "m.MsgCode = v.ValidMsgCode WHERE v.ValidProduct = %d ORDER BY v.Usort",
                       key),
        {{"ValidCond", kValidConds}, {"ValidMsg", kValidMsgs}, {"MsgTitle", kValidTitles}}, {"ValidMsgCode", kValidCodes});
    if (!rules) return 0;  // a rule that cannot be read is no pass
  }
  const std::string context = plat::c_format(txt_load(5892), key);
  auto** conds = static_cast<char**>(rules->arrays[kValidConds]);
  auto** texts = static_cast<char**>(rules->arrays[kValidMsgs]);
  auto** titles = static_cast<char**>(rules->arrays[kValidTitles]);
  auto* codes = static_cast<std::int32_t*>(rules->arrays[kValidCodes]);
  int result = 1;
  for (int i = 0; i < rules->count; ++i) {
    double fired = 0;
    std::string ignored;
    if (!value_from_text_typed(&fired, ignored, conds[i], 5, context.c_str(), nullptr)) break;
    if (fired == 0) continue;
    const std::string where = plat::c_format(txt_load(5894), stack_text().c_str());
    // Only message code 1 is a warning. It leaves the result at 1 and the next rule runs; any
    // other code, say 2, sets the result to 0 and ends the loop. Rules run in Usort order, so an
    // error hides the rules after it but not the warnings before it.
    const bool error = codes[i] != 1;
    if (error) result = 0;
    if (error && !interactive) {
      msg_show(13001, texts[i], 0);
      msg_show(13001, conds[i], 0);
      msg_show(13001, where.c_str(), 0);
      break;
    }
    // Warnings reach this box with interactive 0 as well; only errors are turned into message
    // lines.
    const std::string box = std::string(texts[i]) + "\r\n" + conds[i] + "\r\n" + where;
    plat::ui().message_box(plat::ui().main_window(), box.c_str(), titles[i],
                           plat::MB_OK | (error ? plat::MB_ICONERROR : plat::MB_ICONWARNING));
    if (error) break;
  }
  return result;
}

int TObjSetProductAttributes(std::int32_t product, ENT_HEADER* object) {
  const int key = product;
  TObjParamTable* attrs = nullptr;
  // A table that is not cached counts as a product without attributes. No statement is sent here,
  // so the rows must have been cached before the call.
  if (TObjCacheFind(6, &key, &attrs) < 0) return 1;
  auto** names = static_cast<char**>(attrs->arrays[TOBJ_AT_NAMES]);
  auto** prompts = static_cast<char**>(attrs->arrays[TOBJ_AT_PROMPTS]);
  auto** values = static_cast<char**>(attrs->arrays[TOBJ_AT_VALUES]);
  auto* types = static_cast<std::int32_t*>(attrs->arrays[TOBJ_AT_TYPES]);
  auto* n1 = static_cast<std::int32_t*>(attrs->arrays[TOBJ_AT_N1]);
  auto* n2 = static_cast<std::int32_t*>(attrs->arrays[TOBJ_AT_N2]);
  auto* handles = static_cast<std::int32_t*>(attrs->arrays[TOBJ_AT_HANDLES]);
  const std::string context = plat::c_format(txt_load(5874), key);
  // Set for the length of the loop, whose failures leave by break and not by return, so that the
  // pointer is cleared again at the end.
  tobj_eval_object = object;
  int result = 1;
  for (int i = 0; result && i < attrs->count; ++i) {
    const int type = types[i];
    // The handle found is written back into the cached table, so the next object of this product
    // skips the search by name.
    if (!handles[i]) handles[i] = blk_find_by_name(names[i]);
    if (!handles[i]) {
      // An attribute without a definition is created on the spot. Types 0, 2 and 3 are kept and
      // every other type is defined as 1, matching the number branch below.
      const std::int32_t made = blk_create(names[i], prompts[i], type == 0 || type == 2 || type == 3 ? type : 1,
                                           n1[i], n2[i], 2, nullptr);
      // A failed creation is stored as 0, so a later call looks the name up and tries again.
      handles[i] = made > 0 ? made : 0;
    }
    if (!handles[i]) {
      msg_show(13001, plat::c_format(txt_res_field(5933, 2), names[i], "").c_str(), 0);
      result = 0;
      break;
    }
    std::string stored;
    double number = 0;
    std::string text;
    bool has_value = true;
    bool evaluated = true;
    if (type == 3) {
      // Lines: split at CR LF and framed by 0x01.
      stored.assign(1, '\x01');
      // Each line ends with a zero byte: "a", CR LF, "b" becomes 01 61 00 62 00 01. An empty memo
      // still gives one empty line, 01 00 01.
      std::string memo = values[i];
      for (std::size_t at = 0;;) {
        const std::size_t end = memo.find("\r\n", at);
        stored.append(memo, at, end == std::string::npos ? std::string::npos : end - at);
        stored.push_back('\0');
        if (end == std::string::npos) break;
        at = end + 2;
      }
      stored.push_back('\x01');
    } else if (type == 0) {
      // An empty value is not evaluated and is stored as an empty text. Results are cut to 256
      // bytes before the closing zero.
      evaluated = !*values[i] || value_from_text_typed(&number, text, values[i], 0, context.c_str(), nullptr);
      stored = text.substr(0, 256);
      stored.push_back('\0');
    } else if (type == 2) {
      // Any result other than 0 is stored as the single byte 1.
      evaluated = value_from_text_typed(&number, text, values[i], 5, context.c_str(), nullptr) != 0;
      stored.assign(1, static_cast<char>(number != 0 ? 1 : 0));
    } else {
      evaluated = value_from_text_typed(&number, text, values[i], 0, context.c_str(), nullptr) != 0;
      // An expression that evaluates to an empty text leaves the attribute unset, and this is no
      // failure. Otherwise the raw bytes of the double are stored.
      has_value = !text.empty();
      stored.assign(reinterpret_cast<const char*>(&number), sizeof number);
    }
    if (!evaluated) {
      tobj_show_failure(plat::c_format(txt_load(5932), names[i]).c_str());
      result = 0;
      break;
    }
    if (has_value && !obj_set_attr(handles[i], object, stored.data())) {
      msg_show(TXT_ID_BARE, (txt_load(5808) + std::string(": ") + names[i]).c_str(), 0);
      result = 0;
    }
  }
  tobj_eval_object = nullptr;
  return result;
}

int CalcBackupParameters(const TObjBackupRequest& request, const std::int32_t* types, void** values) {
  // Without an object there is nothing to recompute, and this counts as success (3), even when the
  // engine has no state.
  if (!request.object) return 3;
  if (!tobj_state) return 0;
  const int key = request.product;
  MacOwnEvaluation scope;
  // From here on a failure only clears ok, and the later steps are skipped through it, so that the
  // frees and the final report are still reached.
  bool ok = TObjLoadConsts(0, nullptr, "CalcBackupParameters") != 0;
  // The object's own parameters, read with the engine's state set aside.
  int count = 0;
  char** names = nullptr;
  std::int32_t* stored_types = nullptr;
  void** stored_values = nullptr;
  if (ok) {
    // The object is read into a blank state that shares just the connection and the recordset.
    // What the reading leaves in that state must be freed before the saved one is copied back, or
    // its pointers would be lost.
    const TObjState saved = *tobj_state;
    *tobj_state = TObjState{};
    tobj_state->db = saved.db;
    tobj_state->rs = saved.rs;
    ok = TObjReadObjectInfo(request.object, 2, &count, &names, nullptr, &stored_types, &stored_values, nullptr,
                            nullptr, nullptr, nullptr) != 0;
    TObjFreeQueryTables();
    tobj_set_params_free(&tobj_state->set);
    *tobj_state = saved;
  }
  ok = ok && TObjCheckParamValues(count, names, stored_values, stored_types,
                                  plat::c_format(txt_load(5875), key).c_str(), nullptr, nullptr);
  // Runs after success and failure alike. If the consts did not load, the count is 0 and the
  // arrays are null, so nothing happens.
  for (int i = 0; i < count; ++i) {
    std::free(names[i]);
    std::free(stored_values[i]);
  }
  std::free(names);
  std::free(stored_types);
  std::free(stored_values);
  // The product's own plain rows.
  int rows = 0;
  char** row_names = nullptr;
  char** row_exprs = nullptr;
  void** row_cells = nullptr;
  std::int32_t *row_types = nullptr, *row_codes = nullptr, *row_numbers = nullptr, *row_groups = nullptr,
               *row_consts = nullptr;
  // These arrays stay the cache's, so they are not freed here, unlike the object's parameters
  // above.
  ok = ok && TObjQueryBranchParams(key, &rows, &row_names, &row_exprs, &row_cells, &row_types, nullptr, &row_codes,
                                   &row_numbers, &row_groups, &row_consts, nullptr);
  TObjPlacement place;
  tobj_placement_reset(&place);
  ok = ok && TObjEvalParamRows(rows, row_names, row_exprs, row_cells, row_types, row_codes, row_numbers, 0, 0, &place,
                               row_groups, 1, plat::c_format(txt_load(5877), key).c_str(), row_consts);
  if (ok && request.do_backup) {
    TObjParamTable* backups = nullptr;
    if (TObjCacheFind(4, &key, &backups) < 0)
      backups = read_into_cache(4, key,
                                plat::c_format("SELECT p.ParamName, p.ParamValue, p.ParamPrompt, p.ParamTypeID, "
                                               "p.UsageLevel FROM TParameters p WHERE p.ParamMode = 2 And "
                                               "p.ParamCode = %d ORDER BY p.USort",
                                               key),
                                {{"ParamName", kBackupNames}, {"ParamValue", kBackupValues}},
                                {"ParamTypeID", kBackupTypes});
    ok = backups != nullptr;
    const std::string context = plat::c_format(txt_load(5876), key);
    for (int i = 0; ok && i < backups->count; ++i) {
      const char* name = static_cast<char**>(backups->arrays[kBackupNames])[i];
      const char* expression = static_cast<char**>(backups->arrays[kBackupValues])[i];
      const int type = static_cast<std::int32_t*>(backups->arrays[kBackupTypes])[i];
      // A backup row writes to the product parameter of its name, or to a const if no parameter
      // has it. The index p is used in names, types and values alike, so the caller must pass them
      // in the same order and with request.count entries.
      const int p = TObjFindName(name, request.names, request.count, 0);
      const int c = p < 0 && tobj_consts ? TObjFindName(name, tobj_consts->names, tobj_consts->count, 0) : -1;
      if (p < 0 && c < 0) {
        msg_show(13001, plat::c_format(txt_load(5883), name).c_str(), 0);
        ok = false;
        break;
      }
      const int target_type = p >= 0 ? types[p] : tobj_consts->types[c];
      if (!tobj_type_allowed(type) || !TObjCheckTypeMatch(target_type, type, name, context.c_str(), nullptr)) {
        ok = false;
        break;
      }
      // The row is evaluated as an assignment: name W with expression A+10 is passed as "W=A+10".
      // Types 4 and 5 hold plain text, so it is quoted first; otherwise it would be read as an
      // expression.
      std::string text = std::string(name) + "=";
      if (type == 4 || type == 5) {
        char quoted[TEXT_QUOTE_SIZE];
        text_quote(expression, quoted);
        text += quoted;
      } else {
        text += expression;
      }
      double number = 0;
      std::string result;
      if (!value_from_text_typed(&number, result, text.c_str(), tobj_type_is_text(type) ? 6 : 5, context.c_str(),
                                 nullptr)) {
        ok = false;
        break;
      }
      void* cell = tobj_type_is_text(type) ? static_cast<void*>(tobj_text_new(result)) : tobj_cell_number(number);
      if (!cell) {
        ok = false;
        break;
      }
      // The caller's array takes over the new cell and the old one is freed, so its cells must
      // come from malloc. After tobj_const_set the cell is still ours and is freed. Values
      // replaced before a later row fails stay replaced.
      if (p >= 0) {
        std::free(values[p]);
        values[p] = cell;
      } else {
        tobj_const_set(name, type, cell);
        std::free(cell);
      }
    }
  }
  // Attributes come last and only after success, so they are evaluated once the backup values are
  // in place.
  ok = ok && (!request.do_attributes || TObjSetProductAttributes(key, request.object));
  if (ok) return 3;
  tobj_show_failure(plat::c_format(txt_load(5826), key).c_str());
  return 0;
}
