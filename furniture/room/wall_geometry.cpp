/*
 * Works out where a room's walls and openings lie and which wall a point is close to.
 * WallFaceLines gives a wall's square rectangle, WallFootprint mitres its ends against the
 * neighbours, and the box, overlap and band-corner routines build on that footprint.
 * MatrixFromOriginAndDir gives the wall frame through which opening corners pass into the room.
 * The nearest-edge and nearest-face searches run the other way, from a point to an edge number.
 * Corners 0 and 1 of a footprint lie on the near face, 2 and 3 on the far face. Nothing is kept
 * between calls.
 */
#include "furniture/room/wall_geometry.h"

#include <algorithm>
#include <cmath>

#include "furniture/room/room_object.h"
#include "geom/curves/contour_bool.h"

namespace {

// The frame of the unit axes x, y, z at origin: the axes are its columns.
void frame_of(MAT4* out, const D_POINT& o, const D_POINT& x, const D_POINT& y, const D_POINT& z) {
  // The matrix is stored row by row, so an axis fills elements c, 4 + c and 8 + c, and the origin
  // 3, 7 and 11.
  mat4_identity(out);
  const D_POINT axes[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    (*out)[c] = axes[c].x;
    (*out)[4 + c] = axes[c].y;
    (*out)[8 + c] = axes[c].z;
  }
  (*out)[3] = o.x;
  (*out)[7] = o.y;
  (*out)[11] = o.z;
}

}  // namespace

void MatrixFromOriginAndDir(MAT4* out, const D_POINT* origin, const D_POINT* point) {
  D_POINT x{point->x - origin->x, point->y - origin->y, 0};
  const double len = std::hypot(x.x, x.y);
  if (len <= geo_tolerance) {
    mat4_identity(out);
    (*out)[3] = origin->x;
    (*out)[7] = origin->y;
    (*out)[11] = origin->z;
    return;
  }
  // A quarter turn of x to the left gives y: origin (0, 0) and point (0, 5) make x (0, 1, 0) and y
  // (-1, 0, 0).
  x = {x.x / len, x.y / len, 0};
  frame_of(out, *origin, x, D_POINT{-x.y, x.x, 0}, D_POINT{0, 0, 1});
}

int WallPlacementMatrix(MAT4* out, ENT_HEADER* room, int edge) {
  D_POINT a, b;
  if (!EdgeEndPoints(room, edge, &a, &b)) return 0;
  MatrixFromOriginAndDir(out, &a, &b);
  return 1;
}

void MatrixFromThreePoints(MAT4* out, const D_POINT* origin, const D_POINT* xpoint, const D_POINT* plane_point) {
  D_POINT x, v, z, y;
  vec3_sub(xpoint, origin, &x);
  vec3_sub(plane_point, origin, &v);
  vec3_cross(&x, &v, &z);
  // z is the normal of the plane through the three points; when they lie on one line it has no
  // length and the upright frame is used instead.
  if (!vec3_normalize(&x) || !vec3_normalize(&z)) {
    MatrixFromOriginAndDir(out, origin, xpoint);
    return;
  }
  vec3_cross(&z, &x, &y);
  frame_of(out, *origin, x, y, z);
}

void WallFaceLines(const D_POINT* p, const D_POINT* q, double thickness, int side, D_POINT out[4], double extra) {
  double dx = q->x - p->x, dy = q->y - p->y;
  const double len = std::hypot(dx, dy);
  if (len > 0) {
    dx /= len;
    dy /= len;
  }
  // For p (0, 0), q (1000, 0) and thickness 300 this is (0, -1): side 0 gives the corners (0, 0),
  // (1000, 0), (1000, 300), (0, 300), and side 2 puts corners 0 and 1 at y = -300.
  const D_POINT n{dy, -dx, 0};  // to the right of p->q
  double o1, o2;
  switch (side) {
    case 0: o1 = -thickness - extra, o2 = -extra; break;
    case 1: o1 = -thickness / 2, o2 = thickness / 2; break;
    default: o1 = extra, o2 = thickness + extra; break;
  }
  const auto at = [&](const D_POINT* base, double o) { return D_POINT{base->x + o * n.x, base->y + o * n.y, 0}; };
  out[0] = at(p, o2);
  out[1] = at(q, o2);
  out[2] = at(q, o1);
  out[3] = at(p, o1);
}

