// One module-set operation's database access through the bound database
// library: a connection of its own and queries on it, each closed at the end
// of its scope, and the field reads and writes the store and the documents
// share. Texts are Windows-1251.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dabrix/dabrix_flat.h"
#include "platform/types/variant.h"

namespace tesmar {

// A connection opened through the bound library; nothing when the library is
// not bound or the database does not open.
class Database {
 public:
  explicit Database(const std::string& path);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();
  CADODataBase* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  CADODataBase* db_;
};

// A query's recordset, on its first row when it has rows. Closing it at the
// end of the scope drops a row that was started or changed and not updated.
class Query {
 public:
  Query(const Database& db, const std::string& sql);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();
  CADORecordset* get() const { return rs_; }
  explicit operator bool() const { return rs_ != nullptr; }
  int rows() const { return rs_ != nullptr ? rows_ : 0; }
  // Exactly one row came back: the statements that expect one module act only then.
  bool one_row() const { return rs_ != nullptr && rows_ == 1; }

 private:
  CADORecordset* rs_ = nullptr;
  int rows_ = 0;
  int fields_ = 0;
};

// "<select> FROM VSCR WHERE VSCRName = '<name>'", the name as a Jet literal.
std::string ModuleQuery(const char* select, const std::string& name);

std::string VariantText(const plat::Variant& v);
// A text field of the current row; empty where the value is not a text.
std::string TextField(const Query& q, int index);
bool PutTextField(const Query& q, int index, const std::string& text);
bool PutBlobField(const Query& q, const char* field, std::string_view bytes);
// A long binary field of the current row whole, or cut at its first NUL.
std::optional<std::string> BlobField(const Query& q, const char* field, bool up_to_nul);

}  // namespace tesmar
