// The "History" dialog of the command window: the command history and the
// number fields' history; a chosen text goes into the newest line, or, by a
// double click, is handed to the command-line reader as a command.
#include <cstdio>
#include <string>

#include "core/app/app_record.h"
#include "frame/help.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

namespace {

enum : int {
  kCommandsLabel = 301, kCommands = 401, kTakeCommand = 201,
  kValuesLabel = 302, kValues = 402, kTakeValue = 202, kHelp = 1000, kClose = 2,
};

// The selected text of a list; empty when none is selected.
std::string selected_text(plat::TmplDialog& d, int list) {
  const int index = d.list_selection(list);
  return index >= 0 ? d.list_text(list, index) : std::string();
}

// Each list ends up with the entry added last selected. last goes back to -1 between the two
// lists, so a list that got no entries is given -1, no selection, and not an index from the other
// one.
void fill(plat::TmplDialog& d) {
  int last = -1;
  // A free entry is skipped and does not end the loop, so entries behind a gap are still listed.
  for (int i = 0; i < CMDWND_HISTORY_SIZE; ++i)
    if (cmdwnd_history()[i].text[0]) last = d.list_add(kCommands, cmdwnd_history()[i].text);
  d.list_select(kCommands, last);
  last = -1;
  for (const CALC_HISTORY_ENTRY& e : calc_history.entries)
    if (e.text[0]) last = d.list_add(kValues, e.text);
  d.list_select(kValues, last);
}

}  // namespace

std::intptr_t cmdwnd_history_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                                      void*) {
  switch (message) {
    case plat::WM_INITDIALOG:
      for (int id : {kCommandsLabel, kCommands, kTakeCommand, kValuesLabel, kValues, kTakeValue, kHelp, kClose})
        d.set_font(id, plat::ui().dialog_font());
      wnd_center_on_desktop(d.handle());
      fill(d);
      return 1;
    case plat::WM_CLOSE:
      d.end(0);
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if ((id == kTakeCommand || id == kTakeValue) && code == plat::BN_CLICKED) {
        const std::string text = selected_text(d, id == kTakeCommand ? kCommands : kValues);
        if (!text.empty()) {
          // The fresh line comes first, so the text does not mix with input already typed. The
          // bytes then pass through the character handler, and no Enter is added after them, so
          // the text waits in the line for the user.
          cmdwnd_new_line();
          cmdwnd_type_text(text.c_str());
          cmdwnd_paint_lines();
        }
        // The dialog closes with 1 even when nothing was selected and nothing was typed.
        d.end(1);
      } else if ((id == kCommands || id == kValues) && code == plat::LBN_DBLCLK) {
        const std::string text = selected_text(d, id);
        // The text is stored before the flag, so the flag never announces an old command. Text
        // longer than UI_PENDING_SIZE - 1 bytes is cut. With an empty text the flag stays as it
        // was and the dialog stays open.
        if (ui_record) std::snprintf(ui_record->pending_command, UI_PENDING_SIZE, "%s", text.c_str());
        if (!text.empty()) {
          if (ui_record) ui_record->pending_flag = CMDWND_PENDING_HISTORY;
          d.end(1);
        }
      } else if (id == kHelp && code == plat::BN_CLICKED) {
        help_show_keyword("Naznach.htm");
      } else if (id == kClose) {
        d.end(0);
      }
      return 1;
    }
    default: return 0;
  }
}

int cmdwnd_history_run() {
  return dlg_run_template_param("History", plat::ui().main_window(), &cmdwnd_history_dlg_proc, nullptr, 0, 1);
}
