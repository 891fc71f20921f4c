// The internal information dialog over small registered tables: the texts
// and sorting of the command, keyword and function grids, the bold part of a
// name, the pictures grid's strips, and the dialog's size kept between runs
// and its layout on the headless host.
#include "settings/dialogs/intinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_store.h"
#include "frame/panels/reg_gate.h"
#include "frame/tests/frame_test_env.h"
#include "macro/builtins.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

int routine() { return 3; }
int builtin(int, int, void*) { return 0; }

// The numbers run 38, 37, 5, so a grid sorted by number cannot be mistaken for one in table order.
// Zoom has a null routine, which the grid shows as "NULL". The flags give the name's mark in these
// rows: both flags "(#)", CM_TR alone "(*)", CM_ED alone none.
CMD_RECORD g_commands[] = {
    {38, "redraw", 3, CM_TR | CM_ED, 700, &routine, 0},
    {37, "Zoom", 2, CM_TR, 0, nullptr, 0},
    {5, "line", 1, CM_ED, 12, &routine, 0},
};
KEYWORD_RECORD g_keywords[] = {
    {17033, "Point", 2, nullptr, 0, 0, -1, -1, nullptr, 0, 0, -1, -1, 0},
    {17105, "all", 1, nullptr, 0, 0, -1, -1, nullptr, 0, 0, -1, -1, 0},
};
// A negative count stands for a variable one: -3 is shown as ">=2", so -n means at least n - 1
// arguments.
BUILTIN_ROW g_functions[] = {
    {1, "sin", 1, &builtin, 0, 0, {0, 0}},
    {2, "Max", -3, &builtin, 0, 0, {0, 0}},
    {3, "abs", 1, &builtin, 0, 0, {0, 0}},
    {4, "min", 2, &builtin, 0, 0, {0, 0}},
};

class IntInfo : public frame_test::StoreTest {
 protected:
  // The tables are registered under HOLDER_CMD_EVA, which the grid prints as "Cmd_EVA", and the
  // holder is set back afterwards. The indexes are built last, once all three tables are in. The
  // counts 3, 2 and 4 are typed by hand and must follow the arrays' lengths.
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    cmdreg_set_holder(HOLDER_CMD_EVA);
    cmdreg_register_table(REG_COMMANDS, g_commands, 3);
    cmdreg_register_table(REG_KEYWORDS, g_keywords, 2);
    cmdreg_register_table(REG_FUNCTIONS, g_functions, 4);
    cmdreg_set_holder(HOLDER_UNKNOWN);
    ASSERT_TRUE(cmdreg_build_function_index());
    ASSERT_TRUE(cmdreg_build_command_index());
    ASSERT_TRUE(cmdreg_build_keyword_index());
  }
  // The timing command flips its switch, so it is called only when a test left timing on; an
  // unconditional call would turn it on for the next test.
  void TearDown() override {
    if (mac_builtin_switch_on(1388)) mac_builtin_timing_command(1388);
    cmdreg_free();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  // Row 0 holds the headers, so the records start at row 1.
  static std::vector<std::string> column(INFO_RECORD_GRID& grid, int c) {
    std::vector<std::string> out;
    for (int row = 1; row < grid.GetRowCount(); ++row) out.push_back(grid.CellText(row, c));
    return out;
  }
  static void click_header(AGRID& grid, int c) { grid.OnCellEvent(AGRID_EVENT_LBUTTONDOWN, 0, c, nullptr); }
};

using Texts = std::vector<std::string>;

TEST_F(IntInfo, TheCommandsGridShowsItsRecordsAndSortsByAClickedHeader) {
  CMDGRID grid;
  ASSERT_EQ(grid.GetColumnCount(), 7);
  EXPECT_EQ(grid.CellText(0, 6), "HelpIDS");
  EXPECT_EQ(column(grid, 0), (Texts{"1", "2", "3"}));
  EXPECT_EQ(column(grid, 1), (Texts{"line", "Zoom(*)", "redraw(#)"}));  // by number at opening
  EXPECT_EQ(column(grid, 3), (Texts{"CM_ED", "CM_TR", "CM_TR|CM_ED"}));
  EXPECT_EQ(column(grid, 4), (Texts{"Cmd_EVA", "Cmd_EVA", "Cmd_EVA"}));
  EXPECT_EQ(column(grid, 5), (Texts{"", "NULL", ""}));
  EXPECT_EQ(column(grid, 6), (Texts{"12", "0", "700"}));
  // "Code" twice: the highest number first; another column ascending again.
  click_header(grid, 2);
  EXPECT_EQ(column(grid, 2), (Texts{"5", "37", "38"}));
  click_header(grid, 2);
  EXPECT_EQ(column(grid, 2), (Texts{"38", "37", "5"}));
  EXPECT_TRUE(grid.Descending());
  // Choosing another column drops the descending order left by the second click on "Code".
  // Compared by character codes, "Zoom" would come before "line" and "redraw", because capitals
  // sort first.
  click_header(grid, 1);
  EXPECT_EQ(column(grid, 1), (Texts{"line", "redraw(#)", "Zoom(*)"}));  // without regard to case
  click_header(grid, 0);  // the row numbers do not sort
  EXPECT_EQ(grid.SortColumn(), 1);
  // The registry's own order stays.
  EXPECT_EQ(cmd_find(5)->name, std::string("line"));
}

