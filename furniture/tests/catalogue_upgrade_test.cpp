// The catalogue upgrade runner on small SQLite databases made in the test:
// a catalogue and its upgrade database beside it, opened through the
// database library as the program opens them.
#include "furniture/catalogue/upgrade/upgrade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/jou.h"
#include "core/msg/lang_text.h"
#include "core/tests/capture.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "furniture/tests/sqlite_file.h"
#include "platform/files/paths.h"
#include "platform/libraries/export.h"
#include "testing/temp_folder.h"

namespace {

using Rows = std::vector<std::string>;

// Each test gets its own temporary folder with a catalogue that holds only an empty Items table.
// The upgrade database beside it exists only once a test creates it, so its absence can be tested
// as well.
class CatalogueUpgradeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    // Remembers whether this fixture loaded the database library, so that TearDown unloads it only
    // in that case and leaves a library loaded elsewhere alone.
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    const char* old = std::getenv("XDG_STATE_HOME");
    had_state_ = old != nullptr;
    // The value is copied at once because the setenv below may invalidate the pointer that getenv
    // returned.
    if (old) saved_state_ = old;
    setenv("XDG_STATE_HOME", (folder_.str() + "state").c_str(), 1);
    // The journal path depends on XDG_STATE_HOME, so this must follow the setenv. It keeps the
    // journal inside the temporary folder and apart from the user's own.
    plat::make_folders(plat::path_folder(jou_native_path()));
    catalogue_ = folder_.str() + "Base.mdb";
    upgrade_ = folder_.str() + "BaseUpgrade.mdb";
    sql(catalogue_, "create table Items (ID int primary key, Name varchar(50));");
  }
  void TearDown() override {
    // The database object was created by the library, so it has to go before the library is
    // unloaded.
    db_.reset();
    if (had_state_)
      setenv("XDG_STATE_HOME", saved_state_.c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    if (bound_here_) dbb_unload_ado_library();
  }

  static void sql(const std::string& path, const std::string& text) { sqlite_file::exec(path, text); }
  static Rows rows(const std::string& path, const std::string& text) { return sqlite_file::rows(path, text, ""); }
  // The upgrade database with its two tables; with_other adds mFireBird.
  void make_upgrade(bool with_other = false) {
    sql(upgrade_, std::string("create table Versions (ID int primary key, Description varchar(255));"
                              "create table SQL_Upgrades (ID int primary key, VersionID int, CreateDate datetime, "
                              "mSQL text, ErrorIgnore int, Usort int") +
                      (with_other ? ", mFireBird text" : "") + ");");
  }
  void version(int id, const std::string& description) {
    std::string quoted;
    // Doubles single quotes for the SQL literal: it's becomes it''s and is stored as it's.
    for (char c : description) quoted += c == '\'' ? "''" : std::string(1, c);
    sql(upgrade_, "insert into Versions values (" + std::to_string(id) + ", '" + quoted + "');");
  }
  // The statement text is placed between single quotes as it is, so callers double their own
  // quotes: ''a'' is stored as 'a'. Passing other needs make_upgrade(true), since the column is
  // absent otherwise. An empty other stores an empty text, while null leaves the column out.
  void statement(int id, int version, int usort, const char* text, int ignore = 0, const char* other = nullptr) {
    std::string row = "insert into SQL_Upgrades (ID, VersionID, mSQL, ErrorIgnore, Usort";
    row += other ? ", mFireBird)" : ")";
    row += " values (" + std::to_string(id) + ", " + std::to_string(version) + ", '" + text + "', " +
           std::to_string(ignore) + ", " + std::to_string(usort);
    row += other ? std::string(", '") + other + "');" : ");";
    sql(upgrade_, row);
  }
  // The catalogue opened as the program opens it; connection: its own text.
  CADODataBase* open(const std::string& connection = "") {
    db_.reset(dbb.NewADO_Database());
    db_->SetShowErrors(0);
    const std::string text = connection.empty() ? dbb_jet_connection(catalogue_) : connection;
    EXPECT_EQ(db_->Open(text.c_str(), "", ""), 1);
    return db_.get();
  }
  std::string journal() const {
    std::ifstream in(jou_native_path());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ordel_test::TempFolder folder_{"furn_upgrade"};
  std::string catalogue_, upgrade_;
  plat::Owned<CADODataBase> db_;
  bool bound_here_ = false;
  bool had_state_ = false;
  std::string saved_state_;
};

TEST(UpgradeConnection, NamesTheUpgradeFileBesideTheCatalogue) {
  struct Case {
    const char* connection;
    const char* want_connection;
    const char* want_path;
  };
  // Keys match in either case, and .MDB as well as .mdb becomes Upgrade.mdb. A semicolon inside
  // quotes belongs to the path. Without a Data Source key the connection text is still changed,
  // but the returned path is empty.
  const Case cases[] = {
      {"Provider=X;Data Source=C:\\Cat\\Base.MDB;Mode=Share", "Provider=X;Data Source=C:\\Cat\\BaseUpgrade.mdb;Mode=Share",
       "C:\\Cat\\BaseUpgrade.mdb"},
      {"provider=x;data source=/srv/My Cat/base.mdb", "provider=x;data source=/srv/My Cat/baseUpgrade.mdb",
       "/srv/My Cat/baseUpgrade.mdb"},
      {"Data Source=\"/a;b/c.mdb\";X=1", "Data Source=\"/a;b/cUpgrade.mdb\";X=1", "/a;b/cUpgrade.mdb"},
      {"Provider=X;Path=/a/c.mdb", "Provider=X;Path=/a/cUpgrade.mdb", ""},
  };
  for (const Case& c : cases) {
    std::string connection = c.connection;
    // A non-empty start value shows that the path is overwritten even when none is found, as in
    // the last case.
    std::string path = "left over";
    OpenUpgradeDatabase(connection, path);
    EXPECT_EQ(connection, c.want_connection);
    EXPECT_EQ(path, c.want_path);
  }
}

TEST(UpgradeClock, CurrentDateTimeIsAnOleDate) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // An OLE date counts days in local time, so the zone offset is added before dividing by the
  // seconds of a day. Noon on 2.1.1970 local time gives 25569 + 1.5 = 25570.5.
  const double want = 25569.0 + static_cast<double>(now + local.tm_gmtoff) / 86400.0;  // 25569: 1.1.1970
  // The tolerance is two seconds expressed in days, to allow for the time between the two clock
  // readings.
  EXPECT_NEAR(CurrentDateTime(), want, 2.0 / 86400);
}

