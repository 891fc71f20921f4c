// The connection inside the library: what the statements of its callers may
// reach. Texts are Windows-1251, as these sources are compiled.
#include "libs/dbaccess/engine/connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"
#include "platform/text/numfmt.h"

namespace {

using namespace ado;

// The code and the description of what a call raised; "" when it raised nothing.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const plat::ComError& e) {
    return plat::c_format("%08x ", static_cast<std::uint32_t>(e.code())) + e.description().value_or("");
  }
  return "";
}

class ConnectionTest : public rs_test::RecordsetFixture {
 protected:
  void SetUp() override {
    make_database({"CREATE TABLE t (id COUNTER, name TEXT(10))", "INSERT INTO t (name) VALUES ('a')"});
    // What other programs leave in a file: statistics and a view over the schema.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "ANALYZE; CREATE VIEW peek AS SELECT name FROM sqlite_schema", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  long run(const char* sql) { return connection_->execute(sql, adCmdText); }
};

// SQLite's own tables are none of the caller's: each is refused as a table
// that is not there, by any of its names, read, written or defined on, itself
// or through a view; the statements that use them underneath still work.
TEST_F(ConnectionTest, EngineTablesAreUnknownToCallers) {
  const std::string unknown = plat::c_format("%08x no such table: ", static_cast<std::uint32_t>(dbx::kDbNoTable));
  ASSERT_EQ(refusal([&] { run("SELECT * FROM nowhere"); }), unknown + "nowhere");
  const struct {
    const char* sql;
    const char* table;  // as SQLite names it
  } hidden[] = {
      {"SELECT * FROM sqlite_schema", "sqlite_master"},
      {"SELECT name FROM SQLITE_MASTER", "sqlite_master"},
      {"SELECT m.name FROM main.sqlite_schema AS m", "sqlite_master"},
      {"SELECT * FROM sqlite_temp_schema", "sqlite_temp_master"},
      {"SELECT * FROM sqlite_temp_master", "sqlite_temp_master"},
      {"SELECT * FROM sqlite_sequence", "sqlite_sequence"},
      {"SELECT * FROM sqlite_stat1", "sqlite_stat1"},
      {"SELECT id FROM t WHERE id IN (SELECT seq FROM sqlite_sequence)", "sqlite_sequence"},
      {"SELECT * FROM peek", "sqlite_master"},
      {"UPDATE sqlite_sequence SET seq = 100", "sqlite_sequence"},
      {"INSERT INTO sqlite_sequence (name, seq) VALUES ('t', 100)", "sqlite_sequence"},
      {"DELETE FROM sqlite_stat1", "sqlite_stat1"},
      {"SELECT * INTO copy FROM sqlite_schema", "sqlite_master"},
      {"CREATE VIEW look AS SELECT name FROM sqlite_master", "sqlite_master"},
      {"DROP TABLE sqlite_stat1", "sqlite_stat1"},
      {"CREATE INDEX ix ON sqlite_sequence (seq)", "sqlite_sequence"},
      {"ALTER TABLE sqlite_stat1 ADD COLUMN x LONG", "sqlite_stat1"},
  };
  for (const auto& h : hidden) EXPECT_EQ(refusal([&] { run(h.sql); }), unknown + h.table) << h.sql;
  EXPECT_EQ(refusal([&] { connection_->prepare("sqlite_sequence", adCmdTable); }), unknown + "sqlite_sequence");

  // Counters, definitions and the catalogue's own reading go on as before.
  EXPECT_EQ(run("INSERT INTO t (name) VALUES ('b')"), 1);
  EXPECT_EQ(rs_test::column(*open("SELECT id FROM t ORDER BY id"), 0), "1|2");
  for (const char* definition : {"CREATE TABLE u (a LONG)", "CREATE INDEX ix ON u (a)", "ALTER TABLE u ADD COLUMN b LONG",
                                 "SELECT * INTO v FROM t", "CREATE VIEW w AS SELECT name FROM t", "DROP TABLE u"})
    EXPECT_EQ(refusal([&] { run(definition); }), "") << definition;
  EXPECT_EQ(rs_test::column(*open("SELECT name FROM w ORDER BY name"), 0), "a|b");
  EXPECT_EQ(rs_test::column(*open("t"), 1), "a|b");
}

}  // namespace
