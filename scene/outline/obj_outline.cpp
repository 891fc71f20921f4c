// The outline operation of every object type and the filling and handing
// over of the current contour record.
#include "scene/outline/obj_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "core/msg/kerr.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_path.h"
#include "geom/curves/curve_eval.h"
#include "geom/curves/curves_state.h"
#include "geom/curves/dash/dash_walk.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_light.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/regions.h"
#include "geom/solid/cntr.h"
#include "geom/solid/solid_state.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_dash.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_types.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"
#include "scene/frameobj/frame_items.h"

// The builders hand over to the consumer stored here, so it has to be set before any of them runs.
// objtype_contour_op and outline_light_symbol put back the consumer they found, which lets one
// outline run inside another.
OUTLINE_STATE obj_outline_state;
OUTLINE_SEAMS outline_seams;

namespace {

// Held in the record's signed 16-bit id this reads -32767. A hand-over within the object adds one,
// so the second part carries -32766, while pieces of bodies carry 0.
constexpr std::uint16_t kOutlinePartStart = 0x8001;
constexpr std::uint8_t kOutlineNoLineType = 255;
// Set when the consumer refused within the object being outlined: drawings
// that answer 0 for "nothing to draw" as well are told apart by it.
bool g_outline_refused = false;

}  // namespace

CNTR* cntr_current() { return solid_state.cntr_work; }

// Only the type and the counts change. The id survives, which is what lets outline_add_point count
// parts across a reset.
void cntr_reset_current() {
  CNTR* r = cntr_current();
  if (!r) return;
  r->type = CNTR_TYPE_WIRE;
  r->nv = r->ne = r->nf = r->nr = 0;
  r->vtop = r->cap_v;
}

// The index is raised before the store, so slot 0 stays unused and the newest vertex sits at index
// nv. With room for 250 the 250th point still gets index 250; the next one gets 0.
int cntr_cur_add_vertex(const D_POINT* p) {
  CNTR* r = cntr_current();
  if (!r || r->nv >= std::min<int>(r->cap_v, OUTLINE_MAX_VERTICES)) return 0;
  r->verts[++r->nv] = *p;
  return r->nv;
}

// Nothing is handed over when the edges run out: the 0 ends the build. Line work adds at most one
// edge per vertex, so the vertices run out first unless the record has less room for edges than
// for vertices.
int cntr_cur_add_edge(int from, int to) {
  CNTR* r = cntr_current();
  if (!r || r->ne >= std::min<int>(r->cap_e, OUTLINE_MAX_EDGES)) return 0;
  r->edges[++r->ne] = CNTR_EDGE{static_cast<std::int16_t>(from), static_cast<std::int16_t>(to), 0xFFFF};
  return r->ne;
}

// Tries the plain append first and turns to the consumer only when that fails. Example: with 250
// vertices held, the record goes out, the 250th vertex comes back as vertex 1 and p becomes vertex
// 2, so the caller's edge from v - 1 to v still joins the right points.
int outline_add_point(const D_POINT* p, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer consumer) {
  if (const int i = cntr_cur_add_vertex(p)) return i;
  CNTR* r = cntr_current();
  // An append that fails on an empty record means there is no room at all, and handing over would
  // not help.
  if (!r || r->nv == 0 || !consumer) return 0;
  // Copied by value because the consumer empties the record and may reuse its vertex slots.
  const D_POINT last = r->verts[r->nv];
  if (!consumer(walk, attributes)) {
    // Text and dimension drawings do not pass the refusal back to their entry, so it is also noted
    // here for outline_run_entry.
    g_outline_refused = true;
    return 0;
  }
  // A consumer that left something behind must not make the record overflow.
  cntr_reset_current();
  r->id = static_cast<std::int16_t>(r->id + 1);
  obj_outline_state.first_part = 0;
  if (!cntr_cur_add_vertex(&last)) return 0;
  return cntr_cur_add_vertex(p);
}

namespace {

// The edge into vertex b from the one before it.
int outline_edge_to(int b, std::int16_t* attributes) {
  // Edges are numbered from 1, which leaves element 0 free for the current attribute. The bound
  // matters at edge 400, which would fall just past the 400 entries.
  const int e = cntr_cur_add_edge(b - 1, b);
  if (e && attributes && e < OUTLINE_ATTRIBUTES) attributes[e] = attributes[0];
  return e;
}

}  // namespace