TEST_F(CatalogueUpgradeTest, CreatesTheVersionTableAndAppliesVersionsInOrder) {
  make_upgrade();
  version(3, "third");
  version(1, "first");
  version(2, "it's the second");
  // Within a version: by Usort, then by ID.
  statement(10, 1, 2, "insert into Items values (3, ''c'')");
  // Usort 1 puts this statement first although its ID is the highest of the version. The two with
  // Usort 2 follow by ID, 5 before 10, so the rows arrive as 2, 1, 3.
  statement(11, 1, 1, "insert into Items values (2, ''b'')");
  statement(5, 1, 2, "insert into Items values (1, ''a'')");
  // Changes a row that version 1 inserts, so a2 can only appear when version 1 ran before version
  // 2.
  statement(20, 2, 1, "update Items set Name = ''a2'' where ID = 1");
  statement(21, 2, 2, "drop table Nothing", 1);  // fails, ignored
  statement(30, 3, 1, "create table Extra (K int)");
  test_capture::Capture capture;
  EXPECT_EQ(RunCatalogueUpgrade(open()), 1);
  db_.reset();
  EXPECT_EQ(rows(catalogue_, "select ID, Description from Versions order by ID"),
            (Rows{"1|first", "2|it's the second", "3|third"}));
  // ID is declared int and not integer, so SQLite keeps a separate rowid. Sorting by rowid
  // therefore shows the order of insertion, which sorting by ID would hide.
  EXPECT_EQ(rows(catalogue_, "select ID, Name from Items order by rowid"), (Rows{"2|b", "1|a2", "3|c"}));
  EXPECT_EQ(rows(catalogue_, "select count(*) from Extra"), (Rows{"0"}));
  EXPECT_EQ(rows(catalogue_, "select count(*) from Versions where UpgradeDate is null"), (Rows{"0"}));
  EXPECT_EQ(rows(catalogue_, "select type from pragma_table_info('Versions') where name = 'UpgradeDate'"),
            (Rows{"datetime"}));
  const std::string j = journal();
  EXPECT_NE(j.find("drop table Nothing"), std::string::npos);
  // The journal holds the statements as executed, with the doubled quotes already reduced to
  // single ones, so their positions in it confirm the same order.
  EXPECT_LT(j.find("(2, 'b')"), j.find("(1, 'a')"));
  EXPECT_LT(j.find("(1, 'a')"), j.find("(3, 'c')"));

  // Nothing is pending the second time.
  test_capture::lines().clear();
  EXPECT_EQ(RunCatalogueUpgrade(open()), 1);
  EXPECT_TRUE(test_capture::lines().empty());
  db_.reset();
  EXPECT_EQ(rows(catalogue_, "select count(*) from Versions"), (Rows{"3"}));
}

