/*
 * Checks how a UI with no screen answers the questions a program asks. A test queues answers on
 * its own HeadlessUi, asks through the normal calls, then compares the results with the stored
 * records and the journal lines handed to a sink. Questions draw on queues in order, and a spent
 * queue gives the question's default or a cancel. Later tests feed input events and drive a manual
 * clock. The window layer and the process backend are shared by the whole process, so the tests
 * that touch them put them back before ending.
 */
#include "platform/ui/ui_headless.h"
#include "platform/ui/window_headless.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// MB_DEFBUTTON flags choose by position, not by meaning: MB_YESNOCANCEL with MB_DEFBUTTON3 gives
// its third button, Cancel. With no such flag the first button counts, and icon or modality bits
// leave the result unchanged.
TEST(UiHeadless, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    unsigned type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONERROR | MB_TASKMODAL, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
  };
  // All rows share this one check, so the printed type tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(message_box_default_answer(c.type), c.answer) << c.type;
}

// One scripted answer is spent per box even when the box cannot use it. IDRETRY goes to the second
// box, which has just Yes and No, so that box gives No and the 0 is left for the third.
TEST(UiHeadless, ScriptedAnswersThenDefaultsAndEveryBoxIsJournalled) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  std::vector<std::string> journal;
  ui.set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  ui.push_answers({IDNO, IDRETRY, 0});

  EXPECT_EQ(ui.message_box(nullptr, "Сохранить?", "Вопрос", MB_YESNO), IDNO);
  // An answer the box cannot give falls back to its default button.
  EXPECT_EQ(ui.message_box(nullptr, "b", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(ui.message_box(nullptr, "c", "", MB_OKCANCEL), IDOK);  // 0 = default
  EXPECT_EQ(ui.message_box(nullptr, "d", "", MB_YESNO), IDYES);   // script exhausted

  // ASSERT stops the test here, because the indexing below would run past the end of a shorter
  // vector.
  ASSERT_EQ(ui.boxes().size(), 4u);
  EXPECT_EQ(ui.boxes()[0].answer, IDNO);
  ASSERT_EQ(journal.size(), 4u);
  // A box's journal line holds caption and text but not the answer; the answer is read from
  // boxes().
  EXPECT_EQ(journal[0], "Вопрос: Сохранить?");
  EXPECT_EQ(journal[1], "b");
}

TEST(UiHeadless, FileChoicesComeFromTheScriptElseCancel) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  std::vector<std::string> journal;
  ui.set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  ui.push_file_choices({"/data/b.mdb", ""});

  std::string path = "/data/a.mdb";
  // The path goes in as the starting file and comes back as the chosen one, so it changes from
  // a.mdb to b.mdb.
  EXPECT_TRUE(ui.choose_open_file(nullptr, "Open", "Db|*.mdb", path));
  EXPECT_EQ(path, "/data/b.mdb");
  EXPECT_FALSE(ui.choose_open_file(nullptr, "Open", "", path));  // scripted cancel
  EXPECT_FALSE(ui.choose_open_file(nullptr, "Open", "", path));  // script exhausted
  // Neither cancel touched the path, so a caller keeps its earlier file.
  EXPECT_EQ(path, "/data/b.mdb");

  ASSERT_EQ(ui.file_choices().size(), 3u);
  // The record holds the starting path as it was when asked, although the caller's string has
  // since become b.mdb.
  EXPECT_EQ(ui.file_choices()[0].initial, "/data/a.mdb");
  EXPECT_EQ(ui.file_choices()[1].chosen, "");
  // A choice journals the new path; a cancel journals the starting path followed by the cancel
  // mark.
  EXPECT_EQ(journal, (std::vector<std::string>{"Open: /data/b.mdb", "Open: /data/b.mdb -> (cancel)",
                                               "Open: /data/b.mdb -> (cancel)"}));
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(UiHeadless, TextQuestionsTakeTheScriptElseTheDefault) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  std::vector<std::string> journal;
  ui.set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  ui.push_text_answer("typed");
  ui.push_text_cancel();

  std::string text = "dflt";
  EXPECT_TRUE(ui.ask_text(nullptr, "Name?", "Ask", text));
  EXPECT_EQ(text, "typed");
  // Put back because the first answer overwrote it; otherwise the next check could not show that a
  // cancel leaves the text alone.
  text = "dflt";
  EXPECT_FALSE(ui.ask_text(nullptr, "Name?", "Ask", text));  // scripted cancel
  EXPECT_EQ(text, "dflt");
  // Running out of script differs from a cancel: the call returns true, as if the user had
  // accepted the offered text.
  EXPECT_TRUE(ui.ask_text(nullptr, "Name?", "", text));  // script exhausted: the default
  EXPECT_EQ(text, "dflt");

  ASSERT_EQ(ui.questions().size(), 3u);
  EXPECT_TRUE(ui.questions()[1].cancelled);
  EXPECT_EQ(journal, (std::vector<std::string>{"Ask: Name? -> typed", "Ask: Name? -> (cancel)", "Name? -> dflt"}));
}

