// The answer script as a file of entries: each kind reaches its question.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/print_answers.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/window_headless.h"

namespace {

using namespace plat;

// Google Test builds a new fixture object for each test, so answers left in one test's UI do not
// reach the next. The sink captures this fixture to fill its journal, and the UI that holds the
// sink is a member of the same object.
class UiAnswerScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.set_echo_to_stderr(false);
    ui.set_journal_sink([this](const std::string& line) { journal.push_back(line); });
  }
  HeadlessUi ui;
  std::vector<std::string> journal;
};

// The entries are sorted into a queue per kind of question, so the order matters within a kind but
// not between kinds. That is why the questions below need not follow the order of the script's
// lines.
TEST_F(UiAnswerScript, EveryKindReachesItsQuestion) {
  // The result lists the numbers of the lines that were refused. The comment, the blank line and
  // the line ending in a carriage return are all accepted.
  const std::vector<int> refused = ui.load_answer_script(
      "# answers\n"
      "box no\r\n"
      "box 4\n"
      "box default\n"
      "\n"
      "list 1\n"
      "list cancel\n"
      "button 2\n"
      "cancel button\n"
      "file /w/My macros/a.mac\n"
      "file #2 /w/out.dxf\n"
      "file\n"
      "input Привет, мир\n"
      "cancel input\n");
  EXPECT_TRUE(refused.empty());

  EXPECT_EQ(ui.message_box(nullptr, "q", "", MB_YESNO), IDNO);
  // A box answer may be a number as well as a word: 4 is the Win32 value of IDRETRY.
  EXPECT_EQ(ui.message_box(nullptr, "q", "", MB_RETRYCANCEL), IDRETRY);
  // The word default leaves the choice to the box, whose second button is No.
  EXPECT_EQ(ui.message_box(nullptr, "q", "", MB_YESNO | MB_DEFBUTTON2), IDNO);

  UiListDialog list;
  list.items = {{"a", 0}, {"b", 1}};
  list.selected = 0;
  // The entry is an index from 0, so 1 picks b although a is preselected.
  EXPECT_EQ(ui.choose_list_item(nullptr, list), 1);
  EXPECT_EQ(ui.choose_list_item(nullptr, list), LIST_CANCELLED);

  UiButtonBox box;
  box.buttons = {"a", "b", "c"};
  // The cancel entry carries no index; it returns the one the box names here, 1. The plain entry 2
  // picks the third button, c.
  box.cancel_button = 1;
  EXPECT_EQ(ui.button_box(nullptr, box), 2);
  EXPECT_EQ(ui.button_box(nullptr, box), 1);

  UiFileDialog file;
  file.filter = "Macros|*.mac|Drawings|*.dxf";
  EXPECT_TRUE(ui.choose_file(nullptr, file));
  EXPECT_EQ(file.path, "/w/My macros/a.mac");  // blanks belong to the path
  EXPECT_TRUE(ui.choose_file(nullptr, file));
  // The number after the # counts filter pairs from 1, so 2 stands for Drawings.
  EXPECT_EQ(file.filter_index, 2);
  EXPECT_FALSE(ui.choose_file(nullptr, file));

  std::string text = "x";
  EXPECT_TRUE(ui.ask_text(nullptr, "p", "t", text));
  // Scripts are written in UTF-8, while the UI hands text to the program in code page 1251, so the
  // expected text is converted before comparing.
  EXPECT_EQ(text, utf8_to_cp1251("Привет, мир"));
  EXPECT_FALSE(ui.ask_text(nullptr, "p", "t", text));
}

