// The in-memory catalogue over tables written in the test: the setting texts,
// the long-element table, the catalogue object's private copies, its material
// reads and its two material lists. Expected values come from the rows the
// test wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/memory/backend.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/elements/proto_library.h"
#include "furniture/frame/neighbours.h"
#include "furniture/plugins/include/ordel/event_plugin.h"
#include "furniture/tests/catmem_fixture.h"
#include "furniture/tests/request_block.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

using catmem_test::Row;
using catmem_test::write_dbf;

// The long-element rows: type, id, name, width, height, profile file, picture,
// linked id, group name, P1.
struct LongRow {
  // The test rows take a type and an id. The id also seeds the eight material columns, so two rows
  // with one id would share those codes as well.
  int type, id;
  const char* name;
  double width, height;
  const char* profile;
  const char* picture;
  // A double, so that a test can write a code too large for 32 bits, such as 1e12.
  double linked;
  const char* group;
  // Goes to column P1. The value 7 matches the parameter id 7 of the catalogue's value rows, which
  // ties a long to a material list.
  double p1;
};

// The values must stand in the order of long_columns, because write_dbf pairs them with the
// columns by position and stops at the shorter of the two. The constants 3, 4, 2500 and 2700 fill
// VAL3, VAL4, LLEN and DLEN. A column inserted in one place and not in the other would shift the
// values after it.
Row long_row(const LongRow& r, bool optional) {
  Row row = {std::to_string(r.type), std::to_string(r.id), r.name, "3", "4", "2500", "2700",
             r.profile, plat::c_format("%g", r.width), plat::c_format("%g", r.height), r.picture,
             plat::c_format("%.0f", r.linked)};
  // These values must be left out together with the columns. The material codes are id * 10 + k,
  // so long 10 gets 101 to 108 and each column can be told from its neighbour in the checks. P1
  // comes from the row, and P2 to P10 hold their own number.
  if (optional) {
    row.push_back(r.group);
    for (int k = 1; k <= 8; ++k) row.push_back(std::to_string(r.id * 10 + k));
    row.push_back(plat::c_format("%g", r.p1));
    for (int k = 2; k <= 10; ++k) row.push_back(std::to_string(k));
  }
  return row;
}

// Tests pick rows by index as well as by id, so new rows belong at the end. Rows 10 and 11 agree
// in type and, apart from case, in group name; row 12 shares the group name but not the type. Row
// 13 has its smaller size first and no group name, and the last row has id 0.
const LongRow kLongs[] = {
    {0, 10, "Карниз А", 5, 5, "box.j7", "pics\\cornA.bmp", 101, "Карниз", 7},
    {0, 11, "Карниз Б", 5, 5, "BOX.J7", "", 102, "карниз", 0},
    {1, 12, "Цоколь", 8, 9, "", "", 103, "Карниз", 7},
    {2, 13, "Столешница", 20, 600, "", "", 0, "", 0},
    {7, 14, "Балюстрада", 40, 40, "", "", 104, "", 0},
    {0, 0, "Пусто", 1, 1, "box.j7", "", 0, "", 0},
};

// Adds the setting texts and the long-element table to the program folder. The number of a setting
// text is its line in the file, counted from 1: text 3 names the catalogue, text 4 is "guides",
// text 10 the material library and text 12 is "cut". Dropping one of the empty lines would
// renumber the texts after it.
class Catmem : public catmem_test::CatmemFolder {
 protected:
  void SetUp() override {
    CatmemFolder::SetUp();
    write_rdt({"\"Data\\\\Profiles\\\\\"", "", "Cat\\Demo.ptl", "guides", "", "", "", "", "", "Mat\\Wood.lib", "",
               "cut", "exports", "report"});
    // The case differs from "Data\Profiles" in text 1, so the folder is found only if names are
    // matched with case aside.
    std::filesystem::create_directories(path("DATA/profiles"));
  }
  // May be called again within a test: the table is written anew and open_data closes the old
  // connection before it opens the next. A failed assertion in here ends this helper, not the
  // calling test.
  void write_longs(bool optional, const std::vector<LongRow>& rows) {
    std::vector<Row> data;
    for (const LongRow& r : rows) data.push_back(long_row(r, optional));
    ASSERT_TRUE(write_dbf(path("PR_INF.dbf"), catmem_test::long_columns(optional), data));
    open_data();
  }
  test_capture::Capture capture_;
};

