/*
 * Runs a toolbar as a child window: the window procedure turns paint, mouse and capture messages
 * into calls on the ToolbarCtl, and the control's own messages go out to the parent. One heap
 * block per window, kept in the window's user value from WM_CREATE to WM_DESTROY, holds the
 * control and the pressed index that ties a press to its release. The paint, mouse and capture
 * handlers reach it through state_of and do nothing on null.
 */
#include "platform/ui/plain_toolbar.h"

#include <memory>

namespace plat {

namespace {

// What a toolbar window keeps: its control and the button held down.
struct ToolbarWindow {
  WindowHandle window;
  ToolbarCtl control;
  int pressed = -1;
};

// The class is checked before the cast, since another class's user value need not point to a
// ToolbarWindow.
ToolbarWindow* state_of(WindowHandle window) {
  if (!wnd_exists(window) || wnd_class_name(window) != PLAIN_TOOLBAR_CLASS) return nullptr;
  return reinterpret_cast<ToolbarWindow*>(wnd_user(window));
}

std::intptr_t to_parent(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
  auto* state = static_cast<ToolbarWindow*>(context);
  // A WM_COMMAND that already carries an lparam keeps it; only a zero one is replaced.
  if (message == WM_COMMAND && lparam == 0) lparam = reinterpret_cast<std::intptr_t>(state->window);
  return wnd_send(wnd_parent(state->window), message, wparam, lparam);
}

void extent(const std::string& text, int* cx, int* cy, void*) {
  ui().text_size(nullptr, toolbar_caption_shown(text).c_str(), cx, cy);
}

void caption(Surface2D& surface, const std::string& text, const UiRect& rect, bool disabled, void*) {
  const std::string shown = toolbar_caption_shown(text);
  const std::uint32_t colour = disabled ? ui().system_color(COLOR_BTNSHADOW) : 0;
  surface.set_clip(&rect);
  surface.draw_text_centred(rect, shown.c_str(), static_cast<int>(shown.size()), colour);
  surface.set_clip(nullptr);
}

void set_pressed(ToolbarWindow& t, int index, bool on) {
  const TbButton* b = t.control.button(index);
  if (!b) return;
  const unsigned state = on ? (b->state | TBSTATE_PRESSED) : (b->state & ~unsigned{TBSTATE_PRESSED});
  t.control.set_state(b->command, static_cast<std::uint8_t>(state));
  wnd_invalidate(t.window);
}

}  // namespace

std::string toolbar_caption_shown(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "&&&x" becomes "&x": the first two give one '&' and skip a step, the third is dropped.
    if (text[i] != '&') out += text[i];
    else if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
  }
  return out;
}

std::intptr_t plain_toolbar_proc(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const WndCreate*>(lparam);
      auto state = std::make_unique<ToolbarWindow>(ToolbarWindow{window, ToolbarCtl(create ? create->id : 0), -1});
      // The state's address is the control's sink context, so the state must stay put on the heap;
      // release() below then hands its ownership to the window, and WM_DESTROY deletes it.
      state->control.set_sink(&to_parent, state.get());
      state->control.set_text_callbacks(&extent, &caption, nullptr);
      wnd_set_user(window, reinterpret_cast<std::intptr_t>(state.release()));
      return 0;
    }
    case WM_DESTROY: {
      delete state_of(window);
      // Cleared so that a later state_of cannot return the deleted block.
      wnd_set_user(window, 0);
      return 0;
    }
    case WM_PAINT: {
      ToolbarWindow* t = state_of(window);
      auto* surface = reinterpret_cast<Surface2D*>(lparam);
      if (t && surface)
        t->control.paint(*surface, ui().system_color(COLOR_BTNFACE), ui().system_color(COLOR_BTNSHADOW),
                         ui().system_color(COLOR_BTNHIGHLIGHT));
      return 0;
    }
    case WM_LBUTTONDOWN: {
      ToolbarWindow* t = state_of(window);
      if (!t) return 0;
      const int index = t->control.hit_test(wnd_lparam_x(lparam), wnd_lparam_y(lparam));
      const TbButton* b = t->control.button(index);
      if (!b || !(b->state & TBSTATE_ENABLED)) return 0;
      t->pressed = index;
      set_pressed(*t, index, true);
      wnd_set_capture(window);
      return 0;
    }
    case WM_LBUTTONUP: {
      ToolbarWindow* t = state_of(window);
      if (!t || t->pressed < 0) return 0;
      const int index = t->pressed;
      // Forgotten before the capture is released, so a WM_CAPTURECHANGED sent by that release
      // finds nothing pressed.
      t->pressed = -1;
      set_pressed(*t, index, false);
      if (wnd_capture() == window) wnd_release_capture();
      // Released off the button pressed: nothing happens, as with any button.
      const int x = wnd_lparam_x(lparam), y = wnd_lparam_y(lparam);
      // The click comes last: its WM_COMMAND runs the parent's code, and nothing here touches t
      // after it.
      if (t->control.hit_test(x, y) == index) t->control.click(x, y);
      return 0;
    }
    case WM_CAPTURECHANGED: {
      ToolbarWindow* t = state_of(window);
      // Losing the capture in mid-press lifts the button with no click; the index is read before
      // it is cleared.
      if (t && t->pressed >= 0) set_pressed(*t, t->pressed, false), t->pressed = -1;
      return 0;
    }
    default:
      (void)wparam;
      return 0;
  }
}

bool plain_toolbar_register() { return wnd_register_class(PLAIN_TOOLBAR_CLASS, &plain_toolbar_proc); }

WindowHandle plain_toolbar_create(WindowHandle parent, const UiRect& rect, int id, unsigned style) {
  if (!plain_toolbar_register()) return nullptr;
  WindowHandle window = wnd_create(PLAIN_TOOLBAR_CLASS, parent, rect, id);
  if (ToolbarCtl* control = plain_toolbar_control(window)) control->set_style(style);
  return window;
}

ToolbarCtl* plain_toolbar_control(WindowHandle window) {
  ToolbarWindow* t = state_of(window);
  return t ? &t->control : nullptr;
}

}  // namespace plat
