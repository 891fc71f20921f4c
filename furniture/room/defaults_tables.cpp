/*
 * Moves the room settings between the database and memory: a flat byte record for the
 * configuration, the furn_std_openings and furn_opening_defaults tables, a group tree and the list
 * of material libraries. For the configuration, column tables pair database columns with offsets
 * in the record, so reading and writing walk the same list in the same order. The functions on the
 * options connection share its one recordset, which is closed once its rows are read so that the
 * next query can use it. Writers put their statements in one transaction and roll back on the
 * first failure, while LoadGroupTree reads its rows over a connection of its own.
 */
#include "furniture/room/defaults_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/appsvc.h"
#include "core/app/product.h"
#include "core/binding/dbbind.h"
#include "core/files/filetest.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/objects/dbhelp.h"
#include "core/text/guid.h"
#include "core/text/helpers.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/ado_enums.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/catalogue/upgrade/upgrade.h"
#include "furniture/options/options_db.h"
#include "furniture/plugins/include/ordel/event_plugin.h"
#include "furniture/room/room_seams.h"
#include "furniture/state/module_state.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"

// Each rows[i] is a block made by mem_dup and owned here, with count[i] entries; an empty database
// table leaves a null pointer and a count of 0.
STD_OPENING_TABLES furn_std_openings{};
WALL_OPENING furn_opening_defaults[STD_OPENING_KINDS]{};

namespace {

// Little-endian fields of the configuration record.
void cfg_put_u(std::uint8_t* at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The inverse of cfg_put_u. The result is zero-extended, so a caller that wants a signed number
// has to cast it to the field's own width first.
std::uint64_t cfg_get_u(const std::uint8_t* at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
  return v;
}
// The bits are copied by memcpy rather than through a cast pointer, which keeps clear of the
// aliasing rules and of alignment demands on the record.
void cfg_put_f64(std::uint8_t* at, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  cfg_put_u(at, u, 8);
}
double cfg_get_f64(const std::uint8_t* at) {
  const std::uint64_t u = cfg_get_u(at, 8);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
// The whole field is cleared first, so nothing of a longer earlier text remains, and at most
// ORDEL_CONFIG_TEXT_SIZE - 1 bytes are copied, which keeps the closing zero.
void cfg_put_text(std::uint8_t* at, const std::string& text) {
  std::memset(at, 0, ORDEL_CONFIG_TEXT_SIZE);
  std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), ORDEL_CONFIG_TEXT_SIZE - 1));
}
// The length is bounded, so a field without a closing zero still ends inside its own bytes.
std::string cfg_get_text(const std::uint8_t* at) {
  return std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), ORDEL_CONFIG_TEXT_SIZE - 1));
}
// An id field takes 20 bytes: the 16 of the GUID, its first three members little-endian, then four
// zero bytes that cfg_get_guid ignores.
void cfg_put_guid(std::uint8_t* at, const GUID& g) {
  cfg_put_u(at, g.Data1, 4);
  cfg_put_u(at + 4, g.Data2, 2);
  cfg_put_u(at + 6, g.Data3, 2);
  std::memcpy(at + 8, g.Data4, 8);
  cfg_put_u(at + 16, 0, 4);
}
GUID cfg_get_guid(const std::uint8_t* at) {
  GUID g{};
  g.Data1 = static_cast<std::uint32_t>(cfg_get_u(at, 4));
  g.Data2 = static_cast<std::uint16_t>(cfg_get_u(at + 4, 2));
  g.Data3 = static_cast<std::uint16_t>(cfg_get_u(at + 6, 2));
  std::memcpy(g.Data4, at + 8, 8);
  return g;
}