TEST_F(Catmem, SettingTextsFromTheFileAreLinesAndCleaned) {
  std::string source;
  int mode = -1;
  ASSERT_EQ(RdtLocateSource(&source, &mode), 1);
  EXPECT_EQ(mode, RDT_FILE);
  std::string text;
  // The result is the length of the text, 6 for "guides". A number past the last line gives 0 and
  // empties the output, which still held "guides" from the call before.
  EXPECT_EQ(RdtReadText(&text, 4, source, mode), 6);
  EXPECT_EQ(text, "guides");
  EXPECT_EQ(RdtReadText(&text, 40, source, mode), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(RdtReadClean(1, source, mode), "Data\\Profiles\\");
  EXPECT_EQ(catmem_native_path(RdtReadClean(1, source, mode)), path("DATA/profiles/"));
  std::vector<_ONE_RDT> range;
  EXPECT_EQ(RdtReadTextRange(12, &range, source, 16, mode), 5);
  ASSERT_EQ(range.size(), 5u);
  EXPECT_STREQ(range[0].text, "cut");
  EXPECT_EQ(range[4].id, 16);
  EXPECT_STREQ(range[4].text, "");

  // One pair of enclosing quotes goes, and a lone quote stays because it encloses nothing. Doubled
  // backslashes are halved in one pass from the left: of three in a row the first two become one
  // and the third stays, which leaves two.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"\"C:\\\\A\\\\b.ptl\"", "C:\\A\\b.ptl"}, {"\"", "\""}, {"\"\"", ""}, {"a\\\\\\b", "a\\\\b"}};
  for (const auto& c : cases) EXPECT_EQ(RdtCleanText(c.in), c.out) << c.in;
}

TEST_F(Catmem, SettingTextsFromTheTableFollowTheTextSet) {
  // Set 0 in the Id 1 / Who -1 row; text 3 in set 0 (Who blank), 2 and 3.
  ASSERT_TRUE(write_dbf(path("exRDT.dbf"), {{"Id", 'N', 6, 0}, {"Who", 'N', 6, 0}, {"TextStr", 'C', 100, 0}},
                        {{"1", "-1", "0"}, {"3", "", "none"}, {"3", "2", "two"}, {"3", "3", "three"}}));
  open_data();
  // open_data sets only the data connection, so the texts connection has to be set here. It shares
  // the same object, and close_data clears both pointers.
  catmem_env.texts_database = data_;
  std::string source, text;
  int mode = -1;
  ASSERT_EQ(RdtLocateSource(&source, &mode), 1);
  EXPECT_EQ(mode, RDT_TABLE);
  EXPECT_EQ(source, "exRDT");
  EXPECT_EQ(RdtReadText(&text, 3, source, mode), 4);
  EXPECT_EQ(text, "none");

  // The option works once. Locating the source takes set 3 from it and puts -1 in its place; the
  // default of 99 in the check below would show if the option were gone instead.
  ASSERT_EQ(opt_set_int("M.Init.nRDTSet", 3), 1);
  ASSERT_EQ(RdtLocateSource(&source, &mode), 1);
  EXPECT_EQ(rdt_state.who, 3);
  EXPECT_EQ(opt_get_int("M.Init.nRDTSet", 99), -1);
  RdtReadText(&text, 3, source, mode);
  EXPECT_EQ(text, "three");
  // The set stays chosen in the table for the next start.
  ASSERT_EQ(RdtLocateSource(&source, &mode), 1);
  EXPECT_EQ(rdt_state.who, 3);

  // With the option the file is read although the table exists.
  catmem_env.texts_from_file = 1;
  // The same connection and table are still in place, so the changed mode comes from the flag
  // alone.
  ASSERT_EQ(RdtLocateSource(&source, &mode), 1);
  EXPECT_EQ(mode, RDT_FILE);
}

TEST_F(Catmem, LongTableLoadsMergesAndMeasures) {
  // Must come before InitMem, which takes the sizes from the profile file. It also sets up the
  // object model that loading a scene needs, and TearDown frees that again.
  write_box_scene("DATA/profiles/box.j7");
  write_longs(true, std::vector<LongRow>(std::begin(kLongs), std::end(kLongs)));
  R3LongTable t;
  ASSERT_EQ(t.InitMem(), 1);
  EXPECT_TRUE(test_capture::lines().empty()) << test_capture::lines().front();
  ASSERT_EQ(t.count(), 5);
  // Name order; the row of id 0 is not loaded.
  std::vector<int> ids;
  // The expected order is that of the Russian names: Балюстрада, Карниз А, Карниз Б, Столешница,
  // Цоколь. Merging hides a row but leaves it in the table, so long 11 still has its place here.
  for (int i = 0; i < t.count(); ++i) ids.push_back(t.at(i).id);
  EXPECT_EQ(ids, (std::vector<int>{14, 10, 11, 13, 12}));

  const _R3_ONELL& a = t.at(t.IndexOf(10));
  EXPECT_DOUBLE_EQ(a.width, 100.0);  // the box's, not the row's 5
  EXPECT_DOUBLE_EQ(a.height, 60.0);
  EXPECT_DOUBLE_EQ(a.origin_x, 0.0);
  EXPECT_EQ(a.linked_id, 101);
  // The codes come from id * 10 + k in long_row: 101 is KNBID, 104 is KNBID4 and 105 is KCBID.
  EXPECT_EQ(a.material13, 101);
  EXPECT_EQ(a.material16, 104);
  EXPECT_EQ(a.material17, 105);
  EXPECT_DOUBLE_EQ(a.params[0], 7.0);
  EXPECT_DOUBLE_EQ(t.at(t.IndexOf(11)).width, 100.0);  // its file named in another case
  // Same type and group name (case aside): merged; another type never.
  EXPECT_EQ(t.at(t.IndexOf(11)).visible, 0);
  EXPECT_EQ(t.at(t.IndexOf(11)).master_id, 10);
  EXPECT_EQ(t.at(t.IndexOf(12)).visible, 1);
  EXPECT_EQ(t.at(t.IndexOf(12)).master_id, 12);
  // An empty group name is the name; type 2 keeps its sizes descending.
  EXPECT_STREQ(t.at(t.IndexOf(13)).group_name, "Столешница");
  // The row holds width 20 and height 600, and the load swaps them so that the larger comes first.
  EXPECT_DOUBLE_EQ(t.at(t.IndexOf(13)).width, 600.0);
  EXPECT_DOUBLE_EQ(t.at(t.IndexOf(13)).height, 20.0);

  DB_LONG_INFO info{};
  ASSERT_EQ(t.GetFirstVisibleOfType(&info, 0), 1);
  EXPECT_EQ(db_oid_number(info.id), 10);
  // A long is referred to by its negated id where a material number could also stand, so long 10
  // appears as -10. The category is the id written as text.
  EXPECT_EQ(info.cover_number, -10);
  EXPECT_STREQ(info.category, "10");
  EXPECT_DOUBLE_EQ(info.length, 2500.0);
  EXPECT_EQ(db_oid_number(info.ids[0]), 103);  // material 15 first
  // A type without longs fails and also clears the record, so the id of the call before cannot be
  // taken for an answer.
  EXPECT_EQ(t.GetFirstVisibleOfType(&info, 5), 0);
  EXPECT_EQ(db_oid_number(info.id), 0);
  EXPECT_EQ(t.GetLinkedLongId(12), 103);
  EXPECT_EQ(t.GetLinkedLongId(99), 0);
  // A baluster reference has to be negative and has to name a long of type 7. So -14 passes, -13
  // fails because long 13 is of type 2, and 14 fails because it is positive.
  EXPECT_EQ(t.IsBalusterRef(-14), 1);
  EXPECT_EQ(t.IsBalusterRef(-13), 0);
  EXPECT_EQ(t.IsBalusterRef(14), 0);
  // Longs 10 and 12 both carry parameter 7 and long 11 carries 0: the repeated value is listed
  // once and the zero is left out.
  EXPECT_EQ(t.CollectCoverParamIds(), (std::vector<std::int32_t>{7}));
  DB_ANGLE_COVER cover{};
  ASSERT_EQ(t.GetAngleCoverInfo(&cover, t.IndexOf(10)), 1);
  // The name is the picture's file name without folder and extension: "pics\cornA.bmp" gives
  // "cornA".
  EXPECT_STREQ(cover.name, "cornA");
  EXPECT_EQ(cover.value4, 1);
  EXPECT_EQ(cover.number, -10);
}

TEST_F(Catmem, LongTableWithoutOptionalColumns) {
  // Without the group column a row's group is its own name. "Карниз А" and "Карниз Б" differ, so
  // the two longs that merge in the full table both stay visible here.
  write_longs(false, {kLongs[0], kLongs[1], kLongs[4]});
  R3LongTable t;
  ASSERT_EQ(t.InitMem(), 1);
  ASSERT_EQ(t.count(), 3);
  for (int i = 0; i < t.count(); ++i) {
    const _R3_ONELL& r = t.at(i);
    EXPECT_EQ(r.visible, 1);
    EXPECT_STREQ(r.group_name, r.name);
    EXPECT_EQ(r.material13 + r.material17, 0);
    // With no parameter columns to read, a baluster still gets 600 as its sixth parameter, while
    // the other types get 0.
    EXPECT_DOUBLE_EQ(r.params[5], r.type == 7 ? 600.0 : 0.0);
  }
  // The profile file is not there: its sizes stay the row's and it is reported.
  EXPECT_DOUBLE_EQ(t.at(t.IndexOf(10)).width, 5.0);
  // Two rows name the missing file, as "box.j7" and "BOX.J7", yet it is reported once.
  EXPECT_EQ(test_capture::lines().size(), 1u);
}

TEST_F(Catmem, LongTableKeepsTheRowsReadBeforeAFailedColumn) {
  // Plain names, so that the name order is known.
  LongRow first = kLongs[4], bad = kLongs[0], last = kLongs[3];
  first.name = "Alpha", bad.name = "Beta", last.name = "Gamma";
  bad.linked = 1e12;  // no 32-bit code
  // The file order is Gamma, Beta, Alpha, but rows are loaded by name. Alpha is therefore stored
  // before Beta fails, and Gamma is not reached. That leaves one row of three, the numbers in the
  // last message checked below.
  write_longs(true, {last, bad, first});
  R3LongTable t;
  EXPECT_EQ(t.InitMem(), 0);
  ASSERT_EQ(t.count(), 1);
  EXPECT_EQ(t.at(0).id, 14);
  EXPECT_EQ(t.IndexOf(10), -1);
  // After the report of the missing profile file.
  ASSERT_EQ(test_capture::lines().size(), 3u);
  EXPECT_EQ(test_capture::lines()[1], plat::c_format(txt_load(13937), "PR_INF", "MATID"));
  EXPECT_EQ(test_capture::lines()[2], plat::c_format(txt_load(29327), 1, 3));
}

TEST_F(Catmem, LongTableWithoutProfileNamesFails) {
  // The row names no profile file, which by itself makes the load fail. A name whose file is
  // missing does not, so tests that need a loaded table include at least one row with a name.
  LongRow plain = kLongs[3];
  write_longs(true, {plain});
  R3LongTable t;
  EXPECT_EQ(t.InitMem(), 0);
  EXPECT_EQ(t.count(), 0);
  ASSERT_EQ(test_capture::lines().size(), 1u);
  // Messages are in code page 1251 while the test's paths are UTF-8, so the path is converted
  // before it is searched for.
  EXPECT_NE(test_capture::lines()[0].find(plat::utf8_to_cp1251(path("PR_INF.dbf"))), std::string::npos);
}

// ---- The catalogue object

class CatmemObject : public Catmem {
 protected:
  void SetUp() override {
    Catmem::SetUp();
    // Sixty plain materials, more than the fifty the object keeps in its cache. The named ones
    // after them have the codes that the long rows link to, and each has its own value 8 and
    // colour number so that an answer can be traced to its row.
    for (int code = 1; code <= 60; ++code) materials_.push_back(catmem_test::material(code, "M" + std::to_string(code)));
    materials_.push_back(catmem_test::material(101, "Дуб", 2, 33));
    materials_.push_back(catmem_test::material(102, "Бук", 3, 34));
    materials_.push_back(catmem_test::material(103, "Ясень", 4, 35));
    materials_.push_back(catmem_test::material(104, "Балясина", 6, 37));
    materials_.push_back(catmem_test::material(201, "Сосна", 5, 36, -18));
    // Each row is parameter id, value, text. The rows of -18 give the cover materials, with the
    // value 0 there to be skipped, and -22 gives the second list. The rows of 7 join the covers
    // when a long carries that parameter, and 9 serves the parameter option test.
    params_ = {{"-18", "101", "Дуб"},  {"-18", "102", "Бук"},
               {"7", "103", "Ясень"},  {"-22", "201", "Сосна"},
               {"-18", "0", "zero"},                           {"9", "1", "other"}};
  }
  // The table is freed here because the tests allocate it, and the pointer is cleared so that
  // Close does not meet a freed table. Close has to run before the base class closes the data
  // connection and puts the runtime folder setting back.
  void TearDown() override {
    if (object_.long_table) delete object_.long_table;
    object_.long_table = nullptr;
    object_.Close();
    Catmem::TearDown();
  }
  // SetUp points XDG_RUNTIME_DIR at the test's own folder, so folders left by other runs on the
  // machine are not seen here.
  std::vector<std::string> private_folders() const {
    std::vector<std::string> out;
    for (const std::string& n : ordel_test::folder_names(runtime_.str()))
      if (n.rfind("ordel-catalogue-", 0) == 0) out.push_back(n);
    return out;
  }
  std::vector<Row> materials_, params_;
  R3_LL object_;
};

TEST_F(CatmemObject, OpenCopiesPrivatelyAndCloseRemovesTheCopies) {
  write_catalogue("cat/", "demo", materials_, params_);
  // A folder of a process that ended, and one of a process that runs.
  const pid_t child = fork();
  // _exit leaves at once, without running the exit handlers and buffered output that the child
  // inherited from the test program.
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  // The wait is needed: a child that has ended but was not waited for still counts as an existing
  // process, and its folder would look as if it were in use.
  waitpid(child, nullptr, 0);
  const std::string dead = runtime_.str() + "ordel-catalogue-" + std::to_string(child) + "-abcdef";
  // Process 1 runs for as long as the system does, so this folder must be left alone.
  const std::string alive = runtime_.str() + "ordel-catalogue-1-abcdef";
  std::filesystem::create_directories(dead);
  std::filesystem::create_directories(alive);
  const auto catalogue_before = ordel_test::folder_names(path("cat"));

  ASSERT_EQ(object_.Open(), 1);
  EXPECT_TRUE(test_capture::lines().empty()) << test_capture::lines().front();
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive));
  EXPECT_EQ(object_.text3, "Cat\\Demo.ptl");
  EXPECT_EQ(object_.text4, "guides");
  EXPECT_EQ(object_.text12, "cut");
  EXPECT_EQ(object_.text14, "report");
  // Made from text 10: "Mat\Wood.lib" loses its folder and extension and gets "_iml" added.
  EXPECT_EQ(object_.material_library, "Wood_iml");
  EXPECT_EQ(object_.catalogue_folder, path("cat/"));
  ASSERT_EQ(object_.run_tag.size(), 6u);
  // The process number in the name lets a later start tell whether the owner still runs. The
  // six-character tag is repeated in the names of the four copied tables.
  const std::string mine = "ordel-catalogue-" + std::to_string(getpid()) + "-" + object_.run_tag;
  EXPECT_EQ(object_.private_folder, runtime_.str() + mine + "/");
  EXPECT_EQ(ordel_test::folder_names(object_.private_folder),
            (std::vector<std::string>{"ptm_" + object_.run_tag + ".dbf", "ptp_" + object_.run_tag + ".dbf",
                                      "pts_" + object_.run_tag + ".dbf", "ptt_" + object_.run_tag + ".dbf"}));
  EXPECT_EQ(ordel_test::folder_names(path("cat")), catalogue_before);

  object_.Close();
  EXPECT_EQ(private_folders(), (std::vector<std::string>{"ordel-catalogue-1-abcdef"}));
  std::filesystem::remove_all(alive);
}