// Mouse lines queue events for the window layer's capture loops, in order; a
// line with a wrong word or a missing or extra number is refused.
TEST_F(UiAnswerScript, MouseLinesFeedTheCaptureLoop) {
  headless_windows().reset();
  const std::vector<int> refused = ui.load_answer_script(
      "mouse move 10 -20\n"
      "mouse down left 11 12\n"
      "mouse up middle 13 14\n"
      "mouse down right 1 2\n"
      "mouse drag 1 2\n"
      "mouse down side 1 2\n"
      "mouse move 1\n"
      "mouse up left 1 2 3\n");
  EXPECT_EQ(refused, (std::vector<int>{5, 6, 7, 8}));
  wnd_register_class("MouseLines", [](WindowHandle, unsigned, std::uintptr_t, std::intptr_t) -> std::intptr_t { return 0; });
  const WindowHandle window = wnd_create("MouseLines", nullptr, {0, 0, 100, 100});
  // The capture loop reads events on behalf of the window that holds the capture, so one is made
  // here with a procedure that does nothing.
  wnd_set_capture(window);
  struct Want {
    WndEvent::Kind kind;
    WndEvent::Button button;
    int x, y;
  } const wants[] = {{WndEvent::Move, WndEvent::Left, 10, -20},
                     {WndEvent::ButtonDown, WndEvent::Left, 11, 12},
                     {WndEvent::ButtonUp, WndEvent::Middle, 13, 14},
                     {WndEvent::ButtonDown, WndEvent::Right, 1, 2}};
  for (const Want& w : wants) {
    const WndEvent e = wnd_next_event();
    EXPECT_EQ(e.kind, w.kind);
    // A move has no button, so the Left in its table row is just a filler and is not compared.
    if (e.kind != WndEvent::Move) {
      EXPECT_EQ(e.button, w.button);
    }
    // Coordinates pass through unclamped: the first row keeps y = -20, above the window's top
    // edge.
    EXPECT_EQ(e.x, w.x);
    EXPECT_EQ(e.y, w.y);
  }
  // None left: the capture is lost.
  EXPECT_EQ(wnd_next_event().kind, WndEvent::CaptureLost);
  // Running out of events also releases the capture, so a loop waiting for a button release still
  // ends.
  EXPECT_EQ(wnd_capture(), nullptr);
  headless_windows().reset();
}

// Each dialog line opens a group and each run_dialog call takes the next group. The first run gets
// the set, check and press steps, the second just the esc.
TEST_F(UiAnswerScript, DialogStepsGroupUnderTheirDialogLine) {
  const std::vector<int> refused = ui.load_answer_script(
      "dialog\n"
      "set 101 длина 5\n"
      "box yes\n"  // another kind between steps keeps the group open
      "check 102 1\n"
      "press 1201\n"
      "dialog\n"
      "esc\n");
  EXPECT_TRUE(refused.empty());
  // The dialog procedure captures nothing and reaches the UI and the command list through the
  // context pointer, so this object must outlive both runs.
  struct Seen {
    HeadlessUi* ui;
    std::vector<std::string> commands;
  } seen{&ui, {}};
  auto proc = [](WindowHandle d, const UiDialogMessage& m, void* c) {
    auto& s = *static_cast<Seen*>(c);
    if (m.event == UiDialogEvent::Command) s.commands.push_back(std::to_string(m.id));
    // Ending the dialog with 1201 makes run_dialog return 1201; the Esc branch does the same with
    // 2.
    if (m.event == UiDialogEvent::Command && m.id == 1201) s.ui->dialog_end(d, 1201);
    if (m.event == UiDialogEvent::Esc) s.ui->dialog_end(d, 2);
  };
  UiDialog layout;
  layout.controls = {{UiControlClass::Edit, 101, {}, ""},
                   {UiControlClass::CheckBox, 102, {}, ""},
                   {UiControlClass::Button, 1201, {}, "OK"}};
  EXPECT_EQ(ui.run_dialog(nullptr, layout, proc, &seen), 1201);
  // The control's text can still be read after the dialog has ended, through the handle kept in
  // its record.
  EXPECT_EQ(ui.window_text(ui.dialog_item(ui.dialogs()[0].handle, 101)), utf8_to_cp1251("длина 5"));
  // Setting a text and checking a box notify the procedure with a command, just as pressing a
  // button does.
  EXPECT_EQ(seen.commands, (std::vector<std::string>{"101", "102", "1201"}));
  EXPECT_EQ(ui.run_dialog(nullptr, layout, proc, &seen), 2);
  // The default here is No, so Yes can come only from the box line written between the dialog
  // steps.
  EXPECT_EQ(ui.message_box(nullptr, "q", "", MB_YESNO | MB_DEFBUTTON2), IDYES);
}

