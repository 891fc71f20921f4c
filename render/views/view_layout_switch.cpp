/*
 * Carries out layout switches, resizes, and maximising or restoring a view. The flags of each view
 * say whether it belongs to the layout, shows, or fills the area alone; view_update_rect reads
 * them with the client rectangle to place a pane, so flags and layout number must be set before it
 * runs. view_set_layout stores the old layout's state, sets up the views of the new one from its
 * records and redraws. view_maximize changes only flags and panes within the current layout, and
 * view_layout_switch holds what lasts between calls.
 */
#include "render/views/view_layout_switch.h"

#include <algorithm>

#include "core/msg/msg.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/camera_store.h"
#include "render/views/view_frames.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_layout.h"
#include "render/views/view_rec.h"

VIEW_LAYOUT_SWITCH view_layout_switch;

namespace {

constexpr std::uint8_t kLowBits = 0x1F;
// The bits a view keeps through a switch: its OpenGL panel and mode.
constexpr std::uint8_t kKeptBits = VIEW_GL | VIEW_GL_MODE1;
// in_layout looks for VIEW_DRAWN, so a view without these bits gets no pane and cannot be made
// current or maximised.
constexpr std::uint8_t kInLayout = VIEW_DRAWN | VIEW_MEMBER;

bool layout_real(int layout) { return layout >= 0 && layout < VIEW_LAYOUTS; }

int layout_views(int layout) { return layout_real(layout) ? view_layout_count[layout] : 0; }

bool in_layout(int view) {
  return view >= 0 && view < layout_views(views_state.view_layout_current) &&
         (views_state.view_array[view].flags & VIEW_DRAWN);
}

// 12512 or 12513 for a view that cannot be taken; 0 then.
int view_checked(int view) {
  // The range comes first so that a bad number gets its own message and not the one about the
  // layout.
  if (view < 0 || view >= VIEW_COUNT) {
    msg_show(MSG_VIEW_NUMBER, nullptr, 0);
    return 0;
  }
  if (!in_layout(view)) {
    msg_show(MSG_VIEW_NOT_IN_LAYOUT, nullptr, 0);
    return 0;
  }
  return 1;
}

// The bits are not masked here; a caller must pass none above kLowBits.
void set_low_bits(int view, std::uint8_t bits) {
  std::uint8_t& f = views_state.view_array[view].flags;
  f = static_cast<std::uint8_t>((f & ~kLowBits) | bits);
}

// The layout record of the view put into it: its view line over the scene,
// its window when the record has one, else the scene fitted.
void apply_layout_record(int view) {
  VIEW_REC& v = views_state.view_array[view];
  const int layout = views_state.view_layout_current;
  if (views_state.view_hist) {
    // The records of all layouts sit in one array, each layout's views together from its first
    // index on.
    const VIEW_HIST_REC& rec = views_state.view_hist->layout_records[view_layout_first[layout] + view];
    // Set up on a copy, so a view line that view_setup refuses leaves the view's projection as it
    // was.
    VIEW_PROJ p = v.proj;
    const D_POINT* lo = &viewdef_state.view_scene_extents[0];
    const D_POINT* hi = &viewdef_state.view_scene_extents[1];
    if (view_setup(&p, &rec.def, lo, hi)) {
      v.proj = p;
      int bits = 0;
      int moved = 0;
      // A first corner at or above VIEW_HIST_EMPTY marks a record without a window.
      if (rec.corners[0] < VIEW_HIST_EMPTY)
        view_set_window(&v.proj, &bits, rec.corners[0], rec.corners[1], rec.corners[2], rec.corners[3]);
      else
        view_fit_box(&v.proj, lo, hi, &moved);
    }
  }
  view_hist_save(view);
}

// What the layout shows: every view's pane and its drawing from the lists made again.
void show_layout() {
  // An OpenGL view's panel shows over its pane only while the view shows: a
  // view behind a maximised one keeps its panel hidden.
  for (int v = 0; v < VIEW_COUNT; ++v) {
    const VIEW_REC& r = views_state.view_array[v];
    if (!(r.flags & VIEW_GL) || !r.panel) continue;
    if (r.flags & VIEW_OPEN) view_gl_panel_place(v);
    else if (view_panel_host.show) view_panel_host.show(r.panel, 0);
  }
  views_clear_margins();
  view_redraw_all(nullptr);
}

}  // namespace

void view_layout_pane(int layout, int view, std::int16_t out[4]) {
  view_layout_rect_of(view_layout_switch.client, layout, view, 0, out);
}