// Ties a RoomDefs column to its place in the record. For the integer kinds the number is also the
// byte count handed to cfg_put_u, so a new kind needs its own branch in both the reader and the
// writer.
struct CfgRoomColumn {
  const char* name;
  int offset;
  int kind;  // 8 double, 2 int16, 4 int32
  double by_default;
};
constexpr CfgRoomColumn CfgkRoomColumns[] = {
    {"Side1", ORDEL_CONFIG_ROOM, 8, 4000},         {"Side2", ORDEL_CONFIG_ROOM + 8, 8, 3500},
    {"HWall", ORDEL_CONFIG_ROOM + 16, 8, 2500},    {"BorderPlace", ORDEL_CONFIG_ROOM + 24, 8, 1100},
    {"BorderHeight", ORDEL_CONFIG_ROOM + 32, 8, 200}, {"Thickness", ORDEL_CONFIG_ROOM + 40, 8, 300},
    {"NumLayer", ORDEL_CONFIG_NUM_LAYER, 2, 1},    {"HideType", ORDEL_CONFIG_HIDE_TYPE, 2, 6},
    {"LookIDR", ORDEL_CONFIG_LOOK_IDS, 4, 19},     {"LookIDL", ORDEL_CONFIG_LOOK_IDS + 4, 4, 30},
    {"LookFloor", ORDEL_CONFIG_LOOK_IDS + 8, 4, 31}, {"LookCeiling", ORDEL_CONFIG_LOOK_IDS + 12, 4, 32},
};
// Used when RoomDefs has no row or its HangLevel text is empty.
constexpr const char* CfgkDefaultHangLevel = "1500~1700";

// The columns of an LLDefs row beside `type`, in row order: kind 8 double, 4
// int32, 20 id; offsets within the row.
struct CfgLongColumn {
  std::string name;
  int offset;
  int kind;
  double by_default;
};
// Built once, at the first call. The order of the list fixes the order of the parameters in the
// LLDefs update; by_default is applied to the double columns, while integers fall back to 0.
const std::vector<CfgLongColumn>& cfg_long_columns() {
  static const std::vector<CfgLongColumn> columns = [] {
    std::vector<CfgLongColumn> c = {{"llid", ORDEL_LONG_LLID, 20, 0},
                                 {"acoverid", ORDEL_LONG_ACOVER, 4, 0},
                                 {"hfromfloor", ORDEL_LONG_HFROMFLOOR, 8, 0},
                                 {"mtid", ORDEL_LONG_MTID, 20, 0}};
    for (int i = 0; i < 4; ++i)
      c.push_back({"d" + std::to_string(i + 1), ORDEL_LONG_DIMS + 8 * i, 8, i == 0 ? 4000.0 : i == 1 ? 600.0 : 0.0});
    for (int i = 0; i < 4; ++i) c.push_back({"cut" + std::to_string(i + 1), ORDEL_LONG_CUTS + 4 * i, 4, 0});
    // Four parameters for each of four cuts: i = 6 gives 6 / 4 + 1 = 2 and 6 % 4 + 1 = 3, so
    // column "p23" lies 48 bytes into the block.
    for (int i = 0; i < 16; ++i)
      c.push_back({"p" + std::to_string(i / 4 + 1) + std::to_string(i % 4 + 1), ORDEL_LONG_CUT_PARS + 8 * i, 8, 0});
    // n runs on across both loops, so the ids lie edge after edge: "a2mill" is number 4, after
    // a1mt, a1mill, a1t and a2mt.
    int n = 0;
    for (int edge = 1; edge <= 4; ++edge)
      for (const char* part : {"mt", "mill", "t"})
        c.push_back({"a" + std::to_string(edge) + part, ORDEL_LONG_EDGE_IDS + ORDEL_CONFIG_ID_SIZE * n++, 20, 0});
    n = 0;
    for (const char* side : {"D", "C", "E", "B"})
      c.push_back({std::string("s") + side + "c", ORDEL_LONG_SIDE_VALUES + 8 * n++, 8, 0});
    // Counted from 0 again for another block. The sides go D, C, E, B and the parts mill, t, mt,
    // so "sEt" is id number 7.
    n = 0;
    for (const char* side : {"D", "C", "E", "B"})
      for (const char* part : {"mill", "t", "mt"})
        c.push_back({std::string("s") + side + part, ORDEL_LONG_SIDE_IDS + ORDEL_CONFIG_ID_SIZE * n++, 20, 0});
    return c;
  }();
  return columns;
}

// The group is worked out from the type and not stored in LLDefs: types 0 to 2 give 1, type 7
// gives 4 and the others give 2.
int cfg_long_group(int type) {
  if (type <= 2) return 1;
  return type == 7 ? 4 : 2;
}

