#include "render/draw/draw_setup.h"

#include <cstring>

#include "core/settings/opt.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "render/displist/displist.h"
#include "render/displist/dl_cut.h"
#include "render/displist/dl_format.h"
#include "render/displist/dl_replay.h"
#include "render/displist/draw_xform.h"
#include "render/draw/draw.h"
#include "render/draw/draw_internal.h"
#include "render/draw/lightset.h"
#include "render/draw/view_redraws.h"
#include "render/ops/render_hooks.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/camera_store.h"
#include "render/views/decor.h"
#include "render/views/pick_types.h"
#include "render/views/view_frames.h"
#include "render/views/view_gl.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "scene/file/scene_file_seams.h"
#include "scene/objops/objops.h"
#include "scene/objops/objops_seams.h"
#include "scene/outline/obj_outline.h"
#include "scene/undo/undo.h"

// The display entry objops rewrites is the object header of these records.
static_assert(DL_ENTRY_SIZE == 1 + dl_payload_size[DL_OBJECT]);
static_assert(DL_ENTRY_COLOUR_AT == 1 + 12 && DL_ENTRY_WORD_AT == 1 + 14);

namespace {

bool slot_ok(int slot) { return slot >= 0 && slot < VIEW_COUNT; }

void redraw_entry(int slot, ENT_HEADER* object, int code) {
  if (!slot_ok(slot)) return;
  VIEW_REC& v = views_state.view_array[slot];
  if (v.flags & VIEW_GL) {
    view_mark_one(slot);
    return;
  }
  if (object->view_pos[slot].chunk) displist_draw_object_view(&v, &v.display_list, object->view_pos[slot], code, 0);
}

int release_entries(ENT_HEADER* object) {
  int n = 0;
  for (const DL_POS& p : object->view_pos) n += p.chunk != nullptr;
  draw_discard_display(object);
  return n;
}

int model_redraw(ENT_HEADER* object, int mode) { return obj_redraw(object, mode); }

int entry_live(const ENT_HEADER* object, const DL_POS* entry) {
  BSTREAM* lists[VIEW_COUNT + 1];
  for (int i = 0; i < VIEW_COUNT; ++i) lists[i] = &views_state.view_array[i].display_list;
  lists[VIEW_COUNT] = &displist_state.displist5;
  BSTREAM_POS at{};
  for (int i = 0; i <= VIEW_COUNT && !at.chunk; ++i) {
    const DL_POS* own = !object ? nullptr : i < VIEW_COUNT ? &object->view_pos[i] : &object->render_pos;
    if (!object || own == entry) at = displist_live_pos(lists[i], *entry);
  }
  if (!at.chunk) return 0;
  // A rewound list keeps its first chunk: what is there now may be another object's.
  std::uint8_t head[DL_ENTRY_SIZE];
  if (!bstream_read_at(at, sizeof head, head) || (head[0] != DL_OBJECT && head[0] != DL_NESTED_OBJECT)) return 0;
  return !object || dl_decode_object(head + 1).object == object;
}

}  // namespace

int draw_start() {
  lightset_create();
  outline_seams.light_symbol = &light_symbol;
  return omod_add_cell_provider(&draw_cells_provide);
}

void draw_stop() {
  if (outline_seams.light_symbol == &light_symbol) outline_seams.light_symbol = nullptr;
  render_lists_free();
  displist5_free();
  lightset_destroy();
}

