/*
 * Holds the lines of the walk back in the pending list until it is known whether they form a run.
 * path_to_arcs flattens the source with pa_collect, finds its plane with pa_plane and feeds the
 * members in walk order to pa_line and pa_arc. These write to the new path either a whole run as
 * an arc (pa_flush) or leading lines unchanged (pa_pending_move), so the order of the members is
 * kept. Runs are tested in the 2D frame of the plane, while new objects get coordinates of the
 * path. A step that returns 0 ends the walk, and path_to_arcs then destroys the half-built path.
 */
#include "geom/model/path_arcs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/curves/curve_eval.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"

namespace {

// A source line in walk order: its data in the path's coordinates and its
// ends in the working plane.
struct PaLine {
  LINE_DATA data;
  // Both ends have z 0, so the circle tests can work on x and y alone; for a reversed line they
  // are already swapped, as are the ends in data.
  D_POINT a, b;
  const ENT_HEADER* proto;
};

// A member of the source in walk order: a line, or an arc copied as it is.
struct PaItem {
  const ENT_HEADER* object;
  int reversed;
};

// Between two calls of pa_line, pending holds nothing, one undecided line, or two and more lines
// that form a chain on circle. Lines leave it only from the front.
struct PaChain {
  MAT4 to_local, to_world;
  double tolerance, angle_limit;
  std::vector<PaLine> pending;
  // p0, p1 and p2 are the chain's first point, first joint and current end, and they define
  // circle; a, b and c are its last three vertices, newest first, for the corner test.
  D_POINT p0, p1, p2, a, b, c;
  ARC_DATA circle;
  int converted;
  ENT_HEADER* path;
};

// Flattens nested paths into one list. A reversed path hands out its members from last to first
// and also turns each one round; a member of another type, or nesting that is too deep, fails the
// whole source.
int pa_collect(const ENT_HEADER* path, int reversed, int depth, std::vector<PaItem>* out) {
  if (depth > PATH_NEST_MAX) return 0;
  const ENT_LIST& m = ent_data_as<PATH_DATA>(path)->members;
  const int total = lst_count(&m);
  std::vector<const ENT_HEADER*> members;
  for (ENT_HEADER* e = m.first; e && static_cast<int>(members.size()) < total; lst_next(e, &e)) members.push_back(e);
  if (reversed) std::reverse(members.begin(), members.end());
  for (const ENT_HEADER* e : members) {
    // Two reversals cancel: a reversed line (1) inside a reversed path (1) gives 0 and runs from
    // its stored start to its end.
    const int r = reversed ^ ((e->flags2 & ENT2_REVERSED_PATH) ? 1 : 0);
    if (e->type == OT_PATH) {
      if (!pa_collect(e, r, depth + 1, out)) return 0;
    } else if (e->type == OT_LINE || e->type == OT_ARC) {
      out->push_back({e, r});
    } else {
      return 0;
    }
  }
  return 1;
}

double pa_off_circle(const PaChain& s, const D_POINT& q) {
  return std::fabs(std::hypot(q.x - s.circle.centre.x, q.y - s.circle.centre.y) - s.circle.radius);
}

void pa_append(PaChain& s, ENT_HEADER* e) {
  e->owner = s.path;
  lst_append_in_slot(0, &ent_data_as<PATH_DATA>(s.path)->members, e);
}

// The line just pushed by pa_line is tested with the rest. The negated comparison also turns down
// a distance that is not a number.
bool pa_keeps_vertices(const PaChain& s) {
  for (const PaLine& l : s.pending)
    if (!(pa_off_circle(s, l.a) < s.tolerance) || !(pa_off_circle(s, l.b) < s.tolerance)) return false;
  return true;
}

// Moves the first count pending lines into the new path.
int pa_pending_move(PaChain& s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The data was swapped for the walk direction beforehand, so the new line needs no reversed
    // flag.
    ENT_HEADER* e = ent_create_like(s.pending[i].proto, OT_LINE, &s.pending[i].data);
    if (!e) return 0;
    pa_append(s, e);
  }
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(count));
  return 1;
}

// The points come in the working plane and are taken to the path's coordinates first. Their order
// gives the arc its direction: from p through m to q.
int pa_arc_through(PaChain& s, const ENT_HEADER* proto, D_POINT p, D_POINT m, D_POINT q) {
  D_POINT w[3];
  mat4_xform_point(&s.to_world, &p, &w[0]);
  mat4_xform_point(&s.to_world, &m, &w[1]);
  mat4_xform_point(&s.to_world, &q, &w[2]);
  ARC_DATA arc{};
  if (!arc_from_three_points3d(&w[0], &w[1], &w[2], &arc)) return 0;
  ENT_HEADER* e = ent_create_like(proto, OT_ARC, &arc);
  if (!e) return 0;
  pa_append(s, e);
  return 1;
}

