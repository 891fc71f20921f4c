// The connection inside the library: what the statements of its callers may
// reach. Texts are Windows-1251, as these sources are compiled.
#include "libs/dbaccess/engine/connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/engine_fixture.h"
#include "platform/text/numfmt.h"

namespace {

using namespace ado;
using rs_test::failure_of;

// A child process made by fork() that runs a body and answers with one byte;
// the body may wait for the parent's go. The child ends when the parent
// finishes it, holding what its body opened until then.
class Forked {
 public:
  using Await = std::function<void()>;
  explicit Forked(const std::function<char(const Await&)>& body) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      char answer = 'x';
      try {
        answer = body([&] {
          char go;
          (void)!::read(down[0], &go, 1);
        });
      } catch (...) {
      }
      (void)!::write(up[1], &answer, 1);
      char end;
      (void)!::read(down[0], &end, 1);
      _exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    from_ = up[0];
    to_ = down[1];
  }
  ~Forked() { finish(); }
  void go() const { (void)!::write(to_, "g", 1); }
  char answer() const {
    char c = 0;
    return ::read(from_, &c, 1) == 1 ? c : 0;
  }
  // Lets the child end and waits for it; its exit status.
  int finish() {
    if (pid_ <= 0) return -1;
    ::close(to_);
    ::close(from_);
    int status = -1;
    waitpid(std::exchange(pid_, 0), &status, 0);
    return status;
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1, to_ = -1;
};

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
  ASSERT_EQ(failure_of([&] { run("SELECT * FROM nowhere"); }), unknown + "nowhere");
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
  for (const auto& h : hidden) EXPECT_EQ(failure_of([&] { run(h.sql); }), unknown + h.table) << h.sql;
  EXPECT_EQ(failure_of([&] { connection_->prepare("sqlite_sequence", adCmdTable); }), unknown + "sqlite_sequence");

  // Counters, definitions and the catalogue's own reading go on as before.
  EXPECT_EQ(run("INSERT INTO t (name) VALUES ('b')"), 1);
  EXPECT_EQ(rs_test::column(*open("SELECT id FROM t ORDER BY id"), 0), "1|2");
  for (const char* definition : {"CREATE TABLE u (a LONG)", "CREATE INDEX ix ON u (a)", "ALTER TABLE u ADD COLUMN b LONG",
                                 "SELECT * INTO v FROM t", "CREATE VIEW w AS SELECT name FROM t", "DROP TABLE u"})
    EXPECT_EQ(failure_of([&] { run(definition); }), "") << definition;
  EXPECT_EQ(rs_test::column(*open("SELECT name FROM w ORDER BY name"), 0), "a|b");
  EXPECT_EQ(rs_test::column(*open("t"), 1), "a|b");
}

// Share modes hold between a program and the children it forks, either way,
// although a child inherits the descriptor that the parent keeps for the next
// connection to the file, and with it the locks that the descriptor carries.
TEST_F(ConnectionTest, ShareModesHoldAcrossFork) {
  const char* exclusive = ";Mode=Share Exclusive";
  connection_->close();  // its share descriptor is kept for the next connection
  auto answer_of = [&](const char* mode) {
    const HRESULT code = rs_test::code_of([&] { connect(mode); });
    return code == S_OK ? 'o' : code == dbx::kErrSharingViolation ? 'r' : 'x';
  };
  {
    // The child holds the file alone: the parent is kept out.
    dbx::Ref<dbx::Connection> held;
    Forked child([&](const Forked::Await&) {
      held = connect(exclusive);
      return 'o';
    });
    ASSERT_EQ(child.answer(), 'o');
    EXPECT_EQ(answer_of(""), 'r');
    EXPECT_EQ(child.finish(), 0);
  }
  EXPECT_EQ(answer_of(""), 'o');  // the child's end let the file go
  {
    // The parent holds it alone after the child was made: the child is kept out.
    Forked child([&](const Forked::Await& await) {
      await();
      return answer_of("");
    });
    const auto held = connect(exclusive);
    child.go();
    EXPECT_EQ(child.answer(), 'r');
  }
  {
    // A child that lets go of the connection it inherited leaves the parent's share as it was.
    const auto held = connect(exclusive);
    Forked child([&](const Forked::Await&) {
      held->close();
      return answer_of("");
    });
    EXPECT_EQ(child.answer(), 'r');
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(answer_of(""), 'r');
  }
}

}  // namespace
