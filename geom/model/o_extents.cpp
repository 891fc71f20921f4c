#include "geom/model/o_extents.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/app/seams.h"
#include "core/containers/bstream.h"
#include "core/msg/kerr.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_box.h"
#include "geom/curves/curve_sample.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/cntr.h"

namespace {

constexpr D_POINT kEmptyMin{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
constexpr D_POINT kEmptyMax{GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};

// Grows the box by the point under the walk's transform, as box_extend
// does. Points go by address and each corner is stored whole: loads of a
// point stored in other pieces than they read wait for the stores.
inline void grow(const D_POINT* p, OBJ_EXTENTS_WALK* e) {
  D_POINT q = *p;
  if (e->transform) mat4_xform_point(e->transform, p, &q);
  D_POINT& lo = e->box[0];
  D_POINT& hi = e->box[1];
  lo = {q.x < lo.x ? q.x : lo.x, q.y < lo.y ? q.y : lo.y, q.z < lo.z ? q.z : lo.z};
  hi = {q.x > hi.x ? q.x : hi.x, q.y > hi.y ? q.y : hi.y, q.z > hi.z ? q.z : hi.z};
}

int extend_sample(const D_POINT* p, int, void* e) {
  grow(p, static_cast<OBJ_EXTENTS_WALK*>(e));
  return 1;
}

// A box routine of curve_box.h grows the walk's box directly: it applies the
// transform itself.
int arc_points(const CIRCLE_DATA* data, int is_arc, OBJ_EXTENTS_WALK* e) {
  arc_box_grow(data, is_arc, e->transform, e->box);
  return 1;
}

// Samples at the step where a net cannot be measured exactly (a weight that
// is not positive, knots that are not clamped).
int sample_spline(const SPLINE* s, OBJ_EXTENTS_WALK* e) {
  D_POINT p;
  if (spline_sample_begin(s, curves_state.curve_sample_step, 0, &p)) do
      grow(&p, e);
    while (spline_sample_next(s, &p));
  return 1;
}

// A Spline in control-point form with its knots, measured from its data
// without building the curve record.
bool ctrl_form_box(const SPLINE_DATA* d, OBJ_EXTENTS_WALK* e) {
  const int n = d->point_count, p = d->degree;
  if (!(d->kind & SPL_DATA_CTRL) || !d->points || !d->knots || p < 1 || n < p + 1 || d->knot_count != n + p + 1)
    return false;
  HPOINT small[32];
  std::vector<HPOINT> large;
  HPOINT* ctrl = small;
  if (n > 32) {
    large.resize(static_cast<std::size_t>(n));
    ctrl = large.data();
  }
  for (int i = 0; i < n; ++i) {
    const double w = d->extra && i < d->extra_count ? d->extra[i].v.y : 1.0;
    hpoint_from_point(&ctrl[i], &d->points[i], w);
  }
  return nurbs_box_grow(ctrl, n, p, d->knots, e->transform, e->box) != 0;
}

inline int call_routine(int type, const void* data, OBJ_EXTENTS_WALK* e) {
  const auto routine = e->row && omod_type_valid(type) ? omod_handler<OmodExtentsFn>(e->row[type]) : nullptr;
  if (!routine) {
    err_report_read_failure(2);
    return 0;
  }
  return routine(data, e);
}


// Item head: kind (i32), i16, u8, f32, u8; the kind's type data follows.
constexpr std::int32_t kFrameItemHead = 12;

}  // namespace

void box_extend(const D_POINT* p, D_POINT box[2]) { vec3_bbox_extend(p, &box[0], &box[1]); }

int ext_point_inline(D_POINT p, OBJ_EXTENTS_WALK* e) {
  grow(&p, e);
  return 1;
}

int ext_point(const void* data, OBJ_EXTENTS_WALK* e) {
  D_POINT p;
  std::memcpy(&p, data, sizeof p);
  grow(&p, e);
  return 1;
}

int ext_two_points(const D_POINT* a, const D_POINT* b, OBJ_EXTENTS_WALK* e) {
  grow(a, e);
  grow(b, e);
  return 1;
}

int ext_segment(const void* data, OBJ_EXTENTS_WALK* e) {
  LINE_DATA l;
  std::memcpy(&l, data, sizeof l);
  return ext_two_points(&l.start, &l.end, e);
}

int ext_arc(const void* data, OBJ_EXTENTS_WALK* e) { return arc_points(static_cast<const ARC_DATA*>(data), 1, e); }

int ext_circle(const void* data, OBJ_EXTENTS_WALK* e) {
  return arc_points(static_cast<const CIRCLE_DATA*>(data), 0, e);
}

int ext_arc_oriented(const D_POINT arc[3], OBJ_EXTENTS_WALK* e) {
  ARC_DATA a;
  return arc_from_3points(&arc[0], &arc[1], &arc[2], &a) ? arc_points(&a, 1, e) : 0;
}

int ext_point_set(const void*, OBJ_EXTENTS_WALK* e) {
  const CNTR* r = omod_walk_piece_record();
  if (!r || !r->verts) return 1;
  for (int i = 1; i <= r->nv; ++i) grow(&r->verts[i], e);
  return 1;
}

int ext_curve(const void* data, OBJ_EXTENTS_WALK* e) {
  const auto* d = static_cast<const SPLINE_DATA*>(data);
  if (ctrl_form_box(d, e)) return 1;
  SPLINE s;
  if (!spline_from_object_data(d, &s)) return 1;
  const int p = spline_effective_degree(&s);
  if (s.knot_count != s.ctrl_count + p + 1 || !nurbs_box_grow(s.ctrl, s.ctrl_count, p, s.knots, e->transform, e->box))
    sample_spline(&s, e);
  spline_free(&s);
  return 1;
}

int ext_contour(const void* data, OBJ_EXTENTS_WALK* e) {
  const auto* c = static_cast<const CONTOUR*>(data);
  CNT_PRIM p;
  cntprim_clear(&p);
  for (std::int32_t i = 0; i < c->contour_count; ++i) {
    const std::int32_t last = cnt_contour_last(c, i);
    std::int32_t at = cnt_index_at(c, i);
    while (at >= 0 && at <= last) {
      const CNT_PT& q = c->points[at];
      std::int32_t next = at + 1;
      // Every point of a line, and one that starts no readable piece, lies
      // on the outline; arcs and spline runs are measured whole.
      if (at < last && (q.flags & CNT_PT_VERTEX) && (q.flags & (CNT_PT_ARC | CNT_PT_SPLINE)) &&
          cnt_get_element(c, &p, at, nullptr, nullptr, &next) && next <= last && next > at) {
        if (p.kind == CNTP_ARC) {
          if (!ext_arc_oriented(p.g.arc, e))
            for (const D_POINT& a : p.g.arc) grow(&a, e);
        } else if (p.kind == CNTP_SPLINE) {
          for (std::int32_t k = 0; k < p.g.spline.pieces.count; ++k) {
            const auto* piece = static_cast<const BEZIER_PIECE*>(barr_at(&p.g.spline.pieces, k));
            if (!bezier_box_grow(piece, e->transform, e->box)) {
              bezier_run_sample(&p.g.spline.pieces, curves_state.curve_sample_step, &extend_sample, e);
              break;
            }
          }
        }
      } else {
        const D_POINT point{q.x, q.y, 0};
        grow(&point, e);
        next = at + 1;
      }
      at = next;
    }
  }
  cntprim_free(&p);
  return 1;
}

int ext_dispatch_list(const void* data, OBJ_EXTENTS_WALK* e) {
  const BSTREAM& items = static_cast<const FRAME_DATA*>(data)->items;
  if (!items.chunks.first || items.total <= 0) return 1;
  // The reader is shared: a Frame read inside another walk puts its position back.
  const BstreamReaderScope scope;
  bstream_reader_open(BSTREAM_POS{items.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  alignas(std::max_align_t) std::uint8_t payload[BSTREAM_RECORD_PAYLOAD];
  for (std::int32_t read = 0; read < items.total;) {
    std::uint8_t head[kFrameItemHead];
    bstream_read(kFrameItemHead, head);
    std::int32_t kind;
    std::memcpy(&kind, head, sizeof kind);
    const int type = omod_type_by_code(kind);
    const std::int32_t size = std::min<std::int32_t>(omod_type_data_size_of_code(kind), BSTREAM_RECORD_PAYLOAD - 1);
    if (type < 0 || read + kFrameItemHead + size > items.total || omod_table.has_pointers[type]) return 0;
    std::memset(payload, 0, sizeof payload);
    bstream_read(size, payload);
    if (!call_routine(type, payload, e)) return 0;
    read += kFrameItemHead + size;
  }
  return 1;
}

int ext_light(const void* data, OBJ_EXTENTS_WALK* e) {
  D_POINT p;
  std::memcpy(&p, static_cast<const std::uint8_t*>(data) + LIGHT_POSITION_AT, sizeof p);
  grow(&p, e);
  return 1;
}

int ext_dispatch(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* e = reinterpret_cast<OBJ_EXTENTS_WALK*>(walk->user[0]);
  e->transform = walk->transform;
  return call_routine(walk->type, ent_data(object), e);
}

namespace {

// The walk with ext_dispatch as its element callback, from the object or
// along the scene. Out of line: its record would weigh on every call.
__attribute__((noinline)) int walk_extents(ENT_HEADER* object, OBJ_EXTENTS_WALK* e, const MAT4* m, int flag) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.mode = flag;
  w.transform = m;
  w.element = &ext_dispatch;
  w.user[0] = reinterpret_cast<std::intptr_t>(e);
  return object ? omod_walk_object(object, &w) : omod_walk_chain_with(1, 0, scene_state.scene_objects.first, &w);
}

}  // namespace

int obj_extents_ex(ENT_HEADER* object, D_POINT* min, D_POINT* max, const MAT4* m, int flag) {
  OBJ_EXTENTS_WALK e{{kEmptyMin, kEmptyMax}, nullptr, flag, omod_method_row(omod_ops.omod_op_extents)};
  // One object in display mode: the walk would skip it or hand it to
  // ext_dispatch under m, which needs no walk record.
  int r = object && flag == 1 ? omod_walk_single_display(object) : -1;
  if (r == 1) {
    e.transform = m;
    r = call_routine(object->type, ent_data(object), &e);
  } else if (r == -1) {
    r = walk_extents(object, &e, m, flag);
  }
  const bool done = r >= 1 && r <= 3;
  *min = done ? e.box[0] : kEmptyMin;
  *max = done ? e.box[1] : kEmptyMax;
  return done ? 1 : 0;
}

int obj_extents_tr(ENT_HEADER* object, D_POINT* min, D_POINT* max, const MAT4* m) {
  return obj_extents_ex(object, min, max, m, 1);
}

int obj_extents(ENT_HEADER* object, D_POINT* min, D_POINT* max) { return obj_extents_tr(object, min, max, nullptr); }

int list_extents_tr(const ENT_LIST* list, const MAT4* m, D_POINT* min, D_POINT* max) {
  *min = {GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  *max = {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (ENT_HEADER* e = list->first; e; e = e->links[1].next) {
    D_POINT a, b;
    if (!obj_extents_tr(e, &a, &b, m) || a.x > b.x) continue;
    vec3_bbox_extend(&a, min, max);
    vec3_bbox_extend(&b, min, max);
  }
  return min->x <= max->x;
}

void scene_bbox(D_POINT* min, D_POINT* max, const MAT4* m) {
  constexpr double kEmpty = static_cast<double>(1e35f);
  *min = {kEmpty, kEmpty, kEmpty};
  *max = {-kEmpty, -kEmpty, -kEmpty};
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) {
    D_POINT a, b;
    if (!obj_extents_tr(e, &a, &b, m) || a.x > b.x) continue;
    vec3_bbox_extend(&a, min, max);
    vec3_bbox_extend(&b, min, max);
  }
}

void scene_bbox_identity(D_POINT* min, D_POINT* max) { scene_bbox(min, max, nullptr); }

std::int32_t omod_type_data_size_of_code(std::int32_t code) {
  const int type = omod_type_by_code(code);
  return type < 0 || !omod_table.sizes ? 0 : omod_table.sizes[type];
}
