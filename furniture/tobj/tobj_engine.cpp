/*
 * Reads the product catalogue's tables through one shared recordset into memory, so that later
 * lookups need no query. TObjEngineStartup runs the loaders in a fixed order: the input parameters
 * give the row counts that the product rows store, and the product rows in turn supply the fields
 * of the composition items. Parameter, composition and attribute rows are cut into one table per
 * product and handed to the cache, which owns them from then on. Constants, type kinds, exclusions
 * and attribute templates stay in the lists of this file and serve the small lookup functions at
 * the end. TObjEngineRelease empties both sides and also runs before each start.
 */
#include "furniture/tobj/tobj_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADORecordset.h"
#include "frame/seams.h"
#include "furniture/options/options_db.h"
#include "furniture/state/module_life.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

// Hooks set from outside. An unset run_global_macro counts as success at start-up.
TOBJ_SEAMS tobj_seams;

namespace {

constexpr int kNotStarted = 5831;

// Kind by TypeCode for the user types; tobj_user_type_kind reads it.
std::map<std::int32_t, std::int32_t> g_type_kinds;
std::vector<std::string> g_excluded;
std::vector<std::string> g_consts;
// Points into the strings of g_consts, so it is built only when that list is complete and cleared
// before it.
std::vector<char*> g_const_names;
std::vector<TObjTemplAttr> g_templates;  // by code
constexpr int kAttrNotMadeText = 5933;

// A null field reads as 0, so callers cannot tell it from a stored 0.
long int_field(CADORecordset* rs, const char* name) {
  long v = 0;
  if (!rs->IsFieldNull(name)) rs->GetFieldValue(name, v);
  return v;
}

std::string text_field(CADORecordset* rs, const char* name) {
  std::string out;
  variant_to_text(out, rs->GetFieldAsStr(name));
  return out;
}

// By position, as the statement lists its columns: the preload's big reads
// would otherwise spend their time looking names up.
long int_at(CADORecordset* rs, int column) {
  long v = 0;
  rs->GetFieldValue(column, v, 0L);  // a null reads as the default
  return v;
}

std::string text_at(CADORecordset* rs, int column) {
  std::string out;
  variant_to_text(out, rs->GetFieldAsStr(column));
  return out;
}

// A column mostly left empty: the test is cheaper than making its text.
std::string optional_text_at(CADORecordset* rs, int column) {
  // The empty result still becomes a one-byte allocation in owned(), so an empty column is not
  // mistaken for a failed allocation.
  if (rs->IsFieldEmpty(column)) return {};
  return text_at(rs, column);
}

// The product rows; counts: each product's input parameter rows (as the
// input parameters' load found them).
bool load_products(CADORecordset* rs, const std::map<std::int32_t, std::int32_t>& counts) {
  // The loop below reads by position, 0 to 5 in this order; a column added or moved here has to be
  // moved there too.
  if (!tobj_open(rs, "SELECT ProductCode, ProductName, ProductFunc, ProductDraw, UsageLevel, NoEdit FROM TProduct"))
    return false;
  bool ok = true;
  for (bool on = tobj_first(rs); ok && on && !rs->IsEOF(); rs->MoveNext()) {
    const auto code = static_cast<std::int32_t>(int_at(rs, 0));
    bool no_edit = false;
    // A null NoEdit leaves the flag false, so the product counts as editable.
    if (!rs->IsFieldNull(5)) rs->GetFieldValue(5, no_edit);
    const auto found = counts.find(code);
    // A product without input parameters has no entry in counts and gets 0. The first refused row
    // ends the loop and fails the load.
    ok = tobj_product_rows_add(code, text_at(rs, 1).c_str(), text_at(rs, 2).c_str(), text_at(rs, 3).c_str(),
                               static_cast<std::int32_t>(int_at(rs, 4)), found == counts.end() ? 0 : found->second,
                               no_edit ? 1 : 0) == 1;
  }
  rs->Close();
  return ok;
}

bool load_user_types(CADORecordset* rs) {
  // Begin, add and finish bracket the stored values. When an add fails, finish is skipped and the
  // whole start fails.
  tobj_stored_begin();
  if (!tobj_open(rs, "SELECT TypeCode, Value, Text, Ord FROM TUserTypeValues")) return false;
  bool ok = true;
  for (bool on = tobj_first(rs); ok && on && !rs->IsEOF(); rs->MoveNext())
    ok = tobj_stored_add(static_cast<std::int32_t>(int_field(rs, "TypeCode")),
                         static_cast<std::int32_t>(int_field(rs, "Value")), text_field(rs, "Text").c_str(),
                         static_cast<std::int32_t>(int_field(rs, "Ord"))) == 1;
  // The same recordset serves the next two queries, so each one is closed before the next is
  // opened.
  rs->Close();
  if (!ok || !tobj_stored_finish()) return false;
  if (!tobj_open(rs, "SELECT TypeCode, Kind FROM TUserTypes")) return false;
  // Should a TypeCode occur twice, the row read last gives the Kind.
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext())
    g_type_kinds[static_cast<std::int32_t>(int_field(rs, "TypeCode"))] = static_cast<std::int32_t>(int_field(rs, "Kind"));
  rs->Close();
  if (!tobj_open(rs, "SELECT ParamName FROM TStdExclude")) return false;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) g_excluded.push_back(text_field(rs, "ParamName"));
  rs->Close();
  return true;
}

