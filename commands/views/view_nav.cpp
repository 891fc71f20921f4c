/*
 * Moves the camera and window of the current view with the mouse, and offers this as commands with
 * their own prompts. A drag stores its start in nav_state, tries each mouse position on a
 * projection that is put back afterwards, and applies the final position once between a history
 * push and a save or pop. Walking differs: each move changes the camera for good. Camera changes
 * go through apply_camera to setup_view, which restores the old projection on failure. Installed
 * hooks take precedence over the built-in history, redraw and fitting, and also supply the
 * prompts.
 */
#include "commands/views/view_nav.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/frame_host.h"
#include "geom/kernel/mat4.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "ui/prompts/point_prompt.h"

// Holds the running drag, the chosen modes and the cached scene size. There is one such state for
// all views, so two drags cannot run at the same time.
NAV_STATE nav_state;
VIEW_NAV_HOOKS view_nav_hooks;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kMoveTolerance = 1e-6;

// The pointer is followed unchecked, so a current view must exist. Both helpers return references:
// writing through them changes the live view.
VIEW_REC& current() { return *views_state.view_current; }
VIEW_PROJ& proj() { return views_state.view_current->proj; }

// The modes that move the camera rather than the window. Their drags need the scene size and a
// history entry for the whole projection.
bool is_orbit_family(int mode) {
  return mode == NAV_ORBIT || mode == NAV_LOOK || mode == NAV_DOLLY || mode == NAV_STRAFE || mode == NAV_WALK;
}
bool needs_perspective(int mode) {
  return mode == NAV_LOOK || mode == NAV_DOLLY || mode == NAV_STRAFE || mode == NAV_WALK;
}

// The view's device width and height (right - left, bottom - top).
int device_w() { return proj().window.dx1 - proj().window.dx0; }
int device_h() { return proj().window.dy1 - proj().window.dy0; }

// A Scene client position in view coordinates, on the plane z = 0 (where a
// perspective view's window lies too).
D_POINT unproject(int x, int y) {
  // The casts narrow the position to 16 bits, so it has to fit that range.
  D_POINT p{0, 0, 0};
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &p);
  return p;
}

// The view history of the view: a window-only entry carries the mark, so
// going back restores only the window.
void hist_push_view(int view, int window_only) {
  // The built-in history takes the opposite flag: window_only 1 becomes 0, no camera change.
  // Without a hook or a history nothing is recorded, and the matching save and pop do nothing
  // either.
  if (view_nav_hooks.hist_push)
    view_nav_hooks.hist_push(view, window_only);
  else if (views_state.view_hist)
    view_hist_push(view, window_only ? 0 : 1);
}
void hist_push(int window_only) { hist_push_view(views_state.view_current_index, window_only); }
void hist_save() {
  if (view_nav_hooks.hist_save)
    view_nav_hooks.hist_save(views_state.view_current_index);
  else if (views_state.view_hist)
    view_hist_save(views_state.view_current_index);
}
// Takes the pushed state back off the stack: the view is as it was already.
void hist_pop() {
  if (view_nav_hooks.hist_pop) {
    view_nav_hooks.hist_pop(views_state.view_current_index);
  } else if (views_state.view_hist) {
    VIEW_HIST_REC rec;
    int camera_changed = 0;
    view_hist_pop(views_state.view_current_index, &rec, &camera_changed);
  }
}

void report_clamped() {
  char number[8];
  // Views are counted from 0 inside and shown to the user from 1.
  std::snprintf(number, sizeof number, "%d", views_state.view_current_index + 1);
  msg_show(MSG_NAV_WINDOW_CLAMPED, number, 0);
}

bool extents_empty() {
  const D_POINT& a = viewdef_state.view_scene_extents[0];
  const D_POINT& b = viewdef_state.view_scene_extents[1];
  // A reversed box is empty, and so is one holding a NaN, because the comparison is negated. A box
  // shrunk to a single point is not empty.
  return !(a.x <= b.x && a.y <= b.y && a.z <= b.z);
}

}  // namespace

int setup_view(VIEW_PROJ& p, const VIEW_DEF& def, bool keep_window) {
  // Both copies are taken before view_setup overwrites p: one undoes a failed setup, the other
  // puts the window back when the caller wants to keep it.
  const VIEW_PROJ saved = p;
  const VP2_MAP window = p.window;
  const bool empty = extents_empty();
  int ok = view_setup(&p, &def, empty ? nullptr : &viewdef_state.view_scene_extents[0],
                      empty ? nullptr : &viewdef_state.view_scene_extents[1]);
  // A scene with no extent gives a parallel view no window: it keeps its own.
  if (!ok && (def.flags & VIEWDEF_PARALLEL)) ok = view_setup_parallel(&p, &def, nullptr, nullptr, 2);
  if (!ok)
    p = saved;
  else if (keep_window)
    p.window = window;
  return ok;
}