TEST_F(UiAnswerScript, KeyAndClickStepsOfADialog) {
  const std::vector<int> refused = ui.load_answer_script(
      "dialog\n"
      "key 101 Ctrl+Up\n"
      "key 102 F11\n"
      "key 103 Shift+Alt+Enter\n"
      "click 101 right\n"
      "click 101 middle\n"
      "click 101 twice\n"   // 7
      "key 101\n"           // 8: no key (a frame key named 101 is no key either)
      "key x Up\n");        // 9
  EXPECT_EQ(refused, (std::vector<int>{7, 8, 9}));
  using Step = HeadlessUi::DialogStep;
  // Takes the group's steps as data without running a dialog, so the parsed fields can be checked
  // directly.
  const std::vector<Step> steps = ui.take_dialog_steps();
  ASSERT_EQ(steps.size(), 5u);
  struct Want {
    Step::Kind kind;
    int id, value;
    unsigned modifiers;
  };
  // For a key step the value is the virtual key code, with the modifiers kept apart as bits:
  // Ctrl+Up gives 0x26 and KEYMOD_CTRL. For a click the value is the button, 1 for right and 2 for
  // middle.
  const Want want[] = {{Step::Key, 101, 0x26, KEYMOD_CTRL},
                       {Step::Key, 102, 0x7A, 0},
                       {Step::Key, 103, 0x0D, KEYMOD_SHIFT | KEYMOD_ALT},
                       {Step::Click, 101, 1, 0},
                       {Step::Click, 101, 2, 0}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, want[i].kind) << i;
    EXPECT_EQ(steps[i].id, want[i].id) << i;
    EXPECT_EQ(steps[i].value, want[i].value) << i;
    EXPECT_EQ(steps[i].modifiers, want[i].modifiers) << i;
  }
}

TEST_F(UiAnswerScript, LinesItCannotReadAreNamedAndSkipped) {
  const std::vector<int> refused = ui.load_answer_script(
      "press 1\n"         // 1: a step before any dialog
      "box maybe\n"       // 2
      "box 8\n"           // 3: no such answer
      "list two\n"        // 4
      "file #0 /w/a\n"    // 5: filters count from 1
      "file #3\n"         // 6: an index and no path
      "cancel box\n"      // 7
      "dialog now\n"      // 8
      "frobnicate\n"      // 9
      "dialog\n"
      "check 5\n"         // 11: no state
      "set x text\n"      // 12
      "enter\n");
  // Numbers count the script's own lines, good and bad alike: the dialog line is the tenth, so the
  // faulty check is 11. A refused line does not stop the reading of those after it.
  EXPECT_EQ(refused, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}));
  // The second button is the default, so No shows that neither bad box line left an answer behind.
  EXPECT_EQ(ui.message_box(nullptr, "q", "", MB_YESNO | MB_DEFBUTTON2), IDNO);  // nothing queued
}

// Frame steps share one queue whatever their kind. A popup menu may take its choice from that
// queue, but only when a menu step stands at the front; otherwise it gets 0 and the queue stays as
// it was.
TEST_F(UiAnswerScript, FrameStepsQueueInOrderAndPopupsTakeOnlyAMenuInFront) {
  const std::vector<int> refused = ui.load_answer_script(
      "grab /w/frame.png\n"    // before any dialog: the frame's
      "menu 2063\n"
      "key Ctrl+Q\n"
      "type Привет ;\n"
      "key 5\n"                // the digit, a frame key
      "key 101 Enter\n"        // 6: a dialog's step, with no dialog open
      "key Ctrl + Q\n"         // 7: one word
      "key Hyper+Q\n"          // 8
      "menu 7\n"
      "dialog\n"
      "grab /w/dialog.png\n"   // after a dialog line: that dialog's
      "menu 9\n");
  EXPECT_EQ(refused, (std::vector<int>{6, 7, 8}));
  FrameStep step;
  // Peeking leaves the step in place, so the same grab is taken below.
  ASSERT_TRUE(ui.peek_frame_step(step));
  EXPECT_EQ(step.kind, FrameStep::Grab);
  EXPECT_EQ(ui.take_menu_choice(), 0);  // a grab is in front: the popup takes nothing
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.text, "/w/frame.png");
  // With the grab gone the menu step is in front. The popup uses it up, and the next step taken is
  // the key.
  EXPECT_EQ(ui.take_menu_choice(), 2063);
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.kind, FrameStep::Key);
  // The flags after the key are Ctrl, Alt and Shift, in that order.
  EXPECT_EQ(step.key, (KeyChord{'Q', true, false, false}));
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.kind, FrameStep::Type);
  // The text is the whole rest of the line, including the blank and the semicolon.
  EXPECT_EQ(step.text, utf8_to_cp1251("Привет ;"));
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.key, (KeyChord{'5', false, false, false}));
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.id, 7);
  ASSERT_TRUE(ui.take_frame_step(step));
  // A menu line stays a frame step even after a dialog line, unlike the grab before it, which
  // joined the dialog's group.
  EXPECT_EQ(step.id, 9);
  EXPECT_FALSE(ui.take_frame_step(step));
  EXPECT_FALSE(ui.peek_frame_step(step));
  const std::vector<HeadlessUi::DialogStep> dialog = ui.take_dialog_steps();
  ASSERT_EQ(dialog.size(), 1u);
  EXPECT_EQ(dialog[0].kind, HeadlessUi::DialogStep::Grab);
}