void draw_fill_seams() {
  model_seams.obj_redraw = &model_redraw;
  model_seams.draw_discard_display = &draw_discard_display;
  // An object freed leaves the views' lists (its records cut out); what is
  // left of it (the render list's records, a member's inside its owner's) is
  // marked hidden.
  model_seams.views_release_object = [](ENT_HEADER* object) {
    redraw_pending_drop(object);
    displist_cut_object(object);
    draw_discard_display(object);
  };
  model_seams.fsm_write_mesh = &draw_body_write_mesh;
  model_seams.fsm_write_edges = &draw_body_write_edges;
  model_seams.fsm_write_edges_planes = &draw_body_write_edges;
  model_seams.fsm_view_edges = &draw_body_view_edges;
  pick_types_install();
  OBJOPS_VIEWS& v = objops_views;
  v.redraw_suppressed = [] { return draw_state.suppressed; };
  v.slot_shown = [](int slot) { return slot_ok(slot) && (views_state.view_array[slot].flags & VIEW_OPEN) ? 1 : 0; };
  v.slot_rendered = [](int slot) { return slot_ok(slot) && view_is_rendered(slot) ? 1 : 0; };
  v.current_slot = [] { return static_cast<int>(views_state.view_current_index); };
  v.redraw_entry = &redraw_entry;
  v.entry_live = &entry_live;
  v.release_entries = &release_entries;
  v.mark_all = &view_mark_all_views;
  v.update_rendered = [](ENT_HEADER* object) { view_render_one(object, 0); };
  v.draw_batch_begin = [] { draw_batch_begin(); };
  v.draw_batch_end = [] { return draw_batch_end(); };
  v.redraw_batch_begin = [] { view_redraw_begin(); };
  v.redraw_batch_end = [] {
    view_redraw_end();
    return 1;
  };
  view_gl_hooks.draw_scene = [](int view) {
    // A plain view shows bodies as their edges, and so does its picture.
    const int saved = draw_state.wire_bodies;
    draw_state.wire_bodies = slot_ok(view) && !(views_state.view_array[view].flags & VIEW_GL);
    const int r = render_list_play();
    draw_state.wire_bodies = saved;
    return r;
  };
  // Plain views only: the lists over an OpenGL picture are not drawn yet.
  // The cameras are drawn with the view, so a repaint keeps them.
  view_gl_hooks.draw_decorations = [](int view) {
    last_point_marker_draw(view);
    if (slot_ok(view) && !(views_state.view_array[view].flags & VIEW_GL)) camera_draw_view(view);
  };
  // The frames around the panes of a layout (the Scene window's own frame draws none).
  view_gl_hooks.draw_frame = [](int view) {
    if (view_layouts_active()) view_frame_mark(view);
  };
  redraw_seams.decorations = &view_decorations_draw;
  view_gl_hooks.replay_lists = [](int view, int overlay) {
    if (overlay == 0) view_draw_plain(view);
  };
  view_gl_hooks.rebuild_lists = [](void*) { return draw_scene_rebuild(); };
  dl_cut_seams.shared_list_cut = &render_sorted_invalidate;
  dl_cut_seams.light_cut = [](std::int32_t number, int redraw) {
    if (LIGHT_SET* l = lightset_get()) light_table_remove(l, number);
    if (redraw) view_mark_all_for_redraw();
  };
  render_hooks.light_list_collect = &lightset_collect_gl;
  scene_file_seams.compute_extra = [](ENT_LIST* list, int slot, ENT_HEADER* first) {
    lights_from_lamp_markers(list, slot, first);
  };
  // The scene's ambient light is the light set's global one.
  scene_file_seams.ambient = [](float rgba[4]) {
    if (LIGHT_SET* l = lightset_get()) std::memcpy(rgba, l->global_ambient, sizeof l->global_ambient);
  };
  scene_file_seams.ambient_set = [](const float rgba[4]) {
    if (LIGHT_SET* l = lightset_get()) std::memcpy(l->global_ambient, rgba, sizeof l->global_ambient);
  };
  undo_light_seams.ambient_block = [](int block) -> float* {
    LIGHT_SET* l = lightset_get();
    if (!l) return nullptr;
    return block == 0 ? l->global_ambient : l->fallback_ambient;
  };
  // A long drawing stops as redraw control says: a latched break, the
  // waiting input of the mode that draws, then the break keys.
  draw_seams.poll_break = [] { return wnd_poll_break(1, 0); };
  draw_seams.edge_type = [] { return static_cast<int>(reg_settings.reg_screen_highlight_strong); };
  draw_seams.edge_colour = [] { return static_cast<int>(reg_settings.reg_screen_highlight_strong_colour); };
  // A compaction moves the records whose positions the size order keeps.
  displist_seams.cache_clear = &render_sorted_invalidate;
  // Suppressed object drawing neither begins nor ends the screen's batches.
  screen_seams.drawing_suppressed = [] { return draw_state.suppressed; };
  // The list drawings' transform: a matrix, an offset or both (null: none).
  redraw_seams.set_transform = [](const void* transform, const void* offset) {
    draw_xform_set(static_cast<const MAT4*>(transform), static_cast<const D_POINT*>(offset));
  };
}
