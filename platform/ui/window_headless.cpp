/*
 * Simulates a window system in memory: windows are records in a tree, and a message is a direct
 * call of the window's procedure. A handle is the record's address and is looked up through rec()
 * before use; as a procedure may destroy windows, its own among them, a record has to be looked up
 * again after one has run. Mouse input either goes straight through mouse() or waits in a queue
 * for next_event() or deliver_queued(). Painting, posted messages and timers run only when asked
 * for.
 */
#include "platform/ui/window_headless.h"

#include <algorithm>

namespace plat {

namespace {

// A rectangle turned inside out counts as empty: left 10 and right 4 give 0, not -6.
int width_of(const UiRect& r) { return std::max(0, r.right - r.left); }
int height_of(const UiRect& r) { return std::max(0, r.bottom - r.top); }

// The right and bottom edges are outside, so two windows side by side never both claim the pixel
// column where they meet.
bool contains(const UiRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

UiRect unite(const UiRect& a, const UiRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

unsigned button_down_message(WndEvent::Button b) {
  return b == WndEvent::Left ? WM_LBUTTONDOWN : b == WndEvent::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
}
unsigned button_up_message(WndEvent::Button b) {
  return b == WndEvent::Left ? WM_LBUTTONUP : b == WndEvent::Right ? WM_RBUTTONUP : WM_MBUTTONUP;
}

}  // namespace

HeadlessWindows::HeadlessWindows() = default;
HeadlessWindows::~HeadlessWindows() = default;

// The pointer is only compared as a key until it is found, so the handle of a destroyed window can
// be asked about. A window in the midst of its destruction already counts as gone.
HeadlessWindows::Rec* HeadlessWindows::rec(WindowHandle window) const {
  auto it = windows_.find(static_cast<const Rec*>(window));
  return it == windows_.end() || it->second->dying ? nullptr : it->second.get();
}

// The list is also the stacking order, the last entry being topmost; raise, leaf_at and compose
// rely on that.
std::vector<HeadlessWindows::Rec*>& HeadlessWindows::siblings(Rec* r) {
  return r->parent ? r->parent->children : tops_;
}

bool HeadlessWindows::register_class(const char* name, WndProc proc) {
  if (!name || !*name || !proc) return false;
  classes_[name] = proc;
  return true;
}

WindowHandle HeadlessWindows::create(const char* class_name, WindowHandle parent, const UiRect& rect, int id,
                                     std::intptr_t user) {
  if (!class_name) return nullptr;
  auto cls = classes_.find(class_name);
  if (cls == classes_.end()) return nullptr;
  Rec* p = nullptr;
  if (parent) {
    p = rec(parent);
    if (!p) return nullptr;
  }
  auto owned = std::make_unique<Rec>();
  Rec* r = owned.get();
  r->class_name = class_name;
  r->proc = cls->second;
  r->parent = p;
  r->rect = rect;
  r->id = id;
  r->user = user;
  // The record must be findable and linked before WM_CREATE goes out, since the procedure gets it
  // as its handle and rec() would turn away calls made on it.
  windows_[r] = std::move(owned);
  siblings(r).push_back(r);
  on_created(*r);
  WndCreate create{class_name, parent, rect, id, user};
  if (r->proc(r, WM_CREATE, 0, reinterpret_cast<std::intptr_t>(&create)) == -1) {
    // The refused window goes the ordinary way, so its procedure still gets WM_DESTROY; if it has
    // already destroyed itself, this does nothing.
    destroy(r);
    return nullptr;
  }
  if (!rec(r)) return nullptr;  // the procedure destroyed it
  r->proc(r, WM_SIZE, 0, wnd_make_lparam(width_of(rect), height_of(rect)));
  // WM_SIZE may have destroyed the window too, so the caller gets a handle only if it is still
  // there.
  return rec(r) ? r : nullptr;
}

void HeadlessWindows::destroy(WindowHandle window) {
  Rec* r = rec(window);
  if (r) destroy_rec(r);
}

// Takes down a window and all below it. The window's own WM_DESTROY comes before those of its
// children, while its record is freed after theirs.
void HeadlessWindows::destroy_rec(Rec* r) {
  // The capture goes first, so its owner hears of it while still whole.
  for (Rec* c = static_cast<Rec*>(capture_); c; c = c->parent)
    if (c == r) {
      // Reached when the capture is held by the window itself or by one anywhere below it.
      release_capture();
      break;
    }
  if (!rec(r)) return;  // destroyed while it heard of the capture's loss
  r->proc(r, WM_DESTROY, 0, 0);
  if (!rec(r)) return;  // destroyed again from its own WM_DESTROY
  // From here on rec() denies the window, so calls on its handle have no effect, but the record
  // stays in memory because its children still point to it as their parent.
  r->dying = true;
  while (!r->children.empty()) {
    Rec* child = r->children.back();
    if (child->dying) {
      r->children.pop_back();
      continue;
    }
    destroy_rec(child);
  }
  on_destroying(*r);
  auto& list = siblings(r);
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
  // Done after WM_DESTROY, because the procedure could still post to its own window then.
  std::erase_if(posted_, [r](const Posted& p) { return p.window == r; });
  if (hover_ == r) hover_ = nullptr;
  // Frees the record with its timers and surface; r must not be used after this.
  windows_.erase(r);
}

bool HeadlessWindows::exists(WindowHandle window) const { return rec(window) != nullptr; }

void HeadlessWindows::move(WindowHandle window, const UiRect& rect) {
  Rec* r = rec(window);
  if (!r) return;
  const bool resized = width_of(rect) != width_of(r->rect) || height_of(rect) != height_of(r->rect);
  r->rect = rect;
  on_geometry(*r);
  if (resized) {
    // Only a surface already made is replaced; otherwise surface() makes it at the right size
    // later. Each side is at least 1 pixel, so a window of 0 by 20 gets a surface of 1 by 20.
    if (r->raster) r->raster = std::make_unique<RasterSurface>(std::max(1, width_of(rect)), std::max(1, height_of(rect)));
    invalidate(r, nullptr);
    r->proc(r, WM_SIZE, 0, wnd_make_lparam(width_of(rect), height_of(rect)));
  }
}

UiRect HeadlessWindows::rect(WindowHandle window) const {
  Rec* r = rec(window);
  return r ? r->rect : UiRect{};
}

// Adds the corner of each ancestor in turn: a child at left 10 in a panel at left 30 of a
// top-level window at left 100 has its left edge at 140.
UiRect HeadlessWindows::screen_rect(WindowHandle window) const {
  Rec* r = rec(window);
  if (!r) return {};
  UiRect out = r->rect;
  for (Rec* p = r->parent; p; p = p->parent) {
    out.left += p->rect.left;
    out.right += p->rect.left;
    out.top += p->rect.top;
    out.bottom += p->rect.top;
  }
  return out;
}

void HeadlessWindows::client_size(WindowHandle window, int* width, int* height) const {
  Rec* r = rec(window);
  *width = r ? width_of(r->rect) : 0;
  *height = r ? height_of(r->rect) : 0;
}

void HeadlessWindows::show(WindowHandle window, bool show) {
  Rec* r = rec(window);
  if (!r || r->shown == show) return;
  r->shown = show;
  on_shown(*r);
  // Showing only marks the window dirty; it is painted by a later update or paint_pending.
  if (show) invalidate(r, nullptr);
}

bool HeadlessWindows::visible(WindowHandle window) const {
  Rec* r = rec(window);
  if (!r) return false;
  for (; r; r = r->parent)
    if (!r->shown) return false;
  return true;
}

WindowHandle HeadlessWindows::parent(WindowHandle window) const {
  Rec* r = rec(window);
  return r ? r->parent : nullptr;
}

void HeadlessWindows::set_parent(WindowHandle window, WindowHandle parent) {
  Rec* r = rec(window);
  Rec* p = parent ? rec(parent) : nullptr;
  if (!r || (parent && !p) || r->parent == p) return;
  // Starting at the new parent itself also refuses a window as its own parent; a cycle would make
  // the walks up the parents endless.
  for (Rec* a = p; a; a = a->parent)
    if (a == r) return;  // never under itself
  // Must be fetched before the parent changes, since siblings() picks the list by r->parent.
  auto& old = siblings(r);
  old.erase(std::remove(old.begin(), old.end(), r), old.end());
  r->parent = p;
  // The window arrives on top of its new siblings.
  siblings(r).push_back(r);
  on_parent(*r);
  invalidate(r, nullptr);
}

void HeadlessWindows::raise(WindowHandle window) {
  Rec* r = rec(window);
  if (!r) return;
  auto& list = siblings(r);
  list.erase(std::remove(list.begin(), list.end(), r), list.end());
  list.push_back(r);
  on_raised(*r);
}

int HeadlessWindows::id(WindowHandle window) const {
  Rec* r = rec(window);
  return r ? r->id : 0;
}

std::string HeadlessWindows::class_name(WindowHandle window) const {
  Rec* r = rec(window);
  return r ? r->class_name : std::string();
}

std::intptr_t HeadlessWindows::user(WindowHandle window) const {
  Rec* r = rec(window);
  return r ? r->user : 0;
}

void HeadlessWindows::set_user(WindowHandle window, std::intptr_t user) {
  if (Rec* r = rec(window)) r->user = user;
}

void HeadlessWindows::invalidate(WindowHandle window, const UiRect* rect) {
  Rec* r = rec(window);
  if (!r) return;
  const UiRect all{0, 0, width_of(r->rect), height_of(r->rect)};
  const UiRect asked = rect ? *rect : all;
  // One rectangle is kept, so separate requests grow into the box around both: (0, 0, 10, 10) and
  // (50, 50, 60, 60) give (0, 0, 60, 60).
  r->dirty_rect = r->dirty ? unite(r->dirty_rect, asked) : asked;
  r->dirty = true;
}

RasterSurface* HeadlessWindows::surface(WindowHandle window) {
  Rec* r = rec(window);
  if (!r) return nullptr;
  if (!r->raster) r->raster = std::make_unique<RasterSurface>(std::max(1, width_of(r->rect)), std::max(1, height_of(r->rect)));
  return r->raster.get();
}

// Draws the window at (x, y) of `out`, then its shown children over it, recursively. The shown
// flag of the window asked for isn't tested: when hidden it isn't repainted, and what its surface
// holds is copied.
bool HeadlessWindows::compose(WindowHandle window, RasterSurface& out, int x, int y) {
  RasterSurface* s = surface(window);
  if (!s) return false;
  update(window);
  std::vector<std::uint32_t> pixels;
  s->read_pixels(pixels);
  out.draw_image(pixels.data(), s->width(), s->height(), {x, y, x + s->width(), y + s->height()}, -1);
  for (const WindowHandle child : children(window)) {
    if (!rec(child)->shown) continue;
    const UiRect at = rect(child);
    // An empty child still has a surface of at least one pixel, which would otherwise show up as a
    // dot.
    if (at.right > at.left && at.bottom > at.top) compose(child, out, x + at.left, y + at.top);
  }
  return true;
}

void HeadlessWindows::paint(Rec* r) {
  RasterSurface* s = surface(r);
  const UiRect clip = r->dirty_rect;
  // Cleared before the procedure runs, so that an invalidate from within WM_PAINT is kept for the
  // next round.
  r->dirty = false;
  s->set_clip(&clip);
  r->proc(r, WM_PAINT, 0, reinterpret_cast<std::intptr_t>(static_cast<Surface2D*>(s)));
  // A window destroyed by its own WM_PAINT has taken its surface with it.
  if (rec(r)) s->set_clip(nullptr);
}

void HeadlessWindows::update(WindowHandle window) {
  Rec* r = rec(window);
  if (r && r->dirty && visible(r)) paint(r);
}

bool HeadlessWindows::needs_paint(WindowHandle window) const {
  Rec* r = rec(window);
  return r && r->dirty;
}

// Goes level by level, parents before children, and leaves out everything below a hidden window. A
// window made dirty after its turn waits for the next call.
int HeadlessWindows::paint_pending() {
  int painted = 0;
  std::vector<Rec*> todo(tops_.begin(), tops_.end());
  // Counted by index because the list grows inside the loop, which would invalidate iterators.
  for (std::size_t i = 0; i < todo.size(); ++i) {
    Rec* r = todo[i];
    // An earlier paint may have destroyed a window that was already on the list.
    if (!rec(r) || !r->shown) continue;
    if (r->dirty) {
      paint(r);
      ++painted;
      if (!rec(r)) continue;
    }
    todo.insert(todo.end(), r->children.begin(), r->children.end());
  }
  return painted;
}

std::intptr_t HeadlessWindows::send(WindowHandle window, unsigned message, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
  Rec* r = rec(window);
  return r ? r->proc(r, message, wparam, lparam) : 0;
}

void HeadlessWindows::post(WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (Rec* r = rec(window)) posted_.push_back({r, message, wparam, lparam});
}

int HeadlessWindows::dispatch_posted() {
  int n = 0;
  while (!posted_.empty()) {
    // Copied and removed before the send, as the procedure may post more or destroy windows, and
    // both change the queue. What it posts is delivered in this same call.
    const Posted p = posted_.front();
    posted_.pop_front();
    send(p.window, p.message, p.wparam, p.lparam);
    ++n;
  }
  return n;
}

// The origin is the screen corner of the parent's client area. A child is tried only if the point
// also lies in its parent, so parts that stick out can't be hit.
HeadlessWindows::Rec* HeadlessWindows::leaf_at(Rec* r, int x, int y, int origin_x, int origin_y) const {
  const int left = origin_x + r->rect.left, top = origin_y + r->rect.top;
  if (!r->shown || !contains({left, top, left + width_of(r->rect), top + height_of(r->rect)}, x, y)) return nullptr;
  // Backwards, so the topmost sibling wins where two overlap.
  for (auto it = r->children.rbegin(); it != r->children.rend(); ++it)
    if (Rec* hit = leaf_at(*it, x, y, left, top)) return hit;
  return r;
}

WindowHandle HeadlessWindows::window_at(int x, int y) const {
  for (auto it = tops_.rbegin(); it != tops_.rend(); ++it)
    if (Rec* hit = leaf_at(*it, x, y, 0, 0)) return hit;
  return nullptr;
}

void HeadlessWindows::set_capture(WindowHandle window) {
  Rec* r = rec(window);
  if (!r || capture_ == r) return;
  WindowHandle old = capture_;
  // Changed before the old owner is told, so its procedure already sees the new owner when it asks
  // for the capture.
  capture_ = r;
  if (old) send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<std::intptr_t>(r));
}

void HeadlessWindows::release_capture() {
  WindowHandle old = capture_;
  // Cleared first, so a release from within WM_CAPTURECHANGED finds nothing and sends no second
  // message.
  capture_ = nullptr;
  if (old) send(old, WM_CAPTURECHANGED, 0, 0);
}

WndEvent HeadlessWindows::next_event() {
  WndEvent e;
  // A fresh event is of kind CaptureLost, which is the answer wanted here and when the queue is
  // empty.
  if (!capture_) return e;
  // A pending quit goes ahead of queued events and is reported once.
  if (quit_pending_) {
    quit_pending_ = false;
    e.kind = WndEvent::Quit;
    return e;
  }
  if (events_.empty()) {
    // Nothing more can arrive while the loop waits, so giving up the capture is what ends it.
    release_capture();
    return e;
  }
  e = events_.front();
  events_.pop_front();
  cursor_x_ = e.x;
  cursor_y_ = e.y;
  if (e.kind == WndEvent::CaptureLost) release_capture();
  return e;
}

bool HeadlessWindows::take_queued(WndEvent& out) {
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

void HeadlessWindows::queue_event(const WndEvent& event) { events_.push_back(event); }

// Under a capture the event goes straight to its owner, with no WM_SETCURSOR and no change of
// hover. Without one the window under the point is found, the window left behind hears
// WM_MOUSELEAVE, and only a move makes the target the hovered one.
void HeadlessWindows::mouse(const WndEvent& e) {
  cursor_x_ = e.x;
  cursor_y_ = e.y;
  if (e.kind == WndEvent::Quit) {
    quit_pending_ = true;
    return;
  }
  if (e.kind == WndEvent::CaptureLost) {
    release_capture();
    return;
  }
  const unsigned message = e.kind == WndEvent::Move         ? WM_MOUSEMOVE
                           : e.kind == WndEvent::ButtonDown ? button_down_message(e.button)
                                                            : button_up_message(e.button);
  Rec* target = static_cast<Rec*>(capture_);
  if (!target) {
    target = static_cast<Rec*>(window_at(e.x, e.y));
    if (hover_ && hover_ != target && rec(hover_)) {
      Rec* left = hover_;
      hover_ = nullptr;
      left->hover = false;
      send(left, WM_MOUSELEAVE, 0, 0);
    }
    // No window under the point, or WM_MOUSELEAVE has just destroyed the one found.
    if (!target || !rec(target)) return;
    send(target, WM_SETCURSOR, reinterpret_cast<std::uintptr_t>(target),
         wnd_make_lparam(HTCLIENT, static_cast<int>(message)));
    if (!rec(target)) return;
    if (message == WM_MOUSEMOVE) {
      target->hover = true;
      hover_ = target;
    }
  }
  // Read after WM_SETCURSOR, whose procedure may have moved the window. Under a capture the result
  // can be negative: a point at 90 and an edge at 100 give -10, which wnd_lparam_x restores.
  const UiRect at = screen_rect(target);
  send(target, message, e.keys, wnd_make_lparam(e.x - at.left, e.y - at.top));
}

int HeadlessWindows::deliver_queued() {
  int n = 0;
  while (!events_.empty()) {
    const WndEvent e = events_.front();
    // Removed before delivery, so a capture loop started by the procedure goes on with the event
    // after this one. Events such a loop takes are not in the count.
    events_.pop_front();
    mouse(e);
    ++n;
  }
  return n;
}

void HeadlessWindows::cursor_pos(int* x, int* y) const {
  *x = cursor_x_;
  *y = cursor_y_;
}

void HeadlessWindows::set_cursor_pos(int x, int y) {
  cursor_x_ = x;
  cursor_y_ = y;
}

void HeadlessWindows::outline_show(const UiRect& rect, int thickness) {
  outline_visible_ = true;
  outline_ = rect;
  outline_thickness_ = thickness;
  outline_moves_ = 0;
}

void HeadlessWindows::outline_move(const UiRect& rect) {
  outline_ = rect;
  ++outline_moves_;
}

bool HeadlessWindows::set_timer(WindowHandle window, unsigned id, unsigned milliseconds) {
  Rec* r = rec(window);
  if (!r) return false;
  // The interval is only recorded; no clock runs, and the timer fires through fire_timer or
  // fire_timers.
  r->timers[id] = milliseconds;
  return true;
}

void HeadlessWindows::kill_timer(WindowHandle window, unsigned id) {
  if (Rec* r = rec(window)) r->timers.erase(id);
}

bool HeadlessWindows::timer_running(WindowHandle window, unsigned id) const {
  Rec* r = rec(window);
  return r && r->timers.count(id);
}

bool HeadlessWindows::fire_timer(WindowHandle window, unsigned id) {
  if (!timer_running(window, id)) return false;
  send(window, WM_TIMER, id, 0);
  return true;
}

int HeadlessWindows::fire_timers() {
  // Collected first, because a procedure may set or kill timers or destroy windows; fire_timer
  // then skips those no longer running.
  std::vector<std::pair<WindowHandle, unsigned>> running;
  for (const auto& [key, r] : windows_)
    if (!r->dying)
      for (const auto& t : r->timers) running.emplace_back(r.get(), t.first);
  int n = 0;
  for (const auto& [w, id] : running) n += fire_timer(w, id) ? 1 : 0;
  return n;
}

std::vector<WindowHandle> HeadlessWindows::top_levels() const { return {tops_.begin(), tops_.end()}; }

std::vector<WindowHandle> HeadlessWindows::children(WindowHandle window) const {
  Rec* r = rec(window);
  if (!r) return {};
  return {r->children.begin(), r->children.end()};
}

// Windows still get their WM_DESTROY. Registered classes and the cursor position are kept.
void HeadlessWindows::reset() {
  // Dropped without a message, so no window hears WM_CAPTURECHANGED during the reset.
  capture_ = nullptr;
  while (!tops_.empty()) {
    Rec* r = tops_.back();
    if (r->dying) {
      tops_.pop_back();
      continue;
    }
    destroy_rec(r);
  }
  windows_.clear();
  posted_.clear();
  events_.clear();
  hover_ = nullptr;
  quit_pending_ = false;
  outline_visible_ = false;
  outline_moves_ = 0;
  cursor_shown_ = true;
}

HeadlessWindows& headless_windows() {
  static HeadlessWindows windows;
  return windows;
}

// A const at namespace scope would be private to its unit; the extern declaration in window.h is
// what lets wnd_layer link to it. The windows object itself is built on the first call.
WindowLayer& (*const wnd_headless_layer)() = []() -> WindowLayer& { return headless_windows(); };

}  // namespace plat
