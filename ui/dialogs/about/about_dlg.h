// The About dialog: the version line, the core's name, the program's icon and
// a hidden panel of credits that a gesture over the icon shows (the right
// button pressed with the left button, Shift and Ctrl held). It runs modally
// on the template the product information names (kind 11).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dlg_template.h"

// Controls of the template.
enum : int { ABOUT_CORE_NAME = 471, ABOUT_VERSION = 472, ABOUT_ICON = 475 };
constexpr int ABOUT_PANEL_ROWS = 8;

// The procedure. Any way of closing ends the dialog with IDOK.
std::intptr_t about_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context);
// Runs the dialog on a template; 1 when it ran, 0 when the template is missing.
int about_run(const char* template_name);
// Fills the frame's about slot.
void about_dialog_install();

// The version line: the template's text up to its first blank (all of it when
// it has none), then " major.minor.build.1" with the build in three digits.
std::string about_version_line(const std::string& template_text, int major, int minor, long build);
// Whether the hidden panel is shown (cleared whenever the dialog closes).
int about_panel_shown();
