// Running and debugging on the real frame offscreen, once with a VBScript and
// once with a JScript file the test writes: keys, stops and their marks, the
// watch page, the variable dialog, errors, an evaluation that never ends, and
// a project of three modules. Texts are Windows-1251.
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>

#include "platform/gridkit/gridctrl.h"
#include "platform/qt/gridkit/gridview.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/settings/registry.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/project.h"
#include "tesmar/core/store.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/core/textbuf.h"
#include "tesmar/qt/app.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/runpages.h"
#include "tesmar/qt/runparts.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using namespace tesmar::qt;

// The same scripts in both languages, line for line where the test looks.
struct Language {
  const char* name;       // as a project names it
  const char* extension;  // of its files
  // Main(a, b): x = 1 (line 7), x = Twice(x) (8), x = x + 0 (9), its value;
  // Twice's body is line 3; Endless() never returns; g is 1 after the global code.
  const char* main;
  const char* failing;       // Main fails at line 3 calling what is not there
  const char* broken;        // does not parse
  const char* global_error;  // the global code fails at line 1
  const char* project[3];    // Main -> Second (its lines 1 and 2) -> Third (fails at line 2)
};

const Language kVbs = {
    "VBScript",
    ".vbs",
    "Dim g\r\ng = 1\r\nFunction Twice(v)\r\n  Twice = v * 2\r\nEnd Function\r\nFunction Main(a, b)\r\n"
    "  Dim x\r\n  x = 1\r\n  x = Twice(x)\r\n  x = x + 0\r\n  Main = x\r\nEnd Function\r\n"
    "Function Endless()\r\n  Do\r\n  Loop\r\nEnd Function\r\n",
    "Dim g\r\nFunction Main(a, b)\r\n  Main = 1\r\n  Main = Nope(1)\r\nEnd Function\r\n",
    "Function Main(\r\nEnd Function\r\n",
    "Dim g\r\ng = 1 / 0\r\n",
    {"Function Main(a, b)\r\n  Main = Second(1)\r\nEnd Function",
     "Function Second(v)\r\n  Second = v + 1\r\n  Second = Third(Second)\r\nEnd Function",
     "Function Third(v)\r\n  Third = v * 2\r\n  Third = Nope(1)\r\nEnd Function"},
};

const Language kJs = {
    "JScript",
    ".js",
    "var g;\r\ng = 1;\r\nfunction Twice(v) {\r\n  return v * 2;\r\n}\r\nfunction Main(a, b) {\r\n"
    "  var x;\r\n  x = 1;\r\n  x = Twice(x);\r\n  x = x + 0;\r\n  return x;\r\n}\r\n"
    "function Endless() {\r\n  for (;;) {}\r\n}\r\n",
    "var g;\r\nfunction Main(a, b) {\r\n  var r = 1;\r\n  r = Nope(1);\r\n  return r;\r\n}\r\n",
    "function Main( {\r\n}\r\n",
    "var g;\r\ng = null.f;\r\n",
    {"function Main(a, b) {\r\n  return Second(1);\r\n}",
     "function Second(v) {\r\n  var s = v + 1;\r\n  s = Third(s);\r\n  return s;\r\n}",
     "function Third(v) {\r\n  var t = v * 2;\r\n  t = Nope(1);\r\n  return t;\r\n}"},
};

constexpr int kWait = 10000;  // ms a step of a script may take at most

