// The picture view window on Qt widgets (offscreen): a 300 x 200 picture in a
// 200 x 150 view, with its two bars, before and after a band it follows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "frame/imgview/imgview.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/window.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace imgview_qt_test {

class ImgViewQtTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }

  // The view's picture against the expected one of that name.
  static std::string mismatch(plat::WindowHandle view, const char* name) {
    QWidget* w = plat::qtui::qt_windows()->widget(view);
    QApplication::processEvents();
    const ordel_test::TempFolder folder("imgview");
    const std::string path = folder.str() + name;
    if (!w->grab().save(QString::fromStdString(path))) return "no grab";
    return ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(FRAME_QT_TEST_DATA) + name),
                                        ordel_test::file_bytes(path));
  }
};

TEST_F(ImgViewQtTest, APictureLargerThanTheViewBeforeAndAfterAFollowedBand) {
  ASSERT_TRUE(imgview_register());
  // Bands of colour 20 rows high, a diagonal to show the scrolling.
  plat::Picture picture;
  ASSERT_TRUE(picture.create(300, 200, 24));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      picture.set_pixel(x, y, x == y || x == y + 1 ? 0x00000000u : (y / 20) % 2 ? 0x0040C0F0u : 0x00F0A060u);
  plat::WindowHandle view = imgview_create(nullptr, 1, 100, 100, 200, 150, 0, 0, &picture);
  ASSERT_TRUE(view);
  plat::wnd_show(view, true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(plat::qtui::qt_windows()->widget(view)));
  imgview_paint(view);
  EXPECT_EQ(mismatch(view, "imgview_before.png"), "");
  // The last band finished, followed: the view scrolls to the picture's bottom.
  imgview_band_done(view, &picture, 180, 20, 1);
  EXPECT_EQ(imgview_state(view)->scroll_y, 67);
  EXPECT_EQ(mismatch(view, "imgview_after.png"), "");
  plat::wnd_destroy(view);
}

}  // namespace imgview_qt_test
