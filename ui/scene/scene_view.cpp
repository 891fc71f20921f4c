/*
 * Draws a waiting request's hover over the views and keeps the Scene window's frame of views and
 * splitter bars. Starting tracking copies the screen maps and takes the request's callbacks into
 * hover_state; later moves put that copy back, run the callbacks and flush, so a new tick is due
 * after the views are drawn anew. The frame functions read the client size into
 * hover_state.client_rect, and the layout turns it into view rectangles and bar records, which the
 * cursor lookup, the bar drag and the hover rely on. Drawing that can be cut short reports it
 * through redraw_state.break_latched, and the caller remembers to finish later.
 */
#include "ui/scene/scene_view.h"

#include <algorithm>
#include <cstring>

#include "core/app/modal.h"
#include "core/msg/msg.h"
#include "frame/seams.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"
#include "platform/ui/window.h"
#include "render/draw/draw.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"
#include "ui/cmdline/cmdline.h"

// All zero at the start: tracking is off and layout_done is 0, so the first paint makes the first
// layout.
HOVER_STATE hover_state{};
SCENE_FRAME scene_frame{};
SCENE_VIEW_SEAMS scene_view_seams{};

namespace {

// With 0 the wheel's delta keeps its sign, with any other value it is negated.
int scene_wheel_direction = 1;
// Kept as given; wheel_zoom checks the range when it uses it.
int scene_wheel_percent = 10;

// Floor for the client's width and height in pixels. client_into_state and view_layout_changed
// must apply the same floor, or a client smaller than this would look changed at every paint.
constexpr int kMinClient = 50;
constexpr int kZoomLimitMessage = 13220;
constexpr int kStatusTextSize = 256;
constexpr int kToolWindowCommand = 1399;

std::uint16_t g_keys = 0;

// Both edges count: the rectangle 0, 0, 9, 9 holds ten pixels each way.
bool inside(const std::int16_t r[4], int x, int y) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; }

void set_cursor(int shape) { plat::ui().set_cursor(shape ? plat::ui().stock_cursor(shape) : nullptr); }

// Runs the layout: the seam's, else the built-in frame.
void layout(int forced, int redraw) {
  // The built-in frame takes neither argument, so forced and redraw matter only to a layout seam.
  if (scene_view_seams.layout) scene_view_seams.layout(forced, redraw);
  else scene_frame_layout();
  (void)redraw;
}

void client_into_state() {
  int w = 0, h = 0;
  frame_host().scene_client_size(&w, &h);
  w = std::max(w, kMinClient);
  h = std::max(h, kMinClient);
  hover_state.client_rect[0] = 0;
  hover_state.client_rect[1] = 0;
  // Right and bottom are inclusive: a client of 800 by 600 is stored as 0, 0, 799, 599.
  hover_state.client_rect[2] = static_cast<std::int16_t>(w - 1);
  hover_state.client_rect[3] = static_cast<std::int16_t>(h - 1);
}

}  // namespace

std::uint16_t key_modifiers() { return g_keys; }

// Replaces the whole word, so a key released since the last mouse message drops out. Ctrl with
// Shift gives 4 | 3 = 7; wheel_zoom tests bit 4 for Ctrl.
void scene_note_keys(unsigned mk) {
  g_keys = static_cast<std::uint16_t>(((mk & plat::MK_CONTROL) ? 4 : 0) | ((mk & plat::MK_SHIFT) ? 3 : 0) |
                                      ((mk & plat::MK_ALT) ? 8 : 0));
}