// One LLDefs row of the current record into row bytes.
void cfg_read_long_row(CADORecordset* rs, std::uint8_t* row, int type) {
  std::memset(row, 0, ORDEL_CONFIG_LONG_ROW_SIZE);
  cfg_put_u(row + ORDEL_LONG_TYPE, static_cast<std::uint32_t>(type), 4);
  cfg_put_u(row + ORDEL_LONG_GROUP, static_cast<std::uint32_t>(cfg_long_group(type)), 4);
  for (const CfgLongColumn& c : cfg_long_columns()) {
    if (c.kind == 8) {
      double v = 0;
      rs_get_double_or(rs, c.name.c_str(), &v, c.by_default);
      cfg_put_f64(row + c.offset, v);
    } else if (c.kind == 4) {
      std::int32_t v = 0;
      rs_get_int_or_zero(rs, c.name.c_str(), &v);
      cfg_put_u(row + c.offset, static_cast<std::uint32_t>(v), 4);
    } else {
      GUID g{};
      guid_from_text(&g, rs_field_text(rs, c.name.c_str()).c_str());
      cfg_put_guid(row + c.offset, g);
    }
  }
}

// An id column's value: its braced text, or null for the null id.
DB_VALUE cfg_id_value(const std::uint8_t* at, char* text) {
  const GUID g = cfg_get_guid(at);
  if (g == GUID{}) return DB_VALUE(nullptr);
  guid_to_text(text, &g);
  return DB_VALUE(static_cast<const char*>(text));
}

// A failed query and an empty table both answer false; the recordset is closed again for the next
// query.
bool cfg_has_rows(CADORecordset* rs, CADODataBase* db, const char* query) {
  if (!db_open_rows(rs, db, query, {})) return false;
  const bool any = !rs->IsEOF();
  rs->Close();
  return any;
}

bool cfg_write_tables(CADODataBase* db, CADORecordset* rs, const std::uint8_t* r) {
  // Both tables need a row beforehand, because an UPDATE that matches no row succeeds without
  // storing anything.
  if (!cfg_has_rows(rs, db, "SELECT * FROM CommonDefs") || !cfg_has_rows(rs, db, "SELECT * FROM RoomDefs")) return false;
  const std::string root = cfg_get_text(r + ORDEL_CONFIG_ROOT_PATH);
  const std::string model = cfg_get_text(r + ORDEL_CONFIG_MODEL_PATH);
  if (!db_execute(db, "UPDATE CommonDefs SET RootPath = ?, ModelPath = ?", {root.c_str(), model.c_str()})) return false;

  std::string room = "UPDATE RoomDefs SET ";
  std::vector<DB_VALUE> values;
  // Each turn adds one question mark and one value, and the two must stay in step because
  // parameters are bound by position. A two-byte field goes through int16 to keep its sign: FF FF
  // is stored as -1, not 65535.
  for (const CfgRoomColumn& c : CfgkRoomColumns) {
    room += std::string("[") + c.name + "] = ?, ";
    if (c.kind == 8) values.emplace_back(cfg_get_f64(r + c.offset));
    else if (c.kind == 2) values.emplace_back(static_cast<std::int32_t>(static_cast<std::int16_t>(cfg_get_u(r + c.offset, 2))));
    else values.emplace_back(static_cast<std::int32_t>(cfg_get_u(r + c.offset, 4)));
  }
  const std::string levels = cfg_get_text(r + ORDEL_CONFIG_HANG_LEVEL);
  room += "HangLevel = ?";
  values.emplace_back(levels.c_str());
  if (!db_execute(db, room.c_str(), values)) return false;

  // Only types that already have a row are updated; none is inserted. The types are gathered first
  // and the recordset closed, so no rows are open on LLDefs while it is being changed.
  if (!db_open_rows(rs, db, "SELECT [type] FROM LLDefs ORDER BY [type] ASC", {})) return false;
  std::vector<std::int32_t> types;
  for (; !rs->IsEOF(); rs->MoveNext()) {
    std::int32_t type = -1;
    rs_get_int_or(rs, "type", &type, -1);
    // The record has room for types 0 to 9 only; another number would address bytes outside its
    // rows.
    if (type >= 0 && type <= 9) types.push_back(type);
  }
  rs->Close();
  std::string update = "UPDATE LLDefs SET ";
  // Bracketed: some names are words of the statement language ("sEt").
  for (const CfgLongColumn& c : cfg_long_columns()) update += "[" + c.name + "] = ?, ";
  // Drops the comma and space left after the last column.
  update.resize(update.size() - 2);
  update += " WHERE [type] = ?";
  // One text buffer for each column, sized before any pointer into it is taken, so it never moves
  // while values refer to it. k also advances for columns that are not ids, which keeps the slots
  // apart.
  std::vector<char> texts(cfg_long_columns().size() * (GUID_TEXT_LENGTH + 1));
  for (std::int32_t type : types) {
    const std::uint8_t* row = r + ORDEL_CONFIG_LONG_ROWS + ORDEL_CONFIG_LONG_ROW_SIZE * type;
    std::vector<DB_VALUE> v;
    std::size_t k = 0;
    for (const CfgLongColumn& c : cfg_long_columns()) {
      char* text = texts.data() + (GUID_TEXT_LENGTH + 1) * k++;
      if (c.kind == 8) v.emplace_back(cfg_get_f64(row + c.offset));
      else if (c.kind == 4) v.emplace_back(static_cast<std::int32_t>(cfg_get_u(row + c.offset, 4)));
      else v.push_back(cfg_id_value(row + c.offset, text));
    }
    // The type comes last because its question mark stands in the WHERE clause.
    v.emplace_back(type);
    if (!db_execute(db, update.c_str(), v)) return false;
  }
  return true;
}

}  // namespace

