/*
 * Turns a recordset's field metadata, the caption dictionaries and the database catalogue into
 * plain structures and strings for the grids. ReadColumnFormat settles each field's base table and
 * base column, and these two then serve as the search keys in ColumnCaption and
 * ReadColumnDefaults, so a description has to be read before either is called. ValueText is the
 * shared way from a variant to text. Nothing is kept between calls. A failed conversion in a
 * field's properties reaches the caller as plat::ComError, while one met when a column's default
 * is read only leaves that column without a default.
 */
#include "platform/gridkit/db/adofields.h"

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"

namespace gridkit {

namespace {

bool blank_value(const plat::Variant& v) { return v.is_empty() || v.is_null(); }

// Throws on every result but S_OK, so a returned value is fully converted. Callers test
// blank_value first, because a null does not convert to a number.
plat::Variant field_value_as(const plat::Variant& v, plat::VarType vt) {
  plat::Variant out;
  if (const HRESULT hr = v.change_type(vt, out); hr != S_OK) throw plat::ComError(hr);
  return out;
}

}  // namespace

bool ado_is_text_type(int t) { return t == 8 || t == 129 || t == 130 || (t >= 200 && t <= 203); }
bool ado_is_int_type(int t) { return t == 2 || t == 3 || t == 17 || t == 18 || t == 19; }
bool ado_is_real_type(int t) { return t == 4 || t == 5 || t == 14 || t == 131; }
bool ado_is_date_type(int t) { return t == 7 || (t >= 133 && t <= 135); }

std::string ValueText(const plat::Variant& v) {
  if (blank_value(v)) return {};
  const auto t = v.to_text();
  if (!t) throw plat::ComError(t.hr);
  return plat::utf16_to_cp1251(t.value);
}

tagADO_COLFORMAT ReadColumnFormat(CADORecordset& rs, int field) {
  RsFieldInfo info{};
  rs.GetFieldInfo(field, &info);
  tagADO_COLFORMAT f;
  f.name = info.name;
  f.type = info.type;
  f.defined_size = info.defined_size;
  // Properties are looked up by field name through a reference to f, so f.name must be set before
  // the first call.
  const auto prop = [&](const char* name) {
    plat::Variant v;
    rs.GetFieldValuePropSS(f.name.c_str(), name, &v);
    return v;
  };
  f.base_table = ValueText(prop("BASETABLENAME"));
  f.base_column = ValueText(prop("BASECOLUMNNAME"));
  // Half a pair is no use as a key: a known table with an empty column loses the table too. The
  // empty base_table is what makes ReadColumnDefaults pass over the field.
  if (f.base_table.empty() || f.base_column.empty()) {
    f.base_table.clear();
    f.base_column = f.name;
    f.read_only = f.computed = 1;
  }
  const plat::Variant key = prop("KEYCOLUMN");
  // A boolean true converts to -1, not 1, so the flag is to be tested against zero. Blank counts
  // as not a key.
  f.key_column = static_cast<std::int16_t>(blank_value(key) ? 0 : field_value_as(key, plat::VT_I4).integer());
  const plat::Variant autoinc = prop("ISAUTOINCREMENT");
  if (!blank_value(autoinc) && field_value_as(autoinc, plat::VT_I4).integer() != 0) f.read_only = f.auto_increment = 1;
  if (f.type == 205) f.read_only = 1;
  return f;
}

std::string ColumnCaption(const tagADO_COLFORMAT& f, const std::vector<tagM_REPTBL>* tables,
                          const std::vector<tagM_REPFLD>* fields) {
  if (!fields || fields->empty()) return f.name;
  std::optional<int> table;
  // A null dictionary leaves the table open and any table's field record may match. A dictionary
  // without the base table, even an empty one, ends with the field's own name, so a column of the
  // same name elsewhere cannot lend its caption.
  if (tables) {
    for (const tagM_REPTBL& t : *tables)
      if (plat::cp1251_equal_nocase(t.name, f.base_table)) {
        table = t.number;
        break;
      }
    if (!table) return f.name;
  }
  // With base table number 7 and base column "Sum", a record "SUM" of table 3 is passed over and
  // "SUM" of table 7 gives the caption.
  for (const tagM_REPFLD& r : *fields)
    if ((!table || r.table == *table) && plat::cp1251_equal_nocase(r.name, f.base_column)) return r.caption;
  return f.name;
}

std::optional<ColumnDefaults> ReadColumnDefaults(CADODataBase& db,
                                                           const std::vector<tagADO_COLFORMAT>& formats,
                                                           const AdoCatalogFactories& make) {
  const plat::Variant connection = db.GetConnectionString();
  if (blank_value(connection) || !make.catalog || !make.table || !make.column) return std::nullopt;
  plat::Owned<CADOXCatalog> catalog(make.catalog());
  if (!catalog) return std::nullopt;
  catalog->SetShowErrors(0);
  if (!catalog->Open(ValueText(connection).c_str())) return std::nullopt;
  const int tables = catalog->GetTableCount();
  // One slot for each format at the same index, all starting without a value; every "continue"
  // below therefore means "no default" and keeps the positions aligned.
  ColumnDefaults out(formats.size());
  for (std::size_t j = 0; j < formats.size(); ++j) {
    const tagADO_COLFORMAT& f = formats[j];
    if (f.base_table.empty()) continue;
    bool found = false;
    // This match is case-sensitive, unlike the one for captions. The table object is made only for
    // a name the catalogue lists.
    for (int t = 0; t < tables && !found; ++t) found = ValueText(catalog->GetTableName(t)) == f.base_table;
    if (!found) continue;
    plat::Variant value;
    try {
      plat::Owned<CADOXTable> table(make.table(catalog.get(), f.base_table.c_str()));
      if (!table) continue;
      plat::Owned<CADOXColumn> column(make.column(table.get(), f.base_column.c_str()));
      if (!column) continue;
      column->SetShowErrors(0);
      // Empty means the column has no default. A null or a number goes on to the next test and
      // gives an empty text instead.
      if (!column->GetColumnValueProp("Default", &value) || value.is_empty()) continue;
      if (value.vt() != plat::VT_BSTR) {
        out[j] = std::string();
        continue;
      }
      // Only one matching outer pair is removed: 'new' becomes new and '' becomes an empty text,
      // but ('new') stays whole, and the length test keeps a lone quote as it is.
      std::string text = ValueText(value);
      // A default that SQL writes as a quoted literal is the text inside the quotes.
      if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
      out[j] = std::move(text);
    } catch (const plat::ComError&) {
      continue;  // the default lookup is silent
    }
  }
  return out;
}

}  // namespace gridkit
