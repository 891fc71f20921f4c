// The run's header first, before Qt's keyword macros.
#include "tesmar/core/run.h"
#include "tesmar/qt/runparts.h"

#include <QDockWidget>
#include <algorithm>
#include <QPointer>
#include <QTimer>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/ui.h"
#include "tesmar/core/docs.h"
#include "tesmar/core/project.h"
#include "tesmar/core/textbuf.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/seams.h"

namespace tesmar::qt {

namespace {

// The breakpoints of one module's text: its flagged lines with the character
// offset of each line's start (two characters for every CR LF before it).
std::vector<RunBreakpoint> buffer_breakpoints(const TextBuffer& buffer) {
  // Lines without the flag are left out but still move the offset on. With lines "ab" and "cde"
  // both flagged, the entries get offsets 0 and 4 (2 + 2) and lengths 2 and 3.
  std::vector<RunBreakpoint> out;
  int offset = 0;
  for (int i = 0; i < buffer.line_count(); ++i) {
    const int length = static_cast<int>(buffer.line(i).size());
    if (buffer.flags(i) & kLineBreakpoint) out.push_back({i, true, offset, length});
    offset += length + 2;
  }
  return out;
}

}  // namespace

// Starts out as an empty function, which ShowVariables tests before it sets its timer.
std::function<void(CVariablesDlg&)>& variables_probe() {
  static std::function<void(CVariablesDlg&)> probe;
  return probe;
}

// Hears the run on its threads and hands each event to the user-interface
// thread, in order.
class RunControl::Listener final : public RunListener {
 public:
  explicit Listener(RunControl& control) : control_(control) {}
  // The event is moved into the queued call, so it outlives the thread that sent it. With the
  // control as the call's context, the call runs on the control's thread and is discarded if the
  // control is destroyed first.
  void run_event(RunEvent event) override {
    RunControl* control = &control_;
    QMetaObject::invokeMethod(
        control, [control, event = std::move(event)] { guarded("run", [&] { control->deliver(event); }); },
        Qt::QueuedConnection);
  }

