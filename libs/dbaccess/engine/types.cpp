/*
 * Describes SQLite columns as ADO fields and converts values between SQLite and plat::Variant in
 * both directions. A declaration is split into a name and numbers, looked up among the Jet names
 * and, failing that, judged by the substrings it holds. Reading turns a SQLite value into a Cell
 * that keeps the raw number or text beside its ADO type, and the Variant is made when Cell::value
 * is called. Writing converts and range-checks a value for its ADO type in bind_as_type;
 * cell_as_type repeats those conversions without a statement, so the two must change together.
 * Cells made with a TextStore point into its blocks and become invalid when it releases them or
 * dies.
 */
#include "libs/dbaccess/engine/types.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <new>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

using namespace ado;

constexpr long kMemoSize = 536870910;      // characters of a long text
constexpr long kLongBinarySize = 1073741823;

// A Jet type name and the field it gives. size -1: the declared length, else
// `size`; a declared length where none is given in the declaration.
struct JetType {
  const char* name;
  int type;
  long size;
  // Used when size is -1 and the declaration gives no length, or gives 0.
  long default_length;
  // Goes into the field's precision as it stands; 0 for texts, dates, logical values, GUIDs and
  // binaries.
  int precision;
  bool fixed;
  bool is_long;
  bool counter;
};

// Names are compared whole and exactly, so a new row must be spelled as split_declared writes
// names: upper case with single blanks. TEXT, its NATIONAL forms and DECIMAL are handled before
// this table is searched, because their numbers are read differently.
constexpr JetType kJetTypes[] = {
    {"VARCHAR", adVarWChar, -1, 255, 0, false, false, false},
    {"NVARCHAR", adVarWChar, -1, 255, 0, false, false, false},
    {"CHARACTER VARYING", adVarWChar, -1, 255, 0, false, false, false},
    {"STRING", adVarWChar, -1, 255, 0, false, false, false},
    {"ALPHANUMERIC", adVarWChar, -1, 255, 0, false, false, false},
    {"CHAR", adWChar, -1, 255, 0, true, false, false},
    {"NCHAR", adWChar, -1, 255, 0, true, false, false},
    {"CHARACTER", adWChar, -1, 255, 0, true, false, false},
    {"MEMO", adLongVarWChar, kMemoSize, 0, 0, false, true, false},
    {"LONGTEXT", adLongVarWChar, kMemoSize, 0, 0, false, true, false},
    {"LONGCHAR", adLongVarWChar, kMemoSize, 0, 0, false, true, false},
    {"NOTE", adLongVarWChar, kMemoSize, 0, 0, false, true, false},
    {"NTEXT", adLongVarWChar, kMemoSize, 0, 0, false, true, false},
    {"BYTE", adUnsignedTinyInt, 1, 0, 3, true, false, false},
    {"TINYINT", adUnsignedTinyInt, 1, 0, 3, true, false, false},
    {"INTEGER1", adUnsignedTinyInt, 1, 0, 3, true, false, false},
    {"SHORT", adSmallInt, 2, 0, 5, true, false, false},
    {"SMALLINT", adSmallInt, 2, 0, 5, true, false, false},
    {"INTEGER2", adSmallInt, 2, 0, 5, true, false, false},
    {"LONG", adInteger, 4, 0, 10, true, false, false},
    {"INT", adInteger, 4, 0, 10, true, false, false},
    {"INTEGER", adInteger, 4, 0, 10, true, false, false},
    {"INTEGER4", adInteger, 4, 0, 10, true, false, false},
    {"COUNTER", adInteger, 4, 0, 10, true, false, true},
    {"AUTOINCREMENT", adInteger, 4, 0, 10, true, false, true},
    {"IDENTITY", adInteger, 4, 0, 10, true, false, true},
    {"SINGLE", adSingle, 4, 0, 7, true, false, false},
    {"REAL", adSingle, 4, 0, 7, true, false, false},
    {"FLOAT4", adSingle, 4, 0, 7, true, false, false},
    {"IEEESINGLE", adSingle, 4, 0, 7, true, false, false},
    {"DOUBLE", adDouble, 8, 0, 15, true, false, false},
    {"DOUBLE PRECISION", adDouble, 8, 0, 15, true, false, false},
    {"FLOAT", adDouble, 8, 0, 15, true, false, false},
    {"FLOAT8", adDouble, 8, 0, 15, true, false, false},
    {"IEEEDOUBLE", adDouble, 8, 0, 15, true, false, false},
    {"NUMBER", adDouble, 8, 0, 15, true, false, false},
    {"CURRENCY", adCurrency, 8, 0, 19, true, false, false},
    {"MONEY", adCurrency, 8, 0, 19, true, false, false},
    {"DATETIME", adDate, 8, 0, 0, true, false, false},
    {"DATE", adDate, 8, 0, 0, true, false, false},
    {"TIME", adDate, 8, 0, 0, true, false, false},
    {"TIMESTAMP", adDate, 8, 0, 0, true, false, false},
    {"BIT", adBoolean, 2, 0, 0, true, false, false},
    {"LOGICAL", adBoolean, 2, 0, 0, true, false, false},
    {"LOGICAL1", adBoolean, 2, 0, 0, true, false, false},
    {"YESNO", adBoolean, 2, 0, 0, true, false, false},
    {"BOOLEAN", adBoolean, 2, 0, 0, true, false, false},
    {"GUID", adGUID, 16, 0, 0, true, false, false},
    {"UNIQUEIDENTIFIER", adGUID, 16, 0, 0, true, false, false},
    {"BINARY", adVarBinary, -1, 510, 0, false, false, false},
    {"VARBINARY", adVarBinary, -1, 510, 0, false, false, false},
    {"LONGBINARY", adLongVarBinary, kLongBinarySize, 0, 0, false, true, false},
    {"OLEOBJECT", adLongVarBinary, kLongBinarySize, 0, 0, false, true, false},
    {"GENERAL", adLongVarBinary, kLongBinarySize, 0, 0, false, true, false},
    {"IMAGE", adLongVarBinary, kLongBinarySize, 0, 0, false, true, false},
};

