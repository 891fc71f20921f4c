// The filtering combo box and the fast find dialog on the headless host:
// the list narrowed and rebuilt as the text is typed, prefix completion, the
// second column, and the dialog's result and its history of each set.
#include "ui/dialogs/fastfind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/textutil.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/autocombo.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// An editable owner-drawn combo 231 and OK.
const char* kComboForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Combo">
  <property name="geometry"><rect><x>0</x><y>0</y><width>260</width><height>80</height></rect></property>
  <widget class="QComboBox" name="c">
   <property name="geometry"><rect><x>8</x><y>8</y><width>240</width><height>24</height></rect></property>
   <property name="editable"><bool>true</bool></property>
   <property name="ctlId" stdset="0"><number>231</number></property>
   <property name="winStyle" stdset="0"><string>0x50210252</string></property>
  </widget>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>8</x><y>48</y><width>60</width><height>24</height></rect></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
   <property name="winStyle" stdset="0"><string>0x50010001</string></property>
  </widget>
 </widget>
</ui>)";

// Only "Combo" is the test's own form; other names go on to the language templates.
bool fastfind_form(const char* name, std::string& xml) {
  if (std::strcmp(name, "Combo") == 0) {
    xml = kComboForm;
    return true;
  }
  return tmpl_find_in_language(name, xml);
}

// What the list and the edit show after a typed text.
struct Seen {
  std::vector<std::string> list;
  std::string text;
  int sel_start = 0, sel_end = 0;
};

// Context of one dialog run. It belongs to the test and not to the dialog, so the combo and the
// recorded states can still be examined after the dialog has closed.
struct ComboRun {
  std::vector<std::string> items;
  int anywhere = 0, two_columns = 0;
  CAutoCombo combo;
  std::vector<Seen> seen;
  std::function<void(plat::TmplDialog&, CAutoCombo&)> at_ok;
};

// Init ties the combo to control 231 before items are added, and the search mode is set before
// both. Each edit change is then recorded in seen.
std::intptr_t combo_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* r = static_cast<ComboRun*>(context);
  if (message == plat::WM_INITDIALOG) {
    r->combo.match_anywhere = r->anywhere;
    r->combo.Init(&d, 231, r->two_columns, 160);
    for (const std::string& item : r->items) r->combo.AddItem(item.c_str());
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  if (plat::lo_word(wparam) == 231) {
    // The combo handles the notification before anything is recorded, so the list, text and
    // selection noted below are those after narrowing and completion.
    r->combo.OnNotify(plat::hi_word(wparam));
    if (plat::hi_word(wparam) == plat::CBN_EDITCHANGE) {
      Seen s;
      for (int i = 0; i < d.list_count(231); ++i) s.list.push_back(d.list_text(231, i));
      s.text = d.text(231);
      d.edit_selection(231, &s.sel_start, &s.sel_end);
      r->seen.push_back(s);
    }
    return 1;
  }
  if (plat::lo_word(wparam) == plat::IDOK) {
    if (r->at_ok) r->at_ok(d, r->combo);
    d.end(1);
  }
  return 1;
}

// The fast find tests use this step as well, so their dialog's combo must also have the id 231,
// and its OK button the id 1 that ok() presses.
Step typed(const std::string& text) {
  Step s;
  s.kind = Step::SetText, s.id = 231, s.text = text;
  return s;
}
Step ok() {
  Step s;
  s.kind = Step::Press, s.id = 1;
  return s;
}

class AutoComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    plat::tmpl_set_finder(&fastfind_form);
  }
  void TearDown() override { plat::tmpl_set_finder(nullptr); }
  // Types the texts one after another and closes with OK.
  void Run(ComboRun& r, const std::vector<std::string>& texts) {
    std::vector<Step> steps;
    for (const std::string& t : texts) steps.push_back(typed(t));
    steps.push_back(ok());
    plat::headless_ui().push_dialog_steps(steps);
    ASSERT_EQ(plat::tmpl_host().run_modal(nullptr, "Combo", &combo_proc, &r, 0), 1);
    // One record for each typed text: the completion, which changes the edit itself, must not be
    // reported as a further change.
    ASSERT_EQ(r.seen.size(), texts.size());
  }
  ordel_test::HeadlessBoxes boxes_;
};

