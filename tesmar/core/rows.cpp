/*
 * Reads and writes single module rows of a set, and checks or extends the database that holds
 * them. Row access goes through the Database and Query wrappers, which a function's end closes;
 * the other two functions use raw library objects and must call Destroy themselves.
 */
#include "tesmar/core/rows.h"

#include "dabrix/CADODataBase.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/store_db.h"

namespace tesmar {

RowRead read_module_row(const std::string& database, const std::string& module, ModuleRow& out, bool with_env) {
  const Database db(database);
  if (!db) return RowRead::no_database;
  const Query q(db, ModuleQuery("SELECT *", module));
  // No match and several matches are treated alike, so a duplicated name is never resolved by
  // guessing.
  if (!q.one_row() || ado().VRS_First(q.get()) != 1) return RowRead::not_one_row;
  out.language = TextField(q, 3);
  // The language is checked before the script is fetched; on bad_language, out holds the language
  // alone from this row.
  if (out.language != "VBScript" && out.language != "JScript") return RowRead::bad_language;
  out.function = TextField(q, 5);
  out.parameters = TextField(q, 6);
  // A missing script reads as empty text and the result is still ok.
  out.text = BlobField(q, "VSCRScript", true).value_or("");
  if (with_env) out.env = BlobField(q, "VSCREnv", false).value_or("");
  return RowRead::ok;
}

bool write_module_row(const std::string& database, const std::string& module, const std::string& text,
                      const std::string* env) {
  const Database db(database);
  const Query q(db, ModuleQuery("SELECT *", module));
  if (!q.one_row() || ado().VRS_First(q.get()) != 1) return false;
  // Without the update the query drops the edit when it closes.
  if (!PutBlobField(q, "VSCRScript", text)) return false;
  if (env != nullptr && !PutBlobField(q, "VSCREnv", *env)) return false;
  return ado().VRS_Update(q.get()) == 1;
}

bool opens_as_database(const std::string& path, std::string* why) {
  if (ado().NewADO_Database == nullptr) return false;
  CADODataBase* db = ado().NewADO_Database();
  if (db == nullptr) return false;
  // Asked before anything is opened: the library's own box would come before
  // the caller's answer.
  db->SetShowErrors(0);
  const bool opened = db->Open(JetConnection(path).c_str(), "", "") == 1;
  if (!opened && why != nullptr) *why = VariantText(db->GetErrorDescription());
  // The reason must be read before this, while the object still exists.
  db->Destroy(1);
  return opened;
}

bool prepare_module_set(const std::string& path) {
  const AdoLibrary& a = ado();
  if (a.NewADOX_Catalog == nullptr || a.NewADOX_TableS == nullptr) return false;
  CADOXCatalog* catalog = a.NewADOX_Catalog();
  if (catalog == nullptr) return false;
  bool prepared = false;
  try {
    if (catalog->Open(JetConnection(path).c_str()) == 1) {
      const int count = catalog->GetTableCount();
      for (int i = 0; i < count && !prepared; ++i) prepared = VariantText(catalog->GetTableName(i)) == "VSCR";
      if (prepared) {
        CADOXTable* table = a.NewADOX_TableS(catalog, "VSCR");
        if (table != nullptr) {
          // Nine columns get VSCREnv as the tenth; ten or more are left alone, so a second call
          // adds nothing.
          if (table->GetCountColumns() <= 9) table->AddField("VSCREnv", 205, 0);
          table->Destroy(1);
        }
      }
    }
  } catch (...) {
    // Swallowing the exception lets the catalogue be destroyed below on this path too.
    prepared = false;
  }
  catalog->Destroy(1);
  return prepared;
}

}  // namespace tesmar
