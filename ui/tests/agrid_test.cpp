// The grid window on the headless window layer: an empty grid, hidden
// columns, the wheel, column dragging and clicks.
#include "ui/grid/agrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/bars/bars_state.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/text_format.h"
#include "platform/ui/window_headless.h"
#include "platform/ui/wnd_scrollbar.h"
#include "testing/headless_boxes.h"

namespace {

// Rows of 20 pixels under one fixed header row; the columns' widths as given.
class TestGrid : public AGRID {
 public:
  // GetColumnCount answers with this vector's size, so it has to be filled before the grid is
  // asked about its columns.
  std::vector<int> widths;
  int rows = 1;
  // Both lists grow for the grid's whole life and are never cleared, so a count checked late in a
  // test covers its earlier presses and paints too.
  std::vector<AGRID_CELL> drawn, clicked;
  int GetColumnCount() override { return static_cast<int>(widths.size()); }
  int GetDefaultColumnWidth(int) override { return 0; }
  int GetRowCount() override { return rows; }
  int GetFixedRowCount() override { return 1; }
  int GetUniformRowHeight(int) override { return 20; }
  // Notes the cell, then lets the base class draw it, so pixel checks in tests with this class
  // still see the grid's own painting.
  void DrawCell(plat::Surface2D& s, int row, int column, plat::UiRect rect, int erase) override {
    drawn.push_back({row, column});
    AGRID::DrawCell(s, row, column, rect, erase);
  }
  int OnCellEvent(int event, int row, int column, const AGRID_POINT*) override {
    if (event == AGRID_EVENT_LBUTTONDOWN) clicked.push_back({row, column});
    return 1;
  }
  // Stores the vector first because the loop bound comes from GetColumnCount, which reads it; then
  // each width is handed to the grid itself.
  void Widths(std::vector<int> w) {
    widths = std::move(w);
    for (int c = 0; c < GetColumnCount(); ++c) SetColumnWidth(c, widths[static_cast<std::size_t>(c)]);
  }
};

// A grid is a local of the test body, so it is destroyed before TearDown resets the window layer
// it lives in.
class GridWindow : public ::testing::Test {
 protected:
  void SetUp() override { plat::wnd_set_layer(&windows_); }
  void TearDown() override {
    windows_.reset();
    plat::wnd_set_layer(nullptr);
  }
  // Needs a created grid, since the surface is looked up by its window. Invalidating with no
  // rectangle marks the whole window, so the update repaints everything, not just what changed.
  plat::RasterSurface& Paint(AGRID& grid) {
    plat::wnd_show(grid.window(), true);
    plat::wnd_invalidate(grid.window(), nullptr);
    plat::wnd_update(grid.window());
    return *windows_.surface(grid.window());
  }
  // Sends the message straight to the grid's window, past the layer's mouse routing. The send
  // returns after the grid has handled it, so events for a drag must be queued before this call.
  static void Press(AGRID& grid, int x, int y) {
    plat::wnd_send(grid.window(), plat::WM_LBUTTONDOWN, 0, plat::wnd_make_lparam(x, y));
  }
  // Declared before the windows, so it is constructed first and destroyed last.
  ordel_test::HeadlessBoxes boxes_;
  plat::HeadlessWindows windows_;
};

TEST_F(GridWindow, ABareGridDrawsOnlyItsBackgroundWithBothBarsHidden) {
  AGRID grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 120, 80}, 1));
  const plat::RasterSurface& s = Paint(grid);
  // Samples every seventh pixel both ways, enough to catch a stray line of cells or a bar without
  // reading the whole surface.
  for (int y = 0; y < s.height(); y += 7)
    for (int x = 0; x < s.width(); x += 7) ASSERT_EQ(s.pixel(x, y), grid.background_colour) << x << "," << y;
  EXPECT_EQ(grid.visible_bars, 0u);
  // Column 99 has a width, which is 0; column 100 is answered with -1. The two answers mean
  // different things to a caller.
  EXPECT_EQ(grid.GetColumnWidth(99), 0);
  EXPECT_EQ(grid.GetColumnWidth(100), -1);
  // A font given is kept; none means the system's.
  int stand_in = 0;
  // The address of a local serves as the handle because the test just compares it; no paint may
  // happen while it is set.
  plat::wnd_send(grid.window(), plat::WM_SETFONT, reinterpret_cast<std::uintptr_t>(&stand_in), 0);
  EXPECT_EQ(plat::wnd_send(grid.window(), plat::WM_GETFONT, 0, 0), reinterpret_cast<std::intptr_t>(&stand_in));
  plat::wnd_send(grid.window(), plat::WM_SETFONT, 0, 0);
  EXPECT_EQ(plat::wnd_send(grid.window(), plat::WM_GETFONT, 0, 0),
            reinterpret_cast<std::intptr_t>(plat::ui().dialog_font()));
}

