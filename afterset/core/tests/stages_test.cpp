// The six stages and their driver on the real database library, over
// databases made in each test by the test tool dbtool.
#include "testing/build_paths.h"
#include "afterset/core/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <initializer_list>

#include "platform/files/paths.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// What the stages show, in order.
struct Recorder : afterset::Progress {
  std::vector<std::string> texts;
  std::vector<std::pair<int, int>> ranges;
  // Starts at -1, which shows that no position has been reported yet.
  int last_pos = -1;
  void StageText(const std::string& text) override { texts.push_back(text); }
  void Range(int low, int high) override { ranges.emplace_back(low, high); }
  void Position(int pos) override { last_pos = pos; }
};

// Checks that a test puts into a table's definition to make one write fail.
struct Checks {
  // Each text is appended to one table's column list; an empty one leaves that table without a
  // check. The last two go to STPath in the base and in the Wfront database.
  std::string rendering, settings, walls, base_paths, wfront_paths;
};

// For "Name" this gives ", CONSTRAINT Refuse CHECK (Name NOT LIKE '%bad%')". The leading comma
// lets it follow the last column. The word is matched anywhere in the value, so "wbad" is refused
// too, while NULL passes. The constraint's name is what the failure test looks for in the log.
std::string refuse_bad(const char* field) { return std::string(", CONSTRAINT Refuse CHECK (") + field + " NOT LIKE '%bad%')"; }

const std::vector<std::string> kSixStages = {"Настройка: этап 1/6", "Настройка: этап 2/6", "Настройка: этап 3/6",
                                             "Настройка: этап 4/6", "Настройка: этап 5/6", "Настройка: этап 6/6"};

