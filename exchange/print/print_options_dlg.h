// The pen options of a print job (template 101, the print dialog's options
// button): the unit the pen width is shown in, black lines, white printed
// grey, and the width of lines that have none of their own. Works on the
// running job's settings (print_ctx).
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

// The template's procedure; context: a PRINT_OPTIONS_STATE.
std::intptr_t print_options_dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam, void* context);

// The unit the width field shows now.
struct PRINT_OPTIONS_STATE {
  int unit = 2;
};

// Runs the dialog over the job's settings: 1 when OK took them, 0 on Cancel
// or without a job.
int print_options_dialog(plat::WindowHandle owner);
