#include "tesmar/core/rows.h"

#include <cstdint>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/text/codepage.h"
#include "platform/text/sqltext.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/docs.h"

namespace tesmar {

namespace {

std::string row_query(const std::string& module) {
  return "SELECT * FROM VSCR WHERE VSCRName = " + plat::jet_literal(module);
}

// A text value of a row; nullopt for a value of another type (null included).
std::optional<std::string> text_value(const plat::Variant& v) {
  if (v.vt() != plat::VT_BSTR) return std::nullopt;
  const BSTR b = v.bstr();
  return plat::utf16_to_cp1251(std::u16string_view(b ? b : u"", SysStringLen(b)));
}

// A long binary column, whole; empty when the column is missing or empty.
std::string blob(const AdoLibrary& a, CADORecordset* rs, const char* column) {
  const int size = a.VRS_SizeBlob(rs, column);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  std::uint32_t needed = 0;
  if (a.VRS_GetBlob(rs, column, out.data(), static_cast<std::uint32_t>(size), &needed) != 1) return {};
  return out;
}

// One connection and the recordset of the one row named `module`.
class RowCursor {
 public:
  RowCursor(const std::string& database, const std::string& module) : a_(ado()) {
    db_ = a_.VDB_OpenDB(database.c_str());
    if (db_ == nullptr) return;
    int rows = 0, fields = 0;
    rs_ = a_.VDB_Execute(db_, row_query(module).c_str(), &rows, &fields);
    one_ = rs_ != nullptr && rows == 1 && a_.VRS_First(rs_) == 1;
  }
  ~RowCursor() {
    if (rs_ != nullptr) a_.VRS_CloseRS(&rs_);
    if (db_ != nullptr) a_.VDB_CloseDB(&db_);
  }
  RowCursor(const RowCursor&) = delete;
  RowCursor& operator=(const RowCursor&) = delete;

  bool opened() const { return db_ != nullptr; }
  bool one_row() const { return one_; }
  CADORecordset* rs() const { return rs_; }

 private:
  const AdoLibrary& a_;
  CADODataBase* db_ = nullptr;
  CADORecordset* rs_ = nullptr;
  bool one_ = false;
};

}  // namespace

RowRead read_module_row(const std::string& database, const std::string& module, ModuleRow& out, bool with_env) {
  const AdoLibrary& a = ado();
  RowCursor row(database, module);
  if (!row.opened()) return RowRead::no_database;
  if (!row.one_row()) return RowRead::not_one_row;
  plat::Variant v;
  a.VRS_GetIField(row.rs(), 3, &v);
  out.language = text_value(v).value_or("");
  if (out.language != "VBScript" && out.language != "JScript") return RowRead::bad_language;
  a.VRS_GetIField(row.rs(), 5, &v);
  out.function = text_value(v).value_or("");
  a.VRS_GetIField(row.rs(), 6, &v);
  out.parameters = text_value(v).value_or("");
  const std::string script = blob(a, row.rs(), "VSCRScript");
  out.text = script.substr(0, script.find('\0'));
  if (with_env) out.env = blob(a, row.rs(), "VSCREnv");
  return RowRead::ok;
}

bool write_module_row(const std::string& database, const std::string& module, const std::string& text,
                      const std::string* env) {
  const AdoLibrary& a = ado();
  RowCursor row(database, module);
  if (!row.one_row()) return false;
  // Without the update the recordset drops the edit when it closes.
  if (a.VRS_PutBlob(row.rs(), "VSCRScript", text.data(), static_cast<std::uint32_t>(text.size())) != 1) return false;
  if (env != nullptr &&
      a.VRS_PutBlob(row.rs(), "VSCREnv", env->data(), static_cast<std::uint32_t>(env->size())) != 1)
    return false;
  return a.VRS_Update(row.rs()) == 1;
}

bool prepare_module_set(const std::string& path) {
  const AdoLibrary& a = ado();
  if (a.NewADOX_Catalog == nullptr || a.NewADOX_TableS == nullptr) return false;
  CADOXCatalog* catalog = a.NewADOX_Catalog();
  if (catalog == nullptr) return false;
  bool prepared = false;
  try {
    if (catalog->Open(("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path).c_str()) == 1) {
      const int count = catalog->GetTableCount();
      for (int i = 0; i < count && !prepared; ++i) prepared = text_value(catalog->GetTableName(i)) == "VSCR";
      if (prepared) {
        CADOXTable* table = a.NewADOX_TableS(catalog, "VSCR");
        if (table != nullptr) {
          if (table->GetCountColumns() <= 9) table->AddField("VSCREnv", 205, 0);
          table->Destroy(1);
        }
      }
    }
  } catch (...) {
    prepared = false;
  }
  catalog->Destroy(1);
  return prepared;
}

}  // namespace tesmar