class RunOnFrame : public tesmar_test::QtFixture, public ::testing::WithParamInterface<const Language*> {
 protected:
  void SetUp() override {
    plat::set_registry_file(folder_.str() + "registry.reg");
    ASSERT_TRUE(app_.init_instance({}));
    ASSERT_EQ(tesmar::BindXmlLibrary(), 1);
    // Keys reach the frame's commands only in its active window.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
  }
  // A project of two files and a module-set row (m3 of s.mdb), described in p.vtp.
  struct Project {
    std::string m1, m2, m3, vtp;
  };
  Project three_module_project() {
    const std::string ext = lang().extension;
    Project p;
    p.m1 = file("m1" + ext, lang().project[0]);
    p.m2 = file("m2" + ext, lang().project[1]);
    const std::string third = file("third" + ext, lang().project[2]);
    const std::string set = path("s.mdb");
    EXPECT_EQ(tesmar::CreateScriptDatabase(set), 1);
    EXPECT_EQ(tesmar::AddModuleFromFile(set, "m3", third, "Third", ""), 1);
    p.m3 = set + ";m3";
    p.vtp = file("p.vtp", tesmar_test::description(p.m1, {p.m1, p.m2, p.m3}, lang().name));
    return p;
  }
  void TearDown() override {
    variables_probe() = nullptr;
    if (RunControl* c = control()) {
      c->StopRun();
      EXPECT_TRUE(QTest::qWaitFor([c] { return !c->running(); }, kWait));
      EXPECT_TRUE(c->wait_idle(kWait));
    }
    app_.exit_instance();
    plat::set_registry_file("");
  }

  const Language& lang() const { return *GetParam(); }
  MainFrame& frame() { return *app_.frame(); }
  RunControl* control() { return app_.frame() ? run_control(*app_.frame()) : nullptr; }
  CPropRunDlg& run_page() { return frame().run_sheet()->run_page(); }
  CPropVarDlg& watch_page() { return frame().run_sheet()->watch_page(); }
  ScriptEditor& editor() { return *frame().active_editor(); }
  std::string path(const std::string& name) const { return folder_.str() + name; }
  std::string file(const std::string& name, const std::string& text) const {
    tesmar_test::write_bytes(path(name), text);
    return path(name);
  }

  // Opens a script of the test's language in an editor, its start function Main.
  void open_script(const char* text, const char* function = "Main") {
    ASSERT_TRUE(frame().open_file(file(std::string("s") + lang().extension, text)));
    run_page().SetRunFunction(function, "1,2");
  }
  // A key as the user presses it in the editor.
  void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A dialog closed offscreen leaves no window active.
    if (QApplication::activeWindow() != &frame()) {
      frame().activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }
    QTest::keyClick(frame().active_editor(), key, mods);
  }
  void breakpoint_at(int line) {
    editor().setCursorPosition(line, 0);
    press(Qt::Key_F9);
  }
  // Waits for the next stop; its line in the editor that shows it.
  int next_stop(int after) {
    RunControl& c = *control();
    if (!QTest::qWaitFor([&] { return c.stop_number() > after || !c.running(); }, kWait)) return -2;
    if (!c.running()) return -1;
    const std::vector<int> marked = editor().buffer().lines_with(tesmar::kLineExecution);
    return marked.size() == 1 ? marked[0] : -3;
  }
  int caret_line() {
    int line = 0, index = 0;
    editor().getCursorPosition(&line, &index);
    return line;
  }
  bool run_ends() {
    RunControl& c = *control();
    return QTest::qWaitFor([&] { return !c.running(); }, kWait);
  }
  std::string watch(int row) { return watch_page().grid().GetItemText(row, 1); }
  std::uint32_t watch_colour(int row) { return watch_page().grid().GetCell(row, 1)->GetTextClr(); }
  bool watches_answered() {
    return QTest::qWaitFor([&] { return watch(1) != ">>>" && watch(2) != ">>>"; }, kWait);
  }

  ordel_test::TempFolder folder_{"tesmar_run"};
  ordel_test::HeadlessBoxes boxes_;
  TesmarApp app_;
};

