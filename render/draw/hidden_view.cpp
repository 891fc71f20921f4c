/*
 * Draws hidden lines in two phases that share one HlDrawing on the stack of hidden_lines_run. The
 * first walks each object and adds its geometry to the HlRun, while a list of HlEntry keeps the
 * order of marks and summary ranges. The second hands those entries to Output, which asks the run
 * for the visible edges of each summary and writes them into the view's list or passes them to the
 * caller's sink. The walk's callbacks reach the work record through g_drawing, so one drawing runs
 * at a time. Neighbours are built between the phases, once the whole geometry is in.
 */
#include "render/draw/hidden_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/msg/msg.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"
#include "geom/solid/hidden_lines.h"
#include "geom/solid/solid_state.h"
#include "render/displist/displist.h"
#include "render/views/view_rec.h"
#include "scene/frameobj/frame_hidden.h"

namespace {

// Marker bits of a record of the drawing.
enum : std::uint16_t {
  // The start entry makes Output write the object's header, even when no segment of the object
  // turns out visible.
  HL_MARK_START = 0x01,
  // The end entry closes the object, so that the next one gets a header of its own.
  HL_MARK_END = 0x02,
};

// Arcs and circles go into the pass as chords of at most this angle.
constexpr double kWireStep = GEO_TWO_PI / 64;

// One record of the drawing in the order stored: a marker, or the
// summaries the pass made of one face set (several when it split it).
struct HlEntry {
  int object;        // index into HlDrawing::objects
  std::uint16_t word;
  std::uint8_t colour;
  std::uint8_t line_type;
  int first = 0, count = 0;  // summaries; none for a marker
};

// The work record of one drawing.
struct HlDrawing {
  // The view is borrowed from the caller, the run from the stack of hidden_lines_run; neither is
  // freed through this record.
  VIEW_REC* view = nullptr;
  // Index into each object's view_pos; while it is negative no positions are cleared or stored, as
  // with a sink.
  int view_index = -1;
  HlRun* run = nullptr;
  std::vector<ENT_HEADER*> objects;
  std::vector<HlEntry> entries;
  int object = -1;  // the object being walked
  // Nonzero just while hl_object_mark stores its entry, so the entries of face sets carry no mark
  // bits.
  std::uint16_t marker = 0;
  HlSegmentFn sink = nullptr;  // set: the segments go there, not into the list
  void* sink_user = nullptr;
  // A user break ends the run with message 13003; a failure ends it without one. Both make the
  // answer 0.
  bool broken = false;
  bool failed = false;
};
// The callbacks below get no user pointer and find their drawing here. Set for the length of one
// hidden_lines_run; nonnull also means that a second run is refused.
HlDrawing* g_drawing = nullptr;

// An explicit colour of the walk wins; by-layer and by-block are settled by the top-level object
// instead.
std::uint8_t colour_of(const OMOD_WALK* walk, ENT_HEADER* object) {
  return walk && walk->colour != COLOUR_BY_LAYER && walk->colour != COLOUR_BY_BLOCK ? walk->colour
                                                                                      : omod_walk_top_colour(object);
}

void store_marker(HlDrawing& d, std::uint8_t colour, std::uint8_t line_type) {
  d.entries.push_back({d.object, d.marker, colour, line_type});
}

// The projection's record for the object being walked.
FRAME_HL_USER hl_user(HlDrawing& d, std::uint8_t colour, std::uint8_t line_type) {
  // Carries copies of the marker, object index and colours as they are now, so it has to be made
  // anew for each piece.
  FRAME_HL_USER u;
  u.run = d.run;
  u.view = &d.view->proj;
  u.flag_word = d.marker;
  u.object = d.object;
  u.colour = colour;
  u.line_type = line_type;
  return u;
}

// What the pass kept of one object's contours: its summaries, or a marker
// standing in for them while the marker word is set.
void note_added(HlDrawing& d, int before, std::uint8_t colour, std::uint8_t line_type) {
  // The caller read the count before adding, so the difference is what this one piece contributed.
  const int added = d.run->set()->sums.count - before;
  if (added > 0) {
    // Summaries are numbered from 1. With 4 before and 6 now, the entry gets first 5 and count 2,
    // and Output reads records 5 and 6.
    d.entries.push_back({d.object, d.marker, colour, line_type, before + 1, added});
  } else if (d.marker) {
    store_marker(d, colour, line_type);
  }
}

// The face set in piece (the work record or a wire of ours) into the pass.
int store_faces(HlDrawing& d, CNTR* piece, const MAT4* placement, std::uint8_t colour, std::uint8_t line_type) {
  FRAME_HL_USER u = hl_user(d, colour, line_type);
  const int before = d.run->set()->sums.count;
  // Only a negative answer is a failure; a piece of which the pass keeps nothing still counts as
  // stored.
  if (frame_hl_add(&u, piece, placement) < 0) return 0;
  note_added(d, before, colour, line_type);
  return 1;
}

// The contour operation of the elementary types: a wire of the element's
// points, its edges always candidates (they have no faces to be outlines of).
CNTR* element_wire(ENT_HEADER* object) {
  std::vector<D_POINT> pts;
  bool closed = false;
  switch (object->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(object);
      pts = {l->start, l->end};
      break;
    }
    case OT_CIRCLE:
    case OT_ARC: {
      const auto* c = ent_data_as<CIRCLE_DATA>(object);
      D_POINT n = c->normal;
      // Without a normal there is no plane to lay the chords in, so the curve gives no wire.
      if (!vec3_normalize(&n)) return nullptr;
      // Two axes of the circle's plane; an arc starts at its start point.
      D_POINT u{}, v{};
      double sweep = GEO_TWO_PI;
      if (object->type == OT_ARC) {
        const auto* a = ent_data_as<ARC_DATA>(object);
        u = {a->start.x - c->centre.x, a->start.y - c->centre.y, a->start.z - c->centre.z};
        sweep = a->sweep;
      } else {
        // The helper axis must not be nearly parallel to the normal, or the cross product would
        // come out close to zero. A normal of (1, 0, 0) therefore takes the y axis.
        const D_POINT ax = std::fabs(n.x) < 0.9 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
        vec3_cross(&ax, &n, &u);
      }
      if (!vec3_normalize(&u)) return nullptr;
      vec3_cross(&n, &u, &v);
      // The sweep may be negative, hence the inner fabs. An arc that goes round fully, within the
      // angle tolerance, is handled as a circle.
      closed = std::fabs(std::fabs(sweep) - GEO_TWO_PI) < geo_angle_tolerance;
      // A quarter arc gives 16 steps, so 17 points and 16 edges. A full circle gives 64 steps but
      // 64 points, because its last point would repeat the first; the edge back to point 1 closes
      // it. Even the shortest arc gets 2 steps.
      const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kWireStep)));
      for (int i = 0; i <= (closed ? steps - 1 : steps); ++i) {
        const double t = sweep * i / steps, cs = std::cos(t) * c->radius, sn = std::sin(t) * c->radius;
        pts.push_back({c->centre.x + cs * u.x + sn * v.x, c->centre.y + cs * u.y + sn * v.y,
                       c->centre.z + cs * u.z + sn * v.z});
      }
      break;
    }
    default:
      return nullptr;
  }
  const int n = static_cast<int>(pts.size());
  CNTR* r = cntr_new(CNTR_TYPE_WIRE, n + 2, n + 2, 0, 0, 0);
  if (!r) return nullptr;
  // Vertices and edges of a contour record count from 1, so nv is raised before the store and the
  // edge loop starts at 1.
  for (const D_POINT& p : pts) r->verts[++r->nv] = p;
  for (int i = 1; i < n; ++i) cntr_add_edge(r, i, i + 1);
  if (closed && n > 2) cntr_add_edge(r, n, 1);
  for (int i = 1; i <= r->ne; ++i) r->edges[i].flags = HL_EDGE_SILHOUETTE;
  return r;
}

