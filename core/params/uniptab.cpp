/*
 * Keeps three lists of keyed parameter records in memory and moves them to and from up to three
 * database tables, one per value type. Load, Save and Delete first call ready, take the column
 * names and a filter built from the object's keys, and then work through the tables that have a
 * name, so keys and table names must be set beforehand. Load brings all tables or leaves the lists
 * empty, and Save runs in one transaction. The lists also fill mapping sets, and
 * unipar_collect_mapping gathers reported mapping values into them.
 */
#include "core/params/uniptab.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app/seams.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/ado_enums.h"
#include "platform/types/comerror.h"

namespace {

// The order is that of the table arrays in Load and Save, which these values index.
enum ListKind { kNumbers, kTexts, kObjectIds };
// The order carries meaning: it numbers the fields of text 13962 and the built-in names, the keys
// are reached as kKey1 + k, and Key0 stands first so that a statement without it can start at
// kKey1.
enum Column { kKey0, kKey1, kKey2, kKey3, kParCode, kParValue, kColumns };
constexpr const char* kDefaultColumns[kColumns] = {"Key0", "Key1", "Key2", "Key3", "ParCode", "ParValue"};
constexpr int kColumnText = 13962;

// Report codes of Load and Save (text 13963).
enum Failure { kOpenFailed = 1, kFirstRowFailed = 2, kNextRowFailed = 3, kNewRowFailed = 4, kUpdateFailed = 6,
               kColumnFailed = 7 };

void report(int code, const std::string& table, const std::string& detail) {
  db_error_report(nullptr, code, table.c_str(), detail.c_str());
}

std::string guid_text_of(const GUID& guid) {
  char text[GUID_TEXT_LENGTH + 1];
  guid_to_text(text, &guid);
  return text;
}

}  // namespace

// The column names of text 13962, the built-in ones where it has none.
struct CUniParTable::Columns {
  // The plain names find fields in a recordset and appear in reports.
  std::string name[kColumns];
  // The same names as db_name gives them for use in a statement; an empty one makes the whole set
  // unusable.
  std::string sql[kColumns];
  Columns() {
    for (int i = 0; i < kColumns; ++i) {
      name[i] = txt_res_field(kColumnText, i);
      if (name[i].empty()) name[i] = kDefaultColumns[i];
      sql[i] = db_name(name[i]);
    }
  }
  bool usable() const {
    return std::none_of(std::begin(sql), std::end(sql), [](const std::string& s) { return s.empty(); });
  }
};

// The statement's key filter and its values: Key0 when used, Key1, Key2 when not 0.
struct CUniParTable::Filter {
  std::string where;
  std::string key0;  // empty when Key0 is not used or is a number
  bool key0_number = false;
  std::int32_t key0_id = 0;
  std::int32_t key1 = 0, key2 = 0;
  DB_VALUE key0_value() const { return key0_number ? DB_VALUE(key0_id) : DB_VALUE(key0.c_str()); }
  // Bound in the order of the markers; they point into this filter.
  std::vector<DB_VALUE> values() const {
    // Must mirror the markers that filter writes: with a numeric Key0, Key1 5 and Key2 0 the
    // clause has two markers and this gives two values.
    std::vector<DB_VALUE> v;
    if (key0_number || !key0.empty()) v.push_back(key0_value());
    v.emplace_back(key1);
    if (key2 != 0) v.emplace_back(key2);
    return v;
  }
};

CUniParTable::CUniParTable() = default;

CUniParTable::CUniParTable(int use_key0_flag, CADODataBase* connection, const char* num_table,
                           const char* str_table, const char* oid_table)
    : use_key0(use_key0_flag) {
  SetTables(connection, num_table, str_table, oid_table);
}

CUniParTable::~CUniParTable() { Clear(); }

// A null name becomes an empty one, and Load, Save and Delete pass over a table with an empty
// name. The lists stay as they are.
void CUniParTable::SetTables(CADODataBase* connection, const char* num_table, const char* str_table,
                             const char* oid_table) {
  connection_ = connection;
  num_table_ = num_table ? num_table : "";
  str_table_ = str_table ? str_table : "";
  oid_table_ = oid_table ? oid_table : "";
}

