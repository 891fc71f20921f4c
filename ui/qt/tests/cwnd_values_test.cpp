// Number fields and value-list combos on the controls of a class-library
// dialog (real widgets, offscreen).
#include <gtest/gtest.h>

// The macro layer's headers before Qt's, whose "slots" is a macro.
#include "macro/tests/macro_test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "frame/panels/image_list.h"
#include "frame/panels/panel_store.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/palette.h"
#include "ui/dialogs/pvalcombo.h"
#include "ui/qt/cwnd_values.h"
#include "ui/qt/dlg_bases.h"
#include "ui/qt/tests/calc_qt_fixture.h"
#include "ui/values/pval.h"

namespace {

using calc_test::Step;
using calc_test::step;

// Turns ordinary Qt line edits and combo boxes into calculating number fields and value-list
// combos, then checks what they show and return. The tests put widgets into a window with add,
// bind them through a maker, setter or fill call, and read them back as widget text or by id
// through the view that cwnd_controls gives. The order matters: a window needs its layout before
// add, a widget its id before it is bound, and the window must be active before keys are typed.
template <class W>
W* add(QWidget* parent, int id) {
  auto* w = new W(parent);
  w->setProperty("ctlId", id);
  // A parent without a layout would give a null pointer here, so SetUp and the tests install one
  // before adding controls.
  parent->layout()->addWidget(w);
  return w;
}

class CwndValuesTest : public calc_test::CalcQtFixture {
 protected:
  void SetUp() override {
    CalcQtFixture::SetUp();
    // An ASSERT that fails in the base SetUp leaves just that function, so this check keeps the
    // dialog from being built on a fixture that did not start.
    if (HasFatalFailure()) return;
    dialog_ = std::make_unique<uiqt::CDialogJ7>(0);
    new QVBoxLayout(dialog_.get());
  }
  void TearDown() override {
    dialog_.reset();
    CalcQtFixture::TearDown();
  }
  void show() {
    dialog_->show();
    dialog_->activateWindow();
    // Focus changes and typed keys depend on an active window; without the wait, setFocus could
    // come too early to take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  }
  std::unique_ptr<uiqt::CDialogJ7> dialog_;
};

TEST_F(CwndValuesTest, MakersAcceptOnlyPlainSingleLineEditsWithAnId) {
  auto* plain = add<QLineEdit>(dialog_.get(), 101);
  auto* no_id = new QLineEdit(dialog_.get());
  auto* multi = add<QPlainTextEdit>(dialog_.get(), 102);
  auto* number_only = add<QLineEdit>(dialog_.get(), 103);
  number_only->setProperty("winStyle", "0x2000");  // ES_NUMBER
  const double step = 0.5, value = 7.3;
  struct Case {
    QWidget* w;
    int made;
  } cases[] = {{plain, 1}, {no_id, 0}, {multi, 0}, {number_only, 0}, {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(cwnd_make_calc(c.w, &step, &value), c.made) << (c.w ? c.w->metaObject()->className() : "null");
  // 7.3 / 0.5 is 14.6, which rounds to 15 steps, and 15 * 0.5 is 7.5.
  EXPECT_EQ(plain->text().toStdString(), "7.5");
  EXPECT_EQ(edit_set_double(nullptr, 1, 1), 0);
  EXPECT_EQ(edit_set_int(no_id, 1), 0);
}

TEST_F(CwndValuesTest, SettersAndGettersByIdOnTheDialogsControls) {
  auto* real = add<QLineEdit>(dialog_.get(), 101);
  auto* whole = add<QLineEdit>(dialog_.get(), 102);
  plat::TmplDialog* controls = uiqt::cwnd_controls(dialog_.get());
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(uiqt::cwnd_controls(dialog_.get()), controls);  // one per window
  ASSERT_EQ(edit_set_double(real, 0.5, 7.3), 1);
  ASSERT_EQ(edit_set_int(whole, 4), 1);
  EXPECT_EQ(whole->text().toStdString(), "4");
  double d = 0;
  int i = 0;
  EXPECT_EQ(dlg_get_double(controls, 101, &d, 0, 0, nullptr), 1);
  EXPECT_DOUBLE_EQ(d, 7.5);
  whole->setText("2.9");  // as typed
  // The fraction is dropped, so 2.9 reads as 2 where rounding would give 3.
  EXPECT_EQ(dlg_get_int(controls, 102, &i, 0, 0, nullptr), 1);
  EXPECT_EQ(i, 2);
  real->setText("");
  int empty = 0;
  // An empty field returns 0 and reports its emptiness through the last argument.
  EXPECT_EQ(dlg_get_double(controls, 101, &d, 1, 0, &empty), 0);
  EXPECT_EQ(empty, 1);
}

TEST_F(CwndValuesTest, PagesOfASheetKeepTheirOwnIds) {
  uiqt::CPropertySheetJ7 sheet(0);
  QLineEdit* edits[2] = {};
  for (int n = 0; n < 2; ++n) {
    auto* page = new uiqt::CPropertyPageJ7(0);
    new QVBoxLayout(page);
    sheet.AddPage(page);
    edits[n] = add<QLineEdit>(page, 101);
    ASSERT_EQ(edit_set_int(edits[n], n + 1), 1);
  }
  // Read back after both pages are filled: if the shared id 101 were looked up across the whole
  // sheet, the pages could not give 1 and 2.
  for (int n = 0; n < 2; ++n) {
    double value = 0;
    EXPECT_EQ(dlg_get_double(uiqt::cwnd_controls(edits[n]->parentWidget()), 101, &value, 0, 0, nullptr), 1);
    EXPECT_EQ(value, n + 1);
  }
}

TEST_F(CwndValuesTest, TypedKeysAndTheRightButtonReachTheField) {
  auto& backend = dynamic_cast<plat::qtui::QtBackend&>(plat::ui());
  auto* field = add<QLineEdit>(dialog_.get(), 101);
  auto* other = add<QLineEdit>(dialog_.get(), 102);
  const double half = 0.5;
  ASSERT_EQ(cwnd_make_calc(field, &half, nullptr), 1);
  for (const char* t : {"10", "20"}) calc_history_add(t, CALC_KIND_REAL);
  show();

  field->setFocus();
  QTest::keyClicks(field, "2*3.3");
  other->setFocus();  // leaving the field evaluates it
  // 2*3.3 is 6.6, or 13.2 steps of 0.5; rounded to 13 steps it gives 6.5.
  EXPECT_EQ(field->text().toStdString(), "6.5");

  field->setFocus();
  // The history now ends with "2*3.3": Ctrl+Up walks back and stops at the oldest.
  const char* walked[] = {"20", "10", "10"};
  // The first step passes over the expression just entered and gives 20.
  for (const char* expected : walked) {
    QTest::keyClick(field, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(field->text().toStdString(), expected);
  }
  QTest::keyClick(field, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(field->text().toStdString(), "20");

  field->setText("2+");
  // The backend's counter runs on, so the difference is tested; an unfinished expression costs one
  // beep and keeps its text.
  const int beeps = backend.beeps();
  QTest::keyClick(field, Qt::Key_F11);
  EXPECT_EQ(backend.beeps() - beeps, 1);
  EXPECT_EQ(field->text().toStdString(), "2+");

  // The steps are queued first because the right click is answered before mouseClick returns; the
  // text is checked right after it.
  plat::headless_ui().push_dialog_steps({step(Step::Select, 401, {}, 0), step(Step::Enter)});
  QTest::mouseClick(field, Qt::RightButton);
  EXPECT_EQ(field->text().toStdString(), "10");
}

TEST_F(CwndValuesTest, AValueListComboIsFilledDrawnAndReadBack) {
  PVAL_LIST* list = calc_test::unit_list_with_pictures();  // the units of length with a picture each
  ASSERT_NE(list, nullptr);
  auto* box = add<QComboBox>(dialog_.get(), 201);
  auto* bare = add<QComboBox>(dialog_.get(), 202);
  box->setMinimumWidth(200);

  // The value picks the entry: 10 selects index 1, and index 2 reads back as 25.4 further down.
  EXPECT_EQ(combo_fill_pval_list(box, list, 10), 1);
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(combo_fill_pval_list(box, list, 7), 1);  // not listed: nothing chosen
  EXPECT_EQ(box->currentIndex(), -1);
  box->setCurrentIndex(2);
  double chosen = 0;
  EXPECT_EQ(combo_get_pval_double(uiqt::cwnd_controls(dialog_.get()), 201, &chosen, 1, 0, nullptr), 1);
  EXPECT_DOUBLE_EQ(chosen, 25.4);

  // A dialog's own draw handler hands the item over: only for the bound combo.
  plat::qtui::QtSurface picture(nullptr, 200, 20);
  plat::DrawItem item{plat::ODT_COMBOBOX, 201, 2, plat::ODA_DRAWENTIRE, 0, {0, 0, 200, 20}, &picture, 0, {}};
  EXPECT_NE(combo_drawitem_pval(box, &item), 0);
  // This combo was never filled, so it has no value list to draw from; 999 below is refused
  // although the combo passed with it is bound.
  item.ctl_id = 202;
  EXPECT_EQ(combo_drawitem_pval(bare, &item), 0);
  item.ctl_id = 999;
  EXPECT_EQ(combo_drawitem_pval(box, &item), 0);

  show();
  const QImage shot = box->grab().toImage();
  ui_palette_free();
  int green = 0, ink = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.green() > 200 && c.red() < 60 && c.blue() < 60) ++green;
      // Columns 33 to 169 leave out both ends of a box at least 200 wide, so dark pixels there
      // count as text rather than as frame or arrow.
      if (x > 32 && x < 170 && c.lightness() < 100) ++ink;
    }
  EXPECT_GT(green, 50);
  EXPECT_GT(ink, 10);
}

TEST_F(CwndValuesTest, TheFieldsRecordsGoWithTheirWindow) {
  BLIST_HEAD* records = panel_list(PANEL_LIST_CALC_EDITS);
  ASSERT_NE(records, nullptr);
  const std::int32_t before = records->count;
  {
    uiqt::CDialogJ7 window(0);
    new QVBoxLayout(&window);
    auto* box = add<QComboBox>(&window, 201);
    ASSERT_EQ(edit_set_int(add<QLineEdit>(&window, 101), 3), 1);
    // A null list still binds the combo, so the edit and the combo add one record each.
    ASSERT_EQ(combo_fill_pval_list(box, nullptr, 0), 1);
    EXPECT_EQ(records->count, before + 2);
  }
  // Destroying the window takes both records with it; one left behind would refer to a dead
  // widget.
  EXPECT_EQ(records->count, before);
}

}  // namespace
