// The headless host of dialogs built in code: the controls are kept as window
// states that tests read back, and the user is played by the script's steps.
#include <algorithm>

#include "platform/ui/ui_headless.h"

#include "platform/ui/guard.h"
#include "platform/ui/modal_hooks.h"

namespace plat {

// Plays a dialog without a screen: run_dialog registers a DialogRun, makes its controls, sends
// Create and then feeds the scripted steps to the dialog procedure until the run is ended. The
// run's address doubles as the dialog's window handle, and dialog_run finds the run by that
// identity, giving null for other handles. A step stores the new value in the control's state
// before its Command or Scroll message goes out, so the procedure reads the new value. The
// procedure finishes by calling dialog_end, which only marks the run; run_dialog acts on the mark.
HeadlessUi::DialogRun* HeadlessUi::dialog_run(WindowHandle dialog) {
  for (const std::unique_ptr<DialogRun>& run : dialog_runs_)
    if (run.get() == dialog) return run.get();
  return nullptr;
}

// Once the run is ended messages are dropped, so a step that ends the dialog while its focus
// message is handled sends no Command afterwards.
void HeadlessUi::dialog_send(DialogRun& run, const UiDialogMessage& message) {
  if (!run.ended && run.proc) call_guarded("dialog procedure", [&] { run.proc(&run, message, run.context); });
}

// Returns null for an unknown dialog, for id 0 and for an id the dialog already has. Controls are
// keyed by dialog and id together, so two dialogs may use the same id.
WindowHandle HeadlessUi::dialog_add_control(WindowHandle dialog, const UiControl& control) {
  DialogRun* run = dialog_run(dialog);
  if (!run || control.id == 0 || std::find(run->ids.begin(), run->ids.end(), control.id) != run->ids.end())
    return nullptr;
  std::unique_ptr<WindowState>& state = items_[{dialog, control.id}];
  state = std::make_unique<WindowState>();
  state->dialog = dialog;
  state->kind = control.kind;
  state->id = control.id;
  state->style = control.style;
  state->rect = control.rect;
  state->text = control.text;
  run->ids.push_back(control.id);
  return state.get();
}

int HeadlessUi::run_dialog(WindowHandle, const UiDialog& dialog, UiDialogProc proc, void* context) {
  const ModalScope modal(&ui() == this);
  dialog_runs_.push_back(std::make_unique<DialogRun>());
  DialogRun& run = *dialog_runs_.back();
  run.proc = proc;
  run.context = context;
  window(&run).text = dialog.caption;
  window(&run).rect = {0, 0, dialog.width, dialog.height};
  for (const UiControl& control : dialog.controls) {
    // One failed control abandons the dialog before Create, so the procedure gets no message, yet
    // the outcome is still recorded in dialogs_.
    if (!dialog_add_control(&run, control)) {
      journal(dialog.caption + ": control " + std::to_string(control.id) + " cannot be made");
      dialogs_.push_back({&run, dialog.caption, DIALOG_NOT_SHOWN});
      return DIALOG_NOT_SHOWN;
    }
  }
  // Must precede Create: dialog_end ignores a run that is not running, and window_focus would send
  // no Focus message.
  run.running = true;
  dialog_send(run, {UiDialogEvent::Create});

  for (const DialogStep& step : take_dialog_steps()) {
    if (run.ended) break;
    if (!dialog_step(run, step)) journal(dialog.caption + ": step refused (control " + std::to_string(step.id) + ")");
  }
  // Nobody left to answer: confirm, else cancel, else close; a dialog that
  // refuses all three is given up rather than waited for.
  for (DialogStep::Kind last : {DialogStep::Enter, DialogStep::Esc, DialogStep::Close}) {
    DialogStep step;
    step.kind = last;
    if (!run.ended) dialog_step(run, step);
  }
  if (!run.ended) {
    journal(dialog.caption + ": no way to end the dialog");
    run.ended = true;
    run.result = DIALOG_NOT_SHOWN;
  }
  run.running = false;
  dialogs_.push_back({&run, dialog.caption, run.result});
  journal(dialog.caption + " -> " + std::to_string(run.result));
  return run.result;
}

// True means the step was delivered, not that the procedure accepted it. A refused step returns
// before focus or state is touched.
bool HeadlessUi::dialog_step(DialogRun& run, const DialogStep& step) {
  switch (step.kind) {
    case DialogStep::Enter: dialog_send(run, {UiDialogEvent::Enter}); return true;
    case DialogStep::Esc: dialog_send(run, {UiDialogEvent::Esc}); return true;
    case DialogStep::Close: dialog_send(run, {UiDialogEvent::Close}); return true;
    default: break;
  }
  auto it = items_.find({&run, step.id});
  if (it == items_.end()) return false;
  WindowState& control = *it->second;
  if (!control.enabled || !control.visible) return false;
  // What the user can do with each class of control.
  using K = UiControlClass;
  switch (step.kind) {
    case DialogStep::SetText:
      // A combo takes typed text only without UI_DROP_LIST; with it, Select is the way to change
      // it.
      if (control.kind != K::Edit && !(control.kind == K::Combo && !(control.style & UI_DROP_LIST))) return false;
      if (control.style & UI_READ_ONLY) return false;
      window_focus(&control);
      control.text = step.text;
      dialog_send(run, {UiDialogEvent::Command, step.id, UI_CHANGED});
      return true;
    case DialogStep::Check:
      if (control.kind != K::CheckBox || step.value < 0 || step.value > 2) return false;
      window_focus(&control);
      control.check = step.value;
      dialog_send(run, {UiDialogEvent::Command, step.id, UI_CLICKED});
      return true;
    case DialogStep::Select:
      if (control.kind != K::Combo || step.value < 0 || step.value >= static_cast<int>(control.items.size()) ||
          !step.more.empty())
        return false;
      window_focus(&control);
      control.selection = step.value;
      control.text = control.items[static_cast<std::size_t>(step.value)].first;
      dialog_send(run, {UiDialogEvent::Command, step.id, UI_SELECTED});
      return true;
    case DialogStep::Scroll:
      if (control.kind != K::ScrollBar) return false;
      scroll_set_pos(&control, step.value);
      // Sends the clamped position, not the requested one.
      dialog_send(run, {UiDialogEvent::Scroll, step.id, control.scroll_pos});
      return true;
    case DialogStep::Press:
      if (control.kind != K::Button && control.kind != K::CheckBox) return false;
      window_focus(&control);
      // A press clears any checked state: 0 becomes 1, while 1 and 2 both become 0.
      if (control.kind == K::CheckBox) control.check = control.check ? 0 : 1;
      dialog_send(run, {UiDialogEvent::Command, step.id, UI_CLICKED});
      return true;
    default: return false;
  }
}

// The first call wins; later ones, and calls outside the run, leave the result alone.
void HeadlessUi::dialog_end(WindowHandle dialog, int result) {
  DialogRun* run = dialog_run(dialog);
  if (!run || !run->running || run->ended) return;
  run->ended = true;
  run->result = result;
}

void HeadlessUi::window_move(WindowHandle w, const UiRect& rect) { window(w).rect = rect; }
UiRect HeadlessUi::window_rect(WindowHandle w) { return window(w).rect; }

void HeadlessUi::window_focus(WindowHandle w) {
  WindowState& control = window(w);
  DialogRun* run = dialog_run(control.dialog);
  if (!run || run->focus == control.id) return;
  // Stored before the message is sent, so a handler that focuses the same control again does not
  // recurse.
  run->focus = control.id;
  if (run->running) dialog_send(*run, {UiDialogEvent::Focus, control.id});
}

int HeadlessUi::dialog_focus(WindowHandle dialog) {
  DialogRun* run = dialog_run(dialog);
  return run ? run->focus : 0;
}

void HeadlessUi::check_set(WindowHandle button, int state) { window(button).check = std::clamp(state, 0, 2); }
int HeadlessUi::check_state(WindowHandle button) { return window(button).check; }

void HeadlessUi::scroll_set_range(WindowHandle bar, int min, int max, int page) {
  WindowState& state = window(bar);
  state.scroll_min = min;
  state.scroll_max = std::max(min, max);
  state.scroll_page = std::max(0, page);
  // Sets the old position again to pull it into the new range.
  scroll_set_pos(bar, state.scroll_pos);
}

// As a scroll bar with a page: the last position shows the last page whole.
void HeadlessUi::scroll_set_pos(WindowHandle bar, int pos) {
  WindowState& state = window(bar);
  // With range 0 to 100 and page 10 the last position is 91; page 0 or 1 gives 100. The outer max
  // covers a page longer than the range, where clamp would otherwise get an upper bound below its
  // lower one.
  const int last = std::max(state.scroll_min, state.scroll_max - std::max(state.scroll_page - 1, 0));
  state.scroll_pos = std::clamp(pos, state.scroll_min, last);
}

int HeadlessUi::scroll_pos(WindowHandle bar) { return window(bar).scroll_pos; }

}  // namespace plat