template <class T>
T* column(std::size_t n) {
  // Zeroed, so that slots not yet filled are null when a half-filled table has to be freed. At
  // least one element is asked for, because a null result is taken as out of memory by the
  // callers.
  return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

char* owned(const std::string& text) {
  // Made with malloc and released with free; null means that memory ran out, which callers check
  // before going on.
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// One input parameter row, its texts and value cell owned until a table
// takes them.
struct InRow {
  std::int32_t code, type, is_public, level, dependence_id;
  char *name, *prompt, *dependence_name, *condition;
  void* value;
};

// Each text and cell is made once, straight from the row, and handed on to
// the product's table (no staged copies).
struct InRows {
  std::vector<InRow> rows;
  ~InRows() {
    // Frees only what was not handed on: load_input_params sets each pointer to null as a table
    // takes it, and free ignores null. The value cell goes through free as well, so tobj_cell_new
    // has to return memory that free accepts.
    for (InRow& r : rows) {
      std::free(r.name);
      std::free(r.prompt);
      std::free(r.dependence_name);
      std::free(r.condition);
      std::free(r.value);
    }
  }
};

// Kind 1: one table per product with input parameters, in display order;
// their numbers by product into counts.
bool load_input_params(CADORecordset* rs, std::map<std::int32_t, std::int32_t>* counts) {
  if (!tobj_open(rs, "SELECT ConstName FROM TConsts ORDER BY ConstName")) return false;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) g_consts.push_back(text_field(rs, "ConstName"));
  rs->Close();
  // Taken in a second pass on purpose: while g_consts still grows, its strings may move and
  // pointers to their text would be left dangling.
  for (std::string& c : g_consts) g_const_names.push_back(c.data());
  const std::vector<char*>& const_names = g_const_names;
  InRows in;
  std::vector<InRow>& rows = in.rows;
  // The sort by ParamCode is needed, not cosmetic: the grouping below takes a run of equal codes
  // as one product. USort then sets the order within the product.
  if (!tobj_open(rs, "SELECT ParamCode, ParamName, ParamPrompt, ParamValue, DependenceName, Condition, ParamTypeID, "
                     "ParamPublic, UsageLevel, DependenceID FROM TParameters WHERE ParamMode = 1 "
                     "ORDER BY ParamCode, USort"))
    return false;
  const bool any = tobj_first(rs);
  if (any) rows.reserve(static_cast<std::size_t>(rs->GetRecordCount()));
  bool ok = true;
  for (bool on = any; ok && on && !rs->IsEOF(); rs->MoveNext()) {
    const auto type = static_cast<std::int32_t>(int_at(rs, 6));
    // The row joins the list before its texts are made, so if one of them fails, the list's
    // destructor frees those already made.
    InRow& r = rows.emplace_back(InRow{static_cast<std::int32_t>(int_at(rs, 0)), type, int_at(rs, 7) != 0 ? 1 : 0,
                                       static_cast<std::int32_t>(int_at(rs, 8)),
                                       static_cast<std::int32_t>(int_at(rs, 9)), nullptr, nullptr, nullptr, nullptr,
                                       nullptr});
    r.name = owned(text_at(rs, 1));
    r.prompt = owned(text_at(rs, 2));
    r.dependence_name = owned(optional_text_at(rs, 4));
    r.condition = owned(optional_text_at(rs, 5));
    r.value = tobj_cell_new(type, text_at(rs, 3).c_str());
    // Empty texts are non-null here, so a null means a text or value cell could not be made, and
    // the load stops.
    ok = r.name && r.prompt && r.dependence_name && r.condition && r.value;
  }
  rs->Close();
  if (!ok) return false;
  // Each pass takes one run of equal codes. With codes 7, 7, 9 the first pass has first 0 and end
  // 2 and makes table 7 with two rows; the second has first 2 and end 3 and makes table 9 with
  // one.
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first;
    while (end < rows.size() && rows[end].code == rows[first].code) ++end;
    const std::size_t n = end - first;
    TObjParamTable t{};
    t.kind = 1;
    t.key = rows[first].code;
    t.count = static_cast<std::int32_t>(n);
    (*counts)[t.key] = t.count;
    auto** names = column<char*>(n);
    auto** prompts = column<char*>(n);
    auto** values = column<void*>(n);
    auto** dependence_names = column<char*>(n);
    auto** conditions = column<char*>(n);
    auto* types = column<std::int32_t>(n);
    auto* publics = column<std::int32_t>(n);
    auto* levels = column<std::int32_t>(n);
    auto* dependence_ids = column<std::int32_t>(n);
    auto* const_index = column<std::int32_t>(n);
    // The arrays are attached before they are checked, so that the failure path below can free
    // whichever of them were made.
    t.arrays[TOBJ_IN_NAMES] = names;
    t.arrays[TOBJ_IN_PROMPTS] = prompts;
    t.arrays[TOBJ_IN_VALUES] = values;
    t.arrays[TOBJ_IN_DEPENDENCE_NAMES] = dependence_names;
    t.arrays[TOBJ_IN_CONDITIONS] = conditions;
    t.arrays[TOBJ_IN_TYPES] = types;
    t.arrays[TOBJ_IN_PUBLIC] = publics;
    t.arrays[TOBJ_IN_LEVELS] = levels;
    t.arrays[TOBJ_IN_DEPENDENCE_IDS] = dependence_ids;
    t.arrays[TOBJ_IN_CONST_INDEX] = const_index;
    ok = names && prompts && values && dependence_names && conditions && types && publics && levels &&
         dependence_ids && const_index;
    for (std::size_t i = 0; ok && i < n; ++i) {
      InRow& r = rows[first + i];
      // Ownership moves pointer by pointer: after the exchange only the table holds the text, and
      // the list's destructor finds null.
      names[i] = std::exchange(r.name, nullptr);
      prompts[i] = std::exchange(r.prompt, nullptr);
      dependence_names[i] = std::exchange(r.dependence_name, nullptr);
      conditions[i] = std::exchange(r.condition, nullptr);
      values[i] = std::exchange(r.value, nullptr);
      types[i] = r.type;
      publics[i] = r.is_public;
      levels[i] = r.level;
      dependence_ids[i] = r.dependence_id;
      // Refers to a position in g_const_names, so it holds only while that list stays as loaded.
      // Both are made in the same start and dropped in the same release.
      const_index[i] = TObjFindName(names[i], const_names.data(), static_cast<int>(const_names.size()), 0);
    }
    // Once the cache accepts the table, its arrays belong to the cache. If it refuses, or an array
    // is lacking, they are still owned here and freed; rows not yet handed on go with the list.
    if (!ok || !tobj_cache_add(t)) {
      tobj_table_free(&t);
      return false;
    }
    first = end;
  }
  return true;
}