int outline_add_segment(const D_POINT* p, const D_POINT* q, OMOD_WALK* walk, std::int16_t* attributes,
                        OutlineConsumer consumer) {
  // The index of p is not needed. If q forces a hand-over, p is the last vertex held and returns
  // as vertex 1, with q as vertex 2; otherwise q directly follows p. Either way the edge runs from
  // b - 1 to b.
  if (!outline_add_point(p, walk, attributes, consumer)) return 0;
  const int b = outline_add_point(q, walk, attributes, consumer);
  return b && outline_edge_to(b, attributes) ? 1 : 0;
}

int outline_segment_cb(const D_POINT* p, const D_POINT* q, void* context) {
  auto* c = static_cast<OUTLINE_SEGMENTS*>(context);
  return outline_add_segment(p, q, c->walk, c->attributes, c->consumer);
}

int outline_segment_tr_cb(const D_POINT* p, const D_POINT* q, void* context) {
  auto* c = static_cast<OUTLINE_SEGMENTS*>(context);
  // Starting from copies means the points go in unchanged when the walk has no transform, and the
  // caller's points are not touched.
  D_POINT a = *p, b = *q;
  if (c->walk && c->walk->transform) {
    mat4_xform_point(c->walk->transform, p, &a);
    mat4_xform_point(c->walk->transform, q, &b);
  }
  return outline_add_segment(&a, &b, c->walk, c->attributes, c->consumer);
}

namespace {

// The points of a sampled piece of line work and how its dashes run.
int outline_add_points(const std::vector<D_POINT>& points, bool closed, OMOD_WALK* walk, std::int16_t* attributes) {
  // The consumer is taken from obj_outline_state, not from an argument, so both have to agree
  // where a caller passes one along.
  const OutlineConsumer consumer = obj_outline_state.consumer;
  // No points is a finished piece of work, not a failure; the code below relies on points[0]
  // existing.
  if (points.empty()) return 1;
  DASH_WALKER dash;
  bool dashed = false;
  if (walk->line_type != kOutlineNoLineType) {
    // The pattern is fitted to the whole run, so the full length is summed before the first dash
    // is asked for.
    double length = 0;
    for (std::size_t i = 1; i < points.size(); ++i) length += vec3_distance(&points[i - 1], &points[i]);
    // A width of 0 would scale the pattern to nothing, so it counts as 1.
    const double scale = walk->width != 0 ? walk->width : 1.0;
    // Any answer but 1 leaves dashed false, and the run is drawn as a solid chain instead.
    dashed = dash_fit_linetype(&dash, walk->line_type, scale, closed ? 1 : 0, length) == 1;
  }
  if (dashed) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      D_POINT a = points[i - 1], b = points[i];
      // The call takes the ends of the whole span and gives a dash back in the same two variables.
      // Both must be set to the span again before the next call, or the following dash would be
      // measured from the previous one.
      while (dash_next_piece(&dash, &a, &b)) {
        if (!outline_add_segment(&a, &b, walk, attributes, consumer)) return 0;
        a = points[i - 1];
        b = points[i];
      }
    }
    return 1;
  }
  // Solid line work shares its vertices: n points give n vertices and n - 1 edges, where dashes
  // take two vertices apiece.
  if (!outline_add_point(&points[0], walk, attributes, consumer)) return 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const int v = outline_add_point(&points[i], walk, attributes, consumer);
    if (!v || !outline_edge_to(v, attributes)) return 0;
  }
  return 1;
}

int outline_arc_points(const CIRCLE_DATA* data, bool arc, std::vector<D_POINT>* out) {
  ARC_EVAL eval;
  const int n = arc_local_matrix(&eval, data, arc ? 1 : 0, curves_state.curve_sample_step);
  // Has to come before the loop, which divides by n.
  if (n <= 0) return 0;
  out->resize(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) arc_point_at(&eval, static_cast<double>(i) / n, &(*out)[static_cast<std::size_t>(i)]);
  return 1;
}

