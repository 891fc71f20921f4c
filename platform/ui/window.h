// The window layer: plain windows of a registered class whose procedure gets
// the Windows messages (create, size, paint with a 2D surface, the mouse with
// capture, set cursor, timer, command, notify, destroy). The frame's panels,
// bands and toolbars are written once against it. Two forms: headless (records
// and rasters; tests send messages and queue mouse events; window_headless.h)
// and the toolkit's (installed by its backend). The wnd_* functions forward to
// the form installed; until one is, the headless form serves.
//
// Rectangles of a child are pixels of its parent's client area; a window
// without a parent is a top-level tool window placed in screen pixels. Windows
// have no borders of their own: the client area is the whole window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace plat {

using WndProc = std::intptr_t (*)(WindowHandle window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam);

// WM_CREATE's lparam: what wnd_create was given. The user value is already
// set when the procedure gets it.
struct WndCreate {
  const char* class_name;
  WindowHandle parent;
  UiRect rect;
  int id;
  std::intptr_t user;
};

// Packing of mouse positions and sizes into lparam (16 signed bits each).
inline std::intptr_t wnd_make_lparam(int low, int high) {
  return static_cast<std::intptr_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                                    (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
inline int wnd_lparam_x(std::intptr_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
inline int wnd_lparam_y(std::intptr_t lparam) { return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF); }

// One mouse event as a capture loop takes it. Positions are screen pixels.
struct WndEvent {
  enum Kind { Move, ButtonDown, ButtonUp, CaptureLost, Quit } kind = CaptureLost;
  enum Button { Left, Right, Middle } button = Left;  // ButtonDown, ButtonUp
  int x = 0, y = 0;
  unsigned keys = 0;  // MK_* held
};

// The interface each form implements.
class WindowLayer {
 public:
  virtual ~WindowLayer() = default;

  // A class by name; registering a name again replaces its procedure for
  // windows made afterwards. False for an empty name or no procedure.
  virtual bool register_class(const char* name, WndProc proc) = 0;
  // A window of a registered class: WM_CREATE, then WM_SIZE. Hidden until
  // shown. Null when the class is unknown, the parent is no window or the
  // procedure answered WM_CREATE with -1.
  virtual WindowHandle create(const char* class_name, WindowHandle parent, const UiRect& rect, int id,
                              std::intptr_t user) = 0;
  // WM_DESTROY to the window, then its children are destroyed; the capture
  // and its timers go with it.
  virtual void destroy(WindowHandle window) = 0;
  virtual bool exists(WindowHandle window) const = 0;
  // WM_SIZE when the size changed.
  virtual void move(WindowHandle window, const UiRect& rect) = 0;
  virtual UiRect rect(WindowHandle window) const = 0;         // in the parent's client area
  virtual UiRect screen_rect(WindowHandle window) const = 0;  // on the screen
  virtual void client_size(WindowHandle window, int* width, int* height) const = 0;
  virtual void show(WindowHandle window, bool show) = 0;
  // Shown and every parent shown.
  virtual bool visible(WindowHandle window) const = 0;
  virtual WindowHandle parent(WindowHandle window) const = 0;
  // Moves a window under another parent (null: top level), keeping its
  // rectangle's numbers.
  virtual void set_parent(WindowHandle window, WindowHandle parent) = 0;
  // Brings a window above its siblings.
  virtual void raise(WindowHandle window) = 0;
  virtual int id(WindowHandle window) const = 0;
  virtual std::string class_name(WindowHandle window) const = 0;
  virtual std::intptr_t user(WindowHandle window) const = 0;
  virtual void set_user(WindowHandle window, std::intptr_t user) = 0;
  // Asks for WM_PAINT (rect in client pixels; null: all of it); update paints
  // what is asked for at once.
  virtual void invalidate(WindowHandle window, const UiRect* rect) = 0;
  virtual void update(WindowHandle window) = 0;
  // The procedure's answer; 0 for no window.
  virtual std::intptr_t send(WindowHandle window, unsigned message, std::uintptr_t wparam,
                             std::intptr_t lparam) = 0;
  // Delivered later from the event loop.
  virtual void post(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // The deepest visible window at a screen point, top-level windows first; null none.
  virtual WindowHandle window_at(int x, int y) const = 0;

  // The mouse capture: every mouse event goes to the capture window. Taking it
  // from another window sends that one WM_CAPTURECHANGED.
  virtual void set_capture(WindowHandle window) = 0;
  virtual void release_capture() = 0;
  virtual WindowHandle capture() const = 0;
  // Waits for the next mouse event of a capture loop. CaptureLost when the
  // capture went (and, headless, when no event is queued); Quit when the
  // program was asked to quit (the caller cancels and asks again).
  virtual WndEvent next_event() = 0;
  // The mouse of a toolkit window that stands in for `window` (an OpenGL
  // surface laid over it) takes the road of the layer's own windows' mouse: a
  // running capture loop takes it, else the capture window gets it, else
  // `window` at its client point. `twice`: the second press of a double click.
  virtual void deliver_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y);
  // A wheel turn there (120 a notch, screen point) likewise; no turn, no message.
  virtual void deliver_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y);

  // The mouse cursor: its screen position, moving it, showing or hiding it.
  virtual void cursor_pos(int* x, int* y) const = 0;
  virtual void set_cursor_pos(int x, int y) = 0;
  virtual void show_cursor(bool show) = 0;

  // The frame drawn while dragging (screen pixels, `thickness` wide inside
  // the rectangle): shown, moved, hidden.
  virtual void outline_show(const UiRect& rect, int thickness) = 0;
  virtual void outline_move(const UiRect& rect) = 0;
  virtual void outline_hide() = 0;

  // WM_TIMER (wparam the id) to the window every `milliseconds`; setting an
  // id again restarts it. False for no window.
  virtual bool set_timer(WindowHandle window, unsigned id, unsigned milliseconds) = 0;
  virtual void kill_timer(WindowHandle window, unsigned id) = 0;
};

// The form in use; installing null restores the headless one.
WindowLayer& wnd_layer();
// The headless form, as its unit (window_headless.cpp) gives it.
extern WindowLayer& (*const wnd_headless_layer)();
void wnd_set_layer(WindowLayer* layer);

// The same calls on the form in use.
bool wnd_register_class(const char* name, WndProc proc);
WindowHandle wnd_create(const char* class_name, WindowHandle parent, const UiRect& rect, int id = 0,
                        std::intptr_t user = 0);
void wnd_destroy(WindowHandle window);
bool wnd_exists(WindowHandle window);
void wnd_move(WindowHandle window, const UiRect& rect);
UiRect wnd_rect(WindowHandle window);
UiRect wnd_screen_rect(WindowHandle window);
void wnd_client_size(WindowHandle window, int* width, int* height);
void wnd_show(WindowHandle window, bool show);
bool wnd_visible(WindowHandle window);
WindowHandle wnd_parent(WindowHandle window);
void wnd_set_parent(WindowHandle window, WindowHandle parent);
void wnd_raise(WindowHandle window);
int wnd_id(WindowHandle window);
std::string wnd_class_name(WindowHandle window);
std::intptr_t wnd_user(WindowHandle window);
void wnd_set_user(WindowHandle window, std::intptr_t user);
void wnd_invalidate(WindowHandle window, const UiRect* rect = nullptr);
void wnd_update(WindowHandle window);
std::intptr_t wnd_send(WindowHandle window, unsigned message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
void wnd_post(WindowHandle window, unsigned message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
WindowHandle wnd_window_at(int x, int y);
void wnd_set_capture(WindowHandle window);
void wnd_release_capture();
WindowHandle wnd_capture();
WndEvent wnd_next_event();
void wnd_deliver_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y);
void wnd_deliver_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y);
void wnd_cursor_pos(int* x, int* y);
void wnd_set_cursor_pos(int x, int y);
void wnd_show_cursor(bool show);
void wnd_outline_show(const UiRect& rect, int thickness = 1);
void wnd_outline_move(const UiRect& rect);
void wnd_outline_hide();
bool wnd_set_timer(WindowHandle window, unsigned id, unsigned milliseconds);
void wnd_kill_timer(WindowHandle window, unsigned id);

// Screen and client pixels of a window.
void wnd_screen_to_client(WindowHandle window, int* x, int* y);
void wnd_client_to_screen(WindowHandle window, int* x, int* y);

}  // namespace plat
