/*
 * Reports an exception caught from a callback on standard error and with a beep, and runs window
 * procedures inside call_guarded; a null procedure is not called and answers 0.
 */
#include "platform/ui/guard.h"

#include <cstdio>
#include <exception>

namespace plat {

void guard_failed(const char* where, const char* what) {
  std::fprintf(stderr, "%s: %s\n", where ? where : "callback", what ? what : "unknown exception");
  // The beep itself must not throw past the guard.
  try {
    ui().beep(0);
  } catch (...) {
  }
}

}  // namespace plat

std::intptr_t wnd_call_proc_guarded(WndProcFn proc, plat::WindowHandle window, unsigned message,
                                    std::uintptr_t wparam, std::intptr_t lparam) {
  if (!proc) return 0;
  return plat::call_guarded("window procedure", [&] { return proc(window, message, wparam, lparam); });
}
