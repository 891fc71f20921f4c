// The command loop: values typed at the prompt, failing and nested commands,
// exceptions, the start-up buffer with the automatic macros, the wake-up
// macro, the modified mark, and the headless line reader's rules.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/app/app_record.h"
#include "core/app/seams.h"
#include "frame/panels/pending_cmd.h"
#include "frame/panels/panel_store.h"
#include "frame/window/frame_host.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/tests/macro_test_env.h"

namespace {

using macro_test::Feed;
using macro_test::MacroTest;
using macro_test::said;
using macro_test::scene_line;
using macro_test::select_object;
using macro_test::step_adding_line;

// Tests put their own handlers behind this number to drive cmd_run. A handler's result of 3 means
// done, 2 nothing changed and 0 failed.
constexpr std::int32_t kUndo = 27;  // a command word whose handler lies above this layer

class CmdLoopTest : public MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    app_records_alloc();
  }
  // Takes back the process-wide settings a test may have left, the handler and the program folder,
  // then frees the records before the base class takes down what SetUp built first.
  void TearDown() override {
    cmd_set_handler(kUndo, nullptr);
    plat::set_program_folder("");
    app_records_free();
    MacroTest::TearDown();
  }
  // The number must be a registered command, since the found entry is used without a check.
  static std::string command_name(std::int32_t n) { return cmd_find(n)->name; }
};

// Nine lines give seven messages, because the two assignments show nothing. The first 14 answers
// "=x" and the second "x=", which shows the variable instead of changing it.
TEST_F(CmdLoopTest, TypedValuesAreShownAssignedOrReported) {
  Feed feed{"x=2+3*4", "=x", "x=", "s=\"a\"+\"b\"", "=s", "5", "=randomize()", "nosuch more", "quit;"};
  mac_cmd_loop();
  EXPECT_EQ(shown(), (std::vector<std::string>{"14", "14", "\"ab\"", said(13024), said(13022, "4"),
                                               said(13002, "nosuch more"), said(5367, "quit")}));
}

// Fractions are rounded to three decimals and trailing zeros dropped, so 1/3 shows as 0.333 and
// -0.0004 as a plain 0 without its sign. Large values are written out without an exponent.
TEST_F(CmdLoopTest, NumbersAreShownInTheAutomaticFormat) {
  Feed feed{"=2.5", "=1/3", "=1e20", "=-0.0004"};
  mac_cmd_loop();
  EXPECT_EQ(shown(), (std::vector<std::string>{"2.5", "0.333", "100000000000000000000", "0"}));
}

int g_depth = 0;
// Runs its own command again until cmd_run refuses, then passes that failure up through each
// level.
int nested() {
  ++g_depth;
  return cmd_run(kUndo) == 0 ? 0 : 3;
}

// Ten handlers are entered and the eleventh cmd_run is refused before its handler starts, so the
// count stops at 10. All ten levels then fail, yet the messages appear once.
TEST_F(CmdLoopTest, AnEleventhNestedCommandIsRefused) {
  cmd_set_handler(kUndo, &nested);
  g_depth = 0;
  EXPECT_EQ(cmd_run(kUndo), 0);
  EXPECT_EQ(g_depth, 10);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13294), said(13298)}));
  // Both counters must be back at zero after the unwinding, or later commands would start with
  // part of the limit already used.
  EXPECT_EQ(cmd_state.nesting, 0);
  EXPECT_EQ(cmd_state.depth, 0);
}

// Opens a prompt level and never closes it, but claims success with 3, so the failure has to come
// from the check in cmd_run.
int leaves_a_prompt_open() {
  mac_block_counter(1);
  return 3;
}

TEST_F(CmdLoopTest, APromptLevelLeftOpenFailsTheCommand) {
  cmd_set_handler(kUndo, &leaves_a_prompt_open);
  EXPECT_EQ(cmd_run(kUndo), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13294), said(13296)}));
}

int closes_twice() {
  mac_block_counter(0);
  return 3;
}

// The surplus close does not fail the command, which still returns 3. It surfaces at the next
// req_ask, which gives REQ_BREAK instead of taking the "1" that is waiting.
TEST_F(CmdLoopTest, APromptLevelClosedTooOftenIsReportedByTheNextRequest) {
  cmd_set_handler(kUndo, &closes_twice);
  EXPECT_EQ(cmd_run(kUndo), 3);
  Feed feed{"1"};
  EXPECT_EQ(req_ask(nullptr, nullptr, "Value", REQ_F_REAL), REQ_BREAK);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13294), said(13297)}));
}

