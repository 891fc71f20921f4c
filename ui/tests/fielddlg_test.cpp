// The dialog made from field records, played by answer scripts: what it
// writes back, when it asks, how its rows scroll, and the rebuilding of the
// dynamic fields after a pick.
#include "ui/dialogs/fielddlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tmpl_more.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/textext.h"

namespace {

FIELDDLG_ITEM fd_item(const char* label, std::uint8_t kind, std::uint32_t flags, void* result) {
  FIELDDLG_ITEM it{};
  std::snprintf(it.label, sizeof it.label, "%s", label);
  it.kind = kind, it.flags = flags, it.result = result;
  return it;
}

// What a test looks at while the dialog runs: called from the change
// callback of the probe field (the last one), picked by "select <id> 1".
std::function<void(plat::TmplDialog&)> g_probe;
void probe_change(FIELDDLG_ITEM*, int) {
  if (plat::TmplDialog* d = fielddlg_running()) g_probe(*d);
}

class FieldDlgTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    g_probe = [](plat::TmplDialog&) {};
  }
  void TearDown() override {
    g_probe = nullptr;
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  // A text field with a list whose pick runs the probe.
  void add_probe(std::vector<FIELDDLG_ITEM>& items) {
    FIELDDLG_ITEM it = fd_item("probe", FIELDDLG_TEXT, FIELDDLG_NOTIFY | FIELDDLG_DYNAMIC, probe_result_);
    it.values = probe_values_;
    items.push_back(it);
  }
  static int run(std::vector<FIELDDLG_ITEM>& items, FieldDlgChange change = nullptr, const char* picture = "",
                 const char* const* description = nullptr) {
    return recdlg_run(nullptr, "Поля", picture, 0, description, items.data(), int(items.size()), change, nullptr);
  }
  char probe_result_[300] = "";
  const char* probe_list_[3] = {"a", "b", nullptr};
  const void* const* probe_values_ = reinterpret_cast<const void* const*>(probe_list_);
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(FieldDlgTest, NoFieldToShowGivesTwoAndShowsNothing) {
  double x = 5;
  std::vector<FIELDDLG_ITEM> items{fd_item("a", FIELDDLG_NUMBER, FIELDDLG_HIDDEN, &x),
                                   fd_item("b", FIELDDLG_CHECK, FIELDDLG_HIDDEN, &x)};
  script("dialog\npress 1202\n");
  EXPECT_EQ(run(items), 2);
  EXPECT_EQ(x, 5);
  // The steps were left for the next dialog.
  std::vector<FIELDDLG_ITEM> one{fd_item("a", FIELDDLG_NUMBER, 0, &x)};
  EXPECT_EQ(run(one), 0);
}

// Numbers are expressions: shown as their value when the field is left and
// written on OK; one that does not evaluate keeps the dialog open on it.
TEST_F(FieldDlgTest, NumbersAreExpressions) {
  double x = 1, y = 1;
  char text[300] = "old";
  std::vector<FIELDDLG_ITEM> items{fd_item("x", FIELDDLG_NUMBER, 0, &x), fd_item("t", FIELDDLG_TEXT, 0, text),
                                   fd_item("y", FIELDDLG_NUMBER, 0, &y)};
  add_probe(items);
  std::string shown;
  g_probe = [&](plat::TmplDialog& d) { shown = d.text(fielddlg_value_id(0)); };
  script("dialog\nset 500 2*3\nfocus 504\nselect 512 1\npress 1201\n");
  EXPECT_EQ(run(items, &probe_change), 1);
  EXPECT_EQ(shown, "6");
  EXPECT_EQ(x, 6.0);
  EXPECT_EQ(y, 1.0);                 // not touched: kept
  EXPECT_STREQ(text, "old");

  script("dialog\nset 508 2*\npress 1201\nset 508 7\npress 1201\n");
  EXPECT_EQ(run(items, &probe_change), 1);
  EXPECT_EQ(y, 7.0);
}

TEST_F(FieldDlgTest, UndefinedFieldsStartEmptyAndSetTheResultFlag) {
  char text[300] = "keep";
  double box = 7, number = 8;
  const char* list[] = {"one", "two", nullptr};
  std::vector<FIELDDLG_ITEM> items{fd_item("t", FIELDDLG_TEXT, FIELDDLG_UNDEFINED, text),
                                   fd_item("c", FIELDDLG_CHECK, FIELDDLG_UNDEFINED, &box),
                                   fd_item("n", FIELDDLG_NUMBER, FIELDDLG_UNDEFINED, &number)};
  items[0].values = reinterpret_cast<const void* const*>(list);
  items[0].default_position = 2;  // no pick-only list with 0x100
  add_probe(items);
  std::string start_text;
  int start_selection = 0, start_check = 0;
  g_probe = [&](plat::TmplDialog& d) {
    start_text = d.text(500);
    start_selection = d.list_selection(500);
    start_check = d.check(504);
  };
  script("dialog\nselect 512 1\npress 1201\n");
  EXPECT_EQ(run(items, &probe_change), 1);
  EXPECT_EQ(start_text, "");
  EXPECT_EQ(start_selection, -1);
  EXPECT_EQ(start_check, 2);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(box, 0.0);  // an undecided box writes 0
  EXPECT_EQ(number, 8.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[std::size_t(i)].result_flags, FIELDDLG_UNDEFINED) << i;

  // Given values clear the flags again.
  script("dialog\nselect 500 0\ncheck 504 1\nset 508 3\npress 1201\n");
  EXPECT_EQ(run(items), 1);
  EXPECT_STREQ(text, "one");
  EXPECT_EQ(box, 1.0);
  EXPECT_EQ(number, 3.0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[std::size_t(i)].result_flags, 0u) << i;
}

// Enter on a field moves on (after the last to the first); only Enter on OK
// confirms, and Enter on Cancel cancels.
TEST_F(FieldDlgTest, EnterMovesOnAndConfirmsOnlyOnOk) {
  char a[300] = "", b[300] = "";
  std::vector<FIELDDLG_ITEM> items{fd_item("a", FIELDDLG_TEXT, 0, a), fd_item("b", FIELDDLG_TEXT, 0, b)};
  script("dialog\nset 500 x\nkey 500 Enter\nkey 504 Enter\nkey 500 Enter\npress 1202\n");
  EXPECT_EQ(run(items), 0);
  EXPECT_STREQ(a, "");
  script("dialog\nset 500 x\nkey 1202 Enter\n");
  EXPECT_EQ(run(items), 0);
  script("dialog\nset 504 y\nkey 1201 Enter\n");
  EXPECT_EQ(run(items), 1);
  EXPECT_STREQ(b, "y");
  EXPECT_STREQ(a, "");
}

TEST_F(FieldDlgTest, EscAsksOnlyAfterAChange) {
  char a[300] = "";
  std::vector<FIELDDLG_ITEM> items{fd_item("a", FIELDDLG_TEXT, 0, a)};
  // Unchanged: no question, so the next "dialog" is the next run's.
  script("dialog\nesc\ndialog\nset 500 z\npress 1201\n");
  EXPECT_EQ(run(items), 0);
  EXPECT_EQ(run(items), 1);
  EXPECT_STREQ(a, "z");
  // Changed: the warning box asks; its default stores.
  script("dialog\nset 500 w\nesc\n");
  EXPECT_EQ(run(items), 1);
  EXPECT_STREQ(a, "w");
}

TEST_F(FieldDlgTest, TheSideCheckBoxSwitchesTheValue) {
  char a[300] = "";
  std::vector<FIELDDLG_ITEM> items{fd_item("a", FIELDDLG_TEXT, FIELDDLG_SIDE_CHECK, a)};
  std::string journal;
  boxes_.ui().set_journal_sink([&](const std::string& line) { journal += line + "\n"; });
  script("dialog\nset 500 off\ncheck 502 1\nset 500 on\npress 1201\n");
  EXPECT_EQ(run(items), 1);
  EXPECT_STREQ(a, "on");
  EXPECT_EQ(items[0].side_check, 1);
  boxes_.ui().set_journal_sink(nullptr);
  EXPECT_NE(journal.find("step refused (control 500)"), std::string::npos);  // disabled while unticked
}

// Lists: a default position makes a pick-only list; a default value not in
// the list is added to it.
TEST_F(FieldDlgTest, ListsOfferTheirValues) {
  const double v1 = 1.5, v2 = 2.5, other = 9;
  const void* numbers[] = {&v1, &v2, nullptr};
  const char* texts[] = {"дуб", "бук", nullptr};
  double n = 0;
  char t[300] = "";
  std::vector<FIELDDLG_ITEM> items{fd_item("n", FIELDDLG_NUMBER, 0, &n), fd_item("t", FIELDDLG_TEXT, 0, t)};
  items[0].values = numbers;
  items[0].default_value = &other;
  items[1].values = reinterpret_cast<const void* const*>(texts);
  items[1].default_position = 1;
  add_probe(items);
  std::vector<std::string> offered;
  std::string shown;
  g_probe = [&](plat::TmplDialog& d) {
    for (int k = 0; k < d.list_count(500); ++k) offered.push_back(d.list_text(500, k));
    shown = d.text(500);
  };
  script("dialog\nselect 508 1\nselect 504 1\npress 1201\n");
  EXPECT_EQ(run(items, &probe_change), 1);
  EXPECT_EQ(offered, (std::vector<std::string>{"1.5", "2.5", "9"}));
  EXPECT_EQ(shown, "9");
  EXPECT_EQ(n, 0);  // not changed: kept
  EXPECT_STREQ(t, "бук");
}

// A pick on a field that notifies: the callback changes another record and
// that dynamic field is rebuilt from it.
const char* const g_kinds_a[] = {"a1", "a2", nullptr};
const char* const g_kinds_b[] = {"b1", "b2", "b3", nullptr};
void switch_kinds(FIELDDLG_ITEM* items, int index) {
  EXPECT_EQ(index, 0);
  EXPECT_EQ(*static_cast<double*>(items[0].result), 2.0);  // stored before the call
  items[1].values = reinterpret_cast<const void* const*>(g_kinds_b);
  items[1].default_position = 3;
}

TEST_F(FieldDlgTest, DynamicFieldsAreRebuiltAfterAPick) {
  const double one = 1, two = 2;
  const void* numbers[] = {&one, &two, nullptr};
  double n = 0;
  char kind[300] = "";
  std::vector<FIELDDLG_ITEM> items{fd_item("n", FIELDDLG_NUMBER, FIELDDLG_NOTIFY, &n),
                                   fd_item("k", FIELDDLG_TEXT, FIELDDLG_DYNAMIC, kind)};
  items[0].values = numbers;
  items[0].default_position = 1;
  items[1].values = reinterpret_cast<const void* const*>(g_kinds_a);
  items[1].default_position = 1;
  script("dialog\nselect 500 1\npress 1201\n");
  EXPECT_EQ(run(items, &switch_kinds), 1);
  EXPECT_STREQ(kind, "");  // the rebuilt field's value was not touched
  script("dialog\nselect 504 2\npress 1201\n");
  EXPECT_EQ(run(items, &switch_kinds), 1);
  EXPECT_STREQ(kind, "b3");
}

TEST_F(FieldDlgTest, MoreRowsThanFitScroll) {
  int cw = 0, ch = 0;
  text_extent_in_font("9", nullptr, &cw, &ch);
  const int pitch = ch + 12;
  const int screen = plat::ui().display_caps().height;
  const int visible = screen / pitch - 8;
  ASSERT_GT(visible, 2);
  const int n = visible + 4;
  std::vector<double> values(std::size_t(n), 0.0);
  std::vector<FIELDDLG_ITEM> items;
  add_probe(items);  // row 0
  for (int i = 1; i < n; ++i) items.push_back(fd_item("x", FIELDDLG_NUMBER, 0, &values[std::size_t(i)]));
  EXPECT_EQ(fielddlg_visible_rows(screen, ch, n), visible);
  bool bar = false;
  int range = -1;
  std::vector<int> tops;
  g_probe = [&](plat::TmplDialog& d) {
    bar = d.has_item(FIELDDLG_SCROLL);
    range = d.pos(FIELDDLG_SCROLL);
    for (int i = 0; i < n; ++i) tops.push_back(d.rect(fielddlg_value_id(i)).top);
  };
  script("dialog\nscroll 499 1000\nselect 500 1\npress 1202\n");
  EXPECT_EQ(run(items, &probe_change), 0);
  ASSERT_TRUE(bar);
  EXPECT_EQ(range, n - visible);
  ASSERT_EQ(int(tops.size()), n);
  for (int i = 0; i < n - visible; ++i) EXPECT_LT(tops[std::size_t(i)], 0) << i;
  for (int i = n - visible + 1; i < n; ++i) EXPECT_EQ(tops[std::size_t(i)] - tops[std::size_t(i - 1)], pitch) << i;
  EXPECT_GT(tops[std::size_t(n - visible)], 0);
}

// Typing stops at a field's limit: 20 characters for a number, 255 for a text.
TEST_F(FieldDlgTest, TypingStopsAtTheFieldsLimit) {
  double x = 0;
  char text[300] = "";
  std::vector<FIELDDLG_ITEM> items{fd_item("x", FIELDDLG_NUMBER, 0, &x), fd_item("t", FIELDDLG_TEXT, 0, text)};
  add_probe(items);
  std::size_t text_shown = 0;
  g_probe = [&](plat::TmplDialog& d) { text_shown = d.text(fielddlg_value_id(1)).size(); };
  // The number's last "+11" does not go in.
  script("dialog\nset 500 1+2+3+4+5+6+7+8+9+10+11\nset 504 " + std::string(300, 'z') +
         "\nselect 508 1\npress 1201\n");
  EXPECT_EQ(run(items, &probe_change), 1);
  EXPECT_EQ(text_shown, 255u);
  EXPECT_EQ(x, 55.0);
  EXPECT_EQ(std::string(text), std::string(255, 'z'));
}

// The right button held on the dialog puts it out of the way, a dot in the
// screen's corner with the mouse taken; its release puts it back.
TEST_F(FieldDlgTest, TheRightButtonHeldShrinksTheDialogUntilReleased) {
  double x = 0;
  std::vector<FIELDDLG_ITEM> items{fd_item("x", FIELDDLG_NUMBER, 0, &x)};
  add_probe(items);
  plat::UiRect before{}, held{}, after{};
  bool taken = false, kept = true;
  g_probe = [&](plat::TmplDialog& d) {
    before = plat::ui().window_rect(d.handle());
    d.send(plat::WM_RBUTTONDOWN, 0, plat::make_wparam(5, 5));
    held = plat::ui().window_rect(d.handle());
    taken = plat::tmpl_has_capture(d);
    d.send(plat::WM_RBUTTONUP, 0, plat::make_wparam(1, 1));
    after = plat::ui().window_rect(d.handle());
    kept = plat::tmpl_has_capture(d);
  };
  script("dialog\nselect 504 1\npress 1202\n");
  EXPECT_EQ(run(items, &probe_change), 0);
  EXPECT_GT(before.right - before.left, 2);
  EXPECT_EQ(held.left, 0);
  EXPECT_EQ(held.top, 0);
  EXPECT_EQ(held.right, 2);
  EXPECT_EQ(held.bottom, 2);
  EXPECT_TRUE(taken);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_FALSE(kept);
}

TEST_F(FieldDlgTest, FewRowsHaveNoScrollBarAndTheKindShowsForTheFocusedField) {
  double x = 0;
  std::vector<FIELDDLG_ITEM> items{fd_item("x", FIELDDLG_NUMBER, 0, &x)};
  add_probe(items);
  bool bar = true;
  std::string kind;
  bool picture = true;
  g_probe = [&](plat::TmplDialog& d) {
    bar = d.has_item(FIELDDLG_SCROLL);
    kind = d.text(FIELDDLG_KIND);
    picture = d.has_item(FIELDDLG_PICTURE);
  };
  script("dialog\nfocus 500\nselect 504 1\npress 1202\n");
  EXPECT_EQ(run(items, &probe_change, "/nonexistent/picture.bmp"), 0);
  EXPECT_FALSE(bar);
  EXPECT_FALSE(picture);  // no such file: no pane
  EXPECT_EQ(kind, "Вещественный");
}

}  // namespace

