/*
 * Reads the fixing tables of the open catalogue into one heap-held set and answers lookups from
 * it. LoadFixingTables drops the old set, checks five dBase files for their columns, then has
 * ft_load_set fill fixes, orders and holes, and after them the position tables, which need the
 * orders. Rows pass through ft_each_row and the ft_read_* helpers, and names and prices are joined
 * in memory. The lookups lean on the sort order of the select statements and hand out pointers or
 * spans into the set, which hold only until it is freed. The install function hangs loading,
 * freeing and the type list on other modules' hooks.
 */
#include "furniture/panels/fixing_tables.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/binding/dbbind.h"
#include "core/binding/dbcheck.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/objects/dbhelp.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/frame/neighbours.h"
#include "furniture/model/ust_furn.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

// Sole owner of the loaded set. Null means nothing is loaded, and the lookups below test for it
// first.
std::unique_ptr<FixingTables> ft_g_set;

constexpr int kMsgText = 13001, kMsgCannotOpen = 5302, kMsgNoFile = 13007;
constexpr int kTxtFixing = 29474, kTxtNoColumn = 29459;
constexpr int kConnectionHead = 13707, kConnectionTail = 13708;
constexpr std::size_t kCodeLength = 4, kSqlNameLimit = 64, kKindNameLimit = 255;
// PARID of the parameter rows that name fixing kinds: in those rows Value holds the HFID and
// TValue the display name.
constexpr std::int32_t kNameParameter = -19;

// These lists serve only the column check, where the order decides which name a message shows.
// Reading goes by the order of the select lists, which differs.
const char* const kFixColumns[] = {"HFID", "HFNAME", "HFIDH", "HFX", "HFY", "HFZ", "HFB", "HFC", "HFD", "HFE"};
const char* const kHoleColumns[] = {"HLID", "HLNAME", "HLD1", "HLH1", "HLD2",  "HLH2",
                                    "HLKy", "HLY",    "HLKz", "HLZ",  "HLAlf", "HLFix"};
const char* const kOrderColumns[] = {"HOID",    "HONAME", "HOTYPE", "HOLLeft", "HOLRight",
                                     "HOLStep", "HONumb", "HOMarg", "HOTable"};
const char* const kPriceColumns[] = {"COD", "MATNAME", "S3"};
const char* const kParamColumns[] = {"PARID", "VALUE", "TVALUE"};
// TLENGTH and KOTV, then six groups of four: hole id, X, Y, Z.
const char* const kPositionColumns[] = {"TLENGTH", "KOTV",  "NOTV1", "X1", "Y1",    "Z1",    "NOTV2", "X2", "Y2",
                                        "Z2",      "NOTV3", "X3",    "Y3", "Z3",    "NOTV4", "X4",    "Y4", "Z4",
                                        "NOTV5",   "X5",    "Y5",    "Z5", "NOTV6", "X6",    "Y6",    "Z6"};

struct TableCheck {
  std::string name;
  const char* const* columns;
  int count;
};

