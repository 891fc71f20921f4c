// The view image window class ("VimView"): a window that holds a toolbar
// (control 999) of three captioned buttons, 17001, 17002 and 17003, with
// separators between them, across the top of its client area. The buttons'
// commands go on to the window's parent; every other message has the
// default handling.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

constexpr const char* VIMVIEW_CLASS = "VimView";
enum : int { VIMVIEW_TOOLBAR = 999 };
enum : std::int32_t { VIMVIEW_CANCEL = 17001, VIMVIEW_DONE = 17002, VIMVIEW_ALL = 17003 };

// Registers the class (and the toolbar's) with the window layer; false when
// it cannot be.
bool vimview_register();
std::intptr_t vimview_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                               std::intptr_t lparam);
