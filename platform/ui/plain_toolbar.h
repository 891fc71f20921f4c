// A plain toolbar: a child window of the window layer (class "J7PlainToolbar"):
// the ToolbarCtl's buttons painted in the window, a left press and release on
// one enabled button its click. The control's WM_COMMAND and WM_NOTIFY go to
// the parent window (lparam of WM_COMMAND: the toolbar window). Captions are
// drawn in the surface's font without their hot-letter marks.
#pragma once

#include "platform/ui/toolbar_ctl.h"
#include "platform/ui/window.h"

namespace plat {

constexpr const char* PLAIN_TOOLBAR_CLASS = "J7PlainToolbar";

// Registers the class with the window layer in use; false when it cannot be.
bool plain_toolbar_register();
// A toolbar of the style in the parent's client area (registering the class
// when needed); null when it cannot be made.
WindowHandle plain_toolbar_create(WindowHandle parent, const UiRect& rect, int id, unsigned style);
// The control of a toolbar window; null for another window.
ToolbarCtl* plain_toolbar_control(WindowHandle window);
// A caption as shown: "&&" is one '&', any other '&' dropped.
std::string toolbar_caption_shown(const std::string& text);

std::intptr_t plain_toolbar_proc(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

}  // namespace plat
