// The numeric cell in the user's number conventions: a ',' locale is put in
// for each test and the defaults put back after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/gridkit/gridctrl.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui_headless.h"

namespace gk = gridkit;

namespace {

class NumCell : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::NumberLocale comma;
    comma.decimal = comma.money_decimal = ",";
    comma.group = " ";
    comma.negative_number = 0;  // "(12)"
    plat::set_number_locale(comma);
    plat::headless_ui().reset_record();
  }
  void TearDown() override { plat::set_number_locale(plat::NumberLocale{}); }

  // A grid whose cell (1, 1) is numeric with the style.
  gk::CGridCellNumeric& cell(int style) {
    grid_.SetCellType(1, 1, gk::CGridCell::Class());  // a fresh cell each time
    grid_.SetCellType(1, 1, gk::CGridCellNumeric::Class());
    auto* c = static_cast<gk::CGridCellNumeric*>(grid_.GetCell(1, 1));
    c->SetNumberStyle(style);
    grid_.SetFocusCell(1, 1);
    return *c;
  }
  gk::CGridCtrl grid_{3, 3, 1, 1};
};

constexpr int kInt = gk::CGridCellNumeric::StyleSigned;
constexpr int kReal = gk::CGridCellNumeric::StyleDecimal | gk::CGridCellNumeric::StyleSigned;

TEST_F(NumCell, TextsReadInTheUsersConventions) {
  const struct {
    int style;
    const char* text;
    double value;
    const char* shown;
  } cases[] = {
      {kReal, "12,5", 12.5, "12,5"},   {kInt, "12,5", 125, "125"},      {kInt, "12.5", 12, "12"},
      {kInt, "(12)", -12, "(12)"},     {kReal, "-1234,25", -1234.25, "(1 234,25)"},
      {0, "-7", 7, "7"},                // unsigned: the sign is no part of it
      {gk::CGridCellNumeric::StyleCurrency, "3,456", 3.456, "3,46"},
  };
  for (const auto& c : cases) {
    gk::CGridCellNumeric& n = cell(c.style);
    n.SetText(c.text);
    EXPECT_EQ(n.GetValue(), c.value) << c.text;
    EXPECT_EQ(n.GetText(), c.shown) << c.text;
  }
  // A text that does not read leaves value and text.
  gk::CGridCellNumeric& n = cell(kReal);
  n.SetText("2,5");
  n.SetText("1,2,3");
  EXPECT_EQ(n.GetValue(), 2.5);
  EXPECT_EQ(n.GetText(), "2,5");
  EXPECT_EQ(n.SetNumberStyle(3), -1);
  EXPECT_EQ(n.GetNumberStyle(), kReal);
}

TEST_F(NumCell, ValueSettersAndNullableCells) {
  gk::CGridCellNumeric& real = cell(kReal);
  EXPECT_TRUE(real.SetValue(0.1));
  EXPECT_EQ(real.GetText(), "0,1");
  EXPECT_FALSE(real.IsNullable());
  EXPECT_TRUE(real.GetState() & gk::GVIS_MODIFIED);
  gk::CGridCellNumeric& whole = cell(kInt);
  EXPECT_FALSE(whole.SetValue(0.1));
  EXPECT_EQ(whole.GetValue(), 0.0);

  // A fresh cell is nullable: an empty text is null; after a plain value 0.
  gk::CGridCellNumeric& fresh = cell(kReal);
  fresh.SetText("");
  plat::Variant v;
  fresh.GetValueVariant(v);
  EXPECT_EQ(v.vt(), plat::VT_NULL);
  EXPECT_EQ(fresh.GetText(), "");
  fresh.SetValue(4);
  fresh.SetText("");
  EXPECT_EQ(fresh.GetValue(), 0.0);
  EXPECT_EQ(fresh.GetText(), "0");
  fresh.SetValueVariant(plat::Variant::from_utf8("x"));  // does not convert
  fresh.GetValueVariant(v);
  EXPECT_EQ(v.vt(), plat::VT_NULL);
  fresh.SetValueVariant(plat::Variant::from_i4(3));
  fresh.GetValueVariant(v);
  EXPECT_EQ(v.vt(), plat::VT_R8);
  EXPECT_EQ(fresh.GetValue(), 3.0);
  fresh.SetCommitOnEnter(1);
  EXPECT_EQ(fresh.GetText(), "");
}

