/*
 * Wraps modal windows in an enter and leave pair, and lets a command wait inside its input request
 * until a modeless window supplies an integer. The window's side hands over the integer through
 * macro_state, while the waiting side reads it from the request's answer. A count of waits in
 * progress is shared with code that asks whether a command is waiting.
 */
#include "ui/dialogs/dlgrun.h"

#include <cstring>

#include "core/app/modal.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"

std::int32_t dlg_keep_place = 1;

namespace {

// A count and not a flag, so that when a nested wait ends the outer one is still reported.
int g_modeless_waits = 0;  // commands waiting for a modeless window

constexpr int kWaitPrompt = 13952;
constexpr int kMacroRunning = 5115;
constexpr int kNoCommand = 5116;

}  // namespace

int dlg_run_template_param(const char* template_name, plat::WindowHandle parent, plat::TmplProc proc,
                           void* context, std::intptr_t init_param, int stop_timer) {
  ui_enter_modal(stop_timer);
  // The code is held until the section has been left, which happens even when the template is
  // missing.
  const int code = plat::tmpl_host().run_modal(parent, template_name, proc, context, init_param);
  ui_leave_modal();
  return code;
}

int dlg_run_template(const char* template_name, plat::WindowHandle parent, plat::TmplProc proc, void* context,
                     int stop_timer) {
  return dlg_run_template_param(template_name, parent, proc, context, 0, stop_timer);
}

int ui_message_box(plat::WindowHandle owner, const char* text, const char* caption, unsigned type, int stop_timer) {
  ui_enter_modal(stop_timer);
  const int answer = plat::ui().message_box(owner, text, caption, type);
  ui_leave_modal();
  return answer;
}

int dlg_modeless_waiting() { return g_modeless_waits > 0 ? 1 : 0; }

namespace {

// A modeless template dialog of the host (the headless host's dialogs are no
// windows of the backend).
plat::TmplDialog* dlg_modeless_template(plat::WindowHandle window) {
  for (plat::TmplDialog* d : plat::tmpl_host().modeless())
    if (d->handle() == window) return d;
  return nullptr;
}

}  // namespace

int dlg_wait_modeless(plat::WindowHandle window, int destroy_after) {
  // The window may be a dialog of the template host or a backend window, so both are asked. On
  // this early return nothing has been registered or destroyed.
  if (!window || (!dlg_modeless_template(window) && !plat::ui().window_exists(window))) return 0;
  modal_wnd_add(window);
  req_reset();
  req_set_prompt(txt_load(kWaitPrompt));
  req_set_flags(REQ_F_POSTED);
  ++g_modeless_waits;
  const int result = req_run();
  --g_modeless_waits;
  if (destroy_after) {
    modal_wnd_remove(window);
    // Looked up again after the request, because the window may have closed itself while events
    // were pumped. Without destroy_after it stays registered.
    if (plat::TmplDialog* dialog = dlg_modeless_template(window))
      plat::tmpl_host().destroy_modeless(dialog);
    else if (plat::ui().window_exists(window))
      plat::ui().window_destroy(window);
  }
  return result;
}

int dlg_wait_modeless_for(plat::WindowHandle window, int expected) {
  // The answer holds an integer only after a posted result, so any other result returns before it
  // is read.
  if (dlg_wait_modeless(window, 1) != REQ_POSTED) return 0;
  std::int32_t posted = 0;
  std::memcpy(&posted, inp_answer.data, sizeof posted);
  return posted == expected ? 1 : 0;
}

int input_post_value(int quiet, int value) {
  // Tested before the nesting depth, so a running macro decides the message when both conditions
  // hold. quiet drops the message, not the refusal.
  if (mac_is_running_unpaused()) {
    if (!quiet) msg_show(kMacroRunning, nullptr, 0);
    return 0;
  }
  if (cmd_nesting_depth() == 0) {
    if (!quiet) msg_show(kNoCommand, nullptr, 0);
    return 0;
  }
  macro_state.inp_posted_value = value;
  return 1;
}

void input_post_clear() {
  req_set_draw_callback(nullptr);
  macro_state.inp_posted_value = 0;
  plat::ui().pump_events(1000);
}
