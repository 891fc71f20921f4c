// The menu editor window's layout, its splitter's stops and the display form
// of panel item texts.
#include "ui/menued/menued_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

bool same(const plat::UiRect& a, const plat::UiRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MenuEditorLayout, PanesFollowTheRatioAndThePanelStaysAtTheBottom) {
  const MENUED_LAYOUT a = menued_layout_rects(600, 400, 0.3, 100, 120);
  EXPECT_TRUE(same(a.left_label, {0, 0, 180, 15}));
  EXPECT_TRUE(same(a.right_label, {183, 0, 600, 15}));
  EXPECT_TRUE(same(a.tree, {0, 15, 180, 300}));
  EXPECT_TRUE(same(a.splitter, {180, 0, 183, 300}));
  EXPECT_TRUE(same(a.list, {183, 15, 600, 300}));
  EXPECT_TRUE(same(a.panel, {0, 300, 600, 400}));
  EXPECT_EQ(a.list_second_column, 600 - 183 - 120);

  // Resizing keeps the ratio of the panes.
  const MENUED_LAYOUT b = menued_layout_rects(1200, 800, 0.3, 100, 120);
  EXPECT_EQ(b.tree.right, 360);
  EXPECT_EQ(b.list.left, 363);
  // A list too narrow for a second column over 50 leaves it alone.
  EXPECT_EQ(menued_layout_rects(300, 200, 0.3, 50, 160).list_second_column, 0);
}

TEST(MenuEditorLayout, TheSplitterStopsFiftyPixelsFromEitherEdge) {
  const struct {
    int width, cursor, grab;
    double ratio;
  } cases[] = {
      {600, -200, 1, 50.0 / 600},   // far left
      {600, 900, 1, 550.0 / 600},   // far right: its left edge 50 before the right edge
      {600, 301, 1, 300.0 / 600},
      {100, 10, 0, 0.5},            // exactly wide enough: both stops meet
      {99, 40, 0, -1},              // too narrow to split
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(menued_drag_ratio(c.width, c.cursor, c.grab), c.ratio) << c.cursor;
}

TEST(PanelItemText, DisplayForms) {
  const struct {
    const char* stored;
    unsigned flags;
    const char* shown;
  } cases[] = {
      {"&Open", PANED_SEPARATOR, "-------------------"},
      {"&Open", PANED_ANGLED | PANED_AUTOMATIC, "{A}<Open>"},
      {"Save &as && more", 0, "Save as && more"},  // only the first ampersand goes
      {"Plain", PANED_ANGLED, "<Plain>"},
      {"", PANED_AUTOMATIC, "{A}"},
  };
  for (const auto& c : cases) {
    char text[PANED_TEXT_SIZE + 1];
    std::strcpy(text, c.stored);
    EXPECT_STREQ(paned_item_display_text(text, c.flags), c.shown) << c.stored;
  }
  char full[PANED_TEXT_SIZE + 1];
  std::memset(full, 'x', PANED_TEXT_SIZE);
  full[PANED_TEXT_SIZE] = '\0';
  paned_item_display_text(full, PANED_ANGLED | PANED_AUTOMATIC);
  EXPECT_EQ(std::strlen(full), static_cast<std::size_t>(PANED_TEXT_SIZE));  // cut to the buffer
  EXPECT_EQ(std::string(full, 4), "{A}<");
}

TEST(MenuEditorFormPlace, ControlsShareTheNewWidthInProportion) {
  const struct {
    plat::UiRect recorded;
    int recorded_width, width;
    bool fixed;
    plat::UiRect placed;
  } cases[] = {
      {{100, 316, 612, 340}, 620, 1240, false, {200, 316, 1224, 340}},
      {{318, 476, 342, 500}, 620, 1240, true, {636, 476, 660, 500}},   // a picture keeps its width
      {{100, 316, 612, 340}, 620, 310, false, {50, 316, 306, 340}},
      {{8, 4, 9, 20}, 620, 62, false, {1, 4, 2, 20}},                  // never narrower than a pixel
      {{8, 4, 300, 20}, 0, 800, false, {8, 4, 300, 20}},               // nothing recorded yet
  };
  for (const auto& c : cases) {
    const plat::UiRect r = menued_form_place(c.recorded, c.recorded_width, c.width, c.fixed);
    EXPECT_EQ(r.left, c.placed.left) << c.width;
    EXPECT_EQ(r.top, c.placed.top) << c.width;
    EXPECT_EQ(r.right, c.placed.right) << c.width;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.width;
  }
}

}  // namespace