// A hand-over within an object: the record goes on empty as its next part.
int outline_hand_over(OMOD_WALK* walk, CNTR* r) {
  // Unlike outline_add_point this carries no vertex into the next part, so it fits between
  // finished groups of lines, not in the middle of a chain.
  if (!obj_outline_state.consumer(walk, nullptr)) {
    g_outline_refused = true;
    return 0;
  }
  cntr_reset_current();
  obj_outline_state.first_part = 0;
  r->id = static_cast<std::int16_t>(r->id + 1);
  return 1;
}

// The entry pattern: an empty record, first part, the part counter, the
// build, then the final hand-over.
template <typename Build>
int outline_run_entry(OMOD_WALK* walk, std::int16_t* attributes, Build build) {
  // All entries with a build step go through here. A failed build returns without a final
  // hand-over, so a consumer cannot count on seeing last_part after a refusal.
  CNTR* r = cntr_current();
  if (!r || !obj_outline_state.consumer) return 0;
  cntr_reset_current();
  // An object that fits one record is handed over once with both flags set. One that needs two
  // records gives first 1, last 0 and then first 0, last 1.
  obj_outline_state.first_part = 1;
  obj_outline_state.last_part = 0;
  r->id = static_cast<std::int16_t>(kOutlinePartStart);
  g_outline_refused = false;
  // Both tests are needed: the text and dimension builds answer 1 even when the consumer refused,
  // and only the flag shows it.
  if (!build() || g_outline_refused) return 0;
  obj_outline_state.last_part = 1;
  // Made even when the record is empty, so a text that draws nothing still reaches the consumer as
  // one last part.
  return obj_outline_state.consumer(walk, attributes);
}

}  // namespace

int outline_line_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer) {
  LINE_DATA l;
  std::memcpy(&l, data, sizeof l);
  return outline_add_points({l.start, l.end}, false, walk, attributes);
}

int outline_circle_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer) {
  CIRCLE_DATA c;
  std::memcpy(&c, data, sizeof c);
  std::vector<D_POINT> points;
  // Closed only affects how the dashes are fitted; the closing point is already among the samples.
  return outline_arc_points(&c, false, &points) && outline_add_points(points, true, walk, attributes);
}

int outline_arc_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer) {
  ARC_DATA a;
  std::memcpy(&a, data, sizeof a);
  std::vector<D_POINT> points;
  return outline_arc_points(&a, true, &points) && outline_add_points(points, false, walk, attributes);
}

int outline_spline_geometry(const void* data, OMOD_WALK* walk, std::int16_t* attributes, OutlineConsumer) {
  SPLINE s;
  if (!spline_from_object_data(static_cast<const SPLINE_DATA*>(data), &s)) return 0;
  // The walk's start fills this first slot and the loop appends the rest, so the start point is
  // not lost.
  std::vector<D_POINT> points(1);
  int ok = spline_walk_all(&s, curves_state.curve_sample_step, 0, &points[0]);
  D_POINT p;
  int span_end = 0;
  while (ok && spline_walk_next(&s, &p, &span_end)) points.push_back(p);
  // Freed before the points are handed over, and on a failed walk as well; the points are copies
  // and do not need the spline any more.
  spline_free(&s);
  return ok && outline_add_points(points, false, walk, attributes);
}

int outline_element(std::int32_t kind, const void* data, OMOD_WALK* walk, std::int16_t* attributes,
                    OutlineConsumer consumer) {
  switch (kind) {
    case OT_LINE: return outline_line_geometry(data, walk, attributes, consumer);
    case OT_CIRCLE: return outline_circle_geometry(data, walk, attributes, consumer);
    case OT_ARC: return outline_arc_geometry(data, walk, attributes, consumer);
    default: err_report_read_failure(10); return 0;
  }
}

// The consumer is not called at all. The answer 1 lets a walk go on past a type that has no
// outline of its own.
int outline_default(ENT_HEADER*, OMOD_WALK*) {
  if (CNTR* r = cntr_current()) {
    r->type = CNTR_TYPE_FULL;
    r->nf = 0;
  }
  return 1;
}

// Goes round outline_run_entry: the consumer gets one empty record that is first and last part at
// once. The outline row uses this entry for lights too.
int outline_point(ENT_HEADER*, OMOD_WALK* walk) {
  if (!cntr_current() || !obj_outline_state.consumer) return 0;
  cntr_reset_current();
  obj_outline_state.first_part = obj_outline_state.last_part = 1;
  return obj_outline_state.consumer(walk, nullptr);
}

