/*
 * Sends messages through msg_show, msg_show_boxed and msg_pending_add and checks where each one
 * ends up: a message line, a box, the pending queue, the start-up collection or the journal file.
 * The fixture points the message-window seam at record_line, so lines land in the shared vector
 * lines, while boxes and beeps are read back from the headless UI. Mute, collect, suspend and the
 * macro flags are global state that decides the route, so each test starts from a reset and sets
 * just the flags it needs. Expected texts are built from the loaded language, which must be there
 * before the first test runs.
 */
#include "core/msg/msg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/jou.h"
#include "core/msg/ui_text.h"
#include "core/tests/test_env.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

constexpr int ID = 13004;        // an ordinary message with a text
constexpr int BREAK_ID = 13003;  // said once per command
constexpr int NO_SUCH_ID = 1;

// The mode here is the one handed to the window, not the one given to msg_show: a message of mode
// 1 arrives as 2.
struct Line {
  std::string text;
  int mode;
};
std::vector<Line> lines;
void record_line(const char* text, int mode) { lines.push_back({text, mode}); }

// Keeps each call as its own entry, so a test sees how the text was cut into pieces as well as
// what it says.
struct RecordingEdit final : MsgEditSink {
  std::vector<std::string> calls;
  void replace_selection(const char* text) override { calls.emplace_back(text); }
};

std::string text_of(int id) { return txt_load_or_unknown(id)->text; }

// Copies the queue out, so a test can go on sending messages without holding a pointer into the
// service's storage. With a count of 0 the range is empty.
std::vector<_PENDING_MSG> pending_items() {
  int n = 0;
  const _PENDING_MSG* p = msg_pending_items(&n);
  return {p, p + n};
}

std::vector<_PENDING_MSG> collected_items() {
  int n = 0;
  const _PENDING_MSG* p = msg_collected_items(&n);
  return {p, p + n};
}

// The count comes back through the text argument, which for this id carries the address of a
// 32-bit integer. Starting at -1 tells a call that wrote nothing from an empty queue.
int pending_count() {
  std::int32_t n = -1;
  msg_show(MSG_PENDING_COUNT, reinterpret_cast<const char*>(&n), 0);
  return n;
}

// The service as the frame leaves it once its window exists and the command
// interpreter runs: unmuted, not collecting, message lines into a recorder.
class MsgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }

  // msg_reset returns to the load state, which is muted and collecting, so both flags have to be
  // cleared after it and not before. The macro flags are cleared because they would make warnings
  // vanish.
  void SetUp() override {
    msg_reset();
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = record_line;
    app_state.mac_running_unpaused = 0;
    app_state.mac_run_flag = 0;
    lines.clear();
  }

  void TearDown() override {
    msg_reset();
    app_state.mac_running_unpaused = 0;
    app_state.mac_run_flag = 0;
  }

  static plat::HeadlessUi& ui() { return plat::headless_ui(); }
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(MsgTest, LoadStateIsMutedAndCollecting) {
  msg_reset();
  EXPECT_EQ(msg_state.msg_mute, 1);
  EXPECT_EQ(msg_state.msg_collect, 1);
  EXPECT_EQ(msg_state.msg_suspend, 0);

  // Muted: nothing is shown or queued, but the start-up collection records,
  // with the argument's tabs expanded.
  msg_state.msg_suspend = 1;
  msg_show(ID, "a\tb", 1);
  msg_show(ID, nullptr, 255);
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(ui().boxes().empty());
  EXPECT_EQ(ui().beeps(), 0);
  // msg_suspend is 1 here and the queue is still empty, so mute takes precedence over suspension.
  EXPECT_TRUE(pending_items().empty());
  const auto c = collected_items();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].id, ID);
  // Tab stops lie every eight columns, counted from the start of the argument and not of the whole
  // text: "a" fills one column and the tab becomes seven spaces.
  EXPECT_EQ(c[0].text, text_of(ID) + ": a       b");
  EXPECT_EQ(c[0].mode, 2);
  EXPECT_EQ(c[1].text, text_of(ID));
  EXPECT_EQ(c[1].mode, 255);
}

