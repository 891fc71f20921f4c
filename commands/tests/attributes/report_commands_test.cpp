// The report commands typed at the command prompt: the definition written by
// report and read back, the names a summary field may have, and the text file
// and the dBase table that putreport and dBase make over picked objects.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/attributes/attr_commands.h"
#include "commands/attributes/report_commands.h"
#include "commands/tests/modelling/modelling_env.h"
#include "core/containers/macstate.h"
#include "core/records/dbf/dbf.h"
#include "geom/model/o_attr.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"

namespace {

using macro_test::Feed;
using macro_test::said;
using modelling_test::ModellingTest;

// The return value of the last report command, kept by the handlers because the command loop does
// not hand it to the test.
int g_report_result = -1;

// Runs report, putreport and dBase from typed lines, with files kept in the test's folder and two
// attribute definitions ready: dl, a number with one decimal, and name, a text.
class ReportCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    blk_create_stores();
    attr_seams_install();
    cmd_set_handler(90, [] { return g_report_result = cmd_report(); });
    cmd_set_handler(92, [] { return g_report_result = cmd_putreport(); });
    cmd_set_handler(160, [] { return g_report_result = cmd_dbase(); });
    len_ = blk_create("dl", "Length", ATTR_NUMBER, 8, 1, 0, nullptr);
    name_ = blk_create("name", "Name", ATTR_TEXT, 10, 10, 0, nullptr);
  }
  // The selection is linked through the objects themselves, so it is emptied before they are
  // destroyed; the attribute stores go after the objects and the undo history.
  void TearDown() override {
    while (ENT_HEADER* e = scene_state.scene_selection.first) sel_remove(e, nullptr, 1);
    obj_destroy_list(&scene_state.scene_objects);
    undo_free_history();
    attr_seams_remove();
    blk_free_stores();
    ModellingTest::TearDown();
  }
  static int run(std::vector<std::string> lines) {
    // Reset to -1, so that lines which reach none of the three handlers cannot pass with an
    // earlier result.
    g_report_result = -1;
    Feed feed{};
    macro_test::g_feed = lines;
    mac_cmd_loop();
    return g_report_result;
  }
  // Nothing is put between the two parts, so the folder string has to end with its own separator.
  std::string path(const char* name) const { return folder_.str() + name; }
  std::string q(const char* name) const { return "\"" + path(name) + "\""; }
  // Read as binary, so that CR LF and the table's bytes arrive unchanged. A file that cannot be
  // opened gives an empty string.
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool exists(const std::string& p) { return std::ifstream(p).good(); }
  // Makes l1, l2 and l3 with the lengths 10.5, 21 and 31.5 and the names door, shelf and top. A
  // failed assertion here leaves only this helper, not the test that called it.
  void three_lines() {
    const char* names[] = {"door", "shelf", "top"};
    for (int i = 0; i < 3; ++i) {
      const std::string var = "l" + std::to_string(i + 1);
      ENT_HEADER* e = line(var.c_str(), {double(i), 0, 0}, {double(i) + 1, 0, 0});
      const double v = 10.5 * (i + 1);
      // A number's value is handed over as the address of a double, cast to the parameter's type;
      // the text below is passed as it is.
      ASSERT_TRUE(obj_set_attr(len_, e, reinterpret_cast<const char*>(&v)));
      ASSERT_TRUE(obj_set_attr(name_, e, names[i]));
    }
  }
  std::int32_t len_ = 0, name_ = 0;
};

TEST_F(ReportCommandsTest, ATitleAloneIsNotSaved) {
  EXPECT_EQ(run({"report comment \"T\"", ""}), 2);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.str()));
}

TEST_F(ReportCommandsTest, TheDefinitionKeepsFiveHeaderLinesAndItsFields) {
  // Seven quoted strings come before the first done, but only five header rows may reach the file.
  // The object part then adds one attribute field and one value field.
  EXPECT_EQ(run({"report count \"Head\" \"1\" \"2\" \"3\" \"4\" \"5\" \"6\" done",
                 "object attribute 0 0 0 0 \"name\" value 0 0 8 1 left \"dl*2\" done done " + q("a.rep")}),
            3);
  REPORT r;
  rep_init(&r);
  ASSERT_TRUE(rep_file_load(path("a.rep").c_str(), &r));
  int headers = 0, fields = 0;
  for (std::int32_t i = 0; i < r.rows.count; ++i) {
    const std::uint8_t kind = static_cast<const REP_ROW*>(barr_at(&r.rows, i))->head[0];
    // Each comparison adds 0 or 1. The field test relies on the field kinds being numbered up to
    // REP_ATTRIBUTE, with the other row kinds above it.
    headers += kind == REP_ROW_HEADER;
    fields += kind <= REP_ATTRIBUTE;
  }
  EXPECT_EQ(headers, 5);
  EXPECT_EQ(fields, 2);
  // The export flag tells the two kinds of definition apart: clear for a text report, set for one
  // made with report dBase.
  EXPECT_EQ(r.head[REP_HEAD_FLAGS] & REP_HEAD_EXPORT, 0);
  rep_free(&r);
}