TEST(UiHeadless, CursorIsSwappedAndEventsNeverBlock) {
  HeadlessUi ui;
  CursorHandle wait = ui.wait_cursor();
  // set_cursor returns the handle it replaces, which lets a caller restore the earlier cursor;
  // here there was none yet.
  EXPECT_EQ(ui.set_cursor(wait), nullptr);
  EXPECT_EQ(ui.set_cursor(nullptr), wait);
  // The result tells a loop whether to go on: true until a quit is requested, false afterwards.
  EXPECT_TRUE(ui.pump_events(1000));
  ui.request_quit();
  EXPECT_FALSE(ui.pump_events(1000));
  EXPECT_EQ(ui.capture_program_windows(), nullptr);
  std::uint32_t custom[16] = {};
  // The answer is -1, not the starting colour 0x123456, so a caller can tell that nothing was
  // picked.
  EXPECT_EQ(ui.choose_color(nullptr, 0x123456, custom), -1);
}

TEST(UiHeadless, QuitRequestEndsTheLoopWithItsCode) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  std::vector<std::string> journal;
  ui.set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  // Posting through the base interface must reach the same quit state that the HeadlessUi calls
  // read below.
  UiBackend& backend = ui;
  backend.post_quit(0);
  EXPECT_TRUE(ui.quit_requested());
  EXPECT_EQ(ui.quit_code(), 0);
  EXPECT_FALSE(ui.pump_events(1));
  // The quit request is a journal line of its own; the failed pump adds none.
  EXPECT_EQ(journal.size(), 1u);
  backend.post_quit(3);
  // A later request replaces the code of the earlier one.
  EXPECT_EQ(ui.quit_code(), 3);
  // Clearing the record also drops the pending quit, so the pump returns true again.
  ui.reset_record();
  EXPECT_TRUE(ui.pump_events(1));
}

TEST(UiHeadless, ProcessBackendCanBeReplaced) {
  EXPECT_TRUE(ui().headless());
  EXPECT_EQ(&ui(), &headless_ui());
  HeadlessUi other;
  ui_set_backend(&other);
  EXPECT_EQ(&ui(), &other);
  // The backend is held by address, and the local object dies with this test. Passing null returns
  // the process to headless_ui(), so later callers do not reach a dead object.
  ui_set_backend(nullptr);
  EXPECT_EQ(&ui(), &headless_ui());
}

}  // namespace

namespace {

using namespace plat;

TEST(UiHeadless, ListChoicesComeFromTheScriptElseThePreselectedItem) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  std::vector<std::string> journal;
  ui.set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  UiListDialog dialog;
  dialog.caption = "Ordel";
  dialog.message = "Язык?";
  dialog.items = {{"RUSSIAN", 0}, {"ENGLISH", 1}};
  dialog.selected = 1;
  // With two items the valid indexes are 0 and 1. The 7 is still used up by its question, which
  // then falls back to the preselected index 1.
  ui.push_list_choices({0, LIST_CANCELLED, 7});

  EXPECT_EQ(ui.choose_list_item(nullptr, dialog), 0);
  EXPECT_EQ(ui.choose_list_item(nullptr, dialog), LIST_CANCELLED);
  EXPECT_EQ(ui.choose_list_item(nullptr, dialog), 1);  // no such item: the preselected one
  EXPECT_EQ(ui.choose_list_item(nullptr, dialog), 1);  // script used up
  dialog.selected = -1;
  EXPECT_EQ(ui.choose_list_item(nullptr, dialog), LIST_CANCELLED);  // nothing to confirm

  ASSERT_EQ(ui.lists().size(), 5u);
  // The record keeps the item texts, and the journal likewise names the chosen item by text rather
  // than index.
  EXPECT_EQ(ui.lists()[0].items, (std::vector<std::string>{"RUSSIAN", "ENGLISH"}));
  EXPECT_EQ(journal[0], "Ordel: Язык? -> RUSSIAN");
  EXPECT_EQ(journal[1], "Ordel: Язык? -> (cancel)");
}

TEST(UiHeadless, TheScreenAndItsFonts) {
  HeadlessUi ui;
  const DisplayCaps caps = ui.display_caps();
  EXPECT_EQ(caps.width, 1920);
  EXPECT_EQ(caps.height, 1080);
  EXPECT_EQ(caps.dpi_x, 96);
  EXPECT_EQ(caps.bits_per_pixel, 24);
  // The message font is of the default set and shows Cyrillic on the screen.
  LogFont font{};
  ASSERT_TRUE(ui.font_description(ui.message_font(), font));
  EXPECT_EQ(font.char_set, DEFAULT_CHARSET);
  // The description repeats the set the font was made with, while the screen set is the one it
  // resolves to.
  EXPECT_EQ(ui.font_screen_charset(ui.message_font()), RUSSIAN_CHARSET);
  LogFont made{};
  made.char_set = ANSI_CHARSET;
  FontHandle handle = ui.create_font(made);
  ASSERT_TRUE(ui.font_description(handle, font));
  EXPECT_EQ(font.char_set, ANSI_CHARSET);
  ui.delete_font(handle);
  // A deleted handle is no longer known, so its description fails.
  EXPECT_FALSE(ui.font_description(handle, font));
}

}  // namespace