ColumnType of_row(const JetType& t, long length) {
  ColumnType c;
  c.type = t.type;
  // VARCHAR(50) gives 50, while VARCHAR and VARCHAR(0) both give 255. LONG(5) still gives 4,
  // because a size that is not negative wins over the declared number.
  c.defined_size = t.size >= 0 ? t.size : (length > 0 ? length : t.default_length);
  c.precision = t.precision;
  c.fixed = t.fixed;
  c.is_long = t.is_long;
  c.counter = t.counter;
  return c;
}

ColumnType make(int type, long size, int precision, bool fixed, bool is_long = false) {
  ColumnType c;
  c.type = type;
  c.defined_size = size;
  c.precision = precision;
  c.fixed = fixed;
  c.is_long = is_long;
  return c;
}

// A declared type split into its upper-case name (inner blanks made single)
// and up to two numbers in parentheses.
struct DeclaredType {
  std::string name;
  long args[2] = {0, 0};
  int arg_count = 0;
};

// Works in one pass: the name runs up to the first '(', then at most two numbers follow. " decimal
// ( 10 , 2 )" gives the name DECIMAL and the numbers 10 and 2. Whatever follows the numbers is
// ignored, and an empty text gives an empty name.
DeclaredType split_declared(std::string_view text) {
  DeclaredType d;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != '('; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!d.name.empty() && d.name.back() != ' ') d.name += ' ';
    } else {
      // Folds ASCII letters by hand, so the result does not depend on the locale; bytes of other
      // letters pass unchanged.
      d.name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  while (!d.name.empty() && d.name.back() == ' ') d.name.pop_back();
  while (i < text.size() && d.arg_count < 2) {
    ++i;  // '(' or ','
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    long v = 0;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 1000000000) {
      v = v * 10 + (text[i++] - '0');
      any = true;
    }
    // Without digits the argument is not counted, so VARCHAR(MAX) is treated as VARCHAR without a
    // length and gets 255.
    if (!any) break;
    d.args[d.arg_count++] = v;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // The loop goes round again only when standing on a comma, which its first step then skips as
    // it skipped the '('.
    if (i >= text.size() || text[i] != ',') break;
  }
  return d;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

}  // namespace