class Stages : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal check, because no stage can run without the library's functions.
    ASSERT_EQ(afterset::BindDabrix(dabrix_), 1);
  }
  void TearDown() override { afterset::UnbindDabrix(dabrix_); }

  std::string tool(const std::vector<std::string>& args) {
    const auto run = ordel_test::run_program(ordel_test::build_path(ORDEL_TEST_TOOLS_DIR) + "dbtool", args);
    // The tool's output is shown on failure, since its exit status alone would not tell which
    // command went wrong.
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }
  // Queues making a database; make_all runs the queue in one dbtool.
  void make(const std::string& db, const std::string& sql) {
    // The queue's length gives each script a name of its own. Every call adds four words, so the
    // names run script0, script4, script8, and no script overwrites another that is still waiting.
    const std::string script = dir_.str() + "script" + std::to_string(queue_.size()) + ".sql";
    std::ofstream(script, std::ios::binary) << sql;
    // The "+" separates this command from the next one, so something must always follow in the
    // queue. In make_all the link commands do, and the last of them has no "+".
    queue_.insert(queue_.end(), {"make", root_ + db, script, "+"});
  }
  // The product's databases; without_main leaves the main one out.
  void make_all(const Checks& c = {}, bool with_main = true) {
    // Tests call this more than once, so whatever the previous run wrote is removed first.
    fs::remove_all(root_);
    for (const char* sub : {"Bin", "Base", "Data/Wfront", "Data/ZUD", "old/Data/ZUD"}) fs::create_directories(root_ + sub);
    if (with_main)
      make("Bin/R3xMain.mdb",
           "CREATE TABLE RenderingMat (ID COUNTER PRIMARY KEY, Name TEXT(255)" + c.rendering + ");\n"
           "INSERT INTO RenderingMat (Name) VALUES ('old');\n"
           "CREATE TABLE exRDT (N COUNTER PRIMARY KEY, Id LONG, TextStr TEXT(255), Comment TEXT(255), Who LONG" +
               c.settings + ");\n"
           "INSERT INTO exRDT (Id, TextStr, Comment, Who) VALUES (5, 'old', 'old', 0);\n"
           "CREATE TABLE WDefs (Type LONG, Protolib TEXT(255)" + c.walls + ");\n"
           "INSERT INTO WDefs VALUES (0, 'old0');\nINSERT INTO WDefs VALUES (1, 'old1');\n"
           "INSERT INTO WDefs VALUES (3, 'old3');\nINSERT INTO WDefs VALUES (4, 'old4');\n");
    // Builds the path tables shared by the base and Wfront databases. The base has a Who column
    // and Wfront has none, so the inserted rows get a matching extra value only when the column is
    // there; otherwise the count of values would not fit the table.
    const auto paths = [](const std::string& who_column, const std::string& checks) {
      const std::string who_value = who_column.empty() ? "" : ", 0";
      std::string sql = "CREATE TABLE STRoot (RootPath TEXT(255), F2000 BIT, ExtInfo BIT" + who_column + ");\n"
                        "INSERT INTO STRoot VALUES ('old', 1, 0" + who_value + ");\n"
                        "CREATE TABLE STRoots (Path TEXT(255));\nINSERT INTO STRoots VALUES ('old');\n"
                        "CREATE TABLE STPath (Name TEXT(50), Path TEXT(255)" + who_column + checks + ");\n";
      // "Unlisted" has no line in the set-up file, so its row must come through a run unchanged.
      for (const char* key : {"EXEPath", "GuidesPath", "EditorPath", "Unlisted"})
        sql += std::string("INSERT INTO STPath VALUES ('") + key + "', 'old'" + who_value + ");\n";
      return sql;
    };
    make("Base/J7BaseV6.mdb", paths(", Who LONG", c.base_paths));
    make("Data/Wfront/J7BaseWfront.mdb", paths("", c.wfront_paths));
    // The guide databases where an earlier installation left them, and here.
    for (const char* db : {"old/Data/ZUD/QNGuidesV6.mdb", "old/Data/ZUD/QNCustomV6.mdb", "old/Data/Other.mdb",
                           "Data/ZUD/QNGuidesV6.mdb", "Data/ZUD/QNCustomV6.mdb"})
      make(db, "CREATE TABLE G (Id LONG);\n");
    // The links are made last, when the databases they name exist. A_Guides uses capitals to check
    // that the file name is matched without regard to letter case, and C_Other points to a
    // database that is not one of the guides and must keep its old target.
    queue_.insert(queue_.end(), {"link", root_ + "Base/J7BaseV6.mdb", "A_Guides", root_ + "old/Data/ZUD/QNGUIDESV6.MDB",
                                 "G", "+", "link", root_ + "Base/J7BaseV6.mdb", "B_Custom",
                                 root_ + "old/Data/ZUD/QNCustomV6.mdb", "G", "+", "link", root_ + "Base/J7BaseV6.mdb",
                                 "C_Other", root_ + "old/Data/Other.mdb", "G"});
    tool(queue_);
    // Emptied so that a second make_all in the same test does not repeat these commands.
    queue_.clear();
  }
  void setup(const std::string& text) { std::ofstream(dir_.str() + "SetupInf.ini", std::ios::binary) << text; }
  std::string standard_setup(const std::string& main_flag = "0") {
    return "[Setup]\nRootPath=  " + root_ + "  \nR3xMain=" + main_flag +
           "\n[Rendering]\nTotalIML=3\nIML1=a.iml\nIML3=c.iml\n"
           "[exRDT]\nWho=7\nCurrent=2\nTotalLines=2\nId1=150\nLine1=%TARGETDIR%\\Data\\Models\nId2=1000\n"
           "Line2=  plain  \n"
           "[WDefs]\nLine0=%TARGETDIR%\\w0.ptl\nLine1=\nLine2=never\nLine3=w3\nLine4=w4\n"
           "[STPath]\nEXEPath=%TARGETDIR%\\Bin\nGuidesPath=g\nEditorPath=\n"
           "[Wfront]\nEXEPath=%WINDIR%x\nGuidesPath=wg\n";
  }
  // Opens the set-up file and the log afresh on each call, so a test can rewrite the file between
  // two runs. The return value is the driver's: 0 when the run succeeded, 1 when a stage was
  // rolled back or the run was refused.
  int run() {
    afterset::CIniFile ini(dir_.str() + "SetupInf.ini", false);
    afterset::RunLog log(dir_.str() + "afterset.log");
    return afterset::RunStages(dabrix_, ini, progress_, log);
  }
  std::string dump(const char* db) { return tool({"dump", root_ + db}); }
  // Dumps the main, base and Wfront databases in one call. kFullRun lists them in this order, so
  // the two must change together.
  std::string dumps() {
    return tool({"dump", root_ + "Bin/R3xMain.mdb", "+", "dump", root_ + "Base/J7BaseV6.mdb", "+", "dump",
                 root_ + "Data/Wfront/J7BaseWfront.mdb"});
  }
  // The lines of one table (or link) of a dump.
  static std::string part(const std::string& dump, const std::string& table) {
    const std::size_t at = dump.find(table);
    if (at == std::string::npos) return "";
    std::size_t end = at;
    do end = dump.find('\n', end + 1);
    while (end != std::string::npos && end + 1 < dump.size() && dump[end + 1] == ' ');
    return dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  std::string log() const { return plat::read_file(dir_.str() + "afterset.log").value_or(""); }
  // Fills the test folder's paths into an expected text. {root} ends with a separator and {root1}
  // does not, so with a root of "/t/prog/" the text "{root1}\w0.ptl" becomes "/t/prog\w0.ptl".
  // Each name is replaced until none is left, so a value must never contain its own placeholder.
  std::string with_root(std::string text) const {
    const std::pair<const char*, std::string> names[] = {
        {"{root}", root_}, {"{root1}", root_.substr(0, root_.size() - 1)}, {"{dir}", dir_.str()}};
    for (const auto& [name, value] : names)
      for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, std::strlen(name), value);
    return text;
  }

  std::vector<std::string> queue_;
  ordel_test::TempFolder dir_{"afterset_stages"};
  // Built from dir_, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  const std::string root_ = dir_.str() + "prog/";
  afterset::Dabrix dabrix_;
  Recorder progress_;
  ordel_test::HeadlessBoxes boxes_;
};

