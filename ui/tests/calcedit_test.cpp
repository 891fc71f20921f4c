// Number fields on the headless host: rounding to the step, integers, values
// not evaluated again, the history and its dialog, the getters' reports and
// the message service's switches, the keys and buttons of a field.
#include "ui/dialogs/calcedit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/ui_headless.h"
#include "ui/tests/calc_fixture.h"

namespace {

using calc_test::Script;
using calc_test::Step;
using calc_test::step;
// A key step for one control; the virtual-key code travels in the step's value.
Step key(int id, int vk, unsigned modifiers = 0) { return step(Step::Key, id, {}, vk, modifiers); }

// Count of evaluator calls. It and the saved evaluator are globals because the replacement goes
// into a plain function pointer, so its lambda cannot capture anything.
int g_evaluations = 0;
int (*g_evaluator)(const char*, double*, int) = nullptr;

class CalcEditTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    plat::tmpl_set_finder(&calc_test::find_form);
    calc_history_clear();
    g_evaluations = 0;
    g_evaluator = app_seams.mac_eval_number_arg;
    // Counts the call and passes it on to the evaluator that was in place, so fields still get
    // real results.
    app_seams.mac_eval_number_arg = [](const char* text, double* value, int quiet) {
      ++g_evaluations;
      return g_evaluator(text, value, quiet);
    };
  }
  void TearDown() override {
    // Puts the saved evaluator back; this also undoes the throwing one that a test below installs.
    app_seams.mac_eval_number_arg = g_evaluator;
    plat::tmpl_set_finder(nullptr);
    calc_history_clear();
    MacroTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return plat::headless_ui(); }
  // The texts of the used history entries, oldest first; slots without a text are skipped.
  static std::vector<std::string> history() {
    std::vector<std::string> out;
    for (const CALC_HISTORY_ENTRY& e : calc_history.entries)
      if (e.text[0]) out.emplace_back(e.text);
    return out;
  }
};

// Typing in 101 takes the focus from 102, and the step to 104 takes it from 101. Each field is
// evaluated as it is left, so all this has happened before OK runs.
TEST_F(CalcEditTest, StepsIntegersAndSetValuesNotEvaluatedAgain) {
  ui().push_dialog_steps({step(Step::SetText, 102, "2.9"), step(Step::SetText, 101, "2*3.3"), step(Step::Focus, 104),
                          step(Step::Press, 1)});
  std::string shown_a, shown_b;
  double a = 0, c = 0;
  int b = 0, evaluations_before_c = 0;
  Script s;
  s.init = [&](plat::TmplDialog& d) {
    ASSERT_EQ(dlg_set_doubles(&d, 101, 0.5, 7.3), 1);
    shown_a = d.text(101);
    ASSERT_EQ(dlg_set_int(&d, 102, 4), 1);
    ASSERT_EQ(dlg_set_doubles(&d, 104, 0.01, 1.0 / 3), 1);
    EXPECT_EQ(dlg_set_doubles(&d, 103, 1, 1), 0);  // multi-line: no number field
    EXPECT_EQ(dlg_set_doubles(&d, 999, 1, 1), 0);
  };
  s.ok = [&](plat::TmplDialog& d) {
    // 2*3.3 is 6.6, which is 13.2 steps of 0.5; rounded to 13 steps this gives 6.5.
    shown_b = d.text(101);
    EXPECT_EQ(dlg_get_double(&d, 101, &a, 1, 1, nullptr), 1);
    EXPECT_EQ(dlg_get_int(&d, 102, &b, 1, 1, nullptr), 1);
    // Taken just before field 104 is read, so the comparison at the end covers that one getter
    // call.
    evaluations_before_c = g_evaluations;
    EXPECT_EQ(dlg_get_double(&d, 104, &c, 1, 1, nullptr), 1);
  };
  EXPECT_EQ(calc_test::run(s), 1);
  EXPECT_EQ(shown_a, "7.5");  // 7.3 to the step 0.5, half away from zero
  EXPECT_EQ(shown_b, "6.5");  // evaluated when the field lost the focus
  EXPECT_DOUBLE_EQ(a, 6.5);
  EXPECT_EQ(b, 2);            // an integer field truncates
  EXPECT_NEAR(c, 0.33, 1e-12);
  EXPECT_EQ(g_evaluations, evaluations_before_c);  // set and untouched: not evaluated again
  EXPECT_EQ(history(), (std::vector<std::string>{"2.9", "2*3.3"}));  // in the order the fields were left
}