// The walk's element handler: body pieces and the elementary wires.
int hl_object_faces(ENT_HEADER* object, OMOD_WALK* walk) {
  HlDrawing& d = *g_drawing;
  // After a break or a failure no more geometry goes into the pass; hidden_lines_run looks at the
  // two flags once the walk returns.
  if (d.failed || d.broken) return 2;
  const std::uint8_t colour = colour_of(walk, object);
  const std::uint8_t line_type = walk->line_type;
  if (walk->type == OT_BREP) {
    CNTR* piece = omod_walk_piece_record();
    if (!piece) return 0;
    if (!store_faces(d, piece, walk->transform, colour, line_type)) {
      d.failed = true;
      return 0;
    }
    return 1;
  }
  if (walk->type != OT_LINE && walk->type != OT_CIRCLE && walk->type != OT_ARC) {
    // Every other type by its outline, contour by contour.
    FRAME_HL_USER u = hl_user(d, colour, line_type);
    // frame_hl_element takes its record from this global rather than from an argument. The record
    // is on this stack frame, so the old pointer has to be back before any return.
    FRAME_HL_USER* const saved = frame_hl_user;
    frame_hl_user = &u;
    const int before = d.run->set()->sums.count;
    const int r = frame_hl_element(object, walk);
    frame_hl_user = saved;
    if (u.failed) {
      d.failed = true;
      return 0;
    }
    note_added(d, before, colour, line_type);
    // An answer of 0 without the failed flag means no failure here. It is turned into 1 because
    // hidden_lines_run reads 0 from the walk as the end of the whole drawing.
    return r == 0 ? 1 : r;
  }
  CNTR* wire = element_wire(object);
  // A curve without a usable plane is left out and the drawing goes on.
  if (!wire) return 1;
  const int ok = store_faces(d, wire, walk->transform, colour, line_type);
  // The wire belongs to this function and is freed before the result is tested, so the failing
  // path releases it too.
  cntr_free(&wire);
  if (!ok) {
    d.failed = true;
    return 0;
  }
  return 1;
}

