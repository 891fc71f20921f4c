// The property list's Qt window, offscreen: three categories, one collapsed,
// every row kind, as expected in the stored picture; a double click on a
// category toggles it; clicks open the row's editor over its value cell,
// press its buttons and drag the divider.
#include "libs/fieldpad/qt/widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace fieldpad_widget {

using plat::Variant;

// The model keeps its texts in code page 1251 while the literals here are UTF-8, so captions go in
// through cp() and are turned back before they are compared.
std::string cp(const char* utf8) { return plat::utf8_to_cp1251(utf8); }
Variant text(const char* utf8) { return Variant::from_text(plat::cp1251_to_utf16(cp(utf8))); }

// QRect's right() and bottom() name the last pixel inside, while a UiRect's right and bottom lie
// one past it, hence the strict comparison there: a child 96 wide at left 104 has right() 199 and
// fits a cell that ends at 200.
bool qrect_inside(const plat::UiRect& cell, const QRect& r) {
  return r.left() >= cell.left && r.top() >= cell.top && r.right() < cell.right && r.bottom() < cell.bottom;
}

// QApplication keeps references to argc and argv for its whole life, so these are static. A
// process may hold one application at a time, so the tests share it, and it is not deleted.
QApplication& app() {
  static int argc = 1;
  static char name[] = "fieldpad_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* made = new QApplication(argc, argv);
  return *made;
}

TEST(FieldpadWidget, EveryRowKindShowsAndCategoriesToggle) {
  app();
  fieldpad::Model model;
  plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    const Variant item = text(i == 0 ? "ДСП" : "МДФ");
    plat::SafeArrayPutElement(array, &i, &item);
  }
  model.AddProperty(cp("Общие"), cp("Имя"), text("шкаф"), "", 0, true);
  model.AddProperty(cp("Общие"), cp("Ширина"), Variant::from_r8(600), "", 0, true);
  model.AddProperty(cp("Общие"), cp("Материал"), Variant::from_array(array), "", 1, true);
  model.AddProperty(cp("Общие"), cp("Файл"), text("a.txt"), "", fieldpad::ButtonOpen, false);
  model.AddProperty(cp("Вид"), cp("Видимый"), Variant::from_bool(true), "", 0, true);
  model.AddProperty(cp("Вид"), cp("Цвет"), Variant::from_i4(0x0000FF), "", fieldpad::ButtonColor, true);
  // Day 45000 counted from 30.12.1899 is 15.03.2023.
  model.AddProperty(cp("Вид"), cp("Дата"), Variant::from_date(45000), "", 0, true);
  model.AddProperty(cp("Вид"), cp("Заметка"), text("две строки"), "", fieldpad::ButtonMultyText, true);
  model.AddProperty(cp("Вид"), cp("Применить"), text(""), "", fieldpad::ButtonButton, true);
  model.AddProperty(cp("Скрытое"), cp("Нет"), Variant::from_i4(1), "", 0, true);
  // The row stays in the model when its category closes; the view then gives it an empty
  // rectangle, which shown() below tests for.
  model.ExpandCategory(cp("Скрытое"), false);
  auto* widget = new fieldpad::Widget(model, nullptr);
  widget->resize(320, 420);
  widget->show();
  QApplication::processEvents();
  const int hidden = model.find("", cp("Нет"));
  const auto shown = [&](int row) { return widget->view().row_rect(row).bottom > widget->view().row_rect(row).top; };
  EXPECT_FALSE(shown(hidden));

  ordel_test::TempFolder dir("fieldpad_widget");
  const std::string written = dir.str() + "widget.png";
  ASSERT_TRUE(widget->grab().save(QString::fromStdString(written), "PNG"));
  std::ifstream want(ordel_test::build_path(FIELDPAD_QT_TEST_DATA) + "/widget.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str()), "") << written;

  // A double click on the collapsed category opens it; on the first closes it.
  const auto bar = [&](int row) {
    // The rectangle is asked for at each call, since opening or closing a category moves the rows
    // below it.
    const plat::UiRect r = widget->view().row_rect(row);
    return QPoint(r.left + 40, r.top + 15);
  };
  QTest::mouseDClick(widget, Qt::LeftButton, {}, bar(model.find_category(cp("Скрытое"))));
  EXPECT_TRUE(shown(hidden));
  // Row 0 is the bar of the first category and row 1 its first property.
  QTest::mouseDClick(widget, Qt::LeftButton, {}, bar(0));
  EXPECT_FALSE(shown(1));
  // The widget's destructor still writes to the model, so it has to run before the local model
  // goes.
  delete widget;
}

