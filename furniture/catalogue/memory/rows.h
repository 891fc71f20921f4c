// One recordset of the in-memory catalogue and the field reads both of its
// tables use: numbers read as doubles (a null is 0), whole numbers checked to
// be 32-bit integers before they are used, texts cut to their field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CADODataBase;
class CADORecordset;

class CatRows {
 public:
  CatRows() = default;
  ~CatRows() { reset(); }
  CatRows(const CatRows&) = delete;
  CatRows& operator=(const CatRows&) = delete;

  // Makes the recordset (server cursor, no reports of its own); false
  // without the database library.
  bool make();
  void reset();
  bool exists() const { return rs_ != nullptr; }
  CADORecordset* rs() const { return rs_; }

  // Closes and opens the statement on db: 1 opened without error, 0 not.
  int open(CADODataBase* db, const std::string& sql);
  void close();
  // Rows of the open statement, and the first row reached.
  std::int32_t count() const;
  bool first() const;
  bool next() const;

  // The open statement's field of that name (ASCII case aside), -1 none;
  // the names are read once a statement.
  int index_of(const std::string& column) const;

  bool get_double(int index, double* out) const;
  bool get_int(int index, std::int32_t* out) const;
  // At most max characters; trailing blanks dropped.
  bool get_text(int index, std::string* out, std::size_t max) const;
  bool get_text(int index, char* field, std::size_t field_size) const;
  bool get_double(const std::string& column, double* out) const { return get_double(index_of(column), out); }
  bool get_int(const std::string& column, std::int32_t* out) const { return get_int(index_of(column), out); }
  bool get_text(const std::string& column, std::string* out, std::size_t max) const {
    return get_text(index_of(column), out, max);
  }
  bool get_text(const std::string& column, char* field, std::size_t field_size) const {
    return get_text(index_of(column), field, field_size);
  }

 private:
  CADORecordset* rs_ = nullptr;
  mutable std::vector<std::string> names_;  // folded, of the open statement
  mutable bool names_read_ = false;
};

// A double that is a whole 32-bit number once cut toward zero.
bool catmem_whole(double value, std::int32_t* out);