// The arc of the chain P0 → P1 → P2, or two half arcs when it closes on itself.
int arcs_emit(PaChain& s, const ENT_HEADER* proto) {
  // Three points of which two coincide define no arc, so a closed chain is built from the quarter
  // points of its circle. With centre (0, 0) and radius 5 the halves run (5, 0), (0, 5), (-5, 0)
  // and (-5, 0), (0, -5), (5, 0).
  if (pt2_equal_tol(&s.p0, &s.p2, geo_tolerance)) {
    const D_POINT& c = s.circle.centre;
    const double r = s.circle.radius;
    const D_POINT at[4] = {{c.x + r, c.y, c.z}, {c.x, c.y + r, c.z}, {c.x - r, c.y, c.z}, {c.x, c.y - r, c.z}};
    return pa_arc_through(s, proto, at[0], at[1], at[2]) && pa_arc_through(s, proto, at[2], at[3], at[0]);
  }
  return pa_arc_through(s, proto, s.p0, s.p1, s.p2);
}

// Emits the chain of the first count pending lines and drops them.
int pa_flush(PaChain& s, std::size_t count) {
  // Reads the chain's points and circle, so it must come before a new pair overwrites them. The
  // erase follows the arc because the first line gives it its attributes.
  if (!arcs_emit(s, s.pending[0].proto)) return 0;
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(count));
  s.converted = 1;
  return 1;
}

// Two pending lines: whether they start a chain on one circle.
int pa_start_pair(PaChain& s) {
  while (s.pending.size() == 2) {
    s.p0 = s.pending[0].a;
    s.p1 = s.pending[0].b;
    s.p2 = s.pending[1].b;
    // A straight or too sharp joint cannot begin an arc: the first line is written as it is, and
    // the second waits for the next line.
    if (pts_collinear(&s.p0, &s.p1, &s.p2) || corner_angle(&s.p2, &s.p1, &s.p0) < s.angle_limit)
      return pa_pending_move(s, 1);
    if (!arc_circle_3pts(&s.circle, &s.p0, &s.p1, &s.p2)) return 0;
    D_POINT m0, m1;
    g2_point_at(&s.pending[0].a, &s.pending[0].b, 0.5, &m0);
    g2_point_at(&s.pending[1].a, &s.pending[1].b, 0.5, &m1);
    // Three points fit some circle in any case, so the middles of both chords are tested too.
    // Chords of 20 degrees on radius 10 have middles 10 × (1 - cos 10°) = 0.152 off the circle:
    // they pass a tolerance of 0.2 but not one of 0.1.
    if (pa_off_circle(s, m0) < s.tolerance && pa_off_circle(s, m1) < s.tolerance) {
      s.c = s.p0;
      s.b = s.p1;
      s.a = s.p2;
      return 1;
    }
    if (!pa_pending_move(s, 1)) return 0;
  }
  return 1;
}

int pa_line(PaChain& s, const PaLine& line) {
  s.pending.push_back(line);
  const std::size_t count = s.pending.size() - 1;  // the chain before this line
  if (count == 0) return 1;
  if (count == 1) return pa_start_pair(s);
  const D_POINT q = line.b;
  // The test runs in stages: the new end against the present circle, then the new corner, then the
  // refitted circle against the whole run. The vertices, circle and p2 are restored when a later
  // stage fails, since pa_flush below still needs the old chain.
  if (pa_off_circle(s, q) < s.tolerance) {
    const D_POINT a = s.a, b = s.b, c = s.c;
    s.c = s.b;
    s.b = s.a;
    s.a = q;
    if (corner_angle(&s.a, &s.b, &s.c) >= s.angle_limit) {
      const ARC_DATA circle = s.circle;
      const D_POINT p2 = s.p2;
      s.p2 = q;
      // When the run has come back to its first point, p0 and p2 coincide and fix no circle, so
      // the present one is kept.
      if (!pt2_equal_tol(&s.p0, &s.p2, geo_tolerance) && !arc_circle_3pts(&s.circle, &s.p0, &s.p1, &s.p2)) return 0;
      // The refitted circle moves: the run holds only while it keeps every
      // vertex of the run within the tolerance.
      if (pa_keeps_vertices(s)) return 1;
      s.circle = circle;
      s.p2 = p2;
    }
    s.a = a, s.b = b, s.c = c;
  }
  // The new line is no part of the run. Three or more lines before it become an arc and it waits
  // alone; of only two, the first is written as a line and the second is tried with the new one.
  if (count >= 3) return pa_flush(s, count);
  return pa_pending_move(s, 1) && pa_start_pair(s);
}

