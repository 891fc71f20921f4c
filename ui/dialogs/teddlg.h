// The small text editor dialog ("Ted_Dlg"): a text list's lines in one
// multi-line edit, with a menu to empty it, load a text file (Windows or DOS
// code page), undo and use the clipboard. Saving replaces the caller's list
// and marks it changed. The dialog's place and size are remembered.
#pragma once

#include "input/txtlist.h"
#include "platform/ui/dlg_template.h"

enum : int {
  TEDDLG_FILL = 1,       // the edit starts with the list's lines
  TEDDLG_READ_ONLY = 2,  // no menu; the text is only shown
};

// 1 when the text was saved (read-only: when the dialog was closed), else 0.
int teddlg_run(const char* title, int flags, plat::WindowHandle owner, TXT_LIST* list);

std::intptr_t teddlg_proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                          void* context);