TEST_F(GridWindow, AZeroWidthColumnIsNeverDrawnNorTheLeftColumn) {
  TestGrid grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 300, 100}, 1));
  grid.rows = 3;
  grid.Widths({40, 0, 40, 40});
  // Row 1 is the first row under the fixed header; column 1 has no width, so it cannot be the left
  // one.
  grid.SetTopLeft(1, 1);
  int top = 0, left = 0;
  grid.GetTopLeft(&top, &left);
  EXPECT_EQ(left, 2);  // the next sized column
  // Back to column 0, so that column 1 lies between visible columns. With the left column at 2 it
  // would be scrolled out, and its absence would prove nothing.
  grid.SetTopLeft(1, 0);
  Paint(grid);
  // Without a drawn cell the loop below would pass without checking anything.
  ASSERT_FALSE(grid.drawn.empty());
  for (const AGRID_CELL& c : grid.drawn) EXPECT_NE(c.column, 1);
}

TEST_F(GridWindow, CellImagesComeBeforeTheirText) {
  struct Drawn {
    int image, x, y;
  };
  // Static because the drawing callback is a lambda without captures; cleared because a static
  // outlives one run of the test.
  static std::vector<Drawn> drawn;
  drawn.clear();
  class IconGrid : public TestGrid {
   public:
    int FillCell(AGRID_ITEM* item) override {
      // The mask says which fields the grid wants, and just those are filled. -1 means no image,
      // so one cell of the four draws one.
      if (item->mask & AGRID_IMAGE) item->image = item->row == 1 && item->column == 1 ? 4 : -1;
      if (item->mask & AGRID_MARGIN) item->margin = 2;
      return 1;
    }
  } grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 200, 100}, 1));
  grid.rows = 2;
  grid.Widths({50, 50});
  const AGRID_IMAGES images{[](int image, plat::Surface2D&, int x, int y, bool, void*) { drawn.push_back({image, x, y}); },
                            nullptr, 16, 15};
  grid.SetImageList(&images);
  Paint(grid);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].image, 4);
  // Column 0 is 50 wide and the header 20 high, so the cell starts at (50, 20) and the margin of 2
  // puts the image at (52, 22).
  EXPECT_EQ(drawn[0].x, 50 + 2);  // inside the margin of row 1, column 1
  EXPECT_EQ(drawn[0].y, 20 + 2);
}