// Start and end marks of a top-level object.
void hl_object_mark(ENT_HEADER* object, std::uint16_t word) {
  HlDrawing& d = *g_drawing;
  // The break is polled twice per object, at its start and its end. On a break no mark is stored,
  // and the caller must test broken after each call.
  if (geo_user_break()) {
    d.broken = true;
    return;
  }
  d.marker = word;
  store_marker(d, omod_walk_top_colour(object), object->line_type);
  d.marker = 0;
}

// --- Writing into the view's list ------------------------------------------------------------

// A record into the one list; where it starts (for the object's header).
int put_record(BSTREAM* list, DlCode code, const std::uint8_t* payload, DL_POS* at = nullptr) {
  // An unwritten list has no chunk yet, so the position told before the write cannot lead to the
  // record. Once the write has made the first chunk, its head is where the record starts.
  const bool fresh = list->write_chunk == nullptr;
  BSTREAM_POS p = bstream_tell(list);
  const int ok = dl_put_record(list, code, payload);
  if (fresh && list->chunks.first) p = {list->chunks.first, BSTREAM_HEAD};
  if (at) *at = dl_pos_of(p);
  return ok;
}

int put_object(BSTREAM* list, DlCode code, ENT_HEADER* object, std::uint8_t colour, DL_POS* at) {
  std::uint8_t p[16];
  dl_encode_object({object, object->type, colour, object->line_width, 0}, p);
  return put_record(list, code, p, at);
}

void widen_box(VIEW_REC* view, const float p[2]) {
  view->box_2d[0] = std::min(view->box_2d[0], p[0]);
  view->box_2d[1] = std::min(view->box_2d[1], p[1]);
  view->box_2d[2] = std::max(view->box_2d[2], p[0]);
  view->box_2d[3] = std::max(view->box_2d[3], p[1]);
}

// Phase two: the records in order, their visible segments into the list.
class Output {
 public:
  explicit Output(HlDrawing& d) : d_(d), list_(&d.view->display_list) {}

  // 0 ends the drawing with failure.
  int entry(const HlEntry& e, int mask) {
    // Entries hold an index into objects rather than a pointer; both are in walking order.
    ENT_HEADER* object = d_.objects[static_cast<std::size_t>(e.object)];
    if (d_.sink) return handed(e, object, mask);
    if ((e.word & HL_MARK_START) && !open_object(object, e.colour)) return 0;
    for (int n = e.first; n < e.first + e.count; ++n) {
      // The flag is shared by the whole pass. It is raised again before each record, or one that
      // failed would make the following ones look failed as well.
      solid_state.hl_pass_ok = 1;
      // The edge set returned is owned here, and each way out of the loop body frees it when it is
      // not null.
      HL_EDGES* visible = d_.run->visible_edges(n, mask);
      if (!solid_state.hl_pass_ok) {
        // The record could not be worked out: the next one goes on.
        if (visible) hl_edges_free(&visible);
        continue;
      }
      if (!open_ && !open_object(object, e.colour)) {
        if (visible) hl_edges_free(&visible);
        return 0;
      }
      const int ok = segments(object, visible) && point(object, visible);
      if (visible) hl_edges_free(&visible);
      if (!ok) return 0;
    }
    if (e.count == 0 && object->type == OT_POINT && !point(object, nullptr)) return 0;
    if ((e.word & HL_MARK_END) && open_ == object) close_object();
    return 1;
  }
  void finish() {
    if (open_) close_object();
  }

