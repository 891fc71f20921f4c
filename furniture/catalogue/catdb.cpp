/*
 * Answers the catalogue slots from a database. A slot function reads its request items from the
 * parameter block, runs one or more statements through query, copies columns into local values,
 * and commits them as a DbAnswer under the answer code of its record type. The statements share
 * one recordset: a new query closes the rows of the one before, so whatever is needed from a row
 * has to be read before the next query. Request values are bound to the statements as parameters,
 * not written into the SQL text. Failures after a query mostly leave through fail, which closes
 * the recordset and gives the 0 that callers take as a refusal. catdb_table places the functions
 * in their slots.
 */
#include "furniture/catalogue/catdb.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/objects/dbhelp.h"
#include "core/text/helpers.h"
#include "core/text/typedval.h"
#include "dabrix/ado_enums.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/options/options_db.h"
#include "furniture/protocol/protocol.h"

namespace {

// The last value given to catdb_set_connected; the queries do not look at it.
std::int32_t g_db_connected = 0;

CADORecordset* rs() { return furn_options_rs(); }

// The open recordset's field names, read once a query, ASCII letters in
// lower case.
std::vector<std::string> g_fields;
// Has to be cleared whenever the recordset is opened anew, or field_at would give column indices
// of the earlier statement.
bool g_fields_read = false;

// Folds A to Z alone and leaves other bytes as they are, so the result does not depend on the
// locale.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The query step: the recordset closed, opened on the statement with its bound
// values; 1 when it holds a row and stands on the first.
bool query(const std::string& sql, const std::vector<DB_VALUE>& values = {}) {
  // An empty result and a failed statement both give false, so callers cannot tell a missing row
  // from a database error. After true the cursor stands on the first row, and loops can start
  // without moving it.
  CADORecordset* r = rs();
  if (!r) return false;
  r->Close();
  r->SetShowErrors(1);
  g_fields_read = false;
  CADOCommand* command = furn_options_command(sql.c_str(), values);
  if (!command || !r->Execute(command)) return false;
  return r->GetRecordCount() > 0 && r->MoveFirst();
}

// Gives the slot's 0 in one expression with the closing, and copes with there being no recordset.
int fail() {
  if (rs()) rs()->Close();
  return 0;
}

// The index of the open row's field of that name (letter case aside), -1
// when it has none: the reads below go by index, so that the recordset does
// not look the name up again.
int field_at(const char* name) {
  if (!g_fields_read) {
    g_fields.clear();
    for (int i = 0, n = rs()->GetFieldCount(); i < n; ++i) {
      RsFieldInfo info{};
      // A field whose description cannot be read keeps its place under an empty name; skipping it
      // would shift the indices of the fields after it.
      std::string folded = rs()->GetFieldInfo(i, &info) ? info.name : "";
      for (char& c : folded) c = fold(c);
      g_fields.push_back(std::move(folded));
    }
    g_fields_read = true;
  }
  const std::size_t length = std::strlen(name);
  // Where two columns have the same name, the first one wins.
  for (std::size_t i = 0; i < g_fields.size(); ++i) {
    const std::string& field = g_fields[i];
    if (field.size() != length) continue;
    std::size_t k = 0;
    while (k < length && field[k] == fold(name[k])) ++k;
    if (k == length) return static_cast<int>(i);
  }
  return -1;
}

bool has_field(const char* name) { return field_at(name) >= 0; }

// A null column reads as 0 and counts as success. False means that the column is missing, cannot
// be read, or holds a value outside 32 bits, and then the target is left untouched.
bool read_int(const char* name, std::int32_t* out) {
  const int at = field_at(name);
  if (at < 0) return false;
  long v = 0;
  if (!rs()->IsFieldNull(at) && !rs()->GetFieldValue(at, v)) return false;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// Follows read_int: null gives 0, a missing or unreadable column gives false.
bool read_double(const char* name, double* out) {
  const int at = field_at(name);
  if (at < 0) return false;
  double v = 0;
  if (!rs()->IsFieldNull(at) && !rs()->GetFieldValue(at, v)) return false;
  *out = v;
  return true;
}

// A longer text is cut to max bytes without a failure; the limits passed by the callers match the
// answer fields they fill.
bool read_text(const char* name, std::string* out, std::size_t max) {
  const int at = field_at(name);
  if (at < 0) return false;
  variant_to_text(*out, rs()->GetFieldAsStr(at));
  if (out->size() > max) out->resize(max);
  return true;
}

// True says that the column exists, not that its text was a well-formed identifier: the outcome of
// the parsing is not looked at.
bool read_oid(const char* name, OID* out) {
  const int at = field_at(name);
  if (at < 0) return false;
  const plat::Variant v = rs()->GetFieldAsStr(at);
  // An identifier's text is ASCII: taken on the stack as it stands; any other
  // goes the way of every text.
  char ascii[GUID_TEXT_LENGTH + 1];
  const char* text = nullptr;
  if (v.vt() == plat::VT_BSTR) {
    const BSTR s = v.bstr();
    const std::size_t n = std::min<std::size_t>(SysStringLen(s), GUID_TEXT_LENGTH);
    bool plain = true;
    for (std::size_t i = 0; i < n; ++i) {
      // A zero or a character from 0x80 up makes the text not plain, and the general conversion
      // below takes over.
      plain = plain && s[i] > 0 && s[i] < 0x80;
      ascii[i] = static_cast<char>(s[i]);
    }
    ascii[n] = '\0';
    if (plain) text = ascii;
  }
  std::string converted;
  if (!text) {
    variant_to_text(converted, v);
    if (converted.size() > GUID_TEXT_LENGTH) converted.resize(GUID_TEXT_LENGTH);
    text = converted.c_str();
  }
  *out = OID{};
  guid_from_text(&out->guid, text);
  return true;
}

std::string guid_text(const OID& id) {
  char text[GUID_TEXT_LENGTH + 1];
  guid_to_text(text, &id.guid);
  return text;
}

// The category's usages' material GUIDs, in row order; false without the
// category or without a usage.
bool category_usages(const char* category, std::vector<std::string>* guids) {
  std::int32_t id = 0;
  // The category's ID is read before the second query replaces its row.
  if (!query("SELECT ID FROM MTCategory WHERE Name = ?", {category}) || !read_int("ID", &id)) return false;
  if (!query("SELECT MTGuidID FROM MTUsage WHERE CategoryID = ?", {id})) return false;
  guids->clear();
  for (; !rs()->IsEof(); rs()->MoveNext()) {
    std::string g;
    if (!read_text("MTGuidID", &g, GUID_TEXT_LENGTH)) return false;
    guids->push_back(g);
  }
  return !guids->empty();
}

// The material record of the current row into the answer (1006); a joined
// row names its shared columns by table.
bool material_record(DbAnswer* a, bool joined) {
  // The whole row is read into locals before the first item is added, so a row that fails halfway
  // leaves nothing in the answer.
  OID id{}, colour{}, process{}, type_pars{};
  std::string name, art;
  std::int32_t unit = 0, purpose = 0, type = 0;
  double price = 0;
  // Both joined tables have Name and Type, so these two need the table's name in front; the other
  // columns are asked for by their plain names.
  if (!read_oid("MTGuidID", &id) || !read_oid("ColorGuidID", &colour) || !read_oid("ProcGuidID", &process) ||
      !read_text(joined ? "MTMaterial.Name" : "Name", &name, 255) || !read_text("Art", &art, 50) ||
      !read_int("UnitID", &unit) || !read_int("Purpose", &purpose) ||
      !read_int(joined ? "MTMaterial.Type" : "Type", &type) || !read_oid("TypeParGuidID", &type_pars))
    return false;
  std::int32_t type_size = 0;
  // The column itself is required, but a value that cannot be read falls back to false.
  if (!has_field("istypesize")) return false;
  bool flag = false;
  rs()->GetFieldValue("istypesize", flag, false);
  type_size = flag ? 1 : 0;
  if (!read_double("Price", &price)) return false;
  a->oid(1001, id);
  a->oid(1002, colour);
  a->oid(1003, process);
  a->text(1004, name.c_str(), 255);
  a->text(1005, art.c_str(), 50);
  a->num(1006, unit);
  a->num(1007, purpose);
  a->num(1008, type);
  a->oid(1009, type_pars);
  a->num(1010, 0);
  a->num(1011, type_size);
  a->num(1012, price);
  return true;
}

bool material_by_guid(const std::string& guid, DbAnswer* a) {
  return query("SELECT * FROM [MTMaterial] WHERE MTGuidID = ?", {guid.c_str()}) && material_record(a, false);
}

// The parenthesis after ON is left open on purpose: users append further conditions and have to
// close it themselves.
const char* kJoin = "SELECT * FROM MTMaterial INNER JOIN  MTTypePars ON (MTMaterial.TypeParGuidID = MTTypePars.GuidID";

// The names in a category, with the ids of its first material and of that material's type. The
// filter has to be present in the request but does not change the list.
int material_kind1(DB_PARAM_BLOCK* b) {
  double filter = 0;
  char category[256];
  if (!block_num(b, 2, &filter) || !block_text(b, 61, category, 255)) return 0;
  std::vector<std::string> guids;
  if (!category_usages(category, &guids)) return fail();
  std::vector<std::string> names;
  OID first{}, first_type{};
  for (std::size_t i = 0; i < guids.size(); ++i) {
    // The list reads a few columns of each material, not its whole record.
    if (query("SELECT Name, Art, MTGuidID, TypeParGuidID FROM [MTMaterial] WHERE MTGuidID = ?", {guids[i].c_str()})) {
      std::string name, art;
      if (!read_text("Name", &name, 255) || !read_text("Art", &art, 50)) return fail();
      names.push_back(name + " (" + art + ")");
      if (i == 0 && (!read_oid("MTGuidID", &first) || !read_oid("TypeParGuidID", &first_type))) return fail();
    } else {
      // A usage whose material is not found is listed under its GUID, so the list keeps one entry
      // for each usage and its positions agree with those kind 2 takes.
      names.push_back(guids[i]);
    }
  }
  DbAnswer a(1006);
  a.name_list(names, {0});
  a.oid(40, first);
  a.oid(41, first_type);
  rs()->Close();
  return a.commit(b);
}

// The full record of one entry in kind 1's list, found by its position among the category's
// usages.
int material_kind2(DB_PARAM_BLOCK* b) {
  double filter = 0;
  std::int32_t n = 0;
  char category[256];
  if (!block_num(b, 2, &filter) || !block_text(b, 61, category, 255) || !block_int(b, 20, &n)) return 0;
  std::vector<std::string> guids;
  if (!category_usages(category, &guids)) return fail();
  // Positions outside the list are pulled to its ends: of 5 usages, 0 gives the first and 9 the
  // fifth. category_usages has already refused an empty list, so the upper bound is at least 1.
  n = std::clamp<std::int32_t>(n, 1, static_cast<std::int32_t>(guids.size()));
  DbAnswer a(1006);
  if (!material_by_guid(guids[static_cast<std::size_t>(n - 1)], &a)) return fail();
  rs()->Close();
  return a.commit(b);
}

// The join's condition for kind 3 and its ordering, from the filter.
bool purpose_query(std::int32_t purpose, std::int32_t filter, double d2) {
  std::string condition, order;
  // The filter number gives an extra condition and an ordering, and either text may be empty.
  material_filter_clauses(&condition, &order, filter);
  std::string sql = kJoin + std::string(" AND MTMaterial.Purpose = ?");
  std::vector<DB_VALUE> values{purpose};
  if (!condition.empty()) {
    // The condition's %s becomes a bound parameter. A non-empty condition has to contain it, since
    // replace throws when find gives npos.
    const std::size_t at = condition.find("%s");
    condition.replace(at, 2, "?");
    sql += condition;
    // The values have to stand in the order of the question marks: the purpose first, then the
    // reference's D2.
    values.emplace_back(d2);
  }
  // Closes the parenthesis that kJoin left open; the ordering belongs after it.
  sql += ")" + order;
  return query(sql, values);
}

// Lists the materials of a purpose, filtered against a reference material, and tells where up to
// four marked materials stand in that list.
int material_kind3(DB_PARAM_BLOCK* b) {
  OID reference{};
  std::int32_t filter = 0, purpose = 0, k = 0;
  if (!block_oid(b, 40, &reference) || !block_int(b, 2, &filter) || !block_int(b, 20, &purpose) ||
      !block_int(b, 21, &k))
    return 0;
  // The marks are request items 41 to 44, so a greater count is cut to 4 and a negative one to 0.
  k = std::clamp(k, 0, 4);
  OID marks[4] = {};
  bool present[4] = {};
  // A mark missing from the request is no failure; its position just stays 0.
  for (int j = 0; j < k; ++j) present[j] = block_oid(b, 41 + j, &marks[j]) != 0;
  double d2 = 0;
  // The reference's D2 has to be fetched first, because purpose_query replaces the row it is read
  // from.
  if (!query(kJoin + std::string(" AND MTMaterial.MTGuidID = ?)"), {guid_text(reference).c_str()}) ||
      !read_double("D2", &d2))
    return fail();
  if (!purpose_query(purpose, filter, d2)) return fail();
  std::vector<std::string> names;
  // There are four positions whatever k is. Rows count from 1, so 0 means that the mark is not in
  // the list.
  std::vector<std::int32_t> positions(4, 0);
  for (std::int32_t row = 1; !rs()->IsEof(); rs()->MoveNext(), ++row) {
    std::string name, art;
    double h = 0;
    OID id{};
    if (!read_text("MTMaterial.Name", &name, 255) || !read_text("Art", &art, 50) || !read_double("D2", &h) ||
        !read_oid("MTGuidID", &id))
      return fail();
    names.push_back(name + " (" + art + "), h=" + text_number_slot(h, 0, 3));
    // Two marks may name the same material and then get the same row. If a material came up in
    // several rows, the last one would stand.
    for (int j = 0; j < k; ++j)
      if (present[j] && guid_equal(&id.guid, &marks[j].guid)) positions[static_cast<std::size_t>(j)] = row;
  }
  DbAnswer a(1006);
  a.name_list(names, positions);
  rs()->Close();
  return a.commit(b);
}

// Runs kind 3's query again with the same purpose, filter and reference, so that a position in
// that list finds the same material.
int material_kind4(DB_PARAM_BLOCK* b) {
  OID reference{};
  std::int32_t filter = 0, purpose = 0, n = 0;
  if (!block_oid(b, 40, &reference) || !block_int(b, 2, &filter) || !block_int(b, 20, &purpose) ||
      !block_int(b, 21, &n))
    return 0;
  // The n-th of kind 3's list: the reference gives the D2 that the filter measures by.
  double d2 = 0;
  if (!query(kJoin + std::string(" AND MTMaterial.MTGuidID = ?)"), {guid_text(reference).c_str()}) ||
      !read_double("D2", &d2) || !purpose_query(purpose, filter, d2))
    return fail();
  const int count = rs()->GetRecordCount();
  if (count < 1) return fail();
  n = std::clamp(n, 1, count);
  // The recordset gives back the position it reached; any other value than n means that the move
  // failed.
  if (rs()->SetAbsolutePosition(n) != n) return fail();
  DbAnswer a(1006);
  // The row comes from the join, so the shared columns are read under their table names.
  if (!material_record(&a, true)) return fail();
  rs()->Close();
  return a.commit(b);
}

// The long-element record of the current row (answer code 1001).
bool long_record(DbAnswer* a) {
  OID id{};
  std::int32_t type = 0, cover = 0, able = 0;
  std::string name;
  double length = 0, second = 0, width = 0;
  // The row is read completely here, because the category query below replaces it. After this
  // function the recordset no longer stands on the long element.
  if (!read_oid("GuidID", &id) || !read_int("TypeID", &type) || !read_text("Name", &name, 255) ||
      !read_double("LLen", &length) || !read_double("DLen", &second) || !read_double("DefWidth", &width) ||
      !read_int("ACoverID", &cover) || !read_int("MTAble", &able))
    return false;
  std::string category;
  // An element without a category gets an empty text; a category row whose Name cannot be read is
  // a failure.
  if (query("SELECT * FROM MTCategory WHERE ID = ?", {able}) && !read_text("Name", &category, 255)) return false;
  a->oid(1001, id);
  a->num(1002, type);
  a->text(1003, name.c_str());
  a->text(1004, category.c_str());
  a->num(1005, length);
  a->num(1006, second);
  a->num(1007, width);
  a->num(1008, cover);
  return true;
}

// Filters above 100 choose an ordering, and the condition that comes with them is not used. Kinds
// 1 and 2 of catdb_long both come through here, so with the same type and filter a position means
// the same row in both.
bool long_type_query(std::int32_t type, std::int32_t filter) {
  std::string condition, order;
  if (filter > 100) material_filter_clauses(&condition, &order, filter);
  return query("SELECT * FROM [LLList] WHERE TypeID = ?" + order, {type});
}

// The covering's group: its id and name; false when either query finds nothing.
bool cover_group(std::int32_t id, std::int32_t* group, std::string* name) {
  // The covering's own row gives the group number, and the group's name stands in another row, the
  // one with GroupHead above 0. A group without such a row fails here.
  if (!query("SELECT * FROM [LLACover] WHERE ID = ?", {id}) || !read_int("GroupID", group)) return false;
  return query("SELECT * FROM [LLACover] WHERE GroupID = ? AND GroupHead > 0", {*group}) &&
         read_text("Name", name, 50);
}

// The group name is passed in because it comes from a different row than the one being read.
bool cover_record(DbAnswer* a, const std::string& group) {
  std::int32_t id = 0, type = 0;
  std::string name, file, picture;
  double p[10] = {};
  if (!read_int("ID", &id) || !read_text("ACoverName", &name, 50) || !read_int("Type", &type) ||
      !read_text("FName", &file, 255) || !read_text("PicName", &picture, 255))
    return false;
  for (int k = 0; k < 10; ++k) {
    // The columns P1 to P10 become items 1011 to 1020: k = 2 reads P3 and goes out as 1013.
    const std::string column = "P" + std::to_string(k + 1);
    if (!read_double(column.c_str(), &p[k])) return false;
  }
  a->num(1001, id);
  a->text(1002, name.c_str(), 50);
  a->text(1003, group.c_str(), 50);
  a->num(1004, type);
  a->text(1005, file.c_str());
  a->text(1006, picture.c_str());
  for (int k = 0; k < 10; ++k) a->num(1011 + k, p[k]);
  return true;
}

}  // namespace

// The 8-byte record stands for the connection behind the handle; no database is opened here. The
// handle goes out as item 1, where DbBridgeSessionBegin looks for it.
int catdb_open(DB_PARAM_BLOCK* b) {
  void* record = VMalloc(8);
  DbAnswer a(1001);
  a.num(1, cat_handle_put(record, 8, CAT_H_CONNECTION));
  return a.commit(b);
}

int catdb_close(DB_PARAM_BLOCK* b) {
  // The handle is looked up under the connection kind, and without a record nothing is freed and
  // the answer is 0.
  void* record = cat_handle_take(b->connection, CAT_H_CONNECTION);
  if (!record) return 0;
  VFree(record);
  return 1;
}

// The second word is the save flag set by DbBridgeConfigIo. The step's own result is not passed
// on: with a record given the slot answers 1, also when the seam is empty.
int catdb_config(void* record) {
  if (!record) return 0;
  const auto* words = static_cast<const std::int32_t*>(record);
  int (*step)(void*) = words[1] ? catalogue_seams.furn_room_config_db_save : catalogue_seams.furn_room_config_db_load;
  if (step) step(record);
  return 1;
}

// The request is not read.
int catdb_pick_files(DB_PARAM_BLOCK* b) { return cat_browser_answer(b); }

// Kind 0 finds a material by its id, 1 and 2 work on a category's usages, 3 and 4 on a purpose
// with a filter. The odd kinds give a list, and the even ones after 0 give the record at a
// position in it.
int catdb_material(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1;
  if (!block_int(b, 1, &kind)) return 0;
  switch (kind) {
    case 0: {
      OID id{};
      if (!block_oid(b, 40, &id)) return 0;
      DbAnswer a(1006);
      if (!material_by_guid(guid_text(id), &a)) return fail();
      rs()->Close();
      return a.commit(b);
    }
    case 1: return material_kind1(b);
    case 2: return material_kind2(b);
    case 3: return material_kind3(b);
    case 4: return material_kind4(b);
    default: return 0;
  }
}

// The answer's item numbers depend on the kind: 1001 up for kind 1, 2001 up for kind 2, 4001 up
// for kind 4. Kind 3 is refused together with those outside 1 to 4.
int catdb_type_pars(DB_PARAM_BLOCK* b) {
  std::int32_t kind = 0;
  OID id{};
  if (!block_int(b, 20, &kind) || !block_oid(b, 40, &id) || kind < 1 || kind > 4 || kind == 3) return 0;
  if (!query("SELECT * FROM [MTTypePars] WHERE GuidID = ?", {guid_text(id).c_str()})) return fail();
  std::string name, file;
  double d[3] = {};
  std::int32_t profile = 0;
  if (!read_text("Name", &name, 255) || !read_double("D1", &d[0]) || !read_double("D2", &d[1]) ||
      !read_double("D3", &d[2]))
    return fail();
  DbAnswer a(1007);
  // Only a row of the kind asked: a profile's row read as a sheet would give
  // a greatest length of 0.
  std::int32_t row_type = 0;
  if (!read_int("Type", &row_type) || row_type != kind) return fail();
  if (kind == 4) {
    // A baluster material: its ten values are D1..D3 and P1..P4, the rest 0.
    a.oid(4001, id);
    a.num(4002, 4);
    a.text(4003, name.c_str());
    const char* more[] = {"P1", "P2", "P3", "P4"};
    // The values not named start at 0. D1 to D3 go out as items 4004 to 4006, P1 to P4 as 4007 to
    // 4010, and 4011 to 4013 stay 0.
    double v[10] = {d[0], d[1], d[2]};
    for (int k = 0; k < 4; ++k)
      if (has_field(more[k]) && !read_double(more[k], &v[3 + k])) v[3 + k] = 0;
    for (int k = 0; k < 10; ++k) a.num(4004 + k, v[k]);
    a.num(4014, 0);
  } else if (kind == 1) {
    a.oid(1001, id);
    a.num(1002, 1);
    a.text(1003, name.c_str());
    for (int k = 0; k < 3; ++k) a.num(1004 + k, d[k]);
  } else {
    // The file name and the profile number are asked for in this branch alone, so rows of the
    // other kinds need not have these columns.
    if (!read_text("FName1", &file, 255) || !read_int("PTypeID", &profile)) return fail();
    a.oid(2001, id);
    a.num(2002, 2);
    a.text(2003, name.c_str());
    a.num(2004, profile);
    a.text(2005, file.c_str());
    for (int k = 0; k < 3; ++k) a.num(2006 + k, d[k]);
    // The section's four values, where the table has them.
    const char* values[] = {"P1", "P2", "P3", "P4"};
    for (int k = 0; k < 4; ++k) {
      double v = 0;
      if (has_field(values[k]) && !read_double(values[k], &v)) v = 0;
      // D1 to D3 took items 2006 to 2008, so P1 to P4 follow as 2009 to 2012.
      a.num(2009 + k, v);
    }
    for (int k = 2013; k <= 2014; ++k) a.num(k, 0);
  }
  rs()->Close();
  return a.commit(b);
}

int catdb_color(DB_PARAM_BLOCK* b) {
  OID id{};
  // The id is taken when the first identifier of the request has code 1. A request without it is
  // not refused here; the query runs all the same and decides.
  if (b->oids && b->oid_count > 0 && b->oids[0].ParCode == 1) id = b->oids[0].Oid;
  if (!query("SELECT * FROM [MTColor] WHERE GuidID = ?", {guid_text(id).c_str()})) return fail();
  OID found{};
  std::string name, art;
  if (!read_oid("GuidID", &found) || !read_text("Name", &name, 64) || !read_text("Art", &art, 32)) return fail();
  // A catalogue whose colour table names their looks answers them; the demo's does not.
  std::int32_t look = 0;
  if (has_field("LookNum") && !read_int("LookNum", &look)) look = 0;
  DbAnswer a(1008);
  a.text(2, name.c_str(), 64);
  a.text(3, art.c_str(), 32);
  a.num(5, look);
  a.oid(1, found);
  rs()->Close();
  return a.commit(b);
}

// Kind 0 gives an element by its id, 1 the list of a type, 2 the record at a position in that
// list, and 3 the sibling of another width.
int catdb_long(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1;
  if (!block_int(b, 1, &kind)) return 0;
  switch (kind) {
    case 0: {
      OID id{};
      if (!block_oid(b, 40, &id)) return 0;
      DbAnswer a(1001);
      if (!query("SELECT * FROM [LLList] WHERE GuidID = ?", {guid_text(id).c_str()}) || !long_record(&a))
        return fail();
      rs()->Close();
      return a.commit(b);
    }
    case 1: {
      std::int32_t filter = 0, type = 0;
      OID current{};
      if (!block_int(b, 2, &filter) || !block_int(b, 20, &type) || !block_oid(b, 40, &current)) return 0;
      if (!long_type_query(type, filter)) return fail();
      std::vector<std::string> names;
      std::vector<OID> ids;
      for (; !rs()->IsEof(); rs()->MoveNext()) {
        std::string name;
        OID id{};
        if (!read_text("Name", &name, 255) || !read_oid("GuidID", &id)) return fail();
        names.push_back(name);
        ids.push_back(id);
      }
      rs()->Close();
      // 0-based, so the first row and no row both give 0.
      std::int32_t mark = 0;
      // Unlike the rows in the material lists, this mark counts from 0: a current element in the
      // third row gives 2.
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (guid_equal(&ids[i].guid, &current.guid)) mark = static_cast<std::int32_t>(i);
      DbAnswer a(1010);
      a.name_list(names, {mark});
      a.oid(40, current);
      return a.commit(b);
    }
    case 2: {
      std::int32_t filter = 0, type = 0, n = 0;
      if (!block_int(b, 2, &filter) || !block_int(b, 20, &type) || !block_int(b, 21, &n)) return 0;
      if (!long_type_query(type, filter)) return fail();
      // A position outside the list is refused here, where the material kinds would move it to the
      // nearest end. Positions count from 1.
      if (n < 1 || n > rs()->GetRecordCount() || rs()->SetAbsolutePosition(n) != n) return fail();
      DbAnswer a(1001);
      if (!long_record(&a)) return fail();
      rs()->Close();
      return a.commit(b);
    }
    case 3: {
      // The element of the given one's list whose width is the one asked for.
      OID id{};
      double width = 0;
      std::int32_t type = 0;
      if (!block_oid(b, 40, &id) || !block_num(b, 20, &width)) return 0;
      // The given element serves to find its type, which is read before the second query replaces
      // the row.
      if (!query("SELECT * FROM [LLList] WHERE GuidID = ?", {guid_text(id).c_str()}) || !read_int("TypeID", &type))
        return fail();
      // The width may differ by less than 0.5: for 600 a row with 599.6 fits and one with 600.5
      // does not. When several rows fit, the first one is taken.
      if (!query("SELECT * FROM [LLList] WHERE TypeID = ? AND ABS(DefWidth - ?) < 0.5", {type, width})) return fail();
      DbAnswer a(1001);
      if (!long_record(&a)) return fail();
      rs()->Close();
      return a.commit(b);
    }
    default: return 0;
  }
}

// All three kinds start from a covering's id in item 20 and find its group first, so a covering
// whose group has no name is refused even when just its own record is wanted.
int catdb_cover(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1, filter = 0, id = 0;
  if (!block_int(b, 1, &kind) || !block_int(b, 2, &filter) || kind < 0 || kind > 2) return 0;
  if (!block_int(b, 20, &id)) return 0;
  std::int32_t group = 0;
  std::string group_name;
  if (!cover_group(id, &group, &group_name)) return fail();
  switch (kind) {
    case 0: {
      DbAnswer a(1011);
      // cover_group has left the recordset on the group's head row, so the covering's own row has
      // to be queried again.
      if (!query("SELECT * FROM [LLACover] WHERE ID = ?", {id}) || !cover_record(&a, group_name)) return fail();
      rs()->Close();
      return a.commit(b);
    }
    case 1: {
      std::int32_t current = 0;
      if (!block_int(b, 21, &current)) return 0;
      if (!query("SELECT * FROM [LLACover] WHERE GroupID = ?", {group})) return fail();
      std::vector<std::string> names;
      // Rows count from 1, and 0 says that the current covering is not in this group.
      std::int32_t mark = 0;
      for (std::int32_t row = 1; !rs()->IsEof(); rs()->MoveNext(), ++row) {
        std::string name;
        std::int32_t row_id = 0;
        if (!read_text("ACoverName", &name, 50) || !read_int("ID", &row_id)) return fail();
        names.push_back(name);
        if (row_id == current) mark = row;
      }
      rs()->Close();
      DbAnswer a(1010);
      a.name_list(names, {mark});
      a.oid(40, OID{});
      return a.commit(b);
    }
    default: {
      std::int32_t p = 0;
      if (!block_int(b, 21, &p)) return 0;
      // The position is one in kind 1's list of the group, so the same rows are read.
      if (!query("SELECT * FROM [LLACover] WHERE GroupID = ?", {group})) return fail();
      // The position counts from 0, while the recordset and kind 1's mark count from 1: p = 2
      // reads row 3.
      if (p < 0 || p >= rs()->GetRecordCount() || rs()->SetAbsolutePosition(p + 1) != p + 1) return fail();
      DbAnswer a(1011);
      if (!cover_record(&a, group_name)) return fail();
      rs()->Close();
      return a.commit(b);
    }
  }
}

// Reads up to three numbers, stopping at the first one missing, and then refuses in every case;
// nothing in the database changes.
int catdb_edit_item(DB_PARAM_BLOCK* b) {
  double v = 0;
  if (block_num(b, 1, &v) && block_num(b, 2, &v)) block_num(b, 3, &v);
  return 0;
}

// Kind 0 gives the number of a category's usages, and kind 1 the id and description of the usage
// at a position.
int catdb_category(DB_PARAM_BLOCK* b) {
  std::int32_t kind = -1;
  char name[50];
  if (!block_int(b, 1, &kind) || !block_text(b, 2, name, 49) || (kind != 0 && kind != 1)) return 0;
  std::int32_t position = 0;
  if (kind == 1 && !block_int(b, 3, &position)) return 0;
  std::int32_t id = 0;
  if (!query("SELECT * FROM [ZZP2Category] WHERE Name = ?", {name}) || !read_int("ID", &id)) return fail();
  // The ordering by Sort gives the positions their meaning. A category without usages fails here,
  // so kind 0 does not answer a count of 0.
  if (!query("SELECT * FROM [ZZP2Usage] WHERE CategoryID = ? ORDER BY Sort ASC", {id})) return fail();
  DbAnswer a(1014);
  if (kind == 0) {
    a.num(5, rs()->GetRecordCount());
  } else {
    std::int32_t usage = 0;
    std::string description;
    if (position < 1 || position > rs()->GetRecordCount() || rs()->SetAbsolutePosition(position) != position ||
        !read_int("ID", &usage) || !read_text("Description", &description, 50))
      return fail();
    a.num(5, usage);
    a.text(4, description.c_str(), 50);
  }
  rs()->Close();
  return a.commit(b);
}

// Goes from a usage to its material and gives back one column of that material, chosen by name,
// with a type number that tells how to read the value's bytes.
int catdb_usage_value(DB_PARAM_BLOCK* b) {
  std::int32_t usage = 0;
  char field[256];
  if (!block_int(b, 2, &usage) || !block_text(b, 3, field, 254)) return 0;
  std::string guid;
  if (!query("SELECT * FROM MTUsage WHERE ID = ?", {usage}) || !read_text("MTGuidID", &guid, GUID_TEXT_LENGTH))
    return fail();
  if (!query("SELECT * FROM MTMaterial WHERE MTGuidID = ?", {guid.c_str()})) return fail();
  // Only a column of the recordset is read: the name never reaches SQL.
  RsFieldInfo info{};
  if (!rs_find_field(rs(), field, &info)) return fail();
  DbAnswer a(1015);
  // Zeroed, so the bytes behind a double or a short text are 0 in the answer.
  _StrUniPar value{};
  // Text is the default type; the cases for numbers and flags below replace it.
  std::int32_t type = 4;
  switch (info.type) {
    case ado::adSmallInt: case ado::adInteger: case ado::adTinyInt: case ado::adUnsignedTinyInt:
    case ado::adUnsignedSmallInt: case ado::adUnsignedInt: case ado::adBigInt: case ado::adUnsignedBigInt: {
      long v = 0;
      rs()->GetFieldValue(field, v, 0L);
      // Integers travel as a double as well; type 2 tells the reader that the value was a whole
      // number.
      const double d = static_cast<double>(v);
      std::memcpy(value.Text, &d, sizeof d);
      type = 2;
      break;
    }
    case ado::adSingle: case ado::adDouble: {
      double d = 0;
      rs()->GetFieldValue(field, d, 0.0);
      std::memcpy(value.Text, &d, sizeof d);
      type = 1;
      break;
    }
    case ado::adBoolean: {
      bool flag = false;
      rs()->GetFieldValue(field, flag, false);
      const double d = flag ? 1.0 : 0.0;
      std::memcpy(value.Text, &d, sizeof d);
      type = 3;
      break;
    }
    default: {
      std::string text;
      read_text(field, &text, 255);
      // read_text has cut the text to 255 bytes, so with its terminator it fits the 256-byte
      // field.
      std::memcpy(value.Text, text.c_str(), text.size() + 1);
      break;
    }
  }
  rs()->Close();
  a.num(4, type);
  // Holds the place of the value. Passed as a text, a double would end at its first zero byte: 1.0
  // begins with six of them on a little-endian machine. So the bytes are copied in after commit
  // has put the string into the block.
  a.text(3, "");
  a.commit(b);
  // The value's 256 bytes as they are (a double's bytes for types 1..3).
  std::memcpy(b->ans_strs[0].Text, value.Text, sizeof value.Text);
  return 1;
}

// Sends the request's four numbers and four texts back as items 1 to 8 without touching the
// database. Item 1 is read twice, as the operation and as the first number, so operation 3 comes
// back as 3 in item 1.
int catdb_order(DB_PARAM_BLOCK* b) {
  std::int32_t operation = 0;
  if (!block_int(b, 1, &operation)) return 0;
  double n[4] = {};
  for (int k = 0; k < 4; ++k)
    if (!block_num(b, k + 1, &n[k])) return 0;
  char t[4][256];
  // The first text is held to 64 characters and the other three to 255.
  for (int k = 0; k < 4; ++k)
    if (!block_text(b, k + 5, t[k], k == 0 ? 64 : 255)) return 0;
  // The operations 2 to 8 are answered, and others are refused even when their items are complete.
  if (operation < 2 || operation > 8) return 0;
  DbAnswer a(1016);
  for (int k = 0; k < 4; ++k) a.num(k + 1, n[k]);
  for (int k = 0; k < 4; ++k) a.text(k + 5, t[k]);
  return a.commit(b);
}

int catdb_compare_oid(DB_PARAM_BLOCK* b) {
  OID x{}, y{};
  if (!block_oid(b, 1, &x) || !block_oid(b, 2, &y)) return 0;
  DbAnswer a(1017);
  // Just the GUIDs are compared; other parts of the identifiers do not count. The result is item
  // 3, which DbBridgeCompareOid reads.
  a.num(3, guid_equal(&x.guid, &y.guid) ? 1 : 0);
  return a.commit(b);
}

// Hands back the flag that stood before, not the new one.
int catdb_set_connected(int connected) {
  const std::int32_t previous = g_db_connected;
  g_db_connected = connected;
  return previous;
}

// There is no engine behind this back end. The negative value makes DbBridgeEngineCall log a NAK
// and return -100 with the caller's lists unchanged.
int catdb_engine(DB_PARAM_BLOCK*) { return -100; }

OBDB_FUNCS catdb_table() {
  // Starts zeroed, so a slot that gets no function below stays null, which the bridge tests before
  // it calls.
  OBDB_FUNCS t{};
  t.pOpen = &catdb_open;
  t.pClose = &catdb_close;
  t.pGetAccount = &cat_answer1;
  t.pConfig = &catdb_config;
  t.pPickFiles = &catdb_pick_files;
  t.pMaterial = &catdb_material;
  t.pTypePars = &catdb_type_pars;
  t.pColor = &catdb_color;
  t.pSpare8 = &cat_answer0;
  t.pLong = &catdb_long;
  t.pCover = &catdb_cover;
  t.pAction = &cat_answer0;
  t.pEditItem = &catdb_edit_item;
  t.pCategory = &catdb_category;
  t.pUsageValue = &catdb_usage_value;
  t.pOrder = &catdb_order;
  t.pCompareOid = &catdb_compare_oid;
  t.pArrays = &cat_arrays;
  t.pSetConnected = &catdb_set_connected;
  t.pArtExport = &cat_art_export;
  t.pEngine = &catdb_engine;
  return t;
}
