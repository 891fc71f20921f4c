#include "frame/window/film_window.h"

#include "platform/ui/window.h"

bool film_register_class() { return plat::wnd_register_class("J7Film", &film_wnd_proc); }

std::intptr_t film_wnd_proc(plat::WindowHandle, unsigned message, std::uintptr_t, std::intptr_t) {
  switch (message) {
    case plat::WM_SETCURSOR:
      plat::wnd_show_cursor(false);
      return 1;
    // The window layer hides the cursor for the whole program: it comes back
    // when the mouse leaves the film or the film closes.
    case plat::WM_MOUSELEAVE:
    case plat::WM_DESTROY:
      plat::wnd_show_cursor(true);
      return 0;
    case plat::WM_KEYDOWN:
    case plat::WM_SYSKEYDOWN:
      return 0;
    default:
      return 0;
  }
}
