// The small controls: the fade's pixels, the history combo against the
// registry file, the drag move, the list boxes as drawn, the child sheet and
// the splitter. Texts are Windows-1251.
#include "tesmar/qt/controls.h"

#include <QMimeData>
#include <QTest>

#include "platform/settings/registry.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/splitter.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/temp_folder.h"

namespace {

using Controls = tesmar_test::QtFixture;

// Runs the small Qt controls and checks what they leave behind: pixels of grabbed images, widget
// geometry, registry values and edited text. Tests on widgets use the fixture that starts Qt
// offscreen, while the drag move is a plain function on a string. History points the registry at a
// file of its own, so the combo's saves can be read back without the combo. In the splitter's
// synthetic drags the order matters: press, move, then Escape before the release.
TEST_F(Controls, TheFadeTonesWhiteTowardsAAndBlackTowardsB) {
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 255, 255));
  picture.setPixel(1, 0, qRgb(0, 0, 0));
  const auto ramp = tesmar::qt::fade_ramp(QColor(212, 208, 200), QColor(128, 128, 128));
  // The index is the pixel's brightness, 255 for white. The expected channels fit colour × 255 /
  // 256 with the fraction dropped: 212 gives 211, 200 gives 199 and 128 gives 127.
  EXPECT_EQ(ramp[255], qRgb(211, 207, 199));
  EXPECT_EQ(ramp[0], qRgb(127, 127, 127));
  const QImage ninety = tesmar::qt::fade_frame(picture, ramp, 90);
  // The numbers fit a mix of 90% toned and 10% original, each part cut to a whole number, less
  // one: for white's red 211 × 90 / 100 = 189, 255 × 10 / 100 = 25, and 189 + 25 - 1 = 213. The
  // same loss of one gives 254 instead of 255 at 0%.
  EXPECT_EQ(ninety.pixel(0, 0), qRgb(213, 210, 203));
  EXPECT_EQ(ninety.pixel(1, 0), qRgb(113, 113, 113));
  const QImage none = tesmar::qt::fade_frame(picture, ramp, 0);
  EXPECT_EQ(none.pixel(0, 0), qRgb(254, 254, 254));

  QWidget window;
  window.resize(60, 40);
  window.show();
  {
    tesmar::qt::FadeCover cover(&window, QColor(212, 208, 200), QColor(128, 128, 128));
    ASSERT_NE(cover.overlay(), nullptr);
    EXPECT_FALSE(window.isEnabled());
    EXPECT_EQ(cover.overlay()->geometry(), window.rect());
  }
  EXPECT_TRUE(window.isEnabled());
  // No events are processed after the cover has gone, so an overlay merely queued with deleteLater
  // would still be found here.
  EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("FadeCover")), nullptr);
}

// Points the registry at a file in folder_ for the length of a test. As a member, folder_ is made
// before SetUp and removed after TearDown, so the folder exists the whole time the registry uses
// it.
class History : public tesmar_test::QtFixture {
 protected:
  void SetUp() override { plat::set_registry_file(folder_.str() + "registry.reg"); }
  void TearDown() override { plat::set_registry_file(""); }
  static std::optional<std::string> stored(const std::string& name, const char* section = "HistoryFindsWord") {
    return plat::registry().read_string(plat::RegRoot::current_user,
                                        std::string(tesmar::qt::kProfileKey) + "\\" + section, name);
  }
  ordel_test::TempFolder folder_{"tesmar_history"};
};

