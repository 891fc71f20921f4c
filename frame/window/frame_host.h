// The frame host: the one interface through which the frame's windows exist
// (the frame window with its MDI client and command window, the Scene child
// and the other MDI children). A host tells the frame of its window's life
// through the four entry points below, and of every other message through
// those of frame/window/frame_events.h. The headless host lives here; the
// toolkit's frame implements the same interface. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/raster.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

class FrameHost {
 public:
  virtual ~FrameHost() = default;

  // The frame window, its MDI client and command window. The host calls
  // frame_on_create while making it; false when either failed (no frame then).
  virtual bool create_frame(const char* class_name, const char* title) = 0;
  virtual bool frame_exists() const = 0;
  // The frame window's title.
  virtual std::string frame_title() const = 0;
  virtual void set_frame_title(const char* title) = 0;
  virtual void show_frame_maximized() = 0;
  // Destroys the frame and its children; the host calls frame_on_destroy.
  virtual void destroy_frame() = 0;
  // The frame's client area, and where the MDI client goes within it.
  virtual plat::UiRect client_rect() = 0;
  virtual void move_mdi_client(const plat::UiRect& rect) = 0;
  virtual void focus_command_window() = 0;
  // The window-layer window that holds the bands (the frame's client area);
  // null: the bands are windows of their own (headless).
  virtual plat::WindowHandle band_parent() { return nullptr; }

  // The Scene MDI child, shown maximised; null when it cannot be made. The
  // child calls frame_on_scene_layout once it has laid out its views.
  virtual plat::WindowHandle create_scene_child() = 0;
  // Another MDI child of a window kind's class with its title, maximised or
  // not; null when it cannot be made (the default: no other children).
  virtual plat::WindowHandle create_child(const char* class_name, const char* title, bool maximized,
                                          std::intptr_t param) {
    (void)class_name, (void)title, (void)maximized, (void)param;
    return nullptr;
  }
  // Puts a window of the window layer into a child as its client area, kept
  // at the child's size (the default: the window stays where it is).
  virtual void embed_child_client(plat::WindowHandle child, plat::WindowHandle client) { (void)child, (void)client; }
  virtual bool child_maximized(plat::WindowHandle child) {
    (void)child;
    return false;
  }
  // A PNG picture of the whole frame window as it shows (path UTF-8), written
  // through plat::write_file_atomic (writestr's rules for links, devices and
  // FIFOs); false when the host shows no frame (the headless one) or the file
  // cannot be written.
  virtual bool save_picture(const std::string& path) {
    (void)path;
    return false;
  }
  // The same of the Scene window's client area alone, as it shows; false
  // while there is none or nothing was shown in it yet.
  virtual bool save_scene_picture(const std::string& path) {
    (void)path;
    return false;
  }
  // The same of the active MDI child's client window (the one put into it by
  // embed_child_client); false without one.
  virtual bool save_child_picture(const std::string& path) {
    (void)path;
    return false;
  }
  // The MDI children, the active one first, and each one's class name.
  virtual std::vector<plat::WindowHandle> children() = 0;
  virtual std::string child_class(plat::WindowHandle child) = 0;
  virtual plat::WindowHandle active_child() = 0;
  virtual void set_child_title(plat::WindowHandle child, const char* title) = 0;
  virtual std::string child_title(plat::WindowHandle child) = 0;
  // Asks a child to close: true when it agreed (and is gone).
  virtual bool request_close(plat::WindowHandle child) = 0;
  virtual void minimize_child(plat::WindowHandle child) = 0;
  virtual void restore_child(plat::WindowHandle child) = 0;
  virtual void invalidate_child(plat::WindowHandle child) = 0;
  enum class Arrange { tile_horizontally, tile_vertically, cascade, icons };
  virtual void arrange_children(Arrange how) = 0;
  // Activates the next (or the previous) child.
  virtual void activate_next_child(bool previous) = 0;

  // Handles window events until *flag is nonzero (true) or the quit request
  // comes first (false); events in hand when the flag is found set wait.
  virtual bool pump_until(const std::int32_t* flag) = 0;
  // Handles window events until the quit request.
  virtual void pump_until_quit() = 0;
  // One pass over the window events that wait, without waiting; false at the
  // quit request. The default asks the backend.
  virtual bool pump_pass() { return plat::ui().pump_events(1000); }
  // The quit request: the pumps end when they reach it.
  virtual void post_quit() = 0;
  // The MDI frame's default processing of a command no menu item carries out:
  // 1000-1009 activate that child (in the order children() gives), others
  // go to the active child. Its result.
  virtual std::intptr_t default_command(std::uintptr_t wparam, std::intptr_t lparam);
  // A number for a live child that no other child ever gets, so a handle kept
  // for later can be checked; 0 when the window is no child (any more).
  virtual std::uint64_t child_serial(plat::WindowHandle child);

