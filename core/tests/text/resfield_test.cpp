/*
 * Checks how texts made of fields parted by "~" are turned into single fields, combo box entries
 * and popup menus, and tests some smaller text routines. Reading a field cuts the shared text it
 * came from, so in places the result of a call depends on the one before it. The list tests run on
 * a small language library of their own, loaded once for the suite and replaced by the usual one
 * at its end.
 */
#include "testing/build_paths.h"
#include "core/text/resfield.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "testing/headless_boxes.h"

namespace {

using Strings = std::vector<std::string>;

// The texts of tests/list_lang.cpp: 1 "A~B~C", 2 "Small~1~Large~2",
// 3 "Open~-~Close~Exit", 5 "A~", 6 "one~three~seven"; 4 is missing.
class ListTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(txt_lang_load(ordel_test::build_path(ORDEL_LIST_TEST_LANG).c_str()), 1); }
  // The loaded library is shared by the whole process, so suites that run later would otherwise
  // find the test texts.
  static void TearDownTestSuite() { ASSERT_TRUE(test_env::load_language()); }

  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  // Only the texts are collected; the numbers stored with the entries are checked through
  // combo_data.
  Strings items(plat::WindowHandle combo) {
    Strings out;
    for (const auto& [text, data] : ui().window(combo).items) out.push_back(text);
    return out;
  }

  ordel_test::HeadlessBoxes boxes_;
  int dialog_tag_ = 0, combo_tag_ = 0, owner_tag_ = 0;
  // Three separate ints give three different addresses, so dialog, combo box and owner cannot be
  // confused.
  plat::WindowHandle dialog_ = &dialog_tag_, combo_ = &combo_tag_, owner_ = &owner_tag_;
};

TEST_F(ListTextTest, FieldsAreCutFromTheSharedText) {
  EXPECT_STREQ(txt_res_field(1, 0), "A");
  EXPECT_STREQ(txt_res_field(1, 2), "C");
  // An index past the last field, or below 0, gives an empty text and not null.
  EXPECT_STREQ(txt_res_field(1, 3), "");
  EXPECT_STREQ(txt_res_field(1, -1), "");
  EXPECT_EQ(txt_res_field_count(1), 3);
  EXPECT_EQ(txt_res_field_count(4), 0);
  EXPECT_STREQ(txt_res_field(4, 0), "");
  // A closing separator still opens a field: "A~" has two, the second one empty.
  EXPECT_EQ(txt_res_field_count(5), 2);
  EXPECT_STREQ(txt_res_field(5, 1), "");
  // The separator after A was cut: one fewer is counted without a reload.
  EXPECT_STREQ(txt_res_field(1, 0), "A");
  // The text now reads "A", a cut, then "B~C". The first separator still there stands before C, so
  // field 1 is C and not B.
  EXPECT_STREQ(txt_field_of_shared(1), "C");
  EXPECT_EQ(txt_res_field_int(2, 3), 2);
  EXPECT_EQ(txt_res_longest_field(6), 5);
  EXPECT_STREQ(text_field_of("x;y;z", 1, ';'), "y");
  EXPECT_STREQ(text_field_of(nullptr, 0), "");
  // An empty text has no fields at all, not one empty field.
  EXPECT_EQ(text_field_count_of("", '~'), 0);
  EXPECT_DOUBLE_EQ(text_field_float("1.5~2.25", 1), 2.25);
}

// Pointers from two lists are held at once, and the first is read again at the end to see that the
// later calls did not overwrite it.
TEST_F(ListTextTest, FieldsTakenTogetherStandApart) {
  const char* a = txt_res_field(1, 0);
  const char* c = txt_res_field(1, 2);
  const char* other = txt_res_field(6, 0);
  EXPECT_STREQ(a, "A");
  EXPECT_STREQ(c, "C");
  EXPECT_STREQ(other, "one");
  EXPECT_STREQ(a, "A");
}