TEST_F(MsgTest, LineModes) {
  // Mode 0 stays 0 and beeps once; modes 1, 3 and 4 all reach the window as 2, silently. line_mode
  // has no meaning in a row without a line.
  struct Case {
    int mode;
    bool line;
    int line_mode;
    int beeps;
  } cases[] = {
      {0, true, 0, 1}, {1, true, 2, 0}, {3, true, 2, 0}, {4, true, 2, 0},
      {7, false, 0, 0},  // other modes make no line unless boxes are forced
  };
  for (const Case& c : cases) {
    lines.clear();
    ui().reset_record();
    msg_show(ID, "x", c.mode);
    ASSERT_EQ(lines.size(), c.line ? 1u : 0u) << c.mode;
    if (c.line) {
      EXPECT_EQ(lines[0].text, text_of(ID) + ": x") << c.mode;
      EXPECT_EQ(lines[0].mode, c.line_mode) << c.mode;
    }
    EXPECT_EQ(ui().beeps(), c.beeps) << c.mode;
    EXPECT_TRUE(ui().boxes().empty()) << c.mode;
  }
}

TEST_F(MsgTest, BoxPath) {
  // Mode 255 makes a box by itself, the others need msg_show_boxed. Modes 0, 7 and 255 get the
  // error caption and icon, 1 and 4 the warning ones; mode 7 is an error without a beep.
  struct Case {
    bool boxed;  // through msg_show_boxed
    int mode;
    bool error;
    int beeps;
  } cases[] = {
      {false, 255, true, 1}, {true, 0, true, 1},  {true, 1, false, 0},
      {true, 4, false, 0},   {true, 7, true, 0},  {true, 255, true, 1},
  };
  for (const Case& c : cases) {
    ui().reset_record();
    const int answer = c.boxed ? msg_show_boxed(ID, "x", c.mode) : msg_show(ID, "x", c.mode);
    EXPECT_EQ(answer, plat::IDOK) << c.mode;
    // The forcing must end with the call, or the next ordinary message would turn into a box too.
    EXPECT_EQ(msg_state.msg_force_box, 0);
    ASSERT_EQ(ui().boxes().size(), 1u) << c.mode;
    const auto& box = ui().boxes()[0];
    EXPECT_EQ(box.text, text_of(ID) + ": x") << c.mode;
    EXPECT_EQ(box.caption, text_of(c.error ? 6063 : 6049)) << c.mode;
    EXPECT_EQ(box.type, plat::MB_OK | (c.error ? plat::MB_ICONERROR : plat::MB_ICONWARNING)) << c.mode;
    EXPECT_EQ(ui().beeps(), c.beeps) << c.mode;
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(MsgTest, Composition) {
  const std::string id_text = text_of(ID);
  const std::string long_arg(300, 'x');
  // A null and an empty argument both leave out the ": " separator. The length limit covers id
  // text, separator and argument together, so a long argument loses its end. An id without a text
  // falls back to the TXT_ID_MISSING text but keeps its argument.
  struct Case {
    int id;
    const char* arg;
    std::string expected;
  } cases[] = {
      {ID, nullptr, id_text},
      {ID, "", id_text},
      {ID, "a\tbc\td", id_text + ": a       bc      d"},
      {ID, long_arg.c_str(), (id_text + ": " + long_arg).substr(0, MSG_TEXT_MAX)},
      {NO_SUCH_ID, "f", text_of(TXT_ID_MISSING) + ": f"},
      {TXT_ID_BARE, "only\tme", "only    me"},  // the bare text: the argument alone
      {TXT_ID_BARE, nullptr, ""},
  };
  for (const Case& c : cases) {
    lines.clear();
    msg_show(c.id, c.arg, 0);
    ASSERT_EQ(lines.size(), 1u) << c.id;
    EXPECT_EQ(lines[0].text, c.expected) << c.id << " " << (c.arg ? c.arg : "(null)");
  }
}

TEST_F(MsgTest, SuspendedMessagesAreQueued) {
  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  EXPECT_EQ(msg_state.msg_suspend, 1);
  // Mode 1 is already turned into 2 when it enters the queue, while 4 stays 4 there, although a
  // line shown directly would turn 4 into 2 as well.
  msg_show(ID, "file.dat", 1);
  msg_show(ID, "a\tb", 4);  // queued as given: no tab expansion, mode 4 kept
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(pending_count(), 2);
  const auto p = pending_items();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].id, ID);
  EXPECT_EQ(p[0].text, text_of(ID) + ": file.dat");
  EXPECT_EQ(p[0].mode, 2);
  EXPECT_EQ(p[1].text, text_of(ID) + ": a\tb");
  EXPECT_EQ(p[1].mode, 4);
}