TEST_F(IntInfo, TheKeywordsGridNamesTheCharacterAKeywordStandsFor) {
  KEYGRID grid;
  // No header has been clicked yet, so this is the opening order: by name without regard to case,
  // not by number, as the next line's 17105 before 17033 shows.
  EXPECT_EQ(column(grid, 1), (Texts{"all", "Point(@)"}));
  EXPECT_EQ(column(grid, 2), (Texts{"17105", "17033"}));
  click_header(grid, 2);
  EXPECT_EQ(column(grid, 2), (Texts{"17033", "17105"}));
}

TEST_F(IntInfo, TheFunctionsGridShowsCountsAndTimingColumnsOnlyWhileTimed) {
  {
    FNGRID grid;
    EXPECT_EQ(grid.GetColumnCount(), 5);
    EXPECT_EQ(column(grid, 1), (Texts{"abs", "Max", "min", "sin"}));
    EXPECT_EQ(column(grid, 4), (Texts{"1", ">=2", "2", "1"}));
    // A variable count follows the fixed count of its least; names break ties.
    click_header(grid, 4);
    // By name alone Max would stand before min; it comes last because its ">=2" sorts after the
    // plain 2. abs and sin share the count 1 and fall back to their names.
    EXPECT_EQ(column(grid, 1), (Texts{"abs", "sin", "min", "Max"}));
  }
  mac_builtin_timing_command(1388);
  ASSERT_EQ(mac_builtin_switch_on(1388), 1);
  // A new grid is opened after the switch is on; the one above was closed before timing began and
  // had five columns.
  FNGRID timed;
  EXPECT_EQ(timed.GetColumnCount(), 7);
  EXPECT_EQ(timed.CellText(0, 6), "RunTime");
  EXPECT_EQ(column(timed, 5), (Texts{"", "", "", ""}));  // nothing run yet
}

// Records the fonts chosen and the texts drawn.
class FontRecorder : public plat::Surface2D {
 public:
  std::vector<std::pair<int, std::string>> drawn;  // font weight, text
  int width() const override { return 400; }
  int height() const override { return 40; }
  void set_clip(const plat::UiRect*) override {}
  void fill_rect(const plat::UiRect&, std::uint32_t) override {}
  void draw_image(const std::uint32_t*, int, int, const plat::UiRect&, long) override {}
  // Every character is 7 wide, so text positions do not depend on real fonts.
  void text_extent(const char*, int length, int* cx, int* cy) override { *cx = 7 * length, *cy = 14; }
  void select_font(const plat::LogFont& font) override { weight_ = font.weight; }
  void select_default_font() override { weight_ = 400; }
  void draw_text(int, int, const char* text, int length, std::uint32_t) override {
    // The weight is the one selected last, so the order of font and text calls decides what is
    // recorded. Only length characters are taken, since a name may be drawn in two pieces from one
    // string.
    drawn.emplace_back(weight_, std::string(text, static_cast<std::size_t>(length)));
  }

 private:
  int weight_ = 400;
};

TEST_F(IntInfo, ANameShowsItsLeastAbbreviationBold) {
  {
    CMDGRID grid;
    FontRecorder s;
    // Row 3 is "redraw" because the grid opens sorted by number: 5, 37, 38.
    ASSERT_EQ(grid.OwnerDrawCell(s, 3, 1, {0, 0, 200, 17}, 0), 1);  // "redraw", 3 letters
    ASSERT_EQ(s.drawn.size(), 2u);
    EXPECT_EQ(s.drawn[0], (std::pair<int, std::string>{700, "red"}));
    EXPECT_EQ(s.drawn[1].second, "raw");  // the bare name: its "(#)" is only in the cell's text
    EXPECT_NE(s.drawn[1].first, 700);
  }
  KEYGRID grid;
  FontRecorder s;
  ASSERT_EQ(grid.OwnerDrawCell(s, 2, 1, {0, 0, 200, 17}, 0), 1);
  ASSERT_EQ(s.drawn.size(), 2u);
  EXPECT_EQ(s.drawn[0], (std::pair<int, std::string>{700, "Po"}));
  // Unlike the commands grid, this one draws the mark as part of the name's remainder.
  EXPECT_EQ(s.drawn[1].second, "int(@)");
}

