// Types and values between the database file and the library's callers: the
// ADO type a declared column type stands for, and values between SQLite and
// plat::Variant. Storage: texts UTF-8, dates OLE Automation dates (REAL),
// booleans -1/0, currency REAL written rounded to four decimals (read as
// VT_CY ten-thousandths), GUIDs as '{...}' text.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dabrix/ado_enums.h"
#include "platform/types/variant.h"

struct sqlite3;
struct sqlite3_mutex;
struct sqlite3_stmt;
struct sqlite3_value;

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

// Texts read for the rows of one row set, kept as UTF-16 in blocks that never
// move, so that cells can point into them while the row set lives.
class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // The text in UTF-16, converted as plat::utf8_to_utf16 converts it, kept.
  std::u16string_view keep_utf8(std::string_view utf8);

  // The blocks of the common size, for another store to fill again; the store
  // keeps none of its texts then (no one may read them any more).
  using Blocks = std::vector<std::unique_ptr<char16_t[]>>;
  static constexpr std::size_t kBlockUnits = 16384;  // a longer text gets a block of its own
  Blocks release_blocks();
  // Blocks of the common size (from release_blocks) used before new ones.
  void reuse_blocks(Blocks blocks);

 private:
  char16_t* room(std::size_t units);

  Blocks blocks_;  // of the common size
  Blocks own_;     // a long text's each
  Blocks spare_;
  char16_t* free_ = nullptr;
  std::size_t left_ = 0;
};

// One value of a row. Values read from the database stay as SQLite gave them
// (a number with the ADO type of its field, a text in a row set's TextStore)
// and become a Variant when read; a value set by a caller is a Variant; a
// binary value keeps its bytes (which a Variant cannot hold).
class Cell {
 public:
  Cell() noexcept : value_() {}  // empty
  explicit Cell(plat::Variant value) noexcept : value_(std::move(value)) {}
  static Cell null() noexcept;
  static Cell bytes(std::string data);
  // A number stored as an integer or a real, for a field of an ADO type.
  static Cell integer(std::int64_t value, int ado_type) noexcept;
  static Cell real(double value, int ado_type) noexcept;
  // A text kept in a store: the cell is valid while the store lives.
  static Cell stored_text(std::u16string_view text) noexcept;

  Cell(const Cell& other);
  Cell(Cell&& other) noexcept { take(std::move(other)); }
  Cell& operator=(const Cell& other);
  Cell& operator=(Cell&& other) noexcept {
    if (this != &other) {
      destroy();
      take(std::move(other));
    }
    return *this;
  }
  ~Cell() { destroy(); }

  bool is_null() const { return kind_ == Kind::kNull || (kind_ == Kind::kValue && value_.is_null()); }
  bool is_empty() const { return kind_ == Kind::kValue && value_.is_empty(); }
  bool is_binary() const { return kind_ == Kind::kBytes; }
  // A number read from the database (value() makes its Variant without the heap).
  bool is_number() const { return kind_ == Kind::kInteger || kind_ == Kind::kReal; }
  // A number cell's value as its Variant's to_double gives it, most without
  // making the Variant; nothing for other cells.
  std::optional<double> number() const {
    if (kind_ == Kind::kInteger && plain_number_type(type_)) return static_cast<double>(integer_);
    if (kind_ == Kind::kReal && plain_number_type(type_)) return real_;
    return rescaled_number();
  }
  // The value as a Variant (a text as a new BSTR); VT_EMPTY for binary values.
  plat::Variant value() const;
  // The Variant the cell holds, if it holds one (CellValue reads either way).
  const plat::Variant* variant() const { return kind_ == Kind::kValue ? &value_ : nullptr; }
  // The UTF-16 units of a text value, whichever way it is kept; none for other values.
  std::optional<std::u16string_view> text() const {
    if (kind_ == Kind::kText) return std::u16string_view(text_, size_);
    return variant_text();
  }
  const std::string* data() const { return kind_ == Kind::kBytes ? bytes_.get() : nullptr; }