TEST_F(MsgTest, PendingControls) {
  // Queues one error and one warning, stored with modes 0 and 2. It suspends first, since
  // otherwise both would be shown at once.
  auto fill = [] {
    msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
    msg_show(ID, "e", 0);
    msg_show(ID, "w", 1);
  };

  fill();
  msg_show(MSG_PENDING_CLEAR, nullptr, 0);
  EXPECT_EQ(pending_count(), 0);
  // Clearing empties the queue but leaves messages suspended; dropping, below, also ends the
  // suspension.
  EXPECT_EQ(msg_state.msg_suspend, 1);

  fill();
  msg_show(MSG_PENDING_DROP, nullptr, 0);
  EXPECT_EQ(pending_count(), 0);
  EXPECT_EQ(msg_state.msg_suspend, 0);
  EXPECT_TRUE(lines.empty());

  // Replay: each message again as a line of its stored text and mode.
  fill();
  msg_show(MSG_PENDING_REPLAY, nullptr, 0);
  EXPECT_EQ(msg_state.msg_suspend, 0);
  EXPECT_EQ(pending_count(), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, text_of(ID) + ": e");
  EXPECT_EQ(lines[0].mode, 0);
  EXPECT_EQ(lines[1].text, text_of(ID) + ": w");
  EXPECT_EQ(lines[1].mode, 2);
}

TEST_F(MsgTest, PendingIntoAnEditControl) {
  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  msg_show(ID, "e", 0);
  msg_show(ID, "w", 3);
  RecordingEdit edit;
  // The sink travels through the text argument. The cast to MsgEditSink* comes first so that the
  // address passed is that of the base class, before the type is lost.
  msg_show(MSG_PENDING_TO_EDIT, reinterpret_cast<const char*>(static_cast<MsgEditSink*>(&edit)), 0);
  // Each message is written in three pieces: its stored mode with ": ", its text and a line break.
  // Mode 3 shows up as 2 because it was converted on entry.
  const std::vector<std::string> expected = {
      "0: ", text_of(ID) + ": e", "\r\n", "2: ", text_of(ID) + ": w", "\r\n",
  };
  EXPECT_EQ(edit.calls, expected);
  EXPECT_EQ(pending_count(), 0);
}

TEST_F(MsgTest, PendingBox) {
  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  EXPECT_EQ(msg_pending_box("cap", plat::MB_OK), -1);  // nothing pending: no box
  EXPECT_TRUE(ui().boxes().empty());
  // The suspension ends even when there was nothing to show.
  EXPECT_EQ(msg_state.msg_suspend, 0);

  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  msg_show(ID, "a", 0);
  msg_show(TXT_ID_BARE, "b", 1);
  // The answer is queued before the box opens; getting IDNO back shows that the user's choice is
  // passed through and not replaced by a fixed result.
  ui().push_answers({plat::IDNO});
  EXPECT_EQ(msg_pending_box("cap", plat::MB_YESNO | plat::MB_ICONWARNING), plat::IDNO);
  ASSERT_EQ(ui().boxes().size(), 1u);
  // Texts are joined by a line break with none after the last, and the modes are left out.
  EXPECT_EQ(ui().boxes()[0].text, text_of(ID) + ": a\r\nb");
  EXPECT_EQ(ui().boxes()[0].caption, "cap");
  EXPECT_EQ(ui().boxes()[0].type, plat::MB_YESNO | plat::MB_ICONWARNING);
  EXPECT_EQ(msg_state.msg_suspend, 0);
  EXPECT_EQ(pending_count(), 0);
}

TEST_F(MsgTest, UserBreakIsSaidOncePerCommand) {
  // The first break is shown and sets msg_13003_shown; the second finds it set and is dropped.
  // Queueing below obeys the same flag, so one of two is pending.
  msg_show(BREAK_ID, nullptr, 0);
  msg_show(BREAK_ID, nullptr, 0);
  EXPECT_EQ(lines.size(), 1u);

  msg_state.msg_13003_shown = 0;  // the next command prompt
  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  msg_show(BREAK_ID, nullptr, 0);
  msg_show(BREAK_ID, nullptr, 0);
  EXPECT_EQ(pending_count(), 1);

  // Start-up collection records each one; the first unmuted one is still shown.
  msg_state.msg_13003_shown = 0;
  // Ends the suspension left from the step above; otherwise the next breaks would be queued and
  // not shown.
  msg_show(MSG_PENDING_DROP, nullptr, 0);
  msg_state.msg_collect = 1;
  lines.clear();
  msg_show(BREAK_ID, nullptr, 0);
  msg_show(BREAK_ID, nullptr, 0);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(collected_items().size(), 2u);
}

