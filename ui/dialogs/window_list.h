// The window list (template 10067): the listed modeless windows with their
// names, captions and states, to activate, close, restore or minimise the
// chosen ones. It fills the entry table's CAdmListDlg; the frame's window
// command 1205 runs it through RunAdmListDialog.
#pragma once

#include <array>

// The widths of the list's three columns (window, caption, state) for a list
// of that width: 40, 40 and 20 per cent, cut to whole pixels.
std::array<int, 3> window_list_columns(int width);

// Fills the slot of dlg_entry_seams.
void window_list_install();
