// The one guard between a toolkit's callbacks and the program: what a window
// procedure, a dialog procedure or a widget's handler throws stops here with
// the simple beep (through the backend) and a neutral answer, never ending
// the program. Both backends send every callback through it.
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "platform/ui/ui.h"

namespace plat {

// What a guarded call does after an exception: the beep and a line on
// standard error naming the place (and the exception's text when it has one).
void guard_failed(const char* where, const char* what);

// Calls f(); after an exception the result is a value-initialised one (0).
template <typename F>
auto call_guarded(const char* where, F&& f) -> decltype(f()) {
  try {
    return std::forward<F>(f)();
  } catch (const std::exception& e) {
    guard_failed(where, e.what());
  } catch (...) {
    guard_failed(where, nullptr);
  }
  if constexpr (!std::is_void_v<decltype(f())>) return decltype(f()){};
}

}  // namespace plat

// A window's previous procedure, called with the four message arguments.
using WndProcFn = std::intptr_t (*)(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                    std::intptr_t lparam);
// Calls it inside the guard: what it returned, or 0 after an exception.
std::intptr_t wnd_call_proc_guarded(WndProcFn proc, plat::WindowHandle window, unsigned message,
                                    std::uintptr_t wparam, std::intptr_t lparam);
