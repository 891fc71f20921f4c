// Comparison descriptions: the tables and fields of a sample database that a
// comparison takes part in, read from the database's schema rowsets, written
// to and read from an XML file (ReperBase / Tbl / Fld). Texts are
// Windows-1251.
#pragma once

#include <string>
#include <vector>

#include "tesmar/core/checktree.h"

namespace tesmar {

struct CBscField {
  std::string Name, RName;
  int Order = 0, Need = 1, Type = 0, Size = 0, Key = 0;
};

struct CBscTable {
  std::string Name, RName;
  int Need = 1;
  std::string Where;
  std::vector<CBscField> fields;
};

// A column's details as the editor shows them for a selected field.
struct CBscColumn {
  std::string table, column;
  int type = 0, size = 0;
  std::string description;
};

struct CompareDescription {
  std::string source;  // the sample database's connection string, at most 1,023 characters
  std::string version, comment;
  std::vector<CBscTable> tables;
};

// Reads a description; the column details get each field's type and size
// with an empty description. False when the file cannot be loaded or lacks
// SourceName or Ver. A table's fields read Need 0 when the table's is 0.
// Needs the XML library bound.
bool ReadCompareDescription(const std::string& path, CompareDescription& out, std::vector<CBscColumn>& details);

// Writes a description: "_" of the version becomes "0", the source's
// password keys are left out. Raises CComException when it cannot be saved.
void WriteCompareDescription(const std::string& path, const CompareDescription& description);

// A connection string without its password keys ("Password", "Pwd",
// "Jet OLEDB:Database Password"...).
std::string WithoutPasswords(const std::string& connection);

// The tables of the sample database (schema 20, type "TABLE"), their fields
// in ordinal order (schema 4) and key fields (schema 12: every column of the
// primary key), all taking part. 0 when the database cannot be opened: the
// tables are then left as they were.
int LoadDatabaseSchema(const std::string& source, std::vector<CBscTable>& tables);
// Every column of the database (schema 4), system tables included.
int LoadColumnDetails(const std::string& source, std::vector<CBscColumn>& details);
// The first detail of that table and column, letter case ignored; null when none.
const CBscColumn* FindColumnDetail(const std::vector<CBscColumn>& details, const std::string& table,
                                   const std::string& column);

// The editor's tree: a table item (image 0, colour RGB(0, 0, 192)) and a
// separator after it, a field item under it (image 1, or 2 with a disabled
// box for a key field), each checked as it takes part.
void BuildCompareTree(CXHtmlTree& tree, const std::vector<CBscTable>& tables);
// The tree's checks back into the tables: the k-th table item (separators
// skipped) and its children, in order.
void TakeCompareChecks(const CXHtmlTree& tree, std::vector<CBscTable>& tables);

}  // namespace tesmar
