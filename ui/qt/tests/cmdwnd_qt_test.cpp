// The command window on Qt widgets, offscreen: keys and text through the key
// table, the clipboard in both directions, recall, the caret and the scroll
// bar, and its picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "testing/build_paths.h"
#include "core/app/app_record.h"
#include "core/msg/jou.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/ui_headless.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_ui.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/qt/cmdwnd_widget.h"

namespace {

class CmdWndQtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    app_records_alloc();
    // The journal setting is global, so it is kept here, switched off for the test and put back in
    // TearDown.
    saved_jou_ = jou_settings.on;
    jou_settings.on = 0;
    cmdwnd_history_clear();
    widget_ = new uiqt::CmdWndWidget(nullptr);
    // A named font at a fixed pixel size keeps character widths, the row count and the compared
    // picture the same from run to run.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(13);
    widget_->set_command_font(font);
    widget_->resize(420, 120);
    widget_->show();
    widget_->activateWindow();
    widget_->setFocus();
    // Lets the show, activation and focus events arrive before a test sends its first key.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The widget goes first, while the application records and Qt, both set up before it, still
    // exist.
    delete widget_;
    jou_settings.on = saved_jou_;
    app_records_free();
    plat::qtui::ui_stop_qt();
  }

  static plat::qtui::QtBackend& backend() { return static_cast<plat::qtui::QtBackend&>(plat::ui()); }
  // Looks the line up afresh at each call, so after a new prompt is printed it gives that prompt's
  // line and not the one before.
  static const CMDWND_LINE& newest() { return *cmdwnd_line(cmdwnd_view().newest); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(widget_, k, mods); }
  // Typed text, one key event a character (keys of any script).
  void type(const QString& text) {
    for (const QChar c : text) {
      // The key code is 0 and the character travels in the event's text alone, so letters without
      // a Qt key constant of their own can be typed. sendEvent delivers at once, which lets the
      // event live on the stack.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget_, &press);
    }
  }
  int caret_width() const {
    const plat::UiRect r = cmdwnd_caret_rect();
    return r.right - r.left;
  }

  uiqt::CmdWndWidget* widget_ = nullptr;
  int saved_jou_ = 0;
};

TEST_F(CmdWndQtTest, KeysTypeEditAndRecallThroughTheKeyTable) {
  EXPECT_EQ(widget_->objectName(), "CmdWnd");
  EXPECT_EQ(widget_->property("ctlId").toInt(), CMDWND_CHILD_ID);
  cmdwnd_print_line(widget_, ">", CMDWND_STYLE_PROMPT);
  // The input limit: the 256th character beeps.
  const int beeps = backend().beeps();
  QTest::keyClicks(widget_, QString(255, QChar('a')));
  key(Qt::Key_B);
  EXPECT_EQ(newest().input_text, std::string(255, 'a'));
  EXPECT_EQ(backend().beeps(), beeps + 1);

  // A long paste from the system clipboard, its line ends as blanks.
  cmdwnd_print_line(widget_, ">", CMDWND_STYLE_PROMPT);
  // The clipboard holds 150 + 1 + 149 = 300 characters. The line keeps 150 + 1 + 105 = 256 of
  // them, with the line end turned into a blank, and the caret ends up behind the last one.
  QGuiApplication::clipboard()->setText(QString(150, QChar('p')) + "\n" + QString(149, QChar('q')));
  key(Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(newest().input_text, std::string(150, 'p') + " " + std::string(105, 'q'));
  EXPECT_EQ(newest().caret, 256);

  // Cyrillic copied to the clipboard reads back as the same text.
  cmdwnd_print_line(widget_, ">", CMDWND_STYLE_PROMPT);
  type(QStringLiteral("шкаф 1"));
  // The line stores one byte a character in code page 1251, where these four letters are F8 EA E0
  // F4.
  EXPECT_EQ(newest().input_text, "\xF8\xEA\xE0\xF4 1");
  // Home and Shift+End select all six characters. Each Shift+Left then gives one back, first the
  // "1" and then the blank, which leaves the four letters for Ctrl+Insert to copy.
  key(Qt::Key_Home);
  key(Qt::Key_End, Qt::ShiftModifier);
  key(Qt::Key_Left, Qt::ShiftModifier);
  key(Qt::Key_Left, Qt::ShiftModifier);
  key(Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("шкаф"));

  // Enter hands the line over; Ctrl+Up on the next prompt brings it back.
  ui_record->pending_flag = 0;
  key(Qt::Key_Return);
  EXPECT_EQ(ui_record->pending_flag, CMDWND_PENDING_ENTER);
  cmdwnd_print_line(widget_, ">", CMDWND_STYLE_PROMPT);
  key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(newest().input_text, "\xF8\xEA\xE0\xF4 1");
  // End first, so that Backspace takes the "1" whatever place recall left the caret at; the blank
  // before it stays.
  key(Qt::Key_End);
  key(Qt::Key_Backspace);
  EXPECT_EQ(newest().input_text, "\xF8\xEA\xE0\xF4 ");
  key(Qt::Key_Escape);
  EXPECT_EQ(newest().input_size, 0);
  EXPECT_EQ(ui_record->pending_flag, CMDWND_PENDING_ESC);

  // Insert toggles the caret between 2 pixels and the character's width.
  QTest::keyClicks(widget_, QStringLiteral("MW"));
  // Moves the caret from behind the "W" to just before it, so the wide caret must take the width
  // of "W".
  key(Qt::Key_Left);
  EXPECT_EQ(caret_width(), 2);
  key(Qt::Key_Insert);
  EXPECT_EQ(caret_width(), cmdwnd_char_width('W'));
  // If "W" were only 2 pixels wide, both caret shapes would measure the same and the toggle would
  // prove nothing.
  EXPECT_GT(cmdwnd_char_width('W'), 2);
  EXPECT_EQ(cmdwnd_char_width(0x98), CMDWND_DEFAULT_WIDTH);  // no character
  key(Qt::Key_Insert);
  EXPECT_EQ(caret_width(), 2);
}

TEST_F(CmdWndQtTest, TheScrollBarShowsTheCurrentLineAndMovesIt) {
  // The lines are numbered 0 to 29 and the last one printed is current, so the bar's range and
  // value both end at 29.
  for (int i = 0; i < 30; ++i) cmdwnd_print_line(widget_, std::to_string(i).c_str(), CMDWND_STYLE_MESSAGE);
  QScrollBar* bar = widget_->verticalScrollBar();
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 29);
  EXPECT_EQ(bar->value(), 29);
  EXPECT_EQ(bar->pageStep(), cmdwnd_view().rows);
  key(Qt::Key_Up);
  EXPECT_EQ(bar->value(), 28);
  // A page step on the bar moves the current line up by the number of visible rows, from 28 to 28
  // less the rows. The next checks show the view and the bar agreeing.
  bar->triggerAction(QAbstractSlider::SliderPageStepSub);
  QApplication::processEvents();
  EXPECT_EQ(cmdwnd_view().current, 28 - cmdwnd_view().rows);
  EXPECT_EQ(bar->value(), cmdwnd_view().current);
  bar->setSliderPosition(4);
  QApplication::processEvents();
  EXPECT_EQ(cmdwnd_view().current, 4);
  key(Qt::Key_PageDown);
  EXPECT_EQ(bar->value(), 4 + cmdwnd_view().rows);
}

