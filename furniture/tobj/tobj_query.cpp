/*
 * Looks up articles, products, compositions and parameters of parametric objects and hands them
 * back as plain C arrays, through output pointers or in tobj_state. Statements run on the one
 * recordset held in tobj_state, so a function copies what it needs and closes the recordset before
 * another statement is opened. Article queries depend on the set code already stored in
 * tobj_state. Composition, branch and input parameters come from cached tables, and there the
 * caller mostly receives pointers into the cache. The article functions allocate new arrays that
 * belong to the caller.
 */
#include "furniture/tobj/tobj_query.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/objects/dbhelp.h"
#include "core/settings/opt.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "furniture/options/options_db.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_engine.h"
#include "macro/eval.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"

namespace {

// A null field reads as 0, so callers cannot tell a missing value from a stored zero.
long int_at(CADORecordset* rs, const char* name) {
  long v = 0;
  if (!rs->IsFieldNull(name)) rs->GetFieldValue(name, v);
  return v;
}

// Text longer than TOBJ_TEXT - 1 bytes is cut off so the terminator always fits; a null text gives
// an empty string.
void copy_field(char (&out)[TOBJ_TEXT], const char* text) {
  const std::size_t n = text ? std::min<std::size_t>(std::strlen(text), TOBJ_TEXT - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

// Names reach the database as bound values; the message names the statement
// as it reads with the values in place.
CADORecordset* tobj_bound_query(const char* sql, const std::vector<DB_VALUE>& values, const std::string& shown) {
  // Counted before anything can fail, so statements that never ran are included. The recordset is
  // shared: whatever result was still open on it is closed here, and the caller must close the
  // returned one when done. A null return means the message has already been shown, so callers
  // just give up.
  ++tobj_statements_opened;
  CADORecordset* rs = tobj_state ? tobj_state->rs : nullptr;
  CADOCommand* command = rs ? furn_options_command(sql, values) : nullptr;
  if (rs) rs->Close();
  if (command && rs->Execute(command)) return rs;
  msg_show(TXT_ID_BARE, plat::c_format(txt_load(5861), shown.c_str()).c_str(), 0);
  return nullptr;
}

// TObjSelectProduct refuses a product whose level is below this unless forced: with 2 here, level
// 1 is refused and level 2 passes.
int tobj_user_level() { return opt_get_int("TObj.UserLevel", 0); }
// TObjLookupArticle turns this into the article type that fits the current set: 2 asks for type 3,
// any other value for type 0.
int tobj_article_kind() { return opt_get_int("TObj.ArticleKind", 0); }

// Returns 0 only when a statement failed. An unknown article still returns 1, so callers must look
// at found, and then at visible, which says whether the current set offers the article. Both code
// and kind may be null; they are -1 unless the article was found.
int TObjLookupArticle(const char* name, int* found, int* visible, int* code, int* kind) {
  *found = 0;
  *visible = 1;
  if (code) *code = -1;
  if (kind) *kind = -1;
  // Without a database the answer is a successful "not found", with visible left at 1.
  if (!tobj_state || !tobj_state->db) return 1;
  const char* n = name ? name : "";
  CADORecordset* rs =
      tobj_bound_query("select ArticleCode, Article, ArticleTypeID from TArticles where ArticleName = ?", {n},
            plat::c_format("select ArticleCode, Article, ArticleTypeID from TArticles where ArticleName = '%s'", n));
  if (!rs) {
    *visible = 0;
    return 0;
  }
  if (rs->GetRecordCount() <= 0 || !rs->MoveFirst()) {
    rs->Close();
    return 1;
  }
  // Duplicate names are reported but not refused; the lookup goes on with the first row.
  if (rs->GetRecordCount() > 1) msg_show(TXT_ID_BARE, plat::c_format(txt_load(5848), n).c_str(), 0);
  *found = 1;
  const int article_code = static_cast<int>(int_at(rs, "ArticleCode"));
  const int article_kind = static_cast<int>(int_at(rs, "ArticleTypeID"));
  std::string order_code;
  variant_to_text(order_code, rs->GetFieldAsStr("Article"));
  // All three fields are copied out before this point because the catalogue query further down
  // reuses the same recordset.
  rs->Close();
  if (code) *code = article_code;
  if (kind) *kind = article_kind;
  const int set = tobj_state->set_code;
  // Only types 0 and 3 are tied to a set. Other types, or no current set, leave the article
  // visible without a catalogue check.
  if ((article_kind != 0 && article_kind != 3) || set == 0) return 1;
  // With the option at 2 the wanted type is 3, so an article of type 0 ends here as found but not
  // visible, without a second query.
  if (article_kind != (tobj_article_kind() == 2 ? 3 : 0)) {
    *visible = 0;
    return 1;
  }
  // The catalogue is searched by order code; an article without one cannot be checked and stays
  // visible.
  if (order_code.empty()) return 1;
  rs = tobj_bound_query("SELECT c.CatalogID from TCatalogItems c where c.Article = ? and c.CatalogID = ? and c.visibl <> 0",
             {order_code.c_str(), static_cast<std::int32_t>(set)},
             plat::c_format("SELECT c.CatalogID from TCatalogItems c where c.Article = '%s' and c.CatalogID = %d "
                            "and c.visibl <> 0",
                            order_code.c_str(), set));
  // Here found, code and kind are already filled in although the return value is 0.
  if (!rs) {
    *visible = 0;
    return 0;
  }
  *visible = rs->GetRecordCount() > 0 ? 1 : 0;
  rs->Close();
  return 1;
}

// Each output array may be null if the caller does not want it. Those requested are allocated
// here, one entry per row, and belong to the caller, as do the texts in them. Returns 1 only if
// every counted row was read.
int TObjReadArticles(const char* name, int* count, char*** names, std::int32_t** product_codes, char*** prompts,
                     char*** pictures, std::int32_t** article_codes, int quiet) {
  *count = 0;
  if (!tobj_state) return 0;
  const char* n = name ? name : "";
  CADORecordset* rs = tobj_bound_query(
      "SELECT ArticleCode, ArticleName, ProductCode, ArticlePrompt, ArticleDraw, Height, Width, Depth FROM TArticles "
      "WHERE ArticleName = ? ",
      {n},
      plat::c_format("SELECT ArticleCode, ArticleName, ProductCode, ArticlePrompt, ArticleDraw, Height, Width, Depth "
                     "FROM TArticles WHERE ArticleName = '%s' ",
                     n));
  if (!rs) return 0;
  *count = rs->GetRecordCount() > 0 ? rs->GetRecordCount() : 0;
  // A given name must match exactly one row, while an empty name may match several. For two rows
  // under one name the call fails but count stays 2, which lets the caller tell duplicates from a
  // missing article, where it is 0.
  if (*count == 0 || (*count > 1 && *n)) {
    rs->Close();
    if (*count > 1) msg_show(TXT_ID_BARE, plat::c_format(txt_load(5848), n).c_str(), 0);
    // The quiet flag silences only this message; duplicates are reported regardless.
    if (*count == 0 && *n && !quiet) msg_show(TXT_ID_BARE, plat::c_format(txt_load(5847), n).c_str(), 0);
    return 0;
  }
  const auto rows = static_cast<std::size_t>(*count);
  // Zeroed memory keeps entries null for rows that are never reached.
  auto texts = [rows](char*** out) {
    if (out) *out = static_cast<char**>(std::calloc(rows, sizeof(char*)));
  };
  auto ints = [rows](std::int32_t** out) {
    if (out) *out = static_cast<std::int32_t*>(std::calloc(rows, sizeof(std::int32_t)));
  };
  texts(names);
  texts(prompts);
  texts(pictures);
  ints(product_codes);
  ints(article_codes);
  std::size_t i = 0;
  bool ok = tobj_first(rs);
  // The bound on i keeps the writes inside the arrays even if the recordset yields more rows than
  // it counted; yielding fewer makes the final check return 0.
  for (; ok && i < rows && !rs->IsEOF(); ++i, rs->MoveNext()) {
    std::string t;
    if (names) (*names)[i] = tobj_text_new(variant_to_text(t, rs->GetFieldAsStr("ArticleName")));
    if (prompts) (*prompts)[i] = tobj_text_new(variant_to_text(t, rs->GetFieldAsStr("ArticlePrompt")));
    if (pictures) (*pictures)[i] = tobj_text_new(variant_to_text(t, rs->GetFieldAsStr("ArticleDraw")));
    if (product_codes) (*product_codes)[i] = static_cast<std::int32_t>(int_at(rs, "ProductCode"));
    if (article_codes) (*article_codes)[i] = static_cast<std::int32_t>(int_at(rs, "ArticleCode"));
  }
  rs->Close();
  return ok && i == rows ? 1 : 0;
}

// Makes a product the current one in tobj_state. Both refusals come before the first write, so a
// failed call leaves the previous product selected and has_rows untouched.
int TObjSelectProduct(std::int32_t code, int force, int* has_rows) {
  if (!tobj_state) return 0;
  const TObjProductRow* row = tobj_product_row(code);
  if (!row) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(12596), static_cast<int>(code)).c_str(), 0);
    return 0;
  }
  if (!force && row->level < tobj_user_level()) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(5841), static_cast<int>(code), row->name).c_str(), 0);
    return 0;
  }
  if (has_rows) *has_rows = row->count > 0 ? 1 : 0;
  tobj_state->product_code = row->code;
  // The texts are copied into fixed buffers, so the state does not keep pointers into the row.
  copy_field(tobj_state->product_name, row->name);
  copy_field(tobj_state->product_func, row->func);
  copy_field(tobj_state->product_draw, row->draw);
  tobj_state->product_level = row->level;
  tobj_state->product_no_edit = row->no_edit;
  return 1;
}

