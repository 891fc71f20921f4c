/*
 * Creates ADOX columns, with an optional index on them, from description rows, and stores GUIDs in
 * recordset fields as text. For a row, the type is checked and the name looked up, then the column
 * is appended and only after that its index, which refers to the column by name. The ADOX objects
 * come from factory pointers in dbb, and a missing factory counts as failure. COM errors thrown
 * while a column or index is built are caught there and become 0.
 */
#include "furniture/util/db_columns.h"

#include <cstring>
#include <string>

#include "core/binding/dbbind.h"
#include "core/text/resfield.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXIndex.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/ado_enums.h"
#include "platform/types/comerror.h"
#include "platform/text/codepage.h"
#include "platform/types/variant.h"

namespace {

bool column_type_supported(int type) {
  switch (type) {
    case ado::adSmallInt:
    case ado::adInteger:
    case ado::adDouble:
    case ado::adDate:
    case ado::adBoolean:
    case ado::adVarWChar:
      return true;
    default:
      return false;
  }
}

// The index takes the column's own name and covers that one field.
int column_index(CADOXTable* table, const char* name, int type, const TABLE_COLUMN_DESC& d) {
  if (!dbb.NewADOX_Index) return 0;
  try {
    plat::Owned<CADOXIndex> index(dbb.NewADOX_Index());
    if (!index) return 0;
    index->SetShowErrors(0);
    if (!index->Create(name) || !index->AddField(name, type, 0)) return 0;
    // The index's two switches: unique, and primary key (which makes it unique too).
    if ((d.index_flags & 0x80) && !index->SetUnique(1)) return 0;
    if (d.index_switch2) index->SetPrimaryKey(true);
    return table->AddIndex(index.get());
  } catch (const plat::ComError&) {
    return 0;
  }
}

}  // namespace

int CreateTableColumn(CADOXCatalog* catalog, CADOXTable* table, const char* name, int type, int size,
                      int not_nullable) {
  if (!table || !name || !dbb.NewADOX_ColumnI) return 0;
  try {
    plat::Owned<CADOXColumn> column(dbb.NewADOX_ColumnI(table, -1));
    if (!column) return 0;
    column->SetShowErrors(0);
    if (!column->Create(name) || !column->SetType(type) || !column->SetSize(size)) return 0;
    // The catalog has to be attached before the Nullable property is set below, because ADOX
    // offers provider properties only on a column with a parent catalog.
    if (catalog && !column->SetParent(catalog)) return 0;
    if (type != ado::adBoolean && !not_nullable) {
      const plat::Variant on = plat::Variant::from_bool(true);
      if (!column->SetColumnValueProp("Nullable", &on)) return 0;
    }
    return table->AddColumn(column.get());
  } catch (const plat::ComError&) {
    return 0;
  }
}

int CreateTableColumns(CADOXCatalog* catalog, CADOXTable* table, int text_list, const TABLE_COLUMN_DESC* columns,
                       int count) {
  if (!table || (count > 0 && !columns)) return 0;
  for (int i = 0; i < count; ++i) {
    const TABLE_COLUMN_DESC& d = columns[i];
    if (!column_type_supported(d.type)) return 0;
    const char* item = txt_res_field(text_list, d.name_item);
    const std::string name = item ? item : "";
    if (name.empty()) return 0;
    // Only texts carry a length, at most 255 since the field is one byte; the other types pass 0.
    const int size = d.type == ado::adVarWChar ? d.size : 0;
    if (!CreateTableColumn(catalog, table, name.c_str(), d.type, size, d.not_nullable)) return 0;
    // Any nonzero flag makes an index: 0x01 gives a plain one, 0x80 a unique one. With flags 0 the
    // second switch has no effect.
    if (d.index_flags && !column_index(table, name.c_str(), d.type, d)) return 0;
  }
  return 1;
}

int SetGuidField(CADORecordset* rs, const char* field, const OID* id) {
  if (!rs || !field || !id) return 0;
  char text[GUID_TEXT_LENGTH + 1];
  guid_to_text(text, &id->guid);
  return rs->SetFieldValue(field, text);
}

int GetGuidField(CADORecordset* rs, const char* field, OID* id, int null_pattern) {
  if (!id) return 0;
  *id = OID{};
  if (!rs || !field) return 0;
  plat::Variant value;
  if (!rs->GetFieldValue(field, value)) return 0;
  // A null field is a successful read, so the caller gets 1 with the id already zeroed.
  if (value.is_null() || value.vt() == plat::VT_EMPTY) return 1;
  const auto text = value.to_text();
  if (!text) return 0;
  const std::string ascii = plat::utf16_to_cp1251(text.value);
  if (!ascii.empty()) guid_from_text(&id->guid, ascii.c_str());
  id->kind = 0;
  if (null_pattern) {
    bool pattern = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&id->guid);
    // One differing byte is enough to keep the GUID as read; only CC in all sixteen turns it to
    // zero.
    for (std::size_t i = 0; i < sizeof id->guid; ++i) pattern = pattern && bytes[i] == 0xCC;
    if (pattern) id->guid = GUID{};
  }
  return 1;
}
