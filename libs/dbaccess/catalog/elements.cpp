// The elements of a table: columns, indexes and keys, fresh or attached.
#include <algorithm>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/jetsql/translator.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::cat {
namespace {

using namespace ado;

// The number must take up the whole text: "1e5" passes and "12abc" stops at the "a". The letters x
// and n are refused because strtod also reads hexadecimal, "inf" and "nan", which are to be kept
// as texts.
bool looks_numeric(std::string_view s) {
  if (s.empty()) return false;
  char* end = nullptr;
  const std::string text(s);
  plat::c_strtod(text.c_str(), &end);
  return end && *end == '\0' && text.find_first_of("xXnN") == std::string::npos;
}

// A "Default" value as the expression of a DEFAULT clause (Windows-1251);
// empty for none. A text in quotes or one that reads as a number stands as it
// is; other texts are values.
std::string default_sql_of(const plat::Variant& v) {
  switch (v.vt()) {
    case plat::VT_EMPTY: case plat::VT_NULL: return {};
    // Truth is written as -1, Jet's True, and the words True and Yes below give the same value.
    case plat::VT_BOOL: return v.integer() != 0 ? "-1" : "0";
    case plat::VT_BSTR: {
      const std::string text = cp1251_of(v.bstr());
      if (text.empty()) return {};
      // Quotes are tested before numbers, so "12" in quotes stays a text while a bare 12 becomes a
      // number. The size test keeps a lone quote mark from counting as both ends; it falls through
      // and is quoted as a value.
      if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return quote_text(text.substr(1, text.size() - 2));
      if (looks_numeric(text)) return text;
      if (same_name(text, "True") || same_name(text, "Yes")) return "-1";
      if (same_name(text, "False") || same_name(text, "No")) return "0";
      return quote_text(text);
    }
    default: {
      const auto d = v.to_double();
      if (!d) raise(kErrDataConversion, "Значение по умолчанию не приводится к полю");
      // 17 significant digits are enough to read back exactly the same double; 0.1 is written as
      // 0.10000000000000001.
      return plat::c_format("%.17g", d.value);
    }
  }
}

// The provider's column properties, in its order.
enum ColumnProperty {
  // Each value is the row of its property in kColumnProperties, and Column::properties switches on
  // it while walking that array, so a property must be added or moved in both lists alike.
  kAutoincrement,
  kDefault,
  kDescription,
  kNullable,
  kFixedLength,
  kSeed,
  kIncrement,
  kValidationText,
  kValidationRule,
  kNotLastColumn,
  kAutoGenerate,
  kOneBlobPerPage,
  kCompressedUnicode,
  kAllowZeroLength,
  kHyperlink,
};
constexpr struct {
  const char* name;
  int type;
} kColumnProperties[] = {
    {"Autoincrement", adBoolean},
    {"Default", adVariant},
    {"Description", adBSTR},
    {"Nullable", adBoolean},
    {"Fixed Length", adBoolean},
    {"Seed", adInteger},
    {"Increment", adInteger},
    {"Jet OLEDB:Column Validation Text", adBSTR},
    {"Jet OLEDB:Column Validation Rule", adBSTR},
    {"Jet OLEDB:IISAM Not Last Column", adBoolean},
    {"Jet OLEDB:AutoGenerate", adBoolean},
    {"Jet OLEDB:One BLOB per Page", adBoolean},
    {"Jet OLEDB:Compressed UNICODE Strings", adBoolean},
    {"Jet OLEDB:Allow Zero Length", adBoolean},
    {"Jet OLEDB:Hyperlink", adBoolean},
};

// A column of an index or a key: its name, with the type and size the table gives it.
Ref<Column> member_column(const TableDef& table, const std::string& name) {
  // The result is a fresh column, so changing it does not touch the table. A name the table lacks
  // keeps the default type and size.
  Ref<Column> col = make_ref<Column>();
  col->set_name(name);
  if (const ColumnDef* c = find_named(table.columns, name)) {
    col->set_type(c->type);
    col->set_defined_size(c->size);
  }
  return col;
}

}  // namespace

// --- Column ---

Column::Column() = default;

bool Column::attached() const { return static_cast<bool>(table_); }

Ref<Column> Column::fresh(std::string_view name, int type, long defined_size) {
  Ref<Column> col = make_ref<Column>();
  col->def_.name = std::string(name);
  col->def_.type = type;
  col->def_.size = defined_size;
  return col;
}

// An attached column keeps only its name as the way back to the table: every call reads the
// table's definition again and picks the column out by def_.name. That field must therefore follow
// each rename.
ColumnDef Column::definition() const {
  if (!table_) return def_;
  TableDef def = table_->definition();
  return std::move(still_stored(def.columns, def_.name, "Поля", def.name));
}

