/*
 * Writes a header record for each entity of a chain, or for one object, followed by the projected
 * edges of its body pieces, into the current view's display list. proj_scan_run starts the walk,
 * and the walk calls proj_scan_piece, which builds a PROJ_INPUT and hands it to edges_project. The
 * callback gets no run argument, so view, mode and failure flag reach it through g_scan, which is
 * set only during a scan. The end record is put even after a failed step.
 */
#include "render/views/proj_scan.h"

#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "render/displist/displist.h"
#include "render/views/view_rec.h"

namespace {

struct ScanRun {
  VIEW_REC* view;
  int mode;
  bool failed;
};
ScanRun* g_scan = nullptr;

int proj_scan_piece(ENT_HEADER*, OMOD_WALK* walk) {
  ScanRun& s = *g_scan;
  // Elements that are not bodies are passed over without counting as a failure.
  if (walk->type != OT_BREP) return 1;
  CNTR* piece = omod_walk_piece_record();
  if (!piece) return 0;
  PROJ_INPUT input;
  proj_input_from_piece(piece, walk->transform, s.mode, &input);
  if (!edges_project(&s.view->display_list, &s.view->proj, &input)) {
    // Kept in the run as well as returned, so proj_scan_run sees the failure whatever the walk
    // answers.
    s.failed = true;
    return 0;
  }
  return 1;
}

}  // namespace

void proj_input_from_piece(CNTR* piece, const MAT4* placement, int mode, PROJ_INPUT* out) {
  *out = PROJ_INPUT{};
  out->mode = mode;
  out->mask = CNTR_EDGE_SHARP;
  // Pieces kept without planes get theirs for the facing test.
  if (piece->type == CNTR_TYPE_NO_PLANES && piece->planes) piece->type = CNTR_TYPE_FULL;
  const bool faces = piece->type == CNTR_TYPE_FULL && piece->sides && piece->planes;
  if (faces) {
    for (int f = 1; f <= piece->nf; ++f) cntr_face_plane(piece, f);
    // Edges the body was stored without classes get theirs, as its drawing classes them.
    cntr_edge_classify_unset(piece, static_cast<float>(solid_state.geo_smooth_angle));
  }
  // The piece's tables count from 1 and the output vectors from 0, so vertex v lands at index v -
  // 1.
  for (int v = 1; v <= piece->nv; ++v) {
    D_POINT p = piece->verts[v];
    if (placement) mat4_xform_point(placement, &p, &p);
    out->vertices.push_back(p);
  }
  for (int side = 0; side < 2; ++side) {
    out->normals[side].resize(static_cast<std::size_t>(piece->ne));
    out->has_face[side].resize(static_cast<std::size_t>(piece->ne));
  }
  for (int e = 1; e <= piece->ne; ++e) {
    const CNTR_EDGE& edge = piece->edges[e];
    out->edges.push_back({edge.vstart, edge.vend, edge.flags});
    if (!faces) continue;
    const int face[2] = {piece->sides[e].face_a, piece->sides[e].face_b};
    for (int side = 0; side < 2; ++side) {
      // A number outside 1..nf means no face on this side, and its has_face entry stays 0.
      if (face[side] < 1 || face[side] > piece->nf) continue;
      const CNTR_PLANE& pl = piece->planes[face[side]];
      D_POINT n = {pl.a, pl.b, pl.c};
      if (placement) mat4_xform_vector(placement, &n, &n);
      const std::size_t i = static_cast<std::size_t>(e - 1);
      out->normals[side][i] = n;
      out->has_face[side][i] = 1;
    }
  }
}

int proj_scan_run(ENT_LIST* list, int mode, ENT_HEADER* object, int flag) {
  (void)flag;
  VIEW_REC* view = views_state.view_current;
  // A second scan started during the first would overwrite g_scan, so it is turned away.
  if (!view || g_scan) return 0;
  ScanRun run{view, mode, false};
  g_scan = &run;
  int result = 1;
  // An object given alone ends the loop after one pass, even if it has a next link.
  for (ENT_HEADER* e = list ? list->first : object; e && result; e = list ? e->links[0].next : nullptr) {
    std::uint8_t head[16];
    dl_encode_object({e, e->type, omod_walk_top_colour(e), e->line_width, 0}, head);
    if (!dl_put_record(&view->display_list, DL_OBJECT, head)) result = 0;
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.mode = 1;
    walk.element = &proj_scan_piece;
    const int r = omod_walk_object(e, &walk);
    if (run.failed || r == 0) result = 0;
  }
  g_scan = nullptr;
  if (!displist_put_end(&view->display_list)) result = 0;
  return result;
}
