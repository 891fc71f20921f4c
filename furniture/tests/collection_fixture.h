// A copy of the main database with its collection tables, opened as the
// module's connection, and the same file read through the SQLite C API as
// the oracle of what the collections write.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/objects/dbhelp.h"
#include "furniture/options/options_db.h"
#include "furniture/tests/main_db_copy.h"
#include "platform/text/codepage.h"

namespace furn_test {

class CollectionDb : public MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The text columns name the database library's collation; the stand-in ignores ASCII case.
    sqlite3_create_collation(raw_, "JETTEXT", SQLITE_UTF8, nullptr,
                             [](void*, int n1, const void* a, int n2, const void* b) {
                               const int n = std::min(n1, n2);
                               const int c = strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                                         static_cast<std::size_t>(n));
                               return c ? c : n1 - n2;
                             });
  }
  void TearDown() override {
    sqlite3_close(raw_);
    MainDbCopy::TearDown();
  }
  // A tree row, as the program writes it (path in Windows-1251).
  void row(const char* table, int id, const std::string& path, int who) {
    const std::string sql = std::string("INSERT INTO ") + table + " (Id, Path, Who) VALUES (?, ?, ?)";
    ASSERT_EQ(db_execute(furn_options_db(), sql.c_str(), {id, path.c_str(), who}), 1);
  }
  // The oracle's rows, each as its fields joined with ';', texts in Windows-1251.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw_, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql;
    while (s && sqlite3_step(s) == SQLITE_ROW) {
      std::string r;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* t = sqlite3_column_text(s, i);
        r += (i ? ";" : "") + plat::utf8_to_cp1251(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(r);
    }
    sqlite3_finalize(s);
    return out;
  }
  // The collection's paths by Id.
  std::vector<std::string> paths(const char* table, int who) {
    return rows(std::string("SELECT Id, Path FROM ") + table + " WHERE Who = " + std::to_string(who) + " ORDER BY Id");
  }

  sqlite3* raw_ = nullptr;
};

}  // namespace furn_test
