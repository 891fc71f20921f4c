// The command-line reader over the command window: what each way of answering
// gives, the prompt asked again, quitting, nesting, the History dialog's
// command, and the answer script played headless.
#include <gtest/gtest.h>

#include <deque>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "core/app/app_record.h"
#include "core/app/break_check.h"
#include "core/app/post_input.h"
#include "core/msg/jou.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/bars/bars_state.h"
#include "macro/tests/macro_test_env.h"
#include "frame/bars/status_bar.h"
#include "ui/cmdline/cmdline.h"
#include "ui/layer.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/dialogs/calcedit.h"
#include "platform/ui/user_break.h"

namespace {

int g_reader_window;

// What the user does while the reader waits: one action a wait; none left
// asks the program to quit.
std::deque<std::function<void()>> g_actions;
int g_waits = 0;
int scripted_wait(const char*, unsigned) {
  ++g_waits;
  if (g_actions.empty()) return CMDLINE_WAIT_QUIT;
  const auto action = std::move(g_actions.front());
  g_actions.pop_front();
  action();
  return CMDLINE_WAIT_GO_ON;
}

int g_track_starts = 0, g_track_stops = 0;

class CmdlineTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    own_records_ = !ui_record;
    app_records_alloc();
    cmdwnd_wnd_proc(&g_reader_window, CMDWND_WM_CREATE, 0, 0);
    cmdwnd_wnd_proc(&g_reader_window, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdwnd_history_clear();
    cmdline_wait = &scripted_wait;
    g_actions.clear();
    g_waits = g_track_starts = g_track_stops = 0;
    cmdline_seams = {};
    cmdline_seams.cursor_track_start = [](CmdlineCursorFn) { ++g_track_starts; };
    cmdline_seams.cursor_track_stop = [](int) { ++g_track_stops; };
    cmdline_state.cmdline_exit_switch = 0;
    if (ui_record) ui_record->pending_flag = 0, ui_record->deferred_kind = 0;
  }
  void TearDown() override {
    cmdline_wait = &cmdline_wait_default;
    cmdline_seams = {};
    cmdline_state.cmdline_exit_switch = 0;
    cmdwnd_wnd_proc(&g_reader_window, CMDWND_WM_NCDESTROY, 0, 0);
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    calc_history_clear();
    if (own_records_) app_records_free();
    MacroTest::TearDown();
  }

  static void type(const std::string& text) {
    g_actions.emplace_back([text] { cmdwnd_type_text(text.c_str()); });
  }
  static void enter() { g_actions.emplace_back([] { cmdwnd_type_text("\r"); }); }
  static void esc() { g_actions.emplace_back([] { cmdwnd_type_text("\x1B"); }); }
  static void then(std::function<void()> f) { g_actions.emplace_back(std::move(f)); }

