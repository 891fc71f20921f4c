// A database made on the spot for a test: an empty file opened through the
// database library that the core binds (libDabrix.so from the program folder),
// removed with its folder afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/libraries/export.h"
#include "testing/temp_folder.h"

namespace test_db {

// The rows a statement gives on an open database, each as its fields' texts
// joined with '|' (null fields as <null>); {"<failed>"} when it cannot run.
inline std::vector<std::string> recordset_rows(CADODataBase* db, const std::string& statement) {
  std::vector<std::string> out;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs->Open(db, statement.c_str(), 1)) return {"<failed>"};
  for (; !rs->IsEOF(); rs->MoveNext()) {
    std::string row;
    for (int i = 0; i < rs->GetFieldCount(); ++i) {
      std::string text;
      variant_to_text(text, rs->GetFieldAsStr(i));
      row += (i ? "|" : "") + (rs->IsFieldNull(i) ? std::string("<null>") : text);
    }
    out.push_back(row);
  }
  return out;
}

class Database {
 public:
  // Each statement is run once the database is open.
  explicit Database(const std::vector<std::string>& statements = {}) {
    text_init_tables();  // names compare as the program's entry prepares them
    if (!dbb_library_loaded()) {
      EXPECT_EQ(dbb_load_ado_library(), 1);
    }
    path_ = folder_.str() + "test.mdb";
    std::fclose(std::fopen(path_.c_str(), "wb"));
    if (!dbb.NewADO_Database) return;
    db_.reset(dbb.NewADO_Database());
    const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_;
    EXPECT_EQ(db_->Open(connection.c_str(), "", ""), 1);
    for (const std::string& s : statements) EXPECT_EQ(db_->Execute(s.c_str()), 1) << s;
  }
  CADODataBase* get() const { return db_.get(); }
  const std::string& path() const { return path_; }

  // The rows a statement gives, each as its fields' texts joined with '|' (null fields as <null>).
  std::vector<std::string> rows(const std::string& statement) const { return recordset_rows(db_.get(), statement); }

 private:
  ordel_test::TempFolder folder_{"p13_db"};
  std::string path_;
  plat::Owned<CADODataBase> db_;
};

}  // namespace test_db