// Fills the caller's record section by section. A query that fails answers 0 but leaves the
// sections read before it in place, so the record counts as complete only when the result is 1.
int ReadConfiguration(void* record) {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!record || !db || !rs) return 0;
  auto* r = static_cast<std::uint8_t*>(record);

  if (!db_open_rows(rs, db, "SELECT * FROM CommonDefs", {})) return 0;
  // Without a CommonDefs row both paths keep what the caller had in the record.
  if (!rs->IsEOF()) {
    cfg_put_text(r + ORDEL_CONFIG_ROOT_PATH, rs_field_text(rs, "RootPath"));
    cfg_put_text(r + ORDEL_CONFIG_MODEL_PATH, rs_field_text(rs, "ModelPath"));
  }
  rs->Close();

  if (!db_open_rows(rs, db, "SELECT * FROM RoomDefs", {})) return 0;
  // Clears everything from the room block up to the long rows, so bytes that no column covers are
  // zero.
  std::memset(r + ORDEL_CONFIG_ROOM, 0, ORDEL_CONFIG_LONG_ROWS - ORDEL_CONFIG_ROOM);
  const bool room = !rs->IsEOF();
  for (const CfgRoomColumn& c : CfgkRoomColumns) {
    if (c.kind == 8) {
      double v = c.by_default;
      if (room) rs_get_double_or(rs, c.name, &v, c.by_default);
      cfg_put_f64(r + c.offset, v);
    } else {
      // v goes in as the fallback as well as the target, so a row without a usable value keeps the
      // default, such as 6 for HideType.
      std::int32_t v = static_cast<std::int32_t>(c.by_default);
      if (room) rs_get_int_or(rs, c.name, &v, v);
      cfg_put_u(r + c.offset, static_cast<std::uint32_t>(v), c.kind);
    }
  }
  const std::string levels = room ? rs_field_text(rs, "HangLevel") : std::string();
  cfg_put_text(r + ORDEL_CONFIG_HANG_LEVEL, levels.empty() ? CfgkDefaultHangLevel : levels);
  rs->Close();

  if (!db_open_rows(rs, db, "SELECT * FROM LLDefs ORDER BY [type] ASC", {})) return 0;
  // Types without a row in LLDefs stay all zero, their type and group fields included.
  std::memset(r + ORDEL_CONFIG_LONG_ROWS, 0, 10 * ORDEL_CONFIG_LONG_ROW_SIZE);
  for (; !rs->IsEOF(); rs->MoveNext()) {
    std::int32_t type = -1;
    rs_get_int_or(rs, "type", &type, -1);
    if (type < 0 || type > 9) continue;
    // The type picks the slot, not the position in the result: type 3 goes to the fourth row even
    // if types 0 to 2 are absent. Of two rows with one type the later wins, since the slot is
    // cleared before it is filled.
    cfg_read_long_row(rs, r + ORDEL_CONFIG_LONG_ROWS + ORDEL_CONFIG_LONG_ROW_SIZE * type, type);
  }
  rs->Close();
  return 1;
}

// The three tables are stored together or not at all: a failure in cfg_write_tables rolls back
// what was already updated, and a failed commit shows in the result.
int WriteConfiguration(void* record) {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!record || !db || !rs) return 0;
  int level = 0;
  if (!db_trans_begin(db, &level, rs)) return 0;
  if (cfg_write_tables(db, rs, static_cast<const std::uint8_t*>(record))) return db_trans_commit(db, &level, rs);
  db_trans_rollback(db, &level, rs);
  return 0;
}