ColumnType column_type_of(std::string_view declared) {
  const DeclaredType d = split_declared(declared);
  // Without a declaration there is nothing to go by yet, so the column is described as a text of
  // 255 characters, the same as one whose values are all null.
  if (d.name.empty()) return column_type_of_storage(SQLITE_NULL);
  // A length makes TEXT a sized text; without one it is a long text, as Jet's
  // ANSI-92 mode reads it.
  if (d.name == "TEXT" || d.name == "NATIONAL CHARACTER VARYING" || d.name == "NATIONAL CHAR VARYING") {
    if (d.arg_count > 0) return make(adVarWChar, d.args[0], 0, false);
    return make(adLongVarWChar, kMemoSize, 0, false, true);
  }
  if (d.name == "DECIMAL" || d.name == "NUMERIC" || d.name == "DEC") {
    // DECIMAL(10,2) gives precision 10 and scale 2, and plain DECIMAL gives 18 and 0. The defined
    // size is 19 whatever the numbers are.
    ColumnType c = make(adNumeric, 19, d.arg_count > 0 ? static_cast<int>(d.args[0]) : 18, true);
    c.scale = d.arg_count > 1 ? static_cast<int>(d.args[1]) : 0;
    return c;
  }
  // "MEMO TEXT": the translator adds TEXT where SQLite would not give a Jet name text affinity.
  std::string_view name = d.name;
  // Only the view is shortened: "MEMO TEXT" is looked up as MEMO, while d.name stays whole for the
  // substring tests below. A name that is still unknown, such as "FOO TEXT", therefore ends up as
  // a text by its suffix.
  if (name.size() > 5 && name.ends_with(" TEXT")) name.remove_suffix(5);
  for (const JetType& t : kJetTypes)
    if (name == t.name) return of_row(t, d.arg_count > 0 ? d.args[0] : 0);

  // Not a Jet name: SQLite's affinity rules decide.
  if (contains(d.name, "INT")) return make(adInteger, 4, 10, true);
  // The order of these tests matters: a name holding both INT and CHAR has already been taken as
  // an integer above, which is also how SQLite ranks its rules.
  if (contains(d.name, "CHAR") || contains(d.name, "CLOB") || contains(d.name, "TEXT"))
    return make(adVarWChar, d.arg_count > 0 ? d.args[0] : 255, 0, false);
  if (contains(d.name, "BLOB")) return make(adLongVarBinary, kLongBinarySize, 0, false, true);
  // SQLite's real and numeric affinities are not told apart here; a name with none of the
  // substrings above becomes a double.
  return make(adDouble, 8, 15, true);
}

long field_attributes(const ColumnType& type, bool nullable, bool key_column, bool from_table, bool updatable) {
  long a = 0;
  if (type.fixed) a |= adFldFixed;
  if (type.is_long) a |= adFldLong | adFldMayDefer;
  // A nullable field of a table gets both bits, while an expression gets adFldMayBeNull alone,
  // since there is no column that could accept a null.
  if (nullable) a |= from_table ? adFldMayBeNull | adFldIsNullable : adFldMayBeNull;
  if (key_column) a |= adFldKeyColumn;
  if (updatable) a |= adFldUpdatable;
  return a;
}

// Types not listed give 0, among them adUnsignedTinyInt, adBoolean, the dates and the texts that
// are not long.
long parameter_attributes(int ado_type) {
  switch (ado_type) {
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency: case adDecimal: case adTinyInt:
    case adBigInt: case adNumeric: case adVarNumeric:
      return adParamSigned;
    case adLongVarChar: case adLongVarWChar: case adLongVarBinary: return adParamLong;
    default: return 0;
  }
}

ColumnType column_type_of_storage(int storage_class) {
  switch (storage_class) {
    // This describes the field and does not limit its values: an integer beyond 32 bits still
    // reads as a 64-bit Variant through number_variant.
    case SQLITE_INTEGER: return make(adInteger, 4, 10, true);
    case SQLITE_FLOAT: return make(adDouble, 8, 15, true);
    case SQLITE_BLOB: return make(adLongVarBinary, kLongBinarySize, 0, false, true);
    // Takes both SQLITE_TEXT and SQLITE_NULL.
    default: return make(adVarWChar, 255, 0, false);
  }
}

// --- Kept texts ---

char16_t* TextStore::room(std::size_t units) {
  // Hands out space without claiming it: keep_utf8 moves free_ on once it knows how many units it
  // wrote. For an empty text in a new store this returns a null pointer, which goes with a length
  // of 0.
  if (units <= left_) return free_;
  // Bounds the waste at the end of a block. With 3000 units left, a text of 5000 exceeds 4096 and
  // gets its own block, so the 3000 stay usable; a text of 4000 opens a new common block and gives
  // them up. At most 4095 units are lost this way for each block.
  if (units > kBlockUnits / 4) {
    // A block of its own: the block being filled goes on being used.
    own_.push_back(std::make_unique_for_overwrite<char16_t[]>(units));
    return own_.back().get();
  }
  if (spare_.empty()) {
    blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockUnits));
  } else {
    // Spare blocks still hold old texts, which is harmless to new ones because each view carries
    // its own length. They must be kBlockUnits long, since left_ is set to that without a check.
    blocks_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  }
  free_ = blocks_.back().get();
  left_ = kBlockUnits;
  return free_;
}

