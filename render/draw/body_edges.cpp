/*
 * Gathers a body's visible edges by running its normal piece drawing with the edge writers swapped
 * for a collector. The walk draws piece after piece, and collect_edges appends to the caller's
 * vector through g_table. The order of appending is the edge numbering, so it must not change.
 * Since g_table is global, calls cannot nest.
 */
#include "render/draw/body_edges.h"

#include "core/app/seam_override.h"
#include "geom/model/fsm_mesh.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "render/displist/displist.h"
#include "render/draw/draw_internal.h"

namespace {

std::vector<LINE_DATA>* g_table = nullptr;

int collect_edges(const FSM_MESH* m) {
  for (std::size_t i = 0; i + 1 < m->edges.size(); i += 2) {
    // Vertex 4 starts at float 12 and needs 12 to 14 to exist. A bad index fails the mesh, but
    // edges already added stay.
    const std::size_t a = 3u * m->edges[i], b = 3u * m->edges[i + 1];
    if (a + 2 >= m->positions.size() || b + 2 >= m->positions.size()) return 0;
    g_table->push_back(LINE_DATA{{m->positions[a], m->positions[a + 1], m->positions[a + 2]},
                                 {m->positions[b], m->positions[b + 1], m->positions[b + 2]}});
  }
  return 1;
}

// Each piece as the body's draw cell makes it, its edges to the table.
int piece_edges(ENT_HEADER*, OMOD_WALK* walk) {
  // Answers success, so that the walk goes on past other elements.
  if (walk->type != OT_BREP) return 1;
  FSM_CONTEXT ctx{};
  ctx.render_mode = displist_state.displist5_mode ? 2 : 0;
  ctx.draw_flags = draw_current_flags();
  ctx.matrix = walk->transform;
  ctx.closure = walk->mark;
  ctx.side_rule = 1;
  return fsm_draw_piece(&ctx) ? 1 : 0;
}

}  // namespace

int body_edge_table(ENT_HEADER* body, std::vector<LINE_DATA>* edges) {
  edges->clear();
  if (!body || body->type != OT_BREP) return 0;
  // Every edge writer of the piece drawing collects into the table meanwhile.
  const SeamOverride<decltype(model_seams.fsm_write_edges)> write(model_seams.fsm_write_edges, &collect_edges);
  const SeamOverride<decltype(model_seams.fsm_write_edges_planes)> planes(model_seams.fsm_write_edges_planes,
                                                                          &collect_edges);
  const SeamOverride<decltype(model_seams.fsm_write_mesh)> mesh(model_seams.fsm_write_mesh, &collect_edges);
  const SeamOverride<decltype(model_seams.fsm_view_edges)> view(model_seams.fsm_view_edges, &collect_edges);
  g_table = edges;
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.mode = 1;
  walk.element = &piece_edges;
  const int r = omod_walk_object(body, &walk);
  g_table = nullptr;
  // Any other walk result, a cancelled one too, becomes 0; the table may then be partly filled.
  return r == 1 ? 1 : 0;
}
