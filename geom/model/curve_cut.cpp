/*
 * Splits lines, arcs, circles and splines where they pass through a BRep and keeps the pieces by a
 * midpoint test, or gathers the crossing points instead. A cut first walks the body with
 * geo_arc_piece_cb, which gets its cc_CrossWalk through walk->user[0] and appends ISECT_REC
 * records to a list. After that walk has ended, the records are sorted and thinned, then become
 * points or split parameters for cc_keep_pieces. geo_classify_and_copy_parts drives this for an
 * entity through a second, outer walk, whose callback moves copies of the geometry by the walk's
 * matrix. Frame items take the same cuts, through a temporary piece list.
 */
#include "geom/model/curve_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/bstream.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/model/brep_classify.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"

namespace {

constexpr int cc_kTextNotBody = 5029;
constexpr std::int32_t cc_kFrameItemLimit = BSTREAM_RECORD_LIMIT;
// Code 4 bytes, colour 2, line type 1, width 4 and flag 1 make 12. The width therefore starts at
// offset 7, which is unaligned, so the head is taken apart with memcpy.
constexpr std::int32_t cc_kFrameItemHeadSize = 12;

// A straight piece of a curve between two of its parameters.
struct cc_Chord {
  // a lies at parameter t0 and b at t1 of the whole curve. A line is one chord from 0 to 1; a
  // spline is a run of chords whose ranges join.
  D_POINT a, b;
  double t0, t1;
};

// The state of one walk over a body's pieces: an arc, or chords.
struct cc_CrossWalk {
  // One of arc and chords is set and the other null; the piece callback tests arc first. Both are
  // borrowed and must outlive the walk.
  const ARC_DATA* arc;
  const std::vector<cc_Chord>* chords;
  // The box of the whole curve, in world coordinates like the transformed pieces it is tested
  // against. One too small would lose crossings, one too large costs time.
  D_POINT box[2];
  BARR* out;
  int endpoint_flag;
};

// The box starts inside out, so the first point extended into it sets both corners.
void cc_empty_box(D_POINT box[2]) {
  box[0] = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  box[1] = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
}

// An answer of the walk other than 1 becomes 0, so a failed or broken walk looks the same to the
// cuts. Records found before that stay in state->out.
int cc_walk_crossings(ENT_HEADER* body, cc_CrossWalk* state) {
  if (body->type != OT_BREP) {
    msg_show(13001, txt_load(cc_kTextNotBody), 0);
    return 0;
  }
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &geo_arc_piece_cb;
  w.user[0] = reinterpret_cast<std::intptr_t>(state);
  return omod_walk_object(body, &w) == 1 ? 1 : 0;
}

// The chords' crossings of one piece; the parameters mapped onto the curve's.
int cc_chord_crossings(CNTR* piece, const cc_CrossWalk* s) {
  // The piece's box was renewed by geo_arc_piece_cb after its vertices were moved, so it can be
  // compared with chords in world coordinates.
  const D_POINT lo{piece->box[0], piece->box[1], piece->box[2]}, hi{piece->box[3], piece->box[4], piece->box[5]};
  const D_POINT pbox[2] = {lo, hi};
  BARR tmp{};
  barr_init(&tmp, sizeof(ISECT_REC));
  int ok = 1;
  for (const cc_Chord& c : *s->chords) {
    D_POINT cbox[2];
    cc_empty_box(cbox);
    vec3_bbox_extend(&c.a, &cbox[0], &cbox[1]);
    vec3_bbox_extend(&c.b, &cbox[0], &cbox[1]);
    if (bbox_disjoint(pbox, cbox)) continue;
    // The list is emptied for each chord, because the loop below remaps its records with this
    // chord's range; leftovers would be remapped twice and appended again.
    barr_truncate(&tmp, 0);
    if (!geo_segment_face_intersections(piece, &c.a, &c.b, 0, &tmp)) {
      ok = 0;
      break;
    }
    for (std::int32_t k = 0; k < tmp.count; ++k) {
      auto* rec = static_cast<ISECT_REC*>(barr_at(&tmp, k));
      // The chord's range rides along for the refinement on the curve.
      std::memcpy(rec->spare, &c.t0, sizeof c.t0);
      std::memcpy(rec->spare + 8, &c.t1, sizeof c.t1);
      // The fraction along the chord becomes a parameter of the curve: on a chord from 0.25 to
      // 0.5, a crossing at 0.4 gives 0.25 + 0.4 * 0.25 = 0.35. A line's single chord from 0 to 1
      // leaves the value as it was.
      rec->param = c.t0 + rec->param * (c.t1 - c.t0);
      if (!barr_append(s->out, rec)) {
        ok = 0;
        break;
      }
    }
    if (!ok) break;
  }
  barr_free(&tmp);
  return ok;
}

// The records of the list in parameter order, one per distinct point.
std::vector<ISECT_REC> cc_distinct_sorted(BARR* list) {
  // Sorts the caller's list in place. A record is compared with the last one kept, not with the
  // whole list, so a curve that returns to the same point at a distant parameter keeps both
  // crossings and can be split at both.
  barr_sort(list, &isect_by_param_cmp);
  std::vector<ISECT_REC> out;
  for (std::int32_t k = 0; k < list->count; ++k) {
    const auto* rec = static_cast<const ISECT_REC*>(barr_at(list, k));
    if (!out.empty() && vec3_equal_tol(&out.back().point, &rec->point, geo_tolerance)) continue;
    out.push_back(*rec);
  }
  return out;
}

// Mode 5: the points go to the request's list unless one is there already.
int cc_collect_points(const GEO_CUT_ELEM* elem, const std::vector<ISECT_REC>& recs) {
  // The search covers the whole list, so points left by earlier elements of the entity, or put
  // there by the caller, also count as known. The first record of a point stays. A request without
  // a list is a failure.
  BARR* list = elem->request->points;
  if (!list) return 0;
  for (const ISECT_REC& rec : recs) {
    bool known = false;
    for (std::int32_t k = 0; k < list->count && !known; ++k)
      known = vec3_equal_tol(&static_cast<const ISECT_REC*>(barr_at(list, k))->point, &rec.point, geo_tolerance);
    if (!known && !barr_append(list, &rec)) return 0;
  }
  return 1;
}

// Whether the mode cc_keeps a piece whose midpoint lies there; -1 on failure.
int cc_keeps(const GEO_CUT_ELEM* elem, const D_POINT& mid) {
  // Points on the surface count as inside, so the two keeping modes complement each other: a piece
  // is kept by one or the other. Mode 5 must have been handled before, since here it would act as
  // GEO_KEEP_OUTSIDE.
  std::int32_t cls = 0;
  if (!brep_point_classify(&mid, elem->request->body, &cls)) return -1;
  return elem->request->mode == GEO_KEEP_INSIDE ? cls != BREP_POINT_OUTSIDE : cls == BREP_POINT_OUTSIDE;
}

// A new object of the element's attributes holding the data, in the output list.
ENT_HEADER* cc_emit(const GEO_CUT_ELEM* elem, int type, const void* data, std::size_t size) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  // The copy is shallow: pointers inside the data, such as a spline's arrays, pass to the new
  // object. The caller must free them itself when null comes back, and must not when an object
  // does.
  std::memcpy(ent_data(e), data, size);
  e->colour = static_cast<std::uint8_t>(elem->colour);
  e->line_type = elem->line_type;
  e->line_scale = elem->width;
  e->line_width = elem->line_width;
  if (elem->layer != LAYER_NONE) e->layer = elem->layer;
  if (elem->request->source) attr_share(elem->request->source, e);
  lst_append(elem->request->out, e);
  return e;
}