TEST_F(GridWindow, CellTextsFollowTheirFormatInTheGridsFont) {
  static std::vector<plat::FontHandle> fonts;
  fonts.clear();
  class TextGrid : public TestGrid {
   public:
    int FillCell(AGRID_ITEM* item) override {
      // Header texts are empty, so just the two cells of row 1 have text to draw. One of them
      // keeps the font, which leaves the single request counted at the end.
      if (item->mask & AGRID_TEXT) item->text = item->row ? "ab" : "";
      if (item->mask & AGRID_FORMAT)
        item->format = item->column == 0 ? plat::DTF_RIGHT | plat::DTF_SINGLELINE : plat::DTF_SINGLELINE;
      if ((item->mask & AGRID_DRAWMODE) && item->column == 1) item->draw_mode = AGRID_KEEP_FONT;
      return 1;
    }
  } grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 200, 60}, 1));
  grid.rows = 2;
  grid.Widths({100, 100});
  int stand_in = 0;
  grid.font = reinterpret_cast<plat::FontHandle>(&stand_in);
  // The seams are global, so they are copied here and put back right after the paint. The
  // recording function has to be in place before painting, because the handle in grid.font names
  // no real font.
  const AGRID_SEAMS saved = agrid_seams;
  agrid_seams.select_font = [](plat::Surface2D&, plat::FontHandle f) { fonts.push_back(f); };
  const plat::RasterSurface& s = Paint(grid);
  agrid_seams = saved;
  // Row 1 spans 20..39; column 0's "ab" ends at its right edge, column 1's starts at its left.
  const std::uint32_t ink = grid.text_colour;
  // "ab" is 16 pixels wide, so right-aligned it starts near x = 83, and x = 86 is the same spot of
  // the "a" that x = 103 hits in column 1. Ink at x = 3 would mean column 0 was aligned left.
  EXPECT_EQ(s.pixel(99 - 16 + 3, 25), ink);
  EXPECT_NE(s.pixel(3, 25), ink);
  EXPECT_EQ(s.pixel(100 + 3, 25), ink);
  ASSERT_EQ(fonts.size(), 1u);  // the kept-font cell asked for none
  EXPECT_EQ(fonts[0], grid.font);
}

TEST_F(GridWindow, TextsTakeTheGridsOwnFontOnTheSurface) {
  class TextGrid : public TestGrid {
   public:
    int FillCell(AGRID_ITEM* item) override {
      if (item->mask & AGRID_TEXT) item->text = "ab";
      return 1;
    }
  } grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 200, 60}, 1));
  grid.rows = 2;
  grid.Widths({200});
  const AGRID_SEAMS saved = agrid_seams;
  agrid_seams.select_font = &agrid_surface_select_font;
  // The order matters: the second case paints after the first has put a 20 pixel font on the
  // surface, so it also shows that a grid without a font brings the surface's own back.
  const struct {
    const char* what;
    bool own_font;
    int height;
  } cases[] = {{"the grid's font of 20 pixels", true, 32}, {"no font: the surface's", false, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::FontHandle font = c.own_font ? plat::ui().create_font(plat::logfont_of("Arial", -20)) : nullptr;
    grid.font = font;
    plat::RasterSurface& s = Paint(grid);
    int cx = 0, cy = 0;
    // Painting leaves the font of the last text selected on the surface, and that is what this
    // measures.
    s.text_extent("a", 1, &cx, &cy);
    EXPECT_EQ(cy, c.height);
    // grid.font still holds the deleted handle here; the next pass replaces it before it paints.
    if (font) plat::ui().delete_font(font);
  }
  grid.font = nullptr;
  agrid_seams = saved;
}

TEST_F(GridWindow, TheWheelScrollsByLinesOrByPages) {
  TestGrid grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 200, 101}, 1));  // a header and 4 rows of 20
  grid.rows = 101;
  grid.Widths({50, 50});
  // rows is a plain field, so changing it tells the grid nothing; the bars are worked out again
  // here. Bit 2 of visible_bars is the vertical bar.
  grid.ResetScrollBars(1);
  EXPECT_EQ(grid.visible_bars & 2u, 2u);
  grid.SetTopLeft(20, 0);
  const auto top = [&grid] {
    int r = 0, c = 0;
    grid.GetTopLeft(&r, &c);
    return r;
  };
  // Each case starts from the top row the previous one left, beginning at 20. With -1 lines a
  // notch moves a page: row 23 lies at 440, plus 81 is 521, inside row 27; from there 520 less 81
  // is 439, inside row 22. That is why the way back is five rows, not four.
  const struct {
    int lines, delta, posted, top;
  } cases[] = {{3, 120, 3, 17}, {3, -240, 6, 23}, {-1, -120, 1, 27}, {-1, 120, 1, 22}};  // a page: 81 pixels
  for (const auto& c : cases) {
    grid.wheel_lines = c.lines;
    // The delta travels in the high word, where a negative one keeps its sign as 16 bits. The
    // scrolling is posted, so the top row changes when the posted messages are dispatched.
    plat::wnd_send(grid.window(), plat::WM_MOUSEWHEEL, plat::make_wparam(0, static_cast<unsigned>(c.delta)), 0);
    EXPECT_EQ(windows_.dispatch_posted(), c.posted) << c.delta;
    EXPECT_EQ(top(), c.top) << c.lines << " " << c.delta;
  }
}