TEST_F(History, LoadAddSaveAndClearAgainstTheRegistry) {
  tesmar::qt::HistoryCombo combo;
  const std::string key = std::string(tesmar::qt::kProfileKey) + "\\HistoryFindsWord";
  for (int i = 0; i < 15; ++i)
    plat::registry().write_string(plat::RegRoot::current_user, key, "FindsWord" + std::to_string(i),
                                  "w" + std::to_string(i));
  // The unnumbered value is the current text. It differs in case from the stored entry w3, so
  // LoadHistory has to return it as written and still select that entry.
  plat::registry().write_string(plat::RegRoot::current_user, key, "FindsWord", "W3");
  EXPECT_EQ(combo.LoadHistory("HistoryFindsWord", "FindsWord"), "W3");
  EXPECT_EQ(combo.count(), 15);
  EXPECT_EQ(combo.currentIndex(), 3);  // matched without regard to case

  combo.AddToHistory("  W7 ");
  EXPECT_EQ(combo.count(), 15);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("W7"));
  EXPECT_EQ(combo.findText(QStringLiteral("w7"), Qt::MatchCaseSensitive), -1);

  combo.setEditText(QStringLiteral("   "));
  combo.SaveHistory(true);  // blanks are not added
  EXPECT_EQ(combo.count(), 15);
  // The list is now W7, w0 to w6, w8 to w14, which puts w10 at index 10. The save stops there:
  // entry 11, stored by the loop above, is removed although the combo still holds 15 items.
  EXPECT_EQ(stored("FindsWord10"), "w10");
  EXPECT_EQ(stored("FindsWord11"), std::nullopt);
  EXPECT_EQ(stored("FindsWord0"), "W7");

  // A shortened history stays short at the next load.
  while (combo.count() > 2) combo.removeItem(2);
  // Entries from the earlier, longer save must be deleted here; if FindsWord2 and those after it
  // stayed, the next load would bring them back.
  combo.SaveHistory(false);
  tesmar::qt::HistoryCombo again;
  again.LoadHistory("HistoryFindsWord", "FindsWord");
  EXPECT_EQ(again.count(), 2);

  again.ClearHistory(true);
  EXPECT_EQ(again.count(), 0);
  EXPECT_EQ(stored("FindsWord0"), std::nullopt);
  EXPECT_EQ(stored("FindsWord"), std::nullopt);

  tesmar::qt::HistoryCombo last;
  last.LoadHistory("LastSelectedObjects", "");
  last.setEditText(QStringLiteral("abc"));
  last.SaveHistory(false);
  EXPECT_EQ(stored("Last", "LastSelectedObjects"), "abc");
}

TEST(DragMove, MovesTheSelectionUnlessDroppedOnIt) {
  const struct {
    int start, end, drop;
    const char* after;
    int new_start;
  } cases[] = {
      {2, 4, 0, "cdab-ef", 0},  // before the selection
      {0, 2, 5, "cd-abef", 3},  // after it: the drop point moves back by the text's length
      {2, 4, 3, "abcd-ef", 2},  // inside
      {2, 4, 2, "abcd-ef", 2},  // at its start
      {2, 4, 4, "abcd-ef", 2},  // at its end
  };
  for (const auto& c : cases) {
    std::string text = "abcd-ef";
    int start = c.start, end = c.end;
    // start and end are updated in place, and drop counts in the text before the move. Cutting ab
    // at 0..2 leaves cd-ef, so a drop point of 5 becomes 5 - 2 = 3 and the result is cd-abef.
    const bool moved = tesmar::qt::drag_move(text, start, end, c.drop);
    EXPECT_EQ(text, c.after) << c.drop;
    EXPECT_EQ(moved, std::string(c.after) != "abcd-ef");
    EXPECT_EQ(start, c.new_start) << c.drop;
    EXPECT_EQ(end - start, c.end - c.start);
  }
}

TEST_F(Controls, ADragEditRegistersOnceAndTakesDroppedTextAtTheMouse) {
  tesmar::qt::DragEdit edit;
  edit.setPlainText(QStringLiteral("abcdef"));
  edit.resize(200, 80);
  edit.show();
  EXPECT_EQ(edit.Register(tesmar::qt::DragEdit::kDragOut), 1);
  EXPECT_EQ(edit.Register(tesmar::qt::DragEdit::kDragOut | tesmar::qt::DragEdit::kDropIn), 0);
  EXPECT_EQ(edit.options(), tesmar::qt::DragEdit::kDragOut);

  tesmar::qt::DragEdit target;
  target.setPlainText(QStringLiteral("xy"));
  target.resize(200, 80);
  target.show();
  ASSERT_EQ(target.Register(tesmar::qt::DragEdit::kDropIn), 1);
  QMimeData data;
  data.setData(QStringLiteral("text/plain;charset=windows-1251"), QByteArray("\xc6\xf3\xea"));  // Жук
  // The question mark would show up if the drop took the plain text instead of the Windows-1251
  // bytes.
  data.setText(QStringLiteral("?"));
  target.drop_text(1, &data);
  EXPECT_EQ(target.toPlainText(), QStringLiteral("xЖукy"));
  EXPECT_EQ(target.textCursor().selectedText(), QStringLiteral("Жук"));

  // A press on the selection that never leaves the square is a click.
  QTextCursor sel(edit.document());
  sel.setPosition(1);
  sel.setPosition(4, QTextCursor::KeepAnchor);
  edit.setTextCursor(sel);
  QTextCursor two(edit.document());
  two.setPosition(2);
  const QPoint inside = edit.cursorRect(two).center() + QPoint(2, 0);
  QTest::mousePress(edit.viewport(), Qt::LeftButton, {}, inside);
  QTest::mouseRelease(edit.viewport(), Qt::LeftButton, {}, inside);
  EXPECT_FALSE(edit.textCursor().hasSelection());
  EXPECT_EQ(edit.toPlainText(), QStringLiteral("abcdef"));
}

