// The start-up messages dialog (template 10014): the messages pending in the
// message service and those collected while the program started, with a
// note added once by button 80 and a save as a text file. It fills the entry
// table's CWillDlg; RunWillDialog shows it only when there is a message.
#pragma once

#include <string>

// The dialog's text: the pending messages ("%d: " and the text a line),
// then, when messages were collected, the line "       ..." and one line a
// collected message with its text id.
std::string startup_messages_text();
// Fills the slot of dlg_entry_seams.
void startup_messages_install();