void CUniParTable::Clear() {
  num_list.RemoveAll();
  str_list.RemoveAll();
  oid_list.RemoveAll();
}

// An index outside the list answers 0 and leaves out untouched.
int CUniParTable::GetNum(_NumUniPar* out, int index) const {
  if (index < 0 || index >= num_list.GetSize()) return 0;
  *out = num_list[index];
  return 1;
}

int CUniParTable::GetStr(_StrUniPar* out, int index) const {
  if (index < 0 || index >= str_list.GetSize()) return 0;
  *out = str_list[index];
  return 1;
}

// Compares the code alone, so the first record in list order wins whatever its other keys are.
int CUniParTable::FindNum(_NumUniPar* out, int code) const {
  for (const _NumUniPar& r : num_list)
    if (r.ParCode == code) {
      *out = r;
      return 1;
    }
  return 0;
}

void CUniParTable::CopyNumList(OCArray<_NumUniPar>& out) const { out.Copy(num_list); }
void CUniParTable::CopyStrList(OCArray<_StrUniPar>& out) const { out.Copy(str_list); }

// records must not point into num_list, which is emptied before they are read. A negative n leaves
// the list empty and answers 0.
int CUniParTable::SetNumList(const _NumUniPar* records, int n) {
  num_list.RemoveAll();
  for (int i = 0; i < n; ++i) num_list.Add(records[i]);
  return std::max(n, 0);
}

int CUniParTable::SetStrList(const _StrUniPar* records, int n) {
  str_list.RemoveAll();
  for (int i = 0; i < n; ++i) str_list.Add(records[i]);
  return std::max(n, 0);
}

// Answers the new count, not the index, so the result is at least 1.
int CUniParTable::AddNum(const _NumUniPar& record) { return num_list.Add(record) + 1; }
int CUniParTable::AddStr(const _StrUniPar& record) { return str_list.Add(record) + 1; }

int CUniParTable::AddNumValues(int k1, int k2, int k3, int code, double value) {
  _NumUniPar r;
  unipar_num_init(&r, k1, k2, k3, code, value);
  return AddNum(r);
}

int CUniParTable::AddStrValues(int k1, int k2, int k3, int code, const char* text, int n) {
  _StrUniPar r;
  unipar_str_init(&r, k1, k2, k3, code, text, n);
  return AddStr(r);
}

// Comes before any use of recordset_, which it makes on the first call and keeps for later ones. A
// ComError from the factory turns into the answer false.
bool CUniParTable::ready() {
  if (!connection_ || !dbb.NewADO_Command) return false;
  if (!recordset_ && dbb.NewADO_Recordset) {
    try {
      recordset_.reset(dbb.NewADO_Recordset());
    } catch (const plat::ComError&) {
      return false;
    }
    // The rows are moved over back and forth: a static cursor of the client.
    if (recordset_) recordset_->SetCursorLocation(ado::adUseClient);
  }
  return recordset_ != nullptr;
}


// Searches the whole text table by value, without the object's keys, and takes the first row. out
// is zeroed at the start and filled only once the four keys have been read, so a failure leaves it
// zero.
int CUniParTable::FindByValue(_StrUniPar* out, const char* text) {
  std::memset(out, 0, sizeof *out);
  const std::string table = db_name(str_table_);
  if (table.empty() || !ready()) return 0;
  CADORecordset* rs = recordset_.get();
  rs->SetShowErrors(1);
  const std::string statement = "SELECT * FROM " + table + " WHERE [ParValue] = ?";
  int ok = db_open_rows(rs, connection_, statement.c_str(), {text ? text : ""}) && rs->GetRecordCount() > 0 &&
           rs->MoveFirst();
  _StrUniPar found{};
  ok = ok && rs->GetFieldValue("Key1", found.Key1) && rs->GetFieldValue("Key2", found.Key2) &&
       rs->GetFieldValue("Key3", found.Key3) && rs->GetFieldValue("ParCode", found.ParCode);
  if (ok) {
    std::string value;
    variant_to_text(value, rs->GetFieldAsStr("ParValue"));
    text_copy_limited(found.Text, value.c_str(), UNIPAR_TEXT_MAX, 0);
    *out = found;
  }
  rs->Close();
  return ok ? 1 : 0;
}

