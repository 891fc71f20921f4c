// The list's layout, mouse and drawing headless.
#include "libs/fieldpad/list_view.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/com/safearray.h"
#include "platform/text/codepage.h"
#include "platform/ui/png_write.h"
#include "platform/ui/raster.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace fieldpad_list {

using plat::Variant;

// Exercises the list by pixel positions, without a window. The fixture ties a model, a view on it
// and a recording sink together: mouse calls go to the view, which changes the model, and the
// model reports to the sink. Positions are worked out from the view's own rectangles at the time
// of the click, so they hold after rows move. The last tests draw into a raster surface and look
// at its pixels, or compare the whole picture with a stored one. Literals are UTF-8 and pass
// through cp on their way into the model.
std::string cp(const char* utf8) { return plat::utf8_to_cp1251(utf8); }
Variant text(const char* utf8) { return Variant::from_text(plat::cp1251_to_utf16(cp(utf8))); }

struct Sink final : fieldpad::IFieldpadEvents {
  std::vector<std::string> heard;
  void PropertyChanged(const std::string&, const std::string& n, const Variant& v) override {
    const auto t = v.to_utf8();
    // The name goes back to UTF-8 so that it can be compared with the literals in the tests.
    heard.push_back(plat::cp1251_to_utf8(n) + "=" + (t ? t.value : "?"));
  }
  void ButtonClicked(const std::string&, const std::string&, short, Variant&) override {}
};

class FieldpadList : public ::testing::Test {
 protected:
  FieldpadList() : view_(model_) {
    model_.sink = &sink_;
    model_.AddProperty(cp("Общие"), cp("Имя"), text("шкаф"), cp("Название изделия"), 0, true);
    model_.AddProperty(cp("Общие"), cp("Ширина"), Variant::from_r8(600), "", 0, true);
    view_.resize(300, 260);
  }
  // The centre of a row's value cell and of its caption.
  int row_y(int row) const {
    const plat::UiRect r = view_.row_rect(row);
    return (r.top + r.bottom) / 2;
  }
  int divider_x() const {
    const plat::UiRect l = view_.list_rect();
    // The divider's position is measured from the list's left edge, so that edge is added to get a
    // view coordinate.
    return l.left + view_.divider(l.right - l.left);
  }
  ordel_test::HeadlessBoxes boxes_;
  // Declared before the view, which is built on it, so the model is made first and destroyed last.
  fieldpad::Model model_;
  fieldpad::ListView view_;
  Sink sink_;
};

TEST_F(FieldpadList, TheDividerDragsBetween16And84AndOpensNoEditor) {
  const int name = model_.find("", cp("Имя"));
  EXPECT_EQ(view_.cursor_at(divider_x(), row_y(name)), fieldpad::ListCursor::size_we);
  // The point lies on the row as well as on the divider; the divider wins, so a drag begins and no
  // editor opens.
  view_.mouse_down(divider_x(), row_y(name));
  EXPECT_TRUE(view_.dragging());
  EXPECT_EQ(view_.editing(), -1);
  // The pointer goes all the way to the edge, but the share stops at 16. A drag has narrower
  // limits than SetFirstColumnWidth, which allows 15 to 85.
  for (int x = divider_x(); x >= 0; --x) view_.mouse_move(x, 0);
  EXPECT_EQ(model_.first_column_width(), 16);
  for (int x = 0; x < 300; ++x) view_.mouse_move(x, 0);
  EXPECT_EQ(model_.first_column_width(), 84);
  view_.mouse_up();
  // With the button up a move no longer drags, so the share stays at 84.
  view_.mouse_move(100, 0);
  EXPECT_EQ(model_.first_column_width(), 84);
}

TEST_F(FieldpadList, ClicksEditAndTheWheelCommits) {
  const int width = model_.find("", cp("Ширина"));
  // 40 pixels right of the divider is inside the value cell, which opens the editor.
  view_.mouse_down(divider_x() + 40, row_y(width));
  EXPECT_EQ(view_.editing(), width);
  // This row was added with an empty description, unlike "Имя" below.
  EXPECT_EQ(view_.description(), "");
  // Typing alone raises no event; the wheel closes the editor and commits, which gives the single
  // event checked below.
  model_.user_type(width, "750");
  view_.wheel();
  EXPECT_EQ(view_.editing(), -1);
  EXPECT_EQ(sink_.heard, std::vector<std::string>{"Ширина=750"});
  view_.mouse_down(divider_x() + 40, row_y(model_.find("", cp("Имя"))));
  EXPECT_EQ(view_.description(), cp("Название изделия"));

  // A category: a click beside the expand box does nothing, a double click
  // there or a click on the box toggles it; its rows then measure 0.
  const int head = model_.find_category(cp("Общие"));
  const plat::UiRect bar = view_.row_rect(head);
  view_.mouse_down(bar.left + 40, bar.top + 15);
  EXPECT_GT(view_.row_rect(width).bottom - view_.row_rect(width).top, 0);
  view_.double_click(bar.left + 40, bar.top + 15);
  EXPECT_EQ(view_.row_rect(width).bottom - view_.row_rect(width).top, 0);
  // The expand box sits near the right end of the bar, and one click on it opens the category
  // again.
  view_.mouse_down(bar.right - 12, bar.top + 14);
  EXPECT_EQ(view_.row_rect(width).bottom - view_.row_rect(width).top, 20);
}