namespace {

// Eye, target and twist applied to the current view with the scene extents;
// the window and the front and back clip stay as they were.
int apply_camera(const D_POINT& eye, const D_POINT& target, double twist) {
  VIEW_DEF held;
  // The clip planes are read from the present view first, because the new definition starts from
  // eye and target alone and would lose them. Twist and, in perspective, the lens angle are
  // carried over in the same way.
  if (!viewdef_from_view(&proj(), &held)) return 0;
  VIEW_DEF def;
  if (!viewdef_init(&def, &eye, &target, proj().kind == 0)) return 0;
  if (proj().kind == 1) viewdef_set_lens(&def, proj().half_angle);
  viewdef_set_twist(&def, twist);
  if (held.flags & VIEWDEF_FRONT) viewdef_set_front_clip(&def, held.front);
  if (held.flags & VIEWDEF_BACK) viewdef_set_back_clip(&def, held.back);
  return setup_view(proj(), def, true);
}

// The twist the view holds, from its record.
double view_twist() {
  VIEW_DEF def;
  if (!viewdef_from_view(&proj(), &def)) return 0;
  return def.twist;
}

// The orbit's centre in world coordinates by the centre mode.
D_POINT orbit_centre() {
  const D_POINT& a = viewdef_state.view_scene_extents[0];
  const D_POINT& b = viewdef_state.view_scene_extents[1];
  // The modes follow the order of the centre keywords: 0 is the origin, 1 the middle of the scene
  // box, handled by default, and 2 the middle of the window. An empty scene box falls back to the
  // origin.
  switch (nav_state.centre_mode) {
    case 0: return {0, 0, 0};
    case 2: {
      // The window's centre at the scene box's middle depth, in view
      // coordinates, taken back to the world.
      const VP2_MAP& w = proj().window;
      const D_POINT v{(w.wx0 + w.wx1) / 2, (w.wy0 + w.wy1) / 2, (proj().box_min.z + proj().box_max.z) / 2};
      D_POINT out;
      mat4_xform_point(&proj().to_world, &v, &out);
      return out;
    }
    default:
      if (extents_empty()) return {0, 0, 0};
      return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  }
}

// Brings an angle into the range above -pi up to and including pi: 3pi/2 becomes -pi/2, and -pi
// becomes pi.
double wrap_pi(double a) {
  a = std::fmod(a, kTwoPi);
  if (a > kPi) a -= kTwoPi;
  if (a <= -kPi) a += kTwoPi;
  return a;
}

// Orbit (about the centre) and look around (about the eye): a turn about the
// view's x axis by the vertical total, then, unless the line of sight is
// vertical, a turn about world z by the horizontal total.
int apply_turn(bool about_eye) {
  VIEW_PROJ& p = proj();
  // A view without width or height counts as one pixel, which avoids a division by zero.
  const double h = device_h() ? device_h() : 1, w = device_w() ? device_w() : 1;
  // A drag across the whole height or width turns by pi, so 150 pixels in a view 600 high turn by
  // a quarter of pi. The totals are counted from the start of the drag, which is why the
  // projection must be the starting one on each call.
  const double vertical = -(nav_state.total_dy * kPi / h);
  const double horizontal = -(nav_state.total_dx * kPi / w);
  const D_POINT centre = about_eye ? p.eye : orbit_centre();
  D_POINT x_axis;
  const D_POINT unit_x{1, 0, 0};
  // The view's x axis is taken to world coordinates, because the eye and target that are turned
  // about it are world points.
  mat4_xform_vector(&p.to_world, &unit_x, &x_axis);
  MAT4 m;
  mat4_identity(&m);
  if (vertical != 0) mat4_rotate_about_line(&m, &centre, &x_axis, vertical);
  D_POINT eye = p.eye, target = p.target;
  D_POINT dir_old;
  vec3_sub(&target, &eye, &dir_old);
  D_POINT after_eye, after_target, dir;
  mat4_xform_point(&m, &eye, &after_eye);
  mat4_xform_point(&m, &target, &after_target);
  vec3_sub(&after_target, &after_eye, &dir);
  double twist = view_twist();
  // Tested after the vertical turn, since that turn can bring the line of sight onto world z. The
  // direction then has no azimuth, and a turn about z would not move it.
  const bool vertical_sight = std::hypot(dir.x, dir.y) < kMoveTolerance;
  if (!vertical_sight && horizontal != 0) {
    const D_POINT up{0, 0, 1};
    // Added to the same matrix after the vertical turn, so eye and target are later carried from
    // their old places through both turns at once.
    mat4_rotate_about_line(&m, &centre, &up, horizontal);
  }
  mat4_xform_point(&m, &eye, &after_eye);
  mat4_xform_point(&m, &target, &after_target);
  // Looking around must leave the eye in place; taking the original removes the rounding of the
  // matrix product.
  if (about_eye) after_eye = eye;
  vec3_sub(&after_target, &after_eye, &dir);
  if (vertical_sight) {
    // Looking straight up or down, the horizontal drag spins the picture instead.
    twist += horizontal;
  } else {
    // The azimuth's change beyond what the turn about z gave: π when the
    // sight passed over the vertical, so the picture keeps its way up.
    double ax0, az0, ax1, az1;
    vec3_dir_angles(&dir_old, &ax0, &az0, 0);
    vec3_dir_angles(&dir, &ax1, &az1, 0);
    twist += wrap_pi(az0 - az1 - horizontal);
  }
  // Keeps the twist from 0 up to but not including 2pi; fmod keeps the sign of its argument, so a
  // negative remainder gets one full turn added.
  twist = std::fmod(twist, kTwoPi);
  if (twist < 0) twist += kTwoPi;
  return apply_camera(after_eye, after_target, twist);
}

// Moves eye and target by an offset in view axes.
int apply_shift(const D_POINT& offset) {
  // The offset is transformed as a vector, without the translation. Eye and target move by the
  // same amount, so direction and distance stay as they were.
  D_POINT world, eye, target;
  mat4_xform_vector(&proj().to_world, &offset, &world);
  vec3_add(&proj().eye, &world, &eye);
  vec3_add(&proj().target, &world, &target);
  return apply_camera(eye, target, view_twist());
}

void check_mode_keywords() {
  static const std::int32_t modes[] = {NAV_PAN, NAV_ZOOM, NAV_ORBIT, NAV_LOOK, NAV_CENTRE_ORIGIN, NAV_CENTRE_BOX,
                                       NAV_CENTRE_WINDOW, NAV_STRAFE, NAV_DOLLY, NAV_WALK, IDLIST_END};
  // The whole list is unchecked first, then one drag mode and one centre mode are checked. A mode
  // missing from the list would keep its old mark.
  keyword_set_checked_ids(0, modes);
  keyword_set_checked(nav_state.drag_mode, 1);
  keyword_set_checked(NAV_CENTRE_ORIGIN + nav_state.centre_mode, 1);
}

}  // namespace