TEST_F(Controls, ListBoxesDrawTheirItemsAsTold) {
  tesmar::qt::ColorListBox colours;
  colours.resize(120, 80);
  colours.add_item(QStringLiteral("a"), 0x000000FF);  // red as a COLORREF
  colours.add_item(QStringLiteral("b"), 0x00FF0000);  // blue
  colours.setCurrentRow(1);
  colours.show();
  QImage shot = colours.viewport()->grab().toImage();
  const int h = colours.visualItemRect(colours.item(0)).height();
  EXPECT_EQ(QColor(shot.pixel(100, h / 2)), QColor(colours.palette().color(QPalette::Base)));
  EXPECT_EQ(QColor(shot.pixel(100, h + h / 2)), QColor(0, 0, 255));  // filled with its own colour

  tesmar::qt::IconListBox icons;
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(qRgb(0, 200, 0));
  icons.set_images(strip);
  icons.resize(120, 80);
  icons.add_item(QStringLiteral("one"), 0);
  icons.add_item(QStringLiteral("none"), -1);
  icons.show();
  shot = icons.viewport()->grab().toImage();
  EXPECT_EQ(icons.visualItemRect(icons.item(0)).height(), 16);
  EXPECT_EQ(QColor(shot.pixel(8, 8)), QColor(0, 200, 0));
  // Picture number -1 means none; y = 24 is the middle of the second 16-pixel row, where a picture
  // drawn by mistake would show green.
  EXPECT_EQ(QColor(shot.pixel(8, 24)), QColor(icons.palette().color(QPalette::Base)));
}

TEST_F(Controls, TheChildSheetsPageFillsTheDisplayArea) {
  QWidget pane;
  auto* sheet = new tesmar::qt::ChildSheet(&pane);
  auto* run = new QWidget;
  sheet->addTab(run, QStringLiteral("Run"));
  sheet->addTab(new QWidget, QStringLiteral("Watch"));
  sheet->setGeometry(0, 0, 300, 200);
  pane.show();
  QApplication::processEvents();
  EXPECT_EQ(run->width(), 300);
  EXPECT_EQ(run->height(), 200 - sheet->tabBar()->height());
}

TEST_F(Controls, TheSplitterClampsKeepsSizesAndEscapeUndoesADrag) {
  QWidget dialog;
  dialog.resize(400, 300);
  auto* left = new QWidget(&dialog);
  auto* right = new QWidget(&dialog);
  auto* s = new tesmar::qt::ResizableSplitter(&dialog);
  s->Attach(tesmar::qt::ResizableSplitter::kSideBySide, left, right, QRect(0, 0, 300, 200), 50, 50);
  dialog.show();
  // Half of 300 puts the bar at 150. The left pane covers 0 to 148 and the right one starts at
  // 152, which leaves 149 to 151, three pixels around that position, for the bar.
  EXPECT_EQ(s->bar_position(), 150);
  EXPECT_EQ(left->geometry(), QRect(0, 0, 149, 200));
  EXPECT_EQ(right->geometry().left(), 152);

  const auto drag = [&](int x, bool escape) {
    const QPoint bar(s->bar_position(), 100);
    QTest::mousePress(s, Qt::LeftButton, {}, bar);
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), s->mapToGlobal(QPointF(x, 100)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    if (escape) QTest::keyClick(s, Qt::Key_Escape);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(x, 100));
  };
  // The minimum of 50 on both sides limits a drag to 50..250 in a width of 300: 10 becomes 50 and
  // 290 becomes 250.
  drag(10, false);
  EXPECT_EQ(s->bar_position(), 50);
  drag(290, false);
  EXPECT_EQ(s->bar_position(), 250);
  const QRect before = left->geometry();
  drag(120, true);
  EXPECT_EQ(left->geometry(), before);

  s->MoveBar(20);  // obeyed until the next drag or resize
  EXPECT_EQ(s->bar_position(), 20);
  s->MoveBar(100);
  s->resize(350, 200);  // the left pane keeps its width
  EXPECT_EQ(left->width(), 99);
  s->SetStacked();
  EXPECT_FALSE(s->side_by_side());
  EXPECT_EQ(right->geometry().top(), 101);
  // Back from stacked, the left pane must have its earlier width of 99, so a change of direction
  // does not lose it.
  s->SetSideBySide();
  EXPECT_EQ(left->width(), 99);
}

}  // namespace