namespace {

// The description above the rows (an empty line one blank) moves the rows
// down; the disabling flags reach their controls.
TEST_F(FieldDlgTest, DescriptionAndDisabledParts) {
  char a[300] = "", b[300] = "";
  double c = 0;
  std::vector<FIELDDLG_ITEM> items{fd_item("a", FIELDDLG_TEXT, FIELDDLG_LABEL_OFF | FIELDDLG_VALUE_OFF, a),
                                   fd_item("b", FIELDDLG_TEXT, FIELDDLG_SIDE_CHECK | FIELDDLG_SIDE_OFF, b),
                                   fd_item("c", FIELDDLG_NUMBER, FIELDDLG_SIDE_CHECK, &c)};
  items[2].side_check = 1;
  add_probe(items);
  std::string description;
  int first_top = 0;
  std::vector<bool> enabled;
  g_probe = [&](plat::TmplDialog& d) {
    description = d.text(494);
    first_top = d.rect(fielddlg_value_id(0)).top;
    for (int id : {501, 500, 506, 504, 510, 508}) enabled.push_back(d.enabled(id));
  };
  const char* lines[] = {"first", "", "third", nullptr};
  script("dialog\nselect 512 1\npress 1201\n");
  EXPECT_EQ(run(items, &probe_change, "", lines), 1);
  EXPECT_EQ(description, "first\r\n \r\nthird");
  int cw = 0, ch = 0;
  text_extent_in_font("9", nullptr, &cw, &ch);
  EXPECT_EQ(first_top, 3 * ch + 12);
  // label a, value a, side b, value b (its box clear), side c, value c (ticked)
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(items[1].side_check, 0);
  EXPECT_EQ(items[2].side_check, 1);
}

}  // namespace

