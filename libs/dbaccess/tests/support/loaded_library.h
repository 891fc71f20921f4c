// What the library's tests share: the library loaded by name as the programs
// load it, its factories, a fresh database file in a temporary folder, and a
// capture of the error reports. Texts in these tests are Windows-1251 (the
// library's sources, tests included, are compiled to that code page).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADOParameter.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXIndex.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/CADOXView.h"
#include "dabrix/JetEngine.h"
#include "dabrix/ado_enums.h"
#include "dabrix/dabrix.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/suite_library.h"
#include "testing/temp_folder.h"

namespace dabrix_test {

// The suite's loader takes the library by name and gives back a reference, so tests can also ask
// this handle for loaded() and error(). RecordsetFixture::SetUp does that before it calls a
// factory.
inline const plat::DynLib& dabrix() { return ordel_test::suite_library("Dabrix.dll"); }

// F occurs only in the return type, so the caller has to spell it out. The name is plain text to
// the compiler, which cannot check it against F: a mismatched pair still compiles and then calls
// the export through the wrong signature.
template <class F>
F dabrix_export(const char* name) {
  return ordel_test::suite_export<F>("Dabrix.dll", name);
}

using DbPtr = plat::Owned<CADODataBase>;
using CommandPtr = plat::Owned<CADOCommand>;
using ParameterPtr = plat::Owned<CADOParameter>;
using EnginePtr = plat::Owned<JetEngine>;

// The pattern of the factories below: look the export up, call it, and put the raw pointer into an
// Owned at once, so that the test never holds an unowned object.
inline DbPtr new_database() { return DbPtr(dabrix_export<NewADO_DatabaseFn>("NewADO_Database")()); }
inline CommandPtr new_command(CADODataBase* db, const char* text, int type) {
  return CommandPtr(dabrix_export<NewADO_CommandFn>("NewADO_Command")(db, text, type));
}
inline ParameterPtr new_parameter(int type, long size, int direction, const char* name) {
  return ParameterPtr(dabrix_export<NewADO_ParameterFn>("NewADO_Parameter")(type, size, direction, name));
}
inline EnginePtr new_engine() { return EnginePtr(dabrix_export<NewJET_EngineFn>("NewJET_Engine")()); }

// The catalogue's objects.
using CatalogPtr = plat::Owned<CADOXCatalog>;
using TablePtr = plat::Owned<CADOXTable>;
using ColumnPtr = plat::Owned<CADOXColumn>;
using IndexPtr = plat::Owned<CADOXIndex>;
using KeyPtr = plat::Owned<CADOXKey>;
using ColumnIndexPtr = plat::Owned<CADOXColumnIndex>;
using ColumnKeyPtr = plat::Owned<CADOXColumnKey>;
using UserPtr = plat::Owned<CADOXUser>;
using ViewPtr = plat::Owned<CADOXView>;
using ProcedurePtr = plat::Owned<CADOXProcedure>;

inline CatalogPtr new_catalog() { return CatalogPtr(dabrix_export<NewADOX_CatalogFn>("NewADOX_Catalog")()); }
inline TablePtr new_table(CADOXCatalog* catalog, const char* name) {
  return TablePtr(dabrix_export<NewADOX_TableSFn>("NewADOX_TableS")(catalog, name));
}
inline TablePtr new_table(CADOXCatalog* catalog, int index) {
  return TablePtr(dabrix_export<NewADOX_TableIFn>("NewADOX_TableI")(catalog, index));
}
inline ColumnPtr new_column(CADOXTable* table, const char* name) {
  return ColumnPtr(dabrix_export<NewADOX_ColumnSFn>("NewADOX_ColumnS")(table, name));
}
inline ColumnPtr new_column(CADOXTable* table, int index) {
  return ColumnPtr(dabrix_export<NewADOX_ColumnIFn>("NewADOX_ColumnI")(table, index));
}
// This form takes no table, unlike the two overloads after it, which hand one to the factory.
inline IndexPtr new_index() { return IndexPtr(dabrix_export<NewADOX_IndexFn>("NewADOX_Index")()); }
inline IndexPtr new_index(CADOXTable* table, const char* name) {
  return IndexPtr(dabrix_export<NewADOX_IndexSFn>("NewADOX_IndexS")(table, name));
}
inline IndexPtr new_index(CADOXTable* table, int index) {
  return IndexPtr(dabrix_export<NewADOX_IndexIFn>("NewADOX_IndexI")(table, index));
}
inline KeyPtr new_key() { return KeyPtr(dabrix_export<NewADOX_KeyFn>("NewADOX_Key")()); }
inline KeyPtr new_key(CADOXTable* table, const char* name) {
  return KeyPtr(dabrix_export<NewADOX_KeySFn>("NewADOX_KeyS")(table, name));
}
inline KeyPtr new_key(CADOXTable* table, int index) {
  return KeyPtr(dabrix_export<NewADOX_KeyIFn>("NewADOX_KeyI")(table, index));
}
inline ColumnIndexPtr new_column_index(CADOXIndex* index, const char* name) {
  return ColumnIndexPtr(dabrix_export<NewADOX_ColumnIndexSFn>("NewADOX_ColumnIndexS")(index, name));
}
inline ColumnIndexPtr new_column_index(CADOXIndex* index, int position) {
  return ColumnIndexPtr(dabrix_export<NewADOX_ColumnIndexIFn>("NewADOX_ColumnIndexI")(index, position));
}
inline ColumnKeyPtr new_column_key(CADOXKey* key, const char* name) {
  return ColumnKeyPtr(dabrix_export<NewADOX_ColumnKeySFn>("NewADOX_ColumnKeyS")(key, name));
}
inline ColumnKeyPtr new_column_key(CADOXKey* key, int position) {
  return ColumnKeyPtr(dabrix_export<NewADOX_ColumnKeyIFn>("NewADOX_ColumnKeyI")(key, position));
}
inline UserPtr new_user(CADOXCatalog* catalog) { return UserPtr(dabrix_export<NewADOX_UserFn>("NewADOX_User")(catalog)); }
inline ViewPtr new_view(CADOXCatalog* catalog) { return ViewPtr(dabrix_export<NewADOX_ViewFn>("NewADOX_View")(catalog)); }
inline ProcedurePtr new_procedure(CADOXCatalog* catalog) {
  return ProcedurePtr(dabrix_export<NewADOX_ProcedureFn>("NewADOX_Procedure")(catalog));
}

inline std::string jet_connection(const std::string& path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
}

// A new, empty database file (SQLite takes an empty file as an empty database).
inline std::string make_empty_file(const ordel_test::TempFolder& folder, const std::string& name) {
  // The name is appended as it stands, so folder.str() must already end with a separator for the
  // file to land inside the folder.
  const std::string path = folder.str() + name;
  // Opening for output creates the file, or empties one that already has this name. The temporary
  // stream is closed at the end of the statement, before the caller can open the path.
  std::ofstream(path, std::ios::binary).flush();
  return path;
}

// Collects the reports that reach the error callback while it lives.
class ReportCapture {
 public:
  // The list is emptied before the callback is set, so a capture starts without the reports of an
  // earlier one.
  ReportCapture() {
    reports().clear();
    dabrix_export<VSetErrHandleFn>("VSetErrHandle")(&collect);
  }
  // The callback is set to null, not back to a previous one. Captures therefore must not overlap:
  // the end of an inner one would also stop the outer one.
  ~ReportCapture() { dabrix_export<VSetErrHandleFn>("VSetErrHandle")(nullptr); }
  // A copy's destructor would remove the callback while the original still lives.
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  // One list serves all captures, because the callback carries no object to find its own. It is
  // made on first use and stays readable after a capture has ended, until the next one clears it.
  static std::vector<std::string>& reports() {
    static std::vector<std::string> all;
    return all;
  }

 private:
  // Static, so that its address fits a plain function pointer. The text is copied into a string,
  // so the report must be non-null but need only last for the call.
  static void collect(const char* report) { reports().push_back(report); }
};

// A Variant holding a BSTR as a Windows-1251 text.
inline std::string text_of(const plat::Variant& v) {
  // Another type gives a marker instead of a conversion, so a comparison with the expected text
  // fails visibly.
  return v.vt() == plat::VT_BSTR ? plat::utf16_to_cp1251(v.to_text().value) : std::string("<not a text>");
}

// The rows of a table, counted through the library itself: an UPDATE that
// changes nothing reports every row as affected.
inline int count_rows(CADODataBase* db, const std::string& table) {
  // The table must have a column named id, or the statement fails.
  const std::string sql = "UPDATE " + table + " SET id = id";
  // -1 keeps a failed statement apart from an empty table, which counts as 0.
  if (!db->Execute(sql.c_str())) return -1;
  return db->GetRecordsAffected();
}

}  // namespace dabrix_test