int WallFootprint(ENT_HEADER* room, int edge, double thickness, int side, D_POINT out[4]) {
  const ROOM_EDGE* e = RoomEdge(room, edge);
  D_POINT p, q;
  if (!e || !EdgeEndPoints(room, edge, &p, &q)) return 0;
  WallFaceLines(&p, &q, thickness, side, out, 0);
  // Both ends are mitred from these square face lines, so the result for end 0 does not feed into
  // end 1.
  const D_POINT own[4] = {out[0], out[1], out[2], out[3]};
  // End 0 at the first point (corners 0 and 3), end 1 at the second (1 and 2).
  for (int end = 0; end < 2; ++end) {
    const int point = end == 0 ? e->first : e->second;
    int other = 0;
    if (EdgesAtPoint(room, edge, point, &other) != 1) continue;
    const ROOM_EDGE* n = RoomEdge(room, other);
    D_POINT np, nq;
    if (!EdgeEndPoints(room, other, &np, &nq)) continue;
    double nt = thickness;
    int ns = side;
    WallThicknessAndSide(room, other, &nt, &ns);
    // The cross product is the sine of the angle between the walls times both lengths; comparing
    // it with scale makes the parallel test independent of how long the walls are.
    const double cross = (q.x - p.x) * (nq.y - np.y) - (q.y - p.y) * (nq.x - np.x);
    const double scale = std::hypot(q.x - p.x, q.y - p.y) * std::hypot(nq.x - np.x, nq.y - np.y);
    if (scale <= 0 || std::fabs(cross) <= geo_angle_tolerance * scale) continue;
    D_POINT nc[4];
    WallFaceLines(&np, &nq, nt, ns, nc, 0);
    // A neighbour that runs on from this wall has its faces on the same
    // sides; one that runs the other way has them swapped.
    const bool along = end == 1 ? n->first == point : n->second == point;
    const D_POINT near_line[2] = {nc[0], nc[1]}, far_line[2] = {nc[3], nc[2]};
    const D_POINT* for_near = along ? near_line : far_line;
    const D_POINT* for_far = along ? far_line : near_line;
    D_POINT a, b;
    // Wall (0, 0)-(1000, 0) followed by (1000, 0)-(1000, 1000), both of thickness 300 and side 0:
    // the near lines y = 0 and x = 1000 meet at (1000, 0), the far lines y = 300 and x = 700 at
    // (700, 300). Unless both pairs meet, the end stays square.
    if (!seg2_line_intersection(&own[0], &own[1], &for_near[0], &for_near[1], &a) ||
        !seg2_line_intersection(&own[3], &own[2], &for_far[0], &for_far[1], &b))
      continue;
    a.z = b.z = 0;
    out[end == 0 ? 0 : 1] = a;
    out[end == 0 ? 3 : 2] = b;
  }
  return 1;
}

int WallFootprintBox(ENT_HEADER* room, int edge, double thickness, int side, D_POINT out[2]) {
  D_POINT c[4];
  if (!WallFootprint(room, edge, thickness, side, c)) return 0;
  out[0] = {c[0].x, c[0].y, 0};
  out[1] = out[0];
  for (const D_POINT& p : c) {
    out[0].x = std::min(out[0].x, p.x);
    out[0].y = std::min(out[0].y, p.y);
    out[1].x = std::max(out[1].x, p.x);
    out[1].y = std::max(out[1].y, p.y);
  }
  return 1;
}

int WallFootprintsOverlap(ENT_HEADER* room, int edge1, double t1, int s1, int edge2, double t2, int s2) {
  D_POINT a[2], b[2];
  if (!WallFootprintBox(room, edge1, t1, s1, a) || !WallFootprintBox(room, edge2, t2, s2, b)) return 0;
  // The size of the common part, negative when the boxes lie apart; boxes that merely touch give 0
  // and do not count. Slanting walls can overlap here by their boxes although their footprints do
  // not meet.
  const double w = std::min(a[1].x, b[1].x) - std::max(a[0].x, b[0].x);
  const double h = std::min(a[1].y, b[1].y) - std::max(a[0].y, b[0].y);
  return w > geo_tolerance && h > geo_tolerance ? 1 : 0;
}