// Takes a whole definition, not a difference: callers copy definition(), alter one field and pass
// it back. For an attached column def_ is left alone, since the next read comes from the database.
void Column::change(const ColumnDef& changed) {
  if (table_) change_column(table_->connection(), table_->name_, def_.name, changed);
  else def_ = changed;
}

// Unlike Index::name and Key::name, this goes to the database when attached.
std::string Column::name() { return table_ ? definition().name : def_.name; }

void Column::set_name(std::string_view name) {
  // The table is renamed first: if that raises, def_.name still names the stored column.
  if (table_) rename_column(table_->connection(), table_->name_, def_.name, name);
  def_.name = std::string(name);
}

int Column::type() { return definition().type; }

void Column::set_type(int ado_type) {
  ColumnDef d = definition();
  d.type = ado_type;
  if (table_) declared_type(d);  // refuses a type without a Jet name before the rebuild
  change(d);
}

long Column::defined_size() { return definition().size; }

void Column::set_defined_size(long size) {
  // Zero is accepted; a negative size is refused before the table is read or changed.
  if (size < 0) raise(kErrInvalidArgument, plat::c_format("Недопустимый размер поля %ld", size));
  ColumnDef d = definition();
  d.size = size;
  change(d);
}

long Column::attributes() {
  const ColumnDef d = definition();
  long a = d.nullable ? kColNullable : 0;
  // Fixed length is judged by the declared type when attached, and by exclusion of the six
  // variable-length ADO types when fresh. A fresh nullable adInteger gives 2 | 1 = 3, a fresh
  // adVarWChar that is not nullable gives 0.
  if (table_ && column_type_of(declared_type(d)).fixed) a |= kColFixed;
  else if (!table_ && d.type != adVarWChar && d.type != adVarChar && d.type != adLongVarWChar &&
           d.type != adLongVarChar && d.type != adVarBinary && d.type != adLongVarBinary)
    a |= kColFixed;
  return a;
}

void Column::set_attributes(long attributes) {
  ColumnDef d = definition();
  // Only the nullable bit is used: fixed length follows from the type, so 3 and 2 have the same
  // effect here. An unchanged bit returns early and spares an attached table the rebuild.
  const bool nullable = (attributes & kColNullable) != 0;
  if (d.nullable == nullable) return;
  d.nullable = nullable;
  change(d);
}

std::string Column::related_column() { return related_column_; }
void Column::set_related_column(std::string_view name) { related_column_ = std::string(name); }

// The table's catalogue takes precedence: a catalogue set on a fresh column shows only while the
// column is in no table or its table has none.
Ref<Catalog> Column::parent_catalog() const {
  if (table_) return table_->catalog_;
  if (fresh_table_ && fresh_table_->catalog_) return fresh_table_->catalog_;
  return catalog_;
}

void Column::set_parent_catalog(Ref<Catalog> catalog) {
  // An attached column accepts only the catalogue its table already has.
  if (table_ && catalog.get() != table_->catalog_.get())
    raise(kErrIllegalOperation, "Поле '" + def_.name + "' уже принадлежит таблице каталога");
  catalog_ = std::move(catalog);
}

