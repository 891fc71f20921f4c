// Redraw batches, the object drawing walk and the list redraws.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app/break_check.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "geom/model/fsm_mesh.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "render/displist/displist.h"
#include "render/displist/dl_replay.h"
#include "render/draw/draw.h"
#include "render/draw/draw_internal.h"
#include "render/draw/hidden_view.h"
#include "render/draw/lightset.h"
#include "render/marks/marks.h"
#include "render/screen/screen_maps.h"
#include "render/views/decor.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"
#include "scene/objops/objops.h"

DRAW_STATE draw_state;
DRAW_SEAMS draw_seams;

namespace {

bool off() { return draw_state.suppressed && !draw_state.offscreen; }
bool shaded(const VIEW_REC& v) { return (v.flags & VIEW_OPEN) && (v.flags & VIEW_GL); }

// Draws a marked shaded view afresh from the render list.
void redraw_view(int i) {
  const int keep = views_state.view_current_index;
  view_set_current(i);
  if (view_gl_begin_clear(i)) {
    view_render_scene(i, 1);
    render_list_play();
    view_gl_finish(i);
  }
  view_set_current(keep);
}

// The objects whose records are open in the walk, outermost first.
struct Open {
  ENT_HEADER* object;
  bool top;
  bool insert;
};
std::vector<Open> g_open;
std::uint16_t g_draw_flags = 0;

int poll_break() {
  if (draw_seams.progress_step && !draw_state.quiet) draw_seams.progress_step();
  const int broke = draw_seams.poll_break ? draw_seams.poll_break() : user_break_check();
  if (broke) draw_state.cancelled = 1;
  return broke;
}

void begin_records(ENT_HEADER* object, const OMOD_WALK* walk) {
  const bool top = g_open.empty();
  const std::uint8_t colour = walk->colour;
  int ok = top ? displist_begin_object(object, colour, walk->marker != 0, walk->extra, walk->flags)
               : displist_begin_nested(object, colour, walk->flags);
  // A member's header in the render list is a nested one.
  OMOD_WALK member = *walk;
  if (!top && member.level == 0) member.level = 1;
  if (displist_state.displist5_mode) ok = displist5_begin_object(object, &member) && ok;
  const bool insert = object->type == OT_INSERT;
  if (insert) ok = displist_insert_begin(object) && ok;
  if (!ok) draw_state.write_failed = 1;
  draw_state.pen = walk->marker ? 252 : colour;
  g_open.push_back({object, top, insert});
}

void end_records() {
  const Open o = g_open.back();
  g_open.pop_back();
  int ok = 1;
  if (o.insert) ok = displist_insert_end();
  if (o.top) ok = displist_end_object(o.object) && ok;
  if (!ok) draw_state.write_failed = 1;
}

int pre(ENT_HEADER* object, OMOD_WALK* walk) {
  if (draw_state.cancelled || poll_break()) return 2;
  begin_records(object, walk);
  return 1;
}

int post(ENT_HEADER*, OMOD_WALK*) {
  if (!g_open.empty()) end_records();
  return 1;
}

int element(ENT_HEADER* object, OMOD_WALK* walk) {
  if (draw_state.cancelled || poll_break()) return 2;
  // Simple types reach here without their pre call: their records open here.
  const bool own = g_open.empty() || g_open.back().object != object;
  if (own) begin_records(object, walk);
  draw_state.pen = walk->marker ? 252 : walk->colour;
  draw_state.walk_flags = walk->flags;
  draw_state.weight = walk->extra ? walk->extra : object->line_width;
  int r = 1;
  if (object->type != OT_LIGHT && (object->type != OT_BREP || walk->level > 0))
    if (const std::uint8_t* record = ext_get_rec120(object)) r = draw_light_record(record, walk);
  const auto handler = omod_handler<OmodDrawFn>(omod_method(walk->type, omod_ops.omod_op_draw));
  if (r == 1 && handler) r = handler(object, walk);
  if (own) end_records();
  return r;
}

}  // namespace