TextStore::Blocks TextStore::release_blocks() {
  Blocks out = std::move(blocks_);
  blocks_.clear();
  for (auto& b : spare_) out.push_back(std::move(b));
  spare_.clear();
  // Long texts' blocks are freed and not handed on, because their sizes differ and reuse_blocks
  // expects the common size.
  own_.clear();
  // With no free space recorded, the next text that is not empty has to open a new block and
  // cannot write into one that was given away.
  free_ = nullptr;
  left_ = 0;
  return out;
}

// Replaces the spare blocks held so far, which are freed; the blocks already holding texts are not
// affected.
void TextStore::reuse_blocks(Blocks blocks) { spare_ = std::move(blocks); }

std::u16string_view TextStore::keep_utf8(std::string_view utf8) {
  // Each byte gives at most one unit (four give a surrogate pair).
  char16_t* const out = room(utf8.size());
  // Most texts are ASCII: widened in one pass without a test per byte, and
  // converted again below only when a byte had its high bit set.
  unsigned char high = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    high |= b;
    out[i] = b;
  }
  std::size_t n = utf8.size();
  // For a pure ASCII text n stays at the full length and the loop below does not run. Otherwise
  // the conversion starts again from the first byte and overwrites the widened units.
  if (high & 0x80) n = 0;
  for (std::size_t i = n; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out[n++] = b;
      ++i;
      continue;
    }
    // Moves i past the whole sequence, so the loop has no step of its own for this branch.
    const char32_t cp = plat::utf8_next(utf8, i);
    if (cp < 0x10000) {
      out[n++] = static_cast<char16_t>(cp);
    } else {
      // Splits a code point above 0xFFFF into a surrogate pair. For 0x1F600 the rest after
      // subtracting 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits
      // 0x200 give 0xDE00.
      out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  // Claims just the units written, so a Cyrillic text of 20 bytes reserves 20 units but uses 10. A
  // text in a block of its own leaves the common block's free space as it was.
  if (out == free_) {
    free_ += n;
    left_ -= n;
  }
  return {out, n};
}

// --- Cells ---

namespace {

// adGUID counts as a text because GUIDs are stored in their '{...}' text form; this governs both
// reading and binding.
bool is_text_type(int t) {
  switch (t) {
    case adBSTR: case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar:
    case adLongVarWChar: case adGUID:
      return true;
    default: return false;
  }
}

bool is_binary_type(int t) { return t == adBinary || t == adVarBinary || t == adLongVarBinary; }

// A number as a field of the ADO type holds it: i when it was stored as an
// integer (d is then the same value as a double), d otherwise.
plat::Variant number_variant(bool integral, std::int64_t i, double d, int ado_type) {
  // A value that does not fit its field is kept and not cut: such cases break out to the code at
  // the end. In an adSmallInt field 12 becomes a VT_I2, 40000 a VT_I4 and 2.5 a VT_R8.
  switch (ado_type) {
    case adBoolean: return plat::Variant::from_bool(d != 0.0);
    case adSmallInt:
      if (integral && i >= -32768 && i <= 32767) return plat::Variant::from_i2(static_cast<std::int16_t>(i));
      break;
    case adUnsignedTinyInt:
      if (integral && i >= 0 && i <= 255) return plat::Variant::from_ui1(static_cast<std::uint8_t>(i));
      break;
    case adBigInt:
      if (integral) return plat::Variant::from_i8(i);
      break;
    case adSingle: return plat::Variant::from_r4(static_cast<float>(d));
    case adDouble: case adNumeric: case adDecimal: case adVarNumeric: return plat::Variant::from_r8(d);
    case adCurrency:
      // An amount that has no currency form keeps its stored value as a double, so reading does
      // not fail on it.
      if (std::int64_t units; jet_currency_units(d, units)) return plat::Variant::from_cy(units);
      return plat::Variant::from_r8(d);
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: return plat::Variant::from_date(d);
    default: break;
  }
  // Any other field keeps the number as stored.
  if (!integral) return plat::Variant::from_r8(d);
  // adInteger fields come here too, so their values are VT_I4 unless they need 64 bits.
  if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
    return plat::Variant::from_i4(static_cast<std::int32_t>(i));
  return plat::Variant::from_i8(i);
}

}  // namespace

