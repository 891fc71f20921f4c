// The property list's Qt window, offscreen: three categories, one collapsed,
// every row kind, as expected in the stored picture; a double click on a
// category toggles it.
#include "libs/fieldpad/qt/widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <fstream>
#include <sstream>

#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace fieldpad_widget {

using plat::Variant;

std::string cp(const char* utf8) { return plat::utf8_to_cp1251(utf8); }
Variant text(const char* utf8) { return Variant::from_text(plat::cp1251_to_utf16(cp(utf8))); }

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
  model.AddProperty(cp("Вид"), cp("Дата"), Variant::from_date(45000), "", 0, true);
  model.AddProperty(cp("Вид"), cp("Заметка"), text("две строки"), "", fieldpad::ButtonMultyText, true);
  model.AddProperty(cp("Вид"), cp("Применить"), text(""), "", fieldpad::ButtonButton, true);
  model.AddProperty(cp("Скрытое"), cp("Нет"), Variant::from_i4(1), "", 0, true);
  model.ExpandCategory(cp("Скрытое"), false);
  auto* widget = new fieldpad::Widget(model, nullptr);
  widget->resize(320, 420);
  widget->show();
  QApplication::processEvents();
  const int hidden = model.find("", cp("Нет"));
  EXPECT_TRUE(widget->isRowHidden(hidden));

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
  const int head = model.find_category(cp("Скрытое"));
  emit widget->cellDoubleClicked(head, 0);
  QApplication::processEvents();
  EXPECT_FALSE(widget->isRowHidden(hidden));
  emit widget->cellDoubleClicked(0, 0);
  QApplication::processEvents();
  EXPECT_TRUE(widget->isRowHidden(1));
  delete widget;
}

}  // namespace fieldpad_widget