int view_redraw_begin() {
  if (draw_state.suppressed) return 0;
  if (draw_state.depth <= 0) {
    for (std::uint8_t& m : draw_state.marks) m = 0;
    if (render_transparent_count() > 0) view_mark_all_views();
    draw_state.depth = 0;
  }
  return ++draw_state.depth;
}

void view_redraw_end() {
  if (draw_state.suppressed) return;
  if (--draw_state.depth > 0) return;
  draw_state.depth = 0;
  if (render_transparent_count() > 0) view_mark_all_for_redraw();
  for (int i = 0; i < VIEW_COUNT; ++i)
    if (shaded(views_state.view_array[i]) && draw_state.marks[i]) redraw_view(i);
}

void view_mark_all_views() {
  for (std::uint8_t& m : draw_state.marks) m = 1;
}

void view_mark_all_for_redraw() {
  for (int i = 0; i < VIEW_COUNT; ++i)
    if (shaded(views_state.view_array[i]) && !(views_state.view_array[i].flags & VIEW_GL_MODE1))
      draw_state.marks[i] = 1;
}

void view_mark_one(int view) {
  if (view >= 0 && view < VIEW_COUNT) draw_state.marks[view] = 1;
}

int omod_draw_object(std::uint16_t draw_flags, ENT_HEADER* object) {
  if (off()) return 1;
  if (!object) return 3;
  if (draw_flags & 0x40) draw_flags |= 0x1F;
  ++draw_state.changes;
  if (draw_state.erase_mode)
    obj_erase(object);
  else
    draw_discard_display(object);
  draw_batch_begin();
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 1;
  walk.pre = &pre;
  walk.element = &element;
  walk.post = &post;
  g_draw_flags = draw_flags;
  const std::size_t outer = g_open.size();
  int r = omod_walk_object(object, &walk);
  // A walk that stopped half-way leaves records open: close them.
  while (g_open.size() > outer) end_records();
  // Every list ends readably after each object.
  for (VIEW_REC& v : views_state.view_array)
    if (v.flags & VIEW_DRAWN) displist_put_end(&v.display_list);
  if (displist_state.displist5_mode && displist_state.displist5_target)
    displist_put_end(displist_state.displist5_target);
  draw_batch_end();
  return draw_state.cancelled ? 2 : r;
}

std::uint16_t draw_current_flags() { return g_draw_flags; }

void obj_report_mesh_errors() {
  if (draw_state.offscreen || displist_state.displist5_mode == 0) return;
  const FSM_ERRORS e = fsm_errors_get();
  if (e.bad_length + e.bad_index + e.bad_plane + e.bad_tri == 0) return;
  if (app_state.diag_mode) {
    const std::pair<const char*, std::uint32_t> counts[] = {
        {"BAD LENGTH: ", e.bad_length}, {"BAD INDEX: ", e.bad_index}, {"BAD PLANE: ", e.bad_plane},
        {"BAD TRI: ", e.bad_tri}};
    for (const auto& [label, n] : counts) {
      if (!n) continue;
      char line[64];
      std::snprintf(line, sizeof line, "%s%u", label, n);
      msg_show(13001, line, 0);
    }
  }
  msg_show(MSG_DRAW_MESH_ERRORS, txt_load(TXT_DRAW_BAD_OBJECTS), 0);
}

int obj_redraw(ENT_HEADER* object, int erase_mode) {
  if (draw_state.suppressed) return 1;
  draw_state.erase_mode = erase_mode;
  draw_state.cancelled = 0;
  draw_state.write_failed = 0;
  fsm_errors_clear();
  view_redraw_begin();
  const int r = omod_draw_object(draw_seams.edge_kinds ? draw_seams.edge_kinds() : 0x1F, object);
  fsm_tess_delete();
  if (draw_state.write_failed || (r != 1 && r != 2 && r != 3)) {
    view_redraw_end();
    msg_show(MSG_DRAW_FAILED, nullptr, 0);
    return 0;
  }
  if (erase_mode == 0) view_render_one(object, 0);
  obj_report_mesh_errors();
  view_redraw_end();
  return 1;
}

