// The modal runners, posting answers to the waiting command and the wait for
// a modeless window.
#include "ui/dialogs/dlgrun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "core/app/app_record.h"
#include "core/app/modal.h"
#include "core/app/post_input.h"
#include "core/app/seams.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/ui_headless.h"
#include "testing/window_ui.h"

namespace {

using macro_test::said;

// One form serves both template names. Its button has the control id 1, the number nest_proc looks
// for in the low word of WM_COMMAND.
const char* kForm = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QDialog" name="Form">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
  <widget class="QPushButton" name="ok">
   <property name="geometry"><rect><x>8</x><y>8</y><width>60</width><height>22</height></rect></property>
   <property name="ctlId" stdset="0"><number>1</number></property>
  </widget>
 </widget>
</ui>)";

// Any name but "Outer" and "Inner" is refused, which is how "Absent" becomes a missing template in
// the test that expects -1.
bool find_form(const char* name, std::string& xml) {
  if (std::strcmp(name, "Outer") != 0 && std::strcmp(name, "Inner") != 0) return false;
  xml = kForm;
  return true;
}

int g_freezes = 0, g_releases = 0;

class DlgRunTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    // Records that already exist are left alone. made_records_ notes that this fixture allocated
    // them, so TearDown frees them only in that case.
    if (!ui_record) {
      app_records_alloc();
      made_records_ = true;
    }
    plat::tmpl_set_finder(find_form);
    g_freezes = g_releases = 0;
    app_state.views_idle_processing = 1;
    // Freezing and releasing the views are seen here only through these two seams, so each counter
    // tells how often the modal hooks really acted, not how often a runner was entered.
    modal_seams.dirty_map_clear = [] { ++g_freezes; };
    modal_seams.panels_refresh_all = [] { ++g_releases; };
    ui_modal_hooks_install();
  }
  // Hooks, seams, the finder and the two state records are globals that outlive the fixture, so
  // whatever a test has set is put back here before the base class tears down.
  void TearDown() override {
    plat::set_modal_hooks(nullptr, nullptr);
    modal_seams = {};
    plat::tmpl_set_finder(nullptr);
    app_state.mac_running_unpaused = 0;
    cmd_state.nesting = 0;
    if (made_records_) app_records_free();
    MacroTest::TearDown();
  }
  bool made_records_ = false;
};

// Ends with 1 on OK; "Outer" runs "Inner" from its WM_INITDIALOG first.
struct Nest {
  int inner_code = 0;
  int depth_inside = 0;
};
// Both dialogs share this procedure and one Nest, and the dialog's name tells them apart. Inner is
// run from inside Outer's WM_INITDIALOG, so Outer's runner is still active meanwhile. OK ends
// Outer with 40 and Inner with 41, so a mixed-up return value would show.
std::intptr_t nest_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* nest = static_cast<Nest*>(context);
  if (message == plat::WM_INITDIALOG && d.name() == "Outer") {
    nest->inner_code = dlg_run_template("Inner", nullptr, &nest_proc, nest, 1);
    return 1;
  }
  // Only Inner gets here, because Outer has already returned from the branch above; the depth
  // noted is therefore the nested one.
  if (message == plat::WM_INITDIALOG) nest->depth_inside = ui_modal_depth();
  if (message == plat::WM_COMMAND && plat::lo_word(wparam) == 1) {
    d.end(d.name() == "Outer" ? 40 : 41);
    return 1;
  }
  return 0;
}

// Only the outermost runner may freeze and release: two runners are entered, yet each counter
// stands at 1. The depth must be back at 0 and the idle flag back at the 1 given in SetUp.
TEST_F(DlgRunTest, NestedRunnersFreezeTheViewsOnce) {
  Nest nest;
  EXPECT_EQ(dlg_run_template_param("Outer", nullptr, &nest_proc, &nest, 5, 1), 40);
  EXPECT_EQ(nest.inner_code, 41);
  EXPECT_GE(nest.depth_inside, 2);
  EXPECT_EQ(g_freezes, 1);
  EXPECT_EQ(g_releases, 1);
  EXPECT_EQ(ui_modal_depth(), 0);
  EXPECT_EQ(app_state.views_idle_processing, 1);
}