// The step only sets how many decimals are written; the value is not rounded to it, as 12.5 with
// step 5 shows. Steps of 0 or below use the default of three, and trailing zeros are dropped.
TEST_F(CalcEditTest, DecimalsFollowTheStep) {
  char text[32];
  const struct {
    double value, step;
    const char* want;
  } cases[] = {{2.0 / 3, 0, "0.667"}, {2.0 / 3, 0.0001, "0.6667"}, {12.5, 5, "12.5"}, {2, -1, "2"}, {1.25, 0.05, "1.25"}};
  for (const auto& c : cases) {
    calc_format_value(c.value, c.step, text);
    EXPECT_STREQ(text, c.want) << c.value << " step " << c.step;
  }
  EXPECT_EQ(calc_decimals_for_step(0.05), 3);  // never below the default
  // A finer step raises the count: 0.00001 needs five decimals.
  EXPECT_EQ(calc_decimals_for_step(0.00001), 5);
}

TEST_F(CalcEditTest, TheHistoryKeepsTheNewest128AndCutsLongTexts) {
  EXPECT_EQ(calc_history_add("first", CALC_KIND_REAL), 1);
  EXPECT_EQ(calc_history_add("second", CALC_KIND_INT), 1);
  EXPECT_EQ(calc_history_add("first", CALC_KIND_REAL), 0);  // listed: nothing changes
  // The cursor stays on "second", the newest entry; adding a listed text again does not move it to
  // that text.
  EXPECT_EQ(calc_history.cursor, 1);
  // Starts at 2 because two entries are already in: 2 to 127 adds 126 more and fills all 128
  // slots.
  for (int i = 2; i < CALC_HISTORY_SIZE; ++i) ASSERT_EQ(calc_history_add(std::to_string(i).c_str(), 10), 1);
  EXPECT_EQ(history().size(), 128u);
  EXPECT_EQ(calc_history_add(std::string(70, 'x').c_str(), CALC_KIND_TEXT), 1);  // the 129th
  const std::vector<std::string> h = history();
  // The 129th entry pushes out the oldest, "first", and the others move down one slot, their kinds
  // with them: slot 0 now has the integer kind of "second".
  EXPECT_EQ(h.front(), "second");
  EXPECT_EQ(h.back(), std::string(63, 'x'));
  EXPECT_EQ(calc_history.entries[127].kind, CALC_KIND_TEXT);
  EXPECT_EQ(calc_history.entries[0].kind, CALC_KIND_INT);
  EXPECT_EQ(calc_history.cursor, 127);
}