// A name taken from data or settings that a statement may carry: letters,
// digits and '_' only, so that it cannot end the identifier it is written in.
bool ft_sql_name(const std::string& name) {
  // The name also becomes part of a file path, so refusing dots and separators keeps it inside the
  // catalogue folder.
  if (name.empty() || name.size() > kSqlNameLimit) return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// The field picks the format text, and the arguments must suit its placeholders. They go to a
// printf-style formatter, so strings are passed as c_str().
template <class... A>
void ft_say(int field, A... args) {
  const std::string text = plat::c_format(txt_res_field(kTxtFixing, field), args...);
  msg_show(kMsgText, text.c_str(), 0);
}

// The catalogue database's path (Windows-1251) and the price-list code: the
// catalogue's base file and its name. Empty while no catalogue is open.
void ft_catalogue_settings(std::string* path, std::string* code) {
  path->clear(), code->clear();
  if (!catmem_catalogue || catmem_catalogue->text3.empty()) return;
  *path = plat::utf8_to_cp1251(catmem_native_path(catmem_catalogue->text3));
  *code = catmem_catalogue->base_name;
}

// The table's file checked for its columns: 1 there and whole, 0 missing;
// -1 after its message.
int ft_check(const std::string& path, const char* const* columns, int count) {
  // The answer is -1 when the file cannot be opened, 0 when it is missing, 1 when whole, and from
  // 2 up the index of the absent column plus 2. With kFixColumns, 5 means columns[3], HFX.
  const int r = rcd_check_fields(path.c_str(), count, columns);
  if (r == -1) {
    msg_show(kMsgCannotOpen, path.c_str(), 0);
    return -1;
  }
  if (r >= 2) {
    const std::string text = plat::c_format(txt_res_field(kTxtNoColumn, 1), path.c_str(), columns[r - 2]);
    msg_show(kMsgText, text.c_str(), 0);
    return -1;
  }
  return r;
}

// The statements' columns are read by their place in the select list.

// A text column as the record keeps it: the text without dBase's padding, or
// empty when the value is not text.
bool ft_text(CADORecordset* rs, int column, std::string* out) {
  out->clear();
  plat::Variant v;
  // False means only that the fetch failed. A value of another type still answers true with an
  // empty text, so one odd cell does not stop the load.
  if (!rs->GetFieldValue(column, v)) return false;
  if (v.vt() == plat::VT_BSTR) variant_to_text(*out, v);
  while (!out->empty() && out->back() == ' ') out->pop_back();
  return true;
}

// A number column; a null value reads as 0.
template <class T>
bool ft_number(CADORecordset* rs, int column, T* out) {
  if (!rs->GetFieldValue(column, *out)) return false;
  // Zero is stored for null, so a caller that must tell null from a real 0 has to ask IsFieldNull
  // itself, as the joins do.
  if (rs->IsFieldNull(column)) *out = 0;
  return true;
}

// Column numbers here follow the HLFIX select list in ft_load_main; change both together.
bool ft_read_fix(CADORecordset* rs, OBFIX_FIX* f) {
  return ft_number(rs, 0, &f->HFID) && ft_number(rs, 1, &f->HFIDH) && ft_number(rs, 2, &f->HFX) &&
         ft_number(rs, 3, &f->HFY) && ft_number(rs, 4, &f->HFZ) && ft_number(rs, 5, &f->HFB) &&
         ft_number(rs, 6, &f->HFC) && ft_number(rs, 7, &f->HFD) && ft_number(rs, 8, &f->HFE);
}

bool ft_read_order(CADORecordset* rs, OBFIX_ORDER* o) {
  return ft_number(rs, 0, &o->HOID) && ft_number(rs, 1, &o->HOType) && ft_number(rs, 2, &o->HOLLeft) &&
         ft_number(rs, 3, &o->HOLRight) && ft_number(rs, 4, &o->HOLStep) && ft_number(rs, 5, &o->HONumb) &&
         ft_number(rs, 6, &o->HOMarg) && ft_text(rs, 7, &o->HOTable);
}

bool ft_read_hole(CADORecordset* rs, OBFIX_HOLE* h) {
  // Listed in select order: reals[k] is filled from column k + 1, between HLID at 0 and HLFix at
  // 10.
  double* const reals[] = {&h->HLD1, &h->HLH1, &h->HLD2, &h->HLH2, &h->HLKY, &h->HLY, &h->HLKZ, &h->HLZ, &h->HLAlf};
  if (!ft_number(rs, 0, &h->HLID)) return false;
  for (int k = 0; k < 9; ++k)
    if (!ft_number(rs, 1 + k, reals[k])) return false;
  return ft_number(rs, 10, &h->HLFix);
}

// Runs the statement and hands each row to `read` (false: a read failed);
// false when the statement or a read failed, with the number of rows seen.
template <class Read>
bool ft_each_row(CADODataBase* db, CADORecordset* rs, const std::string& sql, Read read, int* rows = nullptr) {
  if (rows) *rows = 0;
  if (!db_open_rows(rs, db, sql.c_str(), {})) return false;
  const int count = rs->GetRecordCount();
  // An empty result counts as success with 0 rows and skips MoveFirst. Whether emptiness is an
  // error is left to the caller.
  bool ok = count < 1 || rs->MoveFirst();
  for (int i = 0; ok && i < count && !rs->IsEOF(); ++i) {
    ok = read();
    // A row whose read failed is counted too, so the count means something only together with the
    // answer.
    if (rows) ++*rows;
    // No step is made past the last row, so a MoveNext that fails at the end cannot turn a
    // complete read into a failure.
    if (ok && i + 1 < count) ok = rs->MoveNext() != 0;
  }
  rs->Close();
  return ok;
}

// The texts of a table's rows by their numeric key, in table order; rows with
// a null key match nothing, as in a join.
using KeyedTexts = std::unordered_map<double, std::vector<std::pair<std::string, std::string>>>;

// The statement selects the key and one or two texts.
bool ft_keyed_texts(CADODataBase* db, CADORecordset* rs, const std::string& sql, int texts, KeyedTexts* out) {
  return ft_each_row(db, rs, sql, [&] {
    double k = 0;
    std::pair<std::string, std::string> row;
    if (!ft_number(rs, 0, &k) || !ft_text(rs, 1, &row.first) || (texts == 2 && !ft_text(rs, 2, &row.second)))
      return false;
    // ft_number has turned a null key into 0. Without this test such rows would be filed under key
    // 0 and match real zeros.
    if (!rs->IsFieldNull(0)) (*out)[k].push_back(std::move(row));
    return true;
  });
}

// The three main arrays; a table without rows, or whose statement or a read
// failed, is named as empty. The joins with the name and price tables are
// made here: the dBase tables have no indexes, and a join in the statement
// reads the inner table once for every outer row.
bool ft_load_main(CADODataBase* db, CADORecordset* rs, FixingTables* set, const std::string& price_table,
                  const std::string& param_table) {
  KeyedTexts names;
  std::vector<OBFIX_FIX> fixes;
  int rows = 0;
  bool ok =
      ft_keyed_texts(
          db, rs,
          "select Value, Tvalue from " + db_name(param_table) + " where PARID = " + std::to_string(kNameParameter), 1,
          &names) &&
      ft_each_row(db, rs, "select HFID, HFIDH, HFX, HFY, HFZ, HFB, HFC, HFD, HFE from HLFIX order by HFID, HFIDH", [&] {
        OBFIX_FIX f;
        if (!ft_read_fix(rs, &f)) return false;
        const auto named = names.find(double(f.HFID));
        // Works as an inner join: an element whose kind has no name row is dropped, and so is one
        // with a null HFID.
        if (named == names.end() || rs->IsFieldNull(0)) return true;
        // One copy per name row, as a join would give: a kind of three elements with two name rows
        // yields six entries.
        for (const auto& n : named->second) {
          fixes.push_back(f);
          fixes.back().name = n.first;
        }
        return true;
      });
  // Also reached when HLFIX has rows but none of them found a name.
  if (!ok || fixes.empty()) {
    ft_say(3, "HLFIX");
    return false;
  }
  // Each array is stored only once read whole, so a later failure leaves the following arrays
  // empty. LoadFixingTables tests for that.
  set->fixes = std::move(fixes);

  std::vector<OBFIX_ORDER> orders;
  ok = ft_each_row(
      db, rs,
      "select HOID, HOType, HOLLeft, HOLRight, HOLStep, HONumb, HOMarg, HOTable from HLORDER "
      "where HOID <> 0 order by HOID",
      [&] { return ft_read_order(rs, &orders.emplace_back()); }, &rows);
  if (!ok || rows < 1) {
    ft_say(3, "HLORDER");
    return false;
  }
  set->orders = std::move(orders);

  KeyedTexts prices;
  std::vector<OBFIX_HOLE> holes;
  ok = ft_keyed_texts(db, rs, "select COD, MatName, S3 from " + db_name(price_table), 2, &prices) &&
       ft_each_row(
           db, rs,
           "select HLID, HLD1, HLH1, HLD2, HLH2, HLKY, HLY, HLKZ, HLZ, HLALF, HLFix from HLHOLE where HLID <> 0 "
           "order by HLID",
           [&] {
             OBFIX_HOLE h;
             if (!ft_read_hole(rs, &h)) return false;
             // Works as a left join: a hole without a hardware code or a price row is kept, with
             // material name and model file empty. The null test is needed because HLFix reads as
             // 0 then.
             const auto priced = rs->IsFieldNull(10) ? prices.end() : prices.find(double(h.HLFix));
             if (priced == prices.end()) {
               holes.push_back(std::move(h));
               return true;
             }
             // Several price rows with one COD give neighbouring holes of the same HLID. The
             // ascending order survives, and FixingHoleById answers the first.
             for (const auto& p : priced->second) {
               holes.push_back(h);
               holes.back().material_name = p.first, holes.back().model_file = p.second;
             }
             return true;
           },
           &rows);
  if (!ok || rows < 1) {
    ft_say(3, "HLHOLE");
    return false;
  }
  set->holes = std::move(holes);
  return true;
}

// One position table of a type-3 order appended under the next number: 1
// loaded, 0 passed over (reported), -1 the position tables end here.
int ft_load_position_table(CADODataBase* db, CADORecordset* rs, FixingTables* set, OBFIX_ORDER* order,
                           std::int32_t* counter) {
  // Answers of 0 leave the order's table_number at 0, so it has no rows but the load goes on. An
  // answer of -1 ends the whole load as failed.
  if (order->HOTable.empty()) {
    ft_say(0, order->HOID);
    return 0;
  }
  const std::string path = set->folder + order->HOTable + ".dbf";
  // A name no identifier may hold is a table that is not there.
  if (!ft_sql_name(order->HOTable)) {
    ft_say(1, order->HOID, path.c_str());
    return 0;
  }
  const int check = ft_check(path, kPositionColumns, int(std::size(kPositionColumns)));
  // Only a missing file is reported here; for -1 ft_check has already shown its message.
  if (check == 0) ft_say(1, order->HOID, path.c_str());
  if (check != 1) return 0;
  std::string sql =
      "select TLength, KOTV, NOTV1, X1, Y1, Z1, NOTV2, X2, Y2, Z2, NOTV3, X3, Y3, Z3, NOTV4, X4, Y4, Z4, NOTV5, X5, "
      "Y5, Z5, NOTV6, X6, Y6, Z6  from ";
  sql += db_name(order->HOTable) + "  order by TLength";
  if (!db_open_rows(rs, db, sql.c_str(), {})) return -1;
  const int count = rs->GetRecordCount();
  if (count < 1 || !rs->MoveFirst()) {
    rs->Close();
    ft_say(3, order->HOTable.c_str());
    return -1;
  }
  // Raised before use, so numbers start at 1 and 0 stays free to mean no table.
  const std::int32_t number = ++*counter;
  const std::size_t first = set->tables.size();
  // Room for all rows is made at once. Rows not reached after a break keep table_number 0, which
  // FixingTableRows refuses to look up.
  set->tables.resize(first + static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    OBFIX_TABLE& row = set->tables[first + std::size_t(i)];
    if (rs->IsEOF() || !ft_number(rs, 0, &row.TLength) || !ft_number(rs, 1, &row.KOTV)) break;
    row.table_number = number;
    // KOTV bounds the loop below, and the row's arrays hold OBFIX_POSITIONS entries, so a larger
    // value would write past them.
    if (row.KOTV < 1 || row.KOTV > OBFIX_POSITIONS) {
      ft_say(4, order->HOTable.c_str(), row.TLength, row.KOTV);
      break;
    }
    bool ok = true;
    for (int j = 0; ok && j < row.KOTV; ++j) {
      // First column of position j, after TLength and KOTV. For j = 2 it is 10: NOTV3 at 10, then
      // X3, Y3 and Z3 at 11 to 13.
      const int at = 2 + 4 * j;
      ok = ft_number(rs, at, &row.NOTV[j]) && ft_number(rs, at + 1, &row.X[j]) && ft_number(rs, at + 2, &row.Y[j]) &&
           ft_number(rs, at + 3, &row.Z[j]);
    }
    if (!ok) break;
    // The only way to success: the last row was read whole. Only now does the order get its
    // number, so after a break no order points to a partly read table.
    if (i + 1 == count) {
      rs->Close();
      order->table_number = number;
      return 1;
    }
    if (!rs->MoveNext()) break;
  }
  rs->Close();
  return -1;
}

// Steps past the checks: the connection, the three main arrays and the
// position tables. True when everything loaded.
bool ft_load_set(FixingTables* set, const std::string& price_table, const std::string& param_table) {
  // The database library is reached through function pointers, which are null when it is not
  // available.
  if (!dbb.NewADO_Database || !dbb.NewADO_RecordsetD) return false;
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  if (!db) return false;
  db->SetShowErrors(0);
  // Each text read on its own: the loader hands out one buffer.
  std::string connection = txt_load(kConnectionHead);
  connection += dabrix_quoted(dbb.VDB_QuoteValue, set->folder).value_or(set->folder);
  connection += txt_load(kConnectionTail);
  if (!db->Open(connection.c_str(), "", "")) {
    msg_show(kMsgCannotOpen, set->folder.c_str(), 0);
    return false;
  }
  // Declared after the connection, so it is destroyed before it; the closing calls below keep the
  // same order.
  plat::Owned<CADORecordset> rs(dbb.NewADO_RecordsetD(db.get()));
  bool ok = rs != nullptr;
  if (ok) {
    rs->SetShowErrors(0);
    ok = ft_load_main(db.get(), rs.get(), set, price_table, param_table);
  }
  // Runs across all orders. Two type-3 orders naming the same file each load their own copy under
  // their own number.
  std::int32_t counter = 0;
  for (std::size_t i = 0; ok && i < set->orders.size(); ++i)
    if (set->orders[i].HOType == 3)
      ok = ft_load_position_table(db.get(), rs.get(), set, &set->orders[i], &counter) >= 0;
  if (rs && rs->IsOpen()) rs->Close();
  if (db->IsOpen()) db->Close();
  return ok;
}

std::vector<PanelFixingType> ft_dialog_types() {
  // FixingKindList returns a fresh list, so its names can be moved out without touching the set.
  std::vector<PanelFixingType> out;
  for (FIXING_KIND& k : FixingKindList()) out.push_back({k.kind, std::move(k.name)});
  return out;
}

}  // namespace