Cell Cell::null() noexcept { return Cell(Kind::kNull); }

Cell Cell::bytes(std::string data) {
  Cell c(Kind::kBytes);
  // The constructor made integer_ the live union member, so bytes_ is constructed in place;
  // assigning to it would treat those bits as an existing pointer. Copies of the cell share this
  // one constant string.
  new (&c.bytes_) std::shared_ptr<const std::string>(std::make_shared<const std::string>(std::move(data)));
  return c;
}

Cell Cell::integer(std::int64_t value, int ado_type) noexcept {
  Cell c(Kind::kInteger);
  c.integer_ = value;
  c.type_ = static_cast<std::uint16_t>(ado_type);
  return c;
}

Cell Cell::real(double value, int ado_type) noexcept {
  Cell c(Kind::kReal);
  c.real_ = value;
  c.type_ = static_cast<std::uint16_t>(ado_type);
  return c;
}

Cell Cell::stored_text(std::u16string_view text) noexcept {
  Cell c(Kind::kText);
  // The cell borrows the units and frees nothing, so copying it copies the pointer and binds the
  // copy to the same store's lifetime.
  c.text_ = text.data();
  c.size_ = static_cast<std::uint32_t>(text.size());
  return c;
}

// Only the union member named by kind_ is alive. The Variant and the shared pointer have
// constructors of their own and need placement new, while the plain members are just assigned. A
// new kind needs a case here, in take() and in value(), and one in destroy() if it owns something.
Cell::Cell(const Cell& other) : kind_(other.kind_), type_(other.type_), size_(other.size_) {
  switch (kind_) {
    case Kind::kValue: new (&value_) plat::Variant(other.value_); break;
    case Kind::kNull: integer_ = 0; break;
    case Kind::kInteger: integer_ = other.integer_; break;
    case Kind::kReal: real_ = other.real_; break;
    case Kind::kText: text_ = other.text_; break;
    case Kind::kBytes: new (&bytes_) std::shared_ptr<const std::string>(other.bytes_); break;
  }
}

Cell& Cell::operator=(const Cell& other) {
  // The copy is finished before the move assignment destroys the old value, so this cell keeps
  // what it had if copying throws.
  if (this != &other) *this = Cell(other);
  return *this;
}

plat::Variant Cell::value() const {
  switch (kind_) {
    case Kind::kValue: return value_;
    case Kind::kNull: return plat::Variant::null();
    case Kind::kInteger: return number_variant(true, integer_, static_cast<double>(integer_), type_);
    // The 0 is a filler: number_variant does not use i when integral is false.
    case Kind::kReal: return number_variant(false, 0, real_, type_);
    case Kind::kText: return plat::Variant::from_text(std::u16string_view(text_, size_));
    case Kind::kBytes: break;
  }
  return plat::Variant();
}

std::optional<double> Cell::rescaled_number() const {
  if (!is_number()) return std::nullopt;
  if (plain_number_type(type_)) return kind_ == Kind::kInteger ? static_cast<double>(integer_) : real_;
  // Goes through the Variant so that the number matches what a reader of value() sees. A real 0.1
  // in an adSingle field counts as the nearest float, not as the stored double.
  const plat::VarResult<double> x = value().to_double();
  return x ? std::optional<double>(x.value) : std::nullopt;
}

std::optional<std::u16string_view> Cell::variant_text() const {
  // SysStringLen takes the length from the BSTR itself, so embedded zero characters count and a
  // null BSTR has length 0. The view points into this cell's Variant and ends with it.
  if (kind_ == Kind::kValue && value_.vt() == plat::VT_BSTR)
    return std::u16string_view(value_.bstr(), SysStringLen(value_.bstr()));
  return std::nullopt;
}

// SQLite's connection mutex is recursive, so the holder can go on calling SQLite on the same
// connection. Without a mutex in single-thread mode the pointer is null, and entering and leaving
// it do nothing.
DbLock::DbLock(sqlite3* db) : mutex_(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex_); }
DbLock::~DbLock() { sqlite3_mutex_leave(mutex_); }