using List = std::vector<std::string>;

// "ab" keeps abc and abd and becomes "abc" with the range 2 to 3 selected, so the next key typed
// replaces the added "c". After "ab" the shorter "a" has to bring back "ac", which was already
// filtered out, and it is not completed. Searching anywhere finds "xb" too, but a match inside a
// word cannot complete the text.
TEST_F(AutoComboTest, TypingNarrowsTheListAndShorterTextRebuildsIt) {
  const struct {
    const char* what;
    int anywhere;
    List texts;
    List list;  // after the last text
    std::string text;
    int sel_start, sel_end;
  } cases[] = {
      {"a prefix completes with the first match", 0, {"ab"}, {"abc", "abd"}, "abc", 2, 3},
      {"a shorter text rebuilds before filtering", 0, {"ab", "a"}, {"abc", "abd", "ac"}, "a", 1, 1},
      {"anywhere leaves the text as typed", 1, {"b"}, {"abc", "abd", "xb"}, "b", 1, 1},
      {"no match: an empty list, the text kept", 0, {"zz"}, {}, "zz", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComboRun r;
    r.items = {"abc", "abd", "ac", "xb"};
    r.anywhere = c.anywhere;
    Run(r, c.texts);
    const Seen& last = r.seen.back();
    EXPECT_EQ(last.list, c.list);
    EXPECT_EQ(last.text, c.text);
    EXPECT_EQ(last.sel_start, c.sel_start);
    EXPECT_EQ(last.sel_end, c.sel_end);
    // The pattern is what was typed, not what completion made of it: "ab", although the edit shows
    // "abc".
    EXPECT_EQ(r.combo.pattern, c.texts.back());
  }
}

// show_second chooses the part GetItemText returns. In two-column mode the tab splits the item
// into "Oak" and "code 7"; in one-column mode the item stays whole, tab included, and its second
// text is empty.
TEST_F(AutoComboTest, ATabItemShowsTwoColumnsInTwoColumnMode) {
  for (int two : {1, 0}) {
    SCOPED_TRACE(two);
    ComboRun r;
    r.items = {"Oak\tcode 7"};
    r.two_columns = two;
    r.combo.show_second = 1;
    Run(r, {"o"});
    EXPECT_EQ(r.combo.GetItemText(0), two ? "code 7" : "");
    r.combo.show_second = 0;
    EXPECT_EQ(r.combo.GetItemText(0), two ? "Oak" : "Oak\tcode 7");
    // 240 is the width of the combo in the form, and 400 is that plus the 160 passed to Init as
    // the place of the second column.
    EXPECT_EQ(r.combo.dropdown_width(), two ? 400 : 240);
  }
  // The second text drawn in its column at 160, the match inverted.
  ComboRun r;
  r.items = {"Oak\tcode 7"};
  r.two_columns = 1;
  Run(r, {"o"});
  // The item is drawn on a white surface of its own, so any other colour found below was put there
  // by DrawItem.
  plat::RasterSurface s(300, 20, 0x00FFFFFF);
  plat::DrawItem item{};
  item.ctl_type = plat::ODT_COMBOBOX, item.ctl_id = 231, item.item_id = 0, item.surface = &s;
  item.rect = {0, 0, 300, 20};
  r.combo.DrawItem(item);
  int second = 0, inverted = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 300; ++x) {
      // Each comparison adds 0 or 1. Only pixels from 160 on count for the second text, and only
      // the first 13 columns, around the matched "O", count for the inverted cell.
      second += x >= 160 && s.pixel(x, y) == 0x008000u;
      inverted += x < 13 && s.pixel(x, y) == 0xFF0000u;
    }
  EXPECT_GT(second, 0);
  EXPECT_GT(inverted, 40);  // the "O" cell filled in the text colour
}

class FastFindTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    // The history is kept in the settings store, so both sets are emptied before and after each
    // test; otherwise the exact lists compared below would depend on the order of the tests.
    for (int set : {1, 2}) fast_find_history_store(set, {});
  }
  void TearDown() override {
    for (int set : {1, 2}) fast_find_history_store(set, {});
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
};

