// The setvar statement: reading its fields from the command text, the dialog
// it builds over the record dialog's rows, and what the user's steps leave in
// the variables and the output variable.
#include <fstream>
#include <string>
#include <vector>

#include "commands/service.h"
#include "core/msg/tmpl_lookup.h"
#include "macro/setvar.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/recdlg.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;
using macro_test::said;
using Step = plat::HeadlessUi::DialogStep;

class SetvarTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    commands_set_handlers();  // setvar among them
    tmpl_language_finder_install();  // the warning box's template
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().set_journal_sink(nullptr);
    setvar_kit = SETVAR_KIT{};
    MacroTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  // Runs the lines through the command loop; the first result goes to r.
  static void run(std::vector<std::string> lines) {
    lines.insert(lines.begin(), "setname r");
    Feed feed{};
    macro_test::g_feed = lines;
    mac_cmd_loop();
  }
  static double number(const char* name) {
    double x = 0;
    return mac_get_number(mac_lookup_var(name, 1, 0), &x) ? x : -999;
  }
  static std::string text(const char* name) {
    char s[256] = "";
    return mac_get_string_arg(mac_lookup_var(name, 1, 0), s) ? s : "<none>";
  }
  static const plat::HeadlessUi::ShownDialog& dialog() { return ui().dialogs().back(); }
  static plat::HeadlessUi::WindowState& control(int id) {
    return ui().window(ui().dialog_item(dialog().handle, id));
  }
  static Step set(int id, const std::string& t) { return {Step::SetText, id, 0, t}; }
  static Step press(int id) { return {Step::Press, id, 0, ""}; }
  static Step check(int id, int state) { return {Step::Check, id, state, ""}; }
  static Step select(int id, int item) { return {Step::Select, id, item, ""}; }
  static Step key(Step::Kind kind) { return {kind, 0, 0, ""}; }
};

// Without answers the dialog confirms its defaults: the variables keep what
// they received when the fields were read, logical fields are written.
TEST_F(SetvarTest, WithoutAnswersTheDefaultsAreConfirmed) {
  run({"name=\"old\"",
       "setvar \"Анкета\" \"\" \"Первая строка\" \"Вторая\" center done string \"Имя\" name "
       "real default 2.5 \"Сколько\" n logical default 7 \"Да\" ok button \"--\" sep;"});
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(number("r"), 1);
  EXPECT_EQ(text("name"), "");
  EXPECT_EQ(number("n"), 2.5);
  EXPECT_EQ(number("ok"), 1);
  EXPECT_EQ(text("sep"), "");

  ASSERT_EQ(ui().dialogs().size(), 1u);
  EXPECT_EQ(dialog().caption, "Анкета");
  EXPECT_EQ(control(495).text, "Первая строка\r\nВторая");
  EXPECT_EQ(control(495).style & plat::UI_ALIGN_CENTER, plat::UI_ALIGN_CENTER);
  EXPECT_EQ(control(501).text, "Имя");
  EXPECT_EQ(control(500).kind, plat::UiControlClass::Edit);
  EXPECT_EQ(control(503).text, "Сколько");
  EXPECT_EQ(control(502).text, "2.5");
  EXPECT_EQ(control(504).kind, plat::UiControlClass::CheckBox);
  EXPECT_EQ(control(504).check, 1);
  EXPECT_EQ(control(506).kind, plat::UiControlClass::EtchedLine);
  EXPECT_EQ(control(SETVAR_ID_OK).text, txt_load(17201));
  EXPECT_EQ(control(SETVAR_ID_CANCEL).text, txt_load(17001));
  EXPECT_EQ(ui().dialog_item(dialog().handle, SETVAR_ID_SCROLL), nullptr);
  EXPECT_EQ(recdlg.list.count, 0);  // the entries went with the dialog
}