FixingTables* fixing_tables() { return ft_g_set.get(); }

int FixingTablesLoaded() { return ft_g_set ? 1 : 0; }

int LoadFixingTables() {
  // An earlier set would lose its models with it.
  FreeFixingTables(0);
  std::string database, code;
  ft_catalogue_settings(&database, &code);
  // No open catalogue or no price-list code is not an error: nothing is loaded and the answer is
  // still 1. Callers who need a set must ask FixingTablesLoaded.
  if (database.empty() || code.empty()) return 1;
  // The price and parameter tables carry at most four characters of the code: ABCDEF leads to
  // PTM_ABCD and PTS_ABCD.
  if (code.size() > kCodeLength) code.resize(kCodeLength);
  const std::string folder = plat::path_folder(database);
  const bool code_usable = ft_sql_name(code);
  const TableCheck tables[] = {{"HLFIX", kFixColumns, int(std::size(kFixColumns))},
                               {"HLHOLE", kHoleColumns, int(std::size(kHoleColumns))},
                               {"HLORDER", kOrderColumns, int(std::size(kOrderColumns))},
                               {"PTM_" + code, kPriceColumns, int(std::size(kPriceColumns))},
                               {"PTS_" + code, kParamColumns, int(std::size(kParamColumns))}};
  bool missing[5] = {};
  bool failed = false;
  for (int i = 0; i < 5 && !failed; ++i) {
    // The first three entries are the main tables and the last two depend on the code; the index
    // tests below rely on this order.
    const std::string path = folder + tables[i].name + ".dbf";
    // A code no identifier may hold names price tables that are not there.
    const int r = i >= 3 && !code_usable ? 0 : ft_check(path, tables[i].columns, tables[i].count);
    missing[i] = r == 0;
    failed = r < 0;
  }
  const int main_missing = int(missing[0]) + int(missing[1]) + int(missing[2]);
  // A folder with none of the main tables simply has no fixings. This must come before the
  // missing-file message, or every such catalogue would raise one.
  if (!failed && main_missing == 3) return 1;
  if (!failed) {
    // Only the first missing file is named, then the load fails.
    for (int i = 0; i < 5; ++i) {
      if (!missing[i]) continue;
      msg_show(kMsgNoFile, (folder + tables[i].name + ".dbf").c_str(), 0);
      failed = true;
      break;
    }
  }
  if (!failed) {
    ft_g_set = std::make_unique<FixingTables>();
    ft_g_set->folder = folder;
    failed = !ft_load_set(ft_g_set.get(), tables[3].name, tables[4].name);
    // A set lacking a main array is thrown away. When only a position table failed, the main
    // arrays are full and the set stays in use, though the answer is 0.
    if (ft_g_set->fixes.empty() || ft_g_set->holes.empty() || ft_g_set->orders.empty()) FreeFixingTables(0);
  }
  if (!failed) return 1;
  // A closing general message, after the specific one shown where the trouble was found.
  ft_say(2);
  return 0;
}