int obj_redraw_changed(ENT_HEADER* object) {
  if (draw_state.suppressed) return 1;
  view_redraw_begin();
  obj_erase(object);
  const int r = obj_redraw(object, 0);
  view_redraw_end();
  return r;
}

int obj_redraw_render_only(ENT_HEADER* object) {
  std::uint8_t saved[VIEW_COUNT];
  for (int i = 0; i < VIEW_COUNT; ++i) {
    saved[i] = views_state.view_array[i].flags;
    views_state.view_array[i].flags &= static_cast<std::uint8_t>(~(VIEW_DRAWN | VIEW_OPEN));
  }
  const int r = obj_redraw_changed(object);
  for (int i = 0; i < VIEW_COUNT; ++i) views_state.view_array[i].flags = saved[i];
  return r;
}

int obj_list_redraw(ENT_LIST* list, int slot, ENT_HEADER* first, int render) {
  if (draw_state.suppressed && !(draw_state.offscreen && !draw_state.quiet)) return 1;
  const auto next = [&](ENT_HEADER* e) { return list ? e->links[slot].next : nullptr; };
  if (!draw_state.quiet && draw_seams.progress_begin) {
    std::int32_t count = 0;
    for (ENT_HEADER* e = first; e; e = next(e)) ++count;
    draw_seams.progress_begin(txt_load(TXT_DRAW_PROGRESS), count);
  }
  draw_state.erase_mode = 0;
  draw_state.cancelled = 0;
  draw_state.write_failed = 0;
  draw_batch_begin();
  int first_bad = 1;
  bool handed_over = false;
  const std::uint16_t kinds = draw_seams.edge_kinds ? draw_seams.edge_kinds() : 0x1F;
  for (ENT_HEADER* e = first; e; e = next(e)) {
    if (handed_over) {
      if (draw_seams.plain_redraw) draw_seams.plain_redraw(e);
      continue;
    }
    const int r = omod_draw_object(kinds, e);
    if (r == 1 || r == 3) continue;
    first_bad = r;
    if (r == 2 && draw_state.quiet) break;
    // The rest are drawn plainly by the views, this object among them.
    handed_over = true;
    if (draw_seams.plain_redraw) draw_seams.plain_redraw(e);
  }
  fsm_tess_delete();
  draw_batch_end();
  if (!draw_state.quiet && draw_seams.progress_end) draw_seams.progress_end();
  if (draw_state.write_failed || (first_bad != 1 && first_bad != 2 && first_bad != 3)) {
    msg_show(MSG_DRAW_FAILED, nullptr, 0);
    return 0;
  }
  if (first_bad == 2 && draw_state.quiet) return 0;
  if (render) view_render_objects(list, slot, first, 0);
  obj_report_mesh_errors();
  return 1;
}

int obj_list_redraw0(ENT_LIST* list, ENT_HEADER* first, int render) { return obj_list_redraw(list, 0, first, render); }

int view_render_objects(ENT_LIST* list, int slot, ENT_HEADER* first, int skip_excluded) {
  if (draw_state.suppressed) return 0;
  view_redraw_begin();
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC& v = views_state.view_array[i];
    if (!shaded(v) || draw_state.marks[i] || (skip_excluded && (v.flags & VIEW_GL_MODE1))) continue;
    // Drawing over what is shown needs the picture kept or still pending.
    if (!(v.render_flags & (VIEW_RENDER_PENDING | VIEW_RENDER_SAVED)) || view_render_scene(i, 0)) {
      draw_state.marks[i] = 1;
      continue;
    }
    const int keep = views_state.view_current_index;
    view_set_current(i);
    for (ENT_HEADER* e = first; e; e = list ? e->links[slot].next : nullptr)
      if (e->render_pos.chunk) render_play_object(e->render_pos);
    view_gl_finish(i);
    view_set_current(keep);
  }
  view_redraw_end();
  return 1;
}

int view_render_one(ENT_HEADER* object, int skip_excluded) {
  return view_render_objects(nullptr, 0, object, skip_excluded);
}