// A runner that fails to find its template must still undo what it did on entry, otherwise the
// depth would stay raised and later dialogs would count as nested.
TEST_F(DlgRunTest, AMissingTemplateGivesMinusOneWithTheDepthBack) {
  Nest nest;
  EXPECT_EQ(dlg_run_template("Absent", nullptr, &nest_proc, &nest, 1), -1);
  EXPECT_EQ(ui_modal_depth(), 0);
  EXPECT_EQ(g_releases, 1);
  ordel_test::HeadlessBoxes boxes({plat::IDNO});
  EXPECT_EQ(ui_message_box(nullptr, "text", "caption", plat::MB_YESNO, 1), plat::IDNO);
  EXPECT_EQ(ui_modal_depth(), 0);
  // One freeze came from the failed runner and one from the message box; each started at depth 0
  // and so counted as outermost.
  EXPECT_EQ(g_freezes, 2);
}

// An empty text is ignored unless forced, while a null text clears the command even without force.
// A text of 300 characters is cut to 256. The flag is raised whenever the command was written,
// even with an empty text.
TEST_F(DlgRunTest, PostedCommandTexts) {
  const std::string long_text(300, 'x');
  struct Case {
    const char* before;
    const char* text;
    int force;
    std::string after;
    int flag;
  } cases[] = {
      {"old", "", 0, "old", 0},   {"old", "", 1, "", 1},      {"old", "line", 0, "line", 1},
      {"old", nullptr, 0, "", 1}, {"", long_text.c_str(), 0, long_text.substr(0, 256), 1},
  };
  for (const Case& c : cases) {
    // Starting each case from a known text with the flag down makes an ignored call visible: "old"
    // and 0 are both still there.
    std::snprintf(ui_record->pending_command, UI_PENDING_SIZE, "%s", c.before);
    ui_record->pending_flag = 0;
    txtparam_set_string(c.text, c.force);
    EXPECT_EQ(ui_record->pending_command, c.after) << (c.text ? c.text : "null") << c.force;
    EXPECT_EQ(ui_record->pending_flag, c.flag) << (c.text ? c.text : "null") << c.force;
  }
}

// A running macro refuses the value even when a command is waiting (5115), and without a waiting
// command the refusal is 5116. The quiet argument drops the message but not the refusal. Only the
// last row, no macro and nesting 1, posts the 12.
TEST_F(DlgRunTest, PostingAValueNeedsARunningCommandAndNoRunningMacro) {
  struct Case {
    int macro_running, nesting, quiet;
    int result;
    int message;  // 0 none
  } cases[] = {
      {1, 1, 0, 0, 5115}, {1, 1, 1, 0, 0}, {0, 0, 0, 0, 5116}, {0, 0, 1, 0, 0}, {0, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    app_state.mac_running_unpaused = c.macro_running;
    cmd_state.nesting = c.nesting;
    macro_state.inp_posted_value = 0;
    EXPECT_EQ(input_post_value(c.quiet, 12), c.result);
    EXPECT_EQ(macro_state.inp_posted_value, c.result ? 12 : 0);
    const auto lines = shown();
    if (c.message) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], said(c.message));
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  // Clearing must also drop the request's draw callback, so one is set first to have something to
  // lose.
  req_set_draw_callback([](int, int) { return 1; });
  input_post_clear();
  EXPECT_EQ(macro_state.inp_posted_value, 0);
  EXPECT_EQ(inp_req.draw_callback, nullptr);
}

// The expected integer is 7: posting 7 gives 1, while posting 8 or ending the input with nothing
// posted gives 0. In all three cases the window is destroyed and taken off the list.
TEST_F(DlgRunTest, WaitingForAModelessWindowTakesOnlyTheExpectedInteger) {
  ordel_test::WindowUi ui;
  struct Case {
    bool posted;
    int value;
    int result;
  } cases[] = {{true, 7, 1}, {true, 8, 0}, {false, 0, 0}};
  for (const Case& c : cases) {
    plat::WindowHandle w = ui.make();
    if (c.posted) txtparam_set_value(c.value);
    macro_test::Feed feed{};  // nothing typed: the input ends
    if (c.posted) macro_seams.read_line = &read_line_headless;
    EXPECT_EQ(dlg_wait_modeless_for(w, 7), c.result) << c.value;
    EXPECT_FALSE(ui.window_exists(w));
    EXPECT_EQ(modal_wnd_count(), 0);
  }
  macro_test::Feed feed{};
  plat::WindowHandle kept = ui.make();
  // With 0 as second argument the window outlives the wait and stays listed, so the test takes it
  // off the list itself.
  EXPECT_NE(dlg_wait_modeless(kept, 0), REQ_POSTED);
  EXPECT_TRUE(ui.window_exists(kept));  // kept listed and alive
  EXPECT_EQ(modal_wnd_remove(kept), 0);
  EXPECT_EQ(dlg_wait_modeless(nullptr, 1), 0);
}

}  // namespace