CUniParTable::Filter CUniParTable::filter(const Columns& c) const {
  Filter f;
  f.key1 = key1;
  f.key2 = key2;
  f.where = " WHERE ";
  if (use_key0) {
    // Any other non-zero use_key0 means that the key is compared as GUID text.
    f.key0_number = use_key0 == UNIPAR_KEY0_NUMBER;
    if (f.key0_number)
      f.key0_id = key0_id;
    else
      f.key0 = guid_text_of(key0);
    f.where += c.sql[kKey0] + " = ? AND ";
  }
  f.where += c.sql[kKey1] + " = ?";
  // A key2 of 0 sets no condition, so rows with any Key2 match.
  if (key2 != 0) f.where += " AND " + c.sql[kKey2] + " = ?";
  return f;
}

// Appends the rows to the list of the given kind. A failure returns with the recordset possibly
// open and some rows already added; Load cleans up both.
int CUniParTable::load_table(int list, const std::string& table, const Columns& c) {
  CADORecordset* rs = recordset_.get();
  const Filter f = filter(c);
  const std::string statement = "SELECT * FROM " + db_name(table) + f.where;
  rs->SetShowErrors(list == kObjectIds ? 1 : 0);
  if (db_name(table).empty() || !db_open_rows(rs, connection_, statement.c_str(), f.values())) {
    report(kOpenFailed, table, statement);
    return 0;
  }
  // The client cursor knows its row count, which other ADO cursors may report as -1. An empty
  // result skips the move, which needs a row, and counts as success.
  const int count = rs->GetRecordCount();
  if (count > 0 && !rs->MoveFirst()) {
    report(kFirstRowFailed, table, statement);
    return 0;
  }
  // The columns' places, found once for all rows.
  int index[kColumns];
  for (int i = kKey1; i < kColumns; ++i) index[i] = rs_field_index(rs, c.name[i].c_str(), nullptr);
  // A missing column is an error only when there are rows to read.
  for (int i = kKey1; i < kColumns; ++i)
    if (index[i] < 0) {
      if (count > 0) return report(kColumnFailed, table, c.name[i]), 0;
    }
  std::int32_t keys[4];
  std::string text;
  while (count > 0 && !rs->IsEOF()) {
    for (int k = 0; k < 4; ++k)
      if (!rs->GetFieldValue(index[kKey1 + k], keys[k])) return report(kColumnFailed, table, c.name[kKey1 + k]), 0;
    bool read = true;
    switch (list) {
      case kNumbers: {
        double value = 0;
        read = rs->GetFieldValue(index[kParValue], value) != 0;
        // The reference holds only until the next Add, which may move the elements.
        _NumUniPar& r = num_list[num_list.Add({})];
        unipar_num_init(&r, keys[0], keys[1], keys[2], keys[3], value);
        break;
      }
      case kTexts: {
        variant_to_text(text, rs->GetFieldAsStr(index[kParValue]));
        _StrUniPar& r = str_list[str_list.Add({})];
        unipar_str_init(&r, keys[0], keys[1], keys[2], keys[3], text.c_str(), UNIPAR_TEXT_MAX);
        break;
      }
      default: {
        // The kind word is not stored: 0 after a load.
        variant_to_text(text, rs->GetFieldAsStr(index[kParValue]));
        OID id{};
        guid_from_text(&id.guid, text.c_str());
        _OidUniPar& r = oid_list[oid_list.Add({})];
        unipar_oid_init(&r, keys[0], keys[1], keys[2], keys[3], &id);
        break;
      }
    }
    // The record has already been added by now; the Clear in Load removes it again.
    if (!read) return report(kColumnFailed, table, c.name[kParValue]), 0;
    if (!rs->MoveNext()) return report(kNextRowFailed, table, statement), 0;
  }
  rs->Close();
  return 1;
}