int outline_line(ENT_HEADER* object, OMOD_WALK* walk) {
  return outline_run_entry(walk, nullptr, [&] { return outline_line_geometry(ent_data(object), walk, nullptr, nullptr); });
}
int outline_circle(ENT_HEADER* object, OMOD_WALK* walk) {
  return outline_run_entry(walk, nullptr, [&] { return outline_circle_geometry(ent_data(object), walk, nullptr, nullptr); });
}
int outline_arc(ENT_HEADER* object, OMOD_WALK* walk) {
  return outline_run_entry(walk, nullptr, [&] { return outline_arc_geometry(ent_data(object), walk, nullptr, nullptr); });
}
int outline_spline(ENT_HEADER* object, OMOD_WALK* walk) {
  return outline_run_entry(walk, nullptr, [&] { return outline_spline_geometry(ent_data(object), walk, nullptr, nullptr); });
}

int outline_text(ENT_HEADER* object, OMOD_WALK* walk) {
  TEXT_REC t;
  std::memcpy(&t, ent_data(object), sizeof t);
  OUTLINE_SEGMENTS s{walk, nullptr, obj_outline_state.consumer};
  // A text without a font or text block outlines as nothing.
  return outline_run_entry(walk, nullptr, [&] {
    // The drawing's own answer is dropped because 0 can also mean there was nothing to draw; a
    // refusal is found through g_outline_refused.
    draft_draw_text_object(&t, &outline_segment_cb, &s);
    return 1;
  });
}

int outline_dim(ENT_HEADER* object, OMOD_WALK* walk) {
  OUTLINE_SEGMENTS s{walk, nullptr, obj_outline_state.consumer};
  return outline_run_entry(walk, nullptr, [&] {
    dim_walk_segments(object, &outline_segment_cb, &s);
    return 1;
  });
}

// The record is not emptied here, as it already holds the piece the body walk loaded. Faces decide
// the type: a piece without any goes out as a wire.
int outline_body(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = cntr_current();
  if (!r || !obj_outline_state.consumer) return 0;
  r->id = 0;
  r->type = r->nf > 0 ? CNTR_TYPE_FULL : CNTR_TYPE_WIRE;
  return obj_outline_state.consumer(walk, nullptr);
}

namespace {

// The points of one contour of a PolyLine, in its plane, with their marks.
int outline_contour_points(const CONTOUR* c, std::int32_t loop, std::vector<D_POINT>* points,
                           std::vector<std::int16_t>* marks) {
  // The chain is freed on both ways out, also when collecting failed part way.
  BARR chain{};
  if (!path_collect_segments(c, loop, &chain, 1)) {
    barr_free(&chain);
    return 0;
  }
  for (std::int32_t i = 0; i < chain.count; ++i) {
    CHAIN_PT q;
    std::memcpy(&q, barr_at(&chain, i), sizeof q);
    points->push_back(q.p);
    // The low four bits of the mark are dropped, so 0x35 gives 3. Marks and points are appended
    // together, which keeps marks[i] the mark of points[i].
    if (marks) marks->push_back(static_cast<std::int16_t>(q.mark >> 4));
  }
  barr_free(&chain);
  return 1;
}

bool g_region_refused = false;

// A face piece of the region's body goes to the consumer as a body piece does.
int outline_region_piece(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = cntr_current();
  // Other nodes of the temporary tree are passed over with 1, so the walk goes on to the bodies.
  if (walk->type != OT_BREP || !r) return 1;
  r->id = 0;
  r->type = r->nf > 0 ? CNTR_TYPE_FULL : CNTR_TYPE_WIRE;
  const int answer = obj_outline_state.consumer(walk, nullptr);
  obj_outline_state.first_part = 0;
  // The walk's result alone may not tell a refusal from other endings, so outline_region reads
  // this flag too.
  if (!answer) g_region_refused = true;
  return answer;
}

// A region PolyLine as the faces of a temporary body made from its contours,
// walked piece by piece. 1 to go on with its edges, 0 when the consumer
// refused or a contour could not be read; a region that gives no body (no
// closed loop with an area) has only its edges.
int outline_region(const CONTOUR* c, OMOD_WALK* walk) {
  REGION_CHAINS chains;
  for (std::int32_t loop = 0; loop < c->contour_count; ++loop) {
    std::vector<D_POINT> points;
    if (!outline_contour_points(c, loop, &points, nullptr)) return 0;
    // A single point cannot bound anything and is left out of the chains; the contour still gets
    // its edges later.
    if (points.size() >= 2) chains.push_back(std::move(points));
  }
  ENT_HEADER* body = nullptr;
  if (chains.empty() || !regions_from_chains(&chains, &body) || !body) return 1;
  // Works on a copy so that the temporary body is walked with the same transform, but without the
  // caller's callbacks, and the caller's walk stays as it was.
  OMOD_WALK sub = *walk;
  sub.pre = sub.post = nullptr;
  sub.row = nullptr;
  sub.element = &outline_region_piece;
  obj_outline_state.first_part = 1;
  // Stays 0 through the faces, since the edge pass in outline_polyline makes the final hand-over.
  obj_outline_state.last_part = 0;
  g_region_refused = false;
  const int walked = omod_walk_object(body, &sub);
  // Destroyed before the answer is looked at, so a refusal does not leave the temporary body
  // behind.
  obj_destroy(body, nullptr);
  // The walk may leave its last piece in the record, which must not mix with the edges that
  // follow.
  cntr_reset_current();
  return g_region_refused || walked == 0 ? 0 : 1;
}

}  // namespace

