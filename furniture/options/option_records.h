// The module's option records, kept in the option tables by group (Key1):
// 1 and 2 the room defaults, 3 the long-element command list, 5 the order-works
// plug-in, 6 the placement options, 7 the work options. Loaded when work
// starts, written back whole by the option pages; every write is one
// transaction of the options connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/params/unipar.h"

class CADODataBase;
class CUniParTable;
struct PROP_DESC;

// One long-element command: its menu id and three texts (caption first).
struct AI_ITEM {
  std::int32_t id;
  std::string text[3];
};

class LongKindList {
 public:
  static constexpr int kItems = 10, kRows = 3, kColumns = 8, kCells = kRows * kColumns;
  static const std::int32_t kCommandIds[kItems];

  void Create();
  int Load();
  void BindCommandTexts();
  int Save();
  void SetText1(int index, const char* text);
  void SetText2(int index, const char* text);
  void SetText3(int index, const char* text);
  std::string GetText1(int index) const { return text(index, 0); }
  std::string GetText2(int index) const { return text(index, 1); }
  std::string GetText3(int index) const { return text(index, 2); }
  void SetGridCell(int row, int column, const char* text);
  std::string GetGridCell(int row, int column) const;
  std::vector<std::string> CopyGrid() const;
  // At least 24 texts; fewer change nothing and give 0.
  int SetGrid(const std::vector<std::string>& cells);
  // For a command of the ten kinds: request 0 gives the flags 0xC000 in
  // *(int*)out, 2 text 2 and 4 text 3 into out (256 bytes). 1, else 0.
  int CommandText(int request, std::int32_t command_id, void* out) const;
  // Three rows a command (30): VMalloc'd, the caller frees them.
  void DescribeRows(int* count, PROP_DESC** rows) const;
  void Free();
  // The long-element kind of a menu id, -1 for none.
  static int KindOfCommand(std::int32_t command_id);

  AI_ITEM items[kItems];
  int item_count = 0;
  std::string grid[kRows][kColumns];
  int grid_count = 0;

 private:
  std::string text(int index, int which) const;
  void set(int index, int which, const char* text);
};

// The caption of a row of DescribeRows: "<text 29344 item id%3+1> '<text 29310 item id/3>'".
void LongKindRowCaption(char* out, int size, int encoded_id);

struct FA_ITEM {
  std::int32_t code;
  std::string function_name, text3, text4, text5;
  void* function;  // never resolved: the plug-in library is not loaded
};

class OrderWorksDll {
 public:
  void Create();
  void SetItemCodes(const std::int32_t* codes);  // ended by 0
  // The rows of the path and of each item. The library the rows name is not
  // loaded: no routine calls its functions.
  int Load();
  void Free();

  std::string path;
  std::vector<FA_ITEM> items;
  int item_count = 0;
  void* module = nullptr;
};

struct PlacementOptions {
  std::int32_t on = 0;
  double snap = 50.0, value2 = 250.0, width_tolerance = 8.0, value4 = 0.0, value5 = 8.0;
  void Create() { *this = PlacementOptions{}; }
  int Load();
  int Save() const;
};

// The work options: the ten default long elements (Key2 1) and the fields
// of Key2 2..4 by ParCode, numbers kept as doubles.
class WorkOptions {
 public:
  struct Field {
    std::int32_t key2, code;
    int kind;  // 0 number, 1 switch (0/1), 2 stored negative
    double fallback;
    std::int32_t* setting;  // the named setting a missing row takes, or null
  };
  static const std::vector<Field>& fields();

