// 32-bit numbers for windows, for interfaces that carry a window as a long
// (automation methods, stored settings) and must never carry a pointer. A
// window keeps its number until it is forgotten; 0 is no window.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

namespace plat {

// The window's number, given on first use; 0 for a null window.
std::int32_t window_id(WindowHandle window);
// The window of a number; null for 0 or a number not given out (or forgotten).
WindowHandle window_of_id(std::int32_t id);
// Takes the window's number back when the window goes.
void forget_window_id(WindowHandle window);

}  // namespace plat