// Hands out the cached list itself, not a copy, so the caller must not free it. A code without a
// cached composition gives 0 and a null list.
int TObjQueryComposition(std::int32_t code, OCArray<_COMPOSITION_ITEM>** items) {
  *items = nullptr;
  TObjParamTable* cached = nullptr;
  const int key = code;
  if (TObjCacheFind(3, &key, &cached) < 0 || !cached->items) return 0;
  // The counters sit in the shared items, so each call clears what an earlier user of the list
  // left there.
  for (int i = 0; i < cached->items->GetSize(); ++i) cached->items->ElementAt(i).count = 0;
  *items = cached->items;
  return 1;
}

namespace {

// Lets callers pass null for any column they do not need.
template <class T>
void hand(T** out, void* array) {
  if (out) *out = static_cast<T*>(array);
}


}  // namespace

// The first call for a code reads the rows and builds a cached table of kind 2; later calls find
// that table and skip the database. All arrays handed out belong to the cache and must not be
// freed by the caller.
int TObjQueryBranchParams(std::int32_t code, int* count, char*** names, char*** value_texts, void*** cells,
                          std::int32_t** types, std::int32_t** zero, std::int32_t** child_codes,
                          std::int32_t** child_numbers, std::int32_t** groups, std::int32_t** const_index,
                          char*** prompts) {
  *count = 0;
  const int key = code;
  TObjParamTable* cached = nullptr;
  if (TObjCacheFind(2, &key, &cached) < 0) {
    if (!tobj_state) return 0;
    // The eighth column sorts first: the product's own parameters (0), then branch parameters of
    // mode 1 (1), then those of mode 0 (2); within these, rows go by child code, child number and
    // usort. Own parameters carry 0 as child code and number. The code is an integer, so it is
    // formatted straight into the text.
    const std::string sql = plat::c_format(
        "SELECT p.ParamName, p.ParamValue, p.ParamPrompt, p.ParamTypeID, c.ComponentCode AS ChildCode,        "
        "c.ChildNumber, p.usort, 1 as AddSort, p.ParamMode FROM TBranchParameters p inner JOIN TComposition c  ON "
        "(p.ChildNumber=c.ChildNumber) AND (p.ParamCode=c.HolderCode) WHERE p.ParamMode = 1 AND p.ParamCode=%d "
        "UNION SELECT p.ParamName, p.ParamValue, p.ParamPrompt, p.ParamTypeID,              c.ComponentCode, "
        "c.ChildNumber, p.usort, 2, p.ParamMode FROM TBranchParameters p inner JOIN TComposition c  ON "
        "(p.ChildNumber=c.ChildNumber) AND (p.ParamCode=c.HolderCode) WHERE p.ParamMode = 0 AND p.ParamCode=%d "
        "UNION SELECT p.ParamName, p.ParamValue, p.ParamPrompt, p.ParamTypeID, 0, 0, p.usort, 0, p.ParamMode FROM "
        "TParameters p WHERE p.ParamMode=0 And p.ParamCode=%d ORDER BY 8, 5, 6, 7",
        static_cast<int>(code), static_cast<int>(code), static_cast<int>(code));
    CADORecordset* rs = tobj_state->rs;
    if (!tobj_open(rs, sql.c_str())) return 0;
    struct Row {
      std::string name, value, prompt;
      std::int32_t type, child_code, child_number, group;
    };
    // Rows are gathered first because the arrays need the final count, and the recordset can then
    // be closed before the table is built.
    std::vector<Row> rows;
    for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) {
      Row r{};
      variant_to_text(r.name, rs->GetFieldAsStr(0));
      variant_to_text(r.value, rs->GetFieldAsStr(1));
      variant_to_text(r.prompt, rs->GetFieldAsStr(2));
      long v = 0;
      r.type = rs->GetFieldValue(3, v) ? static_cast<std::int32_t>(v) : 0;
      r.child_code = rs->GetFieldValue(4, v) ? static_cast<std::int32_t>(v) : 0;
      r.child_number = rs->GetFieldValue(5, v) ? static_cast<std::int32_t>(v) : 0;
      // Positions count from 0 here but from 1 in ORDER BY, so field 7 is the AddSort column that
      // the statement sorts by as 8.
      r.group = rs->GetFieldValue(7, v) ? static_cast<std::int32_t>(v) : 0;
      rows.push_back(r);
    }
    rs->Close();
    const std::size_t n = rows.size();
    TObjParamTable t{};
    t.kind = 2;
    t.key = code;
    t.count = static_cast<std::int32_t>(n);
    // At least one element is requested, since calloc of zero elements may return null and would
    // look like a failed allocation. A product without parameters thus still gets a cached, empty
    // table.
    auto alloc = [n](std::size_t size) { return std::calloc(n ? n : 1, size); };
    auto** t_names = static_cast<char**>(alloc(sizeof(char*)));
    auto** t_values = static_cast<char**>(alloc(sizeof(char*)));
    auto** t_cells = static_cast<void**>(alloc(sizeof(void*)));
    auto** t_prompts = static_cast<char**>(alloc(sizeof(char*)));
    auto* t_types = static_cast<std::int32_t*>(alloc(sizeof(std::int32_t)));
    auto* t_zero = static_cast<std::int32_t*>(alloc(sizeof(std::int32_t)));
    auto* t_codes = static_cast<std::int32_t*>(alloc(sizeof(std::int32_t)));
    auto* t_numbers = static_cast<std::int32_t*>(alloc(sizeof(std::int32_t)));
    auto* t_groups = static_cast<std::int32_t*>(alloc(sizeof(std::int32_t)));
    auto* t_consts = static_cast<std::int32_t*>(alloc(sizeof(std::int32_t)));
    // The arrays are attached before any of them is tested, so that tobj_table_free can release a
    // partly built table.
    t.arrays[TOBJ_BR_NAMES] = t_names;
    t.arrays[TOBJ_BR_VALUE_TEXTS] = t_values;
    t.arrays[TOBJ_BR_CELLS] = t_cells;
    t.arrays[TOBJ_BR_PROMPTS] = t_prompts;
    t.arrays[TOBJ_BR_TYPES] = t_types;
    t.arrays[TOBJ_BR_ZERO] = t_zero;
    t.arrays[TOBJ_BR_CHILD_CODES] = t_codes;
    t.arrays[TOBJ_BR_CHILD_NUMBERS] = t_numbers;
    t.arrays[TOBJ_BR_GROUPS] = t_groups;
    t.arrays[TOBJ_BR_CONST_INDEX] = t_consts;
    bool ok = t_names && t_values && t_cells && t_prompts && t_types && t_zero && t_codes && t_numbers && t_groups &&
              t_consts;
    int const_count = 0;
    char* const* consts = tobj_const_names(&const_count);
    for (std::size_t i = 0; ok && i < n; ++i) {
      t_names[i] = tobj_text_new(rows[i].name);
      t_values[i] = tobj_text_new(rows[i].value);
      t_prompts[i] = tobj_text_new(rows[i].prompt);
      t_types[i] = rows[i].type;
      t_codes[i] = rows[i].child_code;
      t_numbers[i] = rows[i].child_number;
      t_groups[i] = rows[i].group;
      // Worked out only when the table is built; a cache hit returns the stored index.
      t_consts[i] = TObjFindName(rows[i].name.c_str(), consts, const_count, 0);
      ok = t_names[i] && t_values[i] && t_prompts[i];
    }
    cached = ok ? tobj_cache_add(t) : nullptr;
    // Reached when an allocation failed or the cache did not take the table; the arrays are then
    // still owned here and must be freed.
    if (!cached) {
      tobj_table_free(&t);
      return 0;
    }
  }
  *count = cached->count;
  hand(names, cached->arrays[TOBJ_BR_NAMES]);
  hand(value_texts, cached->arrays[TOBJ_BR_VALUE_TEXTS]);
  hand(cells, cached->arrays[TOBJ_BR_CELLS]);
  hand(prompts, cached->arrays[TOBJ_BR_PROMPTS]);
  hand(types, cached->arrays[TOBJ_BR_TYPES]);
  hand(zero, cached->arrays[TOBJ_BR_ZERO]);
  hand(child_codes, cached->arrays[TOBJ_BR_CHILD_CODES]);
  hand(child_numbers, cached->arrays[TOBJ_BR_CHILD_NUMBERS]);
  hand(groups, cached->arrays[TOBJ_BR_GROUPS]);
  hand(const_index, cached->arrays[TOBJ_BR_CONST_INDEX]);
  return 1;
}

