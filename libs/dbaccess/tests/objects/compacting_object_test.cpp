// Compaction through libDabrix.so.
#include <fstream>
#include <iterator>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/loaded_library.h"
#include "testing/temp_folder.h"

namespace {

using namespace dabrix_test;

// The connection string that compaction callers build: an empty password.
std::string compact_connection(const std::string& path) {
  return jet_connection(path) + ";Jet OLEDB:Database password=";
}

// Gives each test a source file with something to compact: fifty rows are inserted and deleted
// again, and one row is kept. A correct copy must hold just that last row.
class JetEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dabrix().loaded()) << dabrix().error();
    source_ = make_empty_file(folder_, "source.db");
    // Local to SetUp, so the connection is gone before a test hands the file to the engine.
    DbPtr db = new_database();
    ASSERT_EQ(db->Open(jet_connection(source_).c_str(), "", ""), 1);
    ASSERT_EQ(db->Execute("CREATE TABLE t (id LONG, name TEXT(50))"), 1);
    ASSERT_EQ(db->BeginTransaction(), 1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(db->Execute("INSERT INTO t (id, name) VALUES (1, 'some text')"), 1);
    // Commit returns 0 on success, unlike Execute and Open, which return 1.
    ASSERT_EQ(db->CommitTransaction(), 0);
    ASSERT_EQ(db->Execute("DELETE FROM t WHERE id = 1"), 1);
    ASSERT_EQ(db->Execute("INSERT INTO t (id, name) VALUES (2, 'kept')"), 1);
  }

  ordel_test::TempFolder folder_{"dabrix_jet"};
  std::string source_;
  ReportCapture capture_;
};

TEST_F(JetEngineTest, CompactsIntoANewFile) {
  const std::string target = folder_.str() + "compacted.db";
  EnginePtr engine = new_engine();
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->CCompactDatabase(compact_connection(source_).c_str(), compact_connection(target).c_str()), 1);
  EXPECT_TRUE(capture_.reports().empty());

  DbPtr db = new_database();
  ASSERT_EQ(db->Open(jet_connection(target).c_str(), "", ""), 1);
  EXPECT_EQ(count_rows(db.get(), "t"), 1);
  // Nothing but the database is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++files;
  // The source and the target; a temporary file left behind by the compaction would make it three.
  EXPECT_EQ(files, 2);
}

TEST_F(JetEngineTest, RefusesAnExistingDestination) {
  const std::string target = folder_.str() + "taken.db";
  // The stream is a temporary, so the file is written and closed by the end of this statement.
  std::ofstream(target, std::ios::binary) << "somebody's file";
  EnginePtr engine = new_engine();
  EXPECT_EQ(engine->CCompactDatabase(compact_connection(source_).c_str(), compact_connection(target).c_str()), 0);
  // The refusal must come before anything is written, or the foreign file would be damaged.
  EXPECT_EQ(ordel_test::file_bytes(target), "somebody's file");
  ASSERT_EQ(capture_.reports().size(), 1u);
  const std::string& report = capture_.reports()[0];
  // 80070050 is the Windows code for a file that already exists. The heading names the database
  // class even for an engine failure; only the method line names the engine.
  EXPECT_EQ(report.rfind("CADODataBase Error\n\tCode = 80070050\n", 0), 0u) << report;
  EXPECT_NE(report.find("\n\tJetEngine Method: CCompactDatabase(" + compact_connection(source_) + "," +
                        compact_connection(target) + ")"),
            std::string::npos)
      << report;

  // The source onto itself is an existing destination too.
  EXPECT_EQ(engine->CCompactDatabase(compact_connection(source_).c_str(), compact_connection(source_).c_str()), 0);
  EXPECT_EQ(capture_.reports().size(), 2u);
}

TEST_F(JetEngineTest, FailuresOfTheSource) {
  const std::string text = folder_.str() + "notes.txt";
  std::ofstream(text, std::ios::binary) << "no database in here, only a line of text of some length";
  const std::string target = folder_.str() + "out.db";
  EnginePtr engine = new_engine();
  EXPECT_EQ(engine->CCompactDatabase(compact_connection(text).c_str(), compact_connection(target).c_str()), 0);
  ASSERT_EQ(capture_.reports().size(), 1u);
  EXPECT_NE(capture_.reports()[0].find("notes.txt;Jet OLEDB:Database password=,"), std::string::npos);
  // A source that cannot be read must not leave an empty or partial target, which would block the
  // next attempt as an existing destination.
  EXPECT_FALSE(plat::file_exists(target));

  // With the switch off: 0 and nothing shown; a password never shows in the line.
  engine->SetShowErrors(0);
  // The source has no password, so one given in the string makes the open fail.
  const std::string secret = jet_connection(source_) + ";Jet OLEDB:Database Password=secret";
  EXPECT_EQ(engine->CCompactDatabase(secret.c_str(), compact_connection(target).c_str()), 0);
  // Still the single report from the text file above.
  EXPECT_EQ(capture_.reports().size(), 1u);
  EXPECT_FALSE(plat::file_exists(target));
}

}  // namespace
