// The dialog made from field records on Qt widgets: the same records and
// script steps as headless give the same results and end codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tmpl_more.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/fielddlg.h"
#include "ui/dialogs/textext.h"

namespace {

FIELDDLG_ITEM fdq_item(const char* label, std::uint8_t kind, std::uint32_t flags, void* result) {
  FIELDDLG_ITEM it{};
  std::snprintf(it.label, sizeof it.label, "%s", label);
  it.kind = kind, it.flags = flags, it.result = result;
  return it;
}

std::vector<int> g_tops;
bool g_bar = false;
std::string g_shown;
void fdq_probe(FIELDDLG_ITEM*, int) {
  plat::TmplDialog* d = fielddlg_running();
  if (!d) return;
  g_bar = d->has_item(FIELDDLG_SCROLL);
  g_shown = d->text(fielddlg_value_id(1));
  g_tops.clear();
  for (int i = 0; d->has_item(fielddlg_value_id(i)); ++i) g_tops.push_back(d->rect(fielddlg_value_id(i)).top);
}

class FieldDlgQtTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
};

TEST_F(FieldDlgQtTest, ValuesEnterEscAndScrollingAsHeadless) {
  ordel_test::HeadlessBoxes boxes;
  char text[300] = "old";
  double x = 1, box = 5;
  const char* probe_values[] = {"a", "b", nullptr};
  char probe[300] = "";
  std::vector<FIELDDLG_ITEM> items{fdq_item("p", FIELDDLG_TEXT, FIELDDLG_NOTIFY | FIELDDLG_DYNAMIC, probe),
                                   fdq_item("x", FIELDDLG_NUMBER, 0, &x), fdq_item("t", FIELDDLG_TEXT, 0, text),
                                   fdq_item("c", FIELDDLG_CHECK, FIELDDLG_UNDEFINED, &box)};
  items[0].values = reinterpret_cast<const void* const*>(probe_values);
  const auto run = [&] {
    return recdlg_run(nullptr, "Поля", "", 0, nullptr, items.data(), int(items.size()), &fdq_probe, nullptr);
  };

  // An expression shown as its value once left; Enter moves on, Enter on OK confirms.
  script("dialog\nset 504 2*3\nkey 504 Enter\nset 508 new\nselect 500 1\nfocus 1201\nkey 1201 Enter\n");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(g_shown, "6");
  EXPECT_EQ(x, 6.0);
  EXPECT_STREQ(text, "new");
  EXPECT_EQ(box, 0.0);
  EXPECT_EQ(items[3].result_flags, FIELDDLG_UNDEFINED);
  EXPECT_FALSE(g_bar);

  // Unchanged Esc: no question, the next dialog takes its own steps.
  script("dialog\nesc\ndialog\nset 508 z\nkey 508 Enter\npress 1202\n");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(run(), 0);
  EXPECT_STREQ(text, "new");

  // More rows than fit: a scroll bar, the rows above the first shown out of view.
  int cw = 0, ch = 0;
  text_extent_in_font("9", nullptr, &cw, &ch);
  const int visible = fielddlg_visible_rows(plat::ui().display_caps().height, ch, 1000);
  std::vector<double> more(std::size_t(visible + 3), 0.0);
  std::vector<FIELDDLG_ITEM> rows;
  for (double& m : more) rows.push_back(fdq_item("m", FIELDDLG_NUMBER, 0, &m));
  rows.push_back(items[0]);  // the probe last: picking it keeps the bottom in view
  const int last = fielddlg_value_id(int(rows.size()) - 1);
  script("dialog\nscroll 499 1000\nselect " + std::to_string(last) + " 1\npress 1202\n");
  EXPECT_EQ(recdlg_run(nullptr, "Поля", "", 0, nullptr, rows.data(), int(rows.size()), &fdq_probe, nullptr), 0);
  EXPECT_TRUE(g_bar);
  ASSERT_EQ(int(g_tops.size()), int(rows.size()));
  const int hidden = int(rows.size()) - visible;
  for (int i = 0; i < hidden; ++i) EXPECT_LT(g_tops[std::size_t(i)], 0) << i;
  EXPECT_GT(g_tops.back(), 0);
}

// The right button held shrinks the real window to a dot in the screen's
// corner with the mouse taken; its release gives the window its place back.
plat::UiRect g_before{}, g_held{}, g_after{};
bool g_taken = false, g_kept = true;
void fdq_shrink_probe(FIELDDLG_ITEM*, int) {
  plat::TmplDialog* d = fielddlg_running();
  if (!d) return;
  g_before = plat::ui().window_rect(d->handle());
  d->send(plat::WM_RBUTTONDOWN, 0, plat::make_wparam(5, 5));
  g_held = plat::ui().window_rect(d->handle());
  g_taken = plat::tmpl_has_capture(*d);
  d->send(plat::WM_RBUTTONUP, 0, plat::make_wparam(1, 1));
  g_after = plat::ui().window_rect(d->handle());
  g_kept = plat::tmpl_has_capture(*d);
}

TEST_F(FieldDlgQtTest, TheRightButtonHeldShrinksTheWindowUntilReleased) {
  char probe[300] = "";
  const char* probe_values[] = {"a", "b", nullptr};
  std::vector<FIELDDLG_ITEM> items{fdq_item("p", FIELDDLG_TEXT, FIELDDLG_NOTIFY | FIELDDLG_DYNAMIC, probe)};
  items[0].values = reinterpret_cast<const void* const*>(probe_values);
  script("dialog\nselect 500 1\npress 1202\n");
  EXPECT_EQ(recdlg_run(nullptr, "Поля", "", 0, nullptr, items.data(), 1, &fdq_shrink_probe, nullptr), 0);
  EXPECT_GT(g_before.right - g_before.left, 2);
  EXPECT_EQ(g_held.left, 0);
  EXPECT_EQ(g_held.top, 0);
  // The toolkit keeps a window a few pixels across.
  EXPECT_LE(g_held.right, 8);
  EXPECT_LE(g_held.bottom, 8);
  EXPECT_TRUE(g_taken);
  EXPECT_EQ(g_after.left, g_before.left);
  EXPECT_EQ(g_after.top, g_before.top);
  EXPECT_EQ(g_after.right, g_before.right);
  EXPECT_EQ(g_after.bottom, g_before.bottom);
  EXPECT_FALSE(g_kept);
}

}  // namespace