// The built-in frame: one to four views in columns and rows split at the
// ratios, bars of scene_frame.bar pixels between them.
void scene_frame_layout() {
  const int left = hover_state.client_rect[0], top = hover_state.client_rect[1];
  const int right = hover_state.client_rect[2], bottom = hover_state.client_rect[3];
  const int w = right - left + 1, h = bottom - top + 1, bar = scene_frame.bar;
  const int cols = std::clamp(scene_frame.columns, 1, 2), rows = std::clamp(scene_frame.rows, 1, 2);
  // Example: an 800-pixel client with ratio 0.5 and a bar of 4 puts bx at 400. The left view is
  // 0..399, the bar 400..403 and the right view 404..799.
  int bx = left + static_cast<int>(scene_frame.ratio_x * w), by = top + static_cast<int>(scene_frame.ratio_y * h);
  // A bar at either end still leaves each view a pixel inside the client.
  bx = std::clamp(bx, left + 1, std::max(left + 1, right - bar));
  by = std::clamp(by, top + 1, std::max(top + 1, bottom - bar));
  const int xs[2][2] = {{left, cols == 2 ? bx - 1 : right}, {bx + bar, right}};
  const int ys[2][2] = {{top, rows == 2 ? by - 1 : bottom}, {by + bar, bottom}};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Cells are counted by the columns in use, so one column of two rows takes entries 0 and 1.
      // The mask keeps the view number within 0..3.
      const int v = scene_frame.views[r * cols + c] & 3;
      std::int16_t* out = views_state.view_screen_rects[v];
      out[0] = static_cast<std::int16_t>(xs[c][0]);
      out[1] = static_cast<std::int16_t>(ys[r][0]);
      // A thick bar could push the right edge below the left one; the rectangle then shrinks to
      // one pixel instead of inverting.
      out[2] = static_cast<std::int16_t>(std::max(xs[c][0], xs[c][1]));
      out[3] = static_cast<std::int16_t>(std::max(ys[r][0], ys[r][1]));
      // The view record gets the same rectangle as view_screen_rects; the two must change
      // together, or drawing and mouse lookup would disagree.
      out2d_set_device_rect(&views_state.view_array[v], out[0], out[1], out[2], out[3]);
    }
  HOVER_STATE& s = hover_state;
  // The bar records are rebuilt at each layout, three at most, which fits SCENE_MAX_SPLITTERS.
  // Their order depends only on columns and rows, so the index a running drag holds still means
  // the same bar.
  s.splitter_count = 0;
  auto add = [&](int l, int t, int rr, int b, double* rx, double* ry) {
    SCENE_SPLITTER& bar_rec = s.splitters[s.splitter_count++];
    bar_rec.rect[0] = static_cast<std::int16_t>(l);
    bar_rec.rect[1] = static_cast<std::int16_t>(t);
    bar_rec.rect[2] = static_cast<std::int16_t>(rr);
    bar_rec.rect[3] = static_cast<std::int16_t>(b);
    // The pointers lead into scene_frame: a drag writes the ratio through them and the next layout
    // reads it from there.
    bar_rec.ratio_x = rx;
    bar_rec.ratio_y = ry;
  };
  // The crossing first: a point on it moves both bars.
  if (cols == 2 && rows == 2) add(bx, by, bx + bar - 1, by + bar - 1, &scene_frame.ratio_x, &scene_frame.ratio_y);
  // The bar runs the full height and so overlaps the crossing; scene_cursor_at takes the first
  // record that matches.
  if (cols == 2) add(bx, top, bx + bar - 1, bottom, &scene_frame.ratio_x, nullptr);
  if (rows == 2) add(left, by, right, by + bar - 1, nullptr, &scene_frame.ratio_y);
}

// ---- hover tracking ----

int scene_input_allowed() {
  // A modal window, or a command line that isn't waiting, refuses input whatever window is active.
  // Without a Scene window the test for the active child is passed over.
  if (ui_modal_depth() > 0 || !cmdline_state.cmdline_waiting) return 0;
  return !frame_state.scene_window || frame_host().active_child() == frame_state.scene_window ? 1 : 0;
}

int hover_allowed() { return scene_input_allowed() && frame_state.app_active ? 1 : 0; }

// The views are refreshed before the tick, because the tick copies the maps as the ground for the
// hover. tracking_on has to be set first, or the tick returns at once.
void cursor_track_start() {
  redraw_clear_dirty_map();
  redraw_begin_capture(-1);
  view_refresh_all();
  hover_state.tracking_on = 1;
  cursor_track_tick();
  blink_timer_start();
}