 private:
  RunControl& control_;
};

// The listener is made before the run, which is given a reference to it and so must not outlive
// it.
RunControl::RunControl(MainFrame& frame)
    : frame_(frame), listener_(std::make_unique<Listener>(*this)), run_(std::make_unique<ScriptRun>(*listener_)) {
  setObjectName(QStringLiteral("RunControl"));
}

RunControl::~RunControl() {
  // The run's threads end before this goes; what they still post is dropped
  // with the object.
  run_.reset();
}

// Null while the frame has no run sheet, so callers test the result before using it.
CPropRunDlg* RunControl::run_page() const {
  RunSheet* sheet = frame_.run_sheet();
  return sheet ? &sheet->run_page() : nullptr;
}

CPropVarDlg* RunControl::watch_page() const {
  RunSheet* sheet = frame_.run_sheet();
  return sheet ? &sheet->watch_page() : nullptr;
}

// Turns the active document into a request and passes it to start(). Single files and modules keep
// doc set; a project run clears it, and that null is how start() tells the two apart.
bool RunControl::StartScriptRun() {
  if (running_) return false;
  ScriptDocument* doc = frame_.active_document();
  if (!doc || !doc->buffer()) return false;
  RunRequest request;
  switch (doc->kind()) {
    case DocKind::vbs:
      request.source_kind = kRunVbsFile;
      request.language = kRunVBScript;
      break;
    case DocKind::js:
      request.source_kind = kRunJsFile;
      request.language = kRunJScript;
      break;
    case DocKind::set_module:
      request.source_kind = kRunModuleSet;
      // Only language 2 gives JScript here; every other value falls to VBScript. The project case
      // below has the opposite default: anything but the text "VBScript" runs as JScript.
      request.language = doc->language() == 2 ? kRunJScript : kRunVBScript;
      break;
    case DocKind::project_module: {
      TalkMan& manager = frame_.talk_man();
      request.source_kind = kRunProject;
      request.text = manager.project_text();
      request.language = manager.language_text() == "VBScript" ? kRunVBScript : kRunJScript;
      request.breakpoints = manager.CollectBreakpoints();
      // The project's joined text and breakpoints are already in the request, so the step below
      // that fills them from one document's buffer must be skipped.
      doc = nullptr;
      break;
    }
  }
  if (doc) {
    doc->get_text(request.text);
    request.breakpoints = buffer_breakpoints(*doc->buffer());
  }
  if (CPropRunDlg* page = run_page()) page->ReadRunFunction(request.function, request.parameters);
  return start(std::move(request), doc);
}

bool RunControl::StartProjectRun() {
  if (running_) return false;
  TalkMan& manager = frame_.talk_man();
  // Composing comes before StartScriptRun takes the project's text. If it fails, nothing has been
  // locked and the run page has not been reset.
  if (manager.kind() != 2 || !manager.Compose()) return false;
  return StartScriptRun();
}

bool RunControl::start(RunRequest request, ScriptDocument* doc) {
  // Taken from the request while it is still whole, as it is moved into the run further down. The
  // marks, breakpoints and locks of this run all go by this number.
  run_kind_ = tesmar::run_kind(request);
  run_doc_ = doc;
  stop_ = 0;
  // next_cookie_ is not set back along with the answers, so a late answer from an earlier run
  // cannot match a question of this one.
  drop_answers();
  // The result of an earlier run never stands for this one.
  if (CPropRunDlg* page = run_page()) page->ResetRunPage();
  // What the run's lines stand on must not move while it runs: its document,
  // or for a project every module (the joined text's line map).
  locked_.clear();
  if (doc) {
    lock(*doc);
  } else {
    for (const auto& module : frame_.talk_man().documents())
      if (module->kind() == DocKind::project_module) lock(*module);
  }
  // Set before the worker starts, cleared when its end is delivered: a run
  // that fails at once cannot leave it set.
  running_ = true;
  // A refused start undoes the locks and the running flag. The run page stays reset.
  if (!run_->start(std::move(request))) {
    running_ = false;
    unlock_all();
    run_doc_ = nullptr;
    return false;
  }
  frame_.update_states();
  return true;
}

// The callbacks are destroyed without being called, so whoever asked hears nothing more. An answer
// that still arrives finds no cookie in deliver() and is ignored.
void RunControl::drop_answers() { answers_.clear(); }

// The search for an earlier entry keeps the remembered state right. Locking a writable document
// twice would record "read-only" the second time, and unlock_all would then leave it read-only.
void RunControl::lock(ScriptDocument& doc) {
  for (const Locked& l : locked_)
    if (l.doc == &doc) return;
  locked_.push_back({&doc, doc.read_only()});
  frame_.set_read_only(doc, true);
}

void RunControl::unlock_all() {
  // Through the frame: the editor follows when there is one, the text alone when not.
  for (const Locked& l : locked_) frame_.set_read_only(*l.doc, l.was_read_only);
  locked_.clear();
}

// Modules locked when the run started may be opened again here; lock() passes over those it
// already holds.
void RunControl::document_opened(ScriptDocument& doc) {
  if (running_ && run_kind_ == 2 && doc.kind() == DocKind::project_module) lock(doc);
}

void RunControl::document_closing(ScriptDocument& doc, bool gone) {
  if (!gone) return;  // kept, still locked: it is set back at the run's end
  // The document is about to go, so both pointers to it are dropped: unlock_all must not reach it
  // at the run's end, and later stop or error events find no run_doc_ to mark.
  locked_.erase(std::remove_if(locked_.begin(), locked_.end(), [&](const Locked& l) { return l.doc == &doc; }),
                locked_.end());
  if (run_doc_ == &doc) run_doc_ = nullptr;
}

void RunControl::resume(RunResume how) {
  // Only a script held at a stop goes on.
  if (!running_ || stop_ == 0) return;
  // Cleared before the script goes on, so evaluate and assign refuse at once and a second resume
  // command does nothing until the next stop is delivered.
  stop_ = 0;
  drop_answers();
  run_->resume(how);
}

void RunControl::ResumeContinue() { resume(RunResume::go); }
void RunControl::ResumeStepInto() { resume(RunResume::step_into); }
void RunControl::ResumeStepOver() { resume(RunResume::step_over); }

// Unlike resume, this also works while the script is not held at a stop. running_ and the locks
// stay until the finished event is delivered.
void RunControl::StopRun() {
  if (!running_) return;
  stop_ = 0;
  drop_answers();
  run_->stop();
}

bool RunControl::enabled(int id) const {
  if (id == kCmdRun) return !running_ && frame_.active_document() != nullptr;
  // Every command but Run is enabled for the whole run, held or not; resume() itself ignores the
  // ones that need a stop.
  return running_;
}

void RunControl::command(int id) {
  ScriptDocument* doc = frame_.active_document();
  const bool project = doc && doc->kind() == DocKind::project_module;
  switch (id) {
    case kCmdRun:
      if (!doc) return;
      if (project) {
        // Saved before StartProjectRun composes the project.
        doc->save_before_run();
        StartProjectRun();
        return;
      }
      frame_.clear_marks(*doc, kLineError);
      frame_.clear_marks(*doc, kLineExecution);
      doc->save_before_run();
      StartScriptRun();
      return;
    case kCmdContinue:
      clear_execution_marks();
      ResumeContinue();
      return;
    case kCmdStopRun:
      clear_execution_marks();
      StopRun();
      return;
    // The two step commands leave the execution mark where it is, unlike Continue and Stop.
    case kCmdStepInto:
      ResumeStepInto();
      return;
    case kCmdStepOver:
      ResumeStepOver();
      return;
    case kCmdVariables:
      ShowVariables();
      return;
    default:
      return;
  }
}

void RunControl::breakpoint_toggled(ScriptDocument& doc, int line, bool on) {
  if (!running_) return;
  // In a single-module run the line numbers are the document's own, and other documents'
  // breakpoints do not concern the script.
  if (run_kind_ == 1) {
    if (&doc == run_doc_) run_->set_breakpoint(line, on);
    return;
  }
  // A project module's line in the joined text: the lines of the modules
  // before it come first.
  if (doc.kind() != DocKind::project_module) return;
  int before = 0;
  for (const CompositeItem& item : frame_.talk_man().line_map()) {
    if (item.reference == doc.name()) {
      run_->set_breakpoint(before + line, on);
      return;
    }
    before += item.line_count;
  }
}

void RunControl::ShowVariables() {
  if (!running_) return;
  CVariablesDlg dialog(frame_.talk_man(), *this, &frame_);
  ScriptEditor* editor = frame_.active_editor();
  const std::string selected = editor && editor->hasSelectedText() ? plat::qtui::cp1251(editor->selectedText()) : "";
  dialog.set_expression(selected);
  if (variables_probe()) {
    // The timer gets its own copy of the probe and fires once the dialog's event loop runs. With
    // the dialog as context it cannot fire after the dialog is gone.
    auto probe = variables_probe();
    QTimer::singleShot(0, &dialog, [probe, &dialog] { probe(dialog); });
  }
  if (auto* qt = dynamic_cast<plat::qtui::QtBackend*>(&plat::ui())) qt->run_modal_dialog(dialog);
}

// The cookie links the later answer event to its callback, and the stop number kept beside it lets
// deliver() reject an answer that belongs to another stop. On false the callback is never called.
bool RunControl::evaluate(const std::string& expression, Answer answer) {
  if (!running_ || stop_ == 0) return false;
  const int cookie = ++next_cookie_;
  answers_[cookie] = {stop_, std::move(answer)};
  run_->evaluate(stop_, expression, cookie);
  return true;
}

// Shares the cookies and the answer map with evaluate, so deliver() treats both kinds of answer
// alike.
bool RunControl::assign(const std::string& expression, const std::string& value, Answer answer) {
  if (!running_ || stop_ == 0) return false;
  const int cookie = ++next_cookie_;
  answers_[cookie] = {stop_, std::move(answer)};
  run_->assign(stop_, expression, value, cookie);
  return true;
}

void RunControl::deliver(const RunEvent& event) {
  switch (event.kind) {
    case RunEventKind::reset:
      if (CPropRunDlg* page = run_page()) page->ResetRunPage();
      return;
    case RunEventKind::message:
      if (CPropRunDlg* page = run_page()) page->ShowRunMessage(event.text);
      return;
    case RunEventKind::box:
      plat::ui().message_box(nullptr, event.text.c_str(), "Tesmar", plat::MB_OK | plat::MB_ICONERROR);
      return;
    case RunEventKind::stop:
      // A stop that arrives when no run is marked as going must not set a stop number or a mark.
      if (!running_) return;
      // Set before the watches are refreshed, because their questions come back through evaluate,
      // which refuses while stop_ is 0.
      stop_ = event.stop;
      drop_answers();
      if (run_kind_ == 2)
        frame_.talk_man().ShowExecutionLine(event.line);
      else if (run_doc_ && frame_.has_document(run_doc_))
        frame_.mark_line(*run_doc_, event.line, kLineExecution);
      if (CPropVarDlg* page = watch_page()) page->RefreshWatches();
      return;
    case RunEventKind::error:
      if (run_kind_ == 2)
        frame_.talk_man().ShowErrorLine(event.line);
      else if (run_doc_ && frame_.has_document(run_doc_))
        frame_.mark_line(*run_doc_, event.line, kLineError);
      return;
    case RunEventKind::answer: {
      const auto it = answers_.find(event.cookie);
      if (it == answers_.end()) return;
      // Taken out of the map before the call, since the callback may ask for another value and so
      // change answers_.
      Waiting waiting = std::move(it->second);
      answers_.erase(it);
      // An answer of an earlier stop no longer stands for anything shown.
      if (waiting.stop == stop_ && event.stop == stop_) waiting.answer(event.text, event.failed);
      return;
    }
    case RunEventKind::finished:
      finished(event);
      return;
  }
}

// Continue, Stop and the end of the run take the execution mark away.
void RunControl::clear_execution_marks() {
  if (run_kind_ == 2)
    frame_.talk_man().ClearExecutionMarks();
  else if (run_doc_ && frame_.has_document(run_doc_))
    frame_.clear_marks(*run_doc_, kLineExecution);
}

// The marks go first, while run_kind_ and run_doc_ still say where they are. running_ is cleared
// before the watches and command states are refreshed, as both read it: the watches then show
// ">>>" and Run is enabled again.
void RunControl::finished(const RunEvent& event) {
  clear_execution_marks();
  running_ = false;
  stop_ = 0;
  drop_answers();
  if (CPropRunDlg* page = run_page()) page->ShowRunResult(event.has_result ? event.text : std::string());
  unlock_all();
  run_doc_ = nullptr;
  if (CPropVarDlg* page = watch_page()) page->RefreshWatches();
  frame_.update_states();
}

// Blocks the calling thread. Events the run has posted are still delivered through the event loop,
// so running() can remain true after this returns true.
bool RunControl::wait_idle(int timeout_ms) { return run_->wait_idle(timeout_ms); }

RunControl* run_control(MainFrame& frame) {
  RunSheet* sheet = frame.run_sheet();
  if (!sheet) return nullptr;
  // No meta-object of its own: found by its type, not by qobject_cast.
  for (QObject* child : sheet->children())
    if (auto* control = dynamic_cast<RunControl*>(child)) return control;
  return nullptr;
}

void install_run_parts() {
  FrameSeams& seams = frame_seams();
  // The earlier page maker is kept and called for every other pane, and also when the parent's
  // window is not a MainFrame.
  auto others = seams.pane_page;
  seams.pane_page = [others](int pane, QWidget* parent) -> QWidget* {
    if (pane == kPaneRun)
      if (auto* frame = dynamic_cast<MainFrame*>(parent ? parent->window() : nullptr)) {
        // The sheet needs a reference to the control, so the control is made first and held here
        // until the sheet exists. The sheet then owns it as a child, which is where run_control
        // finds it.
        auto control = std::make_unique<RunControl>(*frame);
        auto* sheet = new RunSheet(frame->talk_man(), *control, parent);
        control.release()->setParent(sheet);
        return sheet;
      }
    return others ? others(pane, parent) : nullptr;
  };
  // Each seam looks the control up anew at every call. Before the run pane is made, commands and
  // document events are ignored, and the two queries answer false.
  seams.run_command = [](MainFrame& frame, int id) {
    if (RunControl* control = run_control(frame)) control->command(id);
  };
  seams.run_enabled = [](MainFrame& frame, int id) {
    RunControl* control = run_control(frame);
    return control && control->enabled(id);
  };
  seams.running = [](MainFrame& frame) {
    RunControl* control = run_control(frame);
    return control && control->running();
  };
  seams.breakpoint_toggled = [](MainFrame& frame, ScriptDocument& doc, int line, bool on) {
    if (RunControl* control = run_control(frame)) control->breakpoint_toggled(doc, line, on);
  };
  seams.document_opened = [](MainFrame& frame, ScriptDocument& doc) {
    if (RunControl* control = run_control(frame)) control->document_opened(doc);
  };
  seams.document_closing = [](MainFrame& frame, ScriptDocument& doc, bool gone) {
    if (RunControl* control = run_control(frame)) control->document_closing(doc, gone);
  };
}

}  // namespace tesmar::qt