// The argument matters to the hook alone. The built-in fit ignores it, and leaves the window as it
// is when the scene is empty.
void view_nav_fit(int last) {
  if (view_nav_hooks.zoom_to) {
    view_nav_hooks.zoom_to(last);
    return;
  }
  if (extents_empty()) return;
  int moved = 0;
  view_fit_box(&proj(), &viewdef_state.view_scene_extents[0], &viewdef_state.view_scene_extents[1], &moved);
}

namespace {

void batch_redraw() {
  if (view_nav_hooks.batch_redraw)
    view_nav_hooks.batch_redraw();
  else
    view_redraw_one(views_state.view_current_index);
}

// One applied drag: history pushed, the drag applied with reporting, the view
// redrawn and saved, or the push taken back when nothing changed.
void finish_drag(int x, int y) {
  // Zoom and pan store a window-only entry, the other modes the whole projection. The push comes
  // before the change, so that the entry holds the view as it was before the drag.
  hist_push(nav_state.orbit_drag ? 0 : 1);
  // The vertical position goes first here, the reverse of this function's own parameters.
  if (view_nav_apply(y, x, 1)) {
    if (nav_state.orbit_drag)
      batch_redraw();
    else
      view_redraw_one(views_state.view_current_index);
    hist_save();
  } else {
    hist_pop();
  }
}

// The drag mode's cursor while a drag runs, the previous one back after it.
class DragCursor {
 public:
  explicit DragCursor(int mode) {
    // Without a hook, or when it gives no cursor for the mode, the present cursor stays and
    // nothing is restored later.
    if (plat::CursorHandle c = view_nav_hooks.drag_cursor ? view_nav_hooks.drag_cursor(mode) : nullptr) {
      previous_ = plat::ui().set_cursor(c);
      set_ = true;
    }
  }
  ~DragCursor() {
    if (set_) plat::ui().set_cursor(previous_);
  }
  DragCursor(const DragCursor&) = delete;
  DragCursor& operator=(const DragCursor&) = delete;

 private:
  plat::CursorHandle previous_ = nullptr;
  // Kept apart from previous_, because a null handle can itself be the previous cursor that has to
  // come back.
  bool set_ = false;
};

// The walk glyph: a plus of 15 by 5 pixels centred in the view.
void nav_plot_byte(int x, int y, int colour) {
  NAV_SCREEN_MAP& m = nav_state.nav_screen_map;
  if (!m.bytes) {
    plot_screen_byte(x, y, colour);
    return;
  }
  // Writes into the supplied map are clipped at its edges, so a glyph in a small view cannot run
  // outside the buffer.
  if (x >= 0 && y >= 0 && x < m.width && y < m.height)
    m.bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) + static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(colour);
}

void plot_walk_glyph() {
  const VP2_MAP& w = proj().window;
  const int cx = (w.dx0 + w.dx1) / 2, cy = (w.dy0 + w.dy1) / 2;
  // Two bars are drawn across each other, 7 pixels out from the centre and 2 to each side. The
  // dirty rectangle reaches 10 pixels out and so covers both.
  for (int d = -7; d <= 7; ++d)
    for (int t = -2; t <= 2; ++t) {
      nav_plot_byte(cx + d, cy + t, 250);
      nav_plot_byte(cx + t, cy + d, 250);
    }
  if (!nav_state.nav_screen_map.bytes) {
    redraw_add_dirty(cx - 10, cy - 10, cx + 10, cy + 10);
    return;
  }
  int* dirty = nav_state.nav_screen_map.dirty;
  dirty[0] = cx - 10;
  dirty[1] = cy - 10;
  dirty[2] = cx + 10;
  dirty[3] = cy + 10;
}

}  // namespace

// Applies the drag as it stands to the current projection and returns 0 when nothing changed. Zoom
// and pan use the position passed in, while the other modes use the accumulated totals. Walking
// has its own loop and falls through to 0 here.
int view_nav_apply(int y, int x, int report) {
  VIEW_PROJ& p = proj();
  int bits = 0, ok = 0;
  switch (nav_state.drag_mode) {
    case NAV_ZOOM: {
      const int d = y - nav_state.start_y;
      const double h = p.window.dy1 - p.window.dy0 + 1;
      // Up enlarges and down reduces by the inverse factor. In a view 400 pixels high, 100 up
      // gives 1 + 200 / 400 = 1.5 and 100 down gives 1 / 1.5, so equal ways up and down cancel
      // out. The added pixel in h keeps the divisor above zero.
      const double factor = d < 0 ? 1 - 2.0 * d / h : 1 / (1 + 2.0 * d / h);
      ok = view_zoom_about(&p, &bits, factor, &nav_state.start);
      break;
    }
    case NAV_PAN: {
      const D_POINT at = unproject(x, y);
      // The window moves by start minus the present point, so the point picked at the start stays
      // under the cursor.
      ok = view_pan(&p, &bits, nav_state.start.x - at.x, nav_state.start.y - at.y);
      break;
    }
    case NAV_ORBIT:
      return apply_turn(false);
    case NAV_LOOK:
      return apply_turn(true);
    case NAV_STRAFE: {
      const double s = nav_state.scene_size;
      const double w = device_w() ? device_w() : 1, h = device_h() ? device_h() : 1;
      // A drag across the whole view moves the camera by one scene size. The vertical part is
      // negated because device y grows downwards.
      return apply_shift({nav_state.total_dx * s / w, -nav_state.total_dy * s / h, 0});
    }
    case NAV_DOLLY: {
      const double h = device_h() ? device_h() : 1;
      // With a scene size of 20, dragging 100 pixels down in a view 400 high shifts eye and target
      // by 5 along the view's z axis.
      return apply_shift({0, 0, nav_state.total_dy * nav_state.scene_size / h});
    }
    default:
      return 0;
  }
  // The live steps pass 0 for report, so the message about a limited window appears once, at the
  // end of the drag.
  if (ok && report && (bits & VIEW_WIN_LIMITED)) report_clamped();
  return ok && (bits & VIEW_WIN_CHANGED) ? 1 : 0;
}