TEST_F(CatmemObject, DefaultNamesWithoutTexts3And10) {
  // One line only, so texts 3 and 10 come back empty. The catalogue is then looked for in the
  // program folder itself, under the default base name.
  write_rdt({"Data\\Profiles\\"});
  write_catalogue("", "vevor", materials_, params_);
  ASSERT_EQ(object_.Open(), 1);
  EXPECT_EQ(object_.material_library, "zuz56i_iml");
  EXPECT_EQ(object_.catalogue_folder, folder_.str());
  EXPECT_EQ(object_.base_name, "vevor");
  EXPECT_TRUE(test_capture::lines().empty());
}

// The prototype library paths of the setting texts as the program checks and
// registers them: text 2 naming no library is said and takes text 3, which
// is found below the program folder and becomes the current library.
TEST_F(CatmemObject, SettingTextLibrariesAreCheckedAndRegistered) {
  write_catalogue("cat/", "demo", materials_, params_);
  write_text("cat/demo.ptl", "\"Демо\", \"Шкафы\"\r\n");
  write_rdt({"Data\\Profiles\\", "Cat\\Gone.ptl", "Cat\\Demo.ptl", "guides"});
  // Other tests open the catalogue without this call, and for them a missing "demo.ptl" is not
  // reported.
  proto_library_paths_install();
  EXPECT_EQ(object_.Open(), 1);
  EXPECT_EQ(std::string(CurProtoLibPath()), path("cat/demo.ptl"));
  EXPECT_TRUE(ProtoLibHistory().empty());
  EXPECT_EQ(object_.text2, "Cat\\Demo.ptl");
  EXPECT_EQ(test_capture::lines(), std::vector<std::string>{std::string(txt_load(13382)) + ": " + path("cat/Gone.ptl")});
  // The current library and its history belong to the process, not to the object, so they are
  // cleared here or later tests would start with this path.
  proto_library_paths_uninstall();
  SetProtoLibPath("");
  ClearProtoLibHistory();
}