// Takes a fresh copy of the maps and reads the request's cursor and callbacks again, then draws
// the hover at the mouse. Does nothing while tracking is off; otherwise it returns the code from
// scene_cursor_at.
int cursor_track_tick() {
  HOVER_STATE& s = hover_state;
  if (!s.tracking_on) return 0;
  // Must come before the hover is drawn, or the hover would become part of the ground that later
  // moves restore.
  scrmap_save_copy();
  redraw_state.blink_used = 0;
  s.static_due = 1;
  s.track_cursor = inp_req.cursor;
  s.hover_draw_1 = inp_req.point_callback;
  s.hover_draw_2 = inp_req.draw_callback;
  s.point_filter = inp_req.aux_callback;
  redraw_state.keep_used = 0;
  // The second routine is dropped in a hidden view, and in a perspective view unless the request
  // has REQ_F_COMMA_EMPTY. The first one still runs.
  if (views_state.view_current && ((views_state.view_current->flags & VIEW_HIDDEN) ||
                       (view_is_perspective(views_state.view_current) && !(inp_req.flags & REQ_F_COMMA_EMPTY))))
    s.hover_draw_2 = nullptr;
  return cursor_track_position();
}

int cursor_track_position() {
  int x = 0, y = 0;
  frame_host().cursor_position(&x, &y);
  const int code = scene_cursor_at(x, y);
  // Only -1, the current view with its hover, goes on to draw; over a bar or elsewhere just the
  // cursor shape has been set.
  if (code != -1) return code;
  hover_draw(x, y, key_modifiers());
  status_coords_show(x, y);
  return code;
}

void cursor_track_stop(int kill_timer) {
  HOVER_STATE& s = hover_state;
  // Without tracking nothing was drawn over the views: no refresh to make.
  if (!s.tracking_on) {
    s.track_cursor = 0;
    s.hover_draw_1 = s.hover_draw_2 = nullptr;
    return;
  }
  view_refresh_all();
  redraw_state.keep_used = 0;
  s.track_cursor = 0;
  s.hover_draw_1 = s.hover_draw_2 = nullptr;
  s.tracking_on = 0;
  blink_timer_stop();
  // Zero for kill_timer starts the blink again after tracking has ended; nonzero leaves it
  // stopped.
  if (!kill_timer) blink_timer_start();
}

void hover_on_activate() {
  if (hover_allowed()) cursor_track_position();
  else if (cmdline_state.cmdline_waiting) view_redraw_if_pending();
}

void hover_draw(int x, int y, std::uint16_t modifiers) {
  (void)modifiers;
  REDRAW_STATE& r = redraw_state;
  // A call arriving while a hover is being drawn is dropped, since the outer one is still working
  // on the same maps.
  if (r.hover_mode) return;
  HOVER_STATE& s = hover_state;
  // Whatever way the drawing ends, a failure too, the message boxes speak
  // again and the next move may draw.
  struct Restore {
    // Read before msg_mute is set to 1 below, so a caller that had already muted the messages gets
    // its own value back.
    std::int32_t mute = msg_state.msg_mute;
    ~Restore() {
      // A move the drawing stopped for goes on to the window: it draws next.
      plat::ui().input_release();
      redraw_state.mouse_move_seen = 0;
      redraw_state.hover_mode = 0;
      msg_state.msg_mute = mute;
    }
  } restore;
  msg_state.msg_mute = 1;
  redraw_poll_reset();
  r.mouse_move_seen = 0;
  r.hover_mode = 1;
  r.blink_used = 0;
  scrmap_restore_copy();
  if (redraw_seams.view_redraw_reset) redraw_seams.view_redraw_reset();
  r.overlay_shown = 1;
  // The routines form a chain: a 0 from the first skips the second, and a 0 from either skips the
  // snap marker. The loupe is called regardless.
  int first = 1, second = 1;
  if (s.hover_draw_1) {
    r.pass_background = 0;
    first = s.hover_draw_1(x, y);
  }
  if (first && s.hover_draw_2) {
    r.pass_background = 0;
    second = s.hover_draw_2(x, y);
  }
  if (first && second && scene_view_seams.snap_marker) scene_view_seams.snap_marker();
  if (scene_view_seams.loupe) scene_view_seams.loupe(x, y, s.static_due);
  s.hover_x = x;
  s.hover_y = y;
  redraw_full_flush();
  if (view_gl_mode(views_state.view_current_index)) view_update_all();
}

// ---- status coordinates ----

void status_coords_clear() {
  if (frame_seams.panels.status_text_show) frame_seams.panels.status_text_show("");
}