// Frees the opening defaults along with the standard tables, so a caller that still needs the
// defaults has to read or build them again.
void FreeStdOpeningTables() {
  for (int i = 0; i < STD_OPENING_KINDS; ++i) {
    WallOpeningFree(&furn_opening_defaults[i]);
    mem_free_null(&furn_std_openings.rows[i]);
    furn_std_openings.count[i] = 0;
  }
}

// Forgets the rows without releasing them; FreeStdOpeningTables is the function that gives the
// memory back.
void ResetStdOpeningTables() { furn_std_openings = STD_OPENING_TABLES{}; }

// All five tables are loaded or none: a failed query or number frees those already read. The order
// of kTables must match kOpeningKinds, since index i means the same kind in both.
int ReadStdOpenings() {
  static constexpr const char* kTables[STD_OPENING_KINDS] = {"StdWindow", "StdDoor", "StdBay", "StdLug", "StdColumn"};
  FreeStdOpeningTables();
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!db || !rs) return 0;
  rs->Close();
  for (int i = 0; i < STD_OPENING_KINDS; ++i) {
    const std::string query = std::string("SELECT * FROM [") + kTables[i] + "]";
    if (!db_open_rows(rs, db, query.c_str(), {})) {
      FreeStdOpeningTables();
      return 0;
    }
    std::vector<STD_OPENING> rows;
    bool ok = true;
    for (; ok && !rs->IsEOF(); rs->MoveNext()) {
      STD_OPENING row{};
      const std::string name = rs_field_text(rs, "Name");
      // The row starts zeroed and one byte is held back, so a long name is cut and still ends in a
      // zero.
      std::memcpy(row.name, name.data(), std::min<std::size_t>(name.size(), sizeof row.name - 1));
      ok = rs_get_double_or_zero(rs, "Width", &row.width) && rs_get_double_or_zero(rs, "Height", &row.height) &&
           rs_get_double_or_zero(rs, "SnapH", &row.snap_height);
      rows.push_back(row);
    }
    rs->Close();
    if (!ok) {
      FreeStdOpeningTables();
      return 0;
    }
    // FreeStdOpeningTables has already left this kind with no rows and a count of 0.
    if (rows.empty()) continue;
    const auto bytes = static_cast<std::int32_t>(rows.size() * sizeof(STD_OPENING));
    furn_std_openings.rows[i] = static_cast<STD_OPENING*>(mem_dup(rows.data(), bytes));
    furn_std_openings.count[i] = static_cast<std::int32_t>(rows.size());
  }
  return 1;
}


namespace {

// The position is the number stored in the database: 0 is the window, 1 the door and 4 the column.
constexpr int kOpeningKinds[STD_OPENING_KINDS] = {RK_WINDOW, RK_DOOR, RK_BAY, RK_LUG, RK_COLUMN};
constexpr const char* kOpeningTable = "WDefs";
constexpr int kTextOpeningColumns = 29337;  // index, width, height, depth, elevation, path, kind name
constexpr int kTextKindNames = 29104;
constexpr int kTextRecordMove = 13969;  // 0 no first, 1 no next, 2 the table, 3 add, 4 update
constexpr int kTextColumn = 13937;

// The entry is freed before it is zeroed, because clearing it first would lose the pointers to
// whatever it owns.
void cfg_opening_reset(int i) {
  WallOpeningFree(&furn_opening_defaults[i]);
  std::memset(&furn_opening_defaults[i], 0, sizeof furn_opening_defaults[i]);
  furn_opening_defaults[i].kind = kOpeningKinds[i];
}

std::string cfg_column(int item) { return txt_res_field(kTextOpeningColumns, item); }

// Text field 2 serves as the format and receives the table name as its one string argument, so a
// changed text must keep exactly that placeholder.
void cfg_say_move(int item) {
  const std::string what = txt_res_field(kTextRecordMove, item);
  char table[MSG_TEXT_MAX + 1];
  std::snprintf(table, sizeof table, txt_res_field(kTextRecordMove, 2), kOpeningTable);
  msg_show(13001, (what + " " + table).c_str(), 0);
}

void cfg_say_column(const std::string& column) {
  char text[MSG_TEXT_MAX + 1];
  std::snprintf(text, sizeof text, txt_load(kTextColumn), kOpeningTable, column.c_str());
  msg_show(13001, text, 0);
}

// One WDefs record into its entry; false (reported) when a column is missing.
bool cfg_read_opening(CADORecordset* rs, int i) {
  WALL_OPENING& e = furn_opening_defaults[i];
  // Listed in the order of the column texts: item 3 names the depth column and fills fields[2].
  // The database column names come from the program's texts, so the two have to agree.
  double* fields[] = {&e.width, &e.height, &e.depth, &e.elevation};
  for (int item = 1; item <= 4; ++item) {
    const std::string column = cfg_column(item);
    if (!rs_find_field(rs, column.c_str(), nullptr) || !rs_get_double_or_zero(rs, column.c_str(), fields[item - 1])) {
      cfg_say_column(column);
      return false;
    }
  }
  const std::string column = cfg_column(5);
  if (!rs_find_field(rs, column.c_str(), nullptr)) {
    cfg_say_column(column);
    return false;
  }
  std::string path = rs_field_text(rs, column.c_str());
  // The cut comes before the file test, so an overlong path is tested in its shortened form. A
  // path whose file does not exist is stored as empty and is no error.
  if (path.size() > 255) path.resize(255);
  if (!path.empty() && !file_exists(path.c_str(), 0)) path.clear();
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.name, path.data(), path.size());
  return true;
}

}  // namespace

