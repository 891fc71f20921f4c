// The window layer's Qt form: each window of platform/ui/window.h is one
// LayerWidget over the headless form's record. Top-level windows are
// frameless tool windows above the main window (their code draws caption and
// borders); a capture loop waits in a local event loop for the next mouse
// event of the capture window, and the quit request ends it.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QRubberBand>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <map>
#include <memory>

#include "platform/qt/qt_surface.h"
#include "platform/ui/window_headless.h"

namespace plat::qtui {

class QtWindows;

// The one widget class of the layer: paints through WM_PAINT and turns mouse
// events into the layer's messages.
class LayerWidget final : public QWidget {
 public:
  LayerWidget(QtWindows& layer, WindowHandle window, QWidget* parent, Qt::WindowFlags flags);
  // Deleted with a parent widget (the main window's tool windows with it):
  // its window's record forgets it.
  ~LayerWidget() override;
  WindowHandle window() const { return window_; }
  void forget() { window_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void mouse(QMouseEvent* event, WndEvent::Kind kind, bool twice);

  QtWindows& layer_;
  WindowHandle window_;
  std::unique_ptr<QtSurface> surface_;
};

class QtWindows final : public HeadlessWindows {
 public:
  QtWindows();
  ~QtWindows() override;

  // The widget of a window; null for none.
  QWidget* widget(WindowHandle window) const;
  // Puts a top-level window into a widget of the host (the frame's client
  // area), where it stays a child of that widget.
  void embed(WindowHandle window, QWidget* parent);

  UiRect screen_rect(WindowHandle window) const override;
  void invalidate(WindowHandle window, const UiRect* rect) override;
  void update(WindowHandle window) override;
  void post(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
  WindowHandle window_at(int x, int y) const override;
  void set_capture(WindowHandle window) override;
  void release_capture() override;
  WndEvent next_event() override;
  void deliver_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y) override {
    widget_mouse(window, event, twice, client_x, client_y);
  }
  void deliver_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y) override {
    widget_wheel(window, keys, delta, screen_x, screen_y);
  }
  void cursor_pos(int* x, int* y) const override;
  void set_cursor_pos(int x, int y) override;
  void show_cursor(bool show) override;
  void outline_show(const UiRect& rect, int thickness) override;
  void outline_move(const UiRect& rect) override;
  void outline_hide() override;
  bool set_timer(WindowHandle window, unsigned id, unsigned milliseconds) override;
  void kill_timer(WindowHandle window, unsigned id) override;

  // From the widgets: a mouse event at a screen point (a capture loop takes it;
  // else the messages go to the capture window or to the widget's window).
  void widget_mouse(WindowHandle window, const WndEvent& event, bool twice, int client_x, int client_y);
  // A wheel turn: WM_MOUSEWHEEL to the window (the capture's while one runs).
  void widget_wheel(WindowHandle window, unsigned keys, int delta, int screen_x, int screen_y);
  void widget_left(WindowHandle window);
  void widget_hidden(WindowHandle window);
  void widget_gone(WindowHandle window);

 protected:
  void on_created(Rec& r) override;
  void on_destroying(Rec& r) override;
  void on_geometry(Rec& r) override;
  void on_shown(Rec& r) override;
  void on_parent(Rec& r) override;
  void on_raised(Rec& r) override;

 private:
  QWidget* top_owner() const;
  void place_outline();

  std::deque<WndEvent> pending_;
  QEventLoop* loop_ = nullptr;
  bool lost_ = false;
  bool cursor_hidden_ = false;
  std::map<std::pair<WindowHandle, unsigned>, std::unique_ptr<QTimer>> timers_;
  QPointer<QRubberBand> outer_, inner_;
  UiRect outline_rect_{};
  int outline_width_ = 1;
};

// Installs the Qt form as the window layer (once Qt runs); removing it
// destroys its windows and restores the headless form.
void install_qt_windows();
void remove_qt_windows();
QtWindows* qt_windows();
// The live widget of a handle (widget_of), or of a window of the layer: what
// a library puts its own widgets into.
QWidget* widget_of_window(WindowHandle window);

}  // namespace plat::qtui