int outline_polyline(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto* c = ent_data_as<CONTOUR>(object);
  // Faces come first and a refusal there stops the object before any edge goes out.
  if ((c->flags & CNT_REGION) && !outline_region(c, walk)) return 0;
  std::int16_t attributes[OUTLINE_ATTRIBUTES];
  std::fill(std::begin(attributes), std::end(attributes), std::int16_t{-1});
  const std::uint8_t line_type = walk->line_type;
  // A line type on the object wins over the walk's; 255 on the object keeps the walk's. The walk's
  // value is put back after the run, whatever its result.
  if (object->line_type != kOutlineNoLineType) walk->line_type = object->line_type;
  const int r = outline_run_entry(walk, attributes, [&] {
    for (std::int32_t loop = 0; loop < c->contour_count; ++loop) {
      std::vector<D_POINT> points;
      std::vector<std::int16_t> marks;
      if (!outline_contour_points(c, loop, &points, &marks)) return 0;
      const bool closed = (c->flags & 0x21) != 0;
      if (walk->line_type != kOutlineNoLineType) {
        // attributes[0] is not set on this path, so the edges of a patterned contour carry -1.
        if (!outline_add_points(points, closed, walk, attributes)) return 0;
        continue;
      }
      // Solid: each edge takes the attribute of the point it ends at.
      if (points.empty()) continue;
      // The contour's first point goes in without an edge, which keeps separate contours from
      // being joined although they share a record.
      if (!outline_add_point(&points[0], walk, attributes, obj_outline_state.consumer)) return 0;
      for (std::size_t i = 1; i < points.size(); ++i) {
        // Set before the point is added. If that forces a hand-over, the edges going out keep
        // their own entries, since only element 0 has changed. Marks 5, 7, 9 give two edges with 7
        // and 9; the first mark goes unused.
        attributes[0] = marks[i];
        const int v = outline_add_point(&points[i], walk, attributes, obj_outline_state.consumer);
        if (!v || !outline_edge_to(v, attributes)) return 0;
      }
    }
    return 1;
  });
  walk->line_type = line_type;
  return r;
}