void FreeFixingTables(int models_only) {
  if (!ft_g_set) return;
  // The models are raw pointers that the hole does not destroy itself, so they must go before the
  // set. Clearing each pointer lets the placement load the model again when only models were
  // freed.
  for (OBFIX_HOLE& h : ft_g_set->holes) {
    if (h.loaded_model) obj_destroy(h.loaded_model, nullptr);
    h.loaded_model = nullptr;
  }
  if (!models_only) ft_g_set.reset();
}

int FixingKindName(std::int32_t kind, std::string* name) {
  if (!name) return 0;
  name->clear();
  if (!ft_g_set || kind == 0) return 0;
  for (const OBFIX_FIX& f : ft_g_set->fixes) {
    if (f.HFID != kind) continue;
    *name = f.name.substr(0, kKindNameLimit);
    return 1;
  }
  return 0;
}

std::vector<FIXING_KIND> FixingKindList() {
  std::vector<FIXING_KIND> out;
  if (!ft_g_set) return out;
  for (std::size_t i = 0; i < ft_g_set->fixes.size(); ++i) {
    const OBFIX_FIX& f = ft_g_set->fixes[i];
    // Relies on the fixes being sorted by HFID, so comparing with the previous row is enough: 3,
    // 3, 5 gives 3 and 5.
    if (i == 0 || f.HFID != ft_g_set->fixes[i - 1].HFID) out.push_back({f.HFID, f.name});
  }
  return out;
}