int CUniParTable::Load() {
  Clear();
  if (!ready()) return 0;
  const Columns c;
  const std::string* tables[3] = {&num_table_, &str_table_, &oid_table_};
  for (int list = kNumbers; list <= kObjectIds; ++list) {
    if (tables[list]->empty()) continue;
    if (!c.usable() || !load_table(list, *tables[list], c)) {
      // load_table closes the recordset only on success. The Clear also drops what earlier tables
      // brought, so a 0 means three empty lists.
      recordset_->Close();
      Clear();
      return 0;
    }
  }
  return 1;
}

// Replaces the stored rows under the filter by the list: deletes first, then inserts. It relies on
// the transaction of Save, without which a failed insert would leave the old rows gone.
int CUniParTable::save_table(int list, const std::string& table, const Columns& c) {
  const Filter f = filter(c);
  const std::string name = db_name(table);
  const std::string removal = "DELETE FROM " + name + f.where;
  if (name.empty() || !db_execute(connection_, removal.c_str(), f.values())) {
    report(kOpenFailed, table, removal);
    return 0;
  }
  const int count = list == kNumbers ? num_list.GetSize() : list == kTexts ? str_list.GetSize() : oid_list.GetSize();
  // The deletion has run by now, so saving an empty list removes its stored rows.
  if (count == 0) return 1;
  // One statement for every row: its values are set anew for each.
  const int first = use_key0 ? kKey0 : kKey1;
  std::string columns, markers;
  for (int i = first; i < kColumns; ++i) {
    columns += (i == first ? "" : ", ") + c.sql[i];
    markers += i == first ? "?" : ", ?";
  }
  const std::string insert = "INSERT INTO " + name + " (" + columns + ") VALUES (" + markers + ")";
  std::vector<DB_VALUE> shape;
  // Key0 gets its final value here, as it is the same for all rows; the row loop replaces the
  // other five entries.
  if (use_key0) shape.push_back(f.key0_value());
  for (int k = 0; k < 4; ++k) shape.emplace_back(std::int32_t{0});
  shape.push_back(list == kNumbers ? DB_VALUE(0.0) : DB_VALUE(nullptr));
  const plat::Owned<CADOCommand> command = db_command(connection_, insert.c_str(), shape);
  if (!command) {
    report(kNewRowFailed, table, insert);
    return 0;
  }
  // With Key0 the four keys are parameters 1 to 4 and the value is 5; without it they are 0 to 3
  // and 4.
  const int key_at = use_key0 ? 1 : 0;
  std::string text;
  for (int i = 0; i < count; ++i) {
    // Reaches all four keys through the first, so each record type must keep Key1, Key2, Key3 and
    // ParCode adjacent in this order. The rows get the records' own keys, not the filter's Key1
    // and Key2.
    const std::int32_t* keys = list == kNumbers ? &num_list[i].Key1 : list == kTexts ? &str_list[i].Key1 : &oid_list[i].Key1;
    DB_VALUE value(nullptr);
    if (list == kNumbers) {
      value = DB_VALUE(num_list[i].Value);
    } else if (list == kTexts) {
      value = DB_VALUE(str_list[i].Text);
    } else {
      // text lives outside the loop body because value is built from its characters and is used
      // further down.
      text = guid_text_of(oid_list[i].Oid.guid);
      value = DB_VALUE(text.c_str());
    }
    const std::int32_t key_values[4] = {keys[0], keys[1], keys[2], keys[3]};
    for (int k = 0; k < 4; ++k)
      if (!db_command_set(command.get(), key_at + k, DB_VALUE(key_values[k])))
        return report(kColumnFailed, table, c.name[kKey1 + k]), 0;
    if (!db_command_set(command.get(), key_at + 4, value)) return report(kColumnFailed, table, c.name[kParValue]), 0;
    if (!command->Execute()) return report(kUpdateFailed, table, insert), 0;
  }
  return 1;
}

