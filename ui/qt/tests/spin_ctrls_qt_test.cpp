// The spin controls on real widgets: the arrows clicked offscreen write the
// buddy field and call the callback.
#include "ui/qt/spin_ctrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/qt/dlg_bases.h"
#include "ui/qt/tests/calc_qt_fixture.h"

namespace {

using namespace uiqt;

std::vector<double> g_changes;
void on_change(double value, int has_value) {
  EXPECT_EQ(has_value, 1);
  g_changes.push_back(value);
}

// Number fields format through the macro language: the calculator fixture.
class SpinQtTest : public calc_test::CalcQtFixture {
 protected:
  void SetUp() override {
    CalcQtFixture::SetUp();
    if (HasFatalFailure()) return;
    g_changes.clear();
    dialog_ = new CDialogJ7(0);
    dialog_->resize(200, 60);
    buddy_ = new QLineEdit(dialog_);
    buddy_->setProperty("ctlId", 1001);
    buddy_->setGeometry(10, 10, 80, 24);
    dialog_->show();
  }
  void TearDown() override {
    delete dialog_;
    CalcQtFixture::TearDown();
  }
  template <class S>
  S* spin() {
    auto* s = new S(dialog_);
    s->setGeometry(90, 10, 16, 24);
    s->show();
    return s;
  }
  void click(CZSpin* s, bool up) { QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(8, up ? 4 : 20)); }
  std::string text() const { return buddy_->text().toStdString(); }

  CDialogJ7* dialog_ = nullptr;
  QLineEdit* buddy_ = nullptr;
};

TEST_F(SpinQtTest, ScaleArrowsWriteTheBuddyAndCallBack) {
  auto* s = spin<CScaleSpin>();
  s->SetDigits(buddy_, 4, 1.0, 1, &on_change);
  EXPECT_EQ(s->GetRangeLower(), -73);
  EXPECT_EQ(s->GetRangeUpper(), 72);
  EXPECT_EQ(s->GetPos(), 36);
  EXPECT_EQ(text(), "1");
  click(s, true);
  EXPECT_EQ(s->GetPos(), 37);
  EXPECT_EQ(text(), "2");
  click(s, false);
  click(s, false);
  EXPECT_EQ(text(), "0.9");
  EXPECT_EQ(g_changes, (std::vector<double>{2.0, 1.0, 0.9}));
  // 0 is not above 0.01 × precision: the spin moves, the buddy stays empty.
  s->SetValue(0, 1);
  EXPECT_EQ(s->GetPos(), -1);
  EXPECT_EQ(text(), "");
  // No value: the default 1.0 positions it, the buddy is emptied.
  s->SetValue(5, 0);
  EXPECT_EQ(s->GetPos(), 36);
  EXPECT_EQ(text(), "");
  // A value beyond the range positions at the end; the buddy shows the value given.
  s->SetValue(123456, 1);
  EXPECT_EQ(s->GetPos(), 72);
  EXPECT_EQ(text(), "123456");
  click(s, true);  // at the top: the value of the next position is the top value again
  EXPECT_EQ(s->GetPos(), 72);
  EXPECT_EQ(text(), "10000");
}

TEST_F(SpinQtTest, ShiftAndLineSpins) {
  auto* shift = spin<CShiftSpin>();
  shift->SetDigits(buddy_, 2, 15, 1, nullptr);  // a null callback is skipped
  EXPECT_EQ(shift->GetRangeLower(), -19);
  EXPECT_EQ(shift->GetRangeUpper(), 19);
  EXPECT_EQ(shift->GetPos(), 10);
  EXPECT_EQ(text(), "15");
  click(shift, true);
  EXPECT_EQ(text(), "20");

  auto* line = spin<CLineSpin>();
  line->SetRangeStep(buddy_, 0.5, 10, 1, 3, 2, 1, &on_change);
  EXPECT_EQ(line->GetRangeLower(), 1);
  EXPECT_EQ(line->GetRangeUpper(), 10);
  EXPECT_EQ(line->GetPos(), 3);
  click(line, false);
  click(line, false);
  click(line, false);  // clamped at position 1, value 1
  EXPECT_EQ(line->GetPos(), 1);
  EXPECT_EQ(text(), "1");
  line->SetValue(0, 0);  // the default value, all line spins show it
  EXPECT_EQ(line->GetPos(), 2);

  std::vector<std::string> lines;
  plat::headless_ui().set_journal_sink([&](const std::string& l) { lines.push_back(l); });
  line->SetRangeStep(buddy_, 0, 5, 0, 4, 0, 1, nullptr);
  plat::headless_ui().set_journal_sink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("refused"), std::string::npos);
  EXPECT_EQ(line->GetRangeLower(), 1);  // the range kept
  EXPECT_EQ(line->GetRangeUpper(), 10);
  EXPECT_EQ(line->GetPos(), 4);

  auto* iline = spin<CILineSpin>();
  iline->SetRange(buddy_, -3, 3, 2.5, 0, 1, nullptr);
  EXPECT_EQ(iline->GetPos(), 3);
  click(iline, true);
  EXPECT_EQ(iline->GetPos(), 3);
  EXPECT_EQ(text(), "3");
}

TEST_F(SpinQtTest, WithoutABuddyOnlyTheSpinMoves) {
  auto* s = spin<CScaleSpin>();
  s->SetDigits(nullptr, 2, 3, 1, &on_change);
  click(s, true);
  EXPECT_EQ(s->GetPos(), 21);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(g_changes, (std::vector<double>{4.0}));
  // A buddy without a control id is not written either.
  QLineEdit bare(dialog_);
  s->SetDigits(&bare, 2, 3, 1, nullptr);
  EXPECT_EQ(bare.text().toStdString(), "");
}

TEST_F(SpinQtTest, APictureOfTheArrows) {
  auto* s = spin<CScaleSpin>();
  s->SetDigits(buddy_, 2, 1, 1, nullptr);
  QApplication::processEvents();
  const ordel_test::TempFolder folder("spin");
  const std::string path = folder.str() + "/spin.png";
  ASSERT_TRUE(s->grab().save(QString::fromStdString(path)));
  EXPECT_EQ(ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "spin.png"),
                                         ordel_test::file_bytes(path)),
            "");
}

}  // namespace