int view_update_rect(int view) {
  // Views outside the layout keep their old rectangle and report no move.
  if (!in_layout(view)) return 0;
  VIEW_REC& v = views_state.view_array[view];
  std::int16_t r[4];
  // A maximised view has no splitters; the hidden panes behind it make none.
  view_layout_rect(VIEW_LAYOUT_MARGIN, r, view_layout_switch.client, views_state.view_layout_current,
                   VIEW_LAYOUT_GAP, view, (v.flags & VIEW_EXCLUSIVE) ? 1 : 0, view_layout_state.ratios,
                   view_layout_switch.maximised && !(v.flags & VIEW_EXCLUSIVE) ? nullptr : &view_layout_state);
  std::int16_t* old = views_state.view_screen_rects[view];
  // An unchanged pane leaves the window alone. view_set_layout relies on the reverse: it fills the
  // old rectangle with -1 to get past this test.
  if (std::equal(r, r + 4, old)) return 0;
  std::copy(r, r + 4, old);
  // Starting from the saved window each time keeps a run of resizes from adding up their changes.
  if (view_layout_switch.windows_saved) v.proj.window = v.saved_window;
  if (view_layout_switch.keep_scale) {
    vp2_set_device_rect_keep_scale(&v.proj.window, r[0], r[1], r[2], r[3]);
    view_perspective_limit_window(&v.proj);
  } else {
    out2d_set_device_rect(&v, r[0], r[1], r[2], r[3]);
  }
  return 1;
}

// From here until views_forget_saved_windows, each new pane is worked out from the windows saved
// now.
void views_save_windows(int keep_scale) {
  for (VIEW_REC& v : views_state.view_array)
    if (v.flags & VIEW_DRAWN) v.saved_window = v.proj.window;
  view_layout_switch.windows_saved = 1;
  view_layout_switch.keep_scale = keep_scale ? 1 : 0;
}

void views_forget_saved_windows() {
  view_layout_switch.windows_saved = 0;
  view_layout_switch.keep_scale = 0;
}

int views_place(const std::int16_t client[4]) {
  std::copy(client, client + 4, view_layout_switch.client);
  int moved = 0;
  // Every view is visited even after one has moved, as each must get its own rectangle.
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (view_update_rect(v)) moved = 1;
  return moved;
}

int views_update_rects(int force) {
  const int moved = views_place(view_layout_switch.client);
  // Force redraws even when no pane moved, for instance after a change of ratios that leaves the
  // rectangles equal.
  if (moved || force) show_layout();
  return moved;
}

int view_set_layout(int layout, int reset_ratios) {
  if (!layout_real(layout)) return 0;
  // Before the first switch the Scene window's own frame shows the views,
  // whatever layout number they carry: that switch is always made.
  const int old = view_layout_switch.active ? views_state.view_layout_current : VIEW_LAYOUT_NONE;
  VIEW_HIST_BLOCK* store = views_state.view_hist;
  view_layout_switch.active = 1;
  // The layout is already up: only a real change of ratios calls for new panes, and the views keep
  // their windows' contents.
  if (layout == old) {
    if (reset_ratios && view_ratios_reset()) views_update_rects(1);
    return 1;
  }
  if (reset_ratios) view_ratios_reset();
  // Must come before the layout number changes, while the views still hold the old layout's
  // pictures. With no old layout there is nothing to store.
  if (layout_real(old) && store) {
    view_layout_save_all();
    store->stored_views[old] = views_state.view_current_index;
    store->layout_value[old] = view_layout_switch.maximised;
  }
  view_unhide_temporary();
  for (VIEW_CAMERA& c : camera_store.cameras) c.flags = static_cast<std::uint8_t>(c.flags & ~CAMERA_BOUND);
  const int count = layout_views(layout);
  int current = store ? store->stored_views[layout] : 0;
  // A stored index is used only if the new layout has that view; otherwise view 0 becomes current.
  if (current < 0 || current >= count) current = 0;
  view_layout_switch.maximised = store ? (store->layout_value[layout] ? 1 : 0) : 0;
  // Set before the loop, because view_update_rect and apply_layout_record both read it.
  views_state.view_layout_current = layout;
  for (int v = 0; v < VIEW_COUNT; ++v) {
    VIEW_REC& r = views_state.view_array[v];
    if (v >= count) {
      // The panel goes before the flags are cleared, since VIEW_GL is what tells that there is
      // one.
      if (r.flags & VIEW_GL) view_gl_destroy(v);
      r.flags = 0;
      continue;
    }
    std::uint8_t f = static_cast<std::uint8_t>((r.flags & kKeptBits) | kInLayout);
    // With view 1 of four maximised, view 1 is open and exclusive while 0, 2 and 3 belong to the
    // layout but do not show.
    if (!view_layout_switch.maximised) f |= VIEW_OPEN;
    else if (v == current) f |= VIEW_OPEN | VIEW_EXCLUSIVE;
    r.flags = f;
    std::fill(views_state.view_screen_rects[v], views_state.view_screen_rects[v] + 4, std::int16_t{-1});
    // The pane comes first, so that the record's window or the fitted scene is set for the new
    // device rectangle.
    view_update_rect(v);
    apply_layout_record(v);
  }
  view_set_current(current);
  show_layout();
  return 1;
}