  // The views' side. The Scene window's client area holds the views; a
  // render panel is a child window over one view (class "RendPanel"), at a
  // rectangle of Scene client pixels, with a child id and a user value. The
  // defaults make them windows of the window layer under scene_window().
  virtual plat::WindowHandle scene_window();
  virtual void scene_client_size(int* width, int* height);
  virtual plat::WindowHandle create_render_panel(const plat::UiRect& rect, int id);
  virtual void move_render_panel(plat::WindowHandle panel, const plat::UiRect& rect);
  virtual void show_render_panel(plat::WindowHandle panel, bool show);
  virtual void destroy_render_panel(plat::WindowHandle panel);
  virtual void set_render_panel_user(plat::WindowHandle panel, std::intptr_t user);
  virtual std::intptr_t render_panel_user(plat::WindowHandle panel);
  // A panel's client size; false when it is no panel.
  virtual bool render_panel_size(plat::WindowHandle panel, int* width, int* height);
  // The mouse for the views' capture loops, in Scene client pixels: the
  // capture goes to the Scene window; the next event blocks until a move, a
  // button, the loss of the capture or the quit request (the loop ends then
  // and posts the quit again).
  virtual void capture_mouse();
  virtual void release_mouse();
  virtual plat::WndEvent next_mouse_event();
  virtual void cursor_position(int* x, int* y);
  // False where the cursor cannot be moved: walking then takes offsets from
  // the previous position.
  virtual bool warp_cursor(int x, int y);
  virtual void show_cursor(bool show);
  // The answer script's mouse step (a press, move, wheel turn or drag in
  // Scene client pixels) delivered as mouse events to the window under the
  // point: the Scene window, or a render panel with its own client pixels.
  // The default sends the window messages through the window layer.
  virtual void scene_mouse(const plat::FrameStep& step);
  // The frame window on the screen, and the frameless full-screen state (only
  // a sizing border, maximised) that maxspace toggles.
  virtual plat::UiRect frame_rect();
  virtual void set_frame_rect(const plat::UiRect& rect);
  virtual void set_full_screen(bool on);
  virtual bool full_screen();
  virtual void restore_frame();
  // The frame window's placement as automation reads and sets it: 1
  // minimised, 2 normal, 3 maximised; 0 while there is no frame. Setting 1, 2
  // or 3 minimises, restores or maximises it. The defaults: no frame.
  virtual int frame_show_state();
  virtual void set_frame_show_state(int state);
  // Whether the frame window is shown, and showing or hiding it.
  virtual bool frame_visible();
  virtual void show_frame(bool show);
  // Shows a rectangle of an 8-bit picture in the Scene window: `rows` rows of
  // `stride` bytes from the top, each byte an index of the colour table (256
  // entries of blue, green, red, 0). The default shows nothing.
  virtual void show_scene_picture(const std::uint8_t* pixels, int stride, int rows, const plat::UiRect& rect,
                                  const std::uint8_t* colour_table) {
    (void)pixels, (void)stride, (void)rows, (void)rect, (void)colour_table;
  }
};

// The host in use; the headless one until another is installed.
FrameHost& frame_host();
// Installs a host (not owned); null restores the headless one.
void frame_host_set(FrameHost* host);

// The headless host: windows are records. The Scene child lays out at once
// and never refuses to close; other children are added by tests, each with
// its class and whether it refuses.
class HeadlessFrameHost final : public FrameHost {
 public:
  struct Child {
    int id;
    std::string class_name;
    std::string title;
    bool refuses = false;
    bool minimized = false;
    bool maximized = false;
    int close_requests = 0;
    int invalidations = 0;
    plat::WindowHandle client = nullptr;  // put in by embed_child_client
  };

