/*
 * Controls drawing that may take long: whether to go on, where software pixels go, which views and
 * colours are meant, and when blinking colours swap. Drawing functions turn a selector into views,
 * walk objects through an element callback and hand the pieces to seams filled by other layers.
 * The polling functions read the mode flags in the shared redraw_state to decide which input stops
 * a drawing. Captures and keep drawings redirect the pixel writer through the same record, so
 * their begin and end steps must pair up.
 */
#include "render/redraw/redraw.h"

#include "core/msg/msg.h"
#include "geom/model/o_list.h"
#include "geom/model/o_walk.h"
#include "platform/ui/ui.h"
#include "platform/ui/user_break.h"
#include "render/ops/draw_ops.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

REDRAW_STATE redraw_state;
REDRAW_SEAMS redraw_seams;

namespace {

// A 32-bit tick count; intervals are taken as unsigned differences, which stay right when it wraps
// to 0.
std::uint32_t now() { return plat::ui().tick_count(); }

std::uint8_t current_colour() { return redraw_seams.current_colour ? redraw_seams.current_colour() : 7; }

// The walk's inherited high bit: 242 and 243 then draw in the current colour.
bool inherited(const OMOD_WALK* walk) { return walk && (walk->flags & 0x80u); }

bool any_gl_view() {
  for (const VIEW_REC& v : views_state.view_array)
    if (v.flags & VIEW_GL) return true;
  return false;
}

// The object's colour for 241 (and 252 of an object flagged so): its layer's,
// else its own.
std::uint8_t object_colour(const ENT_HEADER* object, std::uint8_t colour) {
  if (colour == CLR_HIGHLIGHT || (colour == CLR_BLINK1 && (object->flags & 0x10u)))
    return omod_walk_top_colour(object);
  return colour;
}

// What one walk of view_draw_object_walk and the list drawings carries.
struct WalkArgs {
  // Used only by walk_element_all, which picks its views itself; walk_piece uses view and rendered
  // instead.
  int selector;
  std::uint8_t colour;
  int view;  // the list drawings walk one view at a time
  bool rendered;
};

// Resolves the codes that depend on the walk or the view. Blink codes pass through unchanged but
// are noted in blink_used.
std::uint8_t element_colour(std::uint8_t colour, const OMOD_WALK* walk, int view) {
  if ((colour == CLR_NONE || colour == CLR_BY_BLOCK) && inherited(walk)) return current_colour();
  if (colour == CLR_MARKER) return view == views_state.view_current_index ? CLR_MARKER_CURRENT : CLR_MARKER_OTHER;
  if (colour == CLR_BLINK1 || colour == CLR_BLINK2) redraw_state.blink_used = 1;
  return colour;
}

int draw_in_view(ENT_HEADER* object, OMOD_WALK* walk, int view, std::uint8_t colour) {
  const VIEW_REC& v = views_state.view_array[view];
  // An OpenGL view in VIEW_GL_MODE1 is passed on as a plain one.
  const int gl = (v.flags & VIEW_GL) && !(v.flags & VIEW_GL_MODE1);
  return redraw_seams.draw_element ? redraw_seams.draw_element(object, walk, view, colour, gl) : 1;
}

// The element callback of view_draw_object_walk: the element in each view
// of the walk's selector, a long highlight shown as it grows.
int walk_element_all(ENT_HEADER* object, OMOD_WALK* walk) {
  // Points at the WalkArgs that walk_one's caller holds until the walk returns.
  const auto* args = reinterpret_cast<const WalkArgs*>(walk->user[0]);
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, args->selector, &view) || (views_state.view_array[view].flags & VIEW_NAV_STEP)) continue;
    draw_in_view(object, walk, static_cast<int>(view), element_colour(args->colour, walk, static_cast<int>(view)));
    // The latch is used up here: this walk ends with 0, and the next drawing does not start
    // already broken.
    if (redraw_state.break_latched) {
      redraw_state.break_latched = 0;
      return 0;
    }
    if (now() - redraw_state.flush_time > static_cast<std::uint32_t>(redraw_state.flush_interval)) {
      // Taken before the flush, so the time the flush itself needs counts towards the next
      // interval.
      redraw_state.flush_time = now();
      redraw_full_flush();
      view_update_all();
    }
  }
  return 1;
}