void obj_list_mark_override(ENT_LIST* list, int slot, ENT_HEADER* first, int set) {
  if (!draw_seams.override_active || !draw_seams.override_active()) return;
  struct Mark {
    static void tree(ENT_HEADER* e, int set) {
      if (set)
        e->flags |= 0x800u;
      else
        e->flags &= ~0x800u;
      if (ENT_LIST* members = omod_member_list(e))
        for (ENT_HEADER* m = members->first; m; m = m->links[0].next) tree(m, set);
    }
  };
  for (ENT_HEADER* e = first; e; e = list ? e->links[slot].next : nullptr) Mark::tree(e, set);
}

void draw_discard_display(ENT_HEADER* object) {
  ++draw_state.changes;
  // The object may be freed next: what keeps pointers from the lists looks again.
  ++displist_state.view_list_changes;
  BSTREAM* lists[VIEW_COUNT + 1];
  DL_POS* positions[VIEW_COUNT + 1];
  for (int i = 0; i < VIEW_COUNT; ++i) {
    lists[i] = &views_state.view_array[i].display_list;
    positions[i] = &object->view_pos[i];
  }
  lists[VIEW_COUNT] = &displist_state.displist5;
  positions[VIEW_COUNT] = &object->render_pos;
  for (int i = 0; i <= VIEW_COUNT; ++i) {
    const BSTREAM_POS at = displist_live_pos(lists[i], *positions[i]);
    *positions[i] = DL_POS{};
    if (!at.chunk) continue;
    std::uint8_t head[1 + 16];
    if (!bstream_read_at(at, sizeof head, head) || (head[0] != DL_OBJECT && head[0] != DL_NESTED_OBJECT)) continue;
    DlObject o = dl_decode_object(head + 1);
    if (o.object != object) continue;
    // Hidden records are stepped over by every replay and play.
    o.flags |= 0x100;
    dl_encode_object(o, head + 1);
    bstream_write_at(at, sizeof head, head);
    render_sorted_invalidate();
  }
}

namespace {
int g_rebuilding = 0;
}  // namespace

int draw_hidden_views() {
  int ok = 1;
  for (VIEW_REC& v : views_state.view_array)
    if ((v.flags & (VIEW_DRAWN | VIEW_HIDDEN)) == VIEW_DRAWN && (v.render_flags & VIEW_RENDER_HIDDEN_LINES) &&
        !view_draw_hidden_lines_scene(&scene_state.scene_objects, view_hidden_line_mode(), &v))
      ok = 0;
  return ok;
}

int draw_scene_rebuild() {
  const struct Busy {
    Busy() { ++g_rebuilding; }
    ~Busy() { --g_rebuilding; }
  } busy;
  // Every list is reset, as every object's positions are cleared below: a
  // list kept would hold records nothing points at.
  for (int i = 0; i < VIEW_COUNT; ++i) {
    VIEW_REC& v = views_state.view_array[i];
    displist_reset(&v.display_list);
    v.box_2d[0] = v.box_2d[1] = VIEW_BOX2D_EMPTY;
    v.box_2d[2] = v.box_2d[3] = -VIEW_BOX2D_EMPTY;
  }
  displist_reset(&displist_state.displist5);
  render_sorted_invalidate();
  lightset_clear();
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    for (DL_POS& p : e->view_pos) p = DL_POS{};
    e->render_pos = DL_POS{};
  }
  const int saved_quiet = draw_state.quiet;
  draw_state.quiet = 1;
  const int r = scene_state.scene_objects.first
                    ? obj_list_redraw0(&scene_state.scene_objects, scene_state.scene_objects.first, 0)
                    : 1;
  draw_state.quiet = saved_quiet;
  displist_close_pass();
  return draw_hidden_views() && r;
}

