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
#include "dabrix/JetEngine.h"
#include "dabrix/ado_enums.h"
#include "dabrix/dabrix.h"
#include "platform/codepage.h"
#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/tests/temp_folder.h"
#include "platform/ui_headless.h"

namespace dabrix_test {

inline const plat::DynLib& dabrix() {
  static plat::DynLib lib = plat::DynLib::load("Dabrix.dll");
  return lib;
}

template <class F>
F dabrix_export(const char* name) {
  F f = dabrix().function<F>(name);
  EXPECT_NE(f, nullptr) << name << ": " << dabrix().error();
  return f;
}

// The library's objects, destroyed through their own operation.
struct Destroy {
  template <class T>
  void operator()(T* object) const {
    object->Destroy(1);
  }
};
using DbPtr = std::unique_ptr<CADODataBase, Destroy>;
using CommandPtr = std::unique_ptr<CADOCommand, Destroy>;
using ParameterPtr = std::unique_ptr<CADOParameter, Destroy>;
using EnginePtr = std::unique_ptr<JetEngine, Destroy>;

inline DbPtr new_database() { return DbPtr(dabrix_export<NewADO_DatabaseFn>("NewADO_Database")()); }
inline CommandPtr new_command(CADODataBase* db, const char* text, int type) {
  return CommandPtr(dabrix_export<NewADO_CommandFn>("NewADO_Command")(db, text, type));
}
inline ParameterPtr new_parameter(int type, long size, int direction, const char* name) {
  return ParameterPtr(dabrix_export<NewADO_ParameterFn>("NewADO_Parameter")(type, size, direction, name));
}
inline EnginePtr new_engine() { return EnginePtr(dabrix_export<NewJET_EngineFn>("NewJET_Engine")()); }

inline std::string jet_connection(const std::string& path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
}

// A new, empty database file (SQLite takes an empty file as an empty database).
inline std::string make_empty_file(const plat_test::TempFolder& folder, const std::string& name) {
  const std::string path = folder.str() + name;
  std::ofstream(path, std::ios::binary).flush();
  return path;
}

// Collects the reports that reach the error callback while it lives.
class ReportCapture {
 public:
  ReportCapture() {
    reports().clear();
    dabrix_export<VSetErrHandleFn>("VSetErrHandle")(&collect);
  }
  ~ReportCapture() { dabrix_export<VSetErrHandleFn>("VSetErrHandle")(nullptr); }
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  static std::vector<std::string>& reports() {
    static std::vector<std::string> all;
    return all;
  }

 private:
  static void collect(const char* report) { reports().push_back(report); }
};

// A Variant holding a BSTR as a Windows-1251 text.
inline std::string text_of(const plat::Variant& v) {
  return v.vt() == plat::VT_BSTR ? plat::utf16_to_cp1251(v.to_text().value) : std::string("<not a text>");
}

// The rows of a table, counted through the library itself: an UPDATE that
// changes nothing reports every row as affected.
inline int count_rows(CADODataBase* db, const std::string& table) {
  const std::string sql = "UPDATE " + table + " SET id = id";
  if (!db->Execute(sql.c_str())) return -1;
  return db->GetRecordsAffected();
}

}  // namespace dabrix_test