int outline_note(ENT_HEADER* object, OMOD_WALK* walk) {
  NOTE_REC n;
  std::memcpy(&n, ent_data(object), sizeof n);
  OUTLINE_SEGMENTS s{walk, nullptr, obj_outline_state.consumer};
  CNTR* r = cntr_current();
  const MAT4 placement = n.placement;
  DRAFT_BOX box;
  return outline_run_entry(walk, nullptr, [&] {
    // The text in its own frame, which the walk's transform places.
    const TEXT_STYLE style = n.style;
    draft_draw_text_blocks(n.font, n.text, &style, nullptr, &outline_segment_cb, &s);
    // Checked at once, so a refusal during the text stops the leader from being handed over as
    // well.
    if (g_outline_refused) return 0;
    // The leader: its model points taken back into the note's frame.
    MAT4 back;
    // A placement without an inverse costs the note its leader and arrow, but the text and its box
    // still go out.
    if (mat4_invert(&placement, &back)) {
      D_POINT a, b;
      const D_POINT p0 = n.points[0], p1 = n.points[1];
      mat4_xform_point(&back, &p0, &a);
      mat4_xform_point(&back, &p1, &b);
      if (!outline_add_segment(&a, &b, walk, nullptr, obj_outline_state.consumer)) return 0;
      // Text and leader leave as one part, so the arrow starts in an empty record of its own.
      if (!outline_hand_over(walk, r)) return 0;
      // The arrow at the anchor, along the leader, sized with the text.
      const int kind = outline_seams.note_arrow_kind ? outline_seams.note_arrow_kind(object) : -1;
      std::vector<std::uint8_t> arrow(kind >= 0 ? DRAFT_WORK_SIZE : 0);
      std::int32_t length = 0;
      if (kind >= 0 && draft_get_item(DRAFT_LIST_ARROWS, kind, arrow.data(), &length) && length > 0) {
        // Taken in the note's frame from the anchor a towards b: a at (0, 0) and b at (3, 3) give
        // a quarter of pi.
        const double angle = std::atan2(b.y - a.y, b.x - a.x);
        draft_draw_arrowhead_sized(n.size * outline_text_scale(), 0, 0, angle, &a, 0, arrow.data(), length,
                                   &outline_segment_cb, &s);
        if (g_outline_refused) return 0;
        // An arrow that drew no edges causes no empty part.
        if (r->ne > 0 && !outline_hand_over(walk, r)) return 0;
      }
    }
    // The text box as one face, a little below the text.
    draft_draw_text_blocks(n.font, n.text, &style, nullptr, &draft_box_segment, &box);
    if (!box.drawn) return 1;
    const D_POINT lo{box.lo.x, box.lo.y, box.lo.z - 0.1}, hi{box.hi.x, box.hi.y, box.hi.z - 0.1};
    const D_POINT corners[4] = {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}};
    // A face cannot be split between two records, so room for all four corners is made beforehand
    // instead of leaving it to outline_add_point.
    if (r->nv + 4 > std::min<int>(r->cap_v, OUTLINE_MAX_VERTICES) || !r->sides || !r->faces || !r->rings ||
        r->cap_f < 1 || r->cap_r < 1) {
      if (!obj_outline_state.consumer(walk, nullptr)) return 0;
      cntr_reset_current();
    }
    // Asked again because emptying gives back vertices but not missing face arrays. Such a record
    // goes without the box, and the note still counts as done.
    if (!r->sides || !r->faces || !r->rings || r->cap_f < 1 || r->cap_r < 1) return 1;
    int v[4], e[4];
    for (int k = 0; k < 4; ++k) v[k] = cntr_cur_add_vertex(&corners[k]);
    // The modulo closes the rectangle: in an empty record the edges are 1-2, 2-3, 3-4 and 4-1.
    for (int k = 0; k < 4; ++k) e[k] = cntr_cur_add_edge(v[k], v[(k + 1) % 4]);
    r->type = CNTR_TYPE_FULL;
    r->nf = 1;
    r->nr = 1;
    r->faces[1] = CNTR_FACE{1, 0, 0};
    r->rings[1] = CNTR_RING{static_cast<std::int16_t>(e[0]), 0};
    // The ring names e[0] as its start and each edge names the next, with e[3] leading back to
    // e[0].
    for (int k = 0; k < 4; ++k)
      r->sides[e[k]] = CNTR_SIDES{1, static_cast<std::int16_t>(e[(k + 1) % 4]), 0, 0};
    return 1;
  });
}

