// The frame host on Qt widgets: a QMainWindow whose client area holds the
// four band windows of the window layer and a QMdiArea, placed by the frame's
// layout; MDI children are subwindows of a window kind's class; the menu bar
// is built from the frame's menu tree. Every handler that calls into the
// program goes through the guard.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>
#include <cstdint>
#include <string>

#include "frame/window/frame_host.h"
#include "platform/ui/dlg_template.h"

using CommandWindowFactory = QWidget* (*)(QWidget* parent);
// What the Qt frame asks of the program around it.
struct QT_FRAME_SEAMS {
  // Makes the command panel's command window (a child of parent); null leaves
  // the panel an empty child window. The program sets it.
  CommandWindowFactory frame_command_window_factory;
};
extern QT_FRAME_SEAMS qt_frame_seams;

class QtFrameHost;
class QKeyEvent;

// The frame's menus as Qt shows them: each popup item measured and drawn by
// the frame's owner-drawn menu routines.
class MenuStyle final : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
};

// The QMainWindow of the frame.
class FrameWindow final : public QMainWindow {
 public:
  explicit FrameWindow(QtFrameHost& host);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QtFrameHost& host_;
};

// The frame's rectangle when it is not maximised: the one the user left it at
// (the named settings Frame.Left, Frame.Top, Frame.Width, Frame.Height), or
// on the first start (or when that one lies off the screen or is too small)
// 80 % of the screen's free area, centred on it.
QRect frame_normal_rect(const QRect& screen);

class QtFrameHost final : public FrameHost {
 public:
  QtFrameHost();
  ~QtFrameHost() override;

  bool create_frame(const char* class_name, const char* title) override;
  bool frame_exists() const override { return window_ != nullptr; }
  std::string frame_title() const override;
  void set_frame_title(const char* title) override;
  void show_frame_maximized() override;
  void destroy_frame() override;
  plat::UiRect client_rect() override;
  void move_mdi_client(const plat::UiRect& rect) override;
  void focus_command_window() override;
  plat::WindowHandle band_parent() override { return band_parent_; }
  plat::WindowHandle create_scene_child() override;
  plat::WindowHandle create_child(const char* class_name, const char* title, bool maximized,
                                  std::intptr_t param) override;
  void embed_child_client(plat::WindowHandle child, plat::WindowHandle client) override;
  bool child_maximized(plat::WindowHandle child) override;
  std::vector<plat::WindowHandle> children() override;
  std::string child_class(plat::WindowHandle child) override;
  plat::WindowHandle active_child() override;
  void set_child_title(plat::WindowHandle child, const char* title) override;
  std::string child_title(plat::WindowHandle child) override;
  bool request_close(plat::WindowHandle child) override;
  void minimize_child(plat::WindowHandle child) override;
  void restore_child(plat::WindowHandle child) override;
  void invalidate_child(plat::WindowHandle child) override;
  void arrange_children(Arrange how) override;
  void activate_next_child(bool previous) override;
  bool pump_until(const std::int32_t* flag) override;
  void pump_until_quit() override;
  void post_quit() override;
  bool pump_pass() override;
  // Real mouse and wheel events to the widget under the point (the Scene
  // client, or a render panel over its view).
  void scene_mouse(const plat::FrameStep& step) override;
  bool save_picture(const std::string& path) override;
  bool save_scene_picture(const std::string& path) override;
  bool save_child_picture(const std::string& path) override;
  // The views' side: the Scene child's client area is a window of the window
  // layer (the render panels' parent); the frame's rectangle and full screen.
  plat::WindowHandle scene_window() override { return scene_client_; }
  plat::UiRect frame_rect() override;
  void set_frame_rect(const plat::UiRect& rect) override;
  void set_full_screen(bool on) override;
  bool full_screen() override;
  void restore_frame() override;
  int frame_show_state() override;
  void set_frame_show_state(int state) override;
  bool frame_visible() override;
  void show_frame(bool show) override;
  // Paints the picture as an 8-bit image with the colour table into the
  // Scene window.
  void show_scene_picture(const std::uint8_t* pixels, int stride, int rows, const plat::UiRect& rect,
                          const std::uint8_t* colour_table) override;

  // The main window, its MDI area, the command window (null: none made).
  FrameWindow* window() const { return window_; }
  QMdiArea* mdi() const { return mdi_; }
  QWidget* command_window() const { return command_window_; }
  // The menu bar made anew from the frame's menu tree when it changed.
  void sync_menu_bar();
  // Puts the command window (from the factory) into the command panel's
  // slot once the panel has one.
  void sync_command_window();
  // The close request: what the close button, Ctrl+Q's command, SIGTERM and
  // the session's end lead to.
  void close_request();
  bool quit_posted() const { return quit_; }
  // A key typed into a part of the frame that takes no typing (the Scene,
  // a child's frame, the main window itself) goes to the command window,
  // which takes the focus; true when it went there.
  bool forward_typing(QWidget* receiver, QKeyEvent* key);

 private:
  QWidget* child_widget(plat::WindowHandle child) const;
  void child_activated(QMdiSubWindow* sub);
  void take_scene_focus();

  FrameWindow* window_ = nullptr;
  QWidget* client_ = nullptr;
  QMdiArea* mdi_ = nullptr;
  QWidget* command_window_ = nullptr;
  std::string title_;  // the frame's own title (Windows-1251), without a child's
  plat::WindowHandle band_parent_ = nullptr;
  plat::WindowHandle scene_client_ = nullptr;
  QPointer<QMdiSubWindow> scene_sub_;
  bool closing_scene_ = false;  // the main loop's own close of the Scene window
  bool closing_child_ = false;  // the program's own close of a child
  QPointer<QMdiSubWindow> last_active_;
  QTimer heartbeat_;
  int menu_changes_ = -1;
  void* menu_shown_ = nullptr;
  bool quit_ = false;
};

// Installs the Qt host (and its key filter, the SIGTERM pipe and the
// session's end) as the frame host; the program calls it when Qt runs.
void qt_frame_install();
void qt_frame_remove();
QtFrameHost* qt_frame_host();