OBFIX_HOLE* FixingHoleById(std::int32_t id) {
  if (!ft_g_set) return nullptr;
  auto& holes = ft_g_set->holes;
  // The binary search needs the holes ascending by HLID, which the select's order by provides;
  // anything that adds holes must keep it.
  const auto at = std::lower_bound(holes.begin(), holes.end(), id,
                                   [](const OBFIX_HOLE& h, std::int32_t key) { return h.HLID < key; });
  return at != holes.end() && at->HLID == id ? &*at : nullptr;
}

OBFIX_ORDER* FixingOrderById(std::int32_t id) {
  if (!ft_g_set) return nullptr;
  for (OBFIX_ORDER& o : ft_g_set->orders)
    if (o.HOID == id) return &o;
  return nullptr;
}

std::span<const OBFIX_TABLE> FixingTableRows(std::int32_t number) {
  // Number 0 marks both an order without a table and rows that were never filled, so it must not
  // match.
  if (!ft_g_set || number <= 0) return {};
  const auto& rows = ft_g_set->tables;
  const auto first =
      std::find_if(rows.begin(), rows.end(), [&](const OBFIX_TABLE& r) { return r.table_number == number; });
  // A table's rows lie together, so the run ends at the first other number: for 1, 1, 2, 2, 2 and
  // number 2 the span is the last three. With no match both ends are equal and the span is empty.
  const auto end = std::find_if(first, rows.end(), [&](const OBFIX_TABLE& r) { return r.table_number != number; });
  return {first, end};
}