// Replaces all five entries, so no half-read set from the database remains. A window gets 1000 by
// 900 with depth 200 and elevation 800; the other kinds start at elevation 0.
void OpeningDefaultsBuiltIn() {
  struct Size {
    double width, height, depth, elevation;
  };
  constexpr Size kSizes[STD_OPENING_KINDS] = {
      {1000, 900, 200, 800}, {900, 1900, 200, 0}, {300, 1900, 200, 0}, {300, 1900, 200, 0}, {300, 1900, 200, 0}};
  for (int i = 0; i < STD_OPENING_KINDS; ++i) {
    cfg_opening_reset(i);
    furn_opening_defaults[i].width = kSizes[i].width;
    furn_opening_defaults[i].height = kSizes[i].height;
    furn_opening_defaults[i].depth = kSizes[i].depth;
    furn_opening_defaults[i].elevation = kSizes[i].elevation;
  }
}

// Any failure, even a missing connection, ends with the built-in sizes. The entries are therefore
// usable after a 0 too; the result only tells where they came from.
int ReadOpeningDefaults() {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  const std::string query = std::string("SELECT * FROM ") + kOpeningTable;
  bool ok = db && rs && db_open_rows(rs, db, query.c_str(), {}) && !rs->IsEOF();
  if (!ok) msg_show(5861, query.c_str(), 0);
  for (int n = 0; ok && n < STD_OPENING_KINDS && !rs->IsEOF(); ++n) {
    std::int32_t index = -1;
    if (!rs_find_field(rs, "Type", nullptr)) {
      ok = false;
      break;
    }
    rs_get_int_or_zero(rs, "Type", &index);
    // Keeps the index inside the array: a stored 7 becomes 4 and -3 becomes 0. When two records
    // land on one index, the later replaces the earlier.
    index = std::clamp(index, 0, STD_OPENING_KINDS - 1);
    cfg_opening_reset(index);
    if (!cfg_read_opening(rs, index)) {
      ok = false;
      break;
    }
    if (!rs->MoveNext()) {
      cfg_say_move(1);
      ok = false;
    }
  }
  if (rs) rs->Close();
  if (!ok) OpeningDefaultsBuiltIn();
  return ok ? 1 : 0;
}

// Replaces the whole table: the delete and the five inserts share one transaction, so a failed
// insert brings the old records back.
int WriteOpeningDefaults() {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!db || !rs) return 0;
  int level = 0;
  if (!db_trans_begin(db, &level, rs)) return 0;
  const std::string remove = std::string("DELETE FROM ") + kOpeningTable;
  if (!db_execute(db, remove.c_str(), {})) {
    msg_show(5861, remove.c_str(), 0);
    db_trans_rollback(db, &level, rs);
    return 0;
  }
  std::string insert = std::string("INSERT INTO ") + kOpeningTable + " (";
  // Lists seven columns, items 0 to 6, and after the last one closes the list and adds seven
  // question marks. The values below must follow the same order, from index to kind name.
  for (int item = 0; item <= 6; ++item) insert += "[" + cfg_column(item) + "]" + (item < 6 ? ", " : ") VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (int i = 0; i < STD_OPENING_KINDS; ++i) {
    const WALL_OPENING& e = furn_opening_defaults[i];
    // The kind names start at item 1, so kind 0 takes item 1.
    const std::string kind_name = txt_res_field(kTextKindNames, i + 1);
    if (!db_execute(db, insert.c_str(),
                    {i, e.width, e.height, e.depth, e.elevation, e.name, kind_name.c_str()})) {
      cfg_say_move(3);
      db_trans_rollback(db, &level, rs);
      return 0;
    }
  }
  return db_trans_commit(db, &level, rs);
}

