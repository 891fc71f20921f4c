// The frame's side of a script run: the run and debug commands with their
// enabling rules, the run pane's pages, and what the run reports (stops,
// errors, values, its end) delivered on the user-interface thread in the
// order the run sent it. The run itself (tesmar/core/run.h) works on its own
// threads; nothing here waits for the script.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/qt/runpages.h"

namespace tesmar {
class ScriptDocument;
class ScriptRun;
struct RunEvent;
struct RunRequest;
enum class RunResume;
}  // namespace tesmar

namespace tesmar::qt {

class MainFrame;
class CVariablesDlg;

// The run's header stays out of this one: it names a member "emit", which
// Qt's keyword macro would swallow.
class RunControl final : public QObject, public RunLink {
 public:
  explicit RunControl(MainFrame& frame);
  ~RunControl() override;

  // Starts a run of the active editor's document (a project module runs the
  // project); false when it is of no known kind or a run goes.
  bool StartScriptRun();
  // Composes the open project and runs it; false when composing failed.
  bool StartProjectRun();
  void ResumeContinue();
  void ResumeStepInto();
  void ResumeStepOver();
  void StopRun();
  // A command of the run menu as the editors run it (32806 ... 32823).
  void command(int id);
  bool enabled(int id) const;
  // A line's breakpoint toggled in an editor: a running script takes it.
  void breakpoint_toggled(ScriptDocument& doc, int line, bool on);
  // A document's window was made or is closing (`gone`: the document too).
  // A project module that opens during a project run is read-only for it.
  void document_opened(ScriptDocument& doc);
  void document_closing(ScriptDocument& doc, bool gone);
  // The variable dialog on the current stop; a selection of the active editor
  // is its first expression.
  void ShowVariables();

  // RunLink
  bool running() const override { return running_; }
  int stop_number() const override { return stop_; }
  bool evaluate(const std::string& expression, Answer answer) override;
  bool assign(const std::string& expression, const std::string& value, Answer answer) override;

  int run_kind() const { return run_kind_; }
  // Waits until the run's threads are gone; false when the time ran out.
  bool wait_idle(int timeout_ms);

 private:
  class Listener;
  void deliver(const RunEvent& event);
  void finished(const RunEvent& event);
  void drop_answers();
  // Makes a document read-only for the run, once, remembering how it was.
  void lock(ScriptDocument& doc);
  // Every document locked for the run as it was before; windows or not.
  void unlock_all();
  void clear_execution_marks();
  void resume(RunResume how);
  bool start(RunRequest request, ScriptDocument* doc);
  CPropRunDlg* run_page() const;
  CPropVarDlg* watch_page() const;

  MainFrame& frame_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<ScriptRun> run_;
  bool running_ = false;  // from the start until its end is delivered
  int stop_ = 0;          // the stop the script is held at; 0 none
  int run_kind_ = 0;      // 1 one module, 2 a project
  ScriptDocument* run_doc_ = nullptr;
  // The documents the run made read-only (the run's file or module, or every
  // module of a project run) and how each was; a document destroyed meanwhile
  // leaves the list when its window closes.
  struct Locked {
    ScriptDocument* doc;
    bool was_read_only;
  };
  std::vector<Locked> locked_;
  int next_cookie_ = 0;
  struct Waiting {
    int stop;
    Answer answer;
  };
  std::map<int, Waiting> answers_;
};

// The run control of a frame (made with its run pane); null before.
RunControl* run_control(MainFrame& frame);

// Puts the run pane, the run commands and their enabling rules into the
// frame's seams (before the frame is made).
void install_run_parts();

// Tests: called with the variable dialog once it shows, before it waits.
std::function<void(CVariablesDlg&)>& variables_probe();

}  // namespace tesmar::qt