// The dump of a full run: rows of lines skipped, in order, with their
// descriptions; a type without its row left so; links in other letter case
// relinked keeping it, others untouched; empty paths NULL, keys without rows
// skipped; Wfront without Who.
const char* const kFullRun = R"(table RenderingMat
  ID Name
  2 {root}Bin/a.iml
  3 {root}Bin/c.iml
table WDefs
  Type Protolib
  0 {root1}\w0.ptl
  1 
  3 w3
  4 w4
table exRDT
  N Id TextStr Comment Who
  2 1 2 номер текущего набора -1
  3 1000 plain  7
  4 150 {root1}\Data\Models 1xx: дополнительные PTL-библиотеки 7
link A_Guides -> {root}Data/ZUD/QNGUIDESV6.MDB (G)
link B_Custom -> {root}Data/ZUD/QNCustomV6.mdb (G)
link C_Other -> {root}old/Data/Other.mdb (G)
table STPath
  Name Path Who
  EditorPath NULL 7
  EXEPath {root1}\Bin 7
  GuidesPath g 7
  Unlisted old 0
table STRoot
  RootPath F2000 ExtInfo Who
  {root}Data/ZUD/ 0 -1 7
table STRoots
  Path
  {root}Data/ZUD/
table STPath
  Name Path
  EditorPath NULL
  EXEPath x
  GuidesPath wg
  Unlisted old
table STRoot
  RootPath F2000 ExtInfo
  {root}Data/Wfront/ 0 -1
table STRoots
  Path
  {root}Data/Wfront/
)";