// The flag is chained: after one failure the later calls open nothing and return an empty map, so
// the caller tests it once after all three. A key without rows is simply absent from the map.
std::map<std::int32_t, std::int32_t> counts_by(CADORecordset* rs, const char* sql, bool* ok) {
  std::map<std::int32_t, std::int32_t> out;
  *ok = *ok && tobj_open(rs, sql);
  if (!*ok) return out;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext())
    out[static_cast<std::int32_t>(int_at(rs, 0))] = static_cast<std::int32_t>(int_at(rs, 1));
  rs->Close();
  return out;
}

void copy_field(char (&out)[TOBJ_TEXT], std::string_view text) {
  // Longer text is cut to TOBJ_TEXT - 1 bytes, which leaves room for the terminator.
  const std::size_t n = text.size() < TOBJ_TEXT - 1 ? text.size() : TOBJ_TEXT - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Kind 3: the children of every composite product, by child number, with
// the component's counts of backup parameters, attribute values and rules.
bool load_compositions(CADORecordset* rs) {
  bool ok = true;
  const auto backups =
      counts_by(rs, "SELECT ParamCode AS K, COUNT(*) AS N FROM TParameters WHERE ParamMode = 2 GROUP BY ParamCode", &ok);
  const auto attrs = counts_by(rs, "SELECT ProductCode AS K, COUNT(*) AS N FROM TAttributes GROUP BY ProductCode", &ok);
  const auto rules = counts_by(rs, "SELECT ValidProduct AS K, COUNT(*) AS N FROM TValids GROUP BY ValidProduct", &ok);
  if (!ok) return false;
  // The component's own fields come from the product rows already loaded
  // (a component without one is left out, as a join would): reading them
  // again field by field cost a third of this load.
  if (!tobj_open(rs, "SELECT CompositionID, HolderCode, ComponentCode, CompositionNumber, ChildNumber FROM "
                     "TComposition ORDER BY HolderCode, ChildNumber"))
    return false;
  // The grouped queries return no row for a product with nothing to count, so a missing key means
  // 0.
  auto count_of = [](const std::map<std::int32_t, std::int32_t>& m, std::int32_t code) {
    const auto f = m.find(code);
    return f == m.end() ? 0 : f->second;
  };
  // Each holder's array is sized once and filled in place, then handed to
  // its cache entry: the items are large, growing or copying them cost more
  // than reading the rows. The rows come grouped by holder.
  struct Child {
    std::int32_t holder, composition_id, child_number;
    // Borrowed from the loaded product rows and read again after the recordset is closed, so those
    // rows must not change until the items are filled.
    const TObjProductRow* product;
    std::string number;
  };
  std::vector<Child> children;
  const bool any = tobj_first(rs);
  if (any) children.reserve(static_cast<std::size_t>(rs->GetRecordCount()));
  for (bool on = any; on && !rs->IsEOF(); rs->MoveNext()) {
    // Needs load_products to have run. A holder whose components are all missing from the product
    // rows gets no composition table.
    const TObjProductRow* product = tobj_product_row(static_cast<std::int32_t>(int_at(rs, 2)));
    if (!product) continue;
    children.push_back(Child{static_cast<std::int32_t>(int_at(rs, 1)), static_cast<std::int32_t>(int_at(rs, 0)),
                             static_cast<std::int32_t>(int_at(rs, 4)), product, text_at(rs, 3)});
  }
  rs->Close();
  // Works on runs of one holder, which relies on the sort by HolderCode; the sort by ChildNumber
  // carries over as the order of the items.
  for (std::size_t first = 0; first < children.size();) {
    std::size_t end = first;
    while (end < children.size() && children[end].holder == children[first].holder) ++end;
    auto items = std::make_unique<OCArray<_COMPOSITION_ITEM>>();
    items->SetSize(static_cast<int>(end - first));
    for (std::size_t i = first; i < end; ++i) {
      const Child& c = children[i];
      // The index restarts for each holder: children 5 to 7 fill items 0 to 2.
      _COMPOSITION_ITEM& item = items->ElementAt(static_cast<int>(i - first));
      item.composition_id = c.composition_id;
      item.component_code = c.product->code;
      copy_field(item.composition_number, c.number);
      copy_field(item.product_func, c.product->func);
      copy_field(item.product_name, c.product->name);
      copy_field(item.product_draw, c.product->draw);
      item.child_number = c.child_number;
      item.usage_level = c.product->level;
      item.backup_count = count_of(backups, item.component_code);
      item.attr_count = count_of(attrs, item.component_code);
      item.valid_count = count_of(rules, item.component_code);
    }
    TObjParamTable t{};
    t.kind = 3;
    t.key = children[first].holder;
    t.count = items->GetSize();
    // The table only borrows the array at this point. If the cache refuses it, items still owns
    // and deletes it, so tobj_table_free is not called here; release() gives up ownership only
    // after the cache has accepted.
    t.items = items.get();
    if (!tobj_cache_add(t)) return false;
    items.release();
    first = end;
  }
  return true;
}

// Kind 6: the attribute values of every product that has some, in template
// code order.
bool load_attributes(CADORecordset* rs) {
  struct Row {
    std::int32_t product, code, type, n1, n2;
    std::string name, prompt, value;
  };
  std::vector<Row> rows;
  // The inner join drops attribute values whose code has no template row.
  if (!tobj_open(rs, "SELECT a.ProductCode, a.AttrCode, a.AttrValue, a.AttrMemo, t.AttrName, t.AttrPrompt, t.AttrType, "
                     "t.AttrN1, t.AttrN2 FROM TAttributes a INNER JOIN TTemplAttrs t ON a.AttrCode = t.AttrCode "
                     "ORDER BY a.ProductCode, a.AttrCode"))
    return false;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext()) {
    Row r{static_cast<std::int32_t>(int_field(rs, "ProductCode")), static_cast<std::int32_t>(int_field(rs, "AttrCode")),
          static_cast<std::int32_t>(int_field(rs, "AttrType")), static_cast<std::int32_t>(int_field(rs, "AttrN1")),
          static_cast<std::int32_t>(int_field(rs, "AttrN2")), text_field(rs, "AttrName"), text_field(rs, "AttrPrompt"),
          std::string()};
    // Type 3 keeps its value in the memo column, the other types in AttrValue, so the type has to
    // be read first.
    r.value = text_field(rs, r.type == 3 ? "AttrMemo" : "AttrValue");
    rows.push_back(r);
  }
  rs->Close();
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first;
    while (end < rows.size() && rows[end].product == rows[first].product) ++end;
    const std::size_t n = end - first;
    TObjParamTable t{};
    t.kind = 6;
    t.key = rows[first].product;
    t.count = static_cast<std::int32_t>(n);
    auto** names = column<char*>(n);
    auto** prompts = column<char*>(n);
    // Values are plain texts in this kind of table, whereas the input parameters hold typed cells.
    auto** values = column<char*>(n);
    auto* codes = column<std::int32_t>(n);
    auto* types = column<std::int32_t>(n);
    auto* n1 = column<std::int32_t>(n);
    auto* n2 = column<std::int32_t>(n);
    // Stays zero from the allocation; this load sets no handle.
    auto* handles = column<std::int32_t>(n);
    t.arrays[TOBJ_AT_NAMES] = names;
    t.arrays[TOBJ_AT_PROMPTS] = prompts;
    t.arrays[TOBJ_AT_VALUES] = values;
    t.arrays[TOBJ_AT_CODES] = codes;
    t.arrays[TOBJ_AT_TYPES] = types;
    t.arrays[TOBJ_AT_N1] = n1;
    t.arrays[TOBJ_AT_N2] = n2;
    t.arrays[TOBJ_AT_HANDLES] = handles;
    bool ok = names && prompts && values && codes && types && n1 && n2 && handles;
    for (std::size_t i = 0; ok && i < n; ++i) {
      const Row& r = rows[first + i];
      names[i] = owned(r.name);
      prompts[i] = owned(r.prompt);
      values[i] = owned(r.value);
      codes[i] = r.code;
      types[i] = r.type;
      n1[i] = r.n1;
      n2[i] = r.n2;
      ok = names[i] && prompts[i] && values[i];
    }
    // As with the input parameters, the table is freed here only while the cache has not taken it;
    // texts already copied go with it.
    if (!ok || !tobj_cache_add(t)) {
      tobj_table_free(&t);
      return false;
    }
    first = end;
  }
  return true;
}

}  // namespace