TEST_P(RunOnFrame, KeysStepThroughTheStartFunctionWithWatchesAndTheVariableDialog) {
  open_script(lang().main);
  frame().talk_man().AddWatch("x");
  frame().talk_man().AddWatch("g");
  EXPECT_EQ(watch(1), ">>>");
  breakpoint_at(7);
  breakpoint_at(9);
  EXPECT_FALSE(frame().command_enabled(kCmdContinue));

  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(control()->running());
  EXPECT_TRUE(editor().isReadOnly());
  EXPECT_FALSE(frame().command_enabled(kCmdRun));
  press(Qt::Key_F5);  // before any stop: nothing
  ASSERT_EQ(next_stop(0), 7);
  EXPECT_EQ(caret_line(), 7);
  ASSERT_TRUE(watches_answered());
  EXPECT_EQ(watch(2), "1");
  EXPECT_EQ(watch_colour(2), 255u);  // ">>>" before

  int stop = control()->stop_number();
  press(Qt::Key_F10);
  ASSERT_EQ(next_stop(stop), 8);
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch(1) == "1"; }, kWait));
  EXPECT_EQ(watch_colour(1), 255u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return watch_colour(2) == 0u; }, kWait));
  EXPECT_EQ(watch(2), "1");

  stop = control()->stop_number();
  press(Qt::Key_F11);
  ASSERT_EQ(next_stop(stop), 3);  // inside Twice

  // On to the breakpoint at line 9: the dialog reads x and changes it.
  stop = control()->stop_number();
  press(Qt::Key_F5);
  ASSERT_EQ(next_stop(stop), 9);
  editor().setSelection(9, 2, 9, 3);
  bool shown = false;
  variables_probe() = [&](CVariablesDlg& d) {
    shown = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.value_field().toPlainText() == QStringLiteral("2"); }, kWait));
    d.value_field().setPlainText(QStringLiteral("5"));
    d.button(1015)->click();
  };
  EXPECT_TRUE(frame().run_command(kCmdVariables));
  EXPECT_TRUE(shown);

  // A breakpoint set during the run holds the script too.
  breakpoint_at(10);
  stop = control()->stop_number();
  press(Qt::Key_F5);
  ASSERT_EQ(next_stop(stop), 10);
  press(Qt::Key_F5);
  ASSERT_TRUE(run_ends());
  EXPECT_EQ(run_page().result_text(), "5");
  EXPECT_EQ(run_page().lamp().colour(), CLed::green);
  EXPECT_EQ(watch(1), ">>>");
  EXPECT_EQ(watch(2), ">>>");
  EXPECT_FALSE(editor().isReadOnly());
  EXPECT_TRUE(frame().command_enabled(kCmdRun));

  // Delete takes the selected watch rows off the page and the list.
  watch_page().grid().SetSelectedRange(1, 0, 1, 1);
  watch_page().view().setFocus();
  QTest::keyClick(&watch_page().view(), Qt::Key_Delete);
  EXPECT_EQ(watch_page().grid().GetRowCount(), 2);
  EXPECT_EQ(frame().talk_man().watches().items(), std::vector<std::string>{"g"});
}

TEST_P(RunOnFrame, ErrorsShowOnTheRunPageAndInTheEditor) {
  // A run-time error: its line marked, its description alone, the lamp red.
  open_script(lang().failing);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(run_ends());
  EXPECT_EQ(editor().buffer().lines_with(tesmar::kLineError), std::vector<int>{3});
  const std::string shown = run_page().result_text();
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown.find("Src:"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
  EXPECT_EQ(run_page().lamp().colour(), CLed::red);
  EXPECT_FALSE(editor().isReadOnly());
  frame().run_command(kCmdClose);

  open_script(lang().broken);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(run_ends());
  EXPECT_EQ(run_page().result_text(), "Грубая ошибка в коде!");
  EXPECT_EQ(run_page().lamp().colour(), CLed::red);
  frame().run_command(kCmdClose);

  // Without a function name: the balloon, and the global code still runs.
  open_script(lang().global_error, "");
  const int balloons = run_page().balloons();
  press(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(run_page().balloons(), balloons + 1);
  ASSERT_TRUE(run_ends());
  EXPECT_EQ(editor().buffer().lines_with(tesmar::kLineError), std::vector<int>{1});

  // A start function the script lacks: said in red, no result of before.
  frame().run_command(kCmdClose);
  open_script(lang().main, "Missing");
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(run_ends());
  EXPECT_EQ(run_page().result_text(), "Функция \"Missing\" не найдена");
  EXPECT_EQ(run_page().lamp().colour(), CLed::red);
}

TEST_P(RunOnFrame, AnEvaluationThatNeverEndsLeavesTheFrameAnsweringAndStopEndsTheRun) {
  open_script(lang().main);
  breakpoint_at(7);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_EQ(next_stop(0), 7);

  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  frame().talk_man().AddWatch("Endless()");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 10; }, kWait));
  const QImage picture = frame().grab().toImage();
  EXPECT_FALSE(picture.isNull());

  EXPECT_TRUE(frame().run_command(kCmdStopRun));
  ASSERT_TRUE(run_ends());
  EXPECT_FALSE(editor().isReadOnly());
  EXPECT_TRUE(frame().command_enabled(kCmdRun));
  EXPECT_TRUE(control()->wait_idle(kWait));

  // A start function that loops without a stop ends by Stop as well.
  press(Qt::Key_F9);  // no breakpoint now
  run_page().SetRunFunction("Endless", "");
  press(Qt::Key_F5, Qt::ControlModifier);
  ticks = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, kWait));
  ASSERT_TRUE(control()->running());
  EXPECT_TRUE(frame().run_command(kCmdStopRun));
  ASSERT_TRUE(run_ends());
  EXPECT_TRUE(frame().command_enabled(kCmdRun));
}