void status_coords_show(int x, int y) {
  // Cleared first, so without a hook, or when the hook returns 0, no old coordinates stay in the
  // status bar.
  status_coords_clear();
  CmdlineCursorFn hook = cmdline_cursor_status();
  // The hook is told no size: its text and the terminator must fit in kStatusTextSize.
  char text[kStatusTextSize] = {};
  if (hook && hook(x, y, text) && frame_seams.panels.status_text_show) frame_seams.panels.status_text_show(text);
}

// ---- view frame ----

int view_layout_by_client() {
  client_into_state();
  layout(1, 0);
  hover_state.layout_done = 1;
  return 1;
}

int view_layout_resize() {
  client_into_state();
  layout(0, 1);
  return 1;
}

// Compares floored sizes: a client shrunk to 30 pixels counts as 50 and matches a stored 0..49, so
// it asks for no new layout.
int view_layout_changed() {
  int w = 0, h = 0;
  frame_host().scene_client_size(&w, &h);
  w = std::max(w, kMinClient);
  h = std::max(h, kMinClient);
  return w != hover_state.client_rect[2] - hover_state.client_rect[0] + 1 ||
         h != hover_state.client_rect[3] - hover_state.client_rect[1] + 1;
}

void scene_enter_sizemove() {
  redraw_state.sizing_scene = 1;
  view_redraw_if_pending();
  hover_state.relayout_deferred = 0;
}

int scene_exit_sizemove() {
  redraw_state.sizing_scene = 0;
  // A layout cut short during sizing is made once more, now with sizing_scene off. The tick
  // follows in either case, so that the hover gets a current copy of the maps.
  if (hover_state.relayout_deferred) {
    view_layout_resize();
    hover_state.relayout_deferred = 0;
  }
  return cursor_track_tick();
}

void scene_repaint() {
  REDRAW_STATE& r = redraw_state;
  // A paint that arrives during the layout below only marks it as interrupted; it doesn't start a
  // second one.
  if (r.repaint_mode) {
    r.break_latched = 1;
    return;
  }
  if (!hover_state.layout_done) {
    view_layout_by_client();
    frame_on_scene_layout();
  }
  if (view_layout_changed()) {
    r.repaint_mode = 1;
    r.break_latched = 0;
    redraw_poll_reset();
    view_layout_resize();
    // The layout has changed the maps, so the copy the hover restores must be taken again.
    if (hover_state.tracking_on) scrmap_save_copy();
    // Only an interruption during sizing is put off; scene_exit_sizemove makes up for it.
    if (r.sizing_scene && r.break_latched) hover_state.relayout_deferred = 1;
    r.repaint_mode = 0;
    r.break_latched = 0;
    return;
  }
  // While the program waits for input, what changed since the last paint is
  // drawn into the screen maps first (a paint inside a running command, which
  // may be reading the lists, waits for the prompt); the host then paints the
  // maps, the hover drawing in them included.
  if (cmdline_state.cmdline_waiting) views_redraw_changed();
}

void scene_invalidate_changed() {
  if (!views_changed()) return;
  if (plat::WindowHandle scene = frame_host().scene_window()) plat::wnd_invalidate(scene, nullptr);
}

int scene_point_in_view(int view, int x, int y) {
  // The range is tested before the index is used, so any number may be passed.
  return view >= 0 && view < VIEW_COUNT && inside(views_state.view_screen_rects[view], x, y);
}

// Sets the cursor shape and says what lies at the point: 0 and up is a bar's index, -1 the current
// view with its hover, -2 the rest of the client, -3 outside it, where the cursor is left alone,
// and -4 a current OpenGL view while view_gl_mode gives 0 and no request cursor is set.
int scene_cursor_at(int x, int y) {
  const HOVER_STATE& s = hover_state;
  if (views_state.view_current && scene_point_in_view(views_state.view_current_index, x, y)) {
    if (s.track_cursor) {
      set_cursor(s.track_cursor);
      return -1;
    }
    if (view_gl_mode(views_state.view_current_index) == 0 && view_is_gl(views_state.view_current)) {
      set_cursor(plat::CURSOR_ARROW);
      return -4;
    }
    set_cursor(plat::CURSOR_BLANK);
    return -1;
  }
  if (!inside(s.client_rect, x, y)) return -3;
  for (int i = 0; i < s.splitter_count; ++i) {
    const SCENE_SPLITTER& b = s.splitters[i];
    // A record with neither ratio has nothing to drag and is passed over.
    if (!inside(b.rect, x, y) || (!b.ratio_x && !b.ratio_y)) continue;
    set_cursor(b.ratio_x && b.ratio_y ? plat::CURSOR_SIZEALL : b.ratio_x ? plat::CURSOR_SIZEWE : plat::CURSOR_SIZENS);
    return i;
  }
  set_cursor(plat::CURSOR_ARROW);
  return -2;
}

