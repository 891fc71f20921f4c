/*
 * Counts nested modal sections and keeps the list of windows they disable. The first enter saves
 * whether the views were idling, stops them through the seams and disables the windows; the last
 * leave undoes this from the saved state. Inner sections move only the depth, though every leave
 * pumps events first.
 */
#include "core/app/modal.h"

#include <algorithm>
#include <vector>

#include "core/app/app_state.h"
#include "platform/ui/modal_hooks.h"

MODAL_SEAMS modal_seams{};

namespace {

int g_modal_depth = 0;
bool g_views_were_idle = false;  // saved by the outermost section
std::vector<plat::WindowHandle> g_modal_windows;

template <typename... A>
void call_seam(void (*slot)(A...), A... args) {
  if (slot) slot(args...);
}

}  // namespace

int ui_enter_modal(int stop_timer) {
  if (++g_modal_depth == 1) {
    // Read before the flag is cleared; an inner section would find 0 here and lose the state to
    // restore.
    g_views_were_idle = app_state.views_idle_processing != 0;
    app_state.views_idle_processing = 0;
    call_seam(modal_seams.dirty_map_clear);
    call_seam(modal_seams.redraw_begin_capture, -1);
    call_seam(modal_seams.cursor_track_stop, stop_timer);
    modal_wnd_enable_all(0);
  }
  return g_modal_depth;
}

int ui_leave_modal() {
  // Runs before the depth drops, so in the outermost leave the waiting events are handled while
  // the listed windows are still disabled.
  plat::ui().pump_events(1000);
  // A leave without its enter must not take the depth below 0: every later
  // section would then count as an inner one and never freeze the views.
  if (g_modal_depth <= 0) {
    g_modal_depth = 0;
    return 0;
  }
  if (--g_modal_depth == 0) {
    call_seam(modal_seams.track_timer_stop);
    // Views that were not idling before the section stay off, and cursor tracking is not
    // restarted.
    if (g_views_were_idle) {
      app_state.views_idle_processing = 1;
      call_seam(modal_seams.panels_refresh_all);
      call_seam(modal_seams.cursor_track_start);
    }
    modal_wnd_enable_all(1);
  }
  return g_modal_depth;
}

int ui_modal_depth() { return g_modal_depth; }

void ui_modal_hooks_install() { plat::set_modal_hooks(&ui_enter_modal, &ui_leave_modal); }

void modal_wnd_add(plat::WindowHandle window) {
  if (!window) return;
  if (std::find(g_modal_windows.begin(), g_modal_windows.end(), window) != g_modal_windows.end()) return;
  // A hole left by a removal is filled first: with A, null, C a new D takes slot 1.
  const auto empty = std::find(g_modal_windows.begin(), g_modal_windows.end(), nullptr);
  if (empty != g_modal_windows.end())
    *empty = window;
  else
    g_modal_windows.push_back(window);
}

int modal_wnd_remove(plat::WindowHandle window) {
  const auto at = std::find(g_modal_windows.begin(), g_modal_windows.end(), window);
  // The null test is needed because the search would match a null window to an empty slot.
  if (!window || at == g_modal_windows.end()) return -1;
  // Taken before the trimming below, which can invalidate the iterator. Only trailing holes are
  // trimmed, so the remaining windows keep their slots.
  const int slot = static_cast<int>(at - g_modal_windows.begin());
  *at = nullptr;
  while (!g_modal_windows.empty() && !g_modal_windows.back()) g_modal_windows.pop_back();
  return slot;
}

void modal_wnd_enable_all(int enable) {
  for (plat::WindowHandle& window : g_modal_windows) {
    if (!window) continue;
    if (plat::ui().window_exists(window))
      plat::ui().window_enable(window, enable != 0);
    else
      window = nullptr;
  }
  while (!g_modal_windows.empty() && !g_modal_windows.back()) g_modal_windows.pop_back();
}

plat::WindowHandle modal_wnd_active() {
  plat::WindowHandle active = plat::ui().active_window();
  if (!active) return nullptr;
  return std::find(g_modal_windows.begin(), g_modal_windows.end(), active) != g_modal_windows.end() ? active : nullptr;
}

int modal_wnd_count() {
  return static_cast<int>(std::count_if(g_modal_windows.begin(), g_modal_windows.end(), [](auto w) { return w != nullptr; }));
}
