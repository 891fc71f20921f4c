/*
 * Chooses the frame's host and carries out the frame's life events. frame_host() answers the host
 * that was set, or else a headless one that keeps its children as records in a list, the active
 * child first. Creation makes the fonts and then the dock bands; closing only clears a flag, and
 * destruction removes the bands and posts the quit. FrameHost builds render panels, mouse capture
 * and mouse steps on scene_window(), so a host that supplies that window gets them too. The
 * headless host also keeps the Scene's picture in memory, from where it can be written to a PNG
 * file.
 */
#include "frame/window/frame_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/fonts.h"
#include "frame/panels/panel_store.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_state.h"
#include "frame/window/window_seams.h"
#include "platform/ui/png_write.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

// Not owned: the code that sets a host keeps it alive while it is set. Setting null brings the
// headless host back.
FrameHost* g_host = nullptr;

constexpr const char* kPanelClass = "RendPanel";
constexpr const char* kHeadlessSceneClass = "HeadlessScene";

std::intptr_t plain_procedure(plat::WindowHandle, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

// The procedure is looked up at every message, so one connected after the window was made takes
// effect with the next message.
std::intptr_t headless_scene_procedure(plat::WindowHandle window, unsigned message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
  return frame_window_seams.scene_window_procedure
             ? frame_window_seams.scene_window_procedure(window, message, wparam, lparam)
             : 0;
}

// Guards the panel calls below: a null handle, a destroyed window or a window of another class is
// ignored. Existence is tested before the class name is asked for.
bool is_panel(plat::WindowHandle panel) {
  return panel && plat::wnd_exists(panel) && plat::wnd_class_name(panel) == kPanelClass;
}

}  // namespace

FrameHost& frame_host() { return g_host ? *g_host : headless_frame_host(); }

void frame_host_set(FrameHost* host) { g_host = host; }

int frame_on_create() {
  frame_create_fonts();
  // Without a panel store there are no bands to make and creation still succeeds. Bands that
  // cannot be made give -1, which create_frame takes as failure.
  if (panel_store && !dockbars_create(frame_host().band_parent())) return -1;
  return 0;
}

void frame_on_destroy() {
  dockbars_destroy();
  frame_host().post_quit();
}

// Destroys nothing: the flag is only cleared here, and the frame goes when its host destroys it.
void frame_on_close() { frame_state.command_loop_flag = 0; }

void frame_on_scene_layout() { frame_state.start_flag = 1; }

HeadlessFrameHost& headless_frame_host() {
  static HeadlessFrameHost host;
  return host;
}

bool HeadlessFrameHost::create_frame(const char*, const char* title) {
  if (frame_fails_) return false;
  frame_ = true;
  frame_title_ = title ? title : "";
  if (frame_on_create() != 0) {
    frame_ = false;
    return false;
  }
  return true;
}

void HeadlessFrameHost::destroy_frame() {
  // A second call stops here, so the bands are removed and the quit is posted once for each frame
  // made.
  if (!frame_) return;
  children_.clear();
  frame_ = maximized_ = false;
  frame_on_destroy();
}

plat::WindowHandle HeadlessFrameHost::create_scene_child() {
  if (!frame_ || scene_fails_) return nullptr;
  plat::WindowHandle scene = add_child("Scene", false);
  child(scene)->maximized = true;
  // Without a screen the views are laid out as soon as they exist.
  frame_on_scene_layout();
  return scene;
}

plat::WindowHandle HeadlessFrameHost::create_child(const char* class_name, const char* title, bool maximized,
                                                   std::intptr_t) {
  if (!class_name || !*class_name) return nullptr;
  plat::WindowHandle made = add_child(class_name, false);
  Child* c = child(made);
  c->title = title ? title : "";
  c->maximized = maximized;
  return made;
}

bool HeadlessFrameHost::child_maximized(plat::WindowHandle handle) {
  const Child* c = child(handle);
  return c && c->maximized;
}

plat::WindowHandle HeadlessFrameHost::add_child(const std::string& class_name, bool refuses) {
  auto child = std::make_unique<Child>();
  child->id = next_id_++;
  child->class_name = class_name;
  child->refuses = refuses;
  // The newest child goes to the front, which makes it the active one.
  children_.insert(children_.begin(), std::move(child));
  // The handle is the address of the child's record. The record is held by pointer, so the handle
  // stays valid while the list grows or is reordered, until the child is erased.
  return children_.front().get();
}

// Handles are compared with the list and not followed, so one that is not in it gives null.
HeadlessFrameHost::Child* HeadlessFrameHost::child(plat::WindowHandle handle) {
  for (const auto& c : children_)
    if (c.get() == handle) return c.get();
  return nullptr;
}

