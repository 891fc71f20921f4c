/*
 * Checks how a list of typed lines becomes the bytes a text stores and how those bytes become
 * lines again. One line is kept as its characters and a zero; several, each with its zero, stand
 * between two \x01 marks. The last test uses a drafting fixture instead and checks how far further
 * lines lie from the first.
 */
#include "commands/text/text_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "scene/drafting/draft_info.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

// Frees its list at the end of the scope, also when an ASSERT leaves the test early. Lines are
// numbered from 1.
struct List {
  TXT_LIST l{};
  List() { txtlist_init(&l, 0); }
  ~List() { txtlist_free(&l); }
  std::string line(int n) const {
    char b[TXTLIST_LINE_MAX + 1];
    txtlist_get(&l, n, b);
    return b;
  }
};

TEST(TextValue, LinesJoinAndSplitInBothForms) {
  struct Case {
    std::vector<std::string> lines;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {{"A", "B"}, std::string("\x01" "A\0B\0\x01", 6)},
      {{"A"}, std::string("A\0", 2)},
      {{"", "x y"}, std::string("\x01\0x y\0\x01", 7)},
  };
  for (const Case& c : cases) {
    List in;
    for (const std::string& s : c.lines) ASSERT_EQ(txtlist_add(&in.l, s.c_str()), 1);
    std::int32_t length = 0;
    char* v = text_entity_get_string(&in.l, &length);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::string(v, static_cast<std::size_t>(length)), c.bytes);
    EXPECT_EQ(text_value_length(v), length);
    List out;
    EXPECT_EQ(text_value_to_list(v, length, &out.l), static_cast<std::int32_t>(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(out.line(static_cast<int>(i) + 1), c.lines[i]);
    std::free(v);
  }
  // The length starts at 5 so that the 0 expected below must have been written by the call.
  List empty;
  std::int32_t length = 5;
  EXPECT_EQ(text_entity_get_string(&empty.l, &length), nullptr);
  EXPECT_EQ(length, 0);
}

TEST(TextValue, SplittingStopsAtTheGivenLength) {
  const char cut[] = "\x01" "AB\0CD";  // the closing mark and the second zero missing
  List out;
  EXPECT_EQ(text_value_to_list(cut, 5, &out.l), 2);
  EXPECT_EQ(out.line(1), "AB");
  EXPECT_EQ(out.line(2), "C");
}

class TextOffsetsTest : public draft_test::DraftTest {};

TEST_F(TextOffsetsTest, FurtherLinesStepByCellGapAndSpacing) {
  TEXT_REC t{};
  t.style = drafting_state.draft_info->text_style;
  t.style.height = 5;
  t.style.line_spacing = 20;
  t.style.flags = 0;
  t.font = drafting_state.draft_info->text_font;
  // One step is 5/5 * 7 + 5 * 20/100 = 8, so the third line lies two steps down, at -16.
  double h = 0;
  // The test font: cell 5 above the line, gap 2 below; h = 5.
  EXPECT_NEAR(text_line_offsets(&t, 3, &h), -2 * ((5.0 / 5) * (5 + 2) + 5 * 20 / 100.0), 1e-12);
  EXPECT_NEAR(h, 5 * draft_text_height(), 1e-12);
  EXPECT_EQ(text_line_offsets(&t, 1, &h), 0);
  t.style.flags = TEXT_STYLE_VERTICAL;  // the font has no vertical forms
  EXPECT_EQ(text_line_offsets(&t, 3, &h), 0);
}

}  // namespace