int pa_arc(PaChain& s, const ENT_HEADER* arc, int reversed) {
  // The pending lines precede the arc in the walk, so they must be written before it: as an arc
  // from three lines on, else as lines.
  if (s.pending.size() > 2) {
    if (!pa_flush(s, s.pending.size())) return 0;
  } else if (!pa_pending_move(s, s.pending.size())) {
    return 0;
  }
  ENT_HEADER* e = ent_create_like(arc, OT_ARC, ent_data(arc));
  if (!e) return 0;
  // Unlike a line, an arc keeps its stored ends and carries its direction in the flag.
  if (reversed) e->flags2 = static_cast<std::uint16_t>(e->flags2 | ENT2_REVERSED_PATH);
  pa_append(s, e);
  return 1;
}

// The plane of the source's lines and arc ends (Newell's normal); 0 when they
// span no plane or leave it by more than the length tolerance.
int pa_plane(const std::vector<PaItem>& items, D_POINT* origin, D_POINT* normal) {
  std::vector<D_POINT> pts;
  for (const PaItem& it : items) {
    if (it.object->type == OT_LINE) {
      const auto* l = ent_data_as<LINE_DATA>(it.object);
      pts.push_back(l->start);
      pts.push_back(l->end);
    } else {
      const auto* a = ent_data_as<ARC_DATA>(it.object);
      pts.push_back(a->start);
      pts.push_back(a->end);
      pts.push_back(a->centre);
    }
  }
  if (pts.size() < 3) return 0;
  D_POINT n{0, 0, 0};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const D_POINT& p = pts[i];
    // The last point is paired with the first, which closes the polygon. The sum is zero for
    // points on one straight line, and the normalisation below then fails.
    const D_POINT& q = pts[(i + 1) % pts.size()];
    n.x += (p.y - q.y) * (p.z + q.z);
    n.y += (p.z - q.z) * (p.x + q.x);
    n.z += (p.x - q.x) * (p.y + q.y);
  }
  if (!vec3_normalize(&n)) return 0;
  for (const D_POINT& p : pts) {
    D_POINT d;
    vec3_sub(&p, &pts[0], &d);
    // The allowance grows with the distance from the first point: at distance 50 it is 50 times
    // the length tolerance, and below 1 it stays at the tolerance itself.
    if (std::fabs(vec3_dot(&d, &n)) > geo_tolerance * std::max(1.0, vec3_length(&d))) return 0;
  }
  for (const PaItem& it : items)
    if (it.object->type == OT_ARC) {
      D_POINT an = ent_data_as<ARC_DATA>(it.object)->normal, x;
      if (!vec3_normalize(&an)) return 0;
      vec3_cross(&an, &n, &x);
      // The length of the cross product is the sine of the angle between the normals, so an arc
      // with the opposite normal is accepted too.
      if (vec3_length(&x) > geo_angle_tolerance) return 0;
    }
  *origin = pts[0];
  *normal = n;
  return 1;
}

}  // namespace

double corner_angle(const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  D_POINT u, v;
  vec3_sub(c, b, &u);
  vec3_sub(a, b, &v);
  const double lu = std::sqrt(vec3_dot(&u, &u)), lv = std::sqrt(vec3_dot(&v, &v));
  // A side of no length gives 0, the sharpest corner, which fails a positive angle limit.
  if (lu == 0 || lv == 0) return 0;
  return std::acos(std::clamp(vec3_dot(&u, &v) / (lu * lv), -1.0, 1.0));
}

int pts_collinear(const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  // This is base times height, an area, so short sides pass as collinear sooner: a right angle
  // with sides of 1 gives 1, with sides of 0.001 only 0.000001.
  const double cross = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
  return std::fabs(cross) < geo_tolerance;
}