int throws() { throw std::runtime_error("a fault in a handler"); }

// The exception must not leave cmd_run: the message names the command by its number, 27, and the
// next line is still evaluated to 2.
TEST_F(CmdLoopTest, AnExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
  cmd_set_handler(kUndo, &throws);
  Feed feed{command_name(kUndo), "=1+1"};
  mac_cmd_loop();
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13294), said(13295, "27"), "2"}));
}

class CmdLoopSceneTest : public macro_test::MacroSceneTest {
 protected:
  void TearDown() override {
    cmd_set_handler(kUndo, nullptr);
    MacroSceneTest::TearDown();
  }
};

bool g_half_step_throws = false;
// Begins a step, adds a line, deletes the scene's last object, and fails.
int half_step() {
  undo_begin_step(kUndo);
  // Taken before the new line is added, because scene_line appends and the last object would then
  // be the new one.
  ENT_HEADER* gone = scene_state.scene_objects.last;
  undo_note_added(scene_line(7));
  obj_delete_from_scene(gone);
  if (g_half_step_throws) throw std::runtime_error("half way");
  return 0;
}

// The first line is added in a finished step and the second outside any step, so the history holds
// one record before the command runs. After the failure the objects, their order, the selection
// and that record must all be as they were. The second round throws instead of returning 0 and
// starts from what the first rollback left.
TEST_F(CmdLoopSceneTest, AFailedCommandsOpenStepIsCancelled) {
  ENT_HEADER* a = step_adding_line(9, 0);
  ENT_HEADER* b = scene_line(1);
  select_object(a);
  const std::int32_t live = scene_state.obj_live_count;
  cmd_set_handler(kUndo, &half_step);
  for (bool throws : {false, true}) {
    g_half_step_throws = throws;
    EXPECT_EQ(cmd_run(kUndo), 0);
    ASSERT_EQ(scene_state.scene_objects.count, 2);
    EXPECT_EQ(scene_state.scene_objects.first, a);
    EXPECT_EQ(scene_state.scene_objects.last, b);
    EXPECT_EQ(scene_state.scene_selection.count, 1);
    EXPECT_EQ(scene_state.scene_selection.first, a);
    EXPECT_EQ(scene_state.obj_live_count, live);
    EXPECT_EQ(undo_count(), 1);
    EXPECT_EQ(undo_history_record(0)->added.first, a);
    // A code of 0 with nothing removed means that no half-finished step stays open to collect
    // later changes.
    EXPECT_EQ(undo_current_record()->code, 0);
    EXPECT_EQ(undo_current_record()->removed.count, 0);
  }
  shown();
}

// A toolbar button whose item asks to stay pressed: what the stub control saw,
// and the pending command at each prompt the loop shows.
int g_button_down = 0;
// Counts the commands sent to the frame; it must stay 0, as the command is typed and not sent by
// the button.
int g_button_sent = 0;
int g_handler_result = 0;
std::vector<std::int32_t> g_pending_at_prompt;
// Notes the pending command before handing the read to the ordinary fed reader, which gives one
// entry for each prompt.
int probing_line(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* text,
                 ReqLineFn fn, int mode) {
  g_pending_at_prompt.push_back(panel_pending_value().command);
  return macro_test::fed_line(prompt, options, ints, text, fn, mode);
}

TEST_F(CmdLoopTest, APressedButtonComesUpHoweverItsCommandEnds) {
  // Both hook tables are shared by the whole process, so they are saved here and put back at the
  // end.
  const PENDING_PANEL_OPS saved_ops = pending_panel_ops;
  const CMD_NEIGHBOURS saved_hooks = cmd_neighbours;
  pending_panel_ops.toolbar_press = [](std::int32_t, std::int32_t, int press) {
    g_button_down = press;
    return 1;
  };
  pending_panel_ops.frame_command = [](std::int32_t, plat::WindowHandle) { ++g_button_sent; };
  cmd_neighbours.panel_release_pending = &panel_release_pending_cmd;  // as the interface layer puts it
  cmd_set_handler(kUndo, [] { return g_handler_result; });
  struct Case {
    const char* what;
    int result;
  };
  for (const Case& c : {Case{"done", 3}, Case{"nothing changed", 2}, Case{"failed", 0}}) {
    g_handler_result = c.result;
    g_button_sent = 0;
    panel_button_pressed(4, kUndo, PI_OPTION_A);
    ASSERT_EQ(g_button_down, 1) << c.what;
    ASSERT_EQ(panel_pending_value().command, kUndo) << c.what;
    Feed feed{command_name(kUndo), "=1"};
    macro_seams.read_line = &probing_line;
    g_pending_at_prompt.clear();
    // The loop prompts three times: for the command, for "=1", and for the read that finds the
    // feed empty. That is why three pending values are expected.
    mac_cmd_loop();
    // Pressed while the command was read; up at the prompt after it.
    EXPECT_EQ(g_pending_at_prompt, (std::vector<std::int32_t>{kUndo, 0, 0})) << c.what;
    EXPECT_EQ(g_button_down, 0) << c.what;
    EXPECT_EQ(panel_pending_value().command, 0) << c.what;
    EXPECT_EQ(g_button_sent, 0) << c.what;  // the next prompt does not send it again
    EXPECT_TRUE(macro_test::g_feed.empty()) << c.what;
    shown();
  }
  panel_pending_reset();
  pending_panel_ops = saved_ops;
  cmd_neighbours = saved_hooks;
}