TEST_F(Stages, FullRunWritesEveryTable) {
  make_all();
  setup(standard_setup());
  EXPECT_EQ(run(), 0) << log();
  // The new rows of RenderingMat and exRDT are numbered from 2, because the old row that each
  // table started with had already used counter value 1.
  EXPECT_EQ(dumps(), with_root(kFullRun));
  // Compared as a whole, so a stage shown twice or out of order fails as well.
  EXPECT_EQ(progress_.texts, kSixStages);
  // Stage 4 over the base's tables and links, stages 5 and 6 over their keys.
  EXPECT_EQ(progress_.ranges, (std::vector<std::pair<int, int>>{{0, 6}, {0, 15}, {0, 11}}));
  // The last position equals the upper end of the last range, so the bar finishes full.
  EXPECT_EQ(progress_.last_pos, 11);
  EXPECT_EQ(log(), with_root("Файл установки {dir}SetupInf.ini\r\nПуть 0:\r\nПуть 1: {root1}\r\nПуть 2: {root}\r\n"
                             "Путь 3: {root}Bin/\r\nПуть 4: {root}Bin/R3xMain.mdb\r\n"
                             "Этап 1/6, библиотеки материалов (RenderingMat): выполнен\r\n"
                             "Этап 2/6, строки настроек (exRDT): выполнен\r\n"
                             "Этап 3/6, прототипы стен (WDefs): выполнен\r\n"
                             "Этап 4/6, связанные таблицы базы: выполнен\r\n"
                             "Этап 5/6, пути базы (STRoot, STRoots, STPath): выполнен\r\n"
                             "Этап 6/6, пути Wfront (STRoot, STRoots, STPath): выполнен\r\n"));
  EXPECT_EQ(boxes_.count(), 0u);
  // The copy of the base file that stage 4 works with must not be left behind after success.
  EXPECT_FALSE(fs::exists(root_ + "Base/J7BaseV6.mdb.afterset"));
}

TEST_F(Stages, MainDatabaseMissing) {
  // Everything is made except the main database, which stages 1 to 3 write to.
  make_all({}, false);
  // R3xMain 1: the main database is not needed, stages 4 to 6 run and the
  // stage text still counts to six.
  setup(standard_setup("1"));
  const std::string before = dump("Data/Wfront/J7BaseWfront.mdb");
  EXPECT_EQ(run(), 0) << log();
  EXPECT_EQ(progress_.texts, kSixStages);
  EXPECT_NE(log().find("Этап 1/6, библиотеки материалов (RenderingMat): пропущен: R3xMain = 1\r\n"), std::string::npos);
  EXPECT_NE(log().find("Этап 6/6, пути Wfront (STRoot, STRoots, STPath): выполнен\r\n"), std::string::npos);
  // A changed dump shows that stage 6 really wrote, beyond what the log says.
  EXPECT_NE(dump("Data/Wfront/J7BaseWfront.mdb"), before);

  // R3xMain 0: nothing is touched, and the run says so.
  make_all({}, false);
  setup(standard_setup("0"));
  const std::string base = dump("Base/J7BaseV6.mdb"), wfront = dump("Data/Wfront/J7BaseWfront.mdb");
  // The first run filled this list. It is emptied so that the check below sees only what the
  // refused run shows, which must be nothing.
  progress_.texts.clear();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(dump("Base/J7BaseV6.mdb"), base);
  EXPECT_EQ(dump("Data/Wfront/J7BaseWfront.mdb"), wfront);
  EXPECT_TRUE(progress_.texts.empty());
  EXPECT_EQ(boxes_.last_text(), with_root("Нет главной базы данных {root}Bin/R3xMain.mdb: ничего не изменено"));
  // The message box and the log's last line carry the same text.
  EXPECT_TRUE(log().ends_with(with_root("Нет главной базы данных {root}Bin/R3xMain.mdb: ничего не изменено\r\n")));
}