// The kinds of the records made 1 or 3 at the curve's own ends.
void cc_mark_ends(std::vector<ISECT_REC>* recs, const D_POINT& start, const D_POINT& end) {
  for (ISECT_REC& r : *recs) {
    // Bit 2 is kept and bit 1 set anew: kind 2 at the curve's start becomes 3, and kind 1 away
    // from both ends becomes 0.
    const int border = r.kind & 2;
    const bool at_end = vec3_equal_tol(&r.point, &start, geo_tolerance) || vec3_equal_tol(&r.point, &end, geo_tolerance);
    r.kind = border | (at_end ? 1 : 0);
  }
}

// The arc's point at the angle |theta| from its start along the sweep.
struct cc_ArcFrame {
  MAT4 to_local, to_world;
  double start;  // polar angle of the start in the local frame
  // The direction is kept apart from the angle, so theta grows from 0 to |sweep| for either sense
  // of turning.
  double sign;
  double radius;
  explicit cc_ArcFrame(const ARC_DATA* arc) {
    mat4_from_frame_record(arc, &to_local, &to_world);
    D_POINT s;
    mat4_xform_point(&to_local, &arc->start, &s);
    start = angle_of_xy(s.x, s.y);
    sign = arc->sweep < 0 ? -1.0 : 1.0;
    radius = arc->radius;
  }
  D_POINT at(double theta) const {
    // With start 0.5 and a negative sweep, theta 1 gives the polar angle -0.5. Theta may run past
    // a full turn, as the last piece of a circle does, because sine and cosine repeat.
    const double a = start + sign * theta;
    const D_POINT local{radius * std::cos(a), radius * std::sin(a), 0};
    D_POINT out;
    mat4_xform_point(&to_world, &local, &out);
    return out;
  }
  double angle_of(const D_POINT& p) const {
    D_POINT q;
    mat4_xform_point(&to_local, &p, &q);
    return angle_of_xy(q.x, q.y);
  }
};