namespace {

std::string_view value_text(sqlite3_value* v) {
  // The text must be fetched before its size: sqlite3_value_text may convert the value, and
  // sqlite3_value_bytes then counts the converted form. The view points into SQLite's memory, so
  // it has to be copied before the value changes. A null pointer gives an empty view.
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

Cell text_cell(std::string_view utf8, TextStore* store) {
  if (store) return Cell::stored_text(store->keep_utf8(utf8));
  return Cell(plat::Variant::from_utf8(utf8));
}

}  // namespace

Cell cell_of_value(sqlite3_value* v, int ado_type, TextStore* store) {
  // Read before anything else, because fetching a value as text may convert it and its type is
  // then no longer dependable. Nulls and blobs are settled by this storage class alone, whatever
  // the ADO type.
  const int storage = sqlite3_value_type(v);
  if (storage == SQLITE_NULL) return Cell::null();
  if (storage == SQLITE_BLOB) {
    const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
    // SQLite gives a null pointer for a blob of length zero, which becomes an empty string here
    // and not a null cell.
    return Cell::bytes(p ? std::string(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string());
  }
  // Tested before the numeric classes, so an integer 5 in a text column reads as the text "5".
  if (is_text_type(ado_type)) return text_cell(value_text(v), store);
  if (is_binary_type(ado_type)) return Cell::bytes(std::string(value_text(v)));
  if (storage == SQLITE_INTEGER) return Cell::integer(sqlite3_value_int64(v), ado_type);
  if (storage == SQLITE_FLOAT) return Cell::real(sqlite3_value_double(v), ado_type);
  // What is left is a text in a column of another type, and it stays a text.
  return text_cell(value_text(v), store);
}

Cell cell_of_column(sqlite3_stmt* st, int col, int ado_type) {
  // sqlite3_column_value gives an unprotected value, so the connection's lock is held until the
  // cell has its own copy. With no store passed, a text is copied into a Variant and does not
  // depend on the statement.
  const DbLock lock(sqlite3_db_handle(st));
  return cell_of_value(sqlite3_column_value(st, col), ado_type, nullptr);
}

namespace {

void check_bind(sqlite3_stmt* st, int rc) {
  if (rc != SQLITE_OK) raise_sqlite(sqlite3_db_handle(st), rc);
}

void bind_text(sqlite3_stmt* st, int index, const std::string& utf8) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass strings that are gone
  // before the statement runs. The explicit length keeps embedded zero bytes, and an empty string
  // is bound as '' and not as NULL.
  check_bind(st, sqlite3_bind_text64(st, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

[[noreturn]] void conversion_failed(const plat::Variant& value, int ado_type) {
  raise(kErrDataConversion,
        plat::c_format("Значение типа %d не приводится к типу параметра %d", static_cast<int>(value.vt()), ado_type));
}

std::int64_t integer_for(const plat::Variant& value, int ado_type, std::int64_t lo, std::int64_t hi) {
  std::int64_t v;
  if (value.vt() == plat::VT_I8 || value.vt() == plat::VT_BOOL) {
    v = value.integer();
  } else if (value.vt() == plat::VT_UI8) {
    // Compared while still unsigned: cast first, 18446744073709551615 would become -1 and pass the
    // range test of a signed type.
    if (value.unsigned_integer() > static_cast<std::uint64_t>(hi)) conversion_failed(value, ado_type);
    v = static_cast<std::int64_t>(value.unsigned_integer());
  } else {
    const plat::VarResult<std::int32_t> r = value.to_int32();
    if (!r) conversion_failed(value, ado_type);
    v = r.value;
  }
  // Values out of range raise and do not wrap: 300 for adUnsignedTinyInt is refused, not stored as
  // 44.
  if (v < lo || v > hi) conversion_failed(value, ado_type);
  return v;
}

}  // namespace

void bind_variant(sqlite3_stmt* st, int index, const plat::Variant& value) {
  switch (value.vt()) {
    case plat::VT_EMPTY: case plat::VT_NULL: check_bind(st, sqlite3_bind_null(st, index)); return;
    case plat::VT_I1: case plat::VT_I2: case plat::VT_I4: case plat::VT_I8: case plat::VT_INT: case plat::VT_BOOL:
      check_bind(st, sqlite3_bind_int64(st, index, value.integer()));
      return;
    case plat::VT_UI1: case plat::VT_UI2: case plat::VT_UI4: case plat::VT_UINT: case plat::VT_UI8: {
      const std::uint64_t u = value.unsigned_integer();
      // SQLite integers are signed 64-bit, so a larger unsigned value is bound as a double, which
      // keeps its magnitude but not its last digits.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        check_bind(st, sqlite3_bind_int64(st, index, static_cast<std::int64_t>(u)));
      else
        check_bind(st, sqlite3_bind_double(st, index, static_cast<double>(u)));
      return;
    }
    case plat::VT_R4: case plat::VT_R8: case plat::VT_DATE:
      check_bind(st, sqlite3_bind_double(st, index, value.real()));
      return;
    // VT_CY counts ten-thousandths, so 15000 is bound as 1.5.
    case plat::VT_CY: check_bind(st, sqlite3_bind_double(st, index, static_cast<double>(value.cy()) / 10000.0)); return;
    case plat::VT_BSTR: bind_text(st, index, value.to_utf8().value); return;
    case plat::VT_ERROR:
      // A missing optional argument stands for no value.
      if (value.scode() == DISP_E_PARAMNOTFOUND) {
        check_bind(st, sqlite3_bind_null(st, index));
        return;
      }
      break;
    default: break;
  }
  // Reached by types without a case above and by error values other than a missing argument.
  raise(kErrDataConversion, plat::c_format("Значение типа %d не может быть записано в базу данных",
                                           static_cast<int>(value.vt())));
}

void bind_as_type(sqlite3_stmt* st, int index, const plat::Variant& value, int ado_type) {
  // Handled before the type switch, so a null passes for each ADO type and is not offered to a
  // conversion.
  if (value.is_empty() || value.is_null()) {
    check_bind(st, sqlite3_bind_null(st, index));
    return;
  }
  switch (ado_type) {
    case adTinyInt: check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, -128, 127))); return;
    case adUnsignedTinyInt:
      check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, 0, 255)));
      return;
    case adSmallInt:
      check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, -32768, 32767)));
      return;
    case adUnsignedSmallInt:
      check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, 0, 65535)));
      return;
    case adInteger:
      check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, INT32_MIN, INT32_MAX)));
      return;
    case adUnsignedInt:
      check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, 0, UINT32_MAX)));
      return;
    case adBigInt: case adUnsignedBigInt:
      check_bind(st, sqlite3_bind_int64(st, index, integer_for(value, ado_type, INT64_MIN, INT64_MAX)));
      return;
    case adBoolean: {
      const plat::VarResult<double> d = value.to_double();
      if (!d) conversion_failed(value, ado_type);
      // Each nonzero number is stored as VARIANT_TRUE, which is -1, so 5 and 0.5 both become -1.
      check_bind(st, sqlite3_bind_int64(st, index, d.value != 0.0 ? VARIANT_TRUE : VARIANT_FALSE));
      return;
    }
    case adCurrency: {
      // Stored exact to four decimals, as the field reads back.
      const plat::VarResult<double> d = value.to_double();
      std::int64_t units;
      // The failed conversion is tested first, so units is used only after jet_currency_units has
      // filled it.
      if (!d || !jet_currency_units(d.value, units)) conversion_failed(value, ado_type);
      check_bind(st, sqlite3_bind_double(st, index, static_cast<double>(units) / 10000.0));
      return;
    }
    case adSingle: case adDouble: case adDecimal: case adNumeric: case adVarNumeric:
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: {
      const plat::VarResult<double> d = value.to_double();
      if (!d) conversion_failed(value, ado_type);
      // Rounded through float before it is stored: 0.1 goes in as about 0.10000000149, the same
      // number an adSingle field gives back.
      const double v = ado_type == adSingle ? static_cast<double>(static_cast<float>(d.value)) : d.value;
      check_bind(st, sqlite3_bind_double(st, index, v));
      return;
    }
    default: break;
  }
  if (is_text_type(ado_type)) {
    const plat::VarResult<std::string> t = value.to_utf8();
    if (!t) conversion_failed(value, ado_type);
    bind_text(st, index, t.value);
    return;
  }
  // adEmpty, adVariant, the binary types and others without a rule above are bound by the value's
  // own Variant type.
  bind_variant(st, index, value);
}