TEST_F(MsgTest, WarningsWhileAMacroRuns) {
  // A message is dropped when three things hold together: a macro runs unpaused,
  // msg_macro_warnings is 0 and the mode is a warning. The first row meets all three; the fourth
  // is saved by the setting, the fifth by no macro running.
  struct Case {
    int running_unpaused;
    int setting;
    int mode;
    bool shown;
  } cases[] = {
      {1, 0, 1, false}, {1, 0, 3, false}, {1, 0, 0, true}, {1, 1, 1, true},
      {0, 0, 1, true},
      {1, 0, 4, true},  // only modes 1 to 3 count as dropped warnings
  };
  for (const Case& c : cases) {
    lines.clear();
    app_state.mac_running_unpaused = c.running_unpaused;
    msg_state.msg_macro_warnings = c.setting;
    msg_show(ID, nullptr, c.mode);
    EXPECT_EQ(lines.size(), c.shown ? 1u : 0u)
        << c.running_unpaused << " " << c.setting << " " << c.mode;
  }
}

TEST_F(MsgTest, QuietLineLetsOnlyErrorsThrough) {
  app_state.mac_run_flag = 1;
  msg_show(ID, nullptr, 1);
  msg_show(ID, nullptr, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].mode, 0);

  msg_show(ID, nullptr, 255);  // a box still shows
  EXPECT_EQ(ui().boxes().size(), 1u);

  // The filter also works on the way into the queue: the warning is discarded at once, so a later
  // replay could not bring it back.
  msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  msg_show(ID, nullptr, 2);
  msg_show(ID, nullptr, 0);
  const auto p = pending_items();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].mode, 0);
}

TEST_F(MsgTest, StartUpCollection) {
  msg_state.msg_mute = 1;
  msg_state.msg_collect = 1;
  msg_show(ID, "e", 0);
  msg_show(ID, "w", 2);
  // Adds to the collection directly, with the tab expanded. Mode 4 is kept in the record and
  // becomes line mode 2 when it is replayed below.
  msg_pending_add(TXT_ID_BARE, "direct\tone", 4);
  ASSERT_EQ(collected_items().size(), 3u);
  EXPECT_EQ(collected_items()[2].text, "direct  one");
  EXPECT_EQ(collected_items()[2].mode, 4);
  EXPECT_TRUE(lines.empty());

  // The main loop unmutes and stops collecting, then the frame replays.
  msg_state.msg_mute = 0;
  msg_state.msg_collect = 0;
  // Given to msg_pending_add, the control ids act on the start-up collection; given to msg_show,
  // they act on the pending queue.
  msg_pending_add(MSG_PENDING_REPLAY, nullptr, 0);
  EXPECT_TRUE(collected_items().empty());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, text_of(ID) + ": e");
  EXPECT_EQ(lines[0].mode, 0);
  EXPECT_EQ(lines[1].text, text_of(ID) + ": w");
  EXPECT_EQ(lines[1].mode, 2);
  EXPECT_EQ(lines[2].text, "direct  one");
  EXPECT_EQ(lines[2].mode, 2);

  msg_pending_add(ID, nullptr, 0);
  msg_pending_add(MSG_PENDING_CLEAR, nullptr, 0);
  EXPECT_TRUE(collected_items().empty());
}

TEST_F(MsgTest, ReplayWhileCollectingEmptiesTheCollection) {
  msg_state.msg_collect = 1;
  msg_show(ID, "a", 0);
  // The message was shown as well as collected, because the fixture is unmuted. Clearing here
  // leaves the replayed line as the one counted below.
  lines.clear();
  msg_pending_add(MSG_PENDING_REPLAY, nullptr, 0);
  EXPECT_EQ(lines.size(), 1u);
  // Collecting is still on while the replay shows its lines, so they must not end up in the
  // collection again.
  EXPECT_TRUE(collected_items().empty());
}

// With no window function set, a message that would have made a line is appended to the journal in
// the user folder, as its text and a line break without the mode.
TEST_F(MsgTest, WithoutAMessageWindowLinesGoToTheJournal) {
  test_env::TempFolder state("msg_journal");
  test_env::use_state_folder(state);
  jou_settings_default();
  msg_seams.msg_window_add_line = nullptr;
  msg_show(ID, "x", 1);
  msg_show(ID, "y", 7);  // no line, so nothing to keep
  const auto journal = plat::read_file(test_env::user_folder(state) + jou_settings.file_name);
  ASSERT_TRUE(journal.has_value());
  EXPECT_EQ(*journal, text_of(ID) + ": x\r\n");
}

}  // namespace
