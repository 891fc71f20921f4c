// The film window class ("J7Film"): a window that plays pictures full size
// shows no mouse cursor while the mouse is over it and takes key presses
// without acting on them, so that keys do not reach the program behind it.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// Registers the class with the window layer; false when it cannot be.
bool film_register_class();
std::intptr_t film_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                            std::intptr_t lparam);