// A stored total of zero or below loads as an empty history.
TEST_F(FastFindTest, HistoryKeepsTwentyNewestWithoutDuplicates) {
  opt_set_int("FastFind.Set1.Total", 0);
  EXPECT_TRUE(fast_find_history_load(1).empty());
  opt_set_int("FastFind.Set1.Total", -4);
  EXPECT_TRUE(fast_find_history_load(1).empty());

  std::vector<std::string> h;
  for (int i = 1; i <= 20; ++i) fast_find_history_add(h, "t" + std::to_string(i));
  // The comparison ignores letter case, so "t5" is removed and "T5" appended: the count stays 20,
  // "t4" keeps index 3 and "t6" moves up to index 4. Adding "t21" afterwards finds no duplicate
  // and pushes out "t1".
  fast_find_history_add(h, "T5");  // moves to the newest place in the new spelling
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h.back(), "T5");
  EXPECT_EQ(h[3], "t4");
  EXPECT_EQ(h[4], "t6");
  fast_find_history_add(h, "t21");  // the oldest goes
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h.front(), "t2");
  EXPECT_EQ(h.back(), "t21");

  fast_find_history_store(1, h);
  fast_find_history_store(2, {"other"});
  // Each set has its own list, so storing set 2 must leave set 1 as it was.
  EXPECT_EQ(fast_find_history_load(1), h);
  EXPECT_EQ(fast_find_history_load(2), std::vector<std::string>{"other"});
  opt_set_int("FastFind.Set2.Total", 30);  // more than kept: 20, missing texts empty
  const auto over = fast_find_history_load(2);
  ASSERT_EQ(over.size(), 20u);
  EXPECT_EQ(over[0], "other");
  EXPECT_EQ(over[1], "");
}

// "o" completes to "oak" and returns the name. "p" chooses Pine, but with FAST_FIND_SECOND the
// result is its second text, "P-1". "zz" matches no entry, so there is no second text to give and
// the typed text itself is returned.
TEST_F(FastFindTest, OkGivesTheTextOrTheSecondTextAndKeepsTheHistory) {
  std::vector<FAST_FIND_ENTRY> entries = {{"Pine", "P-1"}, {"oak", "O-2"}, {"Ash", "A-3"}};
  const struct {
    const char* what;
    int options;
    std::string typed;
    std::string result;
  } cases[] = {
      {"the completed text", FAST_FIND_SORTED, "o", "oak"},
      {"the chosen entry's second text", FAST_FIND_SORTED | FAST_FIND_SECOND, "p", "P-1"},
      {"nothing chosen: the typed text", FAST_FIND_ANYWHERE | FAST_FIND_SECOND, "zz", "zz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plat::headless_ui().push_dialog_steps({typed(c.typed), ok()});
    // The starting value differs from each expected result, so a run that left it alone would
    // fail.
    std::string result = "ash";
    ASSERT_EQ(fast_find_run(entries, &result, c.options, 1), 1);
    EXPECT_EQ(result, c.result);
  }
  EXPECT_EQ(entries[0].name, "Ash");  // sorted in place, letter case aside
  EXPECT_EQ(entries[1].name, "oak");
  // The history holds names, oldest first, even where the result was a second text: "Pine" is
  // listed, not "P-1". All runs used set 1, so set 2 stays empty.
  EXPECT_EQ(fast_find_history_load(1), (std::vector<std::string>{"oak", "Pine", "zz"}));
  EXPECT_TRUE(fast_find_history_load(2).empty());

  // Cancel leaves result and history.
  Step esc;
  esc.kind = Step::Esc;
  plat::headless_ui().push_dialog_steps({typed("a"), esc});
  std::string result = "kept";
  EXPECT_EQ(fast_find_run(entries, &result, 0, 1), 0);
  EXPECT_EQ(result, "kept");
  // The three texts from the runs above; a cancelled "a" must not become a fourth.
  EXPECT_EQ(fast_find_history_load(1).size(), 3u);
}

}  // namespace