// Reads an article's parameter values for the current set, checks each by evaluating it, and
// returns arrays the caller owns. An article without parameters is a success with count 0 and null
// arrays.
int QPGetArticleParams(const char* article_name, std::int32_t article_code, int* count, std::int32_t** products,
                       char*** names, char*** prompts, std::int32_t** types, void*** values, std::int32_t** flags,
                       std::int32_t** levels, char*** paths) {
  *count = 0;
  *products = nullptr;
  *names = *prompts = *paths = nullptr;
  *types = *flags = *levels = nullptr;
  *values = nullptr;
  if (!tobj_state) return 0;
  const std::int32_t set = tobj_state->set_code;
  // A value stored for the current set wins over the general one, whose SetCode is null. For set
  // 7, a parameter with both rows yields only the row of set 7, while one with just the general
  // row yields that.
  static constexpr const char* kSql =
      "SELECT p.ParamCode as ProductCode, p.ParamName, p.ParamTypeID, p.ParamPrompt,       ap.ParamValue, "
      "ap.UsageLevel, ap.Path FROM TArticleParams ap, TParameters p WHERE ap.ParamID = p.ParamID  and "
      "ap.ArticleCode = %d  and ((ap.SetCode = %d)   or (ap.SetCode is Null and not exists (select * from "
      "TArticleParams ap2     where ap2.ArticleCode = %d and ap2.ParamID = ap.ParamID and ap2.SetCode = %d))) "
      "ORDER BY ap.Usort";
  std::string bound = kSql;
  // One text serves both uses: the placeholders become ? for binding and stay %d for the message.
  // The four bound values must keep the order of the placeholders: article, set, article, set.
  for (std::size_t at = bound.find("%d"); at != std::string::npos; at = bound.find("%d", at)) bound.replace(at, 2, "?");
  const int code = article_code;
  CADORecordset* rs = tobj_bound_query(bound.c_str(), {article_code, set, article_code, set},
                            plat::c_format(kSql, code, static_cast<int>(set), code, static_cast<int>(set)));
  if (!rs) return 0;
  struct Row {
    std::int32_t product, type, level;
    std::string name, prompt, value, path;
  };
  std::vector<Row> rows;
  // By position, as the statement lists them: looking names up costs more than the read.
  auto number = [rs](int column) {
    long v = 0;
    return rs->GetFieldValue(column, v) ? static_cast<std::int32_t>(v) : 0;
  };
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) {
    Row r{number(0), number(2), number(5), {}, {}, {}, {}};
    variant_to_text(r.name, rs->GetFieldAsStr(1));
    variant_to_text(r.prompt, rs->GetFieldAsStr(3));
    variant_to_text(r.value, rs->GetFieldAsStr(4));
    variant_to_text(r.path, rs->GetFieldAsStr(6));
    rows.push_back(std::move(r));
  }
  rs->Close();
  if (rows.empty()) return 1;
  const std::size_t n = rows.size();
  *products = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  *types = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  *flags = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  *levels = static_cast<std::int32_t*>(std::calloc(n, sizeof(std::int32_t)));
  *names = static_cast<char**>(std::calloc(n, sizeof(char*)));
  *prompts = static_cast<char**>(std::calloc(n, sizeof(char*)));
  *paths = static_cast<char**>(std::calloc(n, sizeof(char*)));
  *values = static_cast<void**>(std::calloc(n, sizeof(void*)));
  // Count is set only after this test. If a row fails later, count already covers all rows and the
  // entries not reached are still null.
  if (!*products || !*types || !*flags || !*levels || !*names || !*prompts || !*paths || !*values) return 0;
  *count = static_cast<int>(n);
  const std::string context = plat::c_format(txt_load(5880), article_name ? article_name : "");
  MacOwnEvaluation scope;
  for (std::size_t i = 0; i < n; ++i) {
    const Row& r = rows[i];
    (*products)[i] = r.product;
    (*types)[i] = r.type;
    (*levels)[i] = r.level;
    (*flags)[i] = TOBJ_FLAG_ARTICLE;
    (*names)[i] = tobj_text_new(r.name);
    (*prompts)[i] = tobj_text_new(r.prompt);
    // An empty path stays null, unlike name and prompt, which is why the test at the end of the
    // loop leaves paths out.
    if (!r.path.empty()) (*paths)[i] = tobj_text_new(r.path);
    if (!tobj_type_allowed(r.type)) {
      msg_show(TXT_ID_BARE, (plat::c_format(txt_load(5806), static_cast<int>(r.type)) + ": " + r.name).c_str(), 0);
      return 0;
    }
    double number = 0;
    std::string result;
    // For text types the evaluation is only a check: its result is dropped and the text is stored
    // as read from the database.
    if (tobj_type_is_text(r.type)) {
      std::string checked = r.value;
      // Text is quoted so that it is evaluated as a literal; type 6 is passed on unquoted.
      if (r.type != 6) {
        char quoted[TEXT_QUOTE_SIZE];
        text_quote(r.value.c_str(), quoted);
        checked = quoted;
      }
      if (!value_from_text_typed(&number, result, (r.name + "=" + checked).c_str(), 0, context.c_str(), nullptr))
        return 0;
      (*values)[i] = tobj_text_new(r.value);
    } else {
      // Numeric values may be expressions: a parameter W with the text 2*300 is evaluated as
      // "W=2*300" and the resulting number is what gets stored.
      if (!value_from_text_typed(&number, result, (r.name + "=" + r.value).c_str(), 5, context.c_str(), nullptr))
        return 0;
      (*values)[i] = tobj_cell_number(number);
    }
    if (!(*names)[i] || !(*prompts)[i] || !(*values)[i]) return 0;
  }
  return 1;
}