TEST_F(ListTextTest, ComboBoxesFromLists) {
  // The last argument leaves out entries at the front, yet the result 3 still counts A. Selection
  // 5 is past the end and falls on the last entry, index 1; the negative one below selects
  // nothing.
  EXPECT_EQ(combo_fill_from_res(combo_, 1, 5, 0, 1), 3);
  EXPECT_EQ(items(combo_), (Strings{"B", "C"}));
  EXPECT_EQ(ui().combo_selection(combo_), 1);
  EXPECT_EQ(combo_fill_from_res(combo_, 1, -7, 0, 1), 3);
  EXPECT_EQ(ui().combo_selection(combo_), -1);
  // The 1 before the last argument takes an entry off the end: C goes from the list and from the
  // count, A only from the list.
  EXPECT_EQ(combo_fill_from_res(combo_, 1, 0, 1, 1), 2);
  EXPECT_EQ(items(combo_), (Strings{"B"}));
  EXPECT_EQ(combo_fill_from_res(combo_, 4, 0, 0, 0), 0);
  EXPECT_TRUE(items(combo_).empty());

  // By dialog and id the selection is brought into range at both ends: -3 becomes 0 here, where
  // the direct call selects nothing.
  EXPECT_EQ(combo_fill_from_res_dlg(dialog_, 1001, 1, -3, 0, 0), 3);
  const plat::WindowHandle item = ui().dialog_item(dialog_, 1001);
  EXPECT_EQ(items(item), (Strings{"A", "B", "C"}));
  EXPECT_EQ(ui().combo_selection(item), 0);
  EXPECT_EQ(combo_fill_from_res_dlg(dialog_, 1001, 1, 9, 0, 0), 3);
  EXPECT_EQ(ui().combo_selection(item), 2);

  // Fields go in twos, a text and the number stored with it, so four fields make two entries.
  EXPECT_EQ(combo_fill_pairs_from_res(combo_, 2, 9, 0, 0), 4);
  EXPECT_EQ(items(combo_), (Strings{"Small", "Large"}));
  EXPECT_EQ(ui().combo_data(combo_, 0), 1);
  EXPECT_EQ(ui().combo_data(combo_, 1), 2);
  EXPECT_EQ(ui().combo_selection(combo_), 1);
  // Here the 1 takes off a whole pair, not a single field.
  EXPECT_EQ(combo_fill_pairs_from_res(combo_, 2, 0, 1, 0), 2);
  EXPECT_EQ(items(combo_), (Strings{"Small"}));
}

TEST_F(ListTextTest, PopupMenusSendTheirCommandToTheOwner) {
  ui().set_cursor_position(100, 50);
  // The menu is answered from choices queued in advance, so they must be pushed before it is
  // opened.
  ui().push_menu_choices({503});
  // There is one value for each field of the list, the separator's place included.
  const int greyed[] = {0, 0, 1, 0}, checked[] = {1, 0, 0, 0};
  EXPECT_EQ(menu_popup_from_res(3, 500, owner_, nullptr, greyed, checked), 1);
  ASSERT_EQ(ui().menus().size(), 1u);
  const auto& menu = ui().menus()[0];
  // The menu opens 4 to the left of the cursor and 4 above it.
  EXPECT_EQ(menu.x, 96);
  EXPECT_EQ(menu.y, 46);
  ASSERT_EQ(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[0].command, 501);
  EXPECT_TRUE(menu.items[0].checked);
  EXPECT_TRUE(menu.items[1].separator);
  EXPECT_TRUE(menu.items[2].greyed);
  // Commands are the base plus the position counted from 1. The separator uses up 502, so the
  // fourth field is 504.
  EXPECT_EQ(menu.items[3].command, 504);
  // 503 is greyed: nothing is sent. A later choice of 504 is.
  EXPECT_TRUE(ui().commands().empty());
  ui().push_menu_choices({504});
  EXPECT_EQ(menu_popup_from_res(3, 500, owner_, nullptr, greyed, nullptr), 1);
  EXPECT_EQ(ui().commands(), (std::vector<std::pair<plat::WindowHandle, int>>{{owner_, 504}}));
  EXPECT_EQ(menu_popup_from_res(4, 500, owner_, nullptr, nullptr, nullptr), 0);
  // The missing text opened no menu, so the count is still that of the two calls before.
  EXPECT_EQ(ui().menus().size(), 2u);
}