// Each case repeats the conversion, range and rounding of bind_as_type, so a change in one belongs
// in the other as well. Conversions run before the assignment, so out is also untouched when one
// raises.
bool cell_as_type(const plat::Variant& value, int ado_type, Cell* out) {
  if (value.is_empty() || value.is_null()) {
    *out = Cell::null();
    return true;
  }
  // Stored as a double: SQLite keeps no NaN, it binds NULL instead.
  const auto real = [&](double v) {
    *out = std::isnan(v) ? Cell::null() : Cell::real(v, ado_type);
    return true;
  };
  switch (ado_type) {
    case adTinyInt: *out = Cell::integer(integer_for(value, ado_type, -128, 127), ado_type); return true;
    case adUnsignedTinyInt: *out = Cell::integer(integer_for(value, ado_type, 0, 255), ado_type); return true;
    case adSmallInt: *out = Cell::integer(integer_for(value, ado_type, -32768, 32767), ado_type); return true;
    case adUnsignedSmallInt: *out = Cell::integer(integer_for(value, ado_type, 0, 65535), ado_type); return true;
    case adInteger: *out = Cell::integer(integer_for(value, ado_type, INT32_MIN, INT32_MAX), ado_type); return true;
    case adUnsignedInt: *out = Cell::integer(integer_for(value, ado_type, 0, UINT32_MAX), ado_type); return true;
    case adBigInt: case adUnsignedBigInt:
      *out = Cell::integer(integer_for(value, ado_type, INT64_MIN, INT64_MAX), ado_type);
      return true;
    case adBoolean: {
      const plat::VarResult<double> d = value.to_double();
      if (!d) conversion_failed(value, ado_type);
      *out = Cell::integer(d.value != 0.0 ? VARIANT_TRUE : VARIANT_FALSE, ado_type);
      return true;
    }
    case adCurrency: {
      const plat::VarResult<double> d = value.to_double();
      std::int64_t units;
      if (!d || !jet_currency_units(d.value, units)) conversion_failed(value, ado_type);
      // The same division as in bind_as_type, so the cell holds the very double that would have
      // been stored.
      return real(static_cast<double>(units) / 10000.0);
    }
    case adSingle: case adDouble: case adDecimal: case adNumeric: case adVarNumeric:
    case adDate: case adDBDate: case adDBTime: case adDBTimeStamp: {
      const plat::VarResult<double> d = value.to_double();
      if (!d) conversion_failed(value, ado_type);
      return real(ado_type == adSingle ? static_cast<double>(static_cast<float>(d.value)) : d.value);
    }
    default: break;
  }
  // Types without a rule here, binary ones included, are turned away before out is written; the
  // caller then has to bind the value and read it back.
  if (!is_text_type(ado_type)) return false;
  const plat::VarResult<std::string> t = value.to_utf8();
  if (!t) conversion_failed(value, ado_type);
  // A text past SQLite's length limit is refused by the statement's way.
  if (t.value.size() > 1000000) return false;
  *out = text_cell(t.value, nullptr);
  return true;
}