// Makes sure three standard attributes are defined, then reads the templates afresh and brings the
// cached attribute tables into line. It can be called again while the engine runs. Returns 0 when
// a definition or the query fails, and in both cases the earlier template list is left in place.
int TObjLoadTemplateAttrs() {
  struct Def {
    const char* name;
    int title, width, size;
  };
  // Without the frame's definitions (no scene to hold them) there is nothing to define.
  for (const Def& d : {Def{"Article", 29007, 25, 25}, Def{"Stand", 5895, 40, 255}, Def{"UnitName", 29018, 40, 255}}) {
    // A name that is already defined is left as it is, so repeated calls do not define it twice.
    if (!frame_seams.attributes.define || blk_find_by_name(d.name)) continue;
    if (frame_seams.attributes.define(d.name, txt_load(d.title), ATTR_TEXT, d.width, d.size, 2, nullptr) <= 0) {
      msg_show(TXT_ID_BARE, plat::c_format(txt_res_field(kAttrNotMadeText, 2), d.name, "").c_str(), 0);
      return 0;
    }
  }
  CADORecordset* rs = furn_options_rs();
  // The order by code is what the binary search in tobj_template_attr depends on.
  if (!rs || !tobj_open(rs, "select AttrCode, AttrName, AttrPrompt, AttrType, Attrn1, AttrN2 from TTemplAttrs "
                            "order by AttrCode"))
    return 0;
  std::vector<TObjTemplAttr> rows;
  for (bool on = tobj_first(rs); on && !rs->IsEOF(); rs->MoveNext())
    rows.push_back({static_cast<std::int32_t>(tobj_int_field(rs, "AttrCode")), tobj_text_field(rs, "AttrName"),
                    tobj_text_field(rs, "AttrPrompt"), static_cast<std::int32_t>(tobj_int_field(rs, "AttrType")),
                    static_cast<std::int32_t>(tobj_int_field(rs, "AttrN1")),
                    static_cast<std::int32_t>(tobj_int_field(rs, "AttrN2"))});
  rs->Close();
  // Swapped in only after the reading is done. Pointers that the two template lookups returned
  // earlier are no longer valid after this.
  g_templates = std::move(rows);
  // Has to follow the swap, since it asks the new list. A handle whose code has no template any
  // more is set to 0 and the others are kept: with codes 4 and 9 and a template for 4 only,
  // handles[1] becomes 0.
  for (int i = 0; i < tobj_cache_count(); ++i) {
    TObjParamTable* t = tobj_cache_at(i);
    if (t->kind != 6) continue;
    const auto* codes = static_cast<const std::int32_t*>(t->arrays[TOBJ_AT_CODES]);
    auto* handles = static_cast<std::int32_t*>(t->arrays[TOBJ_AT_HANDLES]);
    for (int k = 0; codes && handles && k < t->count; ++k)
      if (!tobj_template_attr(codes[k])) handles[k] = 0;
  }
  return 1;
}

