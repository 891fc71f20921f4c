#include "geom/model/brep_classify.h"

#include <algorithm>
#include <cmath>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_walk.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/brep_tree.h"
#include "geom/solid/cntr.h"

namespace {

constexpr int kTextOpenBody = 5005;

BREP_POINT_TEST* test_of(OMOD_WALK* walk) { return reinterpret_cast<BREP_POINT_TEST*>(walk->user[0]); }

int broken_off() {
  msg_show(13003, nullptr, 0);
  return 0;
}

D_POINT unit_from(const D_POINT& q, const D_POINT& p) {
  D_POINT d{p.x - q.x, p.y - q.y, p.z - q.z};
  vec3_normalize(&d);
  return d;
}

// The turn about the vertical line through q that takes the ray off the
// collected vertices: between the pair of neighbours (in angle order) whose
// directions differ most.
void make_turn(BREP_POINT_TEST* s) {
  auto& pts = s->points;
  const D_POINT q = s->q;
  const double t = s->t;
  std::stable_sort(pts.begin(), pts.end(), [&](const D_POINT& a, const D_POINT& b) {
    return brep_ray_angle_compare(&q, t, &a, &b) < 0;
  });
  double angle = GEO_PI / 4;
  const std::size_t n = pts.size();
  if (n >= 2) {
    // With two points, or when no pair turns away, the pair (0, 1).
    std::size_t k = 1;
    double best = 1.0;
    D_POINT prev = unit_from(q, pts[0]);
    for (std::size_t i = 1; i + 1 < n; ++i) {
      const D_POINT d = unit_from(q, pts[i]);
      const double c = std::fabs(vec3_dot(&prev, &d));
      if (c < best) {
        best = c;
        k = i;
      }
      prev = d;
    }
    const D_POINT e = unit_from(q, pts[k]);
    const D_POINT f = unit_from(q, pts[k - 1]);
    const double w = std::clamp(vec3_dot(&e, &f), -1.0, 1.0);
    double dir = std::acos(std::clamp(e.x, -1.0, 1.0));
    if (e.y < 0) dir = -dir;
    angle = dir + std::acos(w) / 2;
  }
  mat4_identity(&s->turn);
  const D_POINT back{-q.x, -q.y, -q.z};
  mat4_translate(&s->turn, &back);
  mat4_rotate_axis(&s->turn, -3, angle);
  mat4_translate(&s->turn, &q);
  s->turned = true;
}

// Adds the piece in the work record to the count when the ray crosses it an
// odd number of times: 1, 2 when the point lies on it (state 2), 0 when its
// planes cannot be made.
int count_piece(BREP_POINT_TEST* s, CNTR* r, const D_POINT& lo, const D_POINT& hi) {
  r->type = CNTR_TYPE_FULL;
  const D_POINT& q = s->q;
  const double t = s->t;
  if (hi.x + t < q.x || q.y < lo.y - t || q.y > hi.y + t || q.z < lo.z - t || q.z > hi.z + t) return 1;
  if (!cntr_check(r)) return 0;
  switch (cntr_ray_parity(&q, r)) {
    case 2:
      s->state = 2;
      return 2;
    case 0:
      ++s->count;
      return 1;
    case 1:
      return 1;
    default:
      cntr_report_error(1001);
      return 0;
  }
}

int walk_body(ENT_HEADER* body, BREP_POINT_TEST* s, OmodVisitFn visit) {
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = visit;
  w.user[0] = reinterpret_cast<std::intptr_t>(s);
  return omod_walk_object(body, &w);
}

// Loads the body's pieces through the same walk the test makes, so that the
// tree holds what the visitors would see. Quiet: a piece that fails its check
// leaves the tree unusable, and the walk then reports it where the ray meets it.
int tree_piece_visit(ENT_HEADER*, OMOD_WALK* walk) {
  auto* tree = reinterpret_cast<BREP_TREE*>(walk->user[0]);
  CNTR* r = solid_state.cntr_work;
  r->type = CNTR_TYPE_FULL;
  if (!cntr_check(r) || !brep_tree_add_piece(tree, r)) {
    tree->usable = false;
    return 0;
  }
  return 1;
}

// The body's tree for the tolerance t, made when its entry has none or one
// made from something else; null when the body has no entry or a piece
// cannot be used.
const BREP_TREE* body_tree(ENT_HEADER* body, double t) {
  BREP_STREAM* entry = brep_stream_at(ent_data_as<BREP_DATA>(body)->stream);
  if (!entry) return nullptr;
  const BREP_TREE_KEY key{entry->chunks.first, entry->extra, entry->kind, entry->pieces,
                          (body->flags2 & ENT2_REVERSED) != 0, t};
  if (entry->tree && entry->tree->key == key) return entry->tree->usable ? entry->tree : nullptr;
  brep_tree_free(entry->tree);
  entry->tree = brep_tree_new(key);
  const std::int32_t mute = msg_state.msg_mute;
  msg_state.msg_mute = 1;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &tree_piece_visit;
  w.user[0] = reinterpret_cast<std::intptr_t>(entry->tree);
  if (omod_walk_object(body, &w) != 1) entry->tree->usable = false;
  msg_state.msg_mute = mute;
  if (!entry->tree->usable) return nullptr;
  brep_tree_finish(entry->tree);
  return entry->tree;
}

}  // namespace