// Ownership is mixed: publics and values are fresh copies for the caller to free, while the other
// arrays point into the cached table and must be left alone. A code with no table or no rows
// returns 1 with count 0 and null arrays.
int TObjQueryInParams(std::int32_t code, int* count, char*** names, char*** prompts, std::int32_t** types,
                      void*** values, std::int32_t** publics, std::int32_t** levels, std::int32_t** dependence_ids,
                      char*** dependence_names, std::int32_t** const_index, char*** conditions, int mark) {
  *count = 0;
  *names = *prompts = *dependence_names = *conditions = nullptr;
  *types = *publics = *levels = *dependence_ids = *const_index = nullptr;
  *values = nullptr;
  const int key = code;
  TObjParamTable* cached = nullptr;
  if (TObjCacheFind(1, &key, &cached) < 0 || cached->count == 0) return 1;
  const int n = cached->count;
  auto** cells = static_cast<void**>(cached->arrays[TOBJ_IN_VALUES]);
  const auto* row_types = static_cast<const std::int32_t*>(cached->arrays[TOBJ_IN_TYPES]);
  *count = n;
  *names = static_cast<char**>(cached->arrays[TOBJ_IN_NAMES]);
  *prompts = static_cast<char**>(cached->arrays[TOBJ_IN_PROMPTS]);
  *types = static_cast<std::int32_t*>(cached->arrays[TOBJ_IN_TYPES]);
  *levels = static_cast<std::int32_t*>(cached->arrays[TOBJ_IN_LEVELS]);
  *dependence_ids = static_cast<std::int32_t*>(cached->arrays[TOBJ_IN_DEPENDENCE_IDS]);
  *dependence_names = static_cast<char**>(cached->arrays[TOBJ_IN_DEPENDENCE_NAMES]);
  *const_index = static_cast<std::int32_t*>(cached->arrays[TOBJ_IN_CONST_INDEX]);
  *conditions = static_cast<char**>(cached->arrays[TOBJ_IN_CONDITIONS]);
  *publics = static_cast<std::int32_t*>(std::calloc(static_cast<std::size_t>(n), sizeof(std::int32_t)));
  *values = static_cast<void**>(std::calloc(static_cast<std::size_t>(n), sizeof(void*)));
  if (!*publics || !*values) return 0;
  std::memcpy(*publics, cached->arrays[TOBJ_IN_PUBLIC], static_cast<std::size_t>(n) * sizeof(std::int32_t));
  // These copies are taken before the loop over the consts replaces cells in the cached table, so
  // the caller's values are those the cells held on entry. Null cells stay null.
  for (int i = 0; i < n; ++i)
    if (cells[i] && !((*values)[i] = tobj_cell_copy(row_types[i], cells[i]))) return 0;
  // Held in an optional so that the scope opens only when mark is set, yet lasts through the final
  // check rather than ending with the if.
  std::optional<MacOwnEvaluation> scope;
  if (mark) scope.emplace();
  if (!TObjLoadConsts(0, nullptr, "TObjQueryInParams")) return 0;
  // Cached cells take over the current value of the const with the same name. Rows whose stored
  // index is negative are skipped; for the rest the name is looked up again instead of relying on
  // that index.
  for (int i = 0; tobj_consts && i < n; ++i) {
    if ((*const_index)[i] < 0) continue;
    const int c = TObjFindName((*names)[i], tobj_consts->names, tobj_consts->count, 0);
    // The cell is copied by the row's type, so a text const must not reach a numeric parameter or
    // the other way round; on a mismatch the cached value stays.
    if (c < 0 || tobj_type_is_text(row_types[i]) != tobj_type_is_text(tobj_consts->types[c])) continue;
    // Copied before the old cell is freed, so a failed allocation leaves the cached table intact.
    void* value = tobj_cell_copy(row_types[i], tobj_consts->values[c]);
    if (!value) return 0;
    std::free(cells[i]);
    cells[i] = value;
  }
  // The check runs on the cached cells, consts included, and its answer is the result of the whole
  // call.
  return TObjCheckParamValues(n, *names, cells, row_types, plat::c_format(txt_load(5873), key).c_str(), nullptr,
                              nullptr);
}