std::vector<plat::WindowHandle> HeadlessFrameHost::children() {
  std::vector<plat::WindowHandle> out;
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

std::string HeadlessFrameHost::child_class(plat::WindowHandle handle) {
  const Child* c = child(handle);
  return c ? c->class_name : std::string();
}

plat::WindowHandle HeadlessFrameHost::active_child() { return children_.empty() ? nullptr : children_.front().get(); }

void HeadlessFrameHost::set_child_title(plat::WindowHandle handle, const char* title) {
  if (Child* c = child(handle)) c->title = title ? title : "";
}

std::string HeadlessFrameHost::child_title(plat::WindowHandle handle) {
  const Child* c = child(handle);
  return c ? c->title : std::string();
}

bool HeadlessFrameHost::request_close(plat::WindowHandle handle) {
  Child* c = child(handle);
  // A child that is already gone counts as closed, so a caller closing several carries on.
  if (!c) return true;
  ++c->close_requests;
  if (c->refuses) return false;
  // Erasing frees the record, so c must not be used after this line. The search always finds it,
  // since child() took it from the same list.
  children_.erase(std::find_if(children_.begin(), children_.end(), [&](const auto& p) { return p.get() == c; }));
  return true;
}

void HeadlessFrameHost::minimize_child(plat::WindowHandle handle) {
  if (Child* c = child(handle)) c->minimized = true;
}

void HeadlessFrameHost::restore_child(plat::WindowHandle handle) {
  if (Child* c = child(handle)) c->minimized = false;
}

void HeadlessFrameHost::invalidate_child(plat::WindowHandle handle) {
  if (Child* c = child(handle)) ++c->invalidations;
}

void HeadlessFrameHost::show_frame_maximized() {
  maximized_ = true;
  // No window manager tells a headless frame it became active; without it the
  // Scene's mouse steps would never draw the hover.
  frame_state.app_active = 1;
}

void HeadlessFrameHost::activate_next_child(bool previous) {
  // With one child the order cannot change, and with none the iterator one past the start would be
  // out of range.
  if (children_.size() < 2) return;
  // The front is the active child. From A, B, C the next child gives B, C, A and the previous one
  // gives C, A, B.
  if (previous) std::rotate(children_.rbegin(), children_.rbegin() + 1, children_.rend());
  else std::rotate(children_.begin(), children_.begin() + 1, children_.end());
}

std::intptr_t FrameHost::default_command(std::uintptr_t, std::intptr_t) { return 0; }

std::uint64_t FrameHost::child_serial(plat::WindowHandle) { return 0; }

// A new child may get the address of one that was closed, so handles alone cannot tell them apart;
// the serial can, because reset() does not wind next_id_ back.
std::uint64_t HeadlessFrameHost::child_serial(plat::WindowHandle handle) {
  const Child* c = child(handle);
  return c ? static_cast<std::uint64_t>(c->id) : 0;
}

std::intptr_t HeadlessFrameHost::default_command(std::uintptr_t wparam, std::intptr_t) {
  const int id = static_cast<int>(wparam & 0xFFFF);
  if (id >= 1000 && id <= 1009) {
    // The window list's n-th entry: that child comes first, as activating it would make it.
    const std::size_t n = static_cast<std::size_t>(id - 1000);
    // Only the chosen child moves and the others keep their order: id 1002 turns A, B, C, D into
    // C, A, B, D.
    if (n < children_.size()) std::rotate(children_.begin(), children_.begin() + static_cast<long>(n), children_.begin() + static_cast<long>(n) + 1);
    // Recorded after the move, so the front is the child that was chosen; a number past the last
    // child is recorded with null.
    default_commands_.emplace_back(n < children_.size() ? children_.front().get() : nullptr, id);
    return 0;
  }
  default_commands_.emplace_back(active_child(), id);
  return 0;
}

bool HeadlessFrameHost::pump_until(const std::int32_t* flag) {
  // The callback runs once, before the flag is read, and may set it. A posted quit makes the
  // answer false even when the flag is set.
  if (on_pump_) on_pump_();
  // Nothing else happens without a screen: the flag is set already, or never.
  return *flag != 0 && !quit_;
}

// Clears the state directly and not through destroy_frame(), so frame_on_destroy does not run: no
// quit is posted and the bands are left as they are.
void HeadlessFrameHost::reset() {
  children_.clear();
  scene_picture_.reset();
  frame_ = maximized_ = quit_ = frame_fails_ = scene_fails_ = full_screen_ = false;
  minimized_ = hidden_ = false;
  frame_rect_ = {0, 0, 1920, 1040};
  // The window may have been destroyed elsewhere, so the kept handle is checked first.
  if (scene_window_ && plat::wnd_exists(scene_window_)) plat::wnd_destroy(scene_window_);
  scene_window_ = nullptr;
  frame_title_.clear();
  mdi_client_ = {};
  command_focus_ = 0;
  on_pump_ = nullptr;
  arrangements_.clear();
  default_commands_.clear();
}

plat::WindowHandle FrameHost::scene_window() { return nullptr; }

void FrameHost::scene_client_size(int* width, int* height) {
  *width = *height = 0;
  if (plat::WindowHandle scene = scene_window()) plat::wnd_client_size(scene, width, height);
}

plat::WindowHandle FrameHost::create_render_panel(const plat::UiRect& rect, int id) {
  plat::WindowHandle scene = scene_window();
  if (!scene) return nullptr;
  // Creation is tried before the plain procedure is registered, so a class that is registered
  // already keeps its own procedure.
  if (plat::WindowHandle panel = plat::wnd_create(kPanelClass, scene, rect, id)) return panel;
  // The panel's procedure belongs to the Scene window's code; until that
  // registers one, a panel answers nothing.
  plat::wnd_register_class(kPanelClass, &plain_procedure);
  return plat::wnd_create(kPanelClass, scene, rect, id);
}

void FrameHost::move_render_panel(plat::WindowHandle panel, const plat::UiRect& rect) {
  if (is_panel(panel)) plat::wnd_move(panel, rect);
}

void FrameHost::show_render_panel(plat::WindowHandle panel, bool show) {
  if (is_panel(panel)) plat::wnd_show(panel, show);
}

void FrameHost::destroy_render_panel(plat::WindowHandle panel) {
  if (is_panel(panel)) plat::wnd_destroy(panel);
}

void FrameHost::set_render_panel_user(plat::WindowHandle panel, std::intptr_t user) {
  if (is_panel(panel)) plat::wnd_set_user(panel, user);
}

std::intptr_t FrameHost::render_panel_user(plat::WindowHandle panel) {
  return is_panel(panel) ? plat::wnd_user(panel) : 0;
}

bool FrameHost::render_panel_size(plat::WindowHandle panel, int* width, int* height) {
  if (!is_panel(panel)) return false;
  plat::wnd_client_size(panel, width, height);
  return true;
}

void FrameHost::capture_mouse() {
  if (plat::WindowHandle scene = scene_window()) plat::wnd_set_capture(scene);
}

void FrameHost::release_mouse() {
  // Only the Scene's own capture is released. The first test matters when nothing is captured and
  // there is no Scene window: two nulls would compare equal.
  if (plat::wnd_capture() && plat::wnd_capture() == scene_window()) plat::wnd_release_capture();
}

plat::WndEvent FrameHost::next_mouse_event() {
  plat::WndEvent e = plat::wnd_next_event();
  // Events arrive in screen pixels and leave in the Scene's client pixels; without a Scene window
  // they stay in screen pixels.
  if (plat::WindowHandle scene = scene_window()) plat::wnd_screen_to_client(scene, &e.x, &e.y);
  return e;
}

void FrameHost::cursor_position(int* x, int* y) {
  plat::wnd_cursor_pos(x, y);
  if (plat::WindowHandle scene = scene_window()) plat::wnd_screen_to_client(scene, x, y);
}

bool FrameHost::warp_cursor(int x, int y) {
  if (plat::WindowHandle scene = scene_window()) plat::wnd_client_to_screen(scene, &x, &y);
  plat::wnd_set_cursor_pos(x, y);
  return true;
}

void FrameHost::show_cursor(bool show) { plat::wnd_show_cursor(show); }

void FrameHost::scene_mouse(const plat::FrameStep& step) {
  plat::WindowHandle scene = scene_window();
  if (!scene) return;
  unsigned mods = (step.key.ctrl ? plat::MK_CONTROL : 0u) | (step.key.shift ? plat::MK_SHIFT : 0u) |
                  (step.key.alt ? plat::MK_ALT : 0u);
  // The deepest window at a Scene point (a render panel over its view, else
  // the Scene window) with the point in its client pixels; the capture takes all.
  auto target = [scene](int x, int y, int* cx, int* cy) {
    int sx = x, sy = y;
    // The point goes through screen pixels because each window counts from its own corner. Scene
    // point 300,200 over a panel whose client area starts at 100,50 arrives there as 200,150.
    plat::wnd_client_to_screen(scene, &sx, &sy);
    plat::WindowHandle w = plat::wnd_capture();
    if (!w) {
      w = plat::wnd_window_at(sx, sy);
      // The parents are followed up to the Scene. A window outside its tree, or none at all, ends
      // in null and the Scene takes the message instead.
      plat::WindowHandle up = w;
      while (up && up != scene) up = plat::wnd_parent(up);
      if (!up) w = scene;
    }
    *cx = sx, *cy = sy;
    plat::wnd_screen_to_client(w, cx, cy);
    return w;
  };
  auto send = [&](unsigned message, unsigned keys, int x, int y) {
    int cx = 0, cy = 0;
    plat::WindowHandle w = target(x, y, &cx, &cy);
    // The target is asked to set its cursor before each message, except for a move while the mouse
    // is captured.
    if (message != plat::WM_MOUSEMOVE || !plat::wnd_capture())
      plat::wnd_send(w, plat::WM_SETCURSOR, reinterpret_cast<std::uintptr_t>(w),
                     plat::wnd_make_lparam(plat::HTCLIENT, static_cast<int>(message)));
    // The cursor message may have destroyed the window, so it is checked again.
    if (plat::wnd_exists(w)) plat::wnd_send(w, message, keys, plat::wnd_make_lparam(cx, cy));
  };
  switch (step.mouse) {
    case plat::FrameStep::Move: send(plat::WM_MOUSEMOVE, mods, step.x, step.y); break;
    case plat::FrameStep::Click:
      // The move comes first so that the window sees the mouse at the point before the press. Each
      // send looks for its target anew, so a window that takes the capture on the press also gets
      // the release.
      send(plat::WM_MOUSEMOVE, mods, step.x, step.y);
      send(plat::WM_LBUTTONDOWN, mods | plat::MK_LBUTTON, step.x, step.y);
      // The release goes without the button's flag, because the flags give the state after the
      // change.
      send(plat::WM_LBUTTONUP, mods, step.x, step.y);
      break;
    case plat::FrameStep::MiddleClick:
      send(plat::WM_MOUSEMOVE, mods, step.x, step.y);
      send(plat::WM_MBUTTONDOWN, mods | plat::MK_MBUTTON, step.x, step.y);
      send(plat::WM_MBUTTONUP, mods, step.x, step.y);
      break;
    case plat::FrameStep::RightClick:
      send(plat::WM_MOUSEMOVE, mods, step.x, step.y);
      send(plat::WM_RBUTTONDOWN, mods | plat::MK_RBUTTON, step.x, step.y);
      send(plat::WM_RBUTTONUP, mods, step.x, step.y);
      break;
    case plat::FrameStep::Wheel: {
      int sx = step.x, sy = step.y;
      plat::wnd_client_to_screen(scene, &sx, &sy);
      int cx = 0, cy = 0;
      plat::WindowHandle w = target(step.x, step.y, &cx, &cy);
      // The wheel's turn fills the high 16 bits and the keys the low ones. A turn of -120 becomes
      // 0xFF88 there, and the receiver reads it back as signed.
      const auto wparam = static_cast<std::uintptr_t>(mods | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(step.delta)) << 16));
      // The wheel message carries screen pixels, unlike the other mouse messages, so the client
      // point from target() is not used.
      plat::wnd_send(w, plat::WM_MOUSEWHEEL, wparam, plat::wnd_make_lparam(sx, sy));
      break;
    }
    case plat::FrameStep::Drag: {
      send(plat::WM_MOUSEMOVE, mods, step.x, step.y);
      send(plat::WM_LBUTTONDOWN, mods | plat::MK_LBUTTON, step.x, step.y);
      // A few steps between, as a hand would move.
      constexpr int kSteps = 4;
      // Multiplying before dividing makes the last step land exactly on the end point: from 0 to
      // 10 the moves go to 2, 5, 7 and 10.
      for (int i = 1; i <= kSteps; ++i)
        send(plat::WM_MOUSEMOVE, mods | plat::MK_LBUTTON, step.x + (step.x2 - step.x) * i / kSteps,
             step.y + (step.y2 - step.y) * i / kSteps);
      send(plat::WM_LBUTTONUP, mods, step.x2, step.y2);
      break;
    }
  }
}

