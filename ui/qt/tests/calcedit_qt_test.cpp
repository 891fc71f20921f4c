// Number fields on real Qt edits (offscreen): the answer script's steps are
// played as key presses and mouse buttons on the widgets.
#include <gtest/gtest.h>

// The macro layer's headers before Qt's, whose "slots" is a macro.
#include "macro/tests/macro_test_env.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <string>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/palette.h"
#include "ui/dialogs/pvalcombo.h"
#include "ui/values/pval.h"
#include "frame/panels/image_list.h"
#include "testing/temp_folder.h"
#include "ui/qt/tests/calc_qt_fixture.h"

namespace {

using calc_test::Script;
using calc_test::Step;
using calc_test::step;

using CalcQtTest = calc_test::CalcQtFixture;

TEST_F(CalcQtTest, TypingKeysAndTheRightButtonOnARealEdit) {
  // One dialog run covers leaving a field, walking the history by keys, a read-only field, a
  // failed F11 and the history list. The callbacks note states that have passed by the time the
  // run ends.
  enum { kUp = 0x26, kDown = 0x28, kF11 = 0x7A };
  auto& backend = dynamic_cast<plat::qtui::QtBackend&>(plat::ui());
  for (const char* t : {"10", "20", "30"}) calc_history_add(t, CALC_KIND_REAL);
  auto ctrl = [](int id, int vk) { return step(Step::Key, id, {}, vk, plat::KEYMOD_CTRL); };
  plat::headless_ui().push_dialog_steps(
      {step(Step::SetText, 101, "2*3.3"), step(Step::Focus, 102),  // typed, then left
       ctrl(102, kUp), ctrl(102, kUp), ctrl(102, kUp), ctrl(102, kDown),  // 20, 10, 10, 20
       step(Step::SetText, 104, "5"),  // read-only: refused
       step(Step::Focus, 101), step(Step::SetText, 101, "2+"), step(Step::Key, 101, {}, kF11),
       step(Step::Click, 101, {}, 1),  // right: the history
       step(Step::Press, 1)});
  // The right click above opens the history as a second dialog while the first is still up, so its
  // steps must be queued before the run starts. Select counts from 0, so 1 is the second entry.
  plat::headless_ui().push_dialog_steps({step(Step::Select, 401, {}, 1), step(Step::Enter)});
  std::vector<std::string> texts;
  std::string after_leaving, after_f11;
  int beeps_at_f11 = -1;
  const QCursor* focused_cursor = nullptr;
  QSize focused_cursor_size;
  Script s;
  s.init = [](plat::TmplDialog& d) {
    const double half = 0.5;
    // With 0.5 given here, 2*3.3 = 6.6 becomes 6.5 when the field is left.
    dlg_make_calc(101, &d, &half, nullptr);
    dlg_set_double(&d, 102, 1);
    dlg_set_double(&d, 104, 1);
  };
  // The backend's count goes on from test to test, so only the difference over this run is
  // compared.
  int beeps_before = backend.beeps();
  s.command = [&](plat::TmplDialog& d, int id, unsigned code) {
    if (id == 102 && code == plat::EN_SETFOCUS && after_leaving.empty()) after_leaving = d.text(101);
    if (id == 101 && code == plat::EN_SETFOCUS && !focused_cursor) {
      focused_cursor = QApplication::overrideCursor();
      // The size is copied while the cursor exists. After the run the pointer may only be compared
      // with null, since the override cursor is gone by then.
      if (focused_cursor) focused_cursor_size = focused_cursor->pixmap().size();
    }
    // Stays -1 unless a change notice arrives with exactly "2+" in the field, which is what the
    // check for at least 0 proves.
    if (id == 101 && code == plat::EN_CHANGE && d.text(101) == "2+") beeps_at_f11 = backend.beeps();
  };
  s.ok = [&](plat::TmplDialog& d) { texts = {d.text(101), d.text(102), d.text(104)}; };
  EXPECT_EQ(calc_test::run(s), 1);
  EXPECT_EQ(after_leaving, "6.5");
  EXPECT_EQ(texts, (std::vector<std::string>{"20", "20", "1"}));  // the history's second entry chosen
  EXPECT_GE(beeps_at_f11, 0);
  EXPECT_EQ(backend.beeps() - beeps_before, 1);  // F11 on "2+"
  ASSERT_NE(focused_cursor, nullptr);
  EXPECT_EQ(focused_cursor_size, QSize(32, 32));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // gone with the focus
}

TEST_F(CalcQtTest, AValueListComboDrawsItsPictureAndTextAndReadsBackConverted) {
  PVAL_LIST* list = calc_test::unit_list_with_pictures();  // the units of length with a picture each
  ASSERT_NE(list, nullptr);
  ordel_test::TempFolder folder{"pvalcombo_qt"};
  const std::string path = folder.str() + "/units.png";
  // The grab has to come before the press, which ends the dialog.
  plat::headless_ui().push_dialog_steps({step(Step::Select, 201, {}, 2), step(Step::Grab, 0, path), step(Step::Press, 1)});
  int as_int = 0;
  double as_double = 0;
  Script s;
  s.init = [list](plat::TmplDialog& d) { ASSERT_EQ(combo_fill_pval_nosel(&d, 201, list), 1); };
  s.ok = [&](plat::TmplDialog& d) {
    EXPECT_EQ(dlg_get_floats3(&d, 201, &as_int, 1, 0, nullptr), 1);
    EXPECT_EQ(combo_get_pval_double(&d, 201, &as_double, 1, 0, nullptr), 1);
  };
  EXPECT_EQ(calc_test::run(s, "Units"), 1);
  ui_palette_free();
  // Both readers look at the same chosen entry: 25.4 comes back whole as a double and as 25 in an
  // int.
  EXPECT_EQ(as_int, 25);
  EXPECT_DOUBLE_EQ(as_double, 25.4);
  const QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  // In the combo (8, 8)-(208, 32): the picture's green, and dark text right of it.
  int green = 0, ink = 0;
  for (int y = 8; y < 32; ++y)
    for (int x = 8; x < 208; ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Loose limits and a minimum count let smoothed edges and small font differences pass.
      if (c.green() > 200 && c.red() < 60 && c.blue() < 60) ++green;
      // The x range leaves out the picture on the left and the combo's right end, so neither can
      // be counted as text.
      if (x > 40 && x < 180 && c.lightness() < 100) ++ink;
    }
  EXPECT_GT(green, 50);
  EXPECT_GT(ink, 10);
}

}  // namespace
