// Bodies: each piece the walk loads becomes a display mesh; its visible edges
// go to the views' lists as one segment list, its mesh to the render list in
// a boxed group whose boxes the mesh's positions widen.
#include "geom/model/fsm_mesh.h"
#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"
#include "render/displist/displist.h"
#include "render/draw/draw.h"
#include "render/draw/draw_internal.h"
#include "render/views/view_rec.h"

namespace {

D_POINT position(const FSM_MESH& m, std::uint16_t i) {
  const std::size_t at = 3u * i;
  return {m.positions[at], m.positions[at + 1], m.positions[at + 2]};
}

// The edges drawn so far of the body being drawn: an edge's segment is
// tagged with its number in the body (body_edge_table's order).
int g_body_edges = 0;

// The edges of a piece with a defect go between section marks, which the
// section drawing shows.
void views_edges(const FSM_MESH& m, bool marked) {
  const int first = g_body_edges;
  g_body_edges += static_cast<int>(m.edges.size() / 2);
  for (VIEW_REC& v : views_state.view_array) {
    if (!(v.flags & VIEW_DRAWN)) continue;
    BSTREAM* list = &v.display_list;
    int ok = !marked || displist_section(list, 0);
    ok = displist_segments_begin(list) && ok;
    for (std::size_t i = 0; ok && i + 1 < m.edges.size(); i += 2) {
      const D_POINT a = position(m, m.edges[i]), b = position(m, m.edges[i + 1]);
      float s[4];
      const int number = first + static_cast<int>(i / 2) + 1;
      const auto tag = static_cast<std::int16_t>(number < DL_TAG_NO_ELEMENT ? number : DL_TAG_NO_ELEMENT);
      if (view_project_segment_f(&v.proj, &a, &b, s, s + 2)) ok = displist_segments_add(list, tag, s, s + 2);
    }
    ok = displist_segments_end(list) && ok;
    if (marked) ok = displist_section(list, 1) && ok;
    if (!ok) draw_state.write_failed = 1;
  }
}

int draw_body_piece(ENT_HEADER*, void* context) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  if (scene_state.walk_first_piece) g_body_edges = 0;
  FSM_CONTEXT ctx{};
  // Without the render list the views take the edges alone.
  ctx.render_mode = displist_state.displist5_mode ? 2 : 0;
  ctx.draw_flags = draw_current_flags();
  ctx.matrix = walk ? walk->transform : nullptr;
  ctx.closure = walk ? walk->mark : 0;
  ctx.side_rule = 1;
  const bool boxed = displist_state.displist5_mode != 0;
  if (boxed && !displist5_box_begin()) draw_state.write_failed = 1;
  const int r = fsm_draw_piece(&ctx);
  if (boxed && !displist5_box_end()) draw_state.write_failed = 1;
  return r ? 1 : 0;
}

}  // namespace

int draw_body_write_mesh(const FSM_MESH* mesh) {
  views_edges(*mesh, false);
  if (!displist_state.displist5_mode || !displist_state.displist5_target) return 1;
  for (std::size_t i = 0; i + 2 < mesh->positions.size() && i + 2 < mesh->own_positions.size(); i += 3)
    displist5_box_widen(&mesh->positions[i], &mesh->own_positions[i]);
  return dl_mesh_from_fsm(*mesh) && displist_write_mesh(displist_state.displist5_target);
}

int draw_body_write_edges(const FSM_MESH* mesh) {
  views_edges(*mesh, false);
  return 1;
}

int draw_body_view_edges(const FSM_MESH* mesh) {
  views_edges(*mesh, mesh->error != 0 && !mesh->edges.empty());
  return 1;
}

int draw_body_cells() { return omod_set_cell(omod_ops.omod_op_draw, OT_BREP, omod_cell(&draw_body_piece)); }