// The run's own tests fail a run a hundred times; here the frame's flag follows.
TEST_P(RunOnFrame, RunsFailingAtOnceLeaveRunEnabledAndNoThread) {
  open_script(lang().broken);
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(frame().run_command(kCmdRun)) << i;
    ASSERT_TRUE(run_ends()) << i;
    ASSERT_TRUE(frame().command_enabled(kCmdRun)) << i;
  }
  EXPECT_TRUE(control()->wait_idle(kWait));
  EXPECT_FALSE(editor().isReadOnly());
}

// A project of two files and a module-set row, after a run of a file.
TEST_P(RunOnFrame, AProjectStopsAndFailsInTheModulesThatHoldTheLines) {
  open_script(lang().main);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(run_ends());
  frame().run_command(kCmdClose);

  const Project project = three_module_project();
  const std::string &m1 = project.m1, &m2 = project.m2, &m3 = project.m3, &vtp = project.vtp;
  ASSERT_TRUE(frame().talk_man().Open(2, vtp));
  ASSERT_EQ(frame().talk_man().OpenModule(m2), 1);
  tesmar::ScriptDocument* second = frame().active_document();
  ASSERT_EQ(second->name(), m2);
  breakpoint_at(1);
  // Run from the start module's editor: the stop brings the second one up.
  ASSERT_EQ(frame().talk_man().OpenModule(m1), 1);
  ASSERT_NE(frame().active_document(), second);

  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(control()->running());
  EXPECT_EQ(control()->run_kind(), 2);
  ASSERT_EQ(next_stop(0), 1);
  EXPECT_EQ(frame().active_document(), second);

  // A breakpoint set in the module during the run takes effect.
  breakpoint_at(2);
  const int stop = control()->stop_number();
  press(Qt::Key_F5);
  ASSERT_EQ(next_stop(stop), 2);

  press(Qt::Key_F5);
  ASSERT_TRUE(run_ends());
  tesmar::ScriptDocument* failed = frame().talk_man().FindModule(m3);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->buffer()->lines_with(tesmar::kLineError), std::vector<int>{2});
  EXPECT_EQ(run_page().lamp().colour(), CLed::red);
}