TEST_F(CatmemObject, MissingCatalogueFileFailsTheOpen) {
  write_catalogue("cat/", "demo", materials_, params_);
  std::filesystem::remove(path("cat/demo.pts"));
  EXPECT_EQ(object_.Open(), 0);
  // A failed open also drops the setting texts it had already read, so a caller finds no
  // half-filled object. The first report is about the file and the second about the open as a
  // whole.
  EXPECT_EQ(object_.text3, "");
  EXPECT_FALSE(object_.connected());
  ASSERT_EQ(test_capture::lines().size(), 2u);
  EXPECT_EQ(test_capture::lines()[1], txt_load(29324));
}

TEST_F(CatmemObject, MaterialsReadWithTheCacheOfFifty) {
  write_catalogue("cat/", "demo", materials_, params_);
  ASSERT_EQ(object_.Open(), 1);
  _R3_ONEMT m{};
  for (int code = 1; code <= 50; ++code) ASSERT_EQ(object_.ReadMaterial(&m, code, 1), 1) << code;
  EXPECT_EQ(object_.material_statements, 50);
  EXPECT_EQ(object_.ReadMaterial(&m, 7, 1), 1);
  EXPECT_STREQ(m.name, "M7");
  EXPECT_EQ(object_.material_statements, 50);
  // Codes 1 to 50 have filled the cache, and a full cache takes in nothing new. Code 51 therefore
  // costs a statement on each of its two reads, which makes 52, while code 7 above was answered
  // without one.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(object_.ReadMaterial(&m, 51, 1), 1);
  EXPECT_EQ(object_.material_statements, 52);
  EXPECT_STREQ(m.name, "M51");
  EXPECT_STREQ(m.text2, "K51");
  EXPECT_DOUBLE_EQ(m.value7, 1.5);
  // An unknown code fails without a word.
  EXPECT_EQ(object_.ReadMaterial(&m, 7777, 1), 0);
  EXPECT_TRUE(test_capture::lines().empty());
}