// The piece of the arc from theta0 to theta1 (angles from its start).
ARC_DATA cc_arc_piece(const ARC_DATA* arc, const cc_ArcFrame& f, double theta0, double theta1) {
  // Centre, radius and normal come from the arc; the ends, sweep and start angle are replaced
  // together so that they agree. On an arc with negative sweep, the piece from 0.5 to 1.2 gets the
  // sweep -0.7.
  ARC_DATA p = *arc;
  p.start = f.at(theta0);
  p.end = f.at(theta1);
  p.sweep = f.sign * (theta1 - theta0);
  p.start_angle = f.angle_of(p.start);
  return p;
}

bool cc_is_full_turn(const ARC_DATA* arc) {
  // The inner fabs accepts both turning directions, the outer one a sweep slightly under or over a
  // full turn.
  return std::fabs(std::fabs(arc->sweep) - GEO_TWO_PI) <= geo_angle_tolerance;
}

// The box of an arc: its circle's box (enough for the box tests).
void cc_arc_box(const ARC_DATA* arc, D_POINT box[2]) {
  // A circle reaches r * sqrt(1 - n.x * n.x) from its centre along x, and likewise along y and z.
  // Radius 10 with normal (0.6, 0, 0.8) gives 8, 10 and 6. The max with 0 stops rounding from
  // putting a negative number under the root.
  D_POINT n = arc->normal;
  vec3_normalize(&n);
  const double r = arc->radius;
  const double ex = r * std::sqrt(std::max(0.0, 1 - n.x * n.x)), ey = r * std::sqrt(std::max(0.0, 1 - n.y * n.y)),
               ez = r * std::sqrt(std::max(0.0, 1 - n.z * n.z));
  box[0] = {arc->centre.x - ex, arc->centre.y - ey, arc->centre.z - ez};
  box[1] = {arc->centre.x + ex, arc->centre.y + ey, arc->centre.z + ez};
}

// A full-turn arc of a circle, starting on its frame's x axis.
ARC_DATA cc_arc_of_circle(const CIRCLE_DATA* c) {
  ARC_DATA a{};
  // Fills the CIRCLE_DATA base of the arc; the fields an arc adds are set below, with start and
  // end the same point.
  static_cast<CIRCLE_DATA&>(a) = *c;
  MAT4 to_local, to_world;
  mat4_from_frame_record(c, &to_local, &to_world);
  const D_POINT local{c->radius, 0, 0};
  mat4_xform_point(&to_world, &local, &a.start);
  a.end = a.start;
  a.start_angle = 0;
  a.sweep = GEO_TWO_PI;
  return a;
}

// Moves the geometry by the walk's matrix, an arc's sweep negated under a mirroring walk.
void cc_to_walk_frame(const OMOD_WALK* walk, int type, void* data) {
  // The data is changed in place, so callers pass a copy and the entity being walked stays as it
  // is.
  if (!walk->transform) return;
  omod_call_transform(type, data, walk->transform);
  if (type == OT_ARC && (walk->flag_word & ENT2_REVERSED)) static_cast<ARC_DATA*>(data)->sweep *= -1;
}

GEO_CUT_ELEM cc_elem_of_walk(const OMOD_WALK* walk, GEO_CLASSIFY_REQ* req) {
  GEO_CUT_ELEM e{};
  e.type = walk->type;
  e.colour = walk->colour;
  e.line_type = walk->line_type;
  e.width = walk->width;
  // A walked element has no item flag byte, so it gets 0; a Frame's items bring their own.
  e.flag = 0;
  e.layer = static_cast<std::uint8_t>(walk->layer);
  e.line_width = walk->extra;
  e.request = req;
  return e;
}

// One item of a Frame's stream, read out whole (the cuts walk bodies, which
// reads other streams with the one reader).
struct cc_FrameItem {
  std::int32_t code;
  std::int16_t colour;
  std::uint8_t line_type;
  float width;
  std::uint8_t flag;
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD];
};

class cc_ReaderKeep {
 public:
  // Remembers where the shared stream reader stands and puts it back on every way out, so a caller
  // in the middle of another stream can go on reading. Without a saved chunk the reader is reset.
  cc_ReaderKeep() { bstream_reader_tell(&saved_); }
  ~cc_ReaderKeep() {
    if (saved_.chunk)
      bstream_reader_open(saved_);
    else
      bstream_reader_reset();
  }
  // A copy would put the reader back a second time, at a moment when it may be in use again.
  cc_ReaderKeep(const cc_ReaderKeep&) = delete;
  cc_ReaderKeep& operator=(const cc_ReaderKeep&) = delete;

 private:
  BSTREAM_POS saved_{};
};

