/*
 * Runs a window that carries a toolbar along its top edge. Creation builds the toolbar and enters
 * the window and toolbar pair in a shared list, resizing finds the toolbar through that list, and
 * destruction removes the pair. Button commands are handed to the parent window.
 */
#include "frame/window/vim_view.h"

#include <utility>
#include <vector>

#include "frame/helpers/wnd_helpers.h"
#include "platform/ui/plain_toolbar.h"

namespace {

// Each window's toolbar (the window's user value stays its creator's).
std::vector<std::pair<plat::WindowHandle, plat::WindowHandle>>& toolbars() {
  static std::vector<std::pair<plat::WindowHandle, plat::WindowHandle>> all;
  return all;
}

plat::WindowHandle toolbar_of(plat::WindowHandle window) {
  for (const auto& [view, toolbar] : toolbars())
    if (view == window) return toolbar;
  return nullptr;
}

// The toolbar as high as its buttons, as wide as the client area.
void place_toolbar(plat::WindowHandle window) {
  plat::WindowHandle toolbar = toolbar_of(window);
  plat::ToolbarCtl* control = plat::plain_toolbar_control(toolbar);
  // Without a control there is no height to take, so nothing is moved.
  if (!control) return;
  int width = 0, height = 0;
  plat::wnd_client_size(window, &width, &height);
  plat::wnd_move(toolbar, {0, 0, width, control->bounds().bottom});
}

}  // namespace

std::intptr_t vimview_wnd_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                               std::intptr_t lparam) {
  switch (message) {
    case plat::WM_CREATE: {
      // The 1 by 1 size is a placeholder; place_toolbar sets the real one once the buttons are in.
      plat::WindowHandle toolbar = plat::plain_toolbar_create(
          window, {0, 0, 1, 1}, VIMVIEW_TOOLBAR, plat::CCS_NODIVIDER | plat::TBSTYLE_FLAT | plat::TBSTYLE_LIST);
      plat::ToolbarCtl* control = plat::plain_toolbar_control(toolbar);
      // As in Win32, -1 from the create message makes the window's creation fail.
      if (!control) return -1;
      // The zeros stand for the separators between the buttons.
      const std::int32_t commands[] = {VIMVIEW_CANCEL, 0, VIMVIEW_DONE, 0, VIMVIEW_ALL};
      for (std::int32_t command : commands) toolbar_add_button(command, *control, command, -1);
      // The pair must be listed before place_toolbar runs, since that looks the toolbar up there.
      toolbars().emplace_back(window, toolbar);
      place_toolbar(window);
      plat::wnd_show(toolbar, true);
      return 0;
    }
    case plat::WM_SIZE:
      place_toolbar(window);
      return 0;
    case plat::WM_COMMAND:
      return plat::wnd_send(plat::wnd_parent(window), message, wparam, lparam);
    case plat::WM_DESTROY:
      // A stale pair would match a later window that was given the same handle value.
      std::erase_if(toolbars(), [window](const auto& entry) { return entry.first == window; });
      return 0;
    default:
      return 0;
  }
}

bool vimview_register() {
  return plat::plain_toolbar_register() && plat::wnd_register_class(VIMVIEW_CLASS, &vimview_wnd_proc);
}