int brep_ray_angle_compare(const D_POINT* q, double t, const D_POINT* a, const D_POINT* b) {
  auto key = [&](const D_POINT* p) {
    const double dy = p->y - q->y;
    return std::fabs(dy) < t ? 0.0 : std::atan(dy / (p->x - q->x));
  };
  const double ka = key(a), kb = key(b);
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}

int brep_ray_collect_visit(ENT_HEADER*, OMOD_WALK* walk) {
  BREP_POINT_TEST* s = test_of(walk);
  if (geo_user_break()) return broken_off();
  if (s->state == 0) s->state = 1;
  const CNTR* r = solid_state.cntr_work;
  const D_POINT q = s->q;
  const double t = s->t;
  // The piece's box on the way, for the count below.
  D_POINT lo{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
  D_POINT hi{GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};
  for (int i = 1; i <= r->nv; ++i) {
    const D_POINT& v = r->verts[i];
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    if (vec3_equal_tol(&v, &q, t)) {
      s->state = 2;
      return 2;
    }
    if (std::fabs(v.z - q.z) <= t && v.x >= q.x + t) {
      s->points.push_back(v);
      if (std::fabs(v.y - q.y) < 2 * t) s->state = 2;
    }
  }
  // Counted already while no vertex lies on the ray: the common case then
  // needs one walk, not two.
  return s->state == 1 ? count_piece(s, solid_state.cntr_work, lo, hi) : 1;
}

int brep_ray_count_visit(ENT_HEADER*, OMOD_WALK* walk) {
  BREP_POINT_TEST* s = test_of(walk);
  if (geo_user_break()) return broken_off();
  CNTR* r = solid_state.cntr_work;
  if (s->turned)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(&s->turn, &r->verts[i], &r->verts[i]);
  D_POINT lo, hi;
  vec3_bbox(r->verts + 1, r->nv, &lo, &hi);
  return count_piece(s, r, lo, hi);
}

namespace {

int classify(const D_POINT* point, ENT_HEADER* body, std::int32_t* point_class, bool use_tree) {
  const auto* data = ent_data_as<BREP_DATA>(body);
  if (data->open != 0) {
    msg_show(13001, txt_load(kTextOpenBody), 0);
    return 0;
  }
  // The walks below load pieces into the shared work record: inside another
  // walk they would overwrite the piece that walk is working on.
  if (cntr_work_users() > 0) {
    msg_show(13004, "brep_point_classify", 0);
    return 0;
  }
  MAT4 inverse;
  if (!mat4_invert(&data->xform, &inverse)) return 0;
  BREP_POINT_TEST s;
  mat4_xform_point(&inverse, point, &s.q);
  const GeoToleranceScope tolerance(geo_tolerance);
  geo_set_tolerance_by_extents(&data->box[0], &data->box[1]);
  s.t = geo_tolerance;
  const D_POINT at[2] = {s.q, s.q};
  if (bbox_disjoint(data->box, at)) {
    *point_class = BREP_POINT_OUTSIDE;
    return 1;
  }
  if (const BREP_TREE* tree = use_tree ? body_tree(body, s.t) : nullptr) {
    if (geo_user_break()) return broken_off();
    if (brep_tree_classify(tree, &s.q, s.t, point_class)) return 1;
  }
  const int collected = walk_body(body, &s, &brep_ray_collect_visit);
  if (collected == 2 && s.state == 2) {
    *point_class = BREP_POINT_ON;
    return 1;
  }
  if (collected != 1) return 0;
  int counted = 1;
  if (s.state == 2) {
    make_turn(&s);
    s.points = {};
    s.count = 0;
    counted = walk_body(body, &s, &brep_ray_count_visit);
  }
  if (counted == 1) {
    *point_class = s.count % 2 ? BREP_POINT_INSIDE : BREP_POINT_OUTSIDE;
    return 1;
  }
  if (counted == 2) {
    *point_class = BREP_POINT_ON;
    return 1;
  }
  return 0;
}

}  // namespace

int brep_point_classify(const D_POINT* point, ENT_HEADER* body, std::int32_t* point_class) {
  return classify(point, body, point_class, true);
}

int brep_point_classify_walk(const D_POINT* point, ENT_HEADER* body, std::int32_t* point_class) {
  return classify(point, body, point_class, false);
}