int WallBandCorners(ENT_HEADER* room, const ParamSet* record, int band, D_POINT out[8]) {
  const int n = RoomEdgeCount(room);
  int edge = 0;
  for (int i = 1; i <= n && !edge; ++i)
    if (RoomEdge(room, i)->wall_no == record->WallNo) edge = i;
  D_POINT c[4];
  if (!edge || !WallFootprint(room, edge, record->Thickness, record->SidePlace, c)) return 0;
  // With HWall 2700, BorderPlace 1100 and BorderHeight 200 the bands run from 0 to 1100, 1100 to
  // 1300 and 1300 to 2700.
  const double border_top = record->BorderPlace + record->BorderHeight;
  double lo = 0, hi = record->HWall;
  switch (band) {
    case 1: hi = record->BorderPlace; break;
    case 2: lo = record->BorderPlace, hi = border_top; break;
    case 3: lo = border_top; break;
    default: break;
  }
  for (int i = 0; i < 4; ++i) {
    out[i] = {c[i].x, c[i].y, lo};
    out[i + 4] = {c[i].x, c[i].y, hi};
  }
  return 1;
}

void OpeningCorners(const WALL_OPENING* item, D_POINT out[8]) {
  const double x0 = item->position, x1 = item->position + item->width;
  const double y0 = item->offset, y1 = item->offset + item->depth;
  const double z0 = item->elevation, z1 = item->elevation + item->height;
  const D_POINT plan[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  for (int i = 0; i < 4; ++i) {
    out[i] = {plan[i].x, plan[i].y, z0};
    out[i + 4] = {plan[i].x, plan[i].y, z1};
  }
}

void OpeningCornersWorld(const WALL_OPENING* item, D_POINT out[8], const MAT4* matrix) {
  OpeningCorners(item, out);
  for (int i = 0; i < 8; ++i) {
    // Copied first because the result goes back into the same corner.
    const D_POINT p = out[i];
    mat4_xform_point(matrix, &p, &out[i]);
  }
}

int OpeningCornersInWall(const WALL_OPENING* item, ENT_HEADER* room, const ParamSet* record, int edge,
                         D_POINT out[8]) {
  MAT4 m;
  if (!WallPlacementMatrix(&m, room, edge)) return 0;
  WALL_OPENING box = *item;
  box.proto_info = nullptr;  // a value copy: the text stays with the item
  if (item->kind == RK_WINDOW || item->kind == RK_DOOR) box.depth = record->Thickness;
  OpeningCornersWorld(&box, out, &m);
  return 1;
}

void SegmentShiftSideways(D_POINT* a, D_POINT* b, double distance, double sign) {
  double dx = b->x - a->x, dy = b->y - a->y;
  const double len = std::hypot(dx, dy);
  if (len <= 0) return;
  const double s = sign < 0 ? -1.0 : 1.0;
  dx = -dy / len * distance * s;
  // dx already holds the shift, so the run along x is taken again from the points, which have not
  // moved yet.
  dy = (b->x - a->x) / len * distance * s;
  a->x += dx;
  a->y += dy;
  b->x += dx;
  b->y += dy;
}

int IsChildOf(ENT_HEADER* object, const ENT_HEADER* candidate) {
  const ENT_LIST* members = omod_member_list(object);
  for (const ENT_HEADER* m = members ? members->first : nullptr; m; m = m->links[0].next)
    if (m == candidate) return 1;
  return 0;
}

void ClampBorder(ParamSet* r) {
  // The place is settled first because the height is limited by it: with HWall 2700 a place of
  // 2800 becomes 2698 with height 1, while a place of 2600 with height 200 stays and gets height
  // 99.
  if (r->HWall - 2 <= r->BorderPlace) {
    r->BorderPlace = r->HWall - 2;
    r->BorderHeight = 1;
  }
  if (r->BorderHeight + r->BorderPlace >= r->HWall) r->BorderHeight = r->HWall - r->BorderPlace - 1;
  if (std::fabs(r->BorderHeight) <= geo_tolerance) r->BorderHeight = 1;
  if (std::fabs(r->BorderPlace) <= geo_tolerance) r->BorderPlace = 1;
}

int BayLugFaceCode(const ParamSet* r, const WALL_OPENING* item, int band) {
  if (band < 1 || band > 3) return 1;
  bool far_side;
  if (item->kind == RK_BAY) {
    const double t = r->Thickness;
    const double near = r->SidePlace == 1 ? -t / 2 : r->SidePlace == 2 ? -t : 0.0;
    // Compared exactly, without a tolerance: a near-face bay must carry precisely this value, or
    // it gets the codes of the far face.
    far_side = item->offset != near;
  } else if (item->kind == RK_LUG) {
    far_side = !(item->offset < 0);
  } else {
    return 1;
  }
  return far_side ? 8 - band : 5 - band;
}

namespace {

// The foot of the perpendicular from p on the line a-b in the plan, its
// parameter along a->b; false for a segment without length.
bool plan_foot(const D_POINT* p, const D_POINT* a, const D_POINT* b, D_POINT* foot, double* t) {
  // The parameter is not clamped, so callers test it for 0..1 themselves. For p (3, 4) and the
  // segment (0, 0)-(10, 0) it is 0.3 and the foot (3, 0).
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double len2 = dx * dx + dy * dy;
  if (len2 <= 0) return false;
  *t = ((p->x - a->x) * dx + (p->y - a->y) * dy) / len2;
  *foot = {a->x + *t * dx, a->y + *t * dy, a->z + *t * (b->z - a->z)};
  return true;
}

double plan_distance(const D_POINT* a, const D_POINT* b) { return std::hypot(a->x - b->x, a->y - b->y); }

}  // namespace

int NearestEdge(const D_POINT* point, ENT_HEADER* room, double limit, D_POINT* foot) {
  int best = 0;
  double best_d = 0;
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i) {
    D_POINT a, b, f;
    double t;
    // A point past both ends of an edge's span is no hit for that edge, however close the corner
    // is.
    if (!EdgeEndPoints(room, i, &a, &b) || !plan_foot(point, &a, &b, &f, &t) || t < 0 || t > 1) continue;
    const double d = plan_distance(point, &f);
    if (!best || d < best_d) {
      best = i;
      best_d = d;
      *foot = f;
    }
  }
  // The limit is applied only here, so foot may have been written even when the answer is 0.
  return best && best_d < limit ? best : 0;
}

