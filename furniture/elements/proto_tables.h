// The project's prototype tables: every numbered furniture object given as
// an instance of a prototype (library name, prototype id, parameter pairs).
// Panels and profiles become instances of the catalogue's four standard
// prototypes (the catalogue path's ".ptt" and ".ptp" tables); objects built
// from a prototype library give the pairs of their "$ProtoInfo". Two dBase
// tables are written from them: "POutTbl.dbf" (one row per parameter, a
// header row per object) and the project's ".dns" table (objects of equal
// parameters share one ObjID and one pair list).
//
// Results are 1 or 0; a table that could not be written completely is
// deleted after the record file's message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/rcd.h"

struct ENT_HEADER;

constexpr std::int32_t PROTO_TABLES_COMMAND = 7079;
constexpr int PROTO_LIBNAME_SIZE = 11;  // a library name of at most 10 characters

struct ProtoPair {
  std::int32_t id = 0;
  double value = 0;
};
using ProtoPairList = std::vector<ProtoPair>;

// One collected object; shared is set when it uses the pairs of an earlier
// item (its object id is then that item's).
struct ProtoInstance {
  std::string library;
  std::int32_t proto_id = 0;
  std::int32_t object_id = 0;
  std::int32_t top = 0;
  std::int16_t position = 0;
  bool shared = false;
  ProtoPairList pairs;
};

// The catalogue's standard prototype tables, opened once per run.
struct ProtoStdTables {
  RCD ptp{};
  bool open = false;
  int state = -1;  // -1 not opened yet, else a PROTO_STD_* result
  std::string library;
  std::int32_t ids[4] = {};  // flat panel, bent panel, straight profile, arc profile
  ProtoStdTables() = default;
  ~ProtoStdTables();
  ProtoStdTables(const ProtoStdTables&) = delete;
  ProtoStdTables& operator=(const ProtoStdTables&) = delete;
};

enum : int {
  PROTO_STD_OK = 0,
  PROTO_STD_NO_CATALOGUE,  // no catalogue path
  PROTO_STD_NO_PTP,        // the ".ptp" table is missing
  PROTO_STD_PTP_FAILS,     // it does not open
  PROTO_STD_PTP_EMPTY,
  PROTO_STD_PTT_FAILS,     // ".ptt" missing, not opening or without a standard prototype
};

// The items of a ".dns" run and the standard tables they were found with.
struct ProtoInstances {
  std::vector<ProtoInstance> items;
  ProtoStdTables tables;
};

// Opens the standard tables of the catalogue (once: later calls give the
// first result). A missing standard prototype is reported naming it.
int ProtoOpenStdTables(ProtoStdTables* tables);

// The "PARID" of the parameter of that prototype in the ".ptp" table; 0 when none.
std::int32_t ProtoParamId(const char* name, RCD* ptp, std::int32_t proto_id);
// Appends the object's item (objects that do not qualify are skipped with 1);
// 0 when the standard tables are missing altogether, which ends the walk.
int CollectProtoInstance(ProtoPairList* buffer, ENT_HEADER* object, ProtoInstances* items, int with_articles);
// The ".dns" table of all objects (all 1) or the selection; no items: 1 and no file.
int WriteProtoInstanceTable(int all_objects, int with_articles, const char* path);
// The POutTbl table of all objects or the selection.
int WritePOutTbl(const char* path, int with_articles, int all_objects);

struct ProtoOutRow {
  double npor = 0;
  std::string library;
  std::int32_t proto_id = 0;
  std::int32_t param_id = 0;
  double value = 0;
};
// One POutTbl record appended; 1 only when every field and the append succeed.
int WritePOutRow(const ProtoOutRow& row, RCD* table);
void FreeProtoInstances(ProtoInstances* items);

// Command 7079: the table's name asked (POutTbl by default), written beside
// the catalogue after the ids and numbers are made ready.
int CmdPOutTbl();
void proto_tables_install();