TEST_F(IntInfo, ThePicturesGridHasARowAStrip) {
  {
    IMGGRID empty;
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(empty.GetColumnCount(), 0);
  }
  const struct {
    const char* name;
    // Each first picture is the sum of the counts before it: 0, then 3, then 3 + 5 = 8.
    std::int32_t count, first;
  } strips[] = {{"#130", 3, 0}, {nullptr, 5, 3}, {"Tools", 1, 8}};
  for (const auto& strip : strips) {
    std::int32_t index = 0;
    auto* image = static_cast<PANEL_IMAGE*>(panel_item_add(panel_list(PANEL_LIST_IMAGES), 0, &index));
    ASSERT_NE(image, nullptr);
    image->name = strip.name, image->count = strip.count, image->first = strip.first;
  }
  IMGGRID grid;
  // Three strips and the header row make 4. The columns are two leading ones and one for each
  // picture of the widest strip: 2 + 5 = 7.
  EXPECT_EQ(grid.GetRowCount(), 4);
  EXPECT_EQ(grid.GetColumnCount(), 7);
  const auto cell = [&](int row, int c) {
    AGRID_ITEM item;
    item.row = row, item.column = c, item.mask = AGRID_TEXT | AGRID_IMAGE;
    grid.FillCell(&item);
    return std::pair<std::string, int>{item.text, item.image};
  };
  EXPECT_EQ(cell(0, 1).first, "Bmp Name");
  EXPECT_EQ(cell(0, 6).first, "4");
  // The "#" of a numbered name is left out, and a null name is shown as "User".
  EXPECT_EQ(cell(1, 1).first, "130");
  EXPECT_EQ(cell(2, 1).first, "User");
  EXPECT_EQ(cell(3, 1).first, "Tools");
  // Column 2 is a strip's picture 0, so row 2 gives 3 + 0 = 3 there and 3 + 4 = 7 in column 6. Row
  // 1 has three pictures, in columns 2 to 4, and column 5 gives -1.
  EXPECT_EQ(cell(2, 2).second, 3);
  EXPECT_EQ(cell(2, 6).second, 7);
  EXPECT_EQ(cell(1, 5).second, -1);  // past the strip's pictures
}

TEST_F(IntInfo, TheDialogReopensAtItsSizeWithTheGridOfTheChosenTab) {
  plat::TmplHost& host = plat::tmpl_host();
  {
    CIntInfoDlg dialog;
    EXPECT_EQ(dialog.Width(), 500);
    plat::TmplDialog* d = host.create_modeless(nullptr, "#3005", &CIntInfoDlg::Proc, &dialog, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->tab_count(731), 4);
    EXPECT_EQ(d->rect(0).right, 500);
    d->move(0, {0, 0, 800, 600});
    // The tab control's height is measured, so the expected grid rectangles follow from it: a
    // margin of 5 at the left, right and bottom, and a top 10 below that height. For a width of
    // 800 this leaves 800 - 10 = 790.
    const int tab_h = d->rect(731).bottom - d->rect(731).top;
    for (int t = 0; t < 4; ++t) {
      const plat::UiRect r = plat::wnd_rect(dialog.Grid(t)->window());
      EXPECT_EQ(r.left, 5);
      EXPECT_EQ(r.top, tab_h + 10);
      EXPECT_EQ(r.right - r.left, 790);
      EXPECT_EQ(r.bottom - r.top, 600 - tab_h - 15);
      EXPECT_EQ(plat::wnd_visible(dialog.Grid(t)->window()), t == 0) << t;
    }
    d->tab_select(731, 3);
    // The test sends the selection notice itself after choosing the tab; the dialog swaps the
    // visible grid in answer to it.
    plat::NotifyHeader change{731, plat::TCN_SELCHANGE};
    d->send(plat::WM_NOTIFY, 731, reinterpret_cast<std::intptr_t>(&change));
    EXPECT_FALSE(plat::wnd_visible(dialog.Grid(0)->window()));
    EXPECT_TRUE(plat::wnd_visible(dialog.Grid(3)->window()));
    host.destroy_modeless(d);
    EXPECT_EQ(dialog.Grid(0), nullptr);  // the grids went with the dialog
  }
  EXPECT_EQ(opt_get_int("IntInfo.W", 0), 800);
  // The stored size is read by the constructor, before a window exists.
  CIntInfoDlg again;
  EXPECT_EQ(again.Width(), 800);
  EXPECT_EQ(again.Height(), 600);
  plat::TmplDialog* d = host.create_modeless(nullptr, "#3005", &CIntInfoDlg::Proc, &again, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect(0).right, 800);
  EXPECT_EQ(d->rect(0).bottom, 600);
  host.destroy_modeless(d);
}

}  // namespace