int splitter_drag(int x, int y) {
  const int bar = scene_cursor_at(x, y);
  if (bar < 0) return 0;
  view_redraw_if_pending();
  HOVER_STATE& s = hover_state;
  s.drag_bar = bar;
  // The size is fixed for the whole drag. After client_into_state it is at least kMinClient, so
  // the divisions in splitter_drag_move never meet zero.
  s.drag_width = s.client_rect[2] - s.client_rect[0] + 1;
  s.drag_height = s.client_rect[3] - s.client_rect[1] + 1;
  s.drag_interrupted = 0;
  s.dragging = 1;
  // The capture keeps the moves and the release coming when the mouse leaves the window.
  if (frame_host().scene_window()) plat::wnd_set_capture(frame_host().scene_window());
  return 1;
}

void splitter_drag_move(int x, int y) {
  HOVER_STATE& s = hover_state;
  if (!s.dragging) return;
  // Only asked, never pumped: handling events here would run this handler
  // again inside itself, and an older move would land after newer ones.
  if (plat::ui().quit_requested()) {
    splitter_drag_end();
    return;
  }
  // The offset within the client becomes the ratio: x 200 in a width of 800 gives 0.25. A crossing
  // has both pointers and changes both ratios.
  const SCENE_SPLITTER& b = s.splitters[s.drag_bar];
  // Kept within the client, so a drag past its edge never inverts the views.
  if (b.ratio_x) *b.ratio_x = std::clamp(static_cast<double>(x - s.client_rect[0]) / s.drag_width, 0.0, 1.0);
  if (b.ratio_y) *b.ratio_y = std::clamp(static_cast<double>(y - s.client_rect[1]) / s.drag_height, 0.0, 1.0);
  s.drag_interrupted = splitter_relayout_step(s.drag_interrupted);
}

void splitter_drag_end() {
  HOVER_STATE& s = hover_state;
  if (!s.dragging) return;
  // Cleared before the capture is released: the release brings WM_CAPTURECHANGED, whose handler
  // calls this function again, and that call must return at the test above.
  s.dragging = 0;
  if (plat::wnd_capture() && plat::wnd_capture() == frame_host().scene_window()) plat::wnd_release_capture();
  // Some step was cut short, so one more layout brings the views to the final ratios.
  if (s.drag_interrupted) layout(0, 1);
  cursor_track_tick();
}

int splitter_relayout_step(int interrupted) {
  REDRAW_STATE& r = redraw_state;
  // A nonzero mask means a step is already running; this call only interrupts it and reports
  // itself as interrupted.
  if (r.input_mask) {
    r.break_latched = 1;
    return 1;
  }
  r.input_mask = QS_MOUSEMOVE;
  r.break_latched = 0;
  redraw_poll_reset();
  layout(0, 1);
  r.input_mask = 0;
  // An earlier interruption carries over: a step that completes still answers 1 if the one before
  // did, so the drag's end makes the final layout.
  const int answer = r.break_latched || interrupted ? 1 : 0;
  r.break_latched = 0;
  return answer;
}

