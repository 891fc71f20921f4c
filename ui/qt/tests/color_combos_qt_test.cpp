// The colour combo boxes and the menu button on real widgets.
#include "ui/qt/color_combos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "platform/files/paths.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_ui.h"
#include "render/palette/palette.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/qt/dlg_bases.h"

namespace {

using namespace uiqt;

// Keeps the command ids in the order they arrive, so a test can check both which commands came and
// how many times.
class CommandDialog : public CDialogJ7 {
 public:
  CommandDialog() : CDialogJ7(0) {}
  std::vector<int> commands;
  void OnCommand(int id) override { commands.push_back(id); }
};

class ColorCombosQtTest : public ::testing::Test {
 protected:
  // Qt, the language texts and the palette are set up once for all the tests here; only the dialog
  // is made anew for each.
  static void SetUpTestSuite() {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    pal_init();
  }
  static void TearDownTestSuite() {
    txt_lang_free();
    plat::qtui::ui_stop_qt();
  }
  void SetUp() override {
    dialog_ = new CommandDialog;
    dialog_->resize(300, 200);
    dialog_->show();
    dialog_->activateWindow();
    // Activation comes through the event loop, so the test waits for it and does not start on an
    // inactive window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_));
  }
  // Deleting the dialog also deletes the combo boxes, which the tests create as its children and
  // never free.
  void TearDown() override { delete dialog_; }
  // An empty result means the pictures match. A failed save gives a text too, so the caller's
  // comparison with "" fails with a reason.
  std::string picture_mismatch(QWidget* w, const char* name) {
    const ordel_test::TempFolder folder("colours");
    const std::string path = folder.str() + "/" + name;
    if (!w->grab().save(QString::fromStdString(path))) return "not saved";
    return ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + name),
                                        ordel_test::file_bytes(path));
  }

  CommandDialog* dialog_ = nullptr;
};

TEST_F(ColorCombosQtTest, TheColourBoxesListAndPaintTheirItems) {
  auto* box = new CComboBoxColor256(dialog_);
  box->setGeometry(10, 10, 120, 24);
  box->show();
  box->Fill(0, 3);
  EXPECT_EQ(box->count(), 240);
  EXPECT_EQ(box->currentIndex(), 3);
  // With 0x0005, colour 242 sits at index 241, so index and colour are no longer the same number
  // and the colour must be asked of the box.
  box->Fill(0x0005, 242);
  EXPECT_EQ(box->currentIndex(), 241);
  EXPECT_EQ(box->GetSelectedColor(), 242);
  // Colour 250 is not in the list, which leaves nothing selected, and GetSelectedColor then falls
  // back to 15.
  box->Fill(0x0005, 250);
  EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_EQ(box->GetSelectedColor(), 15);
  box->setCurrentIndex(100);
  EXPECT_EQ(picture_mismatch(box, "color256.png"), "");

  auto* schemes = new CComboBoxColorScheme(dialog_);
  schemes->setGeometry(10, 40, 120, 24);
  schemes->show();
  for (int i = 0; i < 18; ++i) schemes->addItem(QString::number(i));
  schemes->setCurrentIndex(5);
  EXPECT_EQ(picture_mismatch(schemes, "colorscheme.png"), "");
}

TEST_F(ColorCombosQtTest, TheMenuButtonOpensItsMenuFromTheArrow) {
  auto* button = new CMenuBtn;
  ASSERT_TRUE(button->Create(plat::qtui::qstr("Печать"), QRect(10, 80, 120, 26), dialog_, 700));
  // A bitmap that cannot be set gives 0, and the button goes on working without it.
  EXPECT_EQ(button->SetBitmap(99999, 0xFF00FF), 0);
  QSignalSpy clicks(button, &QPushButton::clicked);
  // Without items the arrow is part of the face: the button is pressed.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(115, 13));
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(picture_mismatch(button, "menubtn.png"), "");

  ASSERT_TRUE(button->AppendItem(801, "Первый", 0));
  // 0x800 and 0x1 are the Win32 menu flags for a separator and a greyed item.
  ASSERT_TRUE(button->AppendItem(0, nullptr, 0x800));
  ASSERT_TRUE(button->AppendItem(802, "Второй", 0x1));
  bool was_open = false;
  // The click below does not return while the menu is open, so the timer is set beforehand and
  // fires inside the menu's own event loop. It notes the open state, triggers the first item and
  // closes the menu, which lets the click return.
  QTimer::singleShot(0, [&] {
    was_open = button->m_bMenuOpen == 1 && button->m_menu.isVisible();
    button->m_menu.actions().front()->trigger();
    button->m_menu.close();
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(115, 13));
  EXPECT_TRUE(was_open);
  EXPECT_EQ(button->m_bMenuOpen, 0);
  EXPECT_EQ(clicks.count(), 1);  // the arrow opened the menu, no click
  EXPECT_EQ(dialog_->commands, std::vector<int>{801});
  // The separator counts as an action, so the greyed item is at index 2.
  EXPECT_FALSE(button->m_menu.actions()[2]->isEnabled());
  // Left of the arrow the face is pressed as before.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(60, 13));
  EXPECT_EQ(clicks.count(), 2);
}

}  // namespace