int NearestEdgeSnapped(const D_POINT* point, ENT_HEADER* room, double limit, D_POINT* foot) {
  const int edge = NearestEdge(point, room, limit, foot);
  if (!edge) return 0;
  D_POINT a, b;
  EdgeEndPoints(room, edge, &a, &b);
  // The first point is tried first, so it wins on an edge so short that both ends are within the
  // limit.
  for (const D_POINT* end : {&a, &b})
    if (vec3_distance(foot, end) < limit) {
      *foot = *end;
      return -edge;
    }
  return edge;
}

int NearestWallFace(const D_POINT* point, ENT_HEADER* room, double limit, D_POINT* foot, D_POINT face[2],
                    D_POINT other_face[2]) {
  int best = 0;
  double best_d = 0;
  const int n = RoomEdgeCount(room);
  for (int i = 1; i <= n; ++i) {
    double thickness;
    int side;
    D_POINT a, b;
    if (!WallThicknessAndSide(room, i, &thickness, &side) || !EdgeEndPoints(room, i, &a, &b)) continue;
    D_POINT c[4];
    WallFaceLines(&a, &b, thickness, side, c, 0);
    const D_POINT lines[2][2] = {{c[0], c[1]}, {c[3], c[2]}};
    D_POINT f0, f1;
    double t0, t1;
    if (!plan_foot(point, &lines[0][0], &lines[0][1], &f0, &t0) || t0 < 0 || t0 > 1) continue;
    // Both face lines have the same direction and span, so the test of t0 holds for this foot too
    // and t1 needs none.
    plan_foot(point, &lines[1][0], &lines[1][1], &f1, &t1);
    const double d0 = plan_distance(point, &f0), d1 = plan_distance(point, &f1);
    const int near = d1 < d0 ? 1 : 0;
    const double d = near ? d1 : d0;
    if (best && d >= best_d) continue;
    best = i;
    best_d = d;
    *foot = near ? f1 : f0;
    face[0] = lines[near][0];
    face[1] = lines[near][1];
    other_face[0] = lines[1 - near][0];
    other_face[1] = lines[1 - near][1];
  }
  return best && best_d < limit ? best : 0;
}
