// An in-memory SQLite database set up as the library sets up its own, for the translator's and
// the functions' tests. Texts are UTF-8: these tests are compiled with a
// Windows-1251 execution character set, so Cyrillic literals are written u8"".
#pragma once

#include <sqlite3.h>

#include <charconv>
#include <string>
#include <string_view>

#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/jetsql/translator.h"

namespace jet_test {

inline std::string s8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

class JetDb {
 public:
  JetDb() {
    sqlite3_open(":memory:", &db_);
    ok_ = dbx::jet_setup_connection(db_) == SQLITE_OK;
  }
  ~JetDb() { sqlite3_close(db_); }
  JetDb(const JetDb&) = delete;
  JetDb& operator=(const JetDb&) = delete;

  sqlite3* handle() const { return db_; }
  bool registered() const { return ok_; }

  // Translates a Jet statement; "" on success, else the translator's message.
  std::string translate(std::string_view jet, dbx::JetTranslation& t) const {
    std::string error;
    return dbx::jet_translate(jet, t, error) ? "" : "translate: " + error;
  }

  // Runs a Jet statement: the rows, each value as value_text() writes it,
  // values joined by '|' and rows by '\n'; or "error: ..." when it fails.
  std::string run(std::string_view jet) const {
    dbx::JetTranslation t;
    const std::string error = translate(jet, t);
    return error.empty() ? run_sqlite(t.sql) : error;
  }

  std::string run_sqlite(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      return "error: " + std::string(sqlite3_errmsg(db_)) + " in " + sql;
    std::string out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!out.empty()) out += '\n';
      for (int i = 0; i < sqlite3_column_count(st); ++i) out += (i ? "|" : "") + value_text(sqlite3_column_value(st, i));
    }
    if (rc != SQLITE_DONE) out = "error: " + std::string(sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return out;
  }

  // NULL, integers as they are, reals always with a '.' or an exponent, texts quoted.
  static std::string value_text(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
      case SQLITE_NULL: return "NULL";
      case SQLITE_INTEGER: return std::to_string(sqlite3_value_int64(v));
      case SQLITE_FLOAT: {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_double(v));
        std::string s(buf, r.ptr);
        return s.find_first_of(".e") == std::string::npos ? s + ".0" : s;
      }
      default: return "'" + std::string(reinterpret_cast<const char*>(sqlite3_value_text(v))) + "'";
    }
  }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

}  // namespace jet_test