int CUniParTable::Save() {
  if (!ready()) return 0;
  const Columns c;
  if (!c.usable()) return 0;
  if (connection_->BeginTransaction() == 0) {
    report(kOpenFailed, num_table_, "BEGIN TRANSACTION");
    return 0;
  }
  const std::string* tables[3] = {&num_table_, &str_table_, &oid_table_};
  bool ok = true;
  for (int list = kNumbers; ok && list <= kObjectIds; ++list)
    ok = tables[list]->empty() || save_table(list, *tables[list], c);
  // Zero means success here, while from BeginTransaction above it means failure. A failed table or
  // commit falls through to the rollback.
  if (ok && connection_->CommitTransaction() == 0) return 1;
  if (ok) report(kUpdateFailed, num_table_, "COMMIT");
  connection_->RollbackTransaction();
  return 0;
}

// Runs one statement per named table without a transaction of its own, so a 0 can come after rows
// of an earlier table have gone. The lists in memory stay.
int CUniParTable::Delete() {
  if (!ready()) return 0;
  const Columns c;
  const Filter f = filter(c);
  for (const std::string* table : {&num_table_, &str_table_, &oid_table_}) {
    if (table->empty()) continue;
    const std::string name = db_name(*table);
    if (name.empty() || !c.usable()) return 0;
    if (!db_execute(connection_, ("DELETE FROM " + name + f.where).c_str(), f.values())) return 0;
  }
  return 1;
}

void CUniParTable::fill(MAPSET* set, int selector, bool short_rule) const {
  const int count = set->variant_count;
  // The clamp below needs an upper bound of at least 0, so a set without variants is left here.
  if (count <= 0) return;
  // With 4 variants, selector 258 gives variant 2, 0 to 256 take Key3, -1 gives 0 and anything
  // lower gives 3. Under the short rule Key3 0 gives 0 and any other gives 3. The clamp turns a
  // Key3 of 9 into 3.
  auto variant_of = [&](int key3) {
    int v;
    if (short_rule)
      v = key3 != 0 ? count - 1 : 0;
    else if (selector > 256)
      v = selector - 256;
    else if (selector >= 0)
      v = key3;
    else
      v = selector == -1 ? 0 : count - 1;
    return std::clamp(v, 0, count - 1);
  };
  for (const _NumUniPar& r : num_list)
    if (r.Key1 == key1) mapset_set_value(set, variant_of(r.Key3), r.ParCode, static_cast<float>(r.Value));
  // Names follow the numbers, so for type 1 the material found by name is set last. Without the
  // lookup service they are passed over.
  const auto find_material = module_defaults_services.material_find_by_name;
  if (!find_material) return;
  for (const _StrUniPar& r : str_list)
    if (r.Key1 == key1 && r.ParCode == 1)
      mapset_set_value(set, variant_of(r.Key3), 1, static_cast<float>(find_material(r.Text)));
}

void CUniParTable::FillMappingList(MAPSET* set, int selector) const { fill(set, selector, false); }
void CUniParTable::FillMappingList0(MAPSET* set) const { fill(set, 0, true); }

// The counterpart of fill: table is the CUniParTable to add to, and the variant goes into Key3,
// where fill looks for it. The record takes the table's key1, which fill compares.
void unipar_collect_mapping(int mapper_code, int variant, int type, float value, void* table) {
  auto* t = static_cast<CUniParTable*>(table);
  if (!t) return;
  // A positive value of type 1 is a material's number and is kept as its name in a text record;
  // without a name nothing is added. Zero or less goes on as a plain number.
  if (type == 1 && value > 0) {
    const auto name_at = module_defaults_services.material_name_at;
    const char* name = name_at ? name_at(static_cast<int>(value)) : nullptr;
    if (name) t->AddStrValues(t->key1, mapper_code, variant, 1, name, 0);
    return;
  }
  t->AddNumValues(t->key1, mapper_code, variant, type, value);
}
