// The room defaults tables of the defaults database, read and written through
// the module's options connection: `CommonDefs` (paths), `RoomDefs` (the
// room's sizes, looks and hanging levels) and `LLDefs` (one row per
// long-element type 0..9) into and out of the slot-3 configuration record
// (ordel/event_plugin.h gives its layout), and the standard opening tables
// `StdWindow`, `StdDoor`, `StdBay`, `StdLug`, `StdColumn`.
//
// Failure: 0 when a query fails or the connection is missing; a write runs in
// one transaction and rolls back on failure, never adding rows.
#pragma once

#include <cstdint>

#include "furniture/room/wall_record.h"

// Load and save of the configuration record (ORDEL_CONFIG_SIZE bytes). 1 when
// all three tables were processed, else 0 (rows read before stay).
int ReadConfiguration(void* record);
int WriteConfiguration(void* record);

// One standard size of an opening kind.
struct STD_OPENING {
  char name[51];  // at most 50 characters
  double width;
  double height;
  double snap_height;
};
// Index 0 window, 1 door, 2 bay, 3 lug, 4 column.
constexpr int STD_OPENING_KINDS = 5;
struct STD_OPENING_TABLES {
  std::int32_t count[STD_OPENING_KINDS];
  STD_OPENING* rows[STD_OPENING_KINDS];  // VMalloc, owned
};
extern STD_OPENING_TABLES furn_std_openings;

// The opening defaults, by the index of OpeningDefaultsIndex: 0 window, 1
// door, 2 bay, 3 lug, 4 column; each item's name is the kind's prototype
// library path.
extern WALL_OPENING furn_opening_defaults[STD_OPENING_KINDS];
// The built-in values: window 1000 x 900 x 200 at 800, door 900 x 1900 x
// 200, bay, lug and column 300 x 1900 x 200; the rest 0, names empty.
void OpeningDefaultsBuiltIn();
// `WDefs` into the opening defaults: at most five rows, each into the entry
// its "Type" column names (clamped to 0..4); a path whose file does not exist
// is stored empty. A table that cannot be read, or has no "Type" column,
// leaves the built-in values in all five entries. 1 when the rows were read.
int ReadOpeningDefaults();
// The five entries replace the rows of `WDefs`, in one transaction. 1, or 0.
int WriteOpeningDefaults();

// The object group tree: items {group id, parent id, path, name}.
struct GROUP_ITEM {
  std::int16_t id;
  std::int16_t parent;
  std::uint8_t reserved;  // 0
  char* path;             // owned (VMalloc)
  char* name;             // owned (VMalloc)
};
struct GROUP_TREE {
  GROUP_ITEM* items;  // owned (VMalloc)
  std::int16_t count;
};
// Reads the tree from the table (null: "J7_GRP"): with the catalogue
// database back end a table of the defaults database, else a dBase file, in
// the folder the name gives or the catalogue's data folder. 1, or 0 with the
// tree left empty (a missing table or file is reported).
int LoadGroupTree(GROUP_TREE* tree, const char* table);
void FreeGroupTree(GROUP_TREE* tree);

// The material library list (table and column: items 0 and 1 of text 29339),
// read only once the material library code has announced itself through core
// hook slot 44 (MaterialListHook). Each stored path goes to
// room_seams.mat_lib_manager_add. 1 when the query ran.
int ReadMaterialLibraryList();
// Core hook slot 44: the material library code announces itself; the list is
// then the module's to read, and the answer 1 tells the core to read no list
// of its own.
int MaterialListHook(void* manager);
// Set by MaterialListHook; the module's end clears it.
extern int material_list_announced;
// Core hook slot 45: the list replaces the table's rows in one transaction;
// list holds count Windows-1251 paths (const char* const*). 1, or 0.
int WriteMaterialLibraryList(int count, void* list);

// Reads the five tables anew; 0 (and all five freed) when one cannot be
// opened or read.
int ReadStdOpenings();
// Frees the five tables and the opening defaults' prototype texts.
void FreeStdOpeningTables();
// Forgets the five tables without freeing them (their rows moved elsewhere).
void ResetStdOpeningTables();
