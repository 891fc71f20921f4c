// The Scene window's procedure and the render panels' ("RendPanel"): every
// mouse, paint and size message of the views arrives here and goes to the
// hover tracking, the view frame, the click latch of the prompts, the view
// navigation or the frame's context menus. A render panel forwards the same
// messages with its points moved into Scene client pixels.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "platform/ui/window.h"

std::intptr_t scene_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
std::intptr_t rendpanel_proc(plat::WindowHandle panel, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

// The current view's rectangle on the screen (right and bottom exclusive),
// the view layout and the view's number: what dialogs placed beside the
// current view ask. 0 without a Scene window.
int current_view_on_screen(plat::UiRect* rect, int* layout, int* view);

// Makes the two the frame's: the Scene window's procedure, the panel class
// and the tracking calls of the command line and of modal sections.
void scene_wnd_install();
// Takes them back (the panels' class stays registered).
void scene_wnd_remove();