int outline_frame(ENT_HEADER* object, OMOD_WALK* walk) {
  std::vector<std::int16_t> attributes(OUTLINE_ATTRIBUTES, -1);
  const std::uint8_t line_type = walk->line_type;
  const float width = walk->width;
  const std::uint8_t extra = walk->extra;
  FRAME_ITEM item;
  const int r = outline_run_entry(walk, attributes.data(), [&] {
    // Items are read in sequence from a stream, so the loop has to take them in order and the item
    // number is simply counted along.
    stream_begin_items(ent_data_as<FRAME_DATA>(object));
    for (std::int16_t number = 0; stream_read_item(&item); ++number) {
      // Edges carry the number of the item they came from, counted from 0, so a consumer can tell
      // items apart within one record.
      attributes[0] = number;
      // The geometry builders read line type and width from the walk, so they are set before the
      // item is outlined.
      walk->line_type = item.line_type;
      walk->width = item.width;
      walk->extra = item.attribute;
      if (!outline_element(item.type, item.data, walk, attributes.data(), obj_outline_state.consumer)) return 0;
    }
    return 1;
  });
  // Put back after the final hand-over, which therefore still sees the values of the last item
  // read.
  walk->line_type = line_type;
  walk->width = width;
  walk->extra = extra;
  return r;
}

int outline_light_symbol(const LIGHT_DATA* light, OMOD_WALK* walk, OutlineConsumer consumer) {
  if (!light || !walk) return 0;
  // With a consumer given, the function holds the record, swaps the consumer in and calls itself
  // without one. The inner call then finds the state it expects, and both are undone afterwards.
  if (consumer) {
    if (!cntr_work_acquire()) return 0;
    const OutlineConsumer saved = obj_outline_state.consumer;
    obj_outline_state.consumer = consumer;
    const int r = outline_light_symbol(light, walk, nullptr);
    obj_outline_state.consumer = saved;
    cntr_work_release();
    return r;
  }
  OUTLINE_SEGMENTS s{walk, nullptr, obj_outline_state.consumer};
  return outline_run_entry(walk, nullptr, [&] {
    // Without a symbol routine the build adds nothing, and the consumer gets an empty record.
    if (outline_seams.light_symbol) outline_seams.light_symbol(light, &outline_segment_cb, &s);
    return 1;
  });
}

double outline_text_scale() {
  const double f = drafting_state.draft_settings ? drafting_state.draft_settings->size_factor : 1.0;
  return f > 1e-6 ? f : 1.0;
}

int objtype_bind_contour_ops() {
  obj_outline_state.row = omod_ops.omod_op_outline;
  return 1;
}

int objtype_contour_op(ENT_HEADER* object, OMOD_WALK* walk, OutlineConsumer consumer) {
  // Binds on first use; the row starts at -1 and holds the outline row from then on.
  if (obj_outline_state.row < 0) objtype_bind_contour_ops();
  // The entry is chosen by the walk's type, not the object's header, so the walk has to be on this
  // object already.
  const auto entry = omod_handler<OmodWalkFn>(omod_method(walk->type, obj_outline_state.row));
  if (!entry) return 1;
  // Taken after the lookup, so a type without an entry needs no record. It is released below
  // whatever the entry answers.
  if (!cntr_work_acquire()) return 0;
  const OutlineConsumer saved = obj_outline_state.consumer;
  obj_outline_state.consumer = consumer;
  const int r = entry(object, walk);
  obj_outline_state.consumer = saved;
  cntr_work_release();
  return r;
}

namespace {

int outline_provide_cells() {
  const int row = omod_ops.omod_op_outline;
  struct Cell {
    int type;
    OmodWalkFn fn;
  };
  const Cell cells[] = {
      {OT_TEXT, &outline_text},     {OT_POINT, &outline_point},   {OT_LINE, &outline_line},
      {OT_CIRCLE, &outline_circle}, {OT_ARC, &outline_arc},       {OT_BREP, &outline_body},
      {OT_DIM, &outline_dim},       {OT_SPLINE, &outline_spline}, {OT_FRAME, &outline_frame},
      {OT_POLYLINE, &outline_polyline}, {OT_LIGHT, &outline_point}, {OT_NOTE, &outline_note},
  };
  // The default goes into the whole row first and the real entries replace it afterwards; the
  // other order would wipe them out.
  for (int t = 0; t < omod_table.type_count; ++t)
    if (!omod_set_cell(row, t, omod_cell(&outline_default))) return 0;
  for (const Cell& c : cells)
    if (!omod_set_cell(row, c.type, omod_cell(c.fn))) return 0;
  return 1;
}

}  // namespace

// Only registers the provider; the cells are filled when the method table is built.
int outline_install() { return omod_add_cell_provider(&outline_provide_cells); }