TEST_F(Stages, MissingBaseAndWfrontDatabasesSkipTheirStages) {
  make_all();
  // Stages 4 and 5 both need the base file, so removing it skips two stages, and removing the
  // Wfront file skips the sixth. Skipped stages do not count as failures, so the run still returns
  // 0.
  fs::remove(root_ + "Base/J7BaseV6.mdb");
  fs::remove(root_ + "Data/Wfront/J7BaseWfront.mdb");
  setup(standard_setup());
  EXPECT_EQ(run(), 0);
  EXPECT_NE(log().find(with_root("Этап 4/6, связанные таблицы базы: пропущен: нет базы данных {root}Base/J7BaseV6.mdb")),
            std::string::npos);
  EXPECT_NE(log().find("Этап 5/6, пути базы (STRoot, STRoots, STPath): пропущен: нет базы данных"), std::string::npos);
  EXPECT_NE(log().find("Этап 6/6, пути Wfront (STRoot, STRoots, STPath): пропущен: нет базы данных"), std::string::npos);
  // Looking for the missing database must not create an empty one in its place.
  EXPECT_FALSE(fs::exists(root_ + "Base/J7BaseV6.mdb"));
}

// A write refused part way through a stage leaves that stage's tables as they
// were; the later stages still run; the log names the stage.
TEST_F(Stages, AFailingStageLeavesItsTablesAsTheyWere) {
  // Stage 4 is not in this table, because it restores a file copy instead of rolling back a
  // transaction; the next test covers it. Each key replaces a line of the standard set-up with a
  // value that the constraint of that stage's table refuses.
  const struct {
    int stage;
    Checks checks;
    const char* key;      // the set-up line that gives "bad"
    const char* db;
    std::vector<const char*> tables;
  } cases[] = {
      {1, {refuse_bad("Name"), "", "", "", ""}, "IML3=bad", "Bin/R3xMain.mdb", {"table RenderingMat"}},
      {2, {"", refuse_bad("TextStr"), "", "", ""}, "Line1=bad", "Bin/R3xMain.mdb", {"table exRDT"}},
      {3, {"", "", refuse_bad("Protolib"), "", ""}, "Line3=bad", "Bin/R3xMain.mdb", {"table WDefs"}},
      {5, {"", "", "", refuse_bad("Path"), ""}, "GuidesPath=bad", "Base/J7BaseV6.mdb",
       {"table STPath", "table STRoot\n", "table STRoots"}},
      {6, {"", "", "", "", refuse_bad("Path")}, "GuidesPath=wbad", "Data/Wfront/J7BaseWfront.mdb",
       {"table STPath", "table STRoot\n", "table STRoots"}},
  };
  for (const auto& c : cases) {
    // Removes the log of the previous case, so that the searches below cannot match its lines.
    fs::remove(dir_.str() + "afterset.log");
    make_all(c.checks);
    std::string text = standard_setup();
    // Keeps the key with its equals sign: "IML3=bad" gives "IML3=".
    const std::string key(c.key, std::strchr(c.key, '=') + 1);
    // GuidesPath occurs in both [STPath] and [Wfront], and a plain search stops at the first. For
    // stage 6 the search therefore starts at the [Wfront] heading. "Line1=" needs no such care,
    // since stage 2 wants the one in [exRDT], which comes before [WDefs].
    const std::size_t at = c.stage == 6 ? text.find(key, text.find("[Wfront]")) : text.find(key);
    ASSERT_NE(at, std::string::npos) << c.key;
    // Replaces the line up to its line feed, which stays, so the lines after it keep their places.
    text.replace(at, text.find('\n', at) - at, c.key);
    setup(text);
    // Taken after make_all, since each case builds its databases anew with its own constraint.
    const std::string before = dump(c.db);
    EXPECT_EQ(run(), 1) << c.stage;
    const std::string after = dump(c.db);
    // Only the failing stage's tables are compared, because other stages write to the same
    // database: with stage 1 failing, stages 2 and 3 still change the main one.
    for (const char* table : c.tables) EXPECT_EQ(part(after, table), part(before, table)) << c.stage << table;
    EXPECT_NE(log().find("Этап " + std::to_string(c.stage) + "/6"), std::string::npos);
    const std::string line = log().substr(log().find("Этап " + std::to_string(c.stage) + "/6"));
    EXPECT_NE(line.substr(0, line.find('\r')).find(": отменен: "), std::string::npos) << line;
    // The constraint's name proves that the stage failed on the planted value and not for some
    // other reason.
    EXPECT_NE(line.find("CHECK constraint failed: Refuse"), std::string::npos) << line;
    // Every other stage did its work.
    const std::string written = log();
    // The failing stage must not stop the ones after it, nor undo the ones before it.
    for (int k = 1; k <= 6; ++k) {
      if (k == c.stage) continue;
      const std::size_t at = written.find("Этап " + std::to_string(k) + "/6");
      ASSERT_NE(at, std::string::npos) << k;
      EXPECT_TRUE(written.substr(at, written.find('\r', at) - at).ends_with(": выполнен")) << k;
    }
  }
}