// A result of 0 normally counts as a failure, but with end_of_input set the loop ends quietly.
TEST_F(CmdLoopTest, QuitEndsTheLoopWithoutAFailureReport) {
  cmd_set_handler(1, [] {
    cmd_state.end_of_input = 1;
    return 0;
  });
  Feed feed{"quit;", "=1"};
  mac_cmd_loop();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(macro_test::g_feed.size(), 1u);  // "=1" was never read
  // The loop clears the flag on its way out, so a later loop would not end at once.
  EXPECT_EQ(cmd_state.end_of_input, 0);
  cmd_set_handler(1, nullptr);
}

TEST_F(CmdLoopTest, TransparentCommandsRunInsideAPrompt) {
  cmd_set_handler(38, [] {
    const int r = req_ask(nullptr, nullptr, "Name", REQ_F_VARIABLE);
    if (r != REQ_VARIABLE) return r;
    MAC_REF ref = 0;
    // The answer buffer holds the raw bytes of the reference, so they are copied out rather than
    // read through a cast pointer.
    std::memcpy(&ref, inp_answer.data, sizeof ref);
    return mac_set_output_target(ref) ? 3 : 0;
  });
  {
    // The apostrophe starts a command inside the open prompt. Here x answers the prompt of
    // setname, and the 5 left on the line answers the original request.
    Feed feed{"'setname x 5"};
    EXPECT_EQ(req_ask(nullptr, nullptr, "Value", REQ_F_REAL), REQ_REAL);
    EXPECT_DOUBLE_EQ(req_answer_number(), 5);
    // A target that is set shows that the handler really ran, and did not merely have its words
    // skipped.
    EXPECT_NE(mac_interp.out_target, 0);
  }
  // A command that is not transparent is refused there; Enter leaves the transparent prompt.
  Feed feed{"'" + command_name(kUndo), "", "6"};
  EXPECT_EQ(req_ask(nullptr, nullptr, "Value", REQ_F_REAL), REQ_REAL);
  EXPECT_DOUBLE_EQ(req_answer_number(), 6);
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13015, command_name(kUndo))}));
  cmd_set_handler(38, nullptr);
}

int asks_twice() {
  for (int i = 0; i < 2; ++i)
    if (req_ask(nullptr, nullptr, "Value", REQ_F_REAL) != REQ_REAL) return 0;
  return 3;
}

