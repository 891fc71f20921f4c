// Types and values between the database file and the library's callers: the
// ADO type a declared column type stands for, and values between SQLite and
// plat::Variant. Storage: texts UTF-8, dates OLE Automation dates (REAL),
// booleans -1/0, currency REAL, GUIDs as '{...}' text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/variant.h"

struct sqlite3_stmt;

namespace dbx {

// What a column's declared type says about its field.
struct ColumnType {
  int type = 0;            // ado::DataType
  long defined_size = 0;   // characters for texts, bytes otherwise
  int precision = 0;
  int scale = 0;
  bool fixed = false;      // a fixed-length value
  bool is_long = false;    // long text or long binary
  bool counter = false;    // declared as an auto-increment counter
};

// The field of a declared type: a Jet type name as the database keeps it
// ("TEXT(50)", "LONG", "COUNTER", "DECIMAL(10,2)"); a name Jet does not know
// goes by SQLite's affinity rules.
ColumnType column_type_of(std::string_view declared);
// The ado::FieldAttribute bits of a field of a type: fixed or long, nullable
// (a field of a table accepts null; an expression may give one), key column,
// updatable.
long field_attributes(const ColumnType& type, bool nullable, bool key_column, bool from_table, bool updatable);
// The ado::ParameterAttribute bits of a parameter of an ADO type.
long parameter_attributes(int ado_type);

// The field of a column without a declared type (an expression), from the
// storage class (SQLITE_INTEGER...) of its values; SQLITE_NULL when all are null.
ColumnType column_type_of_storage(int storage_class);

// One value of a row: a Variant, or the bytes of a binary value (which a
// Variant cannot hold).
class Cell {
 public:
  Cell() = default;  // empty
  explicit Cell(plat::Variant value) : value_(std::move(value)) {}
  static Cell null() { return Cell(plat::Variant::null()); }
  static Cell bytes(std::string data);

  bool is_null() const { return !bytes_ && value_.is_null(); }
  bool is_binary() const { return bytes_ != nullptr; }
  const plat::Variant& value() const { return value_; }  // VT_EMPTY for binary values
  const std::string* data() const { return bytes_.get(); }

 private:
  plat::Variant value_;
  std::shared_ptr<const std::string> bytes_;
};

// The value of column col of the statement's current row, as a field of the
// ADO type holds it. A value stored in another class than the type expects
// keeps its own (text in a number column stays text).
Cell cell_of_column(sqlite3_stmt* st, int col, int ado_type);

// Binds a value to parameter index (from 1) by its own Variant type.
// Raises kErrDataConversion for a value that has no database form.
void bind_variant(sqlite3_stmt* st, int index, const plat::Variant& value);
// Binds a value converted to an ADO type first, as a typed parameter passes it;
// adEmpty and adVariant bind the value as it is. Raises kErrDataConversion.
void bind_as_type(sqlite3_stmt* st, int index, const plat::Variant& value, int ado_type);

bool is_known_type(int ado_type);
// Texts and binaries whose size the caller must give (a parameter of size 0 is refused).
bool is_variable_length(int ado_type);

// Windows-1251 texts and BSTR Variants.
plat::Variant text_variant(std::string_view cp1251);
std::string cp1251_of(BSTR text);

}  // namespace dbx