void FreeHingeFittingTable() { UstFurnFree(); }

int ForgetHingeObject(ENT_HEADER* object, OMOD_WALK* walk) {
  // The null test comes first because an empty slot would otherwise equal a null object, whose
  // flags would then be asked for.
  if (object && reinterpret_cast<ENT_HEADER*>(walk->user[0]) == object &&
      TObjTypePlacementFlags(object) == HINGE_CARRIER)
    walk->user[0] = 0;
  return 1;
}

namespace {

// Both ends of a catalogue connection.
int ft_bridge_load() { return LoadFixingTables(); }
// The catalogue hook takes no argument, so this wrapper fixes the full release, tables included.
void ft_bridge_free() { FreeFixingTables(0); }
void ft_free_all() {
  FreeFixingTables(0);
  FreeHingeFittingTable();
}

}  // namespace

void fixing_tables_install() {
  catalogue_seams.furn_load_fixing_tables = &ft_bridge_load;
  catalogue_seams.furn_free_fixing_tables = &ft_bridge_free;
  // This hook passes the models_only choice through, unlike free_fixing_array, which releases
  // everything together with the hinge fitting table.
  furn_neighbours.free_fixing_tables = &FreeFixingTables;
  furn_neighbours.free_fixing_array = &ft_free_all;
  furn_neighbours.fixing_tables_loaded = &FixingTablesLoaded;
  COrdelPanelSetFixingDlg::Types = &ft_dialog_types;
}

// Only unhooks: a loaded set stays until FreeFixingTables(0) is called.
void fixing_tables_uninstall() {
  catalogue_seams.furn_load_fixing_tables = nullptr;
  catalogue_seams.furn_free_fixing_tables = nullptr;
  furn_neighbours.free_fixing_tables = nullptr;
  furn_neighbours.free_fixing_array = nullptr;
  furn_neighbours.fixing_tables_loaded = nullptr;
  COrdelPanelSetFixingDlg::Types = nullptr;
}