// calc_history_run returns the index of the chosen entry, or -1 if nothing was chosen. Each run
// uses up one pushed list of steps: OK and Enter take the selected entry, and a double click takes
// its entry at once.
TEST_F(CalcEditTest, TheHistoryDialogChoosesClearsAndCancels) {
  for (const char* t : {"1+1", "2*2", "3^2"}) calc_history_add(t, CALC_KIND_REAL);
  ui().push_dialog_steps({step(Step::Enter)});
  EXPECT_EQ(calc_history_run(nullptr), 2);  // opened with the third selected
  ui().push_dialog_steps({step(Step::Select, 401, {}, 0), step(Step::Press, 1)});
  EXPECT_EQ(calc_history_run(nullptr), 0);
  ui().push_dialog_steps({step(Step::DoubleClick, 401, {}, 1)});
  EXPECT_EQ(calc_history_run(nullptr), 1);
  ui().push_dialog_steps({step(Step::Press, 2)});
  EXPECT_EQ(calc_history_run(nullptr), -1);
  ui().push_dialog_steps({step(Step::Close)});
  EXPECT_EQ(calc_history_run(nullptr), -1);
  // 201 empties the history and leaves the dialog open, so the Enter after it meets an empty list.
  ui().push_dialog_steps({step(Step::Press, 201), step(Step::Enter)});
  EXPECT_EQ(calc_history_run(nullptr), -1);  // emptied: nothing to choose
  EXPECT_TRUE(history().empty());
}

TEST_F(CalcEditTest, GettersReportEmptyAndBadFieldsAndRestoreTheMessageSwitches) {
  msg_state.msg_force_box = 0, msg_state.msg_mute = 0;
  // 79 digits, one more than the 78 a number field may hold.
  ui().push_dialog_steps({step(Step::SetText, 102, std::string(79, '1')), step(Step::Press, 1)});
  int empty = -1, focus_after = 0, long_ok = -1;
  double v = 0;
  Script s;
  s.init = [](plat::TmplDialog& d) {
    // These fields become number fields without being given a value, so 101 is still empty when OK
    // reads it.
    const double step = 0;
    dlg_make_calc(101, &d, &step, nullptr);
    dlg_make_calc(102, &d, &step, nullptr);
  };
  s.ok = [&](plat::TmplDialog& d) {
    EXPECT_EQ(dlg_get_double(&d, 101, &v, 1, 1, nullptr), 0);  // a box: 13408
    EXPECT_EQ(d.focus(), 101);
    // Moves the focus away first, so that the check below can tell whether the getter pulls it
    // back to 101.
    d.set_focus(1);
    // With a place to report to, an empty field sets it to 1 and brings up no box.
    EXPECT_EQ(dlg_get_double(&d, 101, &v, 1, 1, &empty), 0);   // nothing shown
    EXPECT_EQ(d.focus(), 1);  // empty and the caller takes it: the focus stays
    // The 0 asks for a quiet read: the bad field still gets the focus, but no box appears.
    long_ok = dlg_get_double(&d, 102, &v, 0, 1, nullptr);
    focus_after = d.focus();
    EXPECT_EQ(dlg_get_double(&d, 103, &v, 1, 0, nullptr), 0);  // no number field: 13004
    // An evaluation that escapes leaves the switches as they were.
    d.set_text(101, "5");
    // The throw leaves through the getter, which must put its message switch back on the way out.
    // The first call covers the forced box, the second, quiet one the mute.
    app_seams.mac_eval_number_arg = [](const char*, double*, int) -> int { throw 7; };
    EXPECT_THROW(dlg_get_double(&d, 101, &v, 1, 0, nullptr), int);
    EXPECT_EQ(msg_state.msg_force_box, 0);
    EXPECT_THROW(dlg_get_double(&d, 101, &v, 0, 0, nullptr), int);
    EXPECT_EQ(msg_state.msg_mute, 0);
  };
  EXPECT_EQ(calc_test::run(s), 1);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(long_ok, 0);  // longer than 78: invalid, not its first 78 characters
  EXPECT_EQ(focus_after, 102);
  // Just two of the reads bring up a box: the empty field without a place to report to, and 103,
  // which is no number field.
  ASSERT_EQ(ui().boxes().size(), 2u);
  EXPECT_EQ(ui().boxes()[0].text, txt_load(13408));
  EXPECT_EQ(ui().boxes()[1].text, txt_load(13004));
  EXPECT_EQ(msg_state.msg_force_box, 0);
  EXPECT_EQ(msg_state.msg_mute, 0);
}