// A host without a real frame may leave these as they are: the setters do nothing and the getters
// answer an empty rectangle, false or 0.
plat::UiRect FrameHost::frame_rect() { return {}; }
void FrameHost::set_frame_rect(const plat::UiRect&) {}
void FrameHost::set_full_screen(bool) {}
bool FrameHost::full_screen() { return false; }
void FrameHost::restore_frame() {}
int FrameHost::frame_show_state() { return 0; }
void FrameHost::set_frame_show_state(int) {}
bool FrameHost::frame_visible() { return false; }
void FrameHost::show_frame(bool) {}

void HeadlessFrameHost::set_frame_show_state(int state) {
  // State 1 is minimised and 3 maximised; 2 clears both, and any other number leaves the frame
  // unchanged.
  if (state < 1 || state > 3) return;
  minimized_ = state == 1;
  maximized_ = state == 3;
}

// Must not ask the window as the base version does: scene_window() calls this to size a new
// window, and the two would call each other without end.
void HeadlessFrameHost::scene_client_size(int* width, int* height) {
  *width = 800;
  *height = 600;
  const char* size = std::getenv("ORDEL_SCENE_SIZE");
  int w = 0, h = 0;
  char end = 0;
  // The extra %c catches trailing characters: 1024x768 reads two values and is taken, while
  // 1024x768px reads three and leaves 800 by 600. Zero, negative and larger sizes are refused as
  // well.
  if (size && std::sscanf(size, "%dx%d%c", &w, &h, &end) == 2 && w > 0 && h > 0 && w <= 32767 && h <= 32767) {
    *width = w;
    *height = h;
  }
}