TEST_F(CatmemObject, ReferencesListsAndColours) {
  LongRow top = kLongs[3];
  // The file does not exist; the name is there because InitMem fails when no row names a profile.
  top.profile = "none.j7";
  write_longs(true, {kLongs[4], top});  // no long of type 0 or 1 with a first parameter
  write_catalogue("cat/", "demo", materials_, params_);
  auto* table = new R3LongTable();
  ASSERT_EQ(table->InitMem(), 1);
  object_.long_table = table;
  ASSERT_EQ(object_.Open(), 1);
  ASSERT_EQ(object_.QueryLongsByParam(), 1);
  // Бук comes before Дуб, although its code 102 is the larger. The -18 row with value 0 is not
  // listed.
  EXPECT_EQ(object_.cover_codes, (std::vector<std::int32_t>{102, 101}));  // text order
  EXPECT_EQ(object_.second_codes, (std::vector<std::int32_t>{201}));
  ASSERT_NE(object_.cover_materials.find(102), nullptr);
  EXPECT_STREQ(object_.cover_materials.find(102)->name, "Бук");
  EXPECT_NE(object_.second_materials.find(201), nullptr);

  DB_MATERIAL_INFO info{};
  EXPECT_EQ(object_.GetMaterialInfo(&info, 0), 0);
  EXPECT_EQ(object_.GetMaterialInfo(&info, -99), 0);
  ASSERT_EQ(object_.GetMaterialInfo(&info, 101), 1);
  EXPECT_EQ(info.kind, 2);  // in the cover list
  ASSERT_EQ(object_.GetMaterialInfo(&info, 5), 1);
  EXPECT_EQ(info.kind, 1);
  EXPECT_DOUBLE_EQ(info.factor, 1.5);
  ASSERT_EQ(object_.GetMaterialInfo(&info, -14), 1);  // the material linked to the baluster
  EXPECT_EQ(info.kind, 4);
  std::int32_t code = 0;
  // A negative number is resolved through the long table: -14 is long 14, whose linked material is
  // 104.
  EXPECT_EQ(object_.GetMaterialCode(&code, -14), 1);
  EXPECT_EQ(code, 104);

  // The module's lookups answer from the process-wide objects, nothing without them.
  char name[256] = "x";
  std::string group, material;
  EXPECT_EQ(MaterialNumberByCode(&code, -14), 0);
  EXPECT_EQ(MaterialNameByCode(name, 102), 0);
  // The buffer held "x" before the call, so a failed lookup is seen to empty it.
  EXPECT_STREQ(name, "");
  EXPECT_EQ(LongNamesById(&group, &material, &code, 14), 0);
  catmem_catalogue = &object_;
  catmem_long_table = table;
  EXPECT_EQ(MaterialNumberByCode(&code, -14), 1);
  EXPECT_EQ(code, 104);
  EXPECT_EQ(MaterialNumberByCode(&code, 0), 0);
  EXPECT_EQ(MaterialNameByCode(name, 102), 1);
  EXPECT_STREQ(name, "Бук");
  EXPECT_EQ(MaterialNameByCode(name, 7777), 0);
  ASSERT_EQ(LongNamesById(&group, &material, &code, 14), 1);
  EXPECT_EQ(material, "Балясина");
  EXPECT_EQ(code, 104);
  EXPECT_EQ(LongNamesById(&group, &material, &code, 99), 0);
  // Cleared before the table is deleted further down, since these pointers own nothing and would
  // be left dangling.
  catmem_catalogue = nullptr;
  catmem_long_table = nullptr;

  DB_COLOR_INFO colour{};
  // The id goes both ways: it enters as the reference -14 and returns as colour number 37, reached
  // through material 104.
  colour.id = db_oid_of(-14);
  EXPECT_EQ(object_.GetColorInfo(&colour), 1);
  EXPECT_EQ(db_oid_number(colour.id), 37);
  EXPECT_STREQ(colour.name, "Цвет 37");

  // With a long of type 0 whose first parameter is 7, that list joins the cover list.
  object_.Close();
  delete table;
  object_.long_table = nullptr;
  write_longs(true, {kLongs[0], kLongs[4]});
  table = new R3LongTable();
  ASSERT_EQ(table->InitMem(), 1);
  object_.long_table = table;
  ASSERT_EQ(object_.Open(), 1);
  ASSERT_EQ(object_.QueryLongsByParam(), 1);
  EXPECT_EQ(object_.cover_codes, (std::vector<std::int32_t>{102, 101, 103}));
}

TEST_F(CatmemObject, DuplicateCodesAreListedOnlyWithDiagnostics) {
  // Codes 1 to 12 now occur twice. The first message gives the full count of 12, and the second
  // lists no more than ten of them.
  for (int code = 1; code <= 12; ++code) materials_.push_back(catmem_test::material(code, "D" + std::to_string(code)));
  write_catalogue("cat/", "demo", materials_, params_);
  ASSERT_EQ(object_.Open(), 1);
  EXPECT_TRUE(test_capture::lines().empty());
  EXPECT_EQ(object_.CheckDuplicateCodes(), 0);
  EXPECT_TRUE(test_capture::lines().empty());
  const std::int32_t was = app_state.diag_mode;
  app_state.diag_mode = 1;
  EXPECT_EQ(object_.CheckDuplicateCodes(), 0);
  // Put back before the assertions that can end the test, so that the mode does not stay on for
  // later tests.
  app_state.diag_mode = was;
  ASSERT_EQ(test_capture::lines().size(), 2u);
  EXPECT_EQ(test_capture::lines()[0], plat::c_format(txt_load(29341), plat::utf8_to_cp1251(path("cat/Demo.ptm")).c_str(), 12));
  EXPECT_EQ(test_capture::lines()[1], plat::c_format(txt_load(29342), 10, "(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)"));
}