const TObjTemplAttr* tobj_template_attr(std::int32_t code) {
  // Finds the first row whose code is not below the one sought, so equality still has to be
  // tested. With codes 2, 5 and 9, a search for 6 lands on 9 and gives null.
  auto at = std::lower_bound(g_templates.begin(), g_templates.end(), code,
                             [](const TObjTemplAttr& row, std::int32_t c) { return row.code < c; });
  return at != g_templates.end() && at->code == code ? &*at : nullptr;
}

const TObjTemplAttr* tobj_template_attr_named(const char* name) {
  // A linear scan that ignores case; the lowest code wins if a name occurs twice. A null name
  // finds nothing.
  for (const TObjTemplAttr& row : g_templates)
    if (name && text_cmp_nocase(row.name.c_str(), name) == 0) return &row;
  return nullptr;
}

int TObjEngineStartup() {
  // The loaders append to g_consts, g_const_names and g_excluded without clearing them, so a
  // second start without this release would double their entries.
  TObjEngineRelease();
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  bool ok = db && rs && tobj_state_create(db, rs) == 1;
  std::map<std::int32_t, std::int32_t> counts;
  // The order matters: load_products stores the counts found by load_input_params, and
  // load_compositions looks up the product rows. The first failure skips the rest.
  ok = ok && load_input_params(rs, &counts) && load_products(rs, counts) && load_user_types(rs) &&
       load_compositions(rs) && load_attributes(rs);
  ok = ok && (!tobj_seams.run_global_macro || tobj_seams.run_global_macro());
  // A run of the global macro loads them already; again costs one query.
  if (ok) TObjLoadTemplateAttrs();
  // Only the steps that set ok decide the outcome; the result of the template load does not.
  if (ok) return 1;
  if (rs) rs->Close();
  // A failed start leaves nothing half loaded: tables already in the cache go together with the
  // lists of this file.
  TObjEngineRelease();
  msg_show(TXT_ID_BARE, txt_load(kNotStarted), 0);
  return 0;
}