 private:
  // The visible segments of the entry's records to the caller's routine.
  int handed(const HlEntry& e, ENT_HEADER* object, int mask) {
    // As in entry, a record that could not be worked out is passed over. A sink that answers 0
    // ends the drawing, after the edge set is freed.
    for (int n = e.first; n < e.first + e.count; ++n) {
      solid_state.hl_pass_ok = 1;
      HL_EDGES* visible = d_.run->visible_edges(n, mask);
      int ok = 1;
      if (solid_state.hl_pass_ok && visible)
        for (int i = 1; ok && i <= visible->ne; ++i) {
          const HL_EDGE& edge = visible->edges[i];
          ok = d_.sink(object, e.colour, e.line_type, &visible->verts[edge.vstart], &visible->verts[edge.vend],
                       d_.sink_user);
        }
      if (visible) hl_edges_free(&visible);
      if (!ok) return 0;
    }
    return 1;
  }

  int open_object(ENT_HEADER* object, std::uint8_t colour) {
    // One header serves all the records of an object, so asking again while it is open does
    // nothing.
    if (open_) return 1;
    DL_POS at{};
    if (!put_object(list_, DL_OBJECT, object, colour, &at)) return 0;
    // The first header written for an object in this view is the one remembered; hidden_lines_run
    // cleared the position beforehand.
    if (d_.view_index >= 0 && !object->view_pos[d_.view_index].chunk) object->view_pos[d_.view_index] = at;
    open_ = object;
    return 1;
  }
  void close_object() { open_ = nullptr; }

  int segments(ENT_HEADER* object, const HL_EDGES* visible) {
    // Nothing visible is a success and leaves no empty segment group in the list.
    if (!visible || visible->ne == 0) return 1;
    std::uint8_t ref[16];
    dl_encode_subitem({object, 0}, ref);
    if (!put_record(list_, DL_ELEMENT_REF, ref)) return 0;
    if (!displist_segments_begin(list_)) return 0;
    for (int i = 1; i <= visible->ne; ++i) {
      const HL_EDGE& edge = visible->edges[i];
      const D_POINT& a = visible->verts[edge.vstart];
      const D_POINT& b = visible->verts[edge.vend];
      const float p1[2] = {static_cast<float>(a.x), static_cast<float>(a.y)};
      const float p2[2] = {static_cast<float>(b.x), static_cast<float>(b.y)};
      // The source word goes along with each segment, so the list can still tell which kind of
      // edge it came from.
      if (!displist_segments_add(list_, edge.source, p1, p2)) return 0;
    }
    return displist_segments_end(list_);
  }

  // A point object shows where a visible segment of its record spans it.
  int point(ENT_HEADER* object, const HL_EDGES* visible) {
    // Other types, points that do not project and points outside the visible spans all answer 1.
    // Only a failed write answers 0.
    if (object->type != OT_POINT) return 1;
    float p[2];
    if (!viewdef_project_point_f(&d_.view->proj, ent_data_as<D_POINT>(object), p)) return 1;
    if (!visible || !hl_point_in_visible_span(visible, p)) return 1;
    std::uint8_t rec[12];
    dl_encode_point({0, p[0], p[1]}, rec);
    if (!put_record(list_, DL_POINT, rec)) return 0;
    widen_box(d_.view, p);
    return 1;
  }

  HlDrawing& d_;
  BSTREAM* list_;
  ENT_HEADER* open_ = nullptr;
};

}  // namespace

int hl_point_in_visible_span(const HL_EDGES* visible, const float p[2]) {
  if (!visible) return 0;
  const double t = geo_tolerance;
  for (int i = 1; i <= visible->ne; ++i) {
    // Only x is compared; y plays no part. With a tolerance of 0.01 and a segment from x = 2 to x
    // = 5, a point at 1.995 passes and one at 1.98 does not.
    const double xa = visible->verts[visible->edges[i].vstart].x, xb = visible->verts[visible->edges[i].vend].x;
    if (p[0] > std::min(xa, xb) - t && p[0] < std::max(xa, xb) + t) return 1;
  }
  return 0;
}

int view_hidden_line_mode() { return CNTR_EDGE_SHARP; }