  static int read(unsigned flags, const std::int32_t* options = nullptr, const std::int32_t* sub = nullptr,
                  const char* default_text = nullptr, const char* prompt = "P>") {
    return cmdline_read(prompt, options, sub, default_text, nullptr, flags);
  }
  static std::string journal() {
    std::ifstream in(jou_native_path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool own_records_ = false;

  static std::vector<std::string> prompts_shown() {
    std::vector<std::string> out;
    for (int i = 0; i <= cmdwnd_view().newest; ++i)
      if (cmdwnd_line(i)->style == CMDWND_STYLE_PROMPT) out.push_back(cmdwnd_line(i)->msg_text);
    return out;
  }
};

TEST_F(CmdlineTest, EnterGivesTheLineOrAnEmptyAnswerWhereOneEndsTheRead) {
  struct Case {
    unsigned flags;
    const char* typed;  // then Enter
    int result;
    int waits;          // an ignored Enter waits once more: "later" then Enter
    const char* line;
  };
  const Case cases[] = {
      {CMDLINE_TOP, "", 3, 4, "later"},
      {CMDLINE_TOP, ";", 3, 4, "later"},  // a lone ';' at the command prompt
      {CMDLINE_TOP | CMDLINE_EMPTY_ENDS, "", REQ_DONE, 2, ""},
      {0, "", REQ_DONE, 2, ""},
      {0, ";", 3, 2, ";"},
      {CMDLINE_TOP, "x=1", 3, 2, "x=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " typed '" << c.typed << "'");
    g_waits = 0;
    type(c.typed);
    enter();
    type("later");
    enter();
    EXPECT_EQ(read(c.flags), c.result);
    EXPECT_EQ(g_waits, c.waits);
    EXPECT_STREQ(cmd_line.line, c.line);
    EXPECT_EQ(ui_record->pending_flag, 0);
    g_actions.clear();
  }
  // A line taken is journalled and kept in the history once.
  EXPECT_NE(journal().find("x=1\r\n"), std::string::npos);
  EXPECT_STREQ(cmdwnd_history()[0].text, "later");
  EXPECT_STREQ(cmdwnd_history()[1].text, ";");
  EXPECT_STREQ(cmdwnd_history()[2].text, "x=1");
  EXPECT_EQ(cmdwnd_history()[3].text[0], '\0');
}

// Around a read: the status bar shows how long the last command ran (from the
// end of one read to the start of the next) and empties its text cell for the
// prompt.
TEST_F(CmdlineTest, AReadShowsTheLastCommandsDurationAndClearsTheTextCell) {
  ui_cmdline_neighbours_install();
  cmdline_seams.cursor_track_start = nullptr;
  cmdline_seams.cursor_track_stop = nullptr;
  status_show_text("hover text");
  bars_state.status_last_duration = -1;
  cmdline_state.cmdline_end_time = plat::ui().tick_count() - 1500;
  int duration_seen = -2;
  then([&] {
    duration_seen = static_cast<int>(bars_state.status_last_duration);
    cmdwnd_type_text("x\r");
  });
  EXPECT_EQ(read(0), 3);
  EXPECT_GE(duration_seen, 1500);
  EXPECT_STREQ(bars_state.status_bar.text, "");
  // The read ended: the duration cell is empty while the command runs.
  EXPECT_EQ(bars_state.status_last_duration, -1);
}

TEST_F(CmdlineTest, EscAnswersDoneOrSemicolonUnderTheExitSwitchElseCancels) {
  const std::int32_t with_done[] = {17001, 17002, 32767};
  const std::int32_t without[] = {17003, 32767};
  const KEYWORD_RECORD* done = keyword_find(17002);
  ASSERT_NE(done, nullptr);
  struct Case {
    int exit_switch;
    const std::int32_t* options;
    const std::int32_t* sub;
    int result;
    std::string line;
  };
  const Case cases[] = {
      {1, with_done, nullptr, 3, done->keyword},
      {1, without, with_done, 3, done->keyword},
      {1, without, without, 3, ";"},
      {1, nullptr, nullptr, 3, ";"},
      {0, with_done, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    cmdline_state.cmdline_exit_switch = c.exit_switch;
    type("typed");
    esc();
    EXPECT_EQ(read(0, c.options, c.sub), c.result) << c.line;
    EXPECT_EQ(cmd_line.line, c.line);
    EXPECT_EQ(cmdwnd_line(cmdwnd_view().newest)->input_size, 0);
  }
  EXPECT_NE(journal().find("cancel\r\n"), std::string::npos);
  // At the command prompt Esc is ignored, unless 0x008 lets it end the read.
  cmdline_state.cmdline_exit_switch = 0;
  esc();
  type("go");
  enter();
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_STREQ(cmd_line.line, "go");
  esc();
  EXPECT_EQ(read(CMDLINE_TOP | CMDLINE_EMPTY_ENDS), 0);
}

// While the user is asked no Ctrl+C counts; once answered the break is
// armed again with nothing requested, whatever was typed meanwhile. The prompt
// stays in the interface record, and a request to bring the frame forward is
// served while the reader waits.
TEST_F(CmdlineTest, AReadDisarmsTheBreakKeepsThePromptAndActivatesTheFrame) {
  // A backend with a main frame, for the one pass that serves the request.
  struct ActivatingUi : plat::UiBackend {
    int frame = 0;
    int activations = 0;
    bool headless() const override { return true; }
    int message_box(plat::WindowHandle, const char*, const char*, unsigned) override { return 0; }
    void beep(unsigned) override {}
    plat::CursorHandle wait_cursor() override { return nullptr; }
    plat::CursorHandle set_cursor(plat::CursorHandle) override { return nullptr; }
    bool pump_events(int) override { return true; }
    std::uint32_t tick_count() override { return 0; }
    std::unique_ptr<plat::WindowCapture> capture_program_windows() override { return nullptr; }
    long choose_color(plat::WindowHandle, long initial, std::uint32_t*) override { return initial; }
    bool choose_open_file(plat::WindowHandle, const char*, const char*, std::string&) override { return false; }
    plat::WindowHandle main_window() override { return &frame; }
    std::uint32_t system_color(int) override { return 0; }
    void draw_lines(plat::WindowHandle, const plat::UiLine*, int) override {}
    void window_activate(plat::WindowHandle w) override { activations += w == &frame ? 1 : 100; }
  } activating;
  user_break_arm();
  user_break_key(17, false);  // a break requested while the command ran
  user_break_key(67, false);
  ASSERT_EQ(user_break_state().requested, 1);
  bool armed_while_asked = true, requested_while_asked = true;
  then([&] {
    armed_while_asked = user_break_armed();
    requested_while_asked = user_break_state().requested != 0;
    EXPECT_STREQ(ui_record->prompt_text, "Radius:");
    plat::ui_set_backend(&activating);
    ui_record->activate_frame = 1;
  });
  then([&] {
    plat::ui_set_backend(nullptr);
    user_break_key(17, false);  // Ctrl, then C, typed at the prompt
    user_break_key(67, false);
    cmdwnd_type_text("5\r");
  });
  EXPECT_EQ(read(0, nullptr, nullptr, nullptr, "Radius:"), 3);
  EXPECT_FALSE(armed_while_asked);
  EXPECT_FALSE(requested_while_asked);
  EXPECT_EQ(activating.activations, 1);
  EXPECT_EQ(ui_record->activate_frame, 0);
  EXPECT_TRUE(user_break_armed());
  EXPECT_EQ(user_break_state().requested, 0);
  EXPECT_FALSE(plat::user_break_pending());
  EXPECT_EQ(user_break_check(), 0);
  EXPECT_STREQ(ui_record->prompt_text, "Radius:");
  user_break_prompt();
}

TEST_F(CmdlineTest, APostedIntegerEndsAModalPromptOnly) {
  // At a modal prompt: 23 with the value in the number result.
  then([] { txtparam_set_value(77); });
  EXPECT_EQ(read(CMDLINE_MODAL), REQ_POSTED);
  int value = 0;
  std::memcpy(&value, inp_answer.data, sizeof value);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(ui_record->deferred_kind, 0);
  // One waiting already: no prompt is printed.
  const int lines = cmdwnd_view().newest;
  txtparam_set_value(5);
  EXPECT_EQ(read(CMDLINE_MODAL), REQ_POSTED);
  EXPECT_EQ(cmdwnd_view().newest, lines);
  // Elsewhere: 2, and the integer stays posted.
  then([] { txtparam_set_value(8); });
  EXPECT_EQ(read(0), REQ_DONE);
  EXPECT_EQ(ui_record->deferred_kind, POSTED_KIND_INTEGER);
  // At the command prompt it is dropped and the read goes on.
  type("after");
  enter();
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_EQ(ui_record->deferred_kind, 0);
  EXPECT_STREQ(cmd_line.line, "after");
}

TEST_F(CmdlineTest, AskAgainPrintsThePromptAnewWithTheDefaultSelected) {
  then([] { ui_record->pending_flag = CMDLINE_PENDING_ASK_AGAIN; });
  then([] {
    const CmdWndView v = cmdwnd_view();
    EXPECT_TRUE(v.selection);
    EXPECT_EQ(v.sel_start, 0);
    EXPECT_EQ(v.sel_end, 4);  // 0 .. n - 1 inclusive
    cmdwnd_type_text("7\r");  // replaces the default
  });
  EXPECT_EQ(read(0, nullptr, nullptr, "12.5", "Size"), 3);
  EXPECT_STREQ(cmd_line.line, "7");
  EXPECT_EQ(prompts_shown(), (std::vector<std::string>{"Size", "Size"}));
  EXPECT_EQ(g_track_starts, 2);
  EXPECT_EQ(g_track_stops, 2);
}

TEST_F(CmdlineTest, CommandTextsAreTypedIntoANewLineAndALoneSemicolonIsDropped) {
  then([] { txtparam_set_string(";", 0); });
  then([] { txtparam_set_string("line 1,1", 0); });
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_STREQ(cmd_line.line, "line 1,1");
  EXPECT_EQ(cmdwnd_line(cmdwnd_view().newest)->input_text, "line 1,1");
  EXPECT_EQ(cmdwnd_history()[0].text[0], '\0');  // not a typed line: no history
  // An empty command text is an empty answer; a pick gives 3 with no text.
  then([] { txtparam_set_string("", 1); });
  EXPECT_EQ(read(0), REQ_DONE);
  then([] { ui_record->pending_flag = CMDLINE_PENDING_PICK; });
  EXPECT_EQ(read(0), 3);
  EXPECT_STREQ(cmd_line.line, "");
}

TEST_F(CmdlineTest, AQuitEndsTheReadAfterItsFinishingSteps) {
  const std::int32_t options[] = {17002, 32767};
  EXPECT_EQ(read(CMDLINE_TOP, options), REQ_END);
  EXPECT_EQ(cmdline_state.cmdline_waiting, 0);
  EXPECT_EQ(g_track_starts, 1);
  EXPECT_EQ(g_track_stops, 1);
  EXPECT_EQ(ui_record->option_ids, nullptr);
  EXPECT_EQ(read_line_at_prompt(), 0);
  // Without a running interpreter or a command window nothing is asked.
  frame_state.command_loop_flag = 0;
  EXPECT_EQ(read(0), REQ_END);
  frame_state.command_loop_flag = 1;
  cmdwnd_wnd_proc(&g_reader_window, CMDWND_WM_NCDESTROY, 0, 0);
  EXPECT_EQ(read(0), REQ_END);
  EXPECT_EQ(g_waits, 1);
}

TEST_F(CmdlineTest, AReadStartedWhileOneWaitsRunsOnTopOfIt) {
  int inner = -1;
  std::string inner_line;
  then([&] {
    EXPECT_EQ(cmdline_state.cmdline_waiting, 1);
    // The inner read's answers come before the outer one's.
    g_actions.emplace_front([] { cmdwnd_type_text("\r"); });
    g_actions.emplace_front([] { cmdwnd_type_text("inner"); });
    inner = read(0, nullptr, nullptr, nullptr, "Inner>");
    inner_line = cmd_line.line;
    EXPECT_EQ(cmdline_state.cmdline_waiting, 1);  // the outer read still waits
  });
  then([] { txtparam_set_string("outer", 0); });
  EXPECT_EQ(read(CMDLINE_TOP, nullptr, nullptr, nullptr, "Outer>"), 3);
  EXPECT_EQ(inner, 3);
  EXPECT_EQ(inner_line, "inner");
  EXPECT_STREQ(cmd_line.line, "outer");
  EXPECT_EQ(cmdline_state.cmdline_waiting, 0);
  EXPECT_EQ(prompts_shown(), (std::vector<std::string>{"Outer>", "Inner>"}));
}

TEST_F(CmdlineTest, TheHistoryDialogPutsAChoiceIntoTheLineOrRunsIt) {
  cmdwnd_history_add("first", 0);
  cmdwnd_history_add("second", 0);
  calc_history_add("2*3", CALC_KIND_REAL);
  plat::tmpl_set_finder(&tmpl_find_in_language);
  cmdwnd_print_line(nullptr, ">", CMDWND_STYLE_PROMPT);
  plat::HeadlessUi& ui = plat::headless_ui();
  struct Case {
    const char* script;
    int result;
    const char* input;  // of the newest line after it
    std::uint8_t pending;
  };
  const Case cases[] = {
      {"dialog\npress 201\n", 1, "second", 0},   // the newest entry is selected
      {"dialog\npress 202\n", 1, "2*3", 0},
      {"dialog\npress 2\n", 0, "2*3", 0},
      {"dialog\ndblclick 402 0\n", 1, "2*3", CMDWND_PENDING_HISTORY},
  };
  for (const Case& c : cases) {
    ui_record->pending_flag = 0;
    ASSERT_TRUE(ui.load_answer_script(c.script).empty());
    EXPECT_EQ(cmdwnd_history_run(), c.result) << c.script;
    EXPECT_EQ(cmdwnd_line(cmdwnd_view().newest)->input_text, c.input) << c.script;
    EXPECT_EQ(ui_record->pending_flag, c.pending) << c.script;
  }
  // Help opens its page and keeps the dialog.
  static std::string g_help;
  g_help.clear();
  frame_seams.help.html_call = [](void*, const char*, int, std::intptr_t data) {
    if (data) g_help = reinterpret_cast<const char*>(data);
    return 1;
  };
  ASSERT_TRUE(ui.load_answer_script("dialog\npress 1000\npress 2\n").empty());
  EXPECT_EQ(cmdwnd_history_run(), 0);
  frame_seams.help.html_call = nullptr;
  EXPECT_EQ(g_help, "Naznach.htm");
  // The reader runs a text double-clicked while it waits: echoed, journalled,
  // not added to the history again.
  ui_record->pending_flag = 0;
  then([&] {
    ASSERT_TRUE(ui.load_answer_script("dialog\ndblclick 401 0\n").empty());
    EXPECT_EQ(cmdwnd_history_run(), 1);
  });
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_STREQ(cmd_line.line, "first");
  EXPECT_EQ(cmdwnd_line(cmdwnd_view().newest)->input_text, "first");
  EXPECT_NE(journal().find("first\r\n"), std::string::npos);
  EXPECT_STREQ(cmdwnd_history()[0].text, "first");
  EXPECT_STREQ(cmdwnd_history()[1].text, "second");
  EXPECT_EQ(cmdwnd_history()[2].text[0], '\0');
}

TEST_F(CmdlineTest, HeadlessTheAnswerScriptAndThenTheInputPlayTheUser) {
  int none[2];
  ASSERT_EQ(pipe(none), 0);
  close(none[1]);
  read_line_headless_input(none[0]);
  cmdline_wait = &cmdline_wait_default;
  plat::HeadlessUi& ui = plat::headless_ui();
  ASSERT_TRUE(ui.load_answer_script("type abc\ncmdkey Left\ntype X\ncmdkey Enter\n"
                                    "clipboard 12\ncmdkey Shift+Insert\ncmdkey Ctrl+Enter\ncmdkey End\ntype 3\n"
                                    "post 9\n"
                                    "type =1\n")
                  .empty());
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_STREQ(cmd_line.line, "abXc");
  EXPECT_EQ(read(CMDLINE_TOP), 3);  // a typed line with no key after it ends with Enter
  EXPECT_STREQ(cmd_line.line, "123");
  EXPECT_EQ(read(CMDLINE_MODAL), REQ_POSTED);
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_STREQ(cmd_line.line, "=1");
  // A prompt menu's choice with no prompt menu up: a plain menu shown meanwhile
  // does not take it, and the reader journals it without sending it anywhere.
  static int dispatched = 0;
  dispatched = 0;
  const auto saved_dispatch = frame_seams.menucmd.dispatch;
  frame_seams.menucmd.dispatch = [](std::uint32_t, void*, std::uint32_t, void*) { ++dispatched; };
  ASSERT_TRUE(ui.load_answer_script("popup 950\ntype =2\n").empty());
  const std::size_t sent_before = ui.commands().size();
  ASSERT_TRUE(ui.popup_menu(nullptr, {{950, "&Drop", false, false, false}}, 0, 0, nullptr));
  EXPECT_EQ(ui.commands().size(), sent_before);
  EXPECT_EQ(read(CMDLINE_TOP), 3);
  EXPECT_STREQ(cmd_line.line, "=2");
  EXPECT_NE(journal().find("popup 950 (no menu)"), std::string::npos);
  EXPECT_EQ(journal().find("menu 950"), std::string::npos);
  EXPECT_EQ(dispatched, 0);
  frame_seams.menucmd.dispatch = saved_dispatch;
  // Lines the script cannot read; then the input ends.
  EXPECT_EQ(ui.load_answer_script("cmdkey F5\ncmdkey Alt+Left\npost x\n"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(read(CMDLINE_TOP), REQ_END);
  read_line_headless_input(0);
  close(none[0]);
}

}  // namespace