 private:
  enum class Kind : std::uint8_t { kValue, kNull, kInteger, kReal, kText, kBytes };

  // Whether a number of the ADO type reads as stored (others are rounded,
  // rescaled or made a truth value by their Variant).
  static bool plain_number_type(std::uint16_t type) {
    switch (type) {
      case ado::adBoolean: case ado::adSingle: case ado::adCurrency: case ado::adDate: case ado::adDBDate:
      case ado::adDBTime: case ado::adDBTimeStamp:
        return false;
      default: return true;
    }
  }
  std::optional<double> rescaled_number() const;
  std::optional<std::u16string_view> variant_text() const;

  explicit Cell(Kind kind) noexcept : kind_(kind), integer_(0) {}
  void destroy() noexcept {
    if (kind_ == Kind::kValue)
      value_.~Variant();
    else if (kind_ == Kind::kBytes)
      bytes_.~shared_ptr();
  }
  void take(Cell&& other) noexcept {  // into a destroyed cell
    kind_ = other.kind_;
    type_ = other.type_;
    size_ = other.size_;
    switch (kind_) {
      case Kind::kValue: new (&value_) plat::Variant(std::move(other.value_)); break;
      case Kind::kNull: integer_ = 0; break;
      case Kind::kInteger: integer_ = other.integer_; break;
      case Kind::kReal: real_ = other.real_; break;
      case Kind::kText: text_ = other.text_; break;
      case Kind::kBytes: new (&bytes_) std::shared_ptr<const std::string>(std::move(other.bytes_)); break;
    }
  }

  Kind kind_ = Kind::kValue;
  std::uint16_t type_ = 0;  // kInteger, kReal: the field's ADO type
  std::uint32_t size_ = 0;  // kText: UTF-16 units
  union {
    plat::Variant value_;
    std::int64_t integer_;
    double real_;
    const char16_t* text_;
    std::shared_ptr<const std::string> bytes_;
  };
};

// A cell's value as a Variant to read: the cell's own, or one made from it.
class CellValue {
 public:
  explicit CellValue(const Cell& cell) : own_(cell.variant()), made_(own_ ? plat::Variant() : cell.value()) {}
  const plat::Variant& get() const { return own_ ? *own_ : made_; }

 private:
  const plat::Variant* own_;
  plat::Variant made_;
};

// Holds a connection's lock, which makes the values of its statements safe to
// read through sqlite3_column_value (no lock in SQLite's single-thread modes).
class DbLock {
 public:
  explicit DbLock(sqlite3* db);
  ~DbLock();
  DbLock(const DbLock&) = delete;
  DbLock& operator=(const DbLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

// A value of a statement's current row, as a field of the ADO type holds it. A
// value stored in another class than the type expects keeps its own (text in a
// number column stays text). Texts go to the store when one is given, else
// into a Variant. cell_of_value needs the connection's DbLock held.
Cell cell_of_value(sqlite3_value* value, int ado_type, TextStore* store);
Cell cell_of_column(sqlite3_stmt* st, int col, int ado_type);

// Binds a value to parameter index (from 1) by its own Variant type.
// Raises kErrDataConversion for a value that has no database form.
void bind_variant(sqlite3_stmt* st, int index, const plat::Variant& value);
// Binds a value converted to an ADO type first, as a typed parameter passes it;
// adEmpty and adVariant bind the value as it is. Raises kErrDataConversion.
void bind_as_type(sqlite3_stmt* st, int index, const plat::Variant& value, int ado_type);
// The cell a value bound by bind_as_type reads back as from a field of the
// type, made without a statement for numbers, logical values and texts;
// false (out untouched) for the other types, which take the statement's way.
// Raises as bind_as_type does.
bool cell_as_type(const plat::Variant& value, int ado_type, Cell* out);

bool is_known_type(int ado_type);
// Texts and binaries whose size the caller must give (a parameter of size 0 is refused).
bool is_variable_length(int ado_type);

// Windows-1251 texts and BSTR Variants.
plat::Variant text_variant(std::string_view cp1251);
std::string cp1251_of(BSTR text);

}  // namespace dbx