namespace {

// FNV-1a over the bytes of values that hold no padding.
struct Fingerprint {
  std::uint64_t h = 1469598103934665603ull;
  template <typename T>
  void add(const T& value) {
    unsigned char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  void add_point(const D_POINT& p) { add(p.x), add(p.y), add(p.z); }
};

// What the views show: the views themselves (cameras, windows and places:
// their lists must be made afresh when they change), the scene's objects,
// their drawing (an object drawn or taken off changes its lists as it goes),
// and what is only drawn over the lists (the current view's background, the
// last entered point's marker).
struct ViewsShown {
  std::uint64_t views = 0, objects = 0, drawing = 0, marks = 0;
  bool operator==(const ViewsShown&) const = default;
};

ViewsShown views_shown_now() {
  Fingerprint views, objects, drawing, marks;
  for (const ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) objects.add(e);
  drawing.add(draw_state.changes);
  marks.add(views_state.view_current_index);
  marks.add(view_coords_state.last_point_mark.entered);
  marks.add(decor_state.changes);
  marks.add_point(view_coords_state.last_point_mark.world);
  for (int i = 0; i < VIEW_COUNT; ++i) {
    const VIEW_REC& v = views_state.view_array[i];
    views.add(v.flags);
    if (!(v.flags & VIEW_OPEN)) continue;
    const VIEW_PROJ& p = v.proj;
    views.add(p.kind), views.add(p.distance), views.add(p.twist), views.add(p.half_angle);
    views.add_point(p.eye), views.add_point(p.target);
    const VP2_MAP& w = p.window;
    views.add(w.dx0), views.add(w.dy0), views.add(w.dx1), views.add(w.dy1);
    views.add(w.wx0), views.add(w.wy0), views.add(w.wx1), views.add(w.wy1);
    for (int k = 0; k < 4; ++k) views.add(views_state.view_screen_rects[i][k]);
  }
  return {views.h, objects.h, drawing.h, marks.h};
}

// Taken when first asked: what the views show at that moment is what the
// screen shows.
ViewsShown g_shown;
bool g_shown_valid = false;
bool g_redrawing = false;

}  // namespace

void view_draw_plain(int view) {
  if (view < 0 || view >= VIEW_COUNT) return;
  VIEW_REC& v = views_state.view_array[view];
  const std::int16_t* r = views_state.view_screen_rects[view];
  // The backgrounds the software picture uses: the current view's, the others'.
  const int background = view == views_state.view_current_index ? CLR_MARKER_CURRENT : CLR_MARKER_OTHER;
  pic_fill_rect_dirty(r[0], r[1], r[2], r[3], background, 1);
  // Under the scene: the grid's dots and the axes.
  grid_draw(view);
  axes_draw(view);
  displist_draw_view_projected(&v, &v.display_list);
}

int views_changed() {
  if (g_redrawing) return 0;
  // Nothing shown yet: whatever the views hold (a scene opened before the
  // window's first paint) is still to be drawn.
  if (!g_shown_valid) {
    g_shown = ViewsShown{};
    g_shown_valid = true;
    return 1;
  }
  return views_shown_now() == g_shown ? 0 : 1;
}

void views_shown_reset() { g_shown_valid = false; }

void views_shown_take() {
  g_shown = views_shown_now();
  g_shown_valid = true;
}

int views_redraw_changed() {
  // A paint that comes while something draws (a long drawing lets the queue
  // run) waits for the next one: the lists are half written.
  const bool drawing = g_rebuilding || !g_open.empty() || draw_state.depth > 0 || screen_maps.batch_depth > 0 ||
                       displist_state.replay_running;
  if (drawing || draw_state.suppressed || !views_changed()) return 0;
  g_redrawing = true;
  // The lists afresh when they no longer fit: a camera turned, or a new
  // scale that wants curves of other chords, or objects that came or went
  // without being drawn (a scene opened). Objects drawn or taken off have
  // changed the lists already, and a new marker or current view only needs
  // them replayed.
  const ViewsShown now = views_shown_now();
  if (now.views != g_shown.views || (now.objects != g_shown.objects && now.drawing == g_shown.drawing))
    draw_scene_rebuild();
  draw_batch_begin();
  for (int i = 0; i < VIEW_COUNT; ++i)
    if (views_state.view_array[i].flags & VIEW_OPEN) view_prepare_draw(i, 1);
  draw_batch_end();
  g_shown = views_shown_now();
  g_redrawing = false;
  return 1;
}
