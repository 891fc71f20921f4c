/*
 * Keeps saved cameras and world windows in one heap block, views_state.view_hist: a record for
 * each view of each layout, and a stack of earlier states for each of the four views.
 * view_hist_init must run first, since the other functions do nothing while the block is null.
 * Saving and pushing read the live view through one helper; popping hands a record back without
 * touching the view, so applying it is left to the caller.
 */
#include "render/views/view_hist.h"

#include <cstdlib>

#include "render/views/render_view_seams.h"
#include "render/views/view_rec.h"

// What the current layout copies when it is reset: per view a state and its
// display mode (the view layout fills them; empty records until then).
static VIEW_HIST_REC view_default_records[4];
static std::int32_t view_default_modes[4] = {1, 1, 1, 1};
static std::uint8_t view_default_flags[4];
// The default kind of each view of a layout: 0-2 looking along +X, +Y, +Z,
// 3-5 along -X, -Y, -Z, above 5 from view_default_eye.
static std::int8_t view_default_kind[4] = {2, 4, 0, 6};
static D_POINT view_default_eye = {1, -1, 1};

namespace {

// An inverted box, lower corner above the upper one. view_hist_pop tests corners[0] alone, by
// exact equality, which works because the same float constant is stored and compared.
void mark_empty(VIEW_HIST_REC* r) {
  r->corners[0] = r->corners[1] = VIEW_HIST_EMPTY;
  r->corners[2] = r->corners[3] = -VIEW_HIST_EMPTY;
}

void state_of(int view, VIEW_HIST_REC* r) {
  const VIEW_REC& v = views_state.view_array[view];
  view_get_camera(&v, &r->def);
  r->corners[0] = static_cast<float>(v.proj.window.wx0);
  r->corners[1] = static_cast<float>(v.proj.window.wy0);
  r->corners[2] = static_cast<float>(v.proj.window.wx1);
  r->corners[3] = static_cast<float>(v.proj.window.wy1);
}

// With depth 15, view 2's records start at 30 and end at 44. s[0] is the oldest entry and s[depth
// - 1] the top.
VIEW_HIST_REC* stack_base(int view) { return &views_state.view_hist->stacks[view * views_state.view_hist->depth]; }

int valid_view(int view) { return views_state.view_hist && view >= 0 && view < 4; }

}  // namespace

int view_hist_init(int clear) {
  if (!views_state.view_hist) {
    views_state.view_hist = static_cast<VIEW_HIST_BLOCK*>(std::calloc(1, sizeof(VIEW_HIST_BLOCK)));
    if (!views_state.view_hist) return 0;
  }
  if (clear) {
    *views_state.view_hist = VIEW_HIST_BLOCK{};
    if (render_view_seams.view_hist_reset_display)
      for (int v = 0; v < VIEW_COUNT; ++v)
        if (views_state.view_array[v].flags & VIEW_GL) render_view_seams.view_hist_reset_display(v);
  }
  // Has to be set before the resets, because view_layout_reset gives the current layout the
  // default records and the others computed cameras.
  views_state.view_layout_current = VIEW_LAYOUT_DEFAULT;
  for (int l = 0; l < VIEW_LAYOUTS; ++l) view_layout_reset(l);
  const std::int32_t layout = views_state.view_layout_current;
  // Comes after the loop, since view_layout_reset zeroes both values for each layout.
  views_state.view_hist->stored_views[layout] = view_layout_count[layout];
  views_state.view_hist->layout_value[layout] = (views_state.view_current->flags & VIEW_EXCLUSIVE) ? 1 : 0;
  views_state.view_hist->depth = VIEW_HIST_DEPTH;
  for (int v = 0; v < 4; ++v) {
    views_state.view_hist->top[v] = v * VIEW_HIST_DEPTH + VIEW_HIST_DEPTH - 1;
    // Marking the top is enough: each push shifts this empty record down beneath the real entries,
    // and pops bring it back up to end the history.
    mark_empty(&views_state.view_hist->stacks[views_state.view_hist->top[v]]);
  }
  return 1;
}

void view_hist_free() {
  std::free(views_state.view_hist);
  views_state.view_hist = nullptr;
}

// For layout 5 the loop fills records 11 to 13 with kinds 2, 4 and 0, all axis views with display
// mode 1. Only the four-view layout reaches kind 6, the default eye point with mode 2.
void view_layout_reset(int layout) {
  if (!views_state.view_hist || layout < 0 || layout >= VIEW_LAYOUTS) return;
  static constexpr D_POINT kAxes[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  static constexpr D_POINT kOrigin = {0, 0, 0};
  for (int v = 0; v < view_layout_count[layout]; ++v) {
    const int r = view_layout_first[layout] + v;
    VIEW_HIST_REC& rec = views_state.view_hist->layout_records[r];
    if (layout == views_state.view_layout_current) {
      rec = view_default_records[v];
      views_state.view_hist->display_mode[r] = view_default_modes[v];
      views_state.view_hist->view_flags[r] = view_default_flags[v];
      continue;
    }
    const int kind = view_default_kind[v];
    const bool axis = kind >= 0 && kind <= 5;
    viewdef_init(&rec.def, axis ? &kAxes[kind] : &view_default_eye, &kOrigin, 1);
    // Only the camera is known here, so the window is marked as empty.
    mark_empty(&rec);
    views_state.view_hist->display_mode[r] = axis ? 1 : 2;
  }
  views_state.view_hist->stored_views[layout] = 0;
  views_state.view_hist->layout_value[layout] = 0;
}

void view_layout_save_all() {
  if (!views_state.view_hist) return;
  for (int v = 0; v < view_layout_count[views_state.view_layout_current]; ++v) view_hist_save(v);
}

// Overwrites the view's record in the current layout; a view the layout does not have is ignored.
void view_hist_save(int view) {
  if (!valid_view(view) || view >= view_layout_count[views_state.view_layout_current]) return;
  const int r = view_layout_first[views_state.view_layout_current] + view;
  state_of(view, &views_state.view_hist->layout_records[r]);
  views_state.view_hist->display_mode[r] = 0;
  views_state.view_hist->view_flags[r] = views_state.view_array[view].flags & 0xE0;
}

void view_hist_push(int view, int no_mark) {
  if (!valid_view(view)) return;
  VIEW_HIST_REC* s = stack_base(view);
  const int n = views_state.view_hist->depth;
  // Makes room at the top by dropping the oldest entry, s[0]; a full stack is no error.
  for (int i = 0; i < n - 1; ++i) s[i] = s[i + 1];
  state_of(view, &s[n - 1]);
  // Set after state_of, which fills the camera the bit lives in.
  if (!no_mark) s[n - 1].def.flags |= VIEWDEF_HIST_MARK;
}

int view_hist_pop(int view, VIEW_HIST_REC* out, int* camera_changed) {
  if (!valid_view(view)) return 0;
  VIEW_HIST_REC* s = stack_base(view);
  const int n = views_state.view_hist->depth;
  // On an empty stack neither *out nor *camera_changed is written.
  if (s[n - 1].corners[0] == VIEW_HIST_EMPTY) return 0;
  *out = s[n - 1];
  const int marked = (out->def.flags & VIEWDEF_HIST_MARK) != 0;
  if (camera_changed) *camera_changed = marked ? 0 : 1;
  out->def.flags &= static_cast<std::uint8_t>(~VIEWDEF_HIST_MARK);
  for (int i = n - 1; i > 0; --i) s[i] = s[i - 1];
  // The shift leaves s[0] duplicated in s[1], so the bottom is emptied to stop the oldest state
  // from coming back again.
  mark_empty(&s[0]);
  return 1;
}