Properties Column::properties() {
  Properties out;
  if (!table_ && !fresh_table_ && !catalog_) return out;
  // Getters and setters work at the moment of use, not on a snapshot. They hold a plain pointer to
  // this column and no counted reference, so the column must be kept alive while its properties
  // are used.
  for (int i = 0; i < static_cast<int>(std::size(kColumnProperties)); ++i) {
    auto get = [this, i]() -> plat::Variant {
      // Read ahead of the switch, so even the constant properties consult the table of an attached
      // column.
      const ColumnDef d = definition();
      switch (i) {
        case kAutoincrement: return plat::Variant::from_bool(d.autoincrement);
        case kDefault: return d.default_sql.empty() ? plat::Variant() : text_variant(d.default_sql);
        case kDescription:
          // An attached column's description is a note kept under the table and column names; a
          // fresh one has only the member.
          return text_variant(table_ ? read_note(table_->connection(), table_->name_, d.name, "description") : description_);
        case kNullable: return plat::Variant::from_bool(d.nullable);
        case kFixedLength: return plat::Variant::from_bool((attributes() & kColFixed) != 0);
        case kSeed: case kIncrement: return plat::Variant::from_i4(1);
        case kValidationText: case kValidationRule: return text_variant("");
        case kCompressedUnicode: case kAllowZeroLength:
          return plat::Variant::from_bool(d.type == adVarWChar || d.type == adLongVarWChar);
        default: return plat::Variant::from_bool(false);
      }
    };
    std::function<void(const plat::Variant&)> set;
    // Four properties get a setter; the others keep an empty function.
    switch (i) {
      case kAutoincrement:
        set = [this](const plat::Variant& v) {
          ColumnDef d = definition();
          d.autoincrement = property_bool(v);
          // An auto-increment column cannot be nullable. Turning the property off again does not
          // bring nullability back.
          if (d.autoincrement) d.nullable = false;
          change(d);
        };
        break;
      case kNullable:
        set = [this](const plat::Variant& v) {
          ColumnDef d = definition();
          d.nullable = property_bool(v);
          change(d);
        };
        break;
      case kDefault:
        set = [this](const plat::Variant& v) {
          ColumnDef d = definition();
          // The value is stored as an expression, not as given: on a fresh column "Yes" is kept,
          // and read back, as "-1". Null or an empty text removes the default.
          d.default_sql = default_sql_of(v);
          change(d);
        };
        break;
      case kDescription:
        set = [this](const plat::Variant& v) {
          const auto t = v.to_text();
          if (!t) raise(kErrDataConversion, "Описание поля задается текстом");
          // The conversion to text is checked first, so a value that fails leaves both the member
          // and the stored note as they were.
          description_ = plat::utf16_to_cp1251(t.value);
          if (table_) write_note(table_->connection(), table_->name_, definition().name, "description", description_);
        };
        break;
      default: break;
    }
    out.add({kColumnProperties[i].name, kColumnProperties[i].type, get, set});
  }
  return out;
}

// --- Index ---

Index::Index() = default;

bool Index::attached() const { return static_cast<bool>(table_); }

// The setters and append_column call this before touching def_ or columns_, so a refused call
// changes nothing.
void Index::refuse_attached() const {
  if (table_) raise(kErrIllegalOperation, "Индекс '" + def_.name + "' уже в таблице: его нельзя изменить");
}

// For a fresh index the column objects are the source: their current names fill the list, and
// def_.columns is not used. Each column gets an ascending entry, so two columns give two false
// flags and both lists keep the same length.
IndexDef Index::definition() const {
  if (!table_) {
    IndexDef d = def_;
    d.columns.clear();
    for (const Ref<Column>& c : columns_) d.columns.push_back(c->name());
    d.descending.assign(d.columns.size(), false);
    return d;
  }
  TableDef def = table_->definition();
  return std::move(still_stored(def.indexes, def_.name, "Индекса", def.name));
}

// Needs no read of the database, because an attached index cannot be renamed through this object.
std::string Index::name() { return def_.name; }

void Index::set_name(std::string_view name) {
  refuse_attached();
  def_.name = std::string(name);
}

bool Index::primary_key() { return definition().primary; }

void Index::set_primary_key(bool primary) {
  refuse_attached();
  def_.primary = primary;
}

bool Index::unique() { return definition().unique; }

void Index::set_unique(bool unique) {
  refuse_attached();
  def_.unique = unique;
}

long Index::column_count() { return static_cast<long>(definition().columns.size()); }

Ref<Column> Index::column(const ItemKey& key) {
  // A fresh index hands out its own column objects, so renaming one changes the index's
  // definition. An attached index builds new ones on each call, and changes to those go nowhere.
  if (!table_) return columns_[item_position(columns_, key, "поля индекса")];
  const IndexDef d = definition();
  const TableDef table = table_->definition();
  std::vector<Ref<Column>> cols;
  for (const std::string& n : d.columns) cols.push_back(member_column(table, n));
  return cols[item_position(cols, key, "поля индекса")];
}

void Index::append_column(std::string_view name, int type, long defined_size) {
  refuse_attached();
  if (find_named(columns_, name)) raise(kErrObjectInCollection, "Поле '" + std::string(name) + "' уже есть в индексе");
  columns_.push_back(Column::fresh(name, type, defined_size));
}