void view_nav_redraw() {
  VIEW_REC& v = current();
  // While this is set, view_nav_drag_step does no drawing and just notes that a step is pending,
  // which prevents one redraw from starting inside another.
  nav_state.redraw_guard = 2;
  redraw_poll_reset();
  // In a batch, so what the step drew (the walk glyph too) reaches the screen.
  draw_batch_begin();
  // The mark tells the drawing code that this is an intermediate step; it is removed below before
  // the batch ends, so later full redraws do not see it.
  if (nav_state.orbit_drag) v.flags |= VIEW_NAV_STEP;
  if (v.flags & VIEW_GL) {
    view_gl_redraw_step(views_state.view_current_index);
  } else {
    view_prepare_draw(views_state.view_current_index, 0);
    if (nav_state.drag_mode == NAV_WALK) plot_walk_glyph();
  }
  v.flags &= static_cast<std::uint8_t>(~VIEW_NAV_STEP);
  draw_batch_end();
  nav_state.redraw_guard = 0;
}

void view_nav_drag_step(int y, int x) {
  if (nav_state.redraw_guard) {
    nav_state.step_pending = 1;
    return;
  }
  // Each step is tried from the projection at the start of the drag and then undone. Without the
  // restore the totals would be applied again on top of the previous step. The screen shows the
  // moved view while the record still holds the old one, until finish_drag applies the final
  // position.
  const VIEW_PROJ saved = proj();
  if (view_nav_apply(y, x, 0)) view_nav_redraw();
  proj() = saved;
}

int view_nav_drag(int* x, int* y) {
  FrameHost& host = frame_host();
  // Declared before the loop so that its destructor brings the cursor back however the drag ends.
  const DragCursor cursor(nav_state.drag_mode);
  host.capture_mouse();
  int answer = 0;
  for (;;) {
    const plat::WndEvent e = host.next_mouse_event();
    if (e.kind == plat::WndEvent::Quit) {
      // The quit event has been taken off the queue here, so it is posted again for the main loop.
      host.post_quit();
      break;
    }
    if (e.kind == plat::WndEvent::CaptureLost) break;
    if (e.kind == plat::WndEvent::ButtonDown || e.kind == plat::WndEvent::ButtonUp) {
      // Press and release of the left button both end the drag, so it works held down as well as
      // click, move, click. Other buttons are ignored.
      if (e.button != plat::WndEvent::Left) continue;
      *x = e.x;
      *y = e.y;
      answer = 1;
      break;
    }
    // A move counts on its dominant axis only.
    const int dx = e.x - nav_state.prev_x, dy = e.y - nav_state.prev_y;
    // A move of dx 5 and dy 3 adds 5 to the horizontal total and drops the 3; equal amounts count
    // as horizontal. This keeps a nearly straight drag from drifting sideways.
    if (std::abs(dx) < std::abs(dy))
      nav_state.total_dy = static_cast<std::int16_t>(nav_state.total_dy + dy);
    else
      nav_state.total_dx = static_cast<std::int16_t>(nav_state.total_dx + dx);
    nav_state.prev_x = e.x;
    nav_state.prev_y = e.y;
    view_nav_drag_step(e.y, e.x);
  }
  host.release_mouse();
  return answer;
}

int nav_scene_size_update() {
  // The extents are measured again just when marked stale. A failed recomputation leaves the mark
  // set, so the next call tries again.
  if (!nav_state.scene_size_stale) return 1;
  if (view_nav_hooks.scene_extents_recompute && !view_nav_hooks.scene_extents_recompute()) return 0;
  nav_state.scene_size_stale = false;
  if (extents_empty()) {
    nav_state.scene_size = 1;
    return 1;
  }
  const D_POINT& a = viewdef_state.view_scene_extents[0];
  const D_POINT& b = viewdef_state.view_scene_extents[1];
  nav_state.scene_size = std::max({b.x - a.x, b.y - a.y, b.z - a.z});
  // The size scales shifts and walking steps, so a value near zero would leave the camera stuck; 1
  // is used instead.
  if (nav_state.scene_size < kMoveTolerance) nav_state.scene_size = 1;
  return 1;
}

int view_nav_run_drag(int x, int y) {
  const int mode = nav_state.drag_mode;
  // Checked before anything in the drag state changes; the message names the mode.
  if (needs_perspective(mode) && !view_is_perspective(&current())) {
    msg_show(MSG_NAV_PERSPECTIVE_ONLY, keyword_text(mode), 0);
    return 0;
  }
  if (is_orbit_family(mode)) nav_scene_size_update();
  nav_state.start = unproject(x, y);
  // Previous and start position begin equal and the totals at zero, because the first move is
  // measured against them.
  nav_state.start_x = nav_state.prev_x = x;
  nav_state.start_y = nav_state.prev_y = y;
  nav_state.total_dx = nav_state.total_dy = 0;
  nav_state.orbit_drag = (mode == NAV_ZOOM || mode == NAV_PAN) ? 0 : 1;
  if (mode == NAV_WALK) {
    // Pushed like a drag, so "previous view" goes back to before the walk.
    hist_push(0);
    if (view_nav_walk()) {
      batch_redraw();
      hist_save();
    } else {
      hist_pop();
    }
    return 3;
  }
  int ex = x, ey = y;
  // A drag broken off by lost capture or quit leaves history untouched; the steps already put the
  // projection back. The result is 3 either way.
  if (!view_nav_drag(&ex, &ey)) return 3;
  finish_drag(ex, ey);
  return 3;
}

