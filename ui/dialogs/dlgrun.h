// The core's modal runners and the wait for a modeless window. Each runner is
// one modal section around the window it runs (enter, run, leave), so nested
// runners freeze the views once. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

// When clear, dialogs that remember their place are moved into view as they
// open (1 at start).
extern std::int32_t dlg_keep_place;

// Runs a template of the language library modally: the code its procedure
// gave end(), or -1 when the template is missing (after the section is left).
// Callers pass the main window as parent and 1 for stop_timer as a rule.
int dlg_run_template(const char* template_name, plat::WindowHandle parent, plat::TmplProc proc, void* context,
                     int stop_timer);
// The same; the procedure's WM_INITDIALOG gets init_param.
int dlg_run_template_param(const char* template_name, plat::WindowHandle parent, plat::TmplProc proc,
                           void* context, std::intptr_t init_param, int stop_timer);
// A system message box in one modal section; its answer.
int ui_message_box(plat::WindowHandle owner, const char* text, const char* caption, unsigned type, int stop_timer);

// Waits for a modeless window to post an integer: the window is listed among
// the registered windows and the input request runs with prompt 13952 and the
// posted-answer flag, pumping events so the window stays usable. The request's
// result (23: an integer was posted; 0 at once when the window does not
// exist). destroy_after unlists the window and destroys it if it still exists.
int dlg_wait_modeless(plat::WindowHandle window, int destroy_after);
// 1 when the wait ended with a posted integer equal to expected (the window
// is destroyed in any case).
int dlg_wait_modeless_for(plat::WindowHandle window, int expected);
// 1 while a command waits for a modeless window (a pick that would cancel the
// command is then ignored).
int dlg_modeless_waiting();

// Hands a value to the running command's request: nothing while a macro runs
// unpaused (message 5115) or when no command runs (5116), each unless quiet;
// 1 when posted.
int input_post_value(int quiet, int value);
// Drops the request's drawing callback and posted value, then pumps up to 1000 events.
void input_post_clear();
