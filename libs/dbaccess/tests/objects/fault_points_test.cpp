// Faults injected where the library writes or allocates, through the objects
// as the programs use them: the caller gets the failure value and the report,
// nothing written before is lost, and the object works once the fault is gone.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/tests/support/object_fixture.h"
#include "platform/libraries/boundary.h"
#include "platform/text/numfmt.h"
#include "testing/temp_folder.h"

namespace {

using namespace dabrix_test;

class FaultPointTest : public RecordsetFixture {
 protected:
  void TearDown() override { plat::fault_clear(); }

  // Runs op with `point` armed to fail its pass after `skip` others; the point
  // must have fired.
  int failing(const char* point, HRESULT code, const std::function<int()>& op, int skip = 0) {
    plat::fault_arm(point, code, skip);
    const int result = op();
    EXPECT_FALSE(plat::fault_pending()) << point << " was not passed";
    plat::fault_clear();
    return result;
  }

  // Whether the last report carries the code and ends with the call line.
  static bool reported(HRESULT code, const std::string& line) {
    if (reports().empty()) return false;
    const std::string hex = plat::c_format("%08lx", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
    return reports().back().find(hex) != std::string::npos && last_line() == line;
  }

  // A second connection to the fixture's database.
  DbPtr other_connection() {
    DbPtr other = new_database();
    EXPECT_EQ(other->Open(jet_connection(path_).c_str(), "", ""), 1);
    return other;
  }

  // The rows of a table as a second connection reads them: what is committed.
  int committed_rows(const char* table = "T") {
    DbPtr other = other_connection();
    RsPtr rs = new_recordset(other.get());
    const std::string query = std::string("SELECT * FROM ") + table;
    EXPECT_EQ(rs->Open(query.c_str(), 1), 1);
    return rs->GetRecordCount();
  }

  // The files the test folder holds, by name.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// One write statement each, failing at its step with a full disk.
TEST_F(FaultPointTest, AWriteThatFailsLeavesTheRowsAsTheyWere) {
  struct Case {
    const char* what;
    std::function<int()> write;
    const char* line;
    int change;  // of the rows, by the write when it works
  };
  const Case cases[] = {
      {"an INSERT", [this] { return db_->Execute("INSERT INTO T (N) VALUES ('Д')"); },
       "DB Method: Execute(INSERT INTO T (N) VALUES ('Д'))", 1},
      {"a row added through a recordset",
       [this] {
         RsPtr rs = open("SELECT * FROM T");
         rs->AddNew();
         rs->SetFieldValue("N", "Д");
         return rs->Update();
       },
       "RS Method: Update()", 1},
      {"a row deleted through a recordset",
       [this] {
         RsPtr rs = open("SELECT * FROM T");
         return rs->Delete();
       },
       "RS Method: Delete()", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = committed_rows();
    EXPECT_EQ(failing("dabrix.step", dbx::kErrDiskFull, [&] { return c.write(); }), 0);
    EXPECT_TRUE(reported(dbx::kErrDiskFull, c.line));
    EXPECT_EQ(committed_rows(), before);
    EXPECT_EQ(c.write(), 1);
    EXPECT_EQ(committed_rows(), before + c.change);
  }
}

TEST_F(FaultPointTest, ATransactionKeepsWhatWentInBeforeAFailedStepAndAFailedCommit) {
  ASSERT_EQ(db_->BeginTransaction(), 1);
  // The first INSERT goes in, the second fails at its step.
  const int second = failing("dabrix.step", dbx::kErrDiskFull, [&] {
    return db_->Execute("INSERT INTO T (N) VALUES ('D')") + db_->Execute("INSERT INTO T (N) VALUES ('E')");
  }, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(db_->Execute("INSERT INTO T (N) VALUES ('E')"), 1);

  // The commit fails with its code and leaves the transaction open to try again.
  EXPECT_EQ(failing("dabrix.commit", dbx::kErrDiskFull, [&] { return db_->CommitTransaction(); }),
            static_cast<int>(dbx::kErrDiskFull));
  EXPECT_TRUE(reported(dbx::kErrDiskFull, "DB Method: CommitTransaction()"));
  EXPECT_EQ(committed_rows(), 3);
  EXPECT_EQ(db_->CommitTransaction(), 0);
  EXPECT_EQ(committed_rows(), 5);
}

// No memory while the rows are read: the read stops, its statement lets go of
// the file (another connection writes), and the recordset shows what it had.
TEST_F(FaultPointTest, NoMemoryWhileRowsAreReadLeavesNoLockBehind) {
  RsPtr rs = open("SELECT * FROM T");
  EXPECT_EQ(failing("dabrix.rows.alloc", E_OUTOFMEMORY, [&] { return rs->Requery(); }, 1), 0);
  EXPECT_TRUE(reported(E_OUTOFMEMORY, "RS Method: Requery()"));
  EXPECT_NE(reports().back().find("Недостаточно памяти"), std::string::npos) << reports().back();
  EXPECT_EQ(rs->GetRecordCount(), 3);
  EXPECT_EQ(other_connection()->Execute("UPDATE T SET B = B"), 1);
  EXPECT_EQ(rs->Requery(), 1);
  EXPECT_EQ(rs->GetRecordCount(), 3);

  RsPtr fresh = new_recordset(db_.get());
  EXPECT_EQ(failing("dabrix.rows.alloc", E_OUTOFMEMORY, [&] { return fresh->Open("SELECT * FROM T", 1); }, 2), 0);
  EXPECT_TRUE(reported(E_OUTOFMEMORY, "RS Method: Open(pConn,SELECT * FROM T,1)"));
  EXPECT_EQ(other_connection()->Execute("UPDATE T SET B = B"), 1);
  EXPECT_EQ(fresh->Open("SELECT * FROM T", 1), 1);
  EXPECT_EQ(fresh->GetRecordCount(), 3);
}

TEST_F(FaultPointTest, ASavedXmlFileIsReplacedWholeOrNotAtAll) {
  const std::string file = folder_.str() + "rows.xml";
  RsPtr rs = open("SELECT * FROM T");
  ASSERT_EQ(rs->SaveAsXML(file.c_str()), 1);
  const std::string saved = ordel_test::file_bytes(file);
  const std::set<std::string> before = files();

  ASSERT_EQ(db_->Execute("INSERT INTO T (N) VALUES ('Д')"), 1);
  ASSERT_EQ(rs->Requery(), 1);
  EXPECT_EQ(failing("dabrix.xml.write", dbx::kErrDiskFull, [&] { return rs->SaveAsXML(file.c_str()); }), 0);
  EXPECT_TRUE(reported(dbx::kErrDiskFull, "RS Method: SaveAsXML(" + file + ")"));
  EXPECT_EQ(ordel_test::file_bytes(file), saved);
  EXPECT_EQ(files(), before);

  EXPECT_EQ(rs->SaveAsXML(file.c_str()), 1);
  RsPtr loaded = new_recordset();
  ASSERT_EQ(loaded->OpenXML(file.c_str()), 1);
  EXPECT_EQ(loaded->GetRecordCount(), 4);
}

TEST_F(FaultPointTest, ACompactingThatFailsLeavesNoFileBehind) {
  const std::string target = folder_.str() + "compact.db";
  const std::string from = jet_connection(path_) + ";Jet OLEDB:Database password=";
  const std::string to = jet_connection(target) + ";Jet OLEDB:Database password=";
  const std::set<std::string> before = files();
  EnginePtr engine = new_engine();
  EXPECT_EQ(failing("dabrix.compact", dbx::kErrDiskFull,
                    [&] { return engine->CCompactDatabase(from.c_str(), to.c_str()); }),
            0);
  EXPECT_TRUE(reported(dbx::kErrDiskFull, "JetEngine Method: CCompactDatabase(" + from + "," + to + ")"));
  EXPECT_EQ(files(), before);

  EXPECT_EQ(engine->CCompactDatabase(from.c_str(), to.c_str()), 1);
  DbPtr compacted = new_database();
  ASSERT_EQ(compacted->Open(jet_connection(target).c_str(), "", ""), 1);
  RsPtr rows = new_recordset(compacted.get());
  ASSERT_EQ(rows->Open("SELECT * FROM T", 1), 1);
  EXPECT_EQ(rows->GetRecordCount(), 3);
}

// A primary key made on a table with rows rebuilds it; a rebuild that fails
// after copying the rows is rolled back whole.
TEST_F(FaultPointTest, ATableRebuildThatFailsIsRolledBack) {
  execute({"CREATE TABLE P (K INTEGER, S TEXT(10))", "INSERT INTO P (K, S) VALUES (1, 'a')",
           "INSERT INTO P (K, S) VALUES (2, 'b')"});
  CatalogPtr catalog = new_catalog();
  ASSERT_EQ(catalog->Open(jet_connection(path_).c_str()), 1);
  TablePtr table = new_table(catalog.get(), "P");
  auto add_primary_key = [&] {
    IndexPtr pk = new_index();
    pk->Create("PrimaryKey");
    pk->SetPrimaryKey(true);
    pk->AddField("K", ado::adInteger, 0);
    return table->AddIndex(pk.get());
  };
  EXPECT_EQ(failing("dabrix.rebuild", dbx::kErrDiskFull, add_primary_key), 0);
  EXPECT_TRUE(reported(dbx::kErrDiskFull, "Table Method: AddIndex(pIndex)"));
  EXPECT_EQ(table->GetCountIndexes(), 0);
  EXPECT_EQ(committed_rows("P"), 2);

  EXPECT_EQ(add_primary_key(), 1);
  EXPECT_EQ(table->GetCountIndexes(), 1);
  EXPECT_EQ(committed_rows("P"), 2);
}

}  // namespace