// Makes the window at the first call, and again if it has been destroyed since. The size is read
// only then, so a later change does not resize an existing window.
plat::WindowHandle HeadlessFrameHost::scene_window() {
  if (scene_window_ && plat::wnd_exists(scene_window_)) return scene_window_;
  int w = 0, h = 0;
  scene_client_size(&w, &h);
  plat::wnd_register_class(kHeadlessSceneClass, &headless_scene_procedure);
  scene_window_ = plat::wnd_create(kHeadlessSceneClass, nullptr, {0, 0, w, h});
  if (scene_window_) plat::wnd_show(scene_window_, true);
  return scene_window_;
}

void HeadlessFrameHost::set_full_screen(bool on) {
  full_screen_ = on;
  // Leaving full screen does not undo this: the frame stays maximised.
  if (on) maximized_ = true;
}

bool HeadlessFrameHost::save_scene_picture(const std::string& path) {
  // The window paints what changed before it is looked at.
  if (scene_window_) plat::wnd_update(scene_window_);
  // False until show_scene_picture has been called for the first time, since there is no picture
  // before that.
  return scene_picture_ && plat::write_png(path, *scene_picture_);
}

void HeadlessFrameHost::embed_child_client(plat::WindowHandle handle, plat::WindowHandle client) {
  if (Child* c = child(handle)) c->client = client;
}