// A project run holds every module read-only, also one opened during the run,
// and gives each its state back at the end, whether its window was closed
// meanwhile or not; a file whose window closed during its run leaves nothing
// behind.
TEST_P(RunOnFrame, ARunHoldsItsTextsReadOnlyAndGivesThemBack) {
  open_script(lang().main);
  breakpoint_at(7);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_EQ(next_stop(0), 7);
  EXPECT_FALSE(frame().command_enabled(kCmdReadOnly));
  ASSERT_TRUE(frame().run_command(kCmdClose));  // the file and its document go
  EXPECT_EQ(frame().document_count(), 0);
  EXPECT_TRUE(frame().run_command(kCmdStopRun));
  ASSERT_TRUE(run_ends());
  open_script(lang().main);
  EXPECT_FALSE(editor().isReadOnly());
  frame().run_command(kCmdClose);

  // A module of a set run alone, its window closed during the run.
  tesmar::TalkMan& manager = frame().talk_man();
  const std::string ext = lang().extension;
  const std::string alone = path("alone.mdb");
  ASSERT_EQ(tesmar::CreateScriptDatabase(alone), 1);
  ASSERT_EQ(tesmar::AddModuleFromFile(alone, "m", file("alone" + ext, lang().main), "Main", "1,2"), 1);
  ASSERT_TRUE(manager.Open(1, alone));
  ASSERT_EQ(manager.OpenModule("m"), 1);
  tesmar::ScriptDocument* module = frame().active_document();
  breakpoint_at(7);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_EQ(next_stop(0), 7);
  ASSERT_TRUE(frame().run_command(kCmdClose));
  ASSERT_EQ(manager.FindModule("m"), module);
  EXPECT_TRUE(module->read_only());
  EXPECT_TRUE(frame().run_command(kCmdStopRun));
  ASSERT_TRUE(run_ends());
  EXPECT_FALSE(module->read_only());
  // Again, and the set closes under the run with the windowless module.
  ASSERT_EQ(manager.OpenModule("m"), 0);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_GT(next_stop(0), 0);
  ASSERT_TRUE(frame().run_command(kCmdClose));
  ASSERT_TRUE(manager.CloseModuleSet());
  EXPECT_TRUE(frame().run_command(kCmdStopRun));
  ASSERT_TRUE(run_ends());

  const Project project = three_module_project();
  const std::string &m1 = project.m1, &m2 = project.m2, &m3 = project.m3, &vtp = project.vtp;
  ASSERT_TRUE(manager.Open(2, vtp));
  ASSERT_EQ(manager.OpenModule(m2), 1);
  breakpoint_at(1);
  ASSERT_EQ(manager.OpenModule(m1), 1);
  ASSERT_TRUE(frame().run_command(kCmdReadOnly));  // read-only before the run: so after it too
  ASSERT_TRUE(editor().isReadOnly());

  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_TRUE(control()->running());
  ASSERT_EQ(next_stop(0), 1);
  tesmar::ScriptDocument* first = manager.FindModule(m1);
  tesmar::ScriptDocument* second = manager.FindModule(m2);
  ASSERT_EQ(frame().active_document(), second);
  EXPECT_TRUE(editor().isReadOnly());
  EXPECT_TRUE(first->read_only());
  EXPECT_FALSE(frame().command_enabled(kCmdReadOnly));
  ASSERT_EQ(manager.OpenModule(m3), 1);  // opened during the run: held too
  EXPECT_TRUE(editor().isReadOnly());
  ASSERT_EQ(manager.OpenModule(m2), 0);
  ASSERT_TRUE(frame().run_command(kCmdClose));  // the module lives on without a window
  ASSERT_EQ(manager.FindModule(m2), second);
  EXPECT_TRUE(second->read_only());

  EXPECT_TRUE(frame().run_command(kCmdContinue));
  ASSERT_TRUE(run_ends());
  EXPECT_FALSE(second->read_only());
  EXPECT_FALSE(manager.FindModule(m3)->read_only());
  EXPECT_TRUE(first->read_only());
  ASSERT_EQ(manager.OpenModule(m2), 0);  // its window again, writable
  ASSERT_EQ(frame().active_document(), second);
  EXPECT_FALSE(editor().isReadOnly());
  EXPECT_TRUE(frame().command_enabled(kCmdReadOnly));
}