TEST_F(CmdWndQtTest, APictureOfPromptMessageErrorAndSelection) {
  // All four styles are set here, so the expected picture does not hang on the default colours.
  ui_record->cmd_styles[0] = {0x000000C0, 0x00FFFFFF, 0, 0, 1, 0};
  ui_record->cmd_styles[1] = {0x00800000, 0x00FFFFFF, 0, 0, 1, 0};
  ui_record->cmd_styles[2] = {0x00000000, 0x00E0FFFF, 0, 0, 0, 0};
  ui_record->cmd_styles[3] = {0x00006000, 0x00FFFFFF, 0, 0, 1, 0};
  cmdwnd_print_line(widget_, "Message: 3 objects", CMDWND_STYLE_MESSAGE);
  cmdwnd_print_line(widget_, "Error: no such command", CMDWND_STYLE_ERROR);
  cmdwnd_print_line(widget_, "Command:", CMDWND_STYLE_PROMPT);
  QTest::keyClicks(widget_, QStringLiteral("line 0,0 10,10"));
  cmdwnd_select(-1, 5, 7);
  widget_->clearFocus();  // no blinking caret in the picture
  QApplication::processEvents();
  const ordel_test::TempFolder folder("cmdwnd");
  const std::string path = folder.str() + "/cmdwnd.png";
  ASSERT_TRUE(widget_->viewport()->grab().save(QString::fromStdString(path)));
  EXPECT_EQ(ordel_test::picture_mismatch(ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "cmdwnd.png"),
                                         ordel_test::file_bytes(path)),
            "");
}

// The History dialog as real widgets, played by the same script steps.
class CmdWndHistoryQtTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    app_records_alloc();
    // The history is shared by all tests in the program, so it is emptied before and after, and
    // the list rows below hold just the commands added here.
    cmdwnd_history_clear();
    widget_ = new uiqt::CmdWndWidget(nullptr);
  }
  void TearDown() override {
    // Deleted before the records and Qt go, as in the fixture above.
    delete widget_;
    cmdwnd_history_clear();
    app_records_free();
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  uiqt::CmdWndWidget* widget_ = nullptr;
};

TEST_F(CmdWndHistoryQtTest, TheChosenCommandGoesIntoTheLineOrIsHandedOver) {
  cmdwnd_history_add("first", 0);
  cmdwnd_history_add("second", 0);
  cmdwnd_print_line(widget_, ">", CMDWND_STYLE_PROMPT);
  plat::HeadlessUi& script = plat::headless_ui();
  // No row is selected first, so pressing 201 takes the entry the dialog starts on, the newest
  // one, "second". It is only put into the prompt line.
  ASSERT_TRUE(script.load_answer_script("dialog\npress 201\n").empty());
  EXPECT_EQ(cmdwnd_history_run(), 1);
  EXPECT_EQ(cmdwnd_line(cmdwnd_view().newest)->input_text, "second");
  // Row 0 is "first", so the list runs from the oldest command to the newest. A double click hands
  // the command over through the pending flag and text.
  ASSERT_TRUE(script.load_answer_script("dialog\ndblclick 401 0\n").empty());
  EXPECT_EQ(cmdwnd_history_run(), 1);
  EXPECT_EQ(ui_record->pending_flag, CMDWND_PENDING_HISTORY);
  EXPECT_STREQ(ui_record->pending_command, "first");
}

}  // namespace
