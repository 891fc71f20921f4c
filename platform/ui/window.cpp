/*
 * Routes window calls to whichever layer is installed and supplies the default way of turning a
 * mouse or wheel event into a message. The layer is looked up anew on each call, so a change of
 * layer takes effect with the next one. The two default deliveries use only the layer's own
 * capture, exists, screen_rect and send, so a form that overrides those gets matching delivery
 * without further work.
 */
#include "platform/ui/window.h"

namespace plat {

namespace {
// Borrowed, not owned: nothing here deletes it, so an installed layer has to live until another or
// null replaces it.
WindowLayer* g_layer = nullptr;
}

WindowLayer& wnd_layer() { return g_layer ? *g_layer : wnd_headless_layer(); }
void wnd_set_layer(WindowLayer* layer) { g_layer = layer; }

bool wnd_register_class(const char* name, WndProc proc) { return wnd_layer().register_class(name, proc); }
WindowHandle wnd_create(const char* class_name, WindowHandle parent, const UiRect& rect, int id,
                        std::intptr_t user) {
  return wnd_layer().create(class_name, parent, rect, id, user);
}
void wnd_destroy(WindowHandle window) { wnd_layer().destroy(window); }
bool wnd_exists(WindowHandle window) { return wnd_layer().exists(window); }
void wnd_move(WindowHandle window, const UiRect& rect) { wnd_layer().move(window, rect); }
UiRect wnd_rect(WindowHandle window) { return wnd_layer().rect(window); }
UiRect wnd_screen_rect(WindowHandle window) { return wnd_layer().screen_rect(window); }
void wnd_client_size(WindowHandle window, int* width, int* height) {
  wnd_layer().client_size(window, width, height);
}
void wnd_show(WindowHandle window, bool show) { wnd_layer().show(window, show); }
bool wnd_visible(WindowHandle window) { return wnd_layer().visible(window); }
WindowHandle wnd_parent(WindowHandle window) { return wnd_layer().parent(window); }
void wnd_set_parent(WindowHandle window, WindowHandle parent) { wnd_layer().set_parent(window, parent); }
void wnd_raise(WindowHandle window) { wnd_layer().raise(window); }
int wnd_id(WindowHandle window) { return wnd_layer().id(window); }
std::string wnd_class_name(WindowHandle window) { return wnd_layer().class_name(window); }
std::intptr_t wnd_user(WindowHandle window) { return wnd_layer().user(window); }
void wnd_set_user(WindowHandle window, std::intptr_t user) { wnd_layer().set_user(window, user); }
void wnd_invalidate(WindowHandle window, const UiRect* rect) { wnd_layer().invalidate(window, rect); }
void wnd_update(WindowHandle window) { wnd_layer().update(window); }
std::intptr_t wnd_send(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  return wnd_layer().send(window, message, wparam, lparam);
}
void wnd_post(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  wnd_layer().post(window, message, wparam, lparam);
}
WindowHandle wnd_window_at(int x, int y) { return wnd_layer().window_at(x, y); }
void wnd_set_capture(WindowHandle window) { wnd_layer().set_capture(window); }
void wnd_release_capture() { wnd_layer().release_capture(); }
WindowHandle wnd_capture() { return wnd_layer().capture(); }
WndEvent wnd_next_event() { return wnd_layer().next_event(); }
void wnd_deliver_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y) {
  wnd_layer().deliver_mouse(window, event, twice, client_x, client_y);
}
void wnd_deliver_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y) {
  wnd_layer().deliver_wheel(window, keys, delta, screen_x, screen_y);
}

// Without a capture loop of its own the layer hands the event on at once.
void WindowLayer::deliver_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y) {
  // Quit and CaptureLost have no window message, so they end here.
  if (event.kind != WndEvent::Move && event.kind != WndEvent::ButtonDown && event.kind != WndEvent::ButtonUp) return;
  WindowHandle target = capture() ? capture() : window;
  // Only the chosen target has to exist: with a capture held, the event still arrives even when
  // the window it was meant for is gone.
  if (!exists(target)) return;
  int x = client_x, y = client_y;
  // The client point given belongs to `window`, so for a capture window it is worked out again
  // from the screen point: an event at (120, 80) with the target's corner at (100, 50) becomes
  // (20, 30).
  if (target != window) {
    const UiRect at = screen_rect(target);
    x = event.x - at.left;
    y = event.y - at.top;
  }
  // Indexed by WndEvent::Button, so both tables must keep the order Left, Right, Middle.
  static constexpr unsigned kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr unsigned kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  unsigned message = WM_MOUSEMOVE;
  // Only the left button has a double click message here; a second press of the right or middle
  // one goes out as a plain press.
  if (event.kind == WndEvent::ButtonDown)
    message = twice && event.button == WndEvent::Left ? WM_LBUTTONDBLCLK : kDown[event.button];
  else if (event.kind == WndEvent::ButtonUp)
    message = kUp[event.button];
  send(target, message, event.keys, wnd_make_lparam(x, y));
}

void WindowLayer::deliver_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y) {
  WindowHandle target = capture() ? capture() : window;
  if (!exists(target) || delta == 0) return;
  // Keys take the low 16 bits and the turn the high 16. Narrowing the turn first stops a negative
  // one from spreading its sign over other bits: -120 becomes 0xFF88, and with keys 8 the result
  // is 0xFF880008.
  const auto wparam = static_cast<std::uintptr_t>(keys | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16));
  // The wheel message carries the screen point, unlike the other mouse messages, so nothing is
  // converted when the capture window is the target.
  send(target, WM_MOUSEWHEEL, wparam, wnd_make_lparam(screen_x, screen_y));
}
void wnd_cursor_pos(int* x, int* y) { wnd_layer().cursor_pos(x, y); }
void wnd_set_cursor_pos(int x, int y) { wnd_layer().set_cursor_pos(x, y); }
void wnd_show_cursor(bool show) { wnd_layer().show_cursor(show); }
void wnd_outline_show(const UiRect& rect, int thickness) { wnd_layer().outline_show(rect, thickness); }
void wnd_outline_move(const UiRect& rect) { wnd_layer().outline_move(rect); }
void wnd_outline_hide() { wnd_layer().outline_hide(); }
bool wnd_set_timer(WindowHandle window, unsigned id, unsigned milliseconds) {
  return wnd_layer().set_timer(window, id, milliseconds);
}
void wnd_kill_timer(WindowHandle window, unsigned id) { wnd_layer().kill_timer(window, id); }

// Subtracting the corner is enough because windows have no borders: with the window's left edge at
// 100 on the screen, x 130 becomes 30.
void wnd_screen_to_client(WindowHandle window, int* x, int* y) {
  const UiRect r = wnd_screen_rect(window);
  *x -= r.left;
  *y -= r.top;
}
void wnd_client_to_screen(WindowHandle window, int* x, int* y) {
  const UiRect r = wnd_screen_rect(window);
  *x += r.left;
  *y += r.top;
}

}  // namespace plat