  void Create();
  // 0 all, 1 the long elements, 2..4 the fields of that Key2; the values of
  // ParCode 12 and 13 are set again every time.
  void Reset(int part);
  int Load();
  int Save() const;
  double Get(std::int32_t key2, std::int32_t code) const;
  void Set(std::int32_t key2, std::int32_t code, double value);
  // Ids that the catalogue does not know as long elements of their kind
  // become its default of that kind (or 0). Nothing without a catalogue.
  void ResolveLongIds();
  // The room context's ten element descriptions (id pairs): taken as they are;
  // put back with each non-null id written twice, negated.
  void TakeLongIdsFrom(const std::int32_t (*ids)[2]);
  void PutLongIdsInto(std::int32_t (*ids)[2]) const;

  std::int32_t long_ids[10] = {};
  std::vector<double> values;
};

// The room defaults: set 1 a list of pairs and the lists 1003, 1001, 1002;
// set 2 one value (code 999) and the lists 1004..1008.
struct ROOM_PARAM_ENTRY {
  std::uint8_t entry;
  std::int32_t code;
  double value;
};
struct ROOM_PARAM_LIST {
  std::int32_t id = -1;
  std::vector<ROOM_PARAM_ENTRY> entries;
};
struct ROOM_SET2 {
  std::int32_t value = 5;
  ROOM_PARAM_LIST lists[5];
  void Reset(bool with_ids = true);
  int SetValue(std::int32_t code, double v);  // code 999 only
  bool HasList(std::int32_t id) const;
  template <typename F>
  void Walk(F f) const {
    f(999, static_cast<double>(value));
  }
};
struct ROOM_DEFAULTS {
  std::vector<std::pair<std::int32_t, double>> pairs;
  ROOM_PARAM_LIST lists1[3];
  ROOM_SET2 set2;
  void Reset();
};
// The rows of the room defaults (materials as text rows by name), and back.
void RoomDefaultsToRows(const ROOM_DEFAULTS& d, std::vector<_NumUniPar>* nums, std::vector<_StrUniPar>* strs);
void RoomDefaultsFromRows(ROOM_DEFAULTS* d, const _NumUniPar* nums, int num_count, const _StrUniPar* strs,
                          int str_count);

// The array exchange of groups 1 and 2: mode 0 counts, 1 reads, 2 writes.
struct DEFS_ARRAYS_REQ {
  std::int32_t link;
  std::int32_t mode;
  std::int32_t num_count;
  std::int32_t str_count;
  _NumUniPar* nums;
  _StrUniPar* strs;
};
int DefsArraysIo(CADODataBase* db, DEFS_ARRAYS_REQ* request);

// A group of the option tables (Key2 0: all of it) read into / written from
// the table's lists, numbers or texts; the write is one transaction. 1, or 0.
int furn_options_read_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts);
int furn_options_write_group(CUniParTable* t, std::int32_t key1, std::int32_t key2, bool texts);

// The records of the work session.
struct FURN_OPTIONS {
  LongKindList long_kinds;
  OrderWorksDll order_works;
  PlacementOptions placement;
  WorkOptions work;
  // The work options were changed while the module ran: they are written when it shuts down.
  bool work_changed = false;
  bool created = false;
};
// A cell of the long-element kinds' side-name table of the session (row: the
// plate's sub-kind 0..2; columns 0..3 its sides, 4..7 its angle cuts), or its
// default while the records are not loaded.
std::string LongKindSideName(int row, int column);
// The placement options of the session (their defaults before a load).
PlacementOptions& furn_placement_options();
// The session's records, or null while they are not created.
const FURN_OPTIONS* furn_options_session();
// The same records for the options pages to change; null while not created.
FURN_OPTIONS* furn_options_session_edit();
// Creates and loads them in their order (as the catalogue binding does). 1 when every read succeeded.
int OptionRecordsLoad();
// Writes the work options when they were changed, frees the records, then
// the shared recordset and the options connection.
void OptionRecordsFree();

// The module's database objects: the options connection on the main
// database, which the defaults database shares, and its recordset; the
// catalogue link id cleared. 1 (a missing database shows later, when the
// defaults database is opened).
int ModuleDbConnect();
// The option records, then the recordset and the connection released. 1.
int ModuleDbDisconnect();