TEST_F(GridWindow, BarsShowWhatDoesNotFitAndScrollTheGrid) {
  TestGrid grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 200, 101}, 1));  // a header and 4 rows of 20
  grid.rows = 101;
  grid.Widths({50, 50});
  Paint(grid);
  const plat::WindowHandle vbar = grid.VerticalBar(), hbar = grid.HorizontalBar();
  ASSERT_TRUE(plat::wnd_visible(vbar));
  EXPECT_FALSE(plat::wnd_visible(hbar));
  const plat::UiRect at = plat::wnd_rect(vbar);
  EXPECT_EQ(at.left, 200 - plat::SCROLLBAR_THICKNESS);
  EXPECT_EQ(at.bottom, 101);
  EXPECT_EQ(plat::scrollbar_info(vbar).page, 81);
  const auto top = [&grid] {
    int r = 0, c = 0;
    grid.GetTopLeft(&r, &c);
    return r;
  };
  // Goes through the window layer rather than to the grid, so a point over the bar reaches the
  // bar.
  const auto mouse = [&](plat::WndEvent::Kind kind, int x, int y) {
    windows_.mouse({kind, plat::WndEvent::Left, x, y, 0});
  };
  // The down arrow: one row on; the bar follows.
  mouse(plat::WndEvent::ButtonDown, 190, 95);
  mouse(plat::WndEvent::ButtonUp, 190, 95);
  EXPECT_EQ(top(), 2);
  EXPECT_EQ(plat::scrollbar_info(vbar).pos, 20);
  // The thumb dragged to the end shows the last row.
  int thumb = 0;
  while (thumb < 101 && plat::scrollbar_part_at(vbar, 8, thumb) != plat::ScrollPart::Thumb) ++thumb;
  ASSERT_LT(thumb, 101);
  mouse(plat::WndEvent::ButtonDown, 190, thumb);
  mouse(plat::WndEvent::Move, 190, 1000);
  EXPECT_EQ(top(), 100);  // followed while dragged
  mouse(plat::WndEvent::ButtonUp, 190, 1000);
  EXPECT_EQ(top(), 100);
  EXPECT_EQ(plat::scrollbar_info(vbar).pos, grid.RowsHeightBefore(100));
  // Too wide as well: both bars, and the square between them in the face colour.
  grid.Widths({150, 150});
  EXPECT_TRUE(plat::wnd_visible(hbar));
  const plat::RasterSurface& s = Paint(grid);
  EXPECT_EQ(s.pixel(200 - 5, 101 - 5), grid.face_colour);
  EXPECT_EQ(plat::wnd_rect(vbar).bottom, 101 - plat::SCROLLBAR_THICKNESS);
  // A grid that may use no bars shows none and only keeps the scroll state.
  TestGrid bare;
  // Set before Create, so the window starts without bars. The range is still worked out, as v_max
  // shows.
  bare.enabled_bars = 0;
  ASSERT_TRUE(bare.Create(nullptr, {300, 0, 500, 101}, 2));
  bare.rows = 101;
  bare.Widths({50, 50});
  Paint(bare);
  EXPECT_FALSE(plat::wnd_visible(bare.VerticalBar()));
  EXPECT_EQ(bare.visible_bars, 0u);
  EXPECT_GT(bare.v_max, 0);
}