  bool create_frame(const char* class_name, const char* title) override;
  bool frame_exists() const override { return frame_; }
  // Shown, the frame is the active application's, as a window manager makes it.
  void show_frame_maximized() override;
  void destroy_frame() override;
  plat::UiRect client_rect() override { return client_; }
  void move_mdi_client(const plat::UiRect& rect) override { mdi_client_ = rect; }
  void focus_command_window() override { ++command_focus_; }
  plat::WindowHandle create_scene_child() override;
  plat::WindowHandle create_child(const char* class_name, const char* title, bool maximized,
                                  std::intptr_t param) override;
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
  void arrange_children(Arrange how) override { arrangements_.push_back(how); }
  void activate_next_child(bool previous) override;
  bool pump_until(const std::int32_t* flag) override;
  void pump_until_quit() override { quit_ = false; }
  bool pump_pass() override {
    if (on_pump_) on_pump_();
    return !quit_;
  }
  void post_quit() override { quit_ = true; }
  // Records the command (the child it went to, null none) and activates 1000-1009's child.
  std::intptr_t default_command(std::uintptr_t wparam, std::intptr_t lparam) override;
  const std::vector<std::pair<plat::WindowHandle, int>>& default_commands() const { return default_commands_; }
  std::uint64_t child_serial(plat::WindowHandle handle) override;

  // Tests: a child of a class; whether a frame may be made; the records kept.
  plat::WindowHandle add_child(const std::string& class_name, bool refuses);
  Child* child(plat::WindowHandle handle);
  void set_frame_fails(bool fails) { frame_fails_ = fails; }
  void set_scene_fails(bool fails) { scene_fails_ = fails; }
  // A callback run on each pass of a pump, as window events would run code.
  void set_on_pump(void (*on_pump)()) { on_pump_ = on_pump; }
  const std::vector<Arrange>& arrangements() const { return arrangements_; }
  const plat::UiRect& mdi_client() const { return mdi_client_; }
  int command_focus() const { return command_focus_; }
  bool maximized() const { return maximized_; }
  std::string frame_title() const override { return frame_title_; }
  void set_frame_title(const char* title) override { frame_title_ = title ? title : ""; }
  // Back to no frame and no children.
  void reset();

  // The views: the Scene client is ORDEL_SCENE_SIZE (WxH, default 800x600),
  // a window of the window layer at the screen's corner, made on first use.
  plat::WindowHandle scene_window() override;
  void scene_client_size(int* width, int* height) override;
  plat::UiRect frame_rect() override { return frame_rect_; }
  void set_frame_rect(const plat::UiRect& rect) override { frame_rect_ = rect; }
  void set_full_screen(bool on) override;
  bool full_screen() override { return full_screen_; }
  void restore_frame() override { maximized_ = minimized_ = false; }
  int frame_show_state() override { return !frame_ ? 0 : minimized_ ? 1 : maximized_ ? 3 : 2; }
  void set_frame_show_state(int state) override;
  bool frame_visible() override { return frame_ && !hidden_; }
  void show_frame(bool show) override { hidden_ = !show; }
  // Keeps the Scene window's picture as RGB, the Scene client's size.
  void show_scene_picture(const std::uint8_t* pixels, int stride, int rows, const plat::UiRect& rect,
                          const std::uint8_t* colour_table) override;
  // What the Scene window shows; null before the first picture.
  const plat::RasterSurface* scene_picture() const { return scene_picture_.get(); }
  bool save_scene_picture(const std::string& path) override;
  void embed_child_client(plat::WindowHandle child, plat::WindowHandle client) override;
  // The client window's raster as the window layer painted it.
  bool save_child_picture(const std::string& path) override;

 private:
  std::vector<std::unique_ptr<Child>> children_;  // the active one first
  bool frame_ = false, maximized_ = false, quit_ = false;
  bool minimized_ = false, hidden_ = false;
  bool frame_fails_ = false, scene_fails_ = false;
  std::string frame_title_;
  plat::UiRect client_{0, 0, 1920, 1000};
  plat::UiRect mdi_client_{};
  plat::UiRect frame_rect_{0, 0, 1920, 1040};
  bool full_screen_ = false;
  plat::WindowHandle scene_window_ = nullptr;
  int command_focus_ = 0;
  int next_id_ = 1;
  void (*on_pump_)() = nullptr;
  std::vector<Arrange> arrangements_;
  std::vector<std::pair<plat::WindowHandle, int>> default_commands_;
  std::unique_ptr<plat::RasterSurface> scene_picture_;
};
HeadlessFrameHost& headless_frame_host();

// The frame window's life, as every host reports it. Made: its fonts and
// panel areas; -1 when one fails, else 0.
int frame_on_create();
// Gone: the quit request to the host in use.
void frame_on_destroy();
// A close request ends the running pass of the command loop; the frame stays.
void frame_on_close();
// The Scene window has laid out its views.
void frame_on_scene_layout();
