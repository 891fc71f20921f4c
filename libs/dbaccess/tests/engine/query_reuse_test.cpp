// Queries that a connection keeps prepared and runs again: each run reads the
// rows and the schema as they are now, whoever changed them, and a statement
// that a recordset holds is never handed to another. Texts are Windows-1251,
// as these sources are compiled.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/command.h"
#include "libs/dbaccess/jetsql/functions.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"

namespace {

using namespace ado;
using dbx::Ref;
using rs_test::column;

constexpr const char* kByName = "SELECT id FROM t WHERE name = ? ORDER BY id";
constexpr const char* kAll = "SELECT * FROM t ORDER BY id";

class QueryReuseTest : public rs_test::RecordsetFixture {
 protected:
  void SetUp() override {
    make_database({"CREATE TABLE t (id LONG, name TEXT(10))", "INSERT INTO t VALUES (1, 'a')",
                   "INSERT INTO t VALUES (2, 'b')"});
  }

  // A command of the text with one text parameter of the value.
  Ref<dbx::Command> command(const char* text, const char* value) const {
    auto cmd = dbx::make_ref<dbx::Command>();
    cmd->set_connection(connection_);
    cmd->set_text(text);
    cmd->set_type(adCmdText);
    auto p = dbx::make_ref<dbx::Parameter>();
    p->set_type(adVarWChar);
    p->set_size(10);
    p->set_value(dbx::text_variant(value));
    cmd->append(p);
    return cmd;
  }

  // The rows of a command, open.
  static Ref<dbx::Recordset> rows_of(dbx::Command& cmd) {
    auto rs = dbx::make_ref<dbx::Recordset>();
    rs->set_cursor_type(adOpenStatic);
    cmd.execute(nullptr, rs.get());
    return rs;
  }

  std::string ids_named(const char* name) const { return column(*rows_of(*command(kByName, name)), 0); }

  // The field names of a recordset, joined by '|'.
  static std::string names_of(const dbx::Recordset& rs) {
    std::string out;
    for (long i = 0; i < rs.field_count(); ++i) out += (i ? "|" : "") + rs.field(i).name;
    return out;
  }

  // Runs Jet statements on the file through another connection.
  void elsewhere(std::initializer_list<const char*> statements) const {
    const Ref<dbx::Connection> other = connect();
    for (const char* s : statements) other->execute(s, adCmdText);
  }