TEST_F(CatalogueUpgradeTest, AFailingVersionIsRolledBackAndRetriedNextTime) {
  make_upgrade();
  version(1, "one");
  version(2, "two");
  statement(1, 1, 1, "insert into Items values (1, ''a'')");
  statement(2, 2, 1, "insert into Items values (2, ''b'')");
  // Fails because the table does not exist, after the first statement of version 2 has already
  // inserted row 2. That row must vanish with the rollback, while version 1 stays recorded.
  statement(3, 2, 2, "insert into Nothing values (1)");
  test_capture::Capture capture;
  EXPECT_EQ(RunCatalogueUpgrade(open()), 0);
  db_.reset();
  EXPECT_EQ(rows(catalogue_, "select max(ID) from Versions"), (Rows{"1"}));
  EXPECT_EQ(rows(catalogue_, "select ID from Items order by ID"), (Rows{"1"}));
  ASSERT_FALSE(test_capture::lines().empty());
  EXPECT_NE(test_capture::lines().back().find("BaseUpgrade.mdb"), std::string::npos);

  // Once the statement is repaired, version 2 runs again from its first statement. Inserting row 2
  // succeeds only because the rollback removed it, as ID is a primary key.
  sql(upgrade_, "update SQL_Upgrades set mSQL = 'create table Later (K int)' where ID = 3;");
  EXPECT_EQ(RunCatalogueUpgrade(open()), 1);
  db_.reset();
  EXPECT_EQ(rows(catalogue_, "select ID from Versions order by ID"), (Rows{"1", "2"}));
  EXPECT_EQ(rows(catalogue_, "select ID from Items order by ID"), (Rows{"1", "2"}));
}

TEST_F(CatalogueUpgradeTest, OtherServersTakeTheirOwnStatementWhenThereIsOne) {
  make_upgrade(true);
  version(1, "one");
  statement(1, 1, 1, "insert into Items values (1, ''jet'')", 0, "insert into Items values (1, ''other'')");
  // The empty text in the other server's column counts as no statement of its own, so mSQL is used
  // and plain is inserted.
  statement(2, 1, 2, "insert into Items values (2, ''plain'')", 0, "");
  test_capture::Capture capture;
  // The same provider named last: the text no longer begins with the Jet
  // prefix, so the catalogue counts as the other server kind.
  const std::string prefix = txt_load(13707);
  const std::string provider = prefix.substr(0, prefix.find(';'));
  EXPECT_EQ(RunCatalogueUpgrade(open("Data Source=" + catalogue_ + ";" + provider)), 1);
  db_.reset();
  EXPECT_EQ(rows(catalogue_, "select Name from Items order by ID"), (Rows{"other", "plain"}));
  EXPECT_EQ(rows(catalogue_, "select type from pragma_table_info('Versions') where name = 'UpgradeDate'"),
            (Rows{"timestamp"}));
}

TEST_F(CatalogueUpgradeTest, MissingOrIncompleteUpgradeDatabases) {
  test_capture::Capture capture;
  // A missing upgrade database means there is nothing to do and counts as success, unlike a null
  // catalogue, which answers 0. In neither case may a Versions table be created.
  EXPECT_EQ(RunCatalogueUpgrade(open()), 1);  // no upgrade database
  EXPECT_EQ(RunCatalogueUpgrade(nullptr), 0);
  db_.reset();
  EXPECT_TRUE(rows(catalogue_, "select name from sqlite_master where name = 'Versions'").empty());

  sql(upgrade_, "create table Versions (ID int, Description text);");
  // Lacking the whole SQL_Upgrades table is treated like having no upgrades, silently. Lacking a
  // column of it, as further down, is an error with a message.
  EXPECT_EQ(RunCatalogueUpgrade(open()), 1);  // no SQL_Upgrades table
  EXPECT_TRUE(test_capture::lines().empty());

  sql(upgrade_, "create table SQL_Upgrades (ID int, VersionID int, CreateDate datetime, mSQL text, Usort int);");
  EXPECT_EQ(RunCatalogueUpgrade(open()), 0);  // ErrorIgnore missing
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_NE(test_capture::lines()[0].find("ErrorIgnore"), std::string::npos);

  // A catalogue version table without its date column.
  sql(upgrade_, "alter table SQL_Upgrades add column ErrorIgnore int;");
  // With the upgrade side now complete, the run gets as far as the catalogue's own Versions table
  // and must name the column missing there.
  sql(catalogue_, "create table Versions (ID int, Description text);");
  test_capture::lines().clear();
  EXPECT_EQ(RunCatalogueUpgrade(open()), 0);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  EXPECT_NE(test_capture::lines()[0].find("UpgradeDate"), std::string::npos);
}

}  // namespace
