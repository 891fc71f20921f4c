// Table definitions on SQLite: a table as the catalogue sees it (columns,
// indexes, keys), read from the schema and the keys' metadata table, and the
// changes that write it (creation, ALTER where SQLite can, else one rebuild).
// Names are Windows-1251 here and UTF-8 in the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/dbaccess/engine/connection.h"

namespace dbx::cat {

struct ColumnDef {
  std::string name;
  int type = 202;  // adVarWChar
  long size = 0;   // texts: characters (0: 255); binaries: bytes
  bool nullable = false;
  bool autoincrement = false;
  std::string default_sql;  // the DEFAULT clause's expression, empty for none
  int precision = 18;       // decimals
  int scale = 0;
  std::string source;  // in a rebuild: the old column whose values it takes (empty: none)
  // Required, but added to a table that had rows, which keep their Null there
  // (as Jet keeps them): triggers refuse a Null written from then on, where
  // NOT NULL would refuse the old rows too.
  bool nulls_kept = false;
};

struct IndexDef {
  std::string name;  // as shown (the stored name is jet_index_name(table, name))
  std::vector<std::string> columns;
  std::vector<bool> descending;
  bool primary = false;
  bool unique = false;
  bool constraint = false;  // made by a UNIQUE constraint of the table (a rebuild makes it an index)
};

struct KeyDef {
  std::string name;
  int type = 2;  // kKeyForeign
  std::vector<std::string> columns;
  std::vector<std::string> related_columns;
  std::string related_table;
  int delete_rule = 0;
  int update_rule = 0;
};

// The index that a primary or unique key stands for, and the key of that type
// (kKeyPrimary or kKeyUnique) that an index stands for.
IndexDef index_of_key(const KeyDef& key);
KeyDef key_of_index(const IndexDef& index, int type);

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  // The primary key is both the index with `primary` and the key of kKeyPrimary;
  // unique keys are unique indexes too.
  std::vector<IndexDef> indexes;
  std::vector<KeyDef> keys;

  ColumnDef* column(std::string_view name);
  IndexDef* index(std::string_view name);
  KeyDef* key(std::string_view name);
  const IndexDef* primary() const;
};

// The metadata table of the keys' names (the primary key's, foreign keys' and
// unique keys'), with columns table_name, kind ('P', 'F' or 'U'), name, columns.
std::string keys_table_name();

// The primary key's name when none was given.
constexpr const char* kDefaultPrimaryKeyName = "PrimaryKey";

// Names in the catalogue's order: without regard to case, Cyrillic included.
bool name_less(std::string_view a, std::string_view b);

// The tables of the database as stored (Windows-1251), in name order, without
// the metadata tables; with `system`, SQLite's own tables too.
std::vector<std::string> stored_tables(Connection& connection, bool system);
bool is_metadata_table(std::string_view name);
// The table's name as stored, found without regard to case.
std::optional<std::string> find_stored_table(Connection& connection, std::string_view name);

// A table without fields keeps this one column, which no definition shows; it
// goes when the first field is added.
constexpr const char* kNoFieldsColumn = "MSysDbxNoFields";

// The definition of a table or a linked table (its columns only);
// kErrItemNotFound when there is neither.
TableDef read_table(Connection& connection, std::string_view name);
// The same for a stored table, which the functions below change; a linked
// table raises kErrIllegalOperation.
TableDef read_stored_table(Connection& connection, std::string_view name);

// The declared type of a column (a Jet type name); kErrInvalidArgument for an
// ADO type without one.
std::string declared_type(const ColumnDef& column);

// Creates a table (its columns, indexes and keys). kErrObjectInCollection when
// the name is taken.
void create_table(Connection& connection, const TableDef& table);
void drop_table(Connection& connection, std::string_view name);
void rename_table(Connection& connection, std::string_view name, std::string_view new_name);

// Notes kept beside a table and its columns (a table's "hidden in Access"
// flag, a column's description); names Windows-1251, looked up as the
// catalogue looks them up. An empty value removes a note; a missing one reads "".
std::string read_note(Connection& connection, std::string_view table, std::string_view column, std::string_view what);
void write_note(Connection& connection, std::string_view table, std::string_view column, std::string_view what,
                std::string_view value);
// Several notes of one table as one change, in the order given.
struct Note {
  std::string column, what, value;
};
void write_notes(Connection& connection, std::string_view table, const std::vector<Note>& notes);

// Column changes: ALTER where SQLite makes them, else a rebuild. A required
// column added to a table with rows keeps Null in those rows (nulls_kept).
void add_column(Connection& connection, std::string_view table, const ColumnDef& column);
void drop_column(Connection& connection, std::string_view table, std::string_view column);
void rename_column(Connection& connection, std::string_view table, std::string_view column, std::string_view new_name);
// Any other change of a column: a rebuild with the new definition.
void change_column(Connection& connection, std::string_view table, std::string_view column, const ColumnDef& changed);

// Indexes and keys: a primary key or a foreign key rebuilds the table.
void add_index(Connection& connection, std::string_view table, const IndexDef& index);
void drop_index(Connection& connection, std::string_view table, std::string_view index);
void add_key(Connection& connection, std::string_view table, const KeyDef& key);
void drop_key(Connection& connection, std::string_view table, std::string_view key);
// ALTER TABLE's ADD CONSTRAINT ... FOREIGN KEY and DROP CONSTRAINT (names
// UTF-8, as the translator read them): add_key and drop_key. The key is
// refused, the table left as it was, when rows of the table break it
// (kDbIntegrityViolation).
void change_constraint(Connection& connection, const JetConstraintChange& change);

// Makes the table again as `def` says, in one transaction: a new table, its rows
// copied (each column from its `source`), the old one dropped, the new renamed,
// indexes and triggers made again, the counter going on from where it was,
// foreign keys checked. The table stays as it was on any failure;
// kErrInTransaction while a transaction is open.
void rebuild_table(Connection& connection, std::string_view name, const TableDef& def);

}  // namespace dbx::cat