TEST_F(UiAnswerScript, EditorStepsTypeTextAndPressKeys) {
  const std::vector<int> refused = ui.load_answer_script(
      "edit type Строка 1\n"
      "edit key Shift+End\n"
      "edit key Ctrl + End\n"  // 3: one word
      "edit press Enter\n"     // 4
      "edit key\n");           // 5
  EXPECT_EQ(refused, (std::vector<int>{3, 4, 5}));
  FrameStep step;
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.kind, FrameStep::EditType);
  EXPECT_EQ(step.text, utf8_to_cp1251("Строка 1"));
  ASSERT_TRUE(ui.take_frame_step(step));
  EXPECT_EQ(step.kind, FrameStep::EditKey);
  // The same chord form as for frame keys, but under its own step kind, so the editor's keys are
  // told apart from the frame's.
  EXPECT_EQ(step.key, (KeyChord{VK_END, false, false, true}));
  EXPECT_FALSE(ui.take_frame_step(step));
}

// The word click has two readings. Before any dialog line it takes coordinates and becomes a frame
// step; after one it takes a control id and a button and joins the dialog's steps.
TEST_F(UiAnswerScript, SceneMouseEntriesAreFrameStepsInOrder) {
  const std::vector<int> refused = ui.load_answer_script(
      "click 10 20\n"
      "click 11 21 ctrl shift alt\n"
      "mclick 5 6\n"
      "rclick 7 8\n"
      "move -3 4\n"
      "wheel 100 50 -120\n"
      "drag 1 2 300 400\n"
      "click 10\n"           // 8: no y
      "click 1 2 hyper\n"    // 9
      "wheel 1 2\n"          // 10: no distance
      "drag 1 2 3\n"         // 11
      "move 1 2 3\n"         // 12
      "dialog\n"
      "click 101 left\n");   // a dialog's click stays the dialog's
  EXPECT_EQ(refused, (std::vector<int>{8, 9, 10, 11, 12}));
  struct Want {
    FrameStep::MouseAction action;
    int x, y, x2, y2, delta;
    bool ctrl, shift, alt;
  };
  // Fields an action does not use stay 0: a drag alone fills the second point, and the wheel alone
  // fills the distance, whose sign is kept (-120).
  const Want want[] = {{FrameStep::Click, 10, 20, 0, 0, 0, false, false, false},
                       {FrameStep::Click, 11, 21, 0, 0, 0, true, true, true},
                       {FrameStep::MiddleClick, 5, 6, 0, 0, 0, false, false, false},
                       {FrameStep::RightClick, 7, 8, 0, 0, 0, false, false, false},
                       {FrameStep::Move, -3, 4, 0, 0, 0, false, false, false},
                       {FrameStep::Wheel, 100, 50, 0, 0, -120, false, false, false},
                       {FrameStep::Drag, 1, 2, 300, 400, 0, false, false, false}};
  for (const Want& w : want) {
    FrameStep step;
    ASSERT_TRUE(ui.take_frame_step(step));
    EXPECT_EQ(step.kind, FrameStep::Mouse);
    EXPECT_EQ(step.mouse, w.action);
    // Comparing the five numbers as one vector makes a failure print them all together.
    EXPECT_EQ(std::vector<int>({step.x, step.y, step.x2, step.y2, step.delta}),
              std::vector<int>({w.x, w.y, w.x2, w.y2, w.delta}));
    EXPECT_EQ(step.key.ctrl, w.ctrl);
    EXPECT_EQ(step.key.shift, w.shift);
    EXPECT_EQ(step.key.alt, w.alt);
  }
  FrameStep step;
  // An empty queue shows that the five refused lines added no partly read step.
  EXPECT_FALSE(ui.take_frame_step(step));
  EXPECT_EQ(ui.take_dialog_steps().size(), 1u);
}