TEST_F(NumCell, TheEditorRefusesKeystrokesAndUndoesThem) {
  gk::CGridCellNumeric& n = cell(kInt);
  n.SetValue(-12);
  grid_.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(grid_.GetEditor(), nullptr);
  EXPECT_EQ(grid_.GetEditor()->Text(), "(12)");
  EXPECT_EQ(grid_.GetEditor()->GetSel(), (std::pair<int, int>{0, 4}));
  grid_.GetEditor()->Type("a");  // a letter: a beep, text and selection as they were
  EXPECT_EQ(grid_.GetEditor()->Text(), "(12)");
  EXPECT_EQ(grid_.GetEditor()->GetSel(), (std::pair<int, int>{0, 4}));
  EXPECT_EQ(plat::headless_ui().beeps(), 1);
  grid_.GetEditor()->Key(gk::VK_ESCAPE);  // back without a check
  EXPECT_EQ(n.GetValue(), -12.0);

  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"(12)", "(12)"}, {"((12", "(12"}, {"1(2", "12"}, {"-(12)", "-12"}, {"1-", "1"}};
  for (const auto& c : cases) {
    grid_.OnChar(static_cast<unsigned char>(c.typed[0]));
    ASSERT_NE(grid_.GetEditor(), nullptr) << c.typed;
    grid_.GetEditor()->Type(c.typed + 1);
    EXPECT_EQ(grid_.GetEditor()->Text(), c.kept) << c.typed;
    grid_.GetEditor()->Key(gk::VK_ESCAPE);
  }
  // Silent cells do not beep.
  const int beeps = plat::headless_ui().beeps();
  cell(kInt | gk::CGridCellNumeric::StyleSilent);
  grid_.OnChar('x');
  EXPECT_EQ(plat::headless_ui().beeps(), beeps);
}

TEST_F(NumCell, EnterOnACommitOnEnterCellAsksForTheWrite) {
  gk::CGridCellNumeric& n = cell(kReal);
  n.SetValueVariant(plat::Variant::null());
  n.SetCommitOnEnter(1);
  grid_.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(grid_.GetEditor(), nullptr);
  EXPECT_EQ(grid_.GetEditor()->Text(), "");
  grid_.GetEditor()->Type("2,5");
  grid_.GetEditor()->Key(gk::VK_RETURN);
  EXPECT_TRUE(n.GetCommitRequested());
  EXPECT_EQ(n.GetValue(), 2.5);
  EXPECT_EQ(n.GetText(), "2,5");
}

TEST_F(NumCell, TheEditorIsWidenedToItsTextAndSixBlanks) {
  grid_.SetColumnWidth(1, 10);
  gk::CGridCellNumeric& n = cell(kReal);
  n.SetValue(123456.5);
  grid_.OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(grid_.GetEditor(), nullptr);
  const plat::UiRect r = grid_.GetEditor()->Request().rect;
  int w = 0, h = 0;
  plat::ui().text_size(nullptr, "123456,5      ", &w, &h);
  EXPECT_EQ(r.right - r.left, w);
  grid_.GetEditor()->Key(gk::VK_ESCAPE);
}

}  // namespace

namespace {

// The kit's own styles 4, 5 and 6 write C-locale texts as printf's fixed
// forms do, whatever the value's size or sign.
TEST(KitNumberStyles, TextsAreThoseOfPrintfsFixedForms) {
  gk::CGridCellNumeric n;
  const double values[] = {0.0, -0.0, 0.3, -0.3, 2.7, -2.7, 12.5, 0.125, 0.005, 1.005, -1234567.875, 8.99e15,
                           9.5e15, -1e17, 1e300, 123456789012.345};
  char expected[512];
  for (const double v : values) {
    n.SetStyle(gk::CGridCellNumeric::Integer);
    n.SetNumber(v);
    std::snprintf(expected, sizeof expected, "%.0f", std::trunc(v));
    EXPECT_EQ(n.GetText(), std::string(expected) == "-0" ? "0" : expected) << v;
    n.SetStyle(gk::CGridCellNumeric::Currency);
    n.SetNumber(v);
    std::snprintf(expected, sizeof expected, "%.2f", v);
    EXPECT_EQ(n.GetText(), std::string(expected) == "-0" ? "0" : expected) << v;
    n.SetStyle(gk::CGridCellNumeric::Real);
    n.SetDecimals(3);
    n.SetNumber(v);
    std::snprintf(expected, sizeof expected, "%.3f", v);
    EXPECT_EQ(n.GetText(), expected) << v;
  }
}

// A nullable cell in the kit's own styles answers the number its text or
// value gave, and nothing once a text that is no number replaces it.
TEST(KitNumberStyles, ANullableCellAnswersTheNumberItShows) {
  gk::CGridCellNumeric n;
  n.SetStyle(gk::CGridCellNumeric::Real);
  ASSERT_TRUE(n.IsNullable());
  n.SetText("12.5");
  EXPECT_EQ(n.GetValue(), 12.5);
  plat::Variant v;
  n.GetValueVariant(v);
  ASSERT_EQ(v.vt(), plat::VT_R8);
  EXPECT_EQ(v.real(), 12.5);
  n.SetNumber(-3);
  EXPECT_EQ(n.GetValue(), -3.0);
  n.SetText("abc");
  n.GetValueVariant(v);
  EXPECT_EQ(v.vt(), plat::VT_NULL);
  EXPECT_EQ(n.GetValue(), 0.0);
}

}  // namespace