bool HeadlessFrameHost::save_child_picture(const std::string& path) {
  const Child* c = child(active_child());
  // Only the headless window layer can compose a window into a picture; with another layer the
  // cast gives null and nothing is written.
  auto* windows = dynamic_cast<plat::HeadlessWindows*>(&plat::wnd_layer());
  if (!c || !c->client || !windows || !plat::wnd_exists(c->client)) return false;
  int width = 0, height = 0;
  plat::wnd_client_size(c->client, &width, &height);
  // A client area without width or height still gets a picture of at least 1 by 1 pixel.
  plat::RasterSurface picture(std::max(width, 1), std::max(height, 1));
  return windows->compose(c->client, picture) && plat::write_png(path, picture);
}

void HeadlessFrameHost::show_scene_picture(const std::uint8_t* pixels, int stride, int rows, const plat::UiRect& rect,
                                           const std::uint8_t* colour_table) {
  int width = 0, height = 0;
  scene_client_size(&width, &height);
  // A changed Scene size starts a new picture, and what was drawn in the old one is lost.
  // Otherwise only the given rectangle is replaced.
  if (!scene_picture_ || scene_picture_->width() != width || scene_picture_->height() != height)
    scene_picture_ = std::make_unique<plat::RasterSurface>(width, height, 0);
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  // The rectangle is cut to the pixel buffer as well as to the picture, so the loop reads no pixel
  // beyond a row's stride or the last row.
  const int right = std::min({rect.right, stride, width}), bottom = std::min({rect.bottom, rows, height});
  if (left >= right || top >= bottom) return;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(right - left));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Each pixel is an index into a table of four bytes per entry. The first three are packed
      // with the first one highest, so 0x12, 0x34, 0x56 give 0x123456; the fourth is not read.
      const std::uint8_t* c = colour_table + 4 * pixels[static_cast<std::size_t>(y) * stride + x];
      row[static_cast<std::size_t>(x - left)] = static_cast<std::uint32_t>(c[0]) << 16 | c[1] << 8 | c[2];
    }
    scene_picture_->draw_image(row.data(), right - left, 1, {left, y, right, y + 1}, -1);
  }
}