bool cc_read_frame_items(const FRAME_DATA* d, std::vector<cc_FrameItem>* items) {
  const BSTREAM& s = d->items;
  // An empty Frame is a success with no items.
  if (!s.chunks.first || s.total <= 0) return true;
  const cc_ReaderKeep keep;
  bstream_reader_open(BSTREAM_POS{s.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  for (std::int32_t read = 0; read < s.total;) {
    std::uint8_t head[cc_kFrameItemHeadSize];
    bstream_read(cc_kFrameItemHeadSize, head);
    cc_FrameItem it{};
    std::memcpy(&it.code, head, 4);
    std::memcpy(&it.colour, head + 4, 2);
    it.line_type = head[6];
    std::memcpy(&it.width, head + 7, 4);
    it.flag = head[11];
    const int type = omod_type_by_code(it.code);
    const std::int32_t size =
        std::min<std::int32_t>(omod_type_data_size_of_code(it.code), BSTREAM_RECORD_PAYLOAD - 1);
    // Tested before the payload is read, so an item that claims more bytes than the stream holds
    // fails the read. With total 100 and read 60, a 48 byte payload would end at 120.
    if (type < 0 || read + cc_kFrameItemHeadSize + size > s.total) return false;
    bstream_read(size, it.payload);
    items->push_back(it);
    read += cc_kFrameItemHeadSize + size;
  }
  return true;
}

// The Frame of the items written so far, into the list; false on failure.
bool cc_close_frame(ENT_HEADER** frame, const OMOD_WALK* walk, const ENT_HEADER* source, ENT_LIST* frames) {
  // The caller's pointer is cleared at once because the Frame is either destroyed here or handed
  // to the list. Otherwise the caller's clean-up would destroy it a second time.
  ENT_HEADER* f = *frame;
  *frame = nullptr;
  if (!f) return true;
  geo_apply_walk_attrs(walk, f);
  attr_share(source, f);
  auto* d = ent_data_as<FRAME_DATA>(f);
  // The items were already moved by the walk's matrix before cutting, so the new Frame must not
  // place them again.
  mat4_identity(&d->placement);
  if (!obj_extents(f, &d->box[0], &d->box[1])) {
    obj_destroy(f, nullptr);
    return false;
  }
  lst_append(frames, f);
  return true;
}

// Cuts a Frame's items one by one and packs the kept pieces into new Frames
// of at most 32,000 items each, appended to the request's output list.
int cc_classify_frame(ENT_HEADER* element, OMOD_WALK* walk, GEO_CLASSIFY_REQ* req) {
  std::vector<cc_FrameItem> items;
  if (!cc_read_frame_items(ent_data_as<FRAME_DATA>(element), &items)) return 0;
  const bool cc_keep_pieces = req->mode != GEO_COLLECT_POINTS;
  ENT_LIST pieces;
  lst_init(&pieces);
  // The cuts append to the request's list, so a copy of the request sends their pieces to the
  // local list. The point list is still the caller's, which lets mode 5 gather into it directly.
  GEO_CLASSIFY_REQ item_req = *req;
  item_req.out = cc_keep_pieces ? &pieces : nullptr;
  ENT_LIST frames;
  lst_init(&frames);
  ENT_HEADER* frame = nullptr;
  std::int32_t count = 0;
  // Releases the loose pieces, the open Frame and the closed ones. Nothing has reached req->out by
  // then, so a failing Frame adds no part of itself to the output.
  auto fail = [&]() {
    obj_destroy_list(&pieces);
    if (frame) obj_destroy(frame, nullptr);
    obj_destroy_list(&frames);
    return 0;
  };
  for (const cc_FrameItem& it : items) {
    if (geo_user_break()) {
      fail();
      return 2;
    }
    const int type = omod_type_by_code(it.code);
    GEO_CUT_ELEM e{};
    e.type = type;
    e.colour = it.colour;
    e.line_type = it.line_type;
    e.width = it.width;
    e.flag = it.flag;
    // Items carry no layer or line width of their own; both come from the walk.
    e.layer = static_cast<std::uint8_t>(walk->layer);
    e.line_width = walk->extra;
    e.request = &item_req;
    int ok = 1;
    if (type == OT_LINE) {
      LINE_DATA l;
      std::memcpy(&l, it.payload, sizeof l);
      cc_to_walk_frame(walk, OT_LINE, &l);
      ok = geo_cut_line_by_body(&e, &l);
    } else if (type == OT_ARC || type == OT_CIRCLE) {
      ARC_DATA a;
      if (type == OT_ARC) {
        std::memcpy(&a, it.payload, sizeof a);
        cc_to_walk_frame(walk, OT_ARC, &a);
      } else {
        CIRCLE_DATA c;
        std::memcpy(&c, it.payload, sizeof c);
        cc_to_walk_frame(walk, OT_CIRCLE, &c);
        // The cut receives an arc, but e.type is still OT_CIRCLE, which lets an uncut circle come
        // back as a circle.
        a = cc_arc_of_circle(&c);
      }
      D_POINT box[2];
      cc_arc_box(&a, box);
      ok = geo_cut_arc_by_body(&e, &a, box);
    } else {
      // Items of other types are passed over and add nothing to the output.
      continue;
    }
    if (!ok) return fail();
    if (!cc_keep_pieces) continue;
    // The pieces are packed before the next item is cut, while it still holds the attributes they
    // inherit.
    while (ENT_HEADER* p = pieces.first) {
      // A full Frame is closed when a further piece arrives, not when it fills up: piece 32,001
      // opens the second Frame, and exactly 32,000 pieces make one.
      if (count >= cc_kFrameItemLimit) {
        if (!cc_close_frame(&frame, walk, req->source, &frames)) return fail();
        count = 0;
      }
      if (!frame) {
        frame = obj_alloc(OT_FRAME);
        if (!frame) return fail();
        bstream_init(&ent_data_as<FRAME_DATA>(frame)->items);
      }
      // Zeroed first, so that bytes beyond a shorter type's data are defined when the record is
      // written.
      std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
      std::memcpy(payload, ent_data(p), std::min<std::size_t>(omod_type_memory_size(p->type), sizeof payload));
      if (!bstream_put_record(&ent_data_as<FRAME_DATA>(frame)->items, &count, omod_table.codes[p->type], payload,
                              it.colour, it.line_type, it.width, it.flag))
        return fail();
      // The record now holds the data. Destroying the piece also takes it off the list, which is
      // what brings the loop to its end.
      obj_destroy(p, &pieces);
    }
  }
  // A Frame left with no item would be an invisible object: none is made.
  if (count > 0 && !cc_close_frame(&frame, walk, req->source, &frames)) return fail();
  if (frame) obj_destroy(frame, nullptr);
  if (cc_keep_pieces)
    while (ENT_HEADER* f = frames.first) {
      // The Frames move to the caller's list once the last one has been closed without failure, so
      // the list gets the whole result or nothing.
      lst_remove(&frames, f);
      lst_append(req->out, f);
    }
  return 1;
}

// Splits the curve at the sorted parameters (with its ends) and emits the
// kept pieces; make answers the piece's object or null on failure.
template <typename MidFn, typename MakeFn>
int cc_keep_pieces(const GEO_CUT_ELEM* elem, const std::vector<double>& params, MidFn mid, MakeFn make) {
  // Neighbouring parameters bound one piece. The curve meets no known crossing inside it, so its
  // midpoint speaks for the whole: 0, 0.3 and 1 are tested at 0.15 and 0.65. Pieces emitted before
  // a failure stay in the output list.
  for (std::size_t k = 0; k + 1 < params.size(); ++k) {
    const double t0 = params[k], t1 = params[k + 1];
    if (t1 <= t0) continue;
    const int keep = cc_keeps(elem, mid(t0, t1));
    if (keep < 0) return 0;
    if (keep && !make(t0, t1)) return 0;
  }
  return 1;
}

// The parameters of the distinct crossings between the ends, the ends
// included, dropping those that fall on an end.
std::vector<double> cc_split_params(const std::vector<ISECT_REC>& recs, double lo, double hi, const D_POINT& start,
                                 const D_POINT& end) {
  // The records must come sorted, since their order is kept. Crossings on an end are dropped by
  // distance, because their parameter may differ slightly from lo or hi and would otherwise cut
  // off a sliver.
  std::vector<double> params{lo};
  for (const ISECT_REC& r : recs) {
    if (vec3_equal_tol(&r.point, &start, geo_tolerance) || vec3_equal_tol(&r.point, &end, geo_tolerance)) continue;
    if (r.param > lo && r.param < hi) params.push_back(r.param);
  }
  params.push_back(hi);
  return params;
}


// A list of records for one cut, freed on every path.
struct cc_RecList {
  BARR list{};
  cc_RecList() { barr_init(&list, sizeof(ISECT_REC)); }
  ~cc_RecList() { barr_free(&list); }
  cc_RecList(const cc_RecList&) = delete;
  cc_RecList& operator=(const cc_RecList&) = delete;
};

}  // namespace

// LAYER_NONE leaves the object on the layer it already has.
void geo_apply_walk_attrs(const OMOD_WALK* walk, ENT_HEADER* object) {
  if (walk->layer != LAYER_NONE) object->layer = static_cast<std::uint8_t>(walk->layer);
  object->colour = walk->colour;
  object->line_type = walk->line_type;
  object->line_scale = walk->width;
  object->line_width = walk->extra;
}

int geo_arc_piece_cb(ENT_HEADER*, OMOD_WALK* walk) {
  auto* s = reinterpret_cast<cc_CrossWalk*>(walk->user[0]);
  if (geo_user_break()) {
    msg_show(13003, nullptr, 0);
    return 0;
  }
  CNTR* r = omod_walk_piece_record();
  // A piece without faces is skipped, and the walk goes on.
  if (!r || r->nf <= 0) return 1;
  r->type = CNTR_TYPE_FULL;
  // The vertices are moved in place within the work record, counted from 1. The box must be
  // computed after this, or it would describe the piece before its placement.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  D_POINT lo, hi;
  vec3_bbox(r->verts + 1, r->nv, &lo, &hi);
  r->box[0] = lo.x;
  r->box[1] = lo.y;
  r->box[2] = lo.z;
  r->box[3] = hi.x;
  r->box[4] = hi.y;
  r->box[5] = hi.z;
  const D_POINT pbox[2] = {lo, hi};
  // Tested ahead of cntr_check, so pieces far from the curve cost no more than a box comparison.
  if (bbox_disjoint(pbox, s->box)) return 1;
  if (!cntr_check(r)) return 0;
  if (s->arc) return geo_arc_face_intersections(r, s->arc, s->endpoint_flag, s->out);
  return cc_chord_crossings(r, s);
}

int geo_arc_body_intersections(const ARC_DATA* arc, const D_POINT box[2], ENT_HEADER* body, BARR* out) {
  cc_CrossWalk s{arc, nullptr, {box[0], box[1]}, out, 1};
  return cc_walk_crossings(body, &s);
}

int geo_cut_line_by_body(const GEO_CUT_ELEM* elem, const LINE_DATA* line) {
  cc_RecList recs;
  // The line's parameter runs from 0 to 1 whatever its length, and the split parameters below use
  // the same range.
  const std::vector<cc_Chord> chords{{line->start, line->end, 0.0, 1.0}};
  cc_CrossWalk s{nullptr, &chords, {}, &recs.list, 0};
  cc_empty_box(s.box);
  vec3_bbox_extend(&line->start, &s.box[0], &s.box[1]);
  vec3_bbox_extend(&line->end, &s.box[0], &s.box[1]);
  if (!cc_walk_crossings(elem->request->body, &s)) return 0;
  std::vector<ISECT_REC> sorted = cc_distinct_sorted(&recs.list);
  cc_mark_ends(&sorted, line->start, line->end);
  if (elem->request->mode == GEO_COLLECT_POINTS) return cc_collect_points(elem, sorted);
  auto at = [line](double t) {
    D_POINT p;
    vec3_lerp(&line->start, &line->end, t, &p);
    return p;
  };
  return cc_keep_pieces(
      elem, cc_split_params(sorted, 0.0, 1.0, line->start, line->end),
      [&](double t0, double t1) { return at((t0 + t1) / 2); },
      [&](double t0, double t1) {
        const LINE_DATA piece{at(t0), at(t1)};
        // A piece shorter than the tolerance is left out but answers true, since false would end
        // the cut as a failure.
        if (vec3_equal_tol(&piece.start, &piece.end, geo_tolerance)) return true;
        return cc_emit(elem, OT_LINE, &piece, sizeof piece) != nullptr;
      });
}

int geo_cut_arc_by_body(const GEO_CUT_ELEM* elem, const ARC_DATA* arc, const D_POINT box[2]) {
  cc_RecList recs;
  cc_CrossWalk s{arc, nullptr, {box[0], box[1]}, &recs.list, 1};
  if (!cc_walk_crossings(elem->request->body, &s)) return 0;
  std::vector<ISECT_REC> sorted = cc_distinct_sorted(&recs.list);
  const bool full = cc_is_full_turn(arc);
  if (full && sorted.size() >= 2 && vec3_equal_tol(&sorted.front().point, &sorted.back().point, geo_tolerance))
    sorted.pop_back();  // the seam met twice, at 0 and a full turn
  if (elem->request->mode == GEO_COLLECT_POINTS) return cc_collect_points(elem, sorted);
  const cc_ArcFrame frame(arc);
  const double sweep = std::fabs(arc->sweep);
  std::vector<double> params;
  if (full) {
    // The pieces start at the first crossing and go round once, so that no
    // piece ends at the circle's own seam.
    for (const ISECT_REC& r : sorted) params.push_back(r.param);
    if (params.empty()) params.push_back(0.0);
    params.push_back(params.front() + sweep);
  } else {
    params = cc_split_params(sorted, 0.0, sweep, arc->start, arc->end);
  }
  // Two parameters mean a single piece, the curve uncut or, on a full turn, met at one point.
  const bool whole = params.size() == 2;
  return cc_keep_pieces(
      elem, params, [&](double t0, double t1) { return frame.at((t0 + t1) / 2); },
      [&](double t0, double t1) {
        if (whole && full && elem->type == OT_CIRCLE) {
          const CIRCLE_DATA c = *arc;
          return cc_emit(elem, OT_CIRCLE, &c, sizeof c) != nullptr;
        }
        // An uncut open arc is copied as it is, which avoids rounding in recomputed ends.
        const ARC_DATA piece = whole && !full ? *arc : cc_arc_piece(arc, frame, t0, t1);
        // The length along the arc is measured, not the distance between the ends, because a full
        // turn has both ends at one point and would be taken for empty.
        if ((t1 - t0) * arc->radius <= geo_tolerance) return true;
        return cc_emit(elem, OT_ARC, &piece, sizeof piece) != nullptr;
      });
}

int geo_cut_spline_by_body(const GEO_CUT_ELEM* elem, const SPLINE_DATA* spline) {
  SPLINE s;
  if (!spline_from_object_data(spline, &s)) return 0;
  struct Free {
    SPLINE* s;
    ~Free() { spline_free(s); }
  } release{&s};
  // The parameter is clamped to 0 to 1, so rounding cannot ask for a point beyond the spline's
  // ends.
  auto at = [&s](double t) {
    double p[3];
    curve_point_at(&s, std::clamp(t, 0.0, 1.0), p, 0);
    return D_POINT{p[0], p[1], p[2]};
  };
  // Chords at a parameter step fine enough for the sampling step; the
  // crossings are then moved onto the curve itself.
  const int n = std::clamp(16 * std::max<int>(s.ctrl_count, s.fit_count), 64, 4096);
  // n is 16 chords for each control or fit point, whichever are more, held between 64 and 4096: 3
  // points give 64, 10 give 160 and 300 give 4096.
  std::vector<cc_Chord> chords;
  chords.reserve(n);
  D_POINT prev = at(0.0);
  D_POINT box[2];
  cc_empty_box(box);
  vec3_bbox_extend(&prev, &box[0], &box[1]);
  for (int k = 1; k <= n; ++k) {
    const double t0 = static_cast<double>(k - 1) / n, t1 = static_cast<double>(k) / n;
    const D_POINT p = at(t1);
    chords.push_back({prev, p, t0, t1});
    vec3_bbox_extend(&p, &box[0], &box[1]);
    prev = p;
  }
  cc_RecList recs;
  cc_CrossWalk w{nullptr, &chords, {box[0], box[1]}, &recs.list, 0};
  if (!cc_walk_crossings(elem->request->body, &w)) return 0;
  // Moves the chord crossings onto the spline. This must come before the sorting, which relies on
  // the final parameters and points.
  for (std::int32_t k = 0; k < recs.list.count; ++k) {
    auto* r = static_cast<ISECT_REC*>(barr_at(&recs.list, k));
    double lo, hi;
    std::memcpy(&lo, r->spare, sizeof lo);
    std::memcpy(&hi, r->spare + 8, sizeof hi);
    // The plane through the crossing, square to the record's normal; f below tells by its sign on
    // which side of it a curve point lies.
    const double d = -vec3_dot(&r->normal, &r->point);
    auto f = [&](double t) {
      const D_POINT p = at(t);
      return vec3_dot(&r->normal, &p) + d;
    };
    double flo = f(lo), fhi = f(hi);
    if (flo * fhi > 0) continue;  // touching at a chord's end: keep the chord's point
    // Halves the range while the curve's ends lie on opposite sides of the plane. From a chord of
    // 1/64 it takes 44 halvings to get below 1e-15; the limit of 60 ends the loop if rounding
    // stops the range from shrinking.
    for (int i = 0; i < 60 && hi - lo > 1e-15; ++i) {
      const double mid = (lo + hi) / 2, fm = f(mid);
      if ((fm <= 0) == (flo <= 0)) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
    }
    r->param = (lo + hi) / 2;
    r->point = at(r->param);
  }
  const D_POINT start = at(0.0), end = at(1.0);
  std::vector<ISECT_REC> sorted = cc_distinct_sorted(&recs.list);
  cc_mark_ends(&sorted, start, end);
  if (elem->request->mode == GEO_COLLECT_POINTS) return cc_collect_points(elem, sorted);
  return cc_keep_pieces(
      elem, cc_split_params(sorted, 0.0, 1.0, start, end), [&](double t0, double t1) { return at((t0 + t1) / 2); },
      [&](double t0, double t1) {
        SPLINE_DATA piece{};
        // An uncut spline is written back whole rather than cut out of itself.
        if (t0 <= 0 && t1 >= 1) {
          if (!spline_to_object_data(&s, &piece)) return false;
        } else if (!spline_sub_curve_data(&s, t0, t1, &piece)) {
          return false;
        }
        if (!cc_emit(elem, OT_SPLINE, &piece, sizeof piece)) {
          // No object took over the arrays of the piece, so they are released here.
          spline_data_free(&piece);
          return false;
        }
        return true;
      });
}

int geo_classify_element_cb(ENT_HEADER* element, OMOD_WALK* walk) {
  // The answer 2 stops the walk for a user break; geo_classify_and_copy_parts turns it into 0.
  if (geo_user_break()) return 2;
  auto* req = reinterpret_cast<GEO_CLASSIFY_REQ*>(walk->user[0]);
  GEO_CUT_ELEM e = cc_elem_of_walk(walk, req);
  switch (walk->type) {
    case OT_LINE: {
      LINE_DATA l = *ent_data_as<LINE_DATA>(element);
      cc_to_walk_frame(walk, OT_LINE, &l);
      return geo_cut_line_by_body(&e, &l);
    }
    case OT_ARC: {
      ARC_DATA a = *ent_data_as<ARC_DATA>(element);
      cc_to_walk_frame(walk, OT_ARC, &a);
      D_POINT box[2];
      cc_arc_box(&a, box);
      return geo_cut_arc_by_body(&e, &a, box);
    }
    case OT_CIRCLE: {
      CIRCLE_DATA c = *ent_data_as<CIRCLE_DATA>(element);
      cc_to_walk_frame(walk, OT_CIRCLE, &c);
      const ARC_DATA a = cc_arc_of_circle(&c);
      D_POINT box[2];
      cc_arc_box(&a, box);
      return geo_cut_arc_by_body(&e, &a, box);
    }
    case OT_SPLINE: {
      // Without a matrix the element's own data can be read directly. Otherwise a deep copy is
      // needed, because a plain struct copy would share the arrays and the transform would move
      // the original spline.
      if (!walk->transform) return geo_cut_spline_by_body(&e, ent_data_as<SPLINE_DATA>(element));
      // A transformed copy of the data, its arrays its own.
      ENT_HEADER* copy = nullptr;
      if (!obj_copy_tree(element, &copy, 0, nullptr) || !copy) return 0;
      omod_call_transform(OT_SPLINE, ent_data(copy), walk->transform);
      const int r = geo_cut_spline_by_body(&e, ent_data_as<SPLINE_DATA>(copy));
      // Destroyed whatever the cut answered; the pieces do not depend on it.
      obj_destroy(copy, nullptr);
      return r;
    }
    case OT_FRAME:
      return cc_classify_frame(element, walk, req);
    default:
      // Elements of other types give nothing and do not stop the walk.
      return 1;
  }
}

int geo_classify_and_copy_parts(ENT_HEADER* entity, ENT_HEADER* body, BARR* points, std::int32_t mode,
                                ENT_LIST* out) {
  if (mode != GEO_KEEP_INSIDE && mode != GEO_KEEP_OUTSIDE && mode != GEO_COLLECT_POINTS) return 0;
  if (mode != GEO_COLLECT_POINTS && !out) return 0;
  D_POINT bb[2], eb[2];
  if (!obj_extents_ex(body, &bb[0], &bb[1], nullptr, 0) || !obj_extents_ex(entity, &eb[0], &eb[1], nullptr, 0))
    return 0;
  GEO_CLASSIFY_REQ req{body, points, mode, mode == GEO_COLLECT_POINTS ? nullptr : out, entity};
  // Boxes that meet do not prove a crossing, so the entity goes through the full cut; an element
  // that misses the body is then kept or dropped by its midpoint.
  if (!bbox_disjoint(bb, eb)) {
    const GeoToleranceScope tolerance(geo_tolerance);
    // The tolerance is set from the box around both objects. With the body at 0 to 10 and the
    // entity at 5 to 30 along an axis, the span used there is 0 to 30.
    D_POINT lo = bb[0], hi = bb[1];
    vec3_bbox_extend(&eb[0], &lo, &hi);
    vec3_bbox_extend(&eb[1], &lo, &hi);
    geo_set_tolerance_by_extents(&lo, &hi);
    OMOD_WALK w;
    omod_walk_init(&w);
    w.element = &geo_classify_element_cb;
    w.user[0] = reinterpret_cast<std::intptr_t>(&req);
    return omod_walk_object(entity, &w) == 1 ? 1 : 0;
  }
  // Objects with separate boxes cannot cross, so an untouched point list is a success.
  if (mode == GEO_COLLECT_POINTS) return 1;
  std::int32_t cls = 0;
  // One corner of the entity's box is enough: the whole box is apart from the body's, so no part
  // of the entity can lie on another side.
  if (!brep_point_classify(&eb[0], body, &cls)) return 0;
  if ((mode == GEO_KEEP_INSIDE && cls != BREP_POINT_OUTSIDE) || (mode == GEO_KEEP_OUTSIDE && cls == BREP_POINT_OUTSIDE)) {
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree(entity, &copy, 0, nullptr) || !copy) return 0;
    // The copy starts without the original's selection, marker and reversed-path flags.
    copy->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER | ENT2_REVERSED_PATH));
    lst_append(out, copy);
  }
  return 1;
}