int arc_circle_3pts(ARC_DATA* out, const D_POINT* p, const D_POINT* b, const D_POINT* q) {
  D_POINT u, v, n;
  vec3_sub(p, b, &u);
  vec3_sub(q, b, &v);
  vec3_cross(&u, &v, &n);
  if (!vec3_normalize(&n)) return 0;
  D_POINT n1, m1, n2, m2, centre;
  if (!g2_bisector(p, b, &n1, &m1) || !g2_bisector(b, q, &n2, &m2)) return 0;
  // The bisectors as lines through their midpoints along their directions.
  const double det = n1.x * n2.y - n1.y * n2.x;
  if (std::fabs(det) < geo_angle_tolerance * geo_angle_tolerance) return 0;
  // For (1, 0), (0, 1), (-1, 0) with directions (1, 1) and (-1, 1) the midpoints are (0.5, 0.5)
  // and (-0.5, 0.5); det is 2, t is -0.5 and the centre is (0, 0). The sign of a direction does
  // not matter.
  const double t = ((m2.x - m1.x) * n2.y - (m2.y - m1.y) * n2.x) / det;
  centre = {m1.x + t * n1.x, m1.y + t * n1.y, p->z};
  const double r = std::hypot(p->x - centre.x, p->y - centre.y);
  if (!(r >= geo_tolerance)) return 0;
  ARC_DATA a{};
  a.radius = r;
  a.normal = n;
  a.centre = centre;
  a.start = *p;
  a.end = *p;
  a.sweep = GEO_TWO_PI;
  MAT4 to_local, to_world;
  // The frame is built from the normal and centre set above; the start angle is the angle of p in
  // it.
  mat4_from_frame_record(&a, &to_local, &to_world);
  D_POINT local;
  mat4_xform_point(&to_local, p, &local);
  a.start_angle = angle_of_xy(local.x, local.y);
  *out = a;
  return 1;
}

int path_to_arcs(ENT_HEADER* source, ENT_HEADER** made, int* converted, double tolerance, double angle_limit) {
  *made = nullptr;
  *converted = 0;
  // The negated comparison also refuses a tolerance that is not a number.
  if (!source || source->type != OT_PATH || !(tolerance > 0) || !std::isfinite(angle_limit)) return 0;
  std::vector<PaItem> items;
  D_POINT origin, normal;
  if (!pa_collect(source, (source->flags2 & ENT2_REVERSED_PATH) ? 1 : 0, 0, &items) || !pa_plane(items, &origin, &normal))
    return 0;
  PaChain s{};
  const CIRCLE_DATA frame = {0, normal, origin};
  mat4_from_frame_record(&frame, &s.to_local, &s.to_world);
  s.tolerance = tolerance;
  s.angle_limit = angle_limit;
  s.path = ent_create_like(source, OT_PATH, nullptr);
  if (!s.path) return 0;
  auto* nd = ent_data_as<PATH_DATA>(s.path);
  const auto* sd = ent_data_as<PATH_DATA>(source);
  nd->placement = sd->placement;
  nd->box[0] = sd->box[0];
  nd->box[1] = sd->box[1];
  nd->path_flags = sd->path_flags;
  lst_init(&nd->members);
  // The reversed bit is left out because the members are already in walk order; with it the new
  // path would be turned round twice.
  s.path->flags2 = static_cast<std::uint16_t>(source->flags2 & (static_cast<unsigned>(ENT2_PATH_CLOSED) | CURVE_FLAT | CURVE_SIMPLE));
  int ok = 1;
  for (const PaItem& it : items) {
    if (it.object->type == OT_ARC) {
      ok = pa_arc(s, it.object, it.reversed);
    } else {
      PaLine line;
      line.data = *ent_data_as<LINE_DATA>(it.object);
      if (it.reversed) std::swap(line.data.start, line.data.end);
      mat4_xform_point(&s.to_local, &line.data.start, &line.a);
      mat4_xform_point(&s.to_local, &line.data.end, &line.b);
      // Drops the small height that pa_plane allows, so fitted arcs lie exactly in the plane;
      // lines that stay lines keep their own coordinates from data.
      line.a.z = line.b.z = 0;
      line.proto = it.object;
      ok = pa_line(s, line);
    }
    if (!ok) break;
  }
  // Three or more lines still pending are a run that nothing has ended yet, so they count as a
  // find although converted is not set.
  if (ok && !s.converted && s.pending.size() < 3) {
    obj_destroy(s.path, nullptr);
    return 1;
  }
  if (ok) ok = s.pending.size() >= 3 ? pa_flush(s, s.pending.size()) : pa_pending_move(s, s.pending.size());
  if (!ok) {
    obj_destroy(s.path, nullptr);
    return 0;
  }
  *made = s.path;
  *converted = 1;
  return 1;
}