int view_nav_walk() {
  FrameHost& host = frame_host();
  const VP2_MAP& w = proj().window;
  const int cx = (w.dx0 + w.dx1) / 2, cy = (w.dy0 + w.dy1) / 2;
  // Tells whether the cursor can be moved back to the centre. If it can, each move is an offset
  // from the centre and the walk is not stopped by the screen edge.
  const bool warps = host.warp_cursor(cx, cy);
  host.show_cursor(false);
  host.capture_mouse();
  // Drawn once before the first move, so the glyph is visible as soon as the walk begins.
  nav_state.walking = true;
  view_nav_redraw();
  int steps = 0, answer = 0;
  int last_x = cx, last_y = cy;
  for (;;) {
    const plat::WndEvent e = host.next_mouse_event();
    if (e.kind == plat::WndEvent::Quit) host.post_quit();
    if (e.kind == plat::WndEvent::Quit || e.kind == plat::WndEvent::CaptureLost) {
      // When the walk is broken off, it counts as a change if a step was taken; the caller then
      // saves the history entry rather than popping it.
      answer = steps ? 1 : 0;
      break;
    }
    // Anything but a move ends the walk here, whichever button it came from.
    if (e.kind != plat::WndEvent::Move) {
      answer = 1;
      break;
    }
    // Offsets from the centre, or from the previous position where the
    // cursor cannot be put back.
    const int dx = warps ? e.x - cx : e.x - last_x, dy = warps ? e.y - cy : e.y - last_y;
    last_x = e.x;
    last_y = e.y;
    // Putting the cursor back can itself produce a move event at the centre; it must not count as
    // a step.
    if (dx == 0 && dy == 0) continue;
    const double s = nav_state.scene_size;
    const double vw = device_w() ? device_w() : 1, vh = device_h() ? device_h() : 1;
    VIEW_PROJ& p = proj();
    if (e.keys & 0x0004) {  // Shift: turn by dx, move along the line of sight by dy
      // The totals are replaced rather than added to, because earlier steps are already part of
      // the camera. With the vertical total at 0, apply_turn turns by this step's dx alone.
      nav_state.total_dx = static_cast<std::int16_t>(dx);
      nav_state.total_dy = 0;
      apply_turn(true);
      D_POINT sight;
      // Read after the turn, so the move follows the new line of sight; p refers to the live
      // projection.
      vec3_sub(&p.target, &p.eye, &sight);
      vec3_normalize(&sight);
      // The sign is turned round so that moving the mouse up goes forward. With a scene size of 20
      // and a view 400 high, a dy of -10 gives k = 0.5.
      const double k = -(dy * s / vh);
      const D_POINT off{sight.x * k, sight.y * k, sight.z * k};
      D_POINT eye, target;
      vec3_add(&p.eye, &off, &eye);
      vec3_add(&p.target, &off, &target);
      apply_camera(eye, target, view_twist());
    } else if (e.keys & 0x0008) {  // Ctrl: sideways along the view's x axis, up and down in world z
      D_POINT x_axis;
      const D_POINT unit_x{1, 0, 0};
      mat4_xform_vector(&p.to_world, &unit_x, &x_axis);
      // The horizontal part follows the view's x axis, but height is changed in world z, so rising
      // stays vertical however the view is tilted.
      D_POINT off{x_axis.x * dx * s / vw, x_axis.y * dx * s / vw, -(dy * s / vh)};
      D_POINT eye, target;
      vec3_add(&p.eye, &off, &eye);
      vec3_add(&p.target, &off, &target);
      apply_camera(eye, target, view_twist());
    } else {
      // The eye stays; the new target is the point of the view plane shown
      // dx, dy pixels away from where the old target is shown.
      std::int16_t tx = 0, ty = 0;
      // The target lies at the origin of view coordinates, so this gives the pixel where it
      // appears now.
      vp2_world_to_device(&p.window, 0, 0, &tx, &ty);
      const D_POINT v = unproject(tx + dx, ty + dy);
      D_POINT target;
      mat4_xform_point(&p.to_world, &v, &target);
      nav_state.total_dx = 0;
      nav_state.total_dy = 0;
      apply_camera(p.eye, target, view_twist());
    }
    ++steps;
    view_nav_redraw();
    // After the redraw, so the next offset is measured from the centre again.
    if (warps) host.warp_cursor(cx, cy);
  }
  host.release_mouse();
  host.warp_cursor(cx, cy);
  host.show_cursor(true);
  nav_state.walking = false;
  return answer;
}