TEST_F(Stages, AFailedRelinkPutsTheBaseFileBack) {
  make_all();
  // The custom guides are not where the new root says: the second link fails
  // after the first has been changed.
  fs::remove(root_ + "Data/ZUD/QNCustomV6.mdb");
  setup(standard_setup());
  // Compared by links only further down, since stage 5 goes on to change the path tables of this
  // same file.
  const std::string before = dump("Base/J7BaseV6.mdb");
  EXPECT_EQ(run(), 1);
  const std::string after = dump("Base/J7BaseV6.mdb");
  // A_Guides is the link that matters most here: it had already been changed when B_Custom failed,
  // so only putting the file back restores its old target.
  for (const char* link : {"link A_Guides", "link B_Custom", "link C_Other"})
    EXPECT_EQ(part(after, link), part(before, link)) << link;
  EXPECT_NE(log().find(with_root("Этап 4/6, связанные таблицы базы: отменен: связь таблицы B_Custom с "
                                 "{root}Data/ZUD/QNCustomV6.mdb не установлена")),
            std::string::npos)
      << log();
  // Stage 5 still wrote the base's paths.
  EXPECT_NE(part(after, "table STRoots"), part(before, "table STRoots"));
  // The copy must be gone after a failure too, once it has been put back.
  EXPECT_FALSE(fs::exists(root_ + "Base/J7BaseV6.mdb.afterset"));
}

// A set-up file that cannot be trusted changes nothing: one message naming
// the file and line, exit 1.
TEST_F(Stages, RefusedSetupFilesChangeNothing) {
  make_all();
  // Taken once before all the cases and compared once after the last, so a change made by any of
  // them would show.
  const std::string before = dumps();
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {standard_setup() + "junk\n", "SetupInf.ini, строка 29: не секция, не запись \"имя=значение\" и не комментарий"},
      {"[Setup\n" + standard_setup(), "SetupInf.ini, строка 1: в строке секции нет \"]\""},
      {standard_setup() + "[Rendering]\nIML9=" + std::string(256, 'x') + "\n",
       "SetupInf.ini, строка 30: значение длиннее 255 символов"},
      {"[Setup]\nRootPath=  \nR3xMain=0\n", "SetupInf.ini: не задан RootPath: ничего не изменено"},
  };
  for (const auto& c : cases) {
    // Clears the recorded boxes, so that the count of one holds for each case by itself.
    boxes_.ui().reset_record();
    setup(c.text);
    EXPECT_EQ(run(), 1) << c.message;
    EXPECT_EQ(boxes_.count(), 1u) << c.message;
    EXPECT_NE(boxes_.last_text().find(c.message), std::string::npos) << boxes_.last_text();
    EXPECT_TRUE(log().ends_with(boxes_.last_text() + "\r\n"));
  }
  // The last case has no set-up file at all, which gives a message about reading it, without a
  // line number.
  fs::remove(dir_.str() + "SetupInf.ini");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(boxes_.last_text(), "Не удается прочитать файл установки " + dir_.str() + "SetupInf.ini");
  EXPECT_EQ(dumps(), before);
  // No stage text was shown in any case, so each run was refused before its first stage.
  EXPECT_TRUE(progress_.texts.empty());
}

}  // namespace
