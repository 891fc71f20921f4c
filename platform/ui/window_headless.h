// The window layer's headless form: windows are records, each with a raster
// of its client size that WM_PAINT draws into. Tests (and the answer script's
// mouse lines) queue mouse events; the capture loop takes them in order and an
// empty queue ends it as a lost capture. The toolkit's form builds on these
// records and adds its widgets.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/raster.h"
#include "platform/ui/window.h"

namespace plat {

class HeadlessWindows : public WindowLayer {
 public:
  HeadlessWindows();
  ~HeadlessWindows() override;

  bool register_class(const char* name, WndProc proc) override;
  WindowHandle create(const char* class_name, WindowHandle parent, const UiRect& rect, int id,
                      std::intptr_t user) override;
  void destroy(WindowHandle window) override;
  bool exists(WindowHandle window) const override;
  void move(WindowHandle window, const UiRect& rect) override;
  UiRect rect(WindowHandle window) const override;
  UiRect screen_rect(WindowHandle window) const override;
  void client_size(WindowHandle window, int* width, int* height) const override;
  void show(WindowHandle window, bool show) override;
  bool visible(WindowHandle window) const override;
  WindowHandle parent(WindowHandle window) const override;
  void set_parent(WindowHandle window, WindowHandle parent) override;
  void raise(WindowHandle window) override;
  int id(WindowHandle window) const override;
  std::string class_name(WindowHandle window) const override;
  std::intptr_t user(WindowHandle window) const override;
  void set_user(WindowHandle window, std::intptr_t user) override;
  void invalidate(WindowHandle window, const UiRect* rect) override;
  void update(WindowHandle window) override;
  std::intptr_t send(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  void post(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  WindowHandle window_at(int x, int y) const override;
  void set_capture(WindowHandle window) override;
  void release_capture() override;
  WindowHandle capture() const override { return capture_; }
  WndEvent next_event() override;
  void cursor_pos(int* x, int* y) const override;
  void set_cursor_pos(int x, int y) override;
  void show_cursor(bool show) override { cursor_shown_ = show; }
  void outline_show(const UiRect& rect, int thickness) override;
  void outline_move(const UiRect& rect) override;
  void outline_hide() override { outline_visible_ = false; }
  bool set_timer(WindowHandle window, unsigned id, unsigned milliseconds) override;
  void kill_timer(WindowHandle window, unsigned id) override;

  // Tests and the answer script.
  // The window's raster (its client size), made on first use; null for no window.
  RasterSurface* surface(WindowHandle window);
  // The window's picture with its shown children's painted over it where
  // they sit (later ones on top), each brought up to date first, placed at
  // (x, y) of out; false for no window.
  bool compose(WindowHandle window, RasterSurface& out, int x = 0, int y = 0);
  // WM_PAINT to every visible window asked to paint, parents first; how many.
  int paint_pending();
  bool needs_paint(WindowHandle window) const;
  // Delivers the posted messages; how many.
  int dispatch_posted();
  // Mouse events for the capture loop, or for deliver_queued.
  void queue_event(const WndEvent& event);
  // Takes the first queued mouse event; false when none is queued.
  bool take_queued(WndEvent& out);
  std::size_t queued_events() const { return events_.size(); }
  const std::deque<WndEvent>& queued() const { return events_; }
  // Delivers one mouse event at once as messages: to the capture window, else
  // (after WM_SETCURSOR) to the window under the point; the window the mouse
  // left gets WM_MOUSELEAVE.
  void mouse(const WndEvent& event);
  // Delivers the queued events outside a capture loop; a handler that starts
  // one takes the rest. How many were delivered here.
  int deliver_queued();
  // WM_TIMER to the window when that timer runs; to every running timer.
  bool fire_timer(WindowHandle window, unsigned id);
  int fire_timers();
  bool timer_running(WindowHandle window, unsigned id) const;
  // The quit request as the capture loop sees it: its next event is Quit.
  void request_quit() { quit_pending_ = true; }
  bool outline_visible() const { return outline_visible_; }
  const UiRect& outline_rect() const { return outline_; }
  int outline_thickness() const { return outline_thickness_; }
  int outline_moves() const { return outline_moves_; }
  bool cursor_shown() const { return cursor_shown_; }
  // The live windows, top-level ones in their order.
  std::vector<WindowHandle> top_levels() const;
  std::vector<WindowHandle> children(WindowHandle window) const;
  // Destroys every window and forgets queued events, posted messages, the
  // capture and the outline; classes stay.
  void reset();

 protected:
  struct Rec {
    std::string class_name;
    WndProc proc = nullptr;
    Rec* parent = nullptr;
    std::vector<Rec*> children;  // bottom to top
    UiRect rect{};
    bool shown = false;
    int id = 0;
    std::intptr_t user = 0;
    bool dirty = false;
    UiRect dirty_rect{};
    bool hover = false;  // got WM_MOUSEMOVE since the mouse came in
    bool dying = false;
    std::unique_ptr<RasterSurface> raster;
    std::map<unsigned, unsigned> timers;  // id: milliseconds
    void* native = nullptr;  // the toolkit form's widget
  };
  Rec* rec(WindowHandle window) const;
  // The toolkit's form follows each change of a record.
  virtual void on_created(Rec&) {}
  virtual void on_destroying(Rec&) {}
  virtual void on_geometry(Rec&) {}
  virtual void on_shown(Rec&) {}
  virtual void on_parent(Rec&) {}
  virtual void on_raised(Rec&) {}

 private:
  Rec* leaf_at(Rec* r, int x, int y, int origin_x, int origin_y) const;
  void destroy_rec(Rec* r);
  void paint(Rec* r);
  std::vector<Rec*>& siblings(Rec* r);

  std::map<std::string, WndProc> classes_;
  std::map<const Rec*, std::unique_ptr<Rec>> windows_;
  std::vector<Rec*> tops_;  // bottom to top
  struct Posted {
    Rec* window;
    unsigned message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };
  std::deque<Posted> posted_;
  std::deque<WndEvent> events_;
  WindowHandle capture_ = nullptr;
  Rec* hover_ = nullptr;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool cursor_shown_ = true;
  bool quit_pending_ = false;
  bool outline_visible_ = false;
  UiRect outline_{};
  int outline_thickness_ = 1;
  int outline_moves_ = 0;
};

// The headless form (the one in use until another is installed).
HeadlessWindows& headless_windows();

}  // namespace plat