// Works like view_nav_drag, but the middle button ends it and no totals are kept, because panning
// needs only the start and the present position.
void view_mid_button_pan(int x, int y) {
  FrameHost& host = frame_host();
  nav_state.drag_mode = NAV_PAN;
  const DragCursor cursor(NAV_PAN);
  nav_state.orbit_drag = 0;
  nav_state.start = unproject(x, y);
  nav_state.start_x = nav_state.prev_x = x;
  nav_state.start_y = nav_state.prev_y = y;
  nav_state.total_dx = nav_state.total_dy = 0;
  host.capture_mouse();
  int ex = x, ey = y;
  bool ended = false;
  for (;;) {
    const plat::WndEvent e = host.next_mouse_event();
    if (e.kind == plat::WndEvent::Quit) host.post_quit();
    if (e.kind == plat::WndEvent::Quit || e.kind == plat::WndEvent::CaptureLost) break;
    if (e.kind == plat::WndEvent::Move) {
      nav_state.prev_x = e.x;
      nav_state.prev_y = e.y;
      view_nav_drag_step(e.y, e.x);
      continue;
    }
    if (e.button != plat::WndEvent::Middle) continue;
    ex = e.x;
    ey = e.y;
    ended = true;
    break;
  }
  host.release_mouse();
  // Without a closing button event no final pan is applied, and no history entry has been pushed
  // yet.
  if (!ended) return;
  finish_drag(ex, ey);
  if (view_is_gl(&current()) && view_gl_buffer_mode() == 0) view_prepare_draw(views_state.view_current_index, 0);
}

int view_std_view(int option) {
  struct Row {
    int id;
    D_POINT eye;
  };
  // The eye gives just a direction towards the origin, so its length need not be 1; the rows set
  // no zoom.
  static const Row rows[] = {
      {NAV_FRONT, {0, 1, 0}},          {NAV_LEFT, {1, 0, 0}},          {NAV_TOP, {0, 0, 1}},
      {NAV_BACK, {0, -1, 0}},          {NAV_RIGHT, {-1, 0, 0}},        {NAV_BOTTOM, {0, 0, -1}},
      {NAV_DIMETRIC_Y, {0.33, 0.87, 0.38}}, {NAV_ISOMETRIC, {1, 1, 1}}, {NAV_USER, {0.87, 0.33, 0.38}},
      {NAV_DIMETRIC_X, {0.87, 0.33, 0.38}},
  };
  const Row* row = nullptr;
  for (const Row& r : rows)
    if (r.id == option) row = &r;
  if (!row) return 0;
  const bool was_perspective = view_is_perspective(&current());
  nav_state.scene_size_stale = true;
  // Done before setup_view, which reads the scene extents that this recomputes through the hook.
  nav_scene_size_update();
  VIEW_DEF def;
  const D_POINT origin{0, 0, 0};
  // Set up as a parallel view even if it was in perspective. The projection is switched back
  // below, which also finds a fitting distance for the new direction.
  viewdef_init(&def, &row->eye, &origin, 1);
  if (!setup_view(proj(), def, false)) return 0;
  if (was_perspective) view_toggle_projection(views_state.view_current_index);
  return 1;
}

