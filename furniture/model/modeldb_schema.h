// The model database's file format: 22 tables without keys or indexes, each
// column carrying a Russian description, made through the database library's
// catalogue, table and column objects. Paths are Windows-1251.
#pragma once

#include <string>

class CADOXCatalog;
class CADOXTable;

// The tables by number, as the writer's recordsets and the version row address them.
enum ModelTable {
  MT_ACCESSORIES, MT_ATTRIBUTES, MT_BALUSTERS, MT_BANDS, MT_BOARDS, MT_BUTTS, MT_CUTS, MT_DECORATES,
  MT_ELEMS, MT_FIXES, MT_HOLES, MT_LONGS, MT_OBJECTS, MT_PANELS, MT_PARAMS, MT_PATHS, MT_PROFILES,
  MT_SERVICES, MT_SLOTS, MT_VERSION, MT_WORKS, MT_PRICE,
  MT_COUNT
};

// Adds the columns of a table to a fresh table object; stops at the first that fails.
using ModelTableCreator = bool (*)(CADOXTable* table, CADOXCatalog* catalog);

struct MODEL_TABLE_RECORD {
  int number;
  char name[21];
  int create;   // 1: made by the creation
  int replace;  // 1: an existing table of the name is dropped and made again
  ModelTableCreator creator;
  int major_version;
  int minor_version;
};

// The 22 records, in table-number order.
const MODEL_TABLE_RECORD* ModelTableList();

// 1 when the database at the path was made: only a missing file is. An
// existing file, read-only or not, gives 0 and stays as it was (adding tables
// to someone's read-only file would write into it).
int ModelDbCreate(const char* path);
// Makes (or opens) the database and the tables of the first count records;
// 1 when every record was processed.
int ModelDbCreateTables(const char* path, const MODEL_TABLE_RECORD* list, int count);
// Appends one column to a fresh table; false without catalogue or table.
bool ModelDbAddColumn(const char* name, CADOXCatalog* catalog, CADOXTable* table, int type, int size,
                      const char* description, bool nullable, bool autoIncrement);

// By table number 0..21; null or 0 for other numbers.
const char* ModelTableName(int number);
int ModelTableMajorVersion(int number);
int ModelTableMinorVersion(int number);

// Each column's name, ADO type, flags and description (UTF-8), for the tests
// and the benchmark, which check the file against it (texts Windows-1251).
struct MODEL_COLUMN_DEF {
  const char* name;
  int type;
  bool nullable;
  bool autoincrement;
  const char* description;
};
int ModelTableColumns(int number, const MODEL_COLUMN_DEF** columns);

// The connection text of the model database at the path (text 13707 and the
// path, quoted through the library where it needs it).
std::string ModelDbConnection(const char* path);