// The 1 answers the first prompt, the colon puts "=2" off, and the 3 from the next line answers
// the second prompt. Only when the command has finished does "=2" run and show 2, which is the
// single message expected.
TEST_F(CmdLoopTest, ADeferredTextRunsOnceThePromptIsAnswered) {
  cmd_set_handler(kUndo, &asks_twice);
  // ':' hands the second prompt to the user; the rest of the line follows it.
  Feed feed{command_name(kUndo) + " 1 :=2", "3"};
  mac_cmd_loop();
  EXPECT_EQ(shown(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(cmd_state.deferred_length, 0);
}

// The colon holds "=2" back while "=3" runs first, and the empty line then releases it, hence the
// order 1, 3, 2.
TEST_F(CmdLoopTest, ALinePutAsideWaitsForAnEmptyLine) {
  Feed feed{"=1 :=2", "=3", ""};
  mac_cmd_loop();
  EXPECT_EQ(shown(), (std::vector<std::string>{"1", "3", "2"}));
  // While a line is waiting, the command prompt changes to this text, seen here at the second
  // read.
  EXPECT_EQ(macro_test::g_prompts[1], std::string(txt_load(16041)) + ":");
}

// Cancelling also drops the put-aside mark, so no held line is left waiting for an empty one.
TEST_F(CmdLoopTest, CancelSetsTheCancelledState) {
  cmd_state.put_aside = 1;
  EXPECT_EQ(cmd_cancel(), 0);
  EXPECT_EQ(cmd_state.state, 2);
  EXPECT_EQ(cmd_state.put_aside, 0);
}

// The automatic macro comes out first although the other lines were queued before anything was
// read. Only the command lines are looked at here; the macros themselves are not run.
TEST_F(CmdLoopTest, AutoStartRunsBeforeAQueuedLine) {
  ordel_test::TempFolder folder("macro_program");
  std::ofstream(folder.str() + "AutoStart.mac") << "x=1\n";
  std::ofstream(folder.str() + "AutoFinish.mac") << "x=2\n";
  plat::set_program_folder(folder.str());
  ASSERT_TRUE(mac_exec_line_queue("=1", nullptr));
  ASSERT_TRUE(startup_add_command(20, "scene.j7"));
  // Room for a line of 256 characters and its terminating zero.
  char line[257];
  ASSERT_TRUE(startup_next_line(line));
  EXPECT_EQ(std::string(line), "macro \"" + folder.str() + "AutoStart.mac\";");
  ASSERT_TRUE(startup_next_line(line));
  EXPECT_STREQ(line, "=1");
  ASSERT_TRUE(startup_next_line(line));
  EXPECT_STREQ(line, "open \"scene.j7\"");
  EXPECT_FALSE(startup_next_line(line));
  // At the end AutoFinish.mac runs once, and quit follows it.
  EXPECT_TRUE(autofinish_arm());
  // Arming a second time is refused, which keeps the finishing macro from being queued twice.
  EXPECT_FALSE(autofinish_arm());
  ASSERT_TRUE(startup_next_line(line));
  EXPECT_EQ(std::string(line), "macro \"" + folder.str() + "AutoFinish.mac\";");
  ASSERT_TRUE(startup_next_line(line));
  EXPECT_STREQ(line, "quit;");
  EXPECT_FALSE(startup_next_line(line));
}

TEST_F(CmdLoopTest, TheStartupBufferHoldsTenLines) {
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(AddStrToStartupBuffer("=1"));
  EXPECT_FALSE(AddStrToStartupBuffer("=1"));
  EXPECT_FALSE(AddStrToStartupBuffer(nullptr));
}

TEST_F(CmdLoopTest, ALineTooLongForItsArgumentIsRefused) {
  char out[257];
  // The quote inside the argument is escaped with a backslash, so that it does not end the quoted
  // argument early.
  EXPECT_TRUE(cmd_line_build(out, "open", "a\"b", 1));
  EXPECT_STREQ(out, "open \"a\\\"b\";");
  const std::string argument(250, 'p');
  EXPECT_FALSE(cmd_line_build(out, "open", argument.c_str(), 1));
  char expected[256];
  // The message gives the argument's length and the room it had: 251 less the four letters of
  // "open" and one more is 246, too little for 250 characters.
  std::snprintf(expected, sizeof expected, txt_load(13973), 250, 251 - 4 - 1);
  // The second message shows the refused line with its argument cut to 120 characters.
  EXPECT_EQ(shown(), (std::vector<std::string>{expected, "open \"" + std::string(120, 'p') + "\";"}));
}

TEST_F(CmdLoopTest, TheWakeUpMacroArrivesThroughThePendingBuffer) {
  ordel_test::TempFolder folder("macro_wakeup");
  std::ofstream(folder.str() + "AutoWakeUp.mac") << "x=1\n";
  plat::set_program_folder(folder.str());
  int fds[2];
  // The write end stays open with nothing written, so the reader waits instead of finding the end
  // of its input, and only the timer can supply a line.
  ASSERT_EQ(pipe(fds), 0);
  read_line_headless_input(fds[0]);
  EXPECT_TRUE(autowakeup_set(20));
  // Nothing is typed: the timer fires while the prompt waits.
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 1), 3);
  EXPECT_EQ(std::string(cmd_line.line), "macro \"" + folder.str() + "AutoWakeUp.mac\";");
  // Taking the line must clear the flag, or the same macro would be delivered again at the next
  // prompt.
  EXPECT_EQ(ui_record->pending_flag, 0);
  EXPECT_EQ(cmd_state.wakeup_running, 0);
  // With the last writer gone the pipe reports its end, and the same read now gives REQ_END.
  close(fds[1]);
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 1), REQ_END);
  close(fds[0]);
  read_line_headless_input(0);
}