void wheel_zoom(int x, int y, int delta) {
  REDRAW_STATE& r = redraw_state;
  // During a splitter step the wheel doesn't zoom, it only marks that step as interrupted.
  if (r.input_mask) {
    r.break_latched = 1;
    return;
  }
  if (!views_state.view_current) return;
  const int dir = scene_wheel_direction == 0 ? delta : -delta;
  if (view_is_perspective(views_state.view_current) && scene_view_seams.camera_wheel &&
      !(view_is_gl(views_state.view_current) && view_gl_mode(views_state.view_current_index) == 0)) {
    // Once the seam is asked, the wheel turn is used up, even when the camera didn't change.
    if (scene_view_seams.camera_wheel((key_modifiers() & 4) != 0, dir)) {
      view_redraw_if_pending();
      cursor_track_position();
    }
    return;
  }
  // A percent outside 1..1000 would zoom by nothing or divide by zero.
  const int percent = scene_wheel_percent >= 1 && scene_wheel_percent <= 1000 ? scene_wheel_percent : 10;
  // With 10 percent the two directions pass 1.1 and 1 / 1.1, about 0.909, so a turn back undoes a
  // turn forward. Only the sign of delta counts, not its size.
  const double factor = percent / 100.0;
  const int view = views_state.view_current_index;
  // Pushed before the zoom changes the window; the pop below takes it off again when nothing
  // changed.
  view_hist_push(view, 0);
  D_POINT at{};
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &at);
  int bits = 0;
  view_window_zoom(views_state.view_current, &bits, dir > 0 ? 1.0 / (1.0 + factor) : 1.0 + factor, &at);
  if (bits & VIEW_WIN_LIMITED) {
    // The message counts views from 1: index 0 is shown as "1".
    const char number[2] = {static_cast<char>('1' + view), '\0'};
    msg_show(kZoomLimitMessage, number, 1);
  }
  // A redraw left unfinished by an earlier turn is done now, even if this turn changed nothing.
  if ((bits & VIEW_WIN_CHANGED) || hover_state.wheel_interrupted) {
    wheel_redraw_view();
  } else {
    VIEW_HIST_REC gone{};
    int camera = 0;
    view_hist_pop(view, &gone, &camera);
  }
}

void wheel_redraw_view() {
  REDRAW_STATE& r = redraw_state;
  if (!views_state.view_current) return;
  const int view = views_state.view_current_index;
  // The flag is set only around this one call and is cleared before the view itself is drawn.
  views_state.view_current->flags |= VIEW_NAV_STEP;
  view_redraw_if_pending();
  views_state.view_current->flags &= static_cast<std::uint8_t>(~VIEW_NAV_STEP);
  // Cleared here so that the value read after the drawing tells of this drawing alone.
  r.break_latched = 0;
  redraw_poll_reset();
  r.wheel_mode = 1;
  if (view_is_gl(views_state.view_current)) {
    redraw_set_level_default();
    view_prepare_draw(view, 1);
    redraw_end_level();
  } else {
    draw_batch_begin();
    view_prepare_draw(view, 1);
    draw_batch_end();
  }
  hover_state.wheel_interrupted = r.break_latched;
  // Only a complete drawing may become the ground of the hover and enter the history. After an
  // interrupted one, moves draw no hover until a later wheel turn finishes the view.
  if (!hover_state.wheel_interrupted) {
    cursor_track_tick();
    view_hist_save(view);
  }
  r.wheel_mode = 0;
  r.break_latched = 0;
}

void msg_prefilter(plat::WindowHandle window, unsigned message) {
  plat::WindowHandle scene = frame_host().scene_window();
  const bool mouse = (message >= 0x200 && message <= 0x20D) || (message >= 0xA0 && message <= 0xA9);
  if (!mouse) return;
  // The mouse has gone to a window that is neither the Scene nor a direct child of it, so the
  // hover still shown there is cleared by a redraw.
  if (redraw_state.overlay_shown && window != scene && (!window || plat::wnd_parent(window) != scene))
    view_redraw_if_pending();
  HOVER_STATE& s = hover_state;
  // A mouse message for any other window sends the active tool window its command, once, since the
  // handle is then forgotten. The window may be gone already, hence the existence test.
  if (s.active_tool_window && window != s.active_tool_window) {
    if (plat::wnd_exists(s.active_tool_window)) plat::wnd_send(s.active_tool_window, plat::WM_COMMAND, kToolWindowCommand, 0);
    s.active_tool_window = nullptr;
  }
}

// The previous tool window gets the same command before the new one takes its place. Setting the
// same window again sends nothing, and null just ends the current one.
void panel_set_active_tool_window(plat::WindowHandle window) {
  HOVER_STATE& s = hover_state;
  if (s.active_tool_window && s.active_tool_window != window && plat::wnd_exists(s.active_tool_window))
    plat::wnd_send(s.active_tool_window, plat::WM_COMMAND, kToolWindowCommand, 0);
  s.active_tool_window = window;
}

void scene_wheel_settings(int direction, int percent) {
  scene_wheel_direction = direction;
  scene_wheel_percent = percent;
}