// The piece callback of the list drawings: one view.
int walk_piece(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* args = reinterpret_cast<const WalkArgs*>(walk->user[0]);
  // A latch left by an earlier piece must not stop this one.
  redraw_state.break_latched = 0;
  std::uint8_t colour = args->colour;
  // Unlike element_colour, marker and blink codes go on as they are.
  if ((colour == CLR_NONE || colour == CLR_BY_BLOCK) && inherited(walk)) colour = current_colour();
  if (args->rendered && redraw_seams.render_piece)
    return redraw_seams.render_piece(object, walk, args->view, colour) ? 1 : 0;
  return draw_in_view(object, walk, args->view, colour) ? 1 : 0;
}

// Runs one walk to its end with args reachable through user[0]. Walk results 1 and 3 count as
// completed; others give 0.
int walk_one(ENT_HEADER* object, OmodVisitFn element, const WalkArgs& args) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.mode = 1;
  w.element = element;
  w.user[0] = reinterpret_cast<std::intptr_t>(&args);
  const int r = omod_walk_object(object, &w);
  return r == 1 || r == 3;
}

// The list drawings: each accepted view, each object, stopping all views at
// the first walk that did not complete.
template <typename EachObject>
int draw_lists(int selector, const void* transform, const void* transform_arg, std::uint8_t colour,
               EachObject each_object) {
  if (redraw_seams.set_transform) redraw_seams.set_transform(transform, transform_arg);
  int result = 1;
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT && result; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    const int v = static_cast<int>(view);
    const bool rendered = view_is_rendered(v) != 0;
    // Opens the rendered view for the pieces that follow; view_lock_draw_once below closes it,
    // also when a walk failed.
    if (rendered) view_render_object(v, nullptr, 2, view_depth_margin);
    each_object([&](ENT_HEADER* object) {
      // The colour is resolved anew for each object, since a highlight code takes that object's
      // own or layer colour.
      const WalkArgs args{selector, object_colour(object, colour), v, rendered};
      if (!walk_one(object, &walk_piece, args)) result = 0;
      return result != 0;
    });
    if (rendered) view_lock_draw_once(v, 0);
  }
  // Cleared after a failure too, or later drawings would inherit the transform.
  if (redraw_seams.set_transform) redraw_seams.set_transform(nullptr, nullptr);
  return result;
}

void blink_tick(void*) { blink_timer_tick(); }

}  // namespace

// Only the first call saves the step, so one redraw_end_level undoes several calls in a row. A
// saved step of 0 means nothing is saved; negative n becomes 0.
void redraw_set_level(int n) {
  REDRAW_STATE& r = redraw_state;
  if (r.poll_step_saved == 0) r.poll_step_saved = r.poll_step;
  r.poll_step = n < 0 ? 0 : n;
}

void redraw_set_level_default() { redraw_set_level(redraw_state.poll_step_default); }

// Needs a redraw_set_level before it: without one the saved step is 0 and becomes the step.
void redraw_end_level() {
  redraw_state.poll_step = redraw_state.poll_step_saved;
  redraw_state.poll_step_saved = 0;
}

void redraw_poll_reset() {
  redraw_state.poll_time = now();
  redraw_state.poll_count = 0;
}

// Returns 1 to go on, 0 when input in mask waits. It is cheap enough for inner loops: with a step
// of 1000, 1001 calls only count, and the next reads the clock. The queue is looked at only when
// poll_interval (40 ms by default) has also passed since the last look.
int redraw_poll_input(int check, unsigned mask) {
  REDRAW_STATE& r = redraw_state;
  if (r.poll_count <= r.poll_step) {
    ++r.poll_count;
    return 1;
  }
  r.poll_count = 0;
  const std::uint32_t t = now();
  if (t - r.poll_time < static_cast<std::uint32_t>(r.poll_interval)) return 1;
  r.poll_time = t;
  // With check 0 the queue is left alone, though the count and time have moved on.
  return check && plat::ui().input_pending(mask) ? 0 : 1;
}