TEST(TextRoutines, Split) {
  Strings parts;
  // The last argument tells whether empty parts are dropped. The vector is filled afresh by each
  // call, so nothing of an earlier split remains.
  EXPECT_EQ(text_split("a,,b", ",", parts, 0), 3);
  EXPECT_EQ(parts, (Strings{"a", "", "b"}));
  EXPECT_EQ(text_split("a,,b", ",", parts, 1), 2);
  // The separator is matched as a whole, and one at the end leaves an empty last part.
  EXPECT_EQ(text_split("a::b::", "::", parts, 0), 3);
  EXPECT_EQ(parts, (Strings{"a", "b", ""}));
  // Without a separator, null or empty, the whole text is the only part.
  EXPECT_EQ(text_split("whole", nullptr, parts, 0), 1);
  EXPECT_EQ(text_split("whole", "", parts, 0), 1);
  EXPECT_EQ(parts, (Strings{"whole"}));
  EXPECT_EQ(text_split("", ",", parts, 1), 0);
}

TEST(TextRoutines, SmallEdits) {
  // The star goes after the last character that is not blank, and a second one is not added.
  // Taking it away keeps the blanks and tabs behind it.
  const struct {
    std::string in;
    int set;
    std::string out;
  } stars[] = {{"Name  ", 1, "Name*  "}, {"Name*", 1, "Name*"}, {"", 1, "*"}, {"Name* \t", 0, "Name \t"}, {"Name", 0, "Name"}};
  for (const auto& c : stars) {
    std::string t = c.in;
    EXPECT_EQ(text_mark_star(t, c.set), c.out) << c.in;
  }
  std::string q = "\"quoted\"";
  EXPECT_EQ(text_unquote(q), "quoted");
  // A lone quote cannot be both the opening and the closing one, so it stays.
  std::string one = "\"";
  EXPECT_EQ(text_unquote(one), "\"");
  // Each pair becomes one quote: three in a row are a pair and a single, which leaves two.
  std::string d = "a\"\"b\"\"\"c";
  EXPECT_EQ(text_undouble_char(d, '"'), "a\"b\"\"c");
  std::string slash = "path/";
  EXPECT_EQ(text_drop_last_char(slash, '/'), "path");
  EXPECT_EQ(slash, "path");
  std::string r = "a.b.c";
  EXPECT_EQ(text_replace_char(r, '.', '/'), 2);
  EXPECT_EQ(r, "a/b/c");
  // Replacing a character by itself counts as no change.
  EXPECT_EQ(text_replace_char(r, '/', '/'), 0);

  ordel_test::HeadlessBoxes boxes;
  int window = 0;
  plat::ui().window_set_text(&window, "Caption");
  wnd_text_mark_star(&window, 1);
  EXPECT_EQ(plat::ui().window_text(&window), "Caption*");
}

// The result is strictly above n and never 2, so 1 gives 3. Since 2147483647 is itself prime and
// the largest int, nothing can follow it and the answer is 0.
TEST(TextRoutines, PrimeAbove) {
  const std::pair<int, int> cases[] = {{-5, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 5}, {4, 5}, {10, 11}, {13, 17},
                                       {7918, 7919}, {2147483646, 2147483647}, {2147483647, 0}};
  for (auto [n, p] : cases) EXPECT_EQ(prime_above(n), p) << n;
}

}  // namespace
