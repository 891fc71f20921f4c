// A folder of dBase III tables as a database: an SQLite module whose virtual
// tables read and write the folder's ".dbf" files (any letter case), one
// table per file named by its stem. The folder is scanned again before each
// statement, so files copied in later appear. Rows are records, the rowid is
// the record number; deleted records ('*') are not shown, and a DELETE marks
// the record. A statement's or a transaction's writes stay in memory until it
// commits; then they go to the file under a write share that the program's
// record-file opens respect, and a rollback drops them. A value that does not
// fit its field is refused, never cut.
//
// Columns: C as TEXT(width) with the JETTEXT collation, N and F as DOUBLE, L
// as BIT (-1 or 0, Jet's Yes/No), D as DATETIME (an OLE Automation date); an
// all-blank field is NULL, and NULL writes blanks. Texts are code page 866
// unless the table's language byte says 1251. Failures raise plat::ComError.
//
// A file that is no sound table (a damaged header, more records claimed than
// the file holds, fields that overrun the record, a field without a name or
// named twice, decimals not below the width) makes no table: damage() tells
// what is wrong with it, and the folder's other tables work. A date field
// holding no date (20240230) reads as Null, and the caller is told once a
// field (tell_caller).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace dbx {

class DbaseTable;

// Whether an "Extended Properties" value names dBase (III, IV or 5.0).
bool is_dbase_properties(std::string_view extended_properties);

class DbaseFolder {
 public:
  // folder: UTF-8, with or without its trailing separator. Raises kErrFileNotFound
  // when it is no folder.
  explicit DbaseFolder(std::string folder);
  ~DbaseFolder();
  DbaseFolder(const DbaseFolder&) = delete;
  DbaseFolder& operator=(const DbaseFolder&) = delete;

  // Registers the module on the connection's in-memory database and makes the tables.
  void attach(sqlite3* db);
  // Makes a table for each new file, drops those whose file went away, and
  // reads again the files changed on disk (outside a transaction).
  void refresh();
  // A translated DDL statement (UTF-8): CREATE TABLE makes a file, DROP TABLE
  // deletes it; any other definition is refused.
  void run_definition(std::string_view sql);
  const std::string& folder() const { return folder_; }
  // What is wrong with the file of the table of that name (UTF-8, without
  // regard to case, "main." allowed), in the words of a report naming the file
  // (Windows-1251); null when no damaged file has that name.
  const std::string* damage(std::string_view table) const;

  // Inside the module.
  DbaseTable* table(const std::string& key);

 private:
  void add_table(const std::string& stem, const std::string& path);
  void drop_table(const std::string& key);

  std::string folder_;  // UTF-8, ends with '/'
  sqlite3* db_ = nullptr;
  std::map<std::string, std::unique_ptr<DbaseTable>> tables_;  // by folded stem
  // A file as last looked at: it is read again only when it changed.
  struct FileStamp {
    long long seconds = 0, nanoseconds = 0;
    unsigned long long size = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  struct Damaged {
    std::string path, report;
    FileStamp stamp;
  };
  std::map<std::string, Damaged> damaged_;  // by folded stem
};

}  // namespace dbx
