// What a translation of one Jet statement gives, and what the translator asks
// of the database it translates for (jet_translate, translator.h). UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbx {

// The CHECK constraint that holds a text column to its size is named this prefix
// followed by the column's name; SQLite reports a violation as
// "CHECK constraint failed: jet_len_<column>" (Jet's "field too small").
constexpr const char* kJetLengthConstraintPrefix = "jet_len_";

// ALTER TABLE t ADD CONSTRAINT name FOREIGN KEY (...) REFERENCES r [(...)]
// [ON DELETE ...] [ON UPDATE ...], and ALTER TABLE t DROP CONSTRAINT name.
// SQLite changes no constraint of a table in place: the caller makes the
// change by making the table again. Names as the statement spells them.
struct JetConstraintChange {
  enum Kind { kNone, kAddForeignKey, kDrop } kind = kNone;
  std::string table, name;
  std::vector<std::string> columns;
  std::string related_table;
  std::vector<std::string> related_columns;  // none: the related table's primary key
  std::string on_delete, on_update;          // "CASCADE", "SET NULL", or "" for no action
};

struct JetTranslation {
  std::string sql;            // one SQLite statement (none for a constraint change)
  bool returns_rows = false;  // a query (SELECT without INTO), as opposed to an action
  bool is_ddl = false;        // CREATE / ALTER / DROP, and SELECT ... INTO (it creates a table)
  // The query inside a definition: the rows of SELECT ... INTO, the body of
  // CREATE VIEW; empty for other statements.
  std::string query;
  // The Jet types of a query's fields, in order, as declared types
  // ("DATETIME", "CURRENCY", "BIT" or a column's own type) for the computed
  // fields whose type the expression tells; "" where it does not (a column
  // itself, whose type SQLite reports), "*" for each `*` or `t.*`.
  std::vector<std::string> field_types;
  // With a schema, the names Jet gives a query's fields, in order, where they
  // differ from SQLite's: a column named like a field from another table of
  // the query is "table.column" (the table under the name the query gives
  // it), "" where SQLite's name stands. Empty when no name differs, or when
  // the fields cannot be told (a `*` over a subquery).
  std::vector<std::string> field_names;
  // Names written in brackets that stand alone, neither qualified nor
  // qualifying (Jet takes such a name that is no field for a parameter).
  std::vector<std::string> bracketed_names;
  JetConstraintChange constraint;
};

// What the translator asks of the database it translates for. Names are
// UTF-8, as the statement writes them and as the database keeps them.
class JetSchema {
 public:
  struct Column {
    std::string name, type;  // the declared type
  };
  // The columns of a table or view, in order; none when there is no such one.
  virtual std::vector<Column> columns(std::string_view table) = 0;
  // The spelling the database keeps of a table, view or column name that reads
  // as `name` without regard to case, Cyrillic included; "" when none does.
  virtual std::string stored_name(std::string_view name) = 0;

 protected:
  ~JetSchema() = default;
};

}  // namespace dbx