// ---- Answers through the in-memory back end's slots

namespace answers {

// Collects the parameters of one request. Each call appends an entry, fills it in place and
// returns the object, so a request can be written as one chained expression. The first argument is
// the parameter number that the slot looks for.
struct Request {
  std::vector<_NumUniPar> nums;
  std::vector<_StrUniPar> strs;
  std::vector<_OidUniPar> oids;
  Request& num(int n, double v) {
    nums.emplace_back();
    unipar_num_init(&nums.back(), 1006, 1, 0, n, v);
    return *this;
  }
  Request& str(int n, const char* v) {
    strs.emplace_back();
    unipar_str_init(&strs.back(), 1006, 1, 0, n, v, 0);
    return *this;
  }
  Request& id(int n, std::int32_t v) {
    const OID o = db_oid_of(v);
    oids.emplace_back();
    unipar_oid_init(&oids.back(), 1006, 1, 0, n, &o);
    return *this;
  }
};

class CatmemAnswers : public CatmemObject, protected furn_test::RequestBlock {
 protected:
  void SetUp() override {
    CatmemObject::SetUp();
    std::vector<LongRow> rows(std::begin(kLongs), std::end(kLongs));
    // Longs 20 and 21 share type and linked material but differ in width and group, so a search by
    // width can tell them apart. Long 22 falls into the group of long 10 and links to 555, a code
    // that no material has.
    rows.push_back({0, 20, "Планка 16", 16, 5, "", "", 101, "Планка", 0});
    rows.push_back({0, 21, "Планка 18", 18, 5, "", "", 101, "Планка 18", 0});
    rows.push_back({0, 22, "Карниз В", 5, 5, "", "", 555, "Карниз", 0});
    write_longs(true, rows);
    write_catalogue("cat/", "demo", materials_, params_);
    write_room_files();
    // The tables must be in place before the back end is opened. catmem_open makes its own
    // catalogue object, reached through catmem_catalogue, and object_ from the base class stays
    // unopened in these tests.
    catmem_memory_install();
    DB_PARAM_BLOCK open{};
    ASSERT_EQ(catmem_open(&open), 1);
    DbBridgeBlockFree(&open, DB_OPEN);
    ASSERT_NE(catmem_catalogue, nullptr);
    ASSERT_TRUE(catmem_catalogue->connected());
  }
  // The reverse of SetUp: the back end is closed and removed while the data connection still
  // exists, and only then does the base class close it.
  void TearDown() override {
    release();
    DB_PARAM_BLOCK close{};
    catmem_close(&close);
    catmem_memory_uninstall();
    CatmemObject::TearDown();
  }
  std::int32_t id(int n) { return db_oid_number(answered_oid(n)); }
  DB_NAME_LIST list() { return names(); }
};

TEST_F(CatmemAnswers, LongElements) {
  // Parameter 1 chooses the kind of question: 0 a long by its id, 1 the names of a type, 2 the
  // n-th visible long, 3 a long of the given width like the one in parameter 40.
  ASSERT_EQ(ask(&catmem_long, Request().num(1, 0).id(40, 21), DB_LONG), 1);
  EXPECT_EQ(id(1001), 21);
  EXPECT_EQ(text(1003), "Планка 18");
  EXPECT_EQ(num(1007), 18.0);
  EXPECT_EQ(ask(&catmem_long, Request().num(1, 0).id(40, 99), DB_LONG), 0);

  // The width must be closer than 0.001 (same type and linked material).
  const struct {
    double width;
    int found;
  } widths[] = {{18.0005, 21}, {17.9995, 21}, {18.001, 0}, {16.0, 20}};
  for (const auto& w : widths) {
    const int r = ask(&catmem_long, Request().num(1, 3).num(20, w.width).id(40, 20), DB_LONG);
    EXPECT_EQ(r, w.found ? 1 : 0) << w.width;
    if (r) {
      EXPECT_EQ(id(1001), w.found) << w.width;
    }
  }

  // The n-th visible long of a type: the merged "Карниз Б" is skipped.
  const int nth[][2] = {{1, 10}, {2, 20}, {3, 21}, {4, 0}, {0, 0}};
  for (const auto& c : nth) {
    const int r = ask(&catmem_long, Request().num(1, 2).num(20, 0).num(21, c[0]), DB_LONG);
    EXPECT_EQ(r, c[1] ? 1 : 0) << c[0];
    if (r) {
      EXPECT_EQ(id(1001), c[1]) << c[0];
    }
  }

  ASSERT_EQ(ask(&catmem_long, Request().num(1, 1).num(20, 0).id(40, 11), DB_LONG), 1);
  EXPECT_EQ(id(40), 11);
  const DB_NAME_LIST l = list();
  EXPECT_EQ(l.names, (std::vector<std::string>{"Карниз", "Планка", "Планка 18"}));
  EXPECT_EQ(l.marks[0], 1);  // the master of 11 is 10
  EXPECT_EQ(ask(&catmem_long, Request().num(1, 1).num(20, 5), DB_LONG), 0);
}

TEST_F(CatmemAnswers, AngleCovers) {
  ASSERT_EQ(ask(&catmem_cover, Request().num(1, 0).num(20, -10), DB_COVER), 1);
  EXPECT_EQ(num(1001), -10);
  EXPECT_EQ(text(1002), "cornA");
  EXPECT_EQ(text(1005), "pics\\cornA.bmp");
  EXPECT_EQ(num(1004), 1);
  EXPECT_EQ(ask(&catmem_cover, Request().num(1, 0).num(20, -11), DB_COVER), 0);  // no picture
  ASSERT_EQ(ask(&catmem_cover, Request().num(1, 1).num(20, -10).num(21, -10), DB_COVER), 1);
  EXPECT_EQ(num(20), -10);
  const DB_NAME_LIST l = list();
  EXPECT_EQ(l.names, (std::vector<std::string>{"cornA"}));
  EXPECT_EQ(l.marks[0], 1);
}

TEST_F(CatmemAnswers, DetailsOfMaterialsAndLongs) {
  // Parameter 20 chooses the set of details, and the answers are numbered from a thousand times
  // that value: set 2 answers at 2001 and up, set 4 at 4001 and up.
  ASSERT_EQ(ask(&catmem_type_pars, Request().num(20, 2).id(40, 5), DB_TYPE_PARS), 1);
  EXPECT_EQ(id(2001), 5);
  EXPECT_EQ(text(2003), "M5");
  EXPECT_EQ(num(2004), 100);
  EXPECT_EQ(num(2006), 0.5);
  EXPECT_EQ(num(2008), 4000);
  // A cover material without value 10 takes its own value 8.
  ASSERT_EQ(ask(&catmem_type_pars, Request().num(20, 2).id(40, 101), DB_TYPE_PARS), 1);
  EXPECT_EQ(num(2004), 1000);
  EXPECT_EQ(num(2006), 2.0);
  ASSERT_EQ(ask(&catmem_type_pars, Request().num(20, 1).id(40, 5), DB_TYPE_PARS), 1);
  EXPECT_EQ(num(1006), 0);
  EXPECT_EQ(ask(&catmem_type_pars, Request().num(20, 3).id(40, 5), DB_TYPE_PARS), 0);
  // A negative reference: the long's own sizes.
  ASSERT_EQ(ask(&catmem_type_pars, Request().num(20, 4).id(40, -14), DB_TYPE_PARS), 1);
  EXPECT_EQ(text(4003), "Балюстрада");
  EXPECT_EQ(num(4004), 40);
  EXPECT_EQ(num(4007), 2);  // parameter 2 of the row
  ASSERT_EQ(ask(&catmem_type_pars, Request().num(20, 2).id(40, -13), DB_TYPE_PARS), 1);
  EXPECT_EQ(num(2004), 100);  // no profile file
  // The row's larger size, as type 2 keeps its sizes in descending order.
  EXPECT_EQ(num(2006), 600);
}

TEST_F(CatmemAnswers, MaterialsGroupsAndValueLists) {
  ASSERT_EQ(ask(&catmem_material, Request().num(1, 0).id(40, 101), DB_MATERIAL), 1);
  EXPECT_EQ(text(1004), "Дуб");
  EXPECT_EQ(text(1005), "K101");
  EXPECT_EQ(num(1008), 2);

  // The group of long 10: its materials in load order, one that does not read by its id.
  ASSERT_EQ(ask(&catmem_material, Request().num(1, 1).str(61, "10").id(40, 102), DB_MATERIAL), 1);
  EXPECT_EQ(id(40), -11);
  EXPECT_EQ(id(41), -11);
  DB_NAME_LIST l = list();
  EXPECT_EQ(l.names, (std::vector<std::string>{"Дуб", "Бук", "<mtid = 555>"}));
  EXPECT_EQ(l.marks[0], 2);
  ASSERT_EQ(ask(&catmem_material, Request().num(1, 2).str(61, "10").num(20, 2), DB_MATERIAL), 1);
  EXPECT_EQ(id(1001), -11);
  EXPECT_EQ(text(1004), "Бук");

  // Kind 201 on a plain reference: the cover materials; a position out of range picks the first.
  const struct {
    double n;
    const char* name;
  } picks[] = {{0, "Бук"}, {99, "Бук"}, {2, "Дуб"}, {3, "Ясень"}};
  for (const auto& p : picks) {
    ASSERT_EQ(ask(&catmem_material, Request().num(1, 4).num(20, 201).num(21, p.n).id(40, 5).id(41, 0), DB_MATERIAL), 1);
    EXPECT_EQ(text(1004), p.name) << p.n;
  }
  // Parameter 21 says how many ids follow from number 41 on, and each gets a mark with its
  // position in the list. Here 101 is second, 103 is third, and 0 is not found, so its mark is 0.
  ASSERT_EQ(ask(&catmem_material, Request().num(1, 3).num(20, 201).num(21, 4).id(40, 5).id(41, 101).id(42, 103)
                                      .id(43, 0).id(44, 0),
                DB_MATERIAL),
            1);
  l = list();
  EXPECT_EQ(l.names, (std::vector<std::string>{"Бук", "Дуб", "Ясень"}));
  EXPECT_EQ(l.marks[0], 2);
  EXPECT_EQ(l.marks[1], 3);
  EXPECT_EQ(l.marks[2], 0);

  // Kind 210: the second parameter option's values, each after its bytes in hexadecimal.
  catmem_env.param_options[1] = 9;
  ASSERT_EQ(ask(&catmem_material, Request().num(1, 3).num(20, 210).num(21, 1).id(40, 5).id(41, 1), DB_MATERIAL), 1);
  l = list();
  // The value 1 is written as its four bytes with the lowest first, "01000000", and the row's text
  // follows directly.
  EXPECT_EQ(l.names, (std::vector<std::string>{"01000000other"}));
  EXPECT_EQ(l.marks[0], 1);
  EXPECT_EQ(ask(&catmem_material, Request().num(1, 3).num(20, 202).num(21, 1).id(40, 5), DB_MATERIAL), 0);

  // Kind 205 of a material without value 10 on a plain reference: the second list.
  ASSERT_EQ(ask(&catmem_material, Request().num(1, 3).num(20, 205).num(21, 4).id(40, 5).id(42, 101).id(43, 201), DB_MATERIAL), 1);
  l = list();
  EXPECT_EQ(l.names, (std::vector<std::string>{"Сосна"}));
  EXPECT_EQ(l.marks[1], 1);
}

TEST_F(CatmemAnswers, ColourAndNeighbours) {
  DB_PARAM_BLOCK c{};
  DbBridgeBlockInit(&c, 0, 0, 1);
  const OID ref = db_oid_of(-10);
  // Long 10 links to material 101, whose colour number is 33.
  unipar_oid_init(&c.oids[0], 1008, 1, 0, 1, &ref);
  ASSERT_EQ(catmem_color(&c), 1);
  std::string name;
  ASSERT_TRUE(answer_text(&c, 2, &name));
  EXPECT_EQ(name, "Цвет 33");
  DbBridgeBlockFree(&c, DB_COLOR);
  EXPECT_EQ(furn_neighbours.long_is_of_kind(13, 2), 1);
  EXPECT_EQ(furn_neighbours.long_is_of_kind(13, 0), 0);
  EXPECT_EQ(furn_neighbours.long_default_of_kind(0), 10);
  // No long is of this type, and 0 stands for none.
  EXPECT_EQ(furn_neighbours.long_default_of_kind(9), 0);
  EXPECT_EQ(cat_memory.linked_long_id(12), 103);
}

// Slot 3 of this back end: saving stores nothing; loading gives the
// catalogue's folders, the room block of the room information and the first
// long of each type (a type without one keeps only its type).
TEST_F(CatmemAnswers, RoomDefaultsRecordFromTheCatalogue) {
  // Replaces the empty table from SetUp after the catalogue was opened, so the values below show
  // that the slot reads the table when it is called. The two rows of code 200 become the two ends
  // of "900~2100".
  ASSERT_TRUE(catmem_test::write_dbf(path("Room_inf.dbf"), {{"CODE", 'N', 6, 0}, {"VALUE", 'N', 12, 3}, {"TVALUE", 'C', 20, 0}},
                                     {{"1", "4200", ""}, {"2", "3600", ""}, {"3", "2750", ""}, {"200", "900", ""},
                                      {"200", "2100", ""}}));
  // Filled with a byte that is neither zero nor a likely answer, so that untouched places can be
  // told from places the slot cleared.
  std::vector<std::uint8_t> r(ORDEL_CONFIG_SIZE, 0xEE);
  const auto u32 = [&r](int at) { return static_cast<std::int32_t>(r[at] | r[at + 1] << 8 | r[at + 2] << 16 | r[at + 3] << 24); };
  // Copied byte by byte because an offset in the record need not be aligned for a double.
  const auto f64 = [&r](int at) {
    double v;
    std::memcpy(&v, r.data() + at, 8);
    return v;
  };
  const auto text = [&r](int at) { return std::string(reinterpret_cast<const char*>(r.data() + at)); };
  // The direction is a four-byte number, so all its bytes are cleared before the lowest is set to
  // 1 for saving.
  std::fill(r.begin() + ORDEL_CONFIG_DIRECTION, r.begin() + ORDEL_CONFIG_DIRECTION + 4, 0);
  r[ORDEL_CONFIG_DIRECTION] = 1;
  EXPECT_EQ(catmem_config(r.data()), 1);
  EXPECT_EQ(r[ORDEL_CONFIG_ROOT_PATH], 0xEE);  // saving: nothing written
  r[ORDEL_CONFIG_DIRECTION] = 0;
  ASSERT_EQ(catmem_config(r.data()), 1);
  const std::string first = catmem_catalogue->text1;
  EXPECT_EQ(text(ORDEL_CONFIG_ROOT_PATH), first.substr(0, first.find_last_of("\\/") + 1));
  // The first three come from codes 1 to 3. The table has no rows for the others, so 0, 0 and 300
  // are what the slot gives on its own.
  const double room[6] = {4200, 3600, 2750, 0, 0, 300};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f64(ORDEL_CONFIG_ROOM + 8 * i), room[i]) << i;
  EXPECT_EQ(r[ORDEL_CONFIG_NUM_LAYER], 1);
  EXPECT_EQ(r[ORDEL_CONFIG_HIDE_TYPE], 6);
  const std::int32_t looks[4] = {19, 30, 31, 32};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(u32(ORDEL_CONFIG_LOOK_IDS + 4 * i), looks[i]);
  EXPECT_EQ(text(ORDEL_CONFIG_HANG_LEVEL), "900~2100");
  const auto row = [](int type) { return ORDEL_CONFIG_LONG_ROWS + type * ORDEL_CONFIG_LONG_ROW_SIZE; };
  struct Case {
    int type, id, group;
    double height;
  };
  // Type 0: the first in table order (10); type 7 a baluster whose material the bridge does not give.
  for (const Case& c : {Case{0, 10, 1, 750}, Case{1, 12, 1, 750}, Case{2, 13, 1, 750}, Case{7, 14, 4, 1500}}) {
    EXPECT_EQ(u32(row(c.type) + ORDEL_LONG_TYPE), c.type);
    // The number of an id lies 16 bytes into its field. The long itself is stored with its plain
    // id, while its cover and its material hold the negated id as a reference.
    EXPECT_EQ(u32(row(c.type) + ORDEL_LONG_LLID + 16), c.id) << c.type;
    EXPECT_EQ(u32(row(c.type) + ORDEL_LONG_ACOVER), -c.id) << c.type;
    EXPECT_EQ(u32(row(c.type) + ORDEL_LONG_MTID + 16), -c.id) << c.type;
    EXPECT_EQ(u32(row(c.type) + ORDEL_LONG_GROUP), c.group) << c.type;
    EXPECT_EQ(f64(row(c.type) + ORDEL_LONG_HFROMFLOOR), c.height) << c.type;
  }
  EXPECT_EQ(f64(row(7) + ORDEL_LONG_DIMS), 60);
  EXPECT_EQ(f64(row(7) + ORDEL_LONG_DIMS + 8), 200);
  EXPECT_EQ(u32(row(3) + ORDEL_LONG_TYPE), 3);
  // No long is of type 3. The bytes after the type must be zero, not the 0xEE they held before, so
  // the slot has to clear the row as well as skip it.
  EXPECT_TRUE(std::all_of(r.begin() + row(3) + 4, r.begin() + row(4), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace answers

}  // namespace