// Only a normal drawing in hover mode can be stopped here; keep and capture drawings run through.
// Once a mouse move is seen the answer stays 0 until mouse_move_seen is cleared.
int wnd_redraw_may_continue() {
  REDRAW_STATE& r = redraw_state;
  if (!r.hover_mode || r.draw_mode != DRAW_NORMAL) return 1;
  if (r.mouse_move_seen) return 0;
  if (redraw_poll_input(1, QS_MOUSEMOVE)) return 1;
  r.mouse_move_seen = 1;
  return 0;
}

int redraw_poll_repaint() { return redraw_poll_input(redraw_state.sizing_scene || redraw_state.sizing_other, QS_MOUSEMOVE); }

// Returns 1 to stop. The modes are tried in a fixed order and the first one set decides which
// input counts. Input found there sets break_latched, so later calls answer at once; hover mode
// relies on mouse_move_seen instead.
int wnd_poll_break(int check_keys, int tell) {
  REDRAW_STATE& r = redraw_state;
  if (r.break_latched) return 1;
  if (r.hover_mode) return wnd_redraw_may_continue() ? 0 : 1;
  plat::UiBackend& ui = plat::ui();
  const auto latch = [&r] {
    r.break_latched = 1;
    return 1;
  };
  if (r.input_mask) {
    if (!redraw_poll_input(1, r.input_mask)) return latch();
  } else if (r.button_key_mode) {
    // The queue bits also cover releases, so the drawing stops only if a press is really waiting.
    if (!redraw_poll_input(1, QS_KEY | QS_MOUSEBUTTON))
      for (plat::InputKind k : {plat::InputKind::LeftDown, plat::InputKind::MiddleDown, plat::InputKind::RightDown,
                                plat::InputKind::KeyDown, plat::InputKind::SysKeyDown})
        if (ui.input_peek(k)) return latch();
  } else if (r.wheel_mode) {
    if (!redraw_poll_input(1, QS_MOUSEBUTTON) && ui.input_peek(plat::InputKind::Wheel)) return latch();
  } else if (r.repaint_mode) {
    // Repaint mode never reaches the break keys below; the three modes above fall through to them
    // when nothing was found.
    return redraw_poll_repaint() ? 0 : latch();
  } else if (!check_keys) {
    return 0;
  }
  // The break keys latch the process's break, which the command loop honours too.
  if (ui.input_break_keys()) plat::user_break_latch();
  if (!plat::user_break_pending()) return 0;
  if (tell) msg_show(MSG_REDRAW_BROKEN, nullptr, 0);
  return 1;
}

// Tells whether a mode is on in which input may stop a drawing, not whether a break has happened.
// Wheel mode does not count.
int redraw_break_pending() {
  const REDRAW_STATE& r = redraw_state;
  return r.hover_mode || r.input_mask || r.repaint_mode || r.button_key_mode ? 1 : 0;
}

int redraw_select_plot() {
  REDRAW_STATE& r = redraw_state;
  // Without maps the primitive still runs, but its pixels go nowhere.
  if (screen_maps.maps_missing) {
    r.plot = plot_nothing;
    return 1;
  }
  if (r.capture_target) {
    r.plot = plot_capture;
    // Tells the next redraw_keep_begin that there is something to refresh away.
    if (r.draw_mode == DRAW_KEEP) r.keep_used = 1;
    return 1;
  }
  r.plot = plot_screen_byte;
  return wnd_redraw_may_continue();
}

// Draws through the writer that redraw_select_plot chose, so that must come first. With cells of
// 4, (0,0) and (5,5) take the colour and (5,0) the next one. Only the low byte steps, 255 wrapping
// to 0; higher bits are kept.
int plot_checker(int x, int y, int colour) {
  const int d = redraw_state.checker_cell > 0 ? redraw_state.checker_cell : 1;
  const bool second = (x % (2 * d) < d) != (y % (2 * d) < d);
  const int c = second ? (colour & ~0xFF) | ((colour + 1) & 0xFF) : colour;
  return redraw_state.plot(x, y, c);
}

void redraw_keep_begin() {
  REDRAW_STATE& r = redraw_state;
  if (r.hover_repeat) return;
  // The previous keep drawing left pixels; the views are refreshed before a new one starts.
  if (r.keep_used) {
    view_refresh_all();
    r.keep_used = 0;
  }
  r.capture_target = screen_maps.saved_copy;
  r.draw_mode = DRAW_KEEP;
}