ROOM_SEAMS room_seams{};

namespace {

constexpr const char* kGroupTable = "J7_GRP";
constexpr int kTextMaterialList = 29339;  // 0 the table, 1 its column

// For items not yet handed to a tree; once LoadGroupTree has copied them, their texts belong to
// the tree and must not be freed here.
void cfg_free_items(std::vector<GROUP_ITEM>& items) {
  for (GROUP_ITEM& g : items) {
    mem_free_null(&g.path);
    mem_free_null(&g.name);
  }
  items.clear();
}

// The connection and the table name for the group tree; false (reported)
// when the table or file is missing.
bool cfg_group_source(const char* table, std::string* connection, std::string* name) {
  const std::string prefix = txt_load(13707);
  if (furn_module_state.furn_catalogue_db) {
    // The table lives in the defaults database the options connection holds.
    CADODataBase* db = furn_options_db();
    CADORecordset* rs = furn_options_rs();
    if (!db || !rs) return false;
    std::string defaults;
    variant_to_text(defaults, db->GetConnectionString());
    // The condition is never true, so no row is fetched, but the query still fails when the table
    // does not exist.
    const std::string probe = std::string("SELECT * FROM [") + table + "] WHERE 1 = 0";
    const bool there = db_open_rows(rs, db, probe.c_str(), {});
    rs->Close();
    if (!there) {
      msg_file_missing(4, ConnectionDataSource(defaults).c_str(), table);
      return false;
    }
    *connection = defaults;
    *name = table;
    return true;
  }
  std::string folder;
  std::string bare = table;
  // A table given with a folder is split: "lib/J7_GRP" gives folder "lib/" and name "J7_GRP", and
  // the file looked for is "lib/J7_GRP.dbf". The connection then names the folder and the query
  // the bare table.
  const std::size_t cut = bare.find_last_of("/\\");
  if (cut != std::string::npos) {
    folder = bare.substr(0, cut + 1);
    bare = bare.substr(cut + 1);
  } else {
    folder = plat::utf8_to_cp1251(catmem_data_folder());
  }
  const std::string file = folder + bare + ".dbf";
  if (!file_exists(file.c_str(), 0)) {
    char text[MSG_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, txt_res_field(13963, 9), file.c_str());
    msg_show(13001, text, 0);
    return false;
  }
  *connection = prefix + folder + txt_load(13708);
  *name = bare;
  return true;
}

}  // namespace

// Reads count and items, so the tree must be zeroed or loaded before the first call. Afterwards it
// is empty and can be loaded again.
void FreeGroupTree(GROUP_TREE* tree) {
  for (std::int16_t i = 0; i < tree->count; ++i) {
    mem_free_null(&tree->items[i].path);
    mem_free_null(&tree->items[i].name);
  }
  mem_free_null(&tree->items);
  tree->count = 0;
}