TEST(UiAnswerFile, TheEnvironmentNamesTheFileReadAtStart) {
  const std::string path = ::testing::TempDir() + "m16_answers.txt";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // UI below reads it. The unreadable last line does not spoil the entries before it.
  std::ofstream(path) << "box no\nfile /w/b.mac\nlist 0\nbogus\n";
  ASSERT_EQ(setenv("ORDEL_ANSWERS", path.c_str(), 1), 0);
  HeadlessUi ui;
  // The variable now names a missing file, yet the answers below still come from the first one.
  // This shows that the script is read when the UI is constructed, not at its first question.
  ASSERT_EQ(setenv("ORDEL_ANSWERS", (path + ".missing").c_str(), 1), 0);
  std::vector<std::string> journal;
  ui.set_echo_to_stderr(false);
  ui.set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  EXPECT_EQ(ui.message_box(nullptr, "q", "", MB_YESNO), IDNO);
  std::string chosen;
  EXPECT_TRUE(ui.choose_open_file(nullptr, "Open", "", chosen));
  EXPECT_EQ(chosen, "/w/b.mac");
  // A file that cannot be read is reported twice, by the false result and by a journal line, and
  // does not throw.
  EXPECT_FALSE(ui.load_answer_file(path + ".missing"));
  EXPECT_EQ(journal.back(), "answer file cannot be read: " + path + ".missing");
  // The environment belongs to the whole process; if it stayed set, any HeadlessUi made later
  // would try to read this path too.
  unsetenv("ORDEL_ANSWERS");
  std::remove(path.c_str());
}

// "file press" previews a file in the next open dialog and presses its extra
// button, then the dialog takes the next file line; a dialog without the
// button (a save dialog here) only says so.
TEST_F(UiAnswerScript, FilePressPreviewsAndPressesTheOpenDialogsButtonFirst) {
  const std::vector<int> refused =
      ui.load_answer_script("file press /w/Шрифт.shx\nfile /w/a.shx\nfile press\nfile press /w/b.shx\nfile /w/c\n");
  // Only the third line is refused: press needs a path to preview.
  EXPECT_EQ(refused, (std::vector<int>{3}));
  // Static, so the callbacks can use it without capturing anything. It therefore outlives one run
  // and has to be cleared before use.
  static std::vector<std::string> seen;
  seen.clear();
  UiFileDialog open;
  open.info_text = "look";
  open.info_button = [](void*) { seen.push_back("pressed"); };
  open.preview = [](WindowHandle pane, WindowHandle, WindowHandle, const char* path, void*) {
    // There is no preview pane without a screen, so the callback gets null and notes the path; a
    // real pane would show up as the odd entry.
    seen.push_back(pane ? "pane?" : path);
  };
  // One question uses up two lines: the press line previews its file and pushes the button, then
  // the next file line gives the answer.
  ASSERT_TRUE(ui.choose_file(nullptr, open));
  EXPECT_EQ(open.path, "/w/a.shx");
  EXPECT_EQ(seen, (std::vector<std::string>{utf8_to_cp1251("/w/Шрифт.shx"), "pressed"}));
  // The copy keeps both callbacks, so the unchanged count at the end comes from the save flag. The
  // press line for b.shx is still used up, which lets c become the answer.
  UiFileDialog save = open;
  save.save = true;
  ASSERT_TRUE(ui.choose_file(nullptr, save));
  EXPECT_EQ(save.path, "/w/c");
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace

namespace {

using namespace plat;

// The print dialog's lines: what the user chose there, in order; lines that say nothing readable are refused.
TEST_F(UiAnswerScript, PrinterLinesAnswerThePrintDialogsInOrder) {
  const std::vector<int> refused = ui.load_answer_script(
      "printer copies 3 nocollate pages 2 5 options file /w/Мои файлы/a.pdf\n"
      "printer cancel\n"
      "printer copies 0\n"
      "printer pages 2\n"
      "printer colour\n"
      "printer file\n"
      "printer\n");
  EXPECT_EQ(refused, (std::vector<int>{3, 4, 5, 6}));
  PrintAnswer a;
  // Print answers are taken through a free function, not from the fixture's UI.
  ASSERT_TRUE(print_answer_take(a));
  EXPECT_FALSE(a.cancel);
  EXPECT_EQ(a.copies, 3);
  EXPECT_FALSE(a.collate);
  EXPECT_EQ(a.from_page, 2);
  EXPECT_EQ(a.to_page, 5);
  EXPECT_TRUE(a.options);
  EXPECT_EQ(a.file, utf8_to_cp1251("/w/Мои файлы/a.pdf"));
  ASSERT_TRUE(print_answer_take(a));
  EXPECT_TRUE(a.cancel);
  ASSERT_TRUE(print_answer_take(a));  // a bare line: the dialog's defaults
  EXPECT_FALSE(a.cancel);
  // The same object was filled with 3 copies and no collation above, so these values show that
  // taking an answer resets the earlier fields.
  EXPECT_EQ(a.copies, 1);
  EXPECT_TRUE(a.collate);
  EXPECT_TRUE(a.file.empty());
  // False means that no answer is left, which shows that the four refused lines queued nothing.
  EXPECT_FALSE(print_answer_take(a));
}

}  // namespace