TEST_F(SetvarTest, WidthsOutsideOneTo120AreAskedAgain) {
  run({"setvar \"\" \"\" done real size 0", "121", "7 \"N\" n;"});
  const std::string refused = said(13238, "(1-120)");
  EXPECT_EQ(shown(), (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(number("r"), 1);
  EXPECT_EQ(number("n"), 0);
}

TEST_F(SetvarTest, EditedFieldsAreStoredOnConfirmAndUneditedOnesKeepTheirDefaults) {
  ui().push_dialog_steps({set(500, "Пётр"), set(502, "2*3"), check(504, 2), press(SETVAR_ID_OK)});
  run({"setvar \"\" \"\" done string default \"Иван\" \"Имя\" name real default 1 \"A\" a "
       "logical default 1 \"L\" l real default 4 \"B\" b;"});
  EXPECT_EQ(number("r"), 1);
  EXPECT_EQ(text("name"), "Пётр");
  EXPECT_EQ(number("a"), 6);
  EXPECT_EQ(number("l"), 0);  // undecided counts as clear
  EXPECT_EQ(number("b"), 4);
}

// A number that is not one keeps the dialog open with the focus on it.
TEST_F(SetvarTest, ANonNumberInANumberFieldKeepsTheDialogOpen) {
  ui().push_dialog_steps({set(500, "1+"), set(502, "5"), press(SETVAR_ID_OK), press(SETVAR_ID_OK)});
  ui().push_dialog_steps({set(500, "nosuch"), press(SETVAR_ID_OK), set(500, "8"), press(SETVAR_ID_OK)});
  // The warning box is a dialog too: its answers (the default, save; at Esc
  // and at the close box) come first, so that it takes no dialog's steps.
  ui().push_button_choices({0, 0});
  run({"setvar \"\" \"\" done real \"A\" a real \"B\" b;", "setvar \"\" \"\" done real \"C\" c;"});
  EXPECT_FALSE(shown().empty());  // the evaluator said why
  ASSERT_EQ(ui().dialogs().size(), 2u);
  // The first never confirmed: two presses, the focus back on the bad field
  // each time; the automatic Enter moved it on, Esc asked and the default
  // answer tried to save once more.
  EXPECT_EQ(ui().dialogs()[0].result, plat::DIALOG_NOT_SHOWN);
  EXPECT_EQ(number("a"), 0);
  EXPECT_EQ(number("b"), 0);
  EXPECT_EQ(ui().dialogs()[1].result, 1);
  EXPECT_EQ(number("c"), 8);
}

TEST_F(SetvarTest, EscAsksOnlyAfterAChange) {
  ui().push_dialog_steps({key(Step::Esc)});
  ui().push_dialog_steps({set(500, "x"), key(Step::Esc)});
  ui().push_dialog_steps({set(500, "y"), key(Step::Esc), key(Step::Esc)});
  ui().push_button_choices({1, plat::BOX_NOT_SHOWN, 0});
  std::vector<std::string> boxes;
  ui().set_journal_sink([&boxes](const std::string& line) {
    if (line.rfind(txt_load(15680), 0) == 0) boxes.push_back(line);
  });
  run({"setvar \"\" \"\" done string \"S\" s;", "setname b", "setvar \"\" \"\" done string \"S\" s;",
       "setname c", "setvar \"\" \"\" done string \"S\" s;"});
  EXPECT_EQ(number("r"), 0);  // no change: closed without a question
  EXPECT_EQ(number("b"), 0);  // answered no
  EXPECT_EQ(number("c"), 1);  // cancelled the question, then yes
  EXPECT_EQ(text("s"), "y");
  ASSERT_EQ(boxes.size(), 3u);  // the warning box asked three times
  EXPECT_NE(boxes[0].find(txt_load(16202)), std::string::npos);
}

TEST_F(SetvarTest, CancelLeavesTheDefaults) {
  ui().push_dialog_steps({set(500, "9"), check(502, 0), press(SETVAR_ID_CANCEL)});
  run({"n=5", "l=5", "setvar \"\" \"\" done real default 3 \"N\" n logical default 1 \"L\" l;"});
  EXPECT_EQ(number("r"), 0);
  EXPECT_EQ(number("n"), 3);
  EXPECT_EQ(number("l"), 1);
}

TEST_F(SetvarTest, ValueListsOfferTheirValuesWithTheCurrentOneSelected) {
  ui().push_dialog_steps({select(502, 0), select(500, 2), press(SETVAR_ID_OK)});
  run({"setvar \"\" \"\" done string list \"a\" current \"b\" \"c\" done \"S\" s "
       "real listonly 0.25 current 2 3 done \"N\" n;"});
  EXPECT_EQ(control(500).kind, plat::UiControlClass::Combo);
  EXPECT_EQ(control(500).style & plat::UI_DROP_LIST, 0u);
  EXPECT_EQ(control(502).style & plat::UI_DROP_LIST, plat::UI_DROP_LIST);
  ASSERT_EQ(control(502).items.size(), 3u);
  EXPECT_EQ(control(502).items[0].first, "0.25");
  EXPECT_EQ(number("r"), 1);
  EXPECT_EQ(text("s"), "c");
  EXPECT_EQ(number("n"), 0.25);  // the entry's own value
}

TEST_F(SetvarTest, AListThatStaysEmptyIsAPlainField) {
  run({"setvar \"\" \"\" done real list done default 4 \"N\" n;"});
  EXPECT_EQ(control(500).kind, plat::UiControlClass::Edit);
  EXPECT_EQ(number("n"), 4);
}

// More fields than the screen holds: a scroll bar; scrolling to the bottom
// shows the last field in the last row; a field getting the focus comes into sight.
TEST_F(SetvarTest, ManyFieldsScroll) {
  const int fields = 40;
  int h = 0, w = 0;
  ui().text_size(ui().dialog_font(), "9", &w, &h);
  const int visible = setvar_visible_rows(ui().display_caps().height, h, 0, fields);
  ASSERT_LT(visible, fields);
  ui().push_dialog_steps({{Step::Scroll, SETVAR_ID_SCROLL, 1000, ""}, press(SETVAR_ID_OK)});
  ui().push_dialog_steps({set(SETVAR_ID_FIRST + 2 * (fields - 1), "1"), press(SETVAR_ID_OK)});
  std::vector<std::string> lines{"setvar \"\" \"\" done"};
  for (int i = 0; i < fields; ++i) lines.push_back("real \"F" + std::to_string(i) + "\" f" + std::to_string(i));
  lines.push_back("done");
  const std::vector<std::string> once = lines;
  lines.insert(lines.end(), once.begin(), once.end());
  run(lines);

  for (const auto& shown_dialog : ui().dialogs()) {
    const auto y = [&](int i) {
      return ui().window_rect(ui().dialog_item(shown_dialog.handle, SETVAR_ID_FIRST + 2 * i)).top;
    };
    ASSERT_NE(ui().dialog_item(shown_dialog.handle, SETVAR_ID_SCROLL), nullptr);
    EXPECT_EQ(ui().scroll_pos(ui().dialog_item(shown_dialog.handle, SETVAR_ID_SCROLL)), fields - visible);
    EXPECT_LT(y(0), 0);
    EXPECT_LT(y(fields - visible - 1), 0);
    EXPECT_GT(y(fields - visible), 0);
    EXPECT_EQ(y(fields - 1) - y(fields - visible), (visible - 1) * (h + 12));
  }
  EXPECT_EQ(number("f39"), 1);
  EXPECT_EQ(ui().window(ui().dialog_item(dialog().handle, SETVAR_ID_KIND)).text, "Вещественный");
}

// A picture file that is there gets its box beside the fields, which then
// show as many rows as fit beside it; a missing one gets none.
TEST_F(SetvarTest, APictureThatExistsGetsItsBox) {
  ordel_test::TempFolder folder{"setvar_picture"};
  const std::string picture = folder.str() + "p.bmp";
  std::ofstream(picture) << "BM";
  std::string fields;
  for (int i = 0; i < 12; ++i) fields += " logical \"L\" l" + std::to_string(i);
  run({"setvar \"\" \"" + picture + "\" done" + fields + ";", "setvar \"\" \"" + folder.str() + "none.bmp\" done" + fields + ";"});
  ASSERT_EQ(ui().dialogs().size(), 2u);
  const auto box = [](int n, int id) { return ui().dialog_item(ui().dialogs()[static_cast<std::size_t>(n)].handle, id); };
  ASSERT_NE(box(0, SETVAR_ID_PICTURE), nullptr);
  EXPECT_NE(box(0, SETVAR_ID_SCROLL), nullptr);
  EXPECT_EQ(recdlg.picture[0], '\0');  // released with the dialog
  EXPECT_EQ(box(1, SETVAR_ID_PICTURE), nullptr);
  EXPECT_EQ(box(1, SETVAR_ID_SCROLL), nullptr);
  const plat::UiRect r = ui().window_rect(box(0, SETVAR_ID_PICTURE));
  EXPECT_EQ(r.right - r.left, 260);
  EXPECT_EQ(r.bottom - r.top, 260);
}

TEST_F(SetvarTest, AtLeastOneRowShowsHoweverSmallTheScreen) {
  struct Case {
    int screen, text_height, picture, fields, rows;
  } const cases[] = {
      {1080, 16, 0, 100, 28},  // 1080 / 28 - 10
      {1080, 16, 0, 3, 3},     // no more rows than fields
      {1080, 16, 1, 100, 8},   // beside the picture: (242 - 16) / 28
      {300, 16, 0, 5, 1},      // 300 / 28 - 10 < 1
      {0, 0, 0, 5, 1},
      {1080, 240, 1, 5, 1},    // a text taller than the picture
      {1080, 16, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setvar_visible_rows(c.screen, c.text_height, c.picture, c.fields), c.rows)
        << c.screen << " " << c.text_height << " " << c.picture << " " << c.fields;
}

TEST_F(SetvarTest, AnUnansweredPromptEndsTheStatementWithoutADialog) {
  run({"setvar \"\" \"\" done real \"N\" 1+;"});
  EXPECT_TRUE(ui().dialogs().empty());
  EXPECT_EQ(recdlg.list.count, 0);
}

TEST_F(SetvarTest, WithoutTheDialogKitTheStatementIsNotAvailable) {
  setvar_kit = SETVAR_KIT{};
  run({"setvar \"\" \"\" done;"});
  EXPECT_EQ(shown().front(), said(5367, "setvar"));
  EXPECT_TRUE(ui().dialogs().empty());
}

}  // namespace