void view_set_mode_bits(std::uint8_t bits) {
  // The low bits are replaced as a whole, so those to be kept must be passed again, as maximise
  // and restore do with kInLayout.
  for (int v = 0; v < VIEW_COUNT; ++v)
    if (views_state.view_array[v].flags & VIEW_DRAWN) set_low_bits(v, static_cast<std::uint8_t>(bits & kLowBits));
}

int view_make_current(int view) {
  if (!view_checked(view)) return 0;
  const int old = views_state.view_current_index;
  if (view == old) return 1;
  view_set_current(view);
  // A redraw still waiting is done first, so the frames are repainted over finished pictures.
  view_redraw_if_pending();
  // Only the two frames change: the pictures stay and swap their backgrounds.
  draw_batch_begin();
  // The previous index may name no view, so it is checked before use.
  if (old >= 0 && old < VIEW_COUNT) view_frame_repaint(old);
  view_frame_repaint(view);
  draw_batch_end();
  return 1;
}

namespace {

// Borrows keep_scale for one call and puts it back, so a setting made by views_save_windows
// survives.
void update_rect_keeping_scale(int view) {
  const int keep = view_layout_switch.keep_scale;
  view_layout_switch.keep_scale = 1;
  view_update_rect(view);
  view_layout_switch.keep_scale = keep;
}

void maximise(int view) {
  // Recorded even when nothing else happens: in layout 0 the single view already fills the area,
  // and only this flag is kept for the store.
  view_layout_switch.maximised = 1;
  VIEW_REC& v = views_state.view_array[view];
  if ((v.flags & VIEW_EXCLUSIVE) || views_state.view_layout_current == 0) return;
  view_unhide_temporary();
  view_set_mode_bits(kInLayout);
  // Set after the low bits of all views were replaced, and before the pane is worked out, which
  // depends on VIEW_EXCLUSIVE.
  v.flags |= VIEW_OPEN | VIEW_EXCLUSIVE;
  view_layout_state.splitter_count = 0;
  // The view keeps its centre and scale, so restoring it gives its picture back.
  update_rect_keeping_scale(view);
  view_set_current(view);
  show_layout();
}

void restore(int view) {
  view_layout_switch.maximised = 0;
  VIEW_REC* current = views_state.view_current;
  // With no maximised view there is nothing to undo, and the call only makes the view current.
  if (!current || !(current->flags & VIEW_EXCLUSIVE)) {
    view_make_current(view);
    return;
  }
  view_unhide_temporary();
  view_set_mode_bits(kInLayout | VIEW_OPEN);
  // All panes are placed again; with maximised now 0 this also brings the splitter bars back.
  for (int v = 0; v < VIEW_COUNT; ++v) update_rect_keeping_scale(v);
  view_set_current(view);
  show_layout();
}

}  // namespace

int view_maximize(int view, int mode) {
  if (!view_checked(view)) return 0;
  switch (mode) {
    case 0: maximise(view); break;
    case 1: restore(view); break;
    case 2:
      if (views_state.view_layout_current == 0) {
        // Layout 0 looks the same either way, so only the flag flips.
        view_layout_switch.maximised = !view_layout_switch.maximised;
        break;
      }
      if (views_state.view_array[view].flags & VIEW_EXCLUSIVE) {
        restore(view);
      } else {
        // Another view is maximised: the layout is restored first, so that just one view ends up
        // exclusive.
        if (views_state.view_current && (views_state.view_current->flags & VIEW_EXCLUSIVE)) restore(view);
        maximise(view);
      }
      break;
    // Any other mode changes nothing and still returns 1.
    default: break;
  }
  return 1;
}