namespace {

std::string g_drawn_path;
plat::UiRect g_drawn_rect{};
void record_picture(plat::Surface2D*, const char* path, const plat::UiRect* rect) {
  g_drawn_path = path;
  g_drawn_rect = *rect;
}

// A picture file that exists gets its pane, painted through the picture routines.
TEST_F(FieldDlgTest, APictureThatExistsIsPaintedInItsPane) {
  const std::string path = ::testing::TempDir() + "fielddlg_picture.bmp";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("BM", f);
  std::fclose(f);
  const auto saved = app_seams.picture_file_draw;
  app_seams.picture_file_draw = &record_picture;
  g_drawn_path.clear();
  double x = 0;
  std::vector<FIELDDLG_ITEM> items{fd_item("x", FIELDDLG_NUMBER, 0, &x)};
  add_probe(items);
  plat::UiRect pane{};
  g_probe = [&](plat::TmplDialog& d) { pane = d.rect(FIELDDLG_PICTURE); };
  script("dialog\nselect 504 1\npress 1202\n");
  EXPECT_EQ(run(items, &probe_change, path.c_str()), 0);
  app_seams.picture_file_draw = saved;
  std::remove(path.c_str());
  EXPECT_EQ(pane.right - pane.left, 320);
  EXPECT_EQ(pane.bottom - pane.top, 240);
  EXPECT_EQ(g_drawn_path, path);
  EXPECT_EQ(g_drawn_rect.left, pane.left + 4);
  EXPECT_EQ(g_drawn_rect.bottom, pane.bottom - 4);
}

}  // namespace