// The old tree is freed at once, so after a 0 the caller holds an empty tree, not the previous
// one. A null or empty name means J7_GRP, and a table without rows counts as a failure.
int LoadGroupTree(GROUP_TREE* tree, const char* table) {
  FreeGroupTree(tree);
  if (!table || !*table) table = kGroupTable;
  std::string connection, name;
  if (!cfg_group_source(table, &connection, &name)) return 0;
  if (!dbb.NewADO_Database || !dbb.NewADO_Recordset) return 0;
  plat::Owned<CADODataBase> db(dbb.NewADO_Database());
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!db || !rs) return 0;
  db->SetShowErrors(0);
  rs->SetShowErrors(0);
  if (!db->Open(connection.c_str(), "", "")) return 0;
  // ADO accepts the cursor location only while the recordset is closed, so it is set before the
  // query.
  rs->SetCursorLocation(ado::adUseServer);
  const std::string query = "SELECT * FROM [" + name + "]";
  if (!db_open_rows(rs.get(), db.get(), query.c_str(), {}) || rs->IsEOF()) return 0;
  std::vector<GROUP_ITEM> items;
  for (; !rs->IsEOF(); rs->MoveNext()) {
    double id = 0, parent = 0;
    if (!rs_find_field(rs.get(), "GRID", nullptr) || !rs_find_field(rs.get(), "PARENTID", nullptr) ||
        !rs_find_field(rs.get(), "NAME", nullptr) || !rs_find_field(rs.get(), "PATH", nullptr) ||
        !rs_get_double_or_zero(rs.get(), "GRID", &id) || !rs_get_double_or_zero(rs.get(), "PARENTID", &parent)) {
      cfg_free_items(items);
      return 0;
    }
    GROUP_ITEM g{};
    // The numbers are read as doubles and narrowed to 16 bits; only ids from -32768 to 32767 keep
    // their value.
    g.id = static_cast<std::int16_t>(static_cast<std::int32_t>(id));
    g.parent = static_cast<std::int16_t>(static_cast<std::int32_t>(parent));
    g.path = text_dup(rs_field_text(rs.get(), "PATH").c_str(), 0);
    g.name = text_dup(rs_field_text(rs.get(), "NAME").c_str(), 0);
    items.push_back(g);
    if (items.size() >= 32767) break;  // the count is 16-bit
  }
  rs->Close();
  // Copies the entries with their path and name pointers, so the tree now owns those texts and the
  // vector merely goes out of scope. There is at least one item here, as an empty result returned
  // earlier.
  tree->items = static_cast<GROUP_ITEM*>(mem_dup(items.data(), static_cast<std::int32_t>(items.size() * sizeof(GROUP_ITEM))));
  tree->count = static_cast<std::int16_t>(items.size());
  return 1;
}

int material_list_announced = 0;

// Only notes that the list is wanted; the paths are read later, when the binding calls
// ReadMaterialLibraryList.
int MaterialListHook(void*) {
  material_list_announced = 1;
  return 1;
}

int ReadMaterialLibraryList() {
  if (!material_list_announced) return 0;
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  const std::string table = txt_res_field(kTextMaterialList, 0);
  const std::string column = txt_res_field(kTextMaterialList, 1);
  const std::string query = "SELECT * FROM [" + table + "]";
  if (!db || !rs || !db_open_rows(rs, db, query.c_str(), {})) return 0;
  // The column is looked for only when there is a record. If it is missing, a message is shown and
  // the result is still 1, so 1 does not mean that paths were added.
  if (!rs->IsEOF() && !rs_find_field(rs, column.c_str(), nullptr)) {
    char text[MSG_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, txt_load(13937), table.c_str(), column.c_str());
    msg_show(13001, text, 0);
  } else {
    for (; !rs->IsEOF(); rs->MoveNext()) {
      const std::string path = rs_field_text(rs, column.c_str());
      if (room_seams.mat_lib_manager_add && !path.empty()) room_seams.mat_lib_manager_add(path.c_str());
    }
  }
  rs->Close();
  return 1;
}

// list is an array of count text pointers. A count of 0 is valid, even with a null list, and
// empties the table; a null entry is stored as an empty text, which ReadMaterialLibraryList skips.
int WriteMaterialLibraryList(int count, void* list) {
  CADODataBase* db = furn_options_db();
  CADORecordset* rs = furn_options_rs();
  if (!db || !rs || count < 0 || (count > 0 && !list)) return 0;
  const std::string table = txt_res_field(kTextMaterialList, 0);
  const std::string column = txt_res_field(kTextMaterialList, 1);
  int level = 0;
  if (!db_trans_begin(db, &level, rs)) return 0;
  const std::string remove = "DELETE FROM [" + table + "]";
  if (!db_execute(db, remove.c_str(), {})) {
    msg_show(5861, remove.c_str(), 0);
    db_trans_rollback(db, &level, rs);
    return 0;
  }
  const std::string insert = "INSERT INTO [" + table + "] ([" + column + "]) VALUES (?)";
  const auto* paths = static_cast<const char* const*>(list);
  for (int i = 0; i < count; ++i) {
    if (!db_execute(db, insert.c_str(), {paths[i] ? paths[i] : ""})) {
      char text[MSG_TEXT_MAX + 1];
      std::snprintf(text, sizeof text, txt_load(13937), table.c_str(), column.c_str());
      msg_show(13001, text, 0);
      db_trans_rollback(db, &level, rs);
      return 0;
    }
  }
  return db_trans_commit(db, &level, rs);
}
