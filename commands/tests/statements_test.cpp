// The statements run from macros: let, defarrays, getvar, writestr and
// alternative with its choice menus.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/service.h"
#include "macro/choice.h"
#include "macro/statements.h"
#include "macro/tests/macro_run_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroRunTest;
using macro_test::said;

class StatementsTest : public MacroRunTest {
 protected:
  void SetUp() override {
    MacroRunTest::SetUp();
    commands_set_handlers();
    cmd_set_handler(37, &macro_test::stand_in_macro);
  }
  std::string read(const std::string& name) {
    std::ifstream in(folder_.str() + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string quoted(const std::string& name) { return "\"" + folder_.str() + name + "\""; }
};

TEST_F(StatementsTest, LetAssignsAndDefarraysDefinesArrays) {
  run("global x m n;\n"
      "let x=2+3\n"
      "defarrays m[3] n[2,2];\n"
      "m[3]=x n[2,2]=7\n");
  EXPECT_EQ(number("x"), 5);
  EXPECT_EQ(number("m[3]"), 5);
  EXPECT_EQ(number("n[2,2]"), 7);
  EXPECT_TRUE(shown().empty());
}

TEST_F(StatementsTest, DefarraysWithoutAnItemGivesTwoAndEndsTheMacro) {
  run("global x;\ndefarrays;\nx=1\n");
  EXPECT_EQ(mac_lookup_var("x", 1, 0) ? 1 : 0, 0);
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, GetvarStoresTheAnswerOrTheKeptDefault) {
  run("global a b c;\n"
      "setname a\n"
      "getvar \"Prompt\" 42\n"
      "setname b\n"
      "getvar \"Prompt\" default \"kept\" ;\n"
      "setname c\n"
      "getvar \"Prompt\" default 1 2\n");
  EXPECT_EQ(number("a"), 42);
  EXPECT_EQ(text("b"), "kept");
  EXPECT_EQ(number("c"), 2);
}

TEST_F(StatementsTest, WritestrWritesLinesAndReplacesTheFileOnlyOnEnter) {
  std::ofstream(folder_.str() + "keep.txt") << "old";
  run("writestr " + quoted("out.txt") + " 2.5 \"text\" 3;\n"
      "writestr " + quoted("keep.txt") + " 1 nosuch(1);\n");
  EXPECT_EQ(read("out.txt"), "2.5\r\ntext\r\n3\r\n");
  EXPECT_EQ(read("keep.txt"), "old");
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    EXPECT_EQ(entry.path().extension() != ".tmp", true) << entry.path();
}

TEST_F(StatementsTest, NumberedOptionsAskAgainForANumberOutsideTheList) {
  Feed feed{"setname c", "alternative \"Which\" keys \"one\" \"two\" \"three\" done", "4", "2"};
  mac_cmd_loop();
  EXPECT_EQ(number("c"), 2);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13303)});
}

TEST_F(StatementsTest, InAMacroANumberOutsideTheListEndsIt) {
  run("global c;\n"
      "setname c\n"
      "alternative \"Which\" keys \"one\" \"two\" \"three\" done 4 2\n"
      "c=9\n");
  EXPECT_EQ(shown()[0], said(13303));
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, TheOptionsTakeTheDefaultAndTheOptionNames) {
  run("global c d;\n"
      "setname c\n"
      "alternative \"Which\" keys default 3 \"a\" \"b\" \"c\" done\n"
      "done\n"
      "setname d\n"
      "alternative \"Which\" keys \"a\" \"b\" done\n"
      "2\n");
  EXPECT_EQ(number("c"), 0);
  EXPECT_EQ(number("d"), 2);
  // The option texts are the registry's again afterwards.
  EXPECT_STREQ(keyword_find(17626)->keyword, "1");
}

TEST_F(StatementsTest, ATwentyFifthItemIsRefusedWithTheLimit) {
  std::string items;
  for (int i = 0; i < 25; ++i) items += " \"i" + std::to_string(i) + "\"";
  run("alternative \"Which\" keys" + items + " ;\n");
  const auto lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], std::string(txt_load(13304)) + " 24");
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, TheBoxAndListsAnswerFromTheScript) {
  boxes_.ui().push_button_choices({1});
  boxes_.ui().push_list_choices({2});
  run("global b l e;\n"
      "setname b\n"
      "alternative \"Box\" msgbox \"yes\" \"no\" \"maybe\" text \"Line one\" \"\" done done\n"
      "setname l\n"
      "alternative \"List\" list \"a\" \"b\" \"c\" done\n"
      "setname e\n"
      "alternative \"Empty\" list ;\n");
  EXPECT_EQ(number("b"), 2);
  EXPECT_EQ(number("l"), 3);
  const auto& box = boxes_.ui().button_boxes();
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].caption, "Box");
  EXPECT_EQ(box[0].text, "Line one\r\n ");
  EXPECT_EQ(box[0].buttons, (std::vector<std::string>{"yes", "no", "maybe"}));
  ASSERT_EQ(boxes_.ui().lists().size(), 1u);
  EXPECT_EQ(boxes_.ui().lists()[0].items, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(mac_is_running());
}

TEST_F(StatementsTest, JoinedLinesShowAnEmptyLineAsABlank) {
  TXT_LIST list{};
  ASSERT_TRUE(txtlist_init(&list, 0));
  txtlist_add(&list, "a");
  txtlist_add(&list, "");
  txtlist_add(&list, "b");
  char out[64];
  alt_join_lines(&list, out, sizeof out);
  EXPECT_STREQ(out, "a\r\n \r\nb");
  txtlist_free(&list);
}

TEST_F(StatementsTest, TheRangeChecksOfTheSettings) {
  for (double ok : {0.0, 1.0, 4.0}) EXPECT_TRUE(alt_check_range4(ok));
  for (double bad : {-1.0, 5.0}) EXPECT_FALSE(alt_check_range4(bad));
  for (double ok : {-1.0, 0.0, 4.0}) EXPECT_TRUE(alt_check_range_m1_4(ok));
  for (double bad : {-2.0, 4.5}) EXPECT_FALSE(alt_check_range_m1_4(bad));
}

}  // namespace