TEST_F(GridWindow, TheClientEdgeKeepsCellsBarsAndTheMouseInside) {
  TestGrid grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 200, 101}, 1));
  grid.rows = 101;
  grid.Widths({50, 50});
  grid.AddClientEdge();
  const plat::RasterSurface& s = Paint(grid);
  plat::UiBackend& ui = boxes_.ui();
  EXPECT_EQ(s.pixel(0, 0), ui.system_color(plat::COLOR_BTNSHADOW));
  EXPECT_EQ(s.pixel(1, 1), ui.system_color(plat::COLOR_3DDKSHADOW));
  EXPECT_EQ(s.pixel(199, 100), ui.system_color(plat::COLOR_BTNHIGHLIGHT));
  // Column 0's line two pixels further right than without the edge.
  EXPECT_EQ(s.pixel(2 + 49, 2 + 30), grid.grid_line_colour);
  EXPECT_NE(s.pixel(49, 2 + 30), grid.grid_line_colour);
  const plat::UiRect bar = plat::wnd_rect(grid.VerticalBar());
  EXPECT_EQ(bar.right, 200 - 2);
  EXPECT_EQ(bar.top, 2);
  EXPECT_EQ(bar.bottom, 101 - 2);
  // The edge takes two pixels at top and bottom and the header 20, leaving 77 of the 101.
  EXPECT_EQ(plat::scrollbar_info(grid.VerticalBar()).page, 101 - 4 - 20);
  // Less the edge this is (52, 30): column 1 spans 50 to 99 and row 1 spans 20 to 39.
  Press(grid, 2 + 52, 2 + 30);
  ASSERT_EQ(grid.clicked.size(), 1u);
  EXPECT_EQ(grid.clicked[0].row, 1);
  EXPECT_EQ(grid.clicked[0].column, 1);
  Press(grid, 1, 30);  // on the edge: no cell
  EXPECT_EQ(grid.clicked.size(), 1u);
}

TEST_F(GridWindow, HeaderBordersDragColumnsAndCellsTellTheirClicks) {
  TestGrid grid;
  ASSERT_TRUE(grid.Create(nullptr, {0, 0, 300, 100}, 1));
  grid.rows = 3;
  grid.Widths({50, 50, 50});
  // Near the border of columns 0 and 1 in the header row: column 0's edge, dragged far left.
  windows_.queue_event({plat::WndEvent::Move, plat::WndEvent::Left, -40, 5, 0});
  windows_.queue_event({plat::WndEvent::ButtonUp, plat::WndEvent::Left, -40, 5, 0});
  Press(grid, 51, 5);
  EXPECT_EQ(grid.GetColumnWidth(0), 3);  // never below 3
  EXPECT_EQ(windows_.outline_moves(), 1);  // the edge's line followed the move
  EXPECT_EQ(windows_.outline_rect().right - windows_.outline_rect().left, 1);
  EXPECT_FALSE(windows_.outline_visible());  // and went at the end
  EXPECT_TRUE(grid.clicked.empty());
  // The same border on a normal row is a click on the cell.
  Press(grid, 52, 30);
  ASSERT_EQ(grid.clicked.size(), 1u);
  EXPECT_EQ(grid.clicked[0].row, 1);
  EXPECT_EQ(grid.clicked[0].column, 1);
  // Dragged wider, accepted on release.
  windows_.queue_event({plat::WndEvent::Move, plat::WndEvent::Left, 80, 5, 0});
  windows_.queue_event({plat::WndEvent::ButtonUp, plat::WndEvent::Left, 80, 5, 0});
  Press(grid, 52, 5);  // column 1's right edge is at 3 + 50
  // The edge at 53 was grabbed one pixel to its left, and that distance is kept: released at 80,
  // the edge lands on 81, which gives a width of 78.
  EXPECT_EQ(grid.GetColumnWidth(1), 80 - 3 - (52 - 53));
  // Over a header's edge the cursor is the column-edge one; over a cell the arrow.
  const plat::CursorHandle column_edge = bars_state.named_resources.cursors[8];
  bars_state.named_resources.cursors[8] = boxes_.ui().stock_cursor(plat::CURSOR_SIZEWE);
  // The message carries no position, so the pointer has to be moved first.
  const auto cursor_at = [&](int x, int y) {
    windows_.set_cursor_pos(x, y);
    plat::wnd_send(grid.window(), plat::WM_SETCURSOR, 0, plat::HTCLIENT);
    return boxes_.ui().current_cursor();
  };
  EXPECT_EQ(cursor_at(2, 5), boxes_.ui().stock_cursor(plat::CURSOR_SIZEWE));
  EXPECT_EQ(cursor_at(20, 30), boxes_.ui().stock_cursor(plat::CURSOR_ARROW));
  bars_state.named_resources.cursors[8] = column_edge;
}

}  // namespace