namespace {

using namespace plat;

TEST(UiHeadlessInput, PeekingLeavesEventsQueuedAndMasksSelectKinds) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  // The window layer is shared by the process; events left there by another test would make the
  // first check fail.
  headless_windows().reset();
  EXPECT_FALSE(ui.input_pending(INPUT_KEY | INPUT_MOUSEMOVE | INPUT_MOUSEBUTTON));
  // Pending input has two sources, this UI's own queue and the window layer's. The wheel goes to
  // the first and the middle press to the second, and the peeks below must see both.
  ui.push_input({InputKind::Wheel, 0, false});
  headless_windows().queue_event({WndEvent::ButtonDown, WndEvent::Middle, 5, 5, 0});
  struct Case {
    unsigned mask;
    bool pending;
  } masks[] = {{INPUT_MOUSEMOVE, false}, {INPUT_KEY, false}, {INPUT_MOUSEBUTTON, true}};
  for (const Case& c : masks) EXPECT_EQ(ui.input_pending(c.mask), c.pending) << c.mask;
  EXPECT_TRUE(ui.input_peek(InputKind::Wheel));
  EXPECT_TRUE(ui.input_peek(InputKind::MiddleDown));
  EXPECT_FALSE(ui.input_peek(InputKind::LeftDown));
  // Three mask checks and three peeks later, both events are still in their queues.
  EXPECT_EQ(ui.inputs_queued(), 1u);
  EXPECT_EQ(headless_windows().queued_events(), 1u);
  // The answer script's next key step waits as a key press.
  EXPECT_TRUE(ui.load_answer_script("key Alt+F4\nkey Ctrl+C\n").empty());
  // Alt turns F4 into a system key press. Ctrl+C would be a plain one, but it stands behind Alt+F4
  // and so is not seen yet.
  EXPECT_TRUE(ui.input_peek(InputKind::SysKeyDown));
  EXPECT_FALSE(ui.input_peek(InputKind::KeyDown));
  headless_windows().reset();
}

TEST(UiHeadlessInput, CtrlThenCTakesTheKeyPressesUpToIt) {
  HeadlessUi ui;
  ui.set_echo_to_stderr(false);
  ui.push_input({InputKind::KeyDown, 'C', false});  // C alone is no break
  EXPECT_FALSE(ui.input_break_keys());
  ui.push_input({InputKind::Wheel, 0, false});
  ui.push_input({InputKind::KeyDown, 0x11, false});
  ui.push_input({InputKind::KeyDown, 'C', false});
  ui.push_input({InputKind::KeyDown, 'X', false});
  // The queue is C, wheel, Ctrl, C, X. The break removes the key presses through the second C,
  // including the stray first one, and leaves the wheel and X in order.
  EXPECT_TRUE(ui.input_break_keys());
  InputEvent e;
  ASSERT_TRUE(ui.take_input(e));
  EXPECT_EQ(e.kind, InputKind::Wheel);
  ASSERT_TRUE(ui.take_input(e));
  EXPECT_EQ(e.vk, 'X');
  EXPECT_FALSE(ui.take_input(e));
  // Here the event itself carries the Ctrl state, so no separate Ctrl press is needed before it.
  ui.push_input({InputKind::KeyDown, 'C', true});
  EXPECT_TRUE(ui.input_break_keys());
  // From the answer script: only when it is the next step.
  EXPECT_TRUE(ui.load_answer_script("key Ctrl+C\n").empty());
  EXPECT_TRUE(ui.input_break_keys());
  // Recognising the break also used up the script step.
  EXPECT_EQ(ui.frame_steps_left(), 0u);
}

// A static function fits the timer's plain callback; the context must point to an int that
// outlives the timer.
struct Ticks {
  static void count(void* context) { ++*static_cast<int*>(context); }
};

TEST(UiHeadlessInput, ManualClockAnswersTheTickAndRunsDueTimers) {
  HeadlessUi ui;
  ui.set_clock(1000);
  EXPECT_EQ(ui.tick_count(), 1000u);
  int ticks = 0;
  const int id = ui.timer_start(100, &Ticks::count, &ticks);
  ui.advance_clock(99);
  EXPECT_EQ(ticks, 0);
  // From 1099 the clock moves to 1350. The one call runs every period that fell due, so the count
  // goes up by three, not one.
  ui.advance_clock(251);  // due at 1100, 1200, 1300
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(ui.tick_count(), 1350u);
  // Stopped before the clock jumps, so the timer adds nothing to the wrap check.
  ui.timer_stop(id);
  ui.set_clock(0xFFFFFFF0u);  // wraps
  // 0xFFFFFFF0 + 0x20 is 0x100000010, and the 32-bit tick keeps 0x10.
  ui.advance_clock(0x20);
  EXPECT_EQ(ui.tick_count(), 0x10u);
}

}  // namespace
