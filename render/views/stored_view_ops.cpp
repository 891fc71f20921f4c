/*
 * Packs the current view into an entry of the stored view table and brings such an entry back into
 * a view. The window and the time sit at fixed byte offsets behind the camera, and storing and
 * restoring must agree on them. Storing, renaming and deleting report the change through the
 * title_mark seam when it is filled. Restoring works on a copy of the projection, so a failed step
 * leaves the view's own untouched.
 */
#include "render/views/stored_view_ops.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/scenefile/views.h"
#include "core/text/helpers.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"
#include "scene/file/scene_open.h"

namespace {

// With a camera of 81 bytes the window starts at 81 and the time at 81 + 32 = 113.
constexpr int kWindowAt = VIEW_DEF_SIZE, kTimeAt = kWindowAt + 4 * 8;

// The offsets need not be multiples of 8, so doubles are copied as bytes and not reached through a
// double pointer.
void put_f64(std::uint8_t* at, double v) { std::memcpy(at, &v, 8); }
double get_f64(const std::uint8_t* at) {
  double v = 0;
  std::memcpy(&v, at, 8);
  return v;
}

}  // namespace

void stored_view_next_name(char out[VIEW_NAME_MAX]) {
  const std::string prefix = txt_load(STORED_VIEW_NAME_PREFIX);
  // Stops at the first free number: with 1 and 3 taken, the name ends in 2.
  for (int n = 1;; ++n) {
    std::snprintf(out, VIEW_NAME_MAX, "%s%d", prefix.c_str(), n);
    if (!views_find(out, 0)) return;
  }
}

int stored_view_add_current(const char* name) {
  const VIEW_REC* v = views_state.view_current;
  if (!v) return 0;
  // Zeroed first, so the state bytes that nothing below writes are 0.
  STORED_VIEW entry{};
  VIEW_CAMERA camera{};
  view_get_camera(v, &camera);
  viewdef_write(&camera, entry.state);
  const VP2_MAP& w = v->proj.window;
  put_f64(entry.state + kWindowAt, w.wx0);
  put_f64(entry.state + kWindowAt + 8, w.wy0);
  put_f64(entry.state + kWindowAt + 16, w.wx1);
  put_f64(entry.state + kWindowAt + 24, w.wy1);
  const auto now = static_cast<std::int32_t>(std::time(nullptr));
  std::memcpy(entry.state + kTimeAt, &now, 4);
  if (name && *name) text_copy_limited(entry.name, name, VIEW_NAME_MAX - 1, 0);
  else stored_view_next_name(entry.name);
  if (!views_append(&entry)) return 0;
  if (scene_open_seams.title_mark) scene_open_seams.title_mark(1);
  // Stored without a question (dview's word, the menu's item): the name it
  // got is the one to restore it by.
  msg_show(STORED_VIEW_STORED, entry.name, 2);
  return 1;
}

int stored_view_rename(int index, const char* name) {
  // An index below 1 is refused before the table is asked.
  STORED_VIEW* entry = index > 0 ? views_find(nullptr, index) : nullptr;
  if (!entry || !name || !*name) return 0;
  text_copy_limited(entry->name, name, VIEW_NAME_MAX - 1, 0);
  if (scene_open_seams.title_mark) scene_open_seams.title_mark(1);
  return 1;
}

int stored_view_delete(int index) {
  if (index < 1 || index > views_count()) return 0;
  views_delete(index);
  if (scene_open_seams.title_mark) scene_open_seams.title_mark(1);
  return 1;
}

int view_restore_stored(int view, const char* name, int index) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  VIEW_REC& r = views_state.view_array[view];
  if (!(r.flags & VIEW_DRAWN) || (r.flags & VIEW_HIDDEN)) return 0;
  const STORED_VIEW* entry = views_find(name && *name ? name : nullptr, index);
  if (!entry) return 0;
  VIEW_CAMERA camera{};
  viewdef_read(entry->state, &camera);
  // Pushed before the view changes, so the history holds the state to go back to; a failure below
  // pops it into a record that is dropped.
  view_hist_push(view, 1);
  VIEW_PROJ changed = r.proj;
  int bits = 0;
  if (!view_setup(&changed, &camera, &viewdef_state.view_scene_extents[0], &viewdef_state.view_scene_extents[1]) ||
      !view_set_window(&changed, &bits, get_f64(entry->state + kWindowAt), get_f64(entry->state + kWindowAt + 8),
                       get_f64(entry->state + kWindowAt + 16), get_f64(entry->state + kWindowAt + 24))) {
    VIEW_HIST_REC gone{};
    int was_camera = 0;
    view_hist_pop(view, &gone, &was_camera);
    return 0;
  }
  // The new projection must be in place before the rebuild and the history save that follow.
  r.proj = changed;
  view_regen(view);
  view_hist_save(view);
  return 1;
}
