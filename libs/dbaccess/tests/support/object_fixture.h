// What the recordset tests share: the recordset factories and flat functions of
// libDabrix.so, and a small database with the table T (ID COUNTER, N TEXT(20),
// B BYTE) of three rows: (1, 'A', 3), (2, 'Б', NULL), (3, NULL, 255).
#pragma once

#include <string>

#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix_flat.h"
#include "libs/dbaccess/tests/support/loaded_library.h"
#include "platform/types/comerror.h"

namespace dabrix_test {

using RsPtr = plat::Owned<CADORecordset>;

inline RsPtr new_recordset() { return RsPtr(dabrix_export<NewADO_RecordsetFn>("NewADO_Recordset")()); }
inline RsPtr new_recordset(CADODataBase* db) {
  return RsPtr(dabrix_export<NewADO_RecordsetDFn>("NewADO_RecordsetD")(db));
}

// A flat function by its name, with the type of its pointer.
template <class F>
F flat(const char* name) {
  return dabrix_export<F>(name);
}

class RecordsetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    path_ = make_empty_file(folder_, "rs.db");
    db_ = new_database();
    ASSERT_EQ(db_->Open(jet_connection(path_).c_str(), "", ""), 1);
    for (const char* sql : {"CREATE TABLE T (ID COUNTER, N TEXT(20), B BYTE)", "INSERT INTO T (N, B) VALUES ('A', 3)",
                            "INSERT INTO T (N, B) VALUES ('Б', NULL)", "INSERT INTO T (N, B) VALUES (NULL, 255)"})
      ASSERT_EQ(db_->Execute(sql), 1) << sql;
    capture_.reports().clear();
  }

  // Runs statements on the fixture's database.
  void execute(std::initializer_list<const char*> statements) {
    for (const char* sql : statements) ASSERT_EQ(db_->Execute(sql), 1) << sql;
  }

  // A recordset bound to the database and opened on text (static, optimistic).
  RsPtr open(const char* text, int cursor = ado::adOpenStatic, int kind = 1) {
    RsPtr rs = new_recordset(db_.get());
    rs->SetCursorType(cursor);
    EXPECT_EQ(rs->Open(text, kind), 1) << text;
    return rs;
  }

  static std::vector<std::string>& reports() { return ReportCapture::reports(); }
  // The call line that ends the last report ("" without one).
  static std::string last_line() {
    if (reports().empty()) return "";
    const std::string& r = reports().back();
    const std::size_t tab = r.rfind("\n\t");
    return tab == std::string::npos ? "" : r.substr(tab + 2);
  }

  ordel_test::TempFolder folder_{"dabrix_rs"};
  std::string path_;
  DbPtr db_;
  ReportCapture capture_;
};

}  // namespace dabrix_test