namespace {

int hidden_lines_run(ENT_LIST* list, int slot, ENT_HEADER* first, int mode, VIEW_REC* view, HlSegmentFn sink,
                     void* sink_user) {
  // Nothing to draw counts as success and returns before the reset, so the view keeps its present
  // list.
  if (!first || !view || (list && list->count == 0) || slot < 0 || slot > 2) return 1;
  if (g_drawing) return 0;
  HlDrawing d;
  d.view = view;
  d.sink = sink;
  d.sink_user = sink_user;
  d.view_index = sink ? -1 : displist_view_of(&view->display_list);
  // The tolerance follows the scene for the drawing only.
  GeoToleranceScope tolerance(geo_tolerance);
  const D_POINT* extents = scene_state.scene_extents;
  // Extents whose minimum lies above their maximum on some axis enclose nothing, so the tolerance
  // in force is kept.
  if (extents[0].x <= extents[1].x && extents[0].y <= extents[1].y && extents[0].z <= extents[1].z)
    geo_set_tolerance_by_extents(&extents[0], &extents[1]);
  HlRun run;
  // The refusals come before the view is touched: a pass that cannot start leaves the old drawing
  // in place.
  if (!run.active()) return 0;
  d.run = &run;
  // Clears g_drawing on every way out. Left set, it would point to a dead stack record and block
  // each later drawing.
  struct Current {
    explicit Current(HlDrawing* d) { g_drawing = d; }
    ~Current() { g_drawing = nullptr; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
  } current(&d);

  if (!sink) {
    displist_reset(&view->display_list);
    // The box starts inside out, so the first point put into it becomes both its minimum and its
    // maximum.
    view->box_2d[0] = view->box_2d[1] = VIEW_BOX2D_EMPTY;
    view->box_2d[2] = view->box_2d[3] = -VIEW_BOX2D_EMPTY;
  }
  // The reset made the old positions in the objects stale. They must be cleared, because
  // open_object stores a new one only where the chunk is null.
  if (d.view_index >= 0)
    for (ENT_HEADER* e = first; e; e = list ? e->links[slot].next : nullptr) e->view_pos[d.view_index] = DL_POS{};

  int result = 1;
  {
    GeoProgressRun progress(5193, list ? list->count : 1);
    for (ENT_HEADER* e = first; e; e = list ? e->links[slot].next : nullptr) {
      progress.advance();
      d.objects.push_back(e);
      d.object = static_cast<int>(d.objects.size()) - 1;
      hl_object_mark(e, HL_MARK_START);
      if (d.broken) break;
      OMOD_WALK walk;
      omod_walk_init(&walk);
      walk.mode = 1;
      walk.element = &hl_object_faces;
      const int r = omod_walk_object(e, &walk);
      if (d.failed || r == 0) {
        result = 0;
        break;
      }
      hl_object_mark(e, HL_MARK_END);
      // Any other nonzero answer stops the gathering without failing, and the objects gathered so
      // far are still drawn.
      if (d.broken || (r != 1 && r != 3)) break;
    }
  }
  if (d.broken) {
    msg_show(13003, nullptr, 0);
    return 0;
  }
  if (result == 0) return 0;
  // Visibility is asked for in the second phase, so the neighbours are built here, after the last
  // face set. A pass without summaries skips this and goes on to the marks.
  if (run.set()->sums.count > 0 && run.build_neighbours() == 0) return 0;

  Output out(d);
  {
    GeoProgressRun progress(5194, static_cast<std::int64_t>(d.entries.size()));
    for (const HlEntry& e : d.entries) {
      progress.advance();
      // A break here keeps the segments already written and still closes the list with its end
      // record.
      if (geo_user_break()) {
        msg_show(13003, nullptr, 0);
        out.finish();
        if (!sink) displist_put_end(&view->display_list);
        return 0;
      }
      if (!out.entry(e, mode)) {
        result = 0;
        break;
      }
    }
  }
  // Runs after a failed entry too, so a partly written list also gets its end record.
  out.finish();
  if (!sink && !displist_put_end(&view->display_list)) result = 0;
  return result;
}

}  // namespace

int view_draw_hidden_lines(ENT_LIST* list, int slot, ENT_HEADER* first, int mode, VIEW_REC* view) {
  return hidden_lines_run(list, slot, first, mode, view, nullptr, nullptr);
}

int view_hidden_segments(ENT_LIST* list, int slot, ENT_HEADER* first, int mode, VIEW_REC* view, HlSegmentFn segment,
                         void* user) {
  // A null routine is refused here, since hidden_lines_run takes a null sink as the order to reset
  // and fill the view's own list.
  return segment ? hidden_lines_run(list, slot, first, mode, view, segment, user) : 0;
}

int view_draw_hidden_lines_scene(ENT_LIST* list, int mode, VIEW_REC* view) {
  // A null list gives a null first object, which hidden_lines_run answers with 1.
  return view_draw_hidden_lines(list, 0, list ? list->first : nullptr, mode, view);
}

int view_draw_projected(ENT_LIST* list, int mode, ENT_HEADER* first, int, void* record) {
  VIEW_REC* view = record ? static_cast<VIEW_REC*>(record) : views_state.view_current;
  // A mode of 0 stands for the default edge mask. The list is followed through link slot 0, and
  // the unnamed argument is not used.
  return view_draw_hidden_lines(list, 0, first, mode ? mode : view_hidden_line_mode(), view);
}