// After a run, an edit is unsaved again: closing the window by the command or
// by its close box asks, Cancel keeps the window and writes nothing.
TEST_P(RunOnFrame, ClosingAnEditedTextAfterARunAsks) {
  open_script(lang().main);
  const std::string saved = path(std::string("s") + lang().extension);
  breakpoint_at(7);
  press(Qt::Key_F5, Qt::ControlModifier);
  ASSERT_EQ(next_stop(0), 7);
  // The stop's arrow is drawn over the breakpoint's circle.
  EXPECT_NE(editor().markersAtLine(7) & (1u << ScriptEditor::kMarkExecutionArrow), 0u);
  EXPECT_GT(tesmar_test::margin_pixels(editor(), 7, tesmar_test::kArrowColour), 20);
  press(Qt::Key_F5);
  ASSERT_TRUE(run_ends());
  editor().setCursorPosition(0, 0);
  QTest::keyClicks(&editor(), QStringLiteral("x"));
  ASSERT_TRUE(frame().active_document()->modified());
  const std::string before = tesmar_test::read_bytes(saved);

  boxes_.ui().push_answers({plat::IDCANCEL});
  EXPECT_TRUE(frame().run_command(kCmdClose));
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(frame().document_count(), 1);
  boxes_.ui().push_answers({plat::IDCANCEL});
  frame().mdi()->currentSubWindow()->close();
  QApplication::processEvents();
  EXPECT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(frame().document_count(), 1);
  EXPECT_TRUE(frame().mdi()->currentSubWindow() && frame().mdi()->currentSubWindow()->isVisible());
  EXPECT_EQ(tesmar_test::read_bytes(saved), before);
  boxes_.ui().push_answers({plat::IDYES});
  frame().mdi()->currentSubWindow()->close();
  QApplication::processEvents();
  EXPECT_EQ(frame().document_count(), 0);
  EXPECT_EQ(tesmar_test::read_bytes(saved).substr(0, 1), "x");
}

INSTANTIATE_TEST_SUITE_P(BothEngines, RunOnFrame, ::testing::Values(&kVbs, &kJs),
                         [](const ::testing::TestParamInfo<const Language*>& info) {
                           return std::string(info.param->name);
                         });

// A script waiting on its own message box, with nobody answering it: Stop
// ends the box and the run, and so does closing the frame; a box the script
// asks after the Stop does not hold it either.
class ScriptBoxOnFrame : public RunOnFrame {
 protected:
  void SetUp() override {
    RunOnFrame::SetUp();
    qt_ = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui());
    ASSERT_NE(qt_, nullptr);
    was_scripted_ = qt_->scripted();
    qt_->set_scripted(false);  // the boxes wait for a user
  }
  void TearDown() override {
    if (qt_) qt_->set_scripted(was_scripted_);
    RunOnFrame::TearDown();
  }
  // Runs `act` once the script's box is open; true when the run then ended
  // and the box went without anyone closing it.
  bool ended_by(const std::function<void()>& act) {
    bool acted = false, had_to_close = false;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!acted && box && box->isVisible()) {
        acted = true;
        since.start();
        act();
      } else if (acted && box && box->isVisible() && since.elapsed() > kWait / 2) {
        had_to_close = true;  // the act did not end it: the test must not hang
        box->done(QDialog::Rejected);
      }
    });
    poll.start();
    press(Qt::Key_F5, Qt::ControlModifier);
    const bool ended = QTest::qWaitFor([&] { return acted && !control()->running(); }, kWait);
    poll.stop();
    return ended && !had_to_close && QApplication::activeModalWidget() == nullptr;
  }

  plat::qtui::QtBackend* qt_ = nullptr;
  bool was_scripted_ = true;
};

TEST_P(ScriptBoxOnFrame, StopAndClosingTheFrameEndTheScriptsOpenBox) {
  open_script("Function Main(a, b)\r\n  Do\r\n    MsgBox \"wait\"\r\n  Loop\r\nEnd Function\r\n");
  EXPECT_TRUE(ended_by([&] { frame().run_command(kCmdStopRun); }));
  EXPECT_FALSE(editor().isReadOnly());
  EXPECT_TRUE(control()->wait_idle(kWait));

  EXPECT_TRUE(ended_by([&] { frame().close(); }));
  EXPECT_TRUE(control()->wait_idle(kWait));
}

INSTANTIATE_TEST_SUITE_P(VBScript, ScriptBoxOnFrame, ::testing::Values(&kVbs),
                         [](const ::testing::TestParamInfo<const Language*>&) { return std::string("MsgBox"); });

}  // namespace