Properties Index::properties() {
  Properties out;
  // Takes a pointer to a member and reads it through definition() at each access, so a flag set
  // later is seen; the values given to the other helper are captured once.
  const auto flag = [this](bool IndexDef::*member) {
    return [this, member] { return plat::Variant::from_bool(definition().*member); };
  };
  const auto fixed = [](plat::Variant v) { return [v] { return v; }; };
  out.add({"Auto-Update", adBoolean, fixed(plat::Variant::from_bool(true)), {}});
  out.add({"Clustered", adBoolean, fixed(plat::Variant::from_bool(false)), {}});
  out.add({"Fill Factor", adInteger, fixed(plat::Variant::from_i4(100)), {}});
  out.add({"Initial Size", adInteger, fixed(plat::Variant::from_i4(0)), {}});
  out.add({"Null Collation", adInteger, fixed(plat::Variant::from_i4(4)), {}});  // nulls sort low
  out.add({"Null Keys", adInteger, [this] { return plat::Variant::from_i4(definition().primary ? 1 : 0); }, {}});
  // Writing goes through the ordinary setter, so an attached index refuses it. The value is
  // converted first, and one that is not a truth raises kErrDataConversion even there.
  out.add({"Primary Key", adBoolean, flag(&IndexDef::primary),
           [this](const plat::Variant& v) { set_primary_key(property_bool(v)); }});
  out.add({"Sort Bookmarks", adBoolean, fixed(plat::Variant::from_bool(false)), {}});
  out.add({"Temporary Index", adBoolean, fixed(plat::Variant::from_bool(false)), {}});
  out.add({"Unique", adBoolean, flag(&IndexDef::unique), [this](const plat::Variant& v) { set_unique(property_bool(v)); }});
  return out;
}

// --- Key ---

Key::Key() = default;

bool Key::attached() const { return static_cast<bool>(table_); }

void Key::refuse_attached() const {
  if (table_) raise(kErrIllegalOperation, "Ключ '" + def_.name + "' уже в таблице: его нельзя изменить");
}

// Names and related names of a fresh key are pushed in pairs, so position i of one list belongs to
// position i of the other; a column without a related one contributes an empty text.
KeyDef Key::definition() const {
  if (!table_) {
    KeyDef d = def_;
    d.columns.clear();
    d.related_columns.clear();
    for (const Ref<Column>& c : columns_) {
      d.columns.push_back(c->name());
      d.related_columns.push_back(c->related_column());
    }
    return d;
  }
  TableDef def = table_->definition();
  return std::move(still_stored(def.keys, def_.name, "Ключа", def.name));
}

std::string Key::name() { return def_.name; }

void Key::set_name(std::string_view name) {
  refuse_attached();
  def_.name = std::string(name);
}

int Key::type() { return definition().type; }

void Key::set_type(int type) {
  refuse_attached();
  if (type != kKeyPrimary && type != kKeyForeign && type != kKeyUnique)
    raise(kErrInvalidArgument, plat::c_format("Неизвестный вид ключа %d", type));
  def_.type = type;
}

std::string Key::related_table() { return definition().related_table; }

void Key::set_related_table(std::string_view name) {
  refuse_attached();
  def_.related_table = std::string(name);
}

int Key::delete_rule() { return definition().delete_rule; }

void Key::set_delete_rule(int rule) {
  refuse_attached();
  // The rule codes run without gaps from 0 to 3, so a range test is enough; the old rule stays
  // when it fails.
  if (rule < kRuleNone || rule > kRuleSetDefault) raise(kErrInvalidArgument, plat::c_format("Неизвестное правило %d", rule));
  def_.delete_rule = rule;
}

int Key::update_rule() { return definition().update_rule; }

void Key::set_update_rule(int rule) {
  refuse_attached();
  if (rule < kRuleNone || rule > kRuleSetDefault) raise(kErrInvalidArgument, plat::c_format("Неизвестное правило %d", rule));
  def_.update_rule = rule;
}

long Key::column_count() { return static_cast<long>(definition().columns.size()); }

Ref<Column> Key::column(const ItemKey& key) {
  if (!table_) return columns_[item_position(columns_, key, "поля ключа")];
  const KeyDef d = definition();
  const TableDef table = table_->definition();
  std::vector<Ref<Column>> cols;
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    cols.push_back(member_column(table, d.columns[i]));
    // The related list may be shorter than the columns, as for a key that refers to no other
    // table; such columns keep an empty related name.
    if (i < d.related_columns.size()) cols.back()->set_related_column(d.related_columns[i]);
  }
  return cols[item_position(cols, key, "поля ключа")];
}

void Key::append_column(Column& column) {
  refuse_attached();
  const std::string name = column.name();
  if (name.empty()) raise(kErrInvalidArgument, "Не задано имя поля ключа");
  if (find_named(columns_, name)) raise(kErrObjectInCollection, "Поле '" + name + "' уже есть в ключе");
  // The key keeps a copy of the name, type, size and related column. The caller's object may be
  // attached to a table or change later without effect on the key.
  Ref<Column> col = Column::fresh(name, column.type(), column.defined_size());
  col->related_column_ = column.related_column();
  columns_.push_back(std::move(col));
}

void Key::append_column(std::string_view name, int type, long defined_size) {
  // The temporary column lives until the call ends, which is long enough because the other
  // overload copies it. Its related column is empty, and the same checks for an empty or repeated
  // name apply.
  append_column(*Column::fresh(name, type, defined_size));
}

}  // namespace dbx::cat
