/*
 * Turns the objects of a list into flat outlines and hands them one at a time to the exporter's
 * writer. The walk calls a filter and a visit function, which find the exporter and the stop flags
 * through the walk's first user value. An element's outline is built in the shared work record,
 * solid_state.cntr_work; outline_finish then projects, checks, writes and empties it.
 * outline_state travels beside that record and goes back to 0 with it.
 */
#include "scene/export/outline_export.h"

#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"

int outline_state = 0;

namespace {

constexpr int kBreak = 13003;

// Two flags because the visit answers 0 for both endings: failed turns the result into 0, while
// stopped only ends the list loop and leaves it 1.
struct OutlineWalk {
  OUTLINE_EXPORT* exporter;
  int failed;
  int stopped;
};

// The outer loop of every face of the body piece in the work record, each
// handed on as a closed outline of its own (the piece is put back after).
int body_outlines(OMOD_WALK* walk, OUTLINE_EXPORT* x) {
  CNTR* piece = solid_state.cntr_work;
  if (!piece->faces || !piece->rings) return 1;
  CNTR* loop = cntr_new(CNTR_TYPE_WIRE, piece->nv + 1, piece->nv + 1, 0, 0, 0);
  if (!loop) return 0;
  int ok = 1;
  for (int f = 1; ok && f <= piece->nf; ++f) {
    std::vector<int> uses;
    const int ring = piece->faces[f].ring;
    // A face without a usable outer loop, or with fewer than two uses in it, is passed over and
    // does not fail the body.
    if (ring <= 0 || !cntr_loop_uses(piece, piece->rings[ring].edge, &uses) || uses.size() < 2) continue;
    cntr_reset(loop);
    for (int u : uses) {
      D_POINT p = piece->verts[cntr_use_start(piece, u)];
      if (walk->transform) mat4_xform_point(walk->transform, &p, &p);
      if (cntr_add_vertex(loop, &p) <= 0) ok = 0;
    }
    const int n = static_cast<int>(uses.size());
    // The reset lets vertex numbers start at 1 again, so the edges can be given by position; the
    // modulo closes the ring: with n = 4 they run 1-2, 2-3, 3-4, 4-1.
    for (int i = 1; ok && i <= n; ++i)
      if (cntr_add_edge(loop, i, i % n + 1) <= 0) ok = 0;
    if (!ok) break;
    outline_state = 2;
    // outline_finish overwrites and empties whatever the work record is, so it gets the loop copy;
    // the piece must survive for its remaining faces. The state is set anew for each face because
    // outline_finish clears it.
    solid_state.cntr_work = loop;
    ok = outline_finish(walk, x);
    solid_state.cntr_work = piece;
  }
  cntr_free(&loop);
  return ok;
}

int outline_filter(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* w = reinterpret_cast<const OutlineWalk*>(walk->user[0]);
  return w->exporter->node_filter ? w->exporter->node_filter(object, walk) : 1;
}

int outline_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* w = reinterpret_cast<OutlineWalk*>(walk->user[0]);
  OUTLINE_EXPORT* x = w->exporter;
  x->kind = 2;
  // A walk colour below 240 wins, so 7 stays 7; from 240 up the object's own colour is taken.
  x->colour = walk->colour < 240 ? walk->colour : object->colour;
  int r = 1;
  if (walk->type == OT_BREP) {
    x->kind = 1;
    r = solid_state.cntr_work ? body_outlines(walk, x) : 0;
  } else if (const OmodCell cell = omod_method(walk->type, omod_ops.omod_op_outline)) {
    outline_state = 0;
    r = omod_handler<OmodDrawFn>(cell)(object, x);
    if (r) r = outline_finish(walk, x);
  }
  if (!r) {
    w->failed = 1;
    return 0;
  }
  if (geo_user_break()) {
    msg_show(kBreak, nullptr, 0);
    w->stopped = 1;
    return 0;
  }
  return 1;
}

}  // namespace

// Overwrites the vertices in place, so a second call would project them twice. An edge along the
// viewing direction shrinks to a point; one edge longer than the tolerance is enough for 1.
int proj_contour_to_plane(const OUTLINE_EXPORT* exporter) {
  CNTR* r = solid_state.cntr_work;
  if (!r || r->nv <= 0) return 2;
  for (int i = 1; i <= r->nv; ++i) {
    D_POINT p;
    mat4_xform_point(&exporter->view, &r->verts[i], &p);
    r->verts[i] = {p.x, p.y, 0};
  }
  for (int e = 1; e <= r->ne; ++e) {
    const D_POINT& a = r->verts[r->edges[e].vstart];
    const D_POINT& b = r->verts[r->edges[e].vend];
    if (std::hypot(a.x - b.x, a.y - b.y) > geo_tolerance) return 1;
  }
  return 2;
}

int outline_finish(OMOD_WALK*, OUTLINE_EXPORT* exporter) {
  CNTR* r = solid_state.cntr_work;
  const int projected = proj_contour_to_plane(exporter);
  int result = 0;
  if (projected == 2) {
    result = 1;
  } else if (projected == 1) {
    // The loops cut from bodies are wire records, so they pass without cntr_check.
    const bool checked = outline_state == 1 || r->type == CNTR_TYPE_WIRE || cntr_check(r);
    if (checked) {
      if (exporter->kind == 1) outline_state = 3;
      result = exporter->writer ? exporter->writer(exporter->target, exporter->count_value, exporter->colour,
                                                   exporter->output_value)
                                : 0;
    }
  }
  // Emptied on failure too, so the next element starts with a clear record. An outline with
  // nothing to write still counts as success.
  if (r) cntr_reset(r);
  outline_state = 0;
  return result ? 1 : 0;
}

int outline_export_walk(const ENT_LIST* list, OUTLINE_EXPORT* exporter, std::int32_t count_value,
                        std::int32_t output_value) {
  exporter->count_value = count_value;
  exporter->output_value = output_value;
  OutlineWalk w{exporter, 0, 0};
  for (ENT_HEADER* e = list->first; e && !w.stopped; e = e->links[0].next) {
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.user[0] = reinterpret_cast<std::intptr_t>(&w);
    walk.pre = &outline_filter;
    walk.element = &outline_visit;
    omod_walk_object(e, &walk);
    if (w.failed) return 0;
  }
  return 1;
}