// A host that removes the first row when a property changes.
struct Remover final : fieldpad::IFieldpadEvents {
  fieldpad::Model* model = nullptr;
  std::vector<std::string> heard;
  void PropertyChanged(const std::string&, const std::string& n, const Variant&) override {
    heard.push_back(plat::cp1251_to_utf8(n));
    // The row is removed while the view is still inside the commit that raised this event, so row
    // indexes change under it.
    model->DelProperty(cp("Общие"), cp("Имя"));
  }
  void ButtonClicked(const std::string&, const std::string&, short, Variant&) override {}
};

TEST_F(FieldpadList, TheEditFollowsItsRowWhenTheHostChangesTheRows) {
  model_.AddProperty(cp("Общие"), cp("Глубина"), Variant::from_r8(400), "", 0, true);
  Remover host;
  host.model = &model_;
  model_.sink = &host;
  const int depth = model_.find("", cp("Глубина"));
  // Kept from before the removal on purpose. With a 25 high category and 20 high rows this centre
  // is 25 + 20 + 20 + 10 = 75 below the first row's top; after the removal the rows end at 65.
  const int y = row_y(depth);
  view_.mouse_down(divider_x() + 40, y);
  ASSERT_EQ(view_.editing(), depth);
  model_.user_type(depth, "450");
  // The click commits, the host removes a row above: the point now lies below the rows.
  view_.mouse_down(divider_x() + 40, y);
  EXPECT_EQ(host.heard, std::vector<std::string>{"Глубина"});
  EXPECT_EQ(view_.editing(), -1);

  // The row has moved up, so its index and position are looked up afresh.
  view_.mouse_down(divider_x() + 40, row_y(model_.find("", cp("Глубина"))));
  const int row = view_.editing();
  ASSERT_GE(row, 0);
  // Without a sink the model raises nothing, so the host removes no more rows during the next
  // steps.
  model_.sink = nullptr;
  model_.AddProperty(cp("Вид"), cp("Цвет"), Variant::from_i4(1), "", 0, true);
  // "Глубина" moves from index 2 to 1, and the open editor's index must move with it.
  model_.DelProperty(cp("Общие"), cp("Ширина"));
  EXPECT_EQ(view_.editing(), model_.find("", cp("Глубина")));
}

TEST_F(FieldpadList, TheFrameFollowsBorderStyleAndThePaneTheProperty) {
  plat::RasterSurface surface(300, 260, 0x00123456);
  std::vector<std::uint32_t> px;
  const std::pair<short, bool> cases[] = {{4, true}, {7, false}, {0, false}, {2, true}};
  for (const auto& [style, framed] : cases) {
    model_.border_style = style;
    view_.draw(surface);
    ASSERT_TRUE(surface.read_pixels(px));
    // A corner pixel that is still white means no frame was drawn there.
    EXPECT_EQ(px[0] != 0x00FFFFFFu, framed) << style;
  }
  // 260 less a 2 pixel edge and the 60 of the description pane gives 198; with the pane off the
  // list reaches 258.
  EXPECT_EQ(view_.list_rect().bottom, 260 - 2 - 60);
  model_.show_description = false;
  EXPECT_EQ(view_.list_rect().bottom, 258);
  EXPECT_EQ(view_.list_rect().left, 2);
}

// Three categories, one collapsed, and every row kind.
TEST_F(FieldpadList, EveryRowKindDrawsAsExpected) {
  plat::SAFEARRAY* array = plat::SafeArrayCreateVector(plat::VT_VARIANT, 0, 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    const Variant item = text(i == 0 ? "ДСП" : "МДФ");
    plat::SafeArrayPutElement(array, &i, &item);
  }
  // Button type 1 on a list chooses its second entry, "МДФ".
  model_.AddProperty(cp("Общие"), cp("Материал"), Variant::from_array(array), "", 1, true);
  model_.AddProperty(cp("Общие"), cp("Файл"), text("a.txt"), "", fieldpad::ButtonOpen, false);
  model_.AddProperty(cp("Вид"), cp("Видимый"), Variant::from_bool(true), "", 0, true);
  model_.AddProperty(cp("Вид"), cp("Цвет"), Variant::from_i4(0x0000FF), "", fieldpad::ButtonColor, true);
  model_.AddProperty(cp("Вид"), cp("Дата"), Variant::from_date(45000), "", 0, true);
  model_.AddProperty(cp("Вид"), cp("Заметка"), text("две строки"), "", fieldpad::ButtonMultyText, true);
  model_.AddProperty(cp("Вид"), cp("Применить"), text(""), "", fieldpad::ButtonButton, true);
  model_.AddProperty(cp("Вид"), cp("Рисунок"), text(""), "", fieldpad::ButtonPicture, true);
  model_.AddProperty(cp("Скрытое"), cp("Нет"), Variant::from_i4(1), "", 0, true);
  model_.ExpandCategory(cp("Скрытое"), false);
  // Three category bars of 25 and ten open rows counted at 20 make 275, more than the list gets at
  // the fixture's height of 260. The surface must have the same size as the view.
  view_.resize(300, 400);
  plat::RasterSurface surface(300, 400, 0);
  view_.draw(surface);
  ordel_test::TempFolder dir("fieldpad_list");
  const std::string written = dir.str() + "list.png";
  ASSERT_TRUE(plat::write_png(written, surface));
  // Both files are read in binary mode so the PNG bytes reach the comparison unchanged.
  std::ifstream want(ordel_test::build_path(FIELDPAD_TEST_DATA) + "/list.png", std::ios::binary);
  std::ifstream got(written, std::ios::binary);
  std::stringstream a, b;
  a << want.rdbuf();
  b << got.rdbuf();
  EXPECT_EQ(ordel_test::picture_mismatch(a.str(), b.str(), 0.0, 0), "") << written;
}

}  // namespace fieldpad_list