int view_toggle_projection(int view) {
  if (view < 0 || view > 3) return 0;
  VIEW_REC& v = views_state.view_array[view];
  if (!(v.flags & VIEW_DRAWN) || (v.flags & VIEW_HIDDEN)) return 0;
  VIEW_PROJ& p = v.proj;
  VIEW_DEF def;
  if (!viewdef_from_view(&p, &def)) return 0;
  // Saved now, because the same definition is built anew further down.
  const double twist = def.twist;
  D_POINT eye = p.eye, target = p.target;
  const bool to_perspective = p.kind == 0;
  if (to_perspective) {
    D_POINT d;
    vec3_sub(&eye, &target, &d);
    D_POINT axis{d.x, d.y, 0};
    // The scene is measured along the horizontal part of the sight, so a tilted view gets the same
    // distance as a level one. A vertical sight has no horizontal part and takes plus or minus z.
    if (std::fabs(d.x) < 1e-6 && std::fabs(d.y) < 1e-6) axis = {0, 0, d.z < 0 ? -1.0 : 1.0};
    // The scene's extents measured in a frame whose z axis is that direction.
    MAT4 frame;
    mat4_identity(&frame);
    mat4_align_z_to_dir(&frame, &axis, 0);
    MAT4 back;
    mat4_invert(&frame, &back);
    D_POINT lo{0, 0, 0}, hi{0, 0, 0};
    if (!extents_empty()) {
      for (int i = 0; i < 8; ++i) {
        const D_POINT& a = viewdef_state.view_scene_extents[0];
        const D_POINT& b = viewdef_state.view_scene_extents[1];
        // The three bits of i choose the low or high side on each axis, giving the eight corners:
        // i = 5 takes b.x, a.y and b.z.
        const D_POINT c{(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z};
        D_POINT q;
        mat4_xform_point(&frame, &c, &q);
        if (i == 0)
          lo = hi = q;
        else
          vec3_bbox_extend(&q, &lo, &hi);
      }
    }
    // The distance at which half the larger side spans an angle of pi/10, or 18 degrees: a scene
    // 20 wide gives 10 / 0.325, about 30.8. An empty or flat measure gives nearly 0 and is
    // replaced by 100.
    double r = std::max(hi.x - lo.x, hi.y - lo.y) / 2 / std::tan(kPi / 10);
    if (std::fabs(r) < 1e-7) r = 100;
    const D_POINT centre{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    mat4_xform_point(&back, &centre, &target);
    // The original sight direction is used here, tilt included; the flattened axis served for
    // measuring alone.
    vec3_normalize(&d);
    eye = {target.x + d.x * r, target.y + d.y * r, target.z + d.z * r};
  }
  viewdef_init(&def, &eye, &target, to_perspective ? 0 : 1);
  viewdef_set_twist(&def, twist);
  viewdef_state.view_reference_matrix = nullptr;
  // Pushed as a full entry before the change, so going back restores the projection as well as the
  // window.
  hist_push_view(view, 0);
  return setup_view(p, def, false);
}

void nav_panel_show(int on) {
  static const std::int32_t buttons[] = {NAV_ISOMETRIC, NAV_FRONT, NAV_BACK, NAV_LEFT, NAV_RIGHT,
                                         NAV_TOP,       NAV_BOTTOM, NAV_RESTORE};
  constexpr int kStoredViewsPicture = 5332;
  if (view_nav_hooks.panel_buttons)
    view_nav_hooks.panel_buttons(on, buttons, static_cast<int>(std::size(buttons)), kStoredViewsPicture);
}

namespace {

// A step of the navigation that leaves the command going on.
constexpr int kNavGoOn = -1;

// The navigation prompt's options; the perspective-only modes greyed in a parallel view.
// The words are the prompt's whole keyword list: it must fit the point
// prompt's list with its end mark.
constexpr std::int32_t kDviewWords[] = {
    NAV_DONE,       NAV_SWITCH,     NAV_PAN,       NAV_ZOOM,      NAV_ORBIT,        NAV_LOOK,
    NAV_WINDOW,     NAV_ALL,        NAV_EXTENTS,   NAV_PREVIOUS,  NAV_CENTRE_ORIGIN, NAV_CENTRE_BOX,
    NAV_CENTRE_WINDOW, NAV_PARALLEL, NAV_PERSPECTIVE, NAV_FRONT,  NAV_LEFT,         NAV_TOP,
    NAV_BACK,       NAV_RIGHT,      NAV_BOTTOM,    NAV_DIMETRIC_X, NAV_DIMETRIC_Y,  NAV_ISOMETRIC,
    NAV_DOLLY,      NAV_STRAFE,     NAV_WALK,      NAV_RESTORE,   NAV_STORE,        IDLIST_END};
static_assert(std::size(kDviewWords) <= PT_MAX_LIST);
// The second option group: the standard views and the view history.
constexpr std::int32_t kDviewSecond[] = {NAV_FRONT,   NAV_LEFT,     NAV_TOP,        NAV_BACK,
                                         NAV_RIGHT,   NAV_BOTTOM,   NAV_DIMETRIC_X, NAV_DIMETRIC_Y,
                                         NAV_ISOMETRIC, IDLIST_SEPARATOR, NAV_EXTENTS, NAV_PREVIOUS,
                                         NAV_RESTORE, NAV_STORE,    IDLIST_END};

// The option line: the words of the current projection.
std::array<std::int32_t, 17> dview_options(bool perspective) {
  // A negative id keeps the word in its place in the line but greyed. The array length is fixed at
  // 17, the end mark included.
  const std::int32_t look = perspective ? NAV_LOOK : -NAV_LOOK, strafe = perspective ? NAV_STRAFE : -NAV_STRAFE;
  const std::int32_t dolly = perspective ? NAV_DOLLY : -NAV_DOLLY, walk = perspective ? NAV_WALK : -NAV_WALK;
  return {NAV_DONE, perspective ? NAV_PARALLEL : NAV_PERSPECTIVE, NAV_PAN, NAV_ZOOM,
          NAV_WINDOW, NAV_ALL, IDLIST_SEPARATOR, NAV_ORBIT, NAV_CENTRE_ORIGIN,
          NAV_CENTRE_BOX, NAV_CENTRE_WINDOW, IDLIST_SEPARATOR, look, strafe, dolly, walk,
          IDLIST_END};
}

// A drag in the current mode from the point picked; the result that ends
// the command, or kNavGoOn.
int dview_drag(int mode, bool perspective, const VIEW_REC* before, int x, int y) {
  // A pick in another view may have made that view current. For the camera modes such a pick just
  // selects the view; zoom and pan start at once in the new one.
  if (is_orbit_family(mode) && views_state.view_current != before) return kNavGoOn;
  if (needs_perspective(mode) && !perspective) {
    msg_show(MSG_NAV_PERSPECTIVE_ONLY, keyword_text(mode), 0);
    // A nonzero answer from the hook lets the command go on; without the hook the command ends
    // with 0.
    if (view_nav_hooks.break_check && view_nav_hooks.break_check()) return kNavGoOn;
    return 0;
  }
  view_nav_run_drag(x, y);
  return kNavGoOn;
}

// The view zoomed to a window the user draws; false when none was drawn.
bool dview_window() {
  D_POINT corners[2];
  if (!view_nav_hooks.window_prompt || view_nav_hooks.window_prompt(TXT_NAV_WINDOW, corners) != 3) return false;
  int bits = 0;
  hist_push(1);
  // The corners can come in any order; the window needs its lower values first.
  view_set_window(&proj(), &bits, std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                  std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y));
  view_redraw_one(views_state.view_current_index);
  hist_save();
  return true;
}

// A keyword of the navigation: the result when the command ends at once
// (the panel hidden), else kNavGoOn.
int dview_keyword(int keyword, bool perspective) {
  switch (keyword) {
    case NAV_ALL: view_nav_fit(0); break;
    case NAV_WINDOW:
      // Returning here skips the clean-up after the caller's loop, so the panel is hidden first.
      // The default case below does the same.
      if (!dview_window()) {
        nav_panel_show(0);
        return 3;
      }
      break;
    case NAV_PREVIOUS:
      if (view_nav_hooks.zoom_previous) view_nav_hooks.zoom_previous();
      break;
    case NAV_EXTENTS:
      // Unlike NAV_ALL, this has the scene measured again before fitting.
      nav_state.scene_size_stale = true;
      nav_scene_size_update();
      view_nav_fit(0);
      break;
    case NAV_STORE:
      if (view_nav_hooks.store_view) view_nav_hooks.store_view();
      break;
    case NAV_RESTORE:
      if (view_nav_hooks.restore_view_dialog) view_nav_hooks.restore_view_dialog();
      break;
    case NAV_ZOOM: case NAV_PAN: case NAV_ORBIT: case NAV_LOOK: case NAV_DOLLY: case NAV_STRAFE: case NAV_WALK:
      nav_state.drag_mode = keyword;
      break;
    case NAV_CENTRE_ORIGIN: case NAV_CENTRE_BOX: case NAV_CENTRE_WINDOW:
      nav_state.centre_mode = keyword - NAV_CENTRE_ORIGIN;
      break;
    case NAV_SWITCH: case NAV_PARALLEL: case NAV_PERSPECTIVE: {
      // Choosing the projection the view already has does nothing. In a perspective view
      // NAV_PARALLEL gives true == true and switches, while NAV_PERSPECTIVE gives false == true
      // and does not.
      const bool go = keyword == NAV_SWITCH || (keyword == NAV_PARALLEL) == perspective;
      if (go && view_toggle_projection(views_state.view_current_index)) {
        batch_redraw();
        view_nav_fit(1);
      }
      break;
    }
    default:
      // The remaining words are tried as standard views; one that is not in that table ends the
      // command with 0.
      if (view_std_view(keyword)) {
        batch_redraw();
        view_nav_fit(1);
        break;
      }
      nav_panel_show(0);
      return 0;
  }
  return kNavGoOn;
}

}  // namespace

static int cmd_dview_with(int first_mode) {
  nav_state.drag_mode = first_mode;
  nav_state.scene_size_stale = true;
  nav_state.menu_state = 0;
  cur_set_wait();
  nav_panel_show(1);
  cur_restore();
  int result = 3;
  for (;;) {
    check_mode_keywords();
    // Read again each round, because a keyword can switch the projection or a pick can change the
    // current view.
    const bool perspective = view_is_perspective(&current());
    const int mode = nav_state.drag_mode;
    nav_state.menu_state = mode == NAV_PAN ? 1 : mode == NAV_ZOOM ? 2 : 3;
    if (nav_state.menu_state == 3) nav_scene_size_update();
    const std::array<std::int32_t, 17> options = dview_options(perspective);
    D_POINT point{};
    int x = 0, y = 0, keyword = 0;
    // Remembered before the prompt, so dview_drag can see whether the pick changed the current
    // view.
    const VIEW_REC* before = views_state.view_current;
    const int r = view_nav_hooks.option_prompt ? view_nav_hooks.option_prompt(TXT_NAV_POINT, kDviewWords, options.data(),
                                                                             kDviewSecond, &point, &x, &y, &keyword)
                                               : 2;
    // An empty answer, or no prompt hook at all, ends the navigation with 3. Below, 3 means a
    // picked point and 6 a keyword; other results are passed on.
    if (r == 2) break;
    if (r != 3 && r != 6) {
      result = r;
      break;
    }
    if (r == 3) {
      const int end = dview_drag(mode, perspective, before, x, y);
      if (end == kNavGoOn) continue;
      result = end;
      break;
    }
    const int end = dview_keyword(keyword, perspective);
    if (end != kNavGoOn) return end;
  }
  nav_panel_show(0);
  nav_state.menu_state = 0;
  return result;
}

int cmd_dview() { return cmd_dview_with(NAV_ORBIT); }
int cmd_dpan() { return cmd_dview_with(NAV_PAN); }
int cmd_dzoom() { return cmd_dview_with(NAV_ZOOM); }

int cmd_pan() {
  bool first_time = true, repeat = false;
  for (;;) {
    // The repeat word is offered in the first question alone; afterwards the list begins with its
    // end mark.
    const std::int32_t options[] = {first_time ? NAV_REPEAT : IDLIST_END, IDLIST_END};
    first_time = false;
    D_POINT a{}, b{};
    int x = 0, y = 0, keyword = 0;
    int r = view_nav_hooks.point_prompt ? view_nav_hooks.point_prompt(TXT_NAV_POINT, options, &a, &x, &y, &keyword) : 2;
    if (r == 6 && keyword == NAV_REPEAT) {
      repeat = true;
      continue;
    }
    // An empty answer is a normal end and becomes 3, which is also how a repeated pan is finished.
    if (r != 3) return r == 2 ? 3 : r;
    r = view_nav_hooks.second_point_prompt ? view_nav_hooks.second_point_prompt(TXT_NAV_SECOND_POINT, &a, &b) : 2;
    if (r != 3) return r == 2 ? 3 : r;
    hist_push(1);
    int bits = 0;
    view_pan(&proj(), &bits, b.x - a.x, b.y - a.y);
    if (bits & VIEW_WIN_LIMITED) report_clamped();
    if (bits & VIEW_WIN_CHANGED) {
      view_redraw_one(views_state.view_current_index);
      hist_save();
    } else {
      // A pan that left the window where it was leaves no history entry behind.
      hist_pop();
    }
    if (!repeat) return 3;
  }
}

int cmd_maxspace() {
  FrameHost& host = frame_host();
  // Static, because the rectangle is stored by one call and needed by the next, which leaves full
  // screen.
  static plat::UiRect remembered{};
  if (!nav_state.maxspace) {
    // Taken before going full screen; afterwards the frame would report the enlarged rectangle.
    remembered = host.frame_rect();
    host.set_full_screen(true);
    nav_state.maxspace = true;
  } else {
    host.set_full_screen(false);
    // The remembered rectangle as it was: no pixel lost per toggle.
    host.set_frame_rect(remembered);
    host.restore_frame();
    nav_state.maxspace = false;
  }
  if (plat::WindowHandle scene = host.scene_window()) plat::wnd_invalidate(scene);
  return 3;
}

void view_nav_set_handlers() {
  cmd_set_handler(CMD_DVIEW, &cmd_dview);
  cmd_set_handler(CMD_DPAN, &cmd_dpan);
  cmd_set_handler(CMD_DZOOM, &cmd_dzoom);
  cmd_set_handler(CMD_PAN, &cmd_pan);
  cmd_set_handler(CMD_MAXSPACE, &cmd_maxspace);
}