// After the adds the cursor is on the newest entry, "30", so the first step back shows "20". At
// either end the move returns 0 and the field keeps its text.
TEST_F(CalcEditTest, TheHistoryWalksToItsEnds) {
  for (const char* t : {"10", "20", "30"}) calc_history_add(t, CALC_KIND_REAL);
  std::vector<std::string> seen;
  Script s;
  s.init = [&seen](plat::TmplDialog& d) {
    dlg_set_double(&d, 101, 1);
    auto walk = [&](int (*move)(plat::TmplDialog*, int), int expected) {
      EXPECT_EQ(move(&d, 101), expected);
      seen.push_back(d.text(101));
    };
    walk(calc_history_prev_to_field, 1);
    walk(calc_history_prev_to_field, 1);
    walk(calc_history_prev_to_field, 0);  // at the first entry
    walk(calc_history_next_to_field, 1);
    walk(calc_history_next_to_field, 1);
    walk(calc_history_next_to_field, 0);  // at the last used one
  };
  // The walk is done while the dialog starts; Esc only closes it.
  ui().push_dialog_steps({step(Step::Esc)});
  calc_test::run(s);
  EXPECT_EQ(seen, (std::vector<std::string>{"20", "10", "10", "20", "30", "30"}));
}

// Ctrl+Up gives 20, then 10, then stays at 10, and Ctrl+Down returns to 20, which is the text 101
// ends with. Field 102 gets "10" from the history dialog, and the read-only 104 keeps its 1.
TEST_F(CalcEditTest, KeysAndButtonsOfAField) {
  enum { kUp = 0x26, kDown = 0x28, kF11 = 0x7A };
  for (const char* t : {"10", "20", "30"}) calc_history_add(t, CALC_KIND_REAL);
  ui().push_dialog_steps({step(Step::Focus, 101), key(101, kUp, plat::KEYMOD_CTRL), key(101, kUp, plat::KEYMOD_CTRL),
                          key(101, kUp, plat::KEYMOD_CTRL), key(101, kDown, plat::KEYMOD_CTRL),
                          key(101, kUp),  // without Ctrl: the edit's own key
                          step(Step::SetText, 102, "2+"), key(102, kF11),
                          step(Step::Click, 102, {}, 1),  // right: the history
                          step(Step::Click, 104, {}, 1),  // read-only: nothing
                          step(Step::Press, 1)});
  // Steps for the history dialog that the right click on 102 opens while the first dialog is still
  // running; position 0 is "10".
  ui().push_dialog_steps({step(Step::Select, 401, {}, 0), step(Step::Enter)});
  const plat::CursorHandle before = ui().current_cursor();
  plat::CursorHandle focused = nullptr, after = nullptr;
  int beeps_before = 0;
  std::vector<std::string> texts;
  Script s;
  s.init = [&](plat::TmplDialog& d) {
    for (int id : {101, 102, 104}) dlg_set_double(&d, id, 1);
    beeps_before = ui().beeps();
  };
  // Notes the cursor in force at the moment field 101 reports that it has the focus.
  s.command = [&](plat::TmplDialog&, int id, unsigned code) {
    if (id == 101 && code == plat::EN_SETFOCUS) focused = ui().current_cursor();
  };
  s.ok = [&](plat::TmplDialog& d) {
    texts = {d.text(101), d.text(102), d.text(104)};
    after = ui().current_cursor();
  };
  EXPECT_EQ(calc_test::run(s), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"20", "10", "1"}));
  EXPECT_EQ(ui().beeps() - beeps_before, 1);  // F11 on "2+", its text kept until the history replaced it
  // focused starts as null, so without this check two nulls would compare equal below.
  ASSERT_NE(calc_cursor(), nullptr);
  EXPECT_EQ(focused, calc_cursor());
  // By the time OK runs the field's own cursor is gone and the one from before the dialog is back.
  EXPECT_EQ(after, before);
}

}  // namespace