// Compares the whole number, so a type combined with a flag such as adArray is not known.
bool is_known_type(int t) {
  switch (t) {
    case adEmpty: case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency: case adDate:
    case adBSTR: case adIDispatch: case adError: case adBoolean: case adVariant: case adIUnknown: case adDecimal:
    case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt: case adUnsignedInt: case adBigInt:
    case adUnsignedBigInt: case adFileTime: case adGUID: case adBinary: case adChar: case adWChar: case adNumeric:
    case adUserDefined: case adDBDate: case adDBTime: case adDBTimeStamp: case adChapter: case adPropVariant:
    case adVarNumeric: case adVarChar: case adLongVarChar: case adVarWChar: case adLongVarWChar: case adVarBinary:
    case adLongVarBinary:
      return true;
    default: return false;
  }
}

// Narrower than is_text_type: adBSTR and adGUID are texts there but are not listed here.
bool is_variable_length(int t) {
  switch (t) {
    case adBinary: case adChar: case adWChar: case adVarChar: case adLongVarChar: case adVarWChar:
    case adLongVarWChar: case adVarBinary: case adLongVarBinary:
      return true;
    default: return false;
  }
}

plat::Variant text_variant(std::string_view cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }

std::string cp1251_of(BSTR text) {
  // A null BSTR gives an empty string, and embedded zero characters survive because the length
  // comes from the BSTR.
  return text ? plat::utf16_to_cp1251(std::u16string_view(text, SysStringLen(text))) : std::string();
}

}  // namespace dbx