// Can run when nothing has been loaded, as it does at the beginning of a first start. The template
// rows and constant names handed out by the lookups end with it.
void TObjEngineRelease() {
  ConstantsTableFree();
  tobj_state_release();
  g_type_kinds.clear();
  g_excluded.clear();
  g_const_names.clear();
  g_consts.clear();
  g_templates.clear();
}

char* const* tobj_const_names(int* count) {
  *count = static_cast<int>(g_const_names.size());
  return g_const_names.data();
}

bool tobj_user_type_kind(int type, std::int32_t* kind) {
  // An unknown type sets the kind to 0, which a known type may also have; only the return value
  // tells them apart.
  const auto found = g_type_kinds.find(type);
  *kind = found == g_type_kinds.end() ? 0 : found->second;
  return found != g_type_kinds.end();
}

// Returns 1 when a value of one type may stand for a parameter of the other: equal types, two text
// types, two of the number types 1, 3, 7 and 8, or two user types of the same kind. So 3 and 8
// match, and 21 and 25 match if both have kind 2, but 3 and 21 do not. On a mismatch the reason
// goes to out if given, otherwise it is shown.
int TObjCheckTypeMatch(int param_type, int value_type, const char* name, const char* second, std::string* out) {
  auto is_number = [](int t) { return t == 1 || t == 3 || t == 7 || t == 8; };
  const char* shown = name ? name : "";
  std::string reason;
  if (param_type == value_type || (tobj_type_is_text(param_type) && tobj_type_is_text(value_type)) ||
      (is_number(param_type) && is_number(value_type)))
    return 1;
  std::int32_t kind_a = 0, kind_b = 0;
  // Types below 21 count as known without a lookup and their kind stays 0. That is why the
  // comparison below also demands that both be 21 or above: a user type of kind 0 would otherwise
  // match any of them.
  const bool known_a = param_type < 21 || tobj_user_type_kind(param_type, &kind_a);
  const bool known_b = value_type < 21 || tobj_user_type_kind(value_type, &kind_b);
  if (!known_a || !known_b) {
    // Names the unknown type; if both are unknown, the parameter's.
    reason = plat::c_format(txt_load(5930), shown, known_a ? value_type : param_type);
  } else if (param_type >= 21 && value_type >= 21 && kind_a == kind_b) {
    return 1;
  } else {
    reason = plat::c_format(txt_load(5809), shown, value_type, param_type);
  }
  // With out given nothing is shown and second is not used; on a match out is left untouched.
  if (out) {
    *out = reason;
  } else {
    msg_show(TXT_ID_BARE, reason.c_str(), 0);
    if (second) msg_show(TXT_ID_BARE, second, 0);
  }
  return 0;
}

bool tobj_std_excluded(const char* name) {
  // Compares without regard to case, against the names read from TStdExclude at start-up; before a
  // start the list is empty and no name is excluded.
  for (const std::string& n : g_excluded)
    if (text_cmp_nocase(n.c_str(), name) == 0) return true;
  return false;
}

void tobj_install() {
  // The start is the parameter sets' (tobj_set_install), which starts the engine first.
  module_life_seams.furn_end_engine = &TObjEngineRelease;
}
