// The colour-index button on Qt paints the model's drawing.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/qt/qt_ui.h"
#include "render/palette/palette.h"
#include "ui/qt/clridxbtn_widget.h"

namespace {

TEST(ClrIdxButtonQt, PaintsTheSwatchOfItsIndex) {
  char name[] = "t";
  char* argv[] = {name, nullptr};
  ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  pal_init();
  {
    // The inner block destroys the button before Qt stops, as a widget must not outlive the
    // application object.
    uiqt::ClrIdxButton button;
    button.resize(40, 24);
    button.model().m_nColorIndex = 100;
    // Scaling back to 40 by 24 keeps (20, 12) the centre on high-density screens too.
    const QImage picture = button.grab().toImage().scaled(40, 24);
    const QRgb at = picture.pixel(20, 12);
    const std::uint32_t want = pal_rgb_of_index(100);
    // The palette value has red in its lowest byte, unlike QRgb.
    EXPECT_EQ(static_cast<std::uint32_t>(qRed(at) | qGreen(at) << 8 | qBlue(at) << 16), want);
  }
  plat::qtui::ui_stop_qt();
}

}  // namespace