TEST_F(ReportCommandsTest, SummaryFieldNamesAreShortLatinWords) {
  // The refused names start with a digit, have 11 characters, contain an underscore or are empty;
  // the longest accepted one has 10 characters.
  for (const char* bad : {"1abc", "abcdefghijk", "ab_c", ""}) EXPECT_FALSE(report_field_name_valid(bad)) << bad;
  for (const char* good : {"a", "Len2", "abcdefghij"}) EXPECT_TRUE(report_field_name_valid(good)) << good;
  shown();
  // A refused name is asked for again and the next fed line answers it, so two bad names give two
  // messages before LEN is taken.
  EXPECT_EQ(run({"report dBase \"dl\" \"1abc\"", "\"abcdefghijk\"", "\"LEN\" done done " + q("t.exd")}), 3);
  const std::vector<std::string> lines = shown();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), said(13277, "1abc")), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), said(13277, "abcdefghijk")), 1);
  REPORT r;
  rep_init(&r);
  ASSERT_TRUE(rep_file_load(path("t.exd").c_str(), &r));
  EXPECT_NE(r.head[REP_HEAD_FLAGS] & REP_HEAD_EXPORT, 0);
  rep_free(&r);
}

TEST_F(ReportCommandsTest, PutreportAndDBaseRunTheirOwnKindsOnly) {
  three_lines();
  // The same two attributes go into both definitions, but dl gets one decimal in the text report
  // and two in the table. That is why 21 appears below as 21.0 and as 21.00.
  ASSERT_EQ(run({"report object attribute 0 0 0 0 \"name\" value 0 0 6 1 \"dl\" done done " + q("a.rep")}), 3);
  ASSERT_EQ(run({"report dBase \"name\" \"NAME\" real 8 2 \"dl\" \"LEN\" done done " + q("a.exd")}), 3);
  shown();
  // Each refuses the other's kind and writes nothing.
  EXPECT_EQ(run({"putreport " + q("a.exd")}), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13278, path("a.exd"))});
  EXPECT_EQ(run({"dBase " + q("a.rep")}), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13279, path("a.rep"))});
  // The text over three objects: one line each, CR LF.
  EXPECT_EQ(run({"putreport " + q("a.rep") + " l1 l2 l3 done " + q("out.txt")}), 3);
  // The numbers end in the same column whatever the name's length: each line has 17 characters
  // before its CR LF.
  EXPECT_EQ(slurp(path("out.txt")), "door         10.5\r\nshelf        21.0\r\ntop          31.5\r\n");
  // The table: three records of two fields.
  EXPECT_EQ(run({"dBase " + q("a.exd") + " l1 l2 l3 done " + q("out.dbf")}), 3);
  const std::string dbf = slurp(path("out.dbf"));
  // The header takes 32 bytes and each field descriptor another 32, so the two descriptors end at
  // 96; the fixed offsets below need at least that much.
  ASSERT_GT(dbf.size(), 96u);
  // Byte 4 is the low byte of the record count, enough for three records.
  EXPECT_EQ(std::uint8_t(dbf[4]), 3);
  EXPECT_EQ(dbf.substr(32, 4), std::string("NAME", 4));
  EXPECT_EQ(dbf.substr(64, 3), "LEN");
  EXPECT_NE(dbf.find("shelf"), std::string::npos);
  // Width 8 with two decimals: three spaces, then the five characters of 21.00.
  EXPECT_NE(dbf.find("   21.00"), std::string::npos);
  // No definition the runs brought is left behind.
  EXPECT_EQ(attr_table.used.count, 2);
}

TEST_F(ReportCommandsTest, ATableFileRunsOverTheWholeSceneAndLeavesNothingBehind) {
  three_lines();
  ASSERT_EQ(run({"report dBase \"name\" \"NAME\" real 8 2 \"dl\" \"LEN\" done done " + q("m.exd")}), 3);
  ASSERT_EQ(run({"report object attribute 0 0 0 0 \"name\" value 0 0 6 1 \"dl\" done done " + q("m.rep")}), 3);
  shown();
  // Takes the fill counts of the macro state's arrays and of the attribute table, so that anything
  // a run leaves behind shows as a difference.
  const auto stacks = [] {
    return std::vector<std::int32_t>{mac_state->array1.count, mac_state->block_a.count, mac_state->array2.count,
                                     mac_state->block_b.count, mac_state->array3.count, attr_table.used.count};
  };
  const std::vector<std::int32_t> before = stacks();
  // The second pass shows that a run can be repeated from the state the first one left. The table
  // is removed first, so that each pass has to write its own.
  for (int pass = 0; pass < 2; ++pass) {
    std::filesystem::remove(path("all.dbf"));
    // Success is 1 here, not the 3 that the typed commands return.
    ASSERT_EQ(report_run_table_file(path("m.exd").c_str(), path("all.dbf").c_str(), 1), 1);
    const std::string dbf = slurp(path("all.dbf"));
    EXPECT_NE(dbf.find("door"), std::string::npos);
    EXPECT_NE(dbf.find("   31.50"), std::string::npos);
    EXPECT_EQ(stacks(), before) << pass;
  }
  // One message for each pass, both gathered since the last call of shown() before the loop.
  EXPECT_EQ(shown(), (std::vector<std::string>{said(12560, path("all.dbf")), said(12560, path("all.dbf"))}));
  // A missing file fails quietly; a text report is refused and writes nothing.
  EXPECT_EQ(report_run_table_file(path("none.exd").c_str(), path("x.dbf").c_str(), 1), 0);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(report_run_table_file(path("m.rep").c_str(), path("x.dbf").c_str(), 1), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13279, path("m.rep"))});
  EXPECT_FALSE(exists(path("x.dbf")));
}

}  // namespace