void redraw_keep_end() {
  redraw_state.capture_target = nullptr;
  redraw_state.draw_mode = DRAW_NORMAL;
}

// Does the whole capture, not just its start: the layers are drawn into the dirty map in order,
// edges, previews, overlay, decorations, and the mode is back to normal on return.
void redraw_begin_capture(int selector) {
  REDRAW_STATE& r = redraw_state;
  // Any mode but DRAW_NORMAL keeps a mouse move from cutting the capture short.
  r.draw_mode = DRAW_CAPTURE;
  r.capture_target = screen_maps.dirty_map;
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot)
    if (view_select(slot, selector, &view) && redraw_seams.clip_box_edges) redraw_seams.clip_box_edges(static_cast<int>(view));
  for (int slot = 0; slot < VIEW_COUNT; ++slot)
    if (view_select(slot, selector, &view) && redraw_seams.preview_layers) redraw_seams.preview_layers(static_cast<int>(view));
  if (redraw_seams.overlay) redraw_seams.overlay(selector);
  if (redraw_seams.decorations) redraw_seams.decorations(selector);
  r.capture_target = nullptr;
  r.draw_mode = DRAW_NORMAL;
}

// Takes a shown overlay away: the saved copy comes back first, and only then are the maps flushed
// and OpenGL views updated. Does nothing when no overlay is shown.
void view_redraw_if_pending() {
  REDRAW_STATE& r = redraw_state;
  if (!r.overlay_shown) return;
  scrmap_restore_copy();
  if (redraw_seams.view_redraw_reset) redraw_seams.view_redraw_reset();
  redraw_full_flush();
  if (any_gl_view()) view_update_all();
  r.overlay_shown = 0;
}

void redraw_recapture() {
  // Emptied first, because redraw_begin_capture draws into this same map.
  redraw_clear_dirty_map();
  redraw_begin_capture(-1);
  view_refresh_all();
  scrmap_save_copy();
}

// Resolves without a walk or view at hand, so a marker takes the current view's colour. Blink
// codes stay and are only noted.
void color_resolve_code(std::uint8_t* colour) {
  switch (*colour) {
    case CLR_PASS_BACKGROUND: *colour = redraw_state.pass_background; break;
    case CLR_HIGHLIGHT: *colour = current_colour(); break;
    case CLR_MARKER: *colour = CLR_MARKER_CURRENT; break;
    case CLR_BLINK1:
    case CLR_BLINK2: redraw_state.blink_used = 1; break;
    default: break;
  }
}

void color_resolve_codes(std::uint8_t* colours, int count) {
  for (int i = 0; i < count; ++i) color_resolve_code(colours + i);
}

// Puts the current view first and visits each view once by swapping it with slot 0: with view 2
// current, slots 0, 1, 2, 3 give views 2, 1, 0, 3. Returns 0 without writing out when the slot
// maps to no view.
int view_select_current(int slot, int each_visible, unsigned* out) {
  const int current = views_state.view_current_index;
  int view = -1;
  if (slot == 0)
    view = current;
  else if (each_visible)
    view = slot == current ? 0 : slot;
  if (view < 0) return 0;
  *out = static_cast<unsigned>(view);
  return view_slot_usable(view, 0);
}

// Callers loop over all slots and skip those answering 0. For a plain selector only the slot of
// the same number matches.
int view_select(int slot, int selector, unsigned* out) {
  if (selector == -1) return view_select_current(slot, 1, out);
  if (selector == 4) return view_select_current(slot, 0, out);
  if (slot != selector) return 0;
  *out = static_cast<unsigned>(slot);
  return view_slot_usable(slot, 0);
}

// A size is filled in even on 0: an invalid or unused view falls back to the current one. Selector
// 4 also means the current view, but returns 1.
int view_slot_rect(int view, int* width, int* height) {
  int result = 1;
  if (view < 0 || view >= VIEW_COUNT || views_state.view_array[view].flags == 0) {
    result = view == 4 ? 1 : 0;
    view = views_state.view_current_index;
  }
  // Corners are inclusive: columns 0 to 99 make a width of 100.
  const std::int16_t* r = views_state.view_screen_rects[view & 3];
  *width = r[2] - r[0] + 1;
  *height = r[3] - r[1] + 1;
  return result;
}

