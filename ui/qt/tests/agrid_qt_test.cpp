// The grid window on Qt widgets: a bare grid shows its background alone, and
// a small grid with a header row and column matches its expected picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>

#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/wnd_scrollbar.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/grid/agrid.h"

namespace agrid_qt_cases {

// Four rows of 18 pixels under a header row, a header column of 30 and two of 60.
class SmallGrid : public AGRID {
 public:
  int GetRowCount() override { return 5; }
  int GetColumnCount() override { return 3; }
  int GetFixedRowCount() override { return 1; }
  int GetFixedColumnCount() override { return 1; }
  int GetUniformRowHeight(int) override { return 18; }
  int GetDefaultColumnWidth(int fixed) override { return fixed ? 30 : 60; }
  int FillCell(AGRID_ITEM* item) override {
    if (item->mask & AGRID_TEXT)
      item->text = item->row == 0 ? std::string(1, static_cast<char>('A' + item->column))
                                  : std::to_string(item->row * 10 + item->column);
    if ((item->mask & AGRID_BKCOLOR) && item->row == 2 && item->column == 2) item->background = 0x0000FFFF;
    return 1;
  }
};

class GridQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char name[] = "t";
    static char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }
  static QImage Show(AGRID& grid, int width, int height) {
    EXPECT_TRUE(grid.Create(nullptr, {50, 50, 50 + width, 50 + height}, 1));
    plat::wnd_show(grid.window(), true);
    QWidget* w = plat::qtui::qt_windows()->widget(grid.window());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w->grab().toImage();
  }
};

TEST_F(GridQt, ABareGridShowsItsBackgroundAlone) {
  AGRID grid;
  const QImage picture = Show(grid, 120, 80);
  const QRgb back = qRgb(grid.background_colour & 0xFF, (grid.background_colour >> 8) & 0xFF,
                         (grid.background_colour >> 16) & 0xFF);
  for (int y = 0; y < picture.height(); y += 5)
    for (int x = 0; x < picture.width(); x += 5) ASSERT_EQ(picture.pixel(x, y), back) << x << "," << y;
  EXPECT_EQ(grid.visible_bars, 0u);
}

TEST_F(GridQt, ASmallGridMatchesItsPicture) {
  SmallGrid grid;
  const QImage picture = Show(grid, 200, 110);
  const ordel_test::TempFolder folder("agrid_qt");
  const std::string path = folder.str() + "agrid.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "agrid.png"),
                ordel_test::file_bytes(path)),
            "");
}

// A hundred rows: more than the window shows.
class TallGrid : public SmallGrid {
 public:
  int GetRowCount() override { return 101; }
};

TEST_F(GridQt, ATallGridsBarShowsAndItsArrowScrolls) {
  TallGrid grid;
  Show(grid, 200, 110);
  QWidget* bar = plat::qtui::qt_windows()->widget(grid.VerticalBar());
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->geometry(), QRect(200 - plat::SCROLLBAR_THICKNESS, 0, plat::SCROLLBAR_THICKNESS, 110));
  const QImage strip = bar->grab().toImage();
  const std::uint32_t face = plat::ui().system_color(plat::COLOR_BTNFACE);
  EXPECT_EQ(strip.pixel(4, 110 - 4), qRgb(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF));  // the down arrow
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, 110 - 8));
  int top = 0, left = 0;
  grid.GetTopLeft(&top, &left);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(plat::scrollbar_info(grid.VerticalBar()).pos, 18);
}

TEST_F(GridQt, AClientEdgeFramesTheSmallGrid) {
  SmallGrid grid;
  ASSERT_TRUE(grid.Create(nullptr, {50, 50, 250, 160}, 1));
  grid.AddClientEdge();
  plat::wnd_show(grid.window(), true);
  QWidget* w = plat::qtui::qt_windows()->widget(grid.window());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const QImage picture = w->grab().toImage();
  const auto rgb = [](std::uint32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
  EXPECT_EQ(picture.pixel(0, 50), rgb(plat::ui().system_color(plat::COLOR_BTNSHADOW)));
  EXPECT_EQ(picture.pixel(1, 50), rgb(plat::ui().system_color(plat::COLOR_3DDKSHADOW)));
  // The header row's cell "B" (right of its letter) after the edge and the 30-pixel header column.
  EXPECT_EQ(picture.pixel(2 + 30 + 45, 2 + 5), rgb(grid.face_colour));
  // The highlight on the grid's right and the background past the last column inside it.
  EXPECT_EQ(picture.pixel(199, 50), rgb(plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT)));
  EXPECT_EQ(picture.pixel(197 - 5, 50), rgb(grid.background_colour));
}

}  // namespace agrid_qt_cases
