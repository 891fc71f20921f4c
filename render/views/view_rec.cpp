/*
 * Holds the one set of view records that drawing, picking and navigation share, and keeps the
 * current index and the current pointer in step. views_init clears every flag, so it has to run
 * before views are opened. The other functions look up or mark records in place.
 */
#include "render/views/view_rec.h"

#include "geom/kernel/lines.h"

VIEWS_STATE views_state;

void views_init() {
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC* v = &views_state.view_array[i];
    // The old list goes before the record is overwritten, or its storage would be lost when
    // views_init runs again.
    bstream_free(&v->display_list);
    *v = VIEW_REC{};
    vp2_init(&v->proj.window);
    view_init_plan(&v->proj, 0, 0, 100, 100);
    bstream_init(&v->display_list);
    // Minimum above maximum marks an empty box; the first real coordinate taken in by std::min or
    // std::max replaces it.
    v->box_2d[0] = v->box_2d[1] = VIEW_BOX2D_EMPTY;
    v->box_2d[2] = v->box_2d[3] = -VIEW_BOX2D_EMPTY;
    v->saved_window = v->proj.window;
    views_state.view_screen_rects[i][0] = views_state.view_screen_rects[i][1] = 0;
    views_state.view_screen_rects[i][2] = views_state.view_screen_rects[i][3] = 100;
  }
  views_state.view_current_index = 0;
  views_state.view_current = &views_state.view_array[0];
}

void views_free() {
  for (VIEW_REC& v : views_state.view_array) bstream_free(&v.display_list);
}

void view_mark_changed_box(VIEW_PROJ* view) {
  for (int v = 0; v < VIEW_COUNT; ++v) {
    if (&views_state.view_array[v].proj != view) continue;
    views_state.view_boxes_changed = static_cast<std::uint8_t>(views_state.view_boxes_changed | (1u << v));
    for (int i = 0; i < 8; ++i) {
      D_POINT corner;
      pt3_pick_coords(&view->box_min, &view->box_max, i, &corner);
      mat4_xform_point(&view->to_world, &corner, &views_state.view_box_corners[v][i]);
    }
    return;
  }
}

int view_set_current(int view) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  views_state.view_current_index = static_cast<std::uint8_t>(view);
  views_state.view_current = &views_state.view_array[view];
  return 1;
}

int view_slot_usable(int view, int no_perspective) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  const VIEW_REC& v = views_state.view_array[view];
  if (!(v.flags & VIEW_OPEN) || (v.flags & VIEW_HIDDEN)) return 0;
  // While the current view is exclusive it alone passes, however many others are open.
  if (view != views_state.view_current_index && (views_state.view_current->flags & VIEW_EXCLUSIVE)) return 0;
  if (no_perspective && v.proj.kind == 1) return 0;
  return 1;
}

int view_get_camera(const VIEW_REC* view, VIEW_CAMERA* camera) { return viewdef_from_view(&view->proj, camera); }