TEST_F(CmdLoopTest, TheHeadlessReaderKeepsTheCommandPromptsRules) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // One stream serves the reads below in order: two lines to ignore, one ending in CR LF, an empty
  // one, a UTF-8 one, one at the length limit, and one over it without a newline.
  const std::string input = "\n;\nfirst\r\n\n\xD0\x90\xD0\xB1\n" + std::string(256, 'y') + "\n" + std::string(300, 'z');
  ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Closed before reading starts, so the reads after the last line find the end of the input and
  // do not block.
  close(fds[1]);
  read_line_headless_input(fds[0]);
  // At the command prompt an empty line and a lone ';' are ignored.
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 1), 3);
  EXPECT_STREQ(cmd_line.line, "first");
  // With 0x008 an empty line ends the read; elsewhere too.
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 9), REQ_DONE);
  EXPECT_EQ(read_line_headless("Value:", nullptr, nullptr, "", nullptr, 0), 3);
  EXPECT_STREQ(cmd_line.line, "\xC0\xE1");  // UTF-8 in, Windows-1251 inside
  // 256 characters are a line; a longer one is refused whole, as a macro's is.
  EXPECT_EQ(read_line_headless("Value:", nullptr, nullptr, "", nullptr, 0), 3);
  EXPECT_EQ(std::string(cmd_line.line), std::string(256, 'y'));
  shown();
  // The line of 300 characters is dropped whole with a message, and as nothing follows it the same
  // read ends with REQ_END.
  EXPECT_EQ(read_line_headless("Value:", nullptr, nullptr, "", nullptr, 0), REQ_END);
  const std::vector<std::string> refused = shown();
  ASSERT_EQ(refused.size(), 1u);
  // A search that may only match at position 0 is a test of the beginning, so the message may go
  // on quoting more of the long line.
  EXPECT_EQ(refused[0].rfind(said(MAC_MSG_LINE_TOO_LONG, "zzz"), 0), 0u) << refused[0];
  EXPECT_EQ(read_line_headless("Value:", nullptr, nullptr, "", nullptr, 0), REQ_END);
  close(fds[0]);
  // The pending command buffer comes first; a lone ';' there is dropped at the prompt.
  int empty[2];
  ASSERT_EQ(pipe(empty), 0);
  // A pipe that is already at its end makes sure that a line returned below can only have come
  // from the pending buffer.
  close(empty[1]);
  read_line_headless_input(empty[0]);
  std::snprintf(ui_record->pending_command, UI_PENDING_SIZE, ";");
  ui_record->pending_flag = 1;
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 1), REQ_END);
  std::snprintf(ui_record->pending_command, UI_PENDING_SIZE, "redraw");
  ui_record->pending_flag = 1;
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 1), 3);
  EXPECT_STREQ(cmd_line.line, "redraw");
  close(empty[0]);
  read_line_headless_input(0);
  // The closing program ends every read.
  frame_state.command_loop_flag = 0;
  EXPECT_EQ(read_line_headless("Command:", nullptr, nullptr, "", nullptr, 1), REQ_END);
}

TEST_F(CmdLoopTest, TheModifiedMarkIsAddedOnceAndRemoved) {
  ASSERT_TRUE(frame_host().create_frame("Frame", "Ordel"));
  title_mark_modified(1);
  title_mark_modified(1);
  EXPECT_EQ(frame_host().frame_title(), "Ordel *");
  title_mark_modified(0);
  EXPECT_EQ(frame_host().frame_title(), "Ordel");
  // A title that is just a star must survive marking and unmarking, as the mark is a space and a
  // star added at the end.
  frame_host().set_frame_title("*");
  title_mark_modified(1);
  title_mark_modified(0);
  EXPECT_EQ(frame_host().frame_title(), "*");
  // The scene-changed flag follows the state even when the title already
  // shows it (a new scene cleared the flag alone).
  title_mark_modified(1);
  app_state.scene_changed = 0;
  title_mark_modified(1);
  EXPECT_EQ(scene_is_changed(), 1);
  title_mark_modified(0);
  EXPECT_EQ(scene_is_changed(), 0);
  frame_host().destroy_frame();
}

}  // namespace
