/*
 * Redraws views on demand and works through a queue of objects waiting to be drawn. A plain redraw
 * rebuilds the view's lists, while a projected one draws the scene into a single view with the
 * other layout members switched off for that time. Both finish by draining the queue, which can
 * stop halfway when a drawing is cancelled and then resumes at the same object on the next call.
 */
#include "render/draw/view_redraws.h"

#include <algorithm>
#include <vector>

#include "geom/model/scene_state.h"
#include "render/displist/displist.h"
#include "render/draw/draw.h"
#include "render/draw/hidden_view.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_frames.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

namespace {

// Plain pointers, not owned: an object about to be released must be taken out with
// redraw_pending_drop, or the next drain would draw through a dangling pointer.
std::vector<ENT_HEADER*> g_redraw_waiting;

// The range test comes first, so any int may be passed without reading outside view_array.
bool redraws_view_shown(int view) {
  return view >= 0 && view < VIEW_COUNT && (views_state.view_array[view].flags & VIEW_OPEN);
}

// While one view takes the projected drawing, the other layout members draw
// nothing and the render list takes nothing; all put back after.
class ProjectedAside {
 public:
  explicit ProjectedAside(int view) : render_mode_(displist_state.displist5_mode) {
    for (int v = 0; v < VIEW_COUNT; ++v) {
      flags_[v] = views_state.view_array[v].flags;
      if (v != view && (flags_[v] & VIEW_MEMBER))
        views_state.view_array[v].flags &= static_cast<std::uint8_t>(~(VIEW_DRAWN | VIEW_OPEN));
    }
    displist_state.displist5_mode = 0;
  }
  ~ProjectedAside() {
    // Flags of all views are written back whole, so a flag changed on any view during the
    // projection is lost.
    for (int v = 0; v < VIEW_COUNT; ++v) views_state.view_array[v].flags = flags_[v];
    displist_state.displist5_mode = render_mode_;
  }
  ProjectedAside(const ProjectedAside&) = delete;
  ProjectedAside& operator=(const ProjectedAside&) = delete;

 private:
  std::uint8_t flags_[VIEW_COUNT];
  int render_mode_;
};

}  // namespace

int view_redraw(int view, int projected, int with_frame) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  if (!projected) {
    if (with_frame && redraws_view_shown(view)) {
      view_frame_redraw(view);
      redraw_flush_dirty();
    }
    const int r = view_regen(view);
    redraw_pending_objects();
    return r;
  }
  {
    // The block ends this object's life before view_prepare_draw, which thus runs with the flags
    // and the list mode restored. The waiting objects are still drawn inside it, with the other
    // members aside.
    const ProjectedAside aside(view);
    if (with_frame && redraws_view_shown(view)) {
      view_frame_redraw(view);
      redraw_flush_dirty();
    }
    ENT_LIST* scene = &scene_state.scene_objects;
    view_draw_projected(scene, 0, scene->first, 0, &views_state.view_array[view]);
    redraw_pending_objects();
  }
  view_prepare_draw(view, 1);
  return 1;
}

void view_frame_redraw(int view) {
  if (!redraws_view_shown(view)) return;
  draw_batch_begin();
  view_frame_repaint(view);
  draw_batch_end();
}

void views_repaint_all() {
  for (int v = 0; v < VIEW_COUNT; ++v) view_frame_redraw(v);
  view_refresh_all();
}

void redraw_pending_add(ENT_HEADER* object) {
  if (object && std::find(g_redraw_waiting.begin(), g_redraw_waiting.end(), object) == g_redraw_waiting.end())
    g_redraw_waiting.push_back(object);
}

void redraw_pending_drop(ENT_HEADER* object) {
  g_redraw_waiting.erase(std::remove(g_redraw_waiting.begin(), g_redraw_waiting.end(), object),
                         g_redraw_waiting.end());
}

int redraw_pending_count() { return static_cast<int>(g_redraw_waiting.size()); }

int redraw_pending_objects() {
  // With nothing waiting, no redraw batch is opened.
  if (g_redraw_waiting.empty()) return 1;
  view_redraw_begin();
  int ok = 1;
  // The front is read afresh each round because drawing may add or drop entries, which would
  // invalidate an iterator.
  while (!g_redraw_waiting.empty()) {
    ENT_HEADER* object = g_redraw_waiting.front();
    // Cleared per object, so that a cancellation left from earlier work does not stop this one.
    draw_state.cancelled = 0;
    obj_redraw(object, 1);
    if (draw_state.cancelled) {
      ok = 0;
      break;
    }
    // Drawing may have dropped it already (a release on the way).
    if (!g_redraw_waiting.empty() && g_redraw_waiting.front() == object) g_redraw_waiting.erase(g_redraw_waiting.begin());
  }
  // Reached after a cancellation too, so begin and end stay paired.
  view_redraw_end();
  return ok;
}