int view_draw_object_walk(ENT_HEADER* object, int selector, std::uint8_t colour) {
  // Starts the interval afresh, so a short drawing finishes without an interim flush.
  redraw_state.flush_time = now();
  if (!object) return 1;
  const WalkArgs args{selector, object_colour(object, colour), -1, false};
  return walk_one(object, &walk_element_all, args);
}

int view_draw_list_all(int selector, ENT_HEADER* object, const void* transform, const void* transform_arg,
                       std::uint8_t colour) {
  return draw_lists(selector, transform, transform_arg, colour, [object](auto&& draw) {
    if (object) draw(object);
  });
}

int view_draw_list_sel(int selector, ENT_LIST* list, int link_slot, const void* transform, const void* transform_arg,
                       std::uint8_t colour) {
  return draw_lists(selector, transform, transform_arg, colour, [list, link_slot](auto&& draw) {
    for (ENT_HEADER* e = list ? list->first : nullptr; e;) {
      ENT_HEADER* next = nullptr;
      // Fetched before drawing, so the loop does not depend on the object's link afterwards; next
      // stays null at the end of the list.
      lst_next_in_slot(link_slot, e, &next);
      if (!draw(e)) return;
      e = next;
    }
  });
}

// Takes the transform's argument before the transform, the reverse of view_draw_list_sel. Nothing
// to show counts as success.
int sel_draw_list(int selector, const void* transform_arg, const void* transform) {
  if (!redraw_seams.selection_shown || !redraw_seams.selection_shown() || !redraw_seams.selection_list) return 1;
  return view_draw_list_sel(selector, redraw_seams.selection_list(), 1, transform, transform_arg, CLR_HIGHLIGHT);
}

// Redraws the rendered views of the selector, leaving out those in VIEW_GL_MODE1. Returns 0 at the
// first scene that fails or when the progress check says stop.
int view_redraw_selected(int selector) {
  unsigned view = 0;
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    if (!view_select(slot, selector, &view)) continue;
    const int v = static_cast<int>(view);
    if (!view_is_rendered(v) || (views_state.view_array[v].flags & VIEW_GL_MODE1)) continue;
    if (!view_render_scene(v, 2)) return 0;
    redraw_state.break_latched = 0;
    if (redraw_seams.solid_progress && !redraw_seams.solid_progress()) return 0;
  }
  return wnd_redraw_may_continue();
}

void blink_timer_start() {
  REDRAW_STATE& r = redraw_state;
  // The 100 ms period must match what blink_timer_tick adds. A timer already running is kept and
  // only its count restarts.
  if (!r.blink_timer) r.blink_timer = plat::ui().timer_start(100, &blink_tick, nullptr);
  r.blink_elapsed = 0;
}

void blink_timer_stop() {
  REDRAW_STATE& r = redraw_state;
  if (r.blink_timer) plat::ui().timer_stop(r.blink_timer);
  r.blink_timer = 0;
  r.blink_elapsed = 0;
}

// With the default interval of 500 the colours swap on every fifth tick. An interval of 0 stops
// the blinking while the timer runs on.
void blink_timer_tick() {
  REDRAW_STATE& r = redraw_state;
  if (r.blink_interval == 0) {
    r.blink_elapsed = 0;
    return;
  }
  r.blink_elapsed += 100;
  if (r.blink_elapsed < r.blink_interval) return;
  // The screen is flushed only when the swap reports a change.
  if (pic_blink_swap()) {
    redraw_full_flush();
    if (any_gl_view()) view_update_all();
  }
  r.blink_elapsed = 0;
}

// Resets the whole record, the blink timer's number included, so a running timer has to be stopped
// before. The font table is made only if there is none yet.
void redraw_state_init() {
  redraw_state = REDRAW_STATE{};
  if (!draw_ops_state.font_table) font_table_alloc();
}

void redraw_state_free() {
  // Stopped first, so that no tick calls pic_blink_swap after pic_free.
  blink_timer_stop();
  plat::ui().input_release();
  font_table_free();
  // The Scene window's maps go with the drawing state at the end.
  pic_free();
}