  // Runs SQLite statements (UTF-8) on the file from another process.
  void in_another_process(const char* sql) const {
    const pid_t pid = fork();
    if (pid == 0) {
      sqlite3* db = nullptr;
      const bool ok = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                      dbx::jet_setup_connection(db) == SQLITE_OK &&
                      sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
      sqlite3_close(db);
      _exit(ok ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << sql;
  }
};

// Rows written after a query ran, by this connection, another one or another
// process, show when it runs again; a query run without a recordset leaves the
// file free for writers.
TEST_F(QueryReuseTest, ARunAgainReadsTheRowsWrittenSince) {
  EXPECT_EQ(ids_named("a"), "1");
  EXPECT_EQ(column(*open(kAll), 0), "1|2");
  connection_->execute("INSERT INTO t VALUES (3, 'a')", adCmdText);
  EXPECT_EQ(ids_named("a"), "1|3");
  elsewhere({"INSERT INTO t VALUES (4, 'a')", "DELETE FROM t WHERE id = 1"});
  EXPECT_EQ(ids_named("a"), "3|4");
  in_another_process("UPDATE t SET name = 'a' WHERE id = 2");
  EXPECT_EQ(ids_named("a"), "2|3|4");
  EXPECT_EQ(column(*open(kAll), 0), "2|3|4");

  long affected = 0;
  command(kByName, "a")->execute(&affected);
  EXPECT_EQ(affected, -1);
  in_another_process("DELETE FROM t WHERE id = 4");
  EXPECT_EQ(ids_named("a"), "2|3");
}

// A definition by this connection, another one or another process: the text
// that ran before is translated again and reads the new schema, with no
// complaint from a statement prepared for the old one.
TEST_F(QueryReuseTest, ASchemaChangeAnywhereGivesFreshFieldsAndRows) {
  enum Where { kHere, kOther, kProcess };
  const struct {
    Where where;
    const char* jet;     // for this connection and the other one
    const char* sqlite;  // the same for the other process
    const char* fields;  // of kAll afterwards
    const char* ids;
  } cases[] = {
      {kHere, "ALTER TABLE t ADD COLUMN qty LONG", nullptr, "id|name|qty", "1|2"},
      {kOther, "ALTER TABLE t DROP COLUMN qty", nullptr, "id|name", "1|2"},
      {kProcess, nullptr, "ALTER TABLE t ADD COLUMN price REAL", "id|name|price", "1|2"},
      {kHere, "DROP TABLE t", nullptr, "", ""},
      {kHere, "CREATE TABLE t (id LONG, title TEXT(5))", nullptr, "id|title", ""},
      {kOther, "DROP TABLE t", nullptr, "", ""},
      {kOther, "CREATE TABLE t (id LONG, name TEXT(10), size LONG)", nullptr, "id|name|size", ""},
      {kProcess, nullptr, "DROP TABLE t; CREATE TABLE t (name TEXT, id INTEGER); INSERT INTO t VALUES ('a', 7)",
       "name|id", "7"},
  };
  bool table = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jet ? c.jet : c.sqlite);
    // The run before, whose statement is kept when it succeeds.
    EXPECT_EQ(rs_test::code_of([&] { open(kAll); }), table ? S_OK : dbx::kDbNoTable);
    if (c.where == kHere) connection_->execute(c.jet, adCmdText);
    if (c.where == kOther) elsewhere({c.jet});
    if (c.where == kProcess) in_another_process(c.sqlite);
    table = *c.fields != 0;
    if (!table) {
      EXPECT_EQ(rs_test::code_of([&] { open(kAll); }), dbx::kDbNoTable);
      continue;
    }
    const Ref<dbx::Recordset> rs = open(kAll);
    EXPECT_EQ(names_of(*rs), c.fields);
    EXPECT_EQ(column(*rs, rs->field_index("id")), c.ids);
  }
  // The values of a command follow too: the new field takes the place of the
  // bracketed name, which no longer asks for a value.
  elsewhere({"INSERT INTO t VALUES ('b', 8)"});
  const char* bracketed = "SELECT id FROM t WHERE name = [who] ORDER BY id";
  EXPECT_EQ(column(*rows_of(*command(bracketed, "b")), 0), "8");
  in_another_process("ALTER TABLE t ADD COLUMN who TEXT; UPDATE t SET who = name");
  EXPECT_EQ(rs_test::code_of([&] { rows_of(*command(bracketed, "b")); }), E_INVALIDARG);
  EXPECT_EQ(column(*open(bracketed), 0), "7|8");
}

// A statement that an open recordset (or its clone) holds for requery is not
// handed to the next opening of the same text, which gets one of its own;
// once closed it serves again, with the new values bound.
TEST_F(QueryReuseTest, RecordsetsOnOneTextReadAtOnce) {
  connection_->execute("INSERT INTO t VALUES (3, 'a')", adCmdText);
  const Ref<dbx::Recordset> first = rows_of(*command(kByName, "a"));
  const Ref<dbx::Recordset> second = rows_of(*command(kByName, "b"));
  const Ref<dbx::Recordset> copy = first->clone();
  EXPECT_EQ(column(*first, 0), "1|3");
  EXPECT_EQ(column(*second, 0), "2");
  elsewhere({"INSERT INTO t VALUES (4, 'a')", "INSERT INTO t VALUES (5, 'b')"});
  first->close();
  const Ref<dbx::Recordset> third = rows_of(*command(kByName, "b"));
  copy->requery();
  second->requery();
  EXPECT_EQ(column(*copy, 0), "1|3|4");
  EXPECT_EQ(column(*second, 0), "2|5");
  EXPECT_EQ(column(*third, 0), "2|5");
  copy->close();
  second->close();
  third->close();
  EXPECT_EQ(ids_named("a"), "1|3|4");
}

// A kept statement comes back with no values bound: the command's new values
// take their places, and an opening without values reads nulls in them.
TEST_F(QueryReuseTest, ValuesAreBoundAfreshAtEachRun) {
  const Ref<dbx::Command> cmd = command(kByName, "a");
  EXPECT_EQ(column(*rows_of(*cmd), 0), "1");
  cmd->parameter(0).set_value(dbx::text_variant("b"));
  EXPECT_EQ(column(*rows_of(*cmd), 0), "2");
  const char* unnamed = "SELECT id FROM t WHERE name = ? OR ? IS NULL ORDER BY id";
  const Ref<dbx::Command> both = command(unnamed, "a");
  auto second = dbx::make_ref<dbx::Parameter>();
  second->set_type(adInteger);
  second->set_value(plat::Variant::from_i4(1));
  both->append(second);
  EXPECT_EQ(column(*rows_of(*both), 0), "1");
  auto rs = dbx::make_ref<dbx::Recordset>();
  rs->set_cursor_type(adOpenStatic);
  rs->open(connection_, unnamed, adCmdText);
  EXPECT_EQ(column(*rs, 0), "1|2");
}

// However many texts run, the connection keeps a bounded number prepared, and
// closing it frees them with the database.
TEST_F(QueryReuseTest, KeptStatementsAreBounded) {
  const auto statements = [&] {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(connection_->db(), nullptr); s; s = sqlite3_next_stmt(connection_->db(), s))
      ++n;
    return n;
  };
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(column(*open(plat::c_format("SELECT id FROM t WHERE id < %d ORDER BY id", i + 2)), 0), i == 0 ? "1" : "1|2");
  EXPECT_LE(statements(), 40);
  EXPECT_EQ(column(*open("SELECT id FROM t WHERE id < 2 ORDER BY id"), 0), "1");
  connection_->close();
  connection_->open(kJetProvider + path_, "", "");
  EXPECT_EQ(column(*open(kAll), 0), "1|2");
}

// A rollback gives the schema version its old number back: a definition made
// afterwards reaches the same number, and the text kept from inside the
// rolled-back transaction must not answer with the fields it saw there.
TEST_F(QueryReuseTest, ATextKeptBeforeARollbackReadsTheSchemaThatFollows) {
  connection_->begin_trans();
  connection_->execute("ALTER TABLE t ADD COLUMN x LONG", adCmdText);
  EXPECT_EQ(names_of(*open(kAll)), "id|name|x");
  connection_->rollback_trans();
  connection_->execute("ALTER TABLE t ADD COLUMN y TEXT(5)", adCmdText);
  EXPECT_EQ(names_of(*open(kAll)), "id|name|y");
}

}  // namespace