// Logs the model's events in UTF-8 and in order: "name=value" for a change, "button name" for a
// button, with "?" for a value that gives no text. The answer to a button is written through the
// reference, as a host would do it.
struct Sink final : fieldpad::IFieldpadEvents {
  std::vector<std::string> heard;
  void PropertyChanged(const std::string&, const std::string& n, const Variant& v) override {
    const auto t = v.to_utf8();
    heard.push_back(plat::cp1251_to_utf8(n) + "=" + (t ? t.value : "?"));
  }
  void ButtonClicked(const std::string&, const std::string& n, short, Variant& v) override {
    heard.push_back("button " + plat::cp1251_to_utf8(n));
    v = text("b.txt");
  }
};

class FieldpadWidgetMouse : public ::testing::Test {
 protected:
  // The tests compare the whole log with what the user did, so adding these rows must raise no
  // event though the sink is already set.
  FieldpadWidgetMouse() {
    app();
    model_.sink = &sink_;
    model_.AddProperty(cp("Общие"), cp("Имя"), text("шкаф"), cp("Название"), 0, true);
    model_.AddProperty(cp("Общие"), cp("Ширина"), Variant::from_r8(600), "", 0, true);
    model_.AddProperty(cp("Общие"), cp("Видимый"), Variant::from_bool(false), "", 0, true);
    model_.AddProperty(cp("Общие"), cp("Файл"), text("a.txt"), "", fieldpad::ButtonOpen, true);
    widget_ = std::make_unique<fieldpad::Widget>(model_, nullptr);
    widget_->resize(300, 260);
    widget_->show();
    QApplication::processEvents();
  }
  int row(const char* caption) const { return model_.find("", cp(caption)); }
  // Points of a row's value cell and of its browse button.
  QPoint value(int r) const {
    const plat::UiRect e = widget_->view().editor_rect(r);
    return {e.left + 20, (e.top + e.bottom) / 2};
  }
  QPoint button(int r) const {
    const plat::UiRect b = widget_->view().button_rect(r);
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
  void click(const QPoint& at) {
    QTest::mouseClick(widget_.get(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  void wheel_down() {
    // One notch towards the user: wheelEvent() makes -120 / 120 = -1 step of it and adds 3 to the
    // scroll bar's value. The event goes straight to the list, even when an editor has the focus.
    QWheelEvent wheel(QPointF(20, 20), widget_->mapToGlobal(QPointF(20, 20)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget_.get(), &wheel);
    QApplication::processEvents();
  }
  // Members are destroyed in reverse order, so the widget goes while the model it refers to still
  // exists.
  fieldpad::Model model_;
  Sink sink_;
  std::unique_ptr<fieldpad::Widget> widget_;
};

TEST_F(FieldpadWidgetMouse, AClickEditsTheRowOverItsValueCell) {
  click(value(row("Ширина")));
  auto* line = qobject_cast<QLineEdit*>(widget_->editor());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(widget_->editor_row(), row("Ширина"));
  EXPECT_TRUE(qrect_inside(widget_->view().editor_rect(row("Ширина")), line->geometry()));
  EXPECT_EQ(line->text().toStdString(), "600.00");
  line->selectAll();
  QTest::keyClicks(line, "750");
  QTest::keyClick(line, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(widget_->editor(), nullptr);

  // Escape drops the typing; the wheel ends an edit and commits it.
  click(value(row("Имя")));
  ASSERT_NE(widget_->editor(), nullptr);
  QTest::keyClicks(widget_->editor(), "x");
  QTest::keyClick(widget_->editor(), Qt::Key_Escape);
  click(value(row("Имя")));
  QTest::keyClicks(widget_->editor(), "y");
  wheel_down();
  EXPECT_EQ(widget_->editor(), nullptr);
  // One event for each committed edit: single keys raise none, and the "x" dropped by Escape has
  // left no trace. The "y" follows the old text because a new edit line has its cursor at the end.
  EXPECT_EQ(sink_.heard, (std::vector<std::string>{"Ширина=750", "Имя=шкафy"}));

  // Leaving the edit for another window commits it too.
  click(value(row("Ширина")));
  // The line opens with "750.00" and the key is added at its end, giving 750.005.
  QTest::keyClicks(widget_->editor(), "5");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(widget_->editor(), &out);
  QApplication::processEvents();
  EXPECT_EQ(widget_->editor(), nullptr);
  EXPECT_EQ(sink_.heard.back(), "Ширина=750.005");
}

TEST_F(FieldpadWidgetMouse, RowsHigherThanTheListScrollByRows) {
  EXPECT_FALSE(widget_->scroll_bar()->isVisible());
  // 76 pixels of list for a bar and four rows: Ширина and the two after it fit.
  widget_->resize(300, 140);
  QApplication::processEvents();
  ASSERT_TRUE(widget_->scroll_bar()->isVisible());
  // Rows count from the category bar: 0 is the bar, 1 Имя, 2 Ширина. With Ширина on top the last
  // three rows fit, so the list need not scroll past 2.
  EXPECT_EQ(widget_->scroll_bar()->maximum(), 2);
  click(value(row("Имя")));
  QTest::keyClicks(widget_->editor(), "y");
  wheel_down();
  EXPECT_EQ(widget_->editor(), nullptr);
  // The notch asks for 0 + 3, which the bar's range cuts to 2.
  EXPECT_EQ(widget_->view().top(), 2);
  const plat::UiRect list = widget_->view().list_rect();
  EXPECT_LE(widget_->view().row_rect(row("Имя")).bottom, list.top);
  EXPECT_EQ(widget_->view().row_rect(row("Ширина")).top, list.top);
  EXPECT_LE(widget_->view().row_rect(row("Файл")).bottom, list.bottom);
  click(value(row("Файл")));
  EXPECT_EQ(widget_->editor_row(), row("Файл"));
  EXPECT_EQ(sink_.heard, std::vector<std::string>{"Имя=шкафy"});
}

TEST_F(FieldpadWidgetMouse, ChecksAndButtonsAnswerAsTheirOwnWindows) {
  // The first click places the check box; a click on it raises only PropertyChanged.
  click(value(row("Видимый")));
  auto* check = qobject_cast<QCheckBox*>(widget_->editor());
  ASSERT_NE(check, nullptr);
  QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
  QApplication::processEvents();
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(check->text(), QString::fromUtf8("Да"));

  // The browse button asks the host, whose value the row takes.
  click(button(row("Файл")));
  // True is -1 in a variant. The "b.txt" written by ButtonClicked comes back as a PropertyChanged
  // after the button's own event.
  EXPECT_EQ(sink_.heard, (std::vector<std::string>{"Видимый=-1", "button Файл", "Файл=b.txt"}));
  EXPECT_EQ(model_.GetValue(cp("Общие"), cp("Файл")).to_utf8().value, "b.txt");
}

TEST_F(FieldpadWidgetMouse, TheDividerDragsBetween16And84) {
  const plat::UiRect r = widget_->view().row_rect(row("Имя"));
  const int divider = r.left + widget_->view().divider(r.right - r.left);
  const int y = (r.top + r.bottom) / 2;
  QTest::mousePress(widget_.get(), Qt::LeftButton, {}, QPoint(divider, y));
  EXPECT_TRUE(widget_->view().dragging());
  EXPECT_EQ(widget_->editor(), nullptr);
  // The pointer goes on to the window's left edge, but the column stops at 16; on the way back it
  // stops at 84, short of the right edge.
  for (int x = divider; x >= 0; x -= 3) QTest::mouseMove(widget_.get(), QPoint(x, y));
  EXPECT_EQ(model_.first_column_width(), 16);
  for (int x = 0; x < 300; x += 3) QTest::mouseMove(widget_.get(), QPoint(x, y));
  EXPECT_EQ(model_.first_column_width(), 84);
  QTest::mouseRelease(widget_.get(), Qt::LeftButton, {}, QPoint(299, y));
  EXPECT_FALSE(widget_->view().dragging());
  // Releasing the button sets no cursor: the shape is still the one given by the last move of the
  // drag.
  EXPECT_EQ(widget_->cursor().shape(), Qt::SizeHorCursor);
}

}  // namespace fieldpad_widget
