/*
 * Finds the faces around a picked point by casting it along the Z of a changing frame onto the box
 * faces of the furniture in the scene. NicheProbe runs up to six steps: the first face under the
 * cursor, the face opposite, then four sideways directions from the middle between those two. Each
 * step scans the objects into a Scan, keeps the best hit in niche_probe and sets up the frame for
 * the next step. The global niche_probe is both the working state read by the scan and the result,
 * and holds until the next call. The direction slots are a separate store that must be cleared
 * before a new set of faces is classified.
 */
#include "furniture/panels/niche_probe.h"

#include <cmath>
#include <string>

#include "furniture/elements/elem_attr.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"

NICHE_PROBE niche_probe;
NICHE_SLOTS niche_slots;

// Faces run low Z, high Z, low Y, high Y, low X, high X, as indices into the corners of
// BoxCorners. Each is wound so that the edge to its second corner crossed with the edge to its
// fourth points out of the box; for face 1 that is +X × +Y = +Z.
const int kNicheFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 3, 5, 4},
                                     {1, 7, 6, 2}, {0, 4, 7, 1}, {3, 2, 6, 5}};

namespace niche_probe_work {

constexpr double kAssumedGap = 50;
constexpr int kMarginOffset = 224;  // left, bottom, right, top of a rectangle
constexpr int kQuadOffset = 16;     // the four plan corners of a free outline
constexpr std::uint8_t kMarkColours[3] = {240, 123, 0};

MAT4 identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

// a · b
MAT4 times(const MAT4& a, const MAT4& b) {
  MAT4 r = b;
  mat4_premultiply(&r, &a);
  return r;
}

MAT4 translation(double x, double y, double z) {
  MAT4 m = identity();
  const D_POINT v{x, y, z};
  mat4_translate(&m, &v);
  return m;
}

MAT4 rotation(int axis, double degrees) {
  MAT4 m = identity();
  mat4_rotate_axis(&m, axis, degrees);
  return m;
}

MAT4 placement_of(ENT_HEADER* object) {
  if (object && omod_is_placed(object->type)) return ent_data_as<PLACED_DATA>(object)->placement;
  return identity();
}

// The object's box in its own frame; 0 when it has none.
int own_box(ENT_HEADER* object, D_POINT* lo, D_POINT* hi) {
  MAT4 to_own = identity();
  if (omod_is_placed(object->type) && !mat4_invert(&ent_data_as<PLACED_DATA>(object)->placement, &to_own)) return 0;
  if (!obj_extents_tr(object, lo, hi, &to_own)) return 0;
  // A low corner above the high one means that no extents were gathered, so it counts as no box.
  return lo->x <= hi->x && lo->y <= hi->y && lo->z <= hi->z;
}

// World-to-frame of a frame at the origin whose Z runs along z.
MAT4 frame_along_z(const D_POINT& origin, D_POINT z) {
  vec3_normalize(&z);
  // The seed must not run along z, or the cross product vanishes. For z = (1,0,0) the X seed would
  // give a zero vector, so Y is taken.
  const D_POINT seed = std::fabs(z.x) < 0.9 ? D_POINT{1, 0, 0} : D_POINT{0, 1, 0};
  D_POINT x{}, y{};
  vec3_cross(&seed, &z, &y);
  vec3_normalize(&y);
  vec3_cross(&y, &z, &x);
  MAT4 m = identity();
  const D_POINT axes[3] = {x, y, z};
  for (int r = 0; r < 3; ++r) {
    m[4 * r] = axes[r].x, m[4 * r + 1] = axes[r].y, m[4 * r + 2] = axes[r].z;
    // The last column subtracts the origin's own components, so the origin lands on (0,0,0) in
    // this frame.
    m[4 * r + 3] = -vec3_dot(&axes[r], &origin);
  }
  return m;
}

// The three edge products share a sign inside the triangle, whichever way it is wound; values
// within the tolerance have no sign, so points on an edge count as inside. For (0,0), (10,0),
// (0,10) the point (1,1) gives 10, 80, 10 and is in, (11,1) gives 10, -20, 110 and is out.
bool in_triangle(double px, double py, const D_POINT& a, const D_POINT& b, const D_POINT& c) {
  const double d1 = (px - b.x) * (a.y - b.y) - (a.x - b.x) * (py - b.y);
  const double d2 = (px - c.x) * (b.y - c.y) - (b.x - c.x) * (py - c.y);
  const double d3 = (px - a.x) * (c.y - a.y) - (c.x - a.x) * (py - a.y);
  const bool neg = d1 < -geo_tolerance || d2 < -geo_tolerance || d3 < -geo_tolerance;
  const bool pos = d1 > geo_tolerance || d2 > geo_tolerance || d3 > geo_tolerance;
  return !(neg && pos);
}

// The origin projected along the frame's Z onto the quad (world corners):
// 1 with the hit in world and its frame Z when the origin lies over the quad
// and the quad is not parallel to Z.
int quad_hit(const MAT4& frame, const D_POINT& origin, const D_POINT quad[4], D_POINT* hit, double* hit_z) {
  D_POINT q[4], o{};
  for (int i = 0; i < 4; ++i) mat4_xform_point(&frame, &quad[i], &q[i]);
  mat4_xform_point(&frame, &origin, &o);
  D_POINT e1{}, e2{}, n{};
  vec3_sub(&q[1], &q[0], &e1);
  vec3_sub(&q[3], &q[0], &e2);
  vec3_cross(&e1, &e2, &n);
  // n.z is the divisor below, so a quad seen edge on is refused here, as is one whose edges span
  // no area.
  if (!vec3_normalize(&n) || std::fabs(n.z) <= geo_angle_tolerance) return 0;
  // The quad is split along the diagonal from corner 0 to corner 2, so the corners must come in
  // order around it.
  if (!in_triangle(o.x, o.y, q[0], q[1], q[2]) && !in_triangle(o.x, o.y, q[0], q[2], q[3])) return 0;
  // The plane equation solved for z at the origin's x and y; a quad lying flat in the frame simply
  // gives the z of its corner.
  const double z = q[0].z - (n.x * (o.x - q[0].x) + n.y * (o.y - q[0].y)) / n.z;
  MAT4 back;
  if (!mat4_invert(&frame, &back)) return 0;
  const D_POINT local{o.x, o.y, z};
  mat4_xform_point(&back, &local, hit);
  *hit_z = z;
  return 1;
}

struct Scan {
  NICHE_HIT best;
  double best_z = 0;
  double origin_z = 0;
  int stop_at_panel = 0;  // set by a part of FurnType 5… or 2…
  int stop = 0;
};

void try_face(Scan* s, ENT_HEADER* object, const MAT4& matrix, int face, int panel) {
  D_POINT quad[4], hit{};
  double z = 0;
  if (!BoxFaceQuad(matrix, face, quad, object)) return;
  if (!quad_hit(niche_probe.frame, niche_probe.origin, quad, &hit, &z)) return;
  // While first_step is positive the face with the greatest frame Z wins. Afterwards only faces
  // below the origin by more than the tolerance count, and the nearest wins: with the origin at 0
  // and faces at 5, 0, -10 and -400 the one at -10 is taken. Leaving out 0 keeps the face the
  // origin lies on from being hit again. Equal depths keep the earlier hit.
  if (niche_probe.first_step > 0) {
    if (s->best.found && z <= s->best_z) return;
  } else {
    if (z >= s->origin_z - geo_tolerance) return;
    if (s->best.found && s->origin_z - z >= s->origin_z - s->best_z) return;
  }
  s->best = {1, hit, object, matrix, face, panel};
  s->best_z = z;
}

std::string furn_type(const ENT_HEADER* object) {
  std::string t;
  elem_attr_get_text(object, "FurnType", &t);
  return t;
}

// One object with the candidate rules; parts walked under their owner's frame.
int scan_object(Scan* s, ENT_HEADER* object, const MAT4& owner) {
  const MAT4 matrix = times(owner, placement_of(object));
  if (IsObjBlob61(object)) {
    // Only the two faces across Z are tried, so the narrow edges of such an object do not bound a
    // niche.
    for (int face = 0; face < 2; ++face) try_face(s, object, matrix, face, 1);
    // In the first step the first such object below a flagged owner ends the walk of this
    // top-level object; later steps go through all parts.
    if (s->stop_at_panel && niche_probe.first_step > 0) s->stop = 1;
    return 1;
  }
  const std::string type = furn_type(object);
  if (type.rfind("100000", 0) == 0) {
    for (int face = 0; face < 6; ++face) try_face(s, object, matrix, face, 0);
    return 1;
  }
  if (!type.empty() && (type[0] == '5' || type[0] == '2')) s->stop_at_panel = 1;
  ENT_LIST* parts = omod_member_list(object);
  if (!parts) return 1;
  for (ENT_HEADER* e = parts->first; e && !s->stop; e = e->links[0].next)
    if (!scan_object(s, e, matrix)) return 0;
  return 1;
}

int carcass_of(const ENT_HEADER* object, double* value) { return elem_attr_get_number(object, "KarkasNumb", value); }

// The candidates of the current step; 0 when a walk failed.
int scan_step(Scan* s) {
  const MAT4 world = identity();
  // Once the first step has settled on a compound object, the later steps look at its parts only
  // and the rest of the scene is ignored.
  if (niche_probe.compound) return scan_object(s, niche_probe.compound, world);
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (!IsFurnitureObject(e)) continue;
    double karkas = 0;
    // Without a compound, a nonzero carcass number from the first hit limits the later steps to
    // objects carrying the same number.
    if (niche_probe.step > 0 && niche_probe.carcass != 0 && (!carcass_of(e, &karkas) || karkas != niche_probe.carcass))
      continue;
    // Kept from before the walk, so that a changed best object afterwards shows that this scene
    // object took the hit.
    const bool had = s->best.found && s->best.object;
    ENT_HEADER* before = s->best.object;
    s->stop_at_panel = 0, s->stop = 0;
    if (!scan_object(s, e, world)) return 0;
    // A walked object that took the hit in step 0 is the one later steps walk.
    const bool walked = !IsObjBlob61(e) && furn_type(e).rfind("100000", 0) != 0;
    // The compound follows the current best: a later object that wins with a face of its own
    // clears it again, so it matches the final hit.
    if (niche_probe.step == 0 && walked && s->best.found && (!had || s->best.object != before)) niche_probe.compound = e;
    else if (niche_probe.step == 0 && s->best.found && s->best.object != before) niche_probe.compound = nullptr;
  }
  return 1;
}

// The Y axis of the user frame, or its X axis when p runs along it.
D_POINT side_axis(const D_POINT& p) {
  const MAT4& ucs = view_coords_state.ucs_pair[1];
  D_POINT v{ucs[1], ucs[5], ucs[9]};
  vec3_normalize(&v);
  D_POINT c{};
  vec3_cross(&p, &v, &c);
  if (std::sqrt(vec3_dot(&c, &c)) <= geo_tolerance) {
    v = {ucs[0], ucs[4], ucs[8]};
    vec3_normalize(&v);
  }
  return v;
}

}  // namespace niche_probe_work

// The lower ring runs along Y first and the upper along X first, so corner 1 lies below 7 and
// corner 3 below 5. Code that pairs corners vertically cannot simply add 4.
void BoxCorners(const D_POINT& a, const D_POINT& b, D_POINT out[8]) {
  out[0] = {a.x, a.y, a.z}, out[1] = {a.x, b.y, a.z}, out[2] = {b.x, b.y, a.z}, out[3] = {b.x, a.y, a.z};
  out[4] = {a.x, a.y, b.z}, out[5] = {b.x, a.y, b.z}, out[6] = {b.x, b.y, b.z}, out[7] = {a.x, b.y, b.z};
}

int BoxFaceQuad(const MAT4& matrix, int face, D_POINT out[4], ENT_HEADER* object) {
  D_POINT lo{}, hi{}, corners[8];
  if (face < 0 || face > 5 || !object || !niche_probe_work::own_box(object, &lo, &hi)) return 0;
  BoxCorners(lo, hi, corners);
  for (int i = 0; i < 4; ++i) mat4_xform_point(&matrix, &corners[kNicheFaceCorners[face][i]], &out[i]);
  return 1;
}

// Gives the world-to-face matrix. A part inside a group needs the matrix collected by the scan,
// since its own placement leaves out the owners; without one the object's placement is used.
// Panels and boxes are turned opposite ways on faces 0 and 1, which NicheProbe allows for when it
// assumes a gap.
int FaceViewFrame(MAT4* out, ENT_HEADER* object, int face, int panel, const MAT4* matrix) {
  using namespace niche_probe_work;
  D_POINT lo{}, hi{};
  if (!object || !own_box(object, &lo, &hi)) return 0;
  const MAT4 p = matrix ? *matrix : placement_of(object);
  MAT4 f = p;
  if (panel) {
    if (face == 1) f = times(p, times(translation(lo.x, lo.y, -hi.z), rotation(1, 180)));
  } else {
    switch (face) {
      case 0: f = times(p, rotation(1, 180)); break;
      case 1: f = times(p, translation(lo.x, lo.y, -hi.z)); break;
      case 2: f = times(p, rotation(1, 90)); break;
      case 3: f = times(p, times(translation(lo.x, -hi.y, lo.z), rotation(1, -90))); break;
      case 4: f = times(p, rotation(2, -90)); break;
      case 5: f = times(p, times(translation(-hi.x, lo.y, lo.z), rotation(2, 90))); break;
      default: return 0;
    }
  }
  return mat4_invert(&f, out);
}

void NicheClassifyClear() { niche_slots = NICHE_SLOTS{}; }

// Z is tested first and wins at any value beyond the tolerance, so (0.9, 0, 0.3) goes to slot 0. Y
// needs to exceed X, so a tie such as (0.7, 0.7, 0) goes to slot 4. Slots are not face numbers:
// face 0 of an unturned box looks along -Z, which is slot 1.
int NicheDirectionSlot(const double n[3]) {
  const double t = geo_angle_tolerance;
  if (n[2] > t) return 0;
  if (n[2] < -t) return 1;
  if (n[1] > t && std::fabs(n[0]) < std::fabs(n[1])) return 2;
  if (n[1] < -t && std::fabs(n[0]) < std::fabs(n[1])) return 3;
  return n[0] > t ? 4 : 5;
}

// The first face in a slot stays and later ones are dropped, so the order of calls decides. The
// answer is 1 either way and does not tell whether the face was stored.
int NicheClassifyFace(const NICHE_PLANE& plane, const D_POINT corners[4], int value) {
  const int slot = NicheDirectionSlot(plane.normal);
  if (niche_slots.filled[slot]) return 1;
  niche_slots.filled[slot] = 1;
  niche_slots.plane[slot] = plane;
  for (int i = 0; i < 4; ++i) niche_slots.corners[slot][i] = corners[i];
  niche_slots.value[slot] = value;
  return 1;
}

// A rectangle is drawn in by its margins: with length 1000, left 10 and right 20 the quad runs
// from x = 10 to x = 980. For outline kinds other than the two handled, out is left as it was and
// the answer is still 1.
int PanelOutlineQuad(const PanelDesc* panel, int with_thickness, D_POINT out[4]) {
  using namespace niche_probe_work;
  const double z = with_thickness ? panel->thickness : 0;
  if (panel->outline_kind == PANEL_RECT) {
    double m[4];  // left, bottom, right, top
    for (int i = 0; i < 4; ++i) m[i] = panel_outline_get(panel, kMarginOffset + 8 * i);
    const double length = panel->width(), width = panel->height();
    out[0] = {m[0], m[1], z}, out[1] = {length - m[2], m[1], z};
    out[2] = {length - m[2], width - m[3], z}, out[3] = {m[0], width - m[3], z};
  } else if (panel->outline_kind == PANEL_FOUR_POINTS) {
    for (int i = 0; i < 4; ++i)
      out[i] = {panel_outline_get(panel, kQuadOffset + 16 * i), panel_outline_get(panel, kQuadOffset + 8 + 16 * i), z};
  }
  return 1;
}

// Measured in plan only: (0,0) to (300,400) has length 500 and direction (0.6, 0.8, 0). A segment
// too short to have a direction gives 0 and leaves both outputs unset.
int SegmentDirection(const D_POINT segment[2], D_POINT* start, D_POINT* direction) {
  const double dx = segment[1].x - segment[0].x, dy = segment[1].y - segment[0].y;
  const double len = std::hypot(dx, dy);
  if (len <= geo_tolerance) return 0;
  *start = segment[0];
  *direction = {dx / len, dy / len, 0};
  return 1;
}

// The answer 1 means that the probe ran, not that something was hit; callers must look at found in
// the hits. The point is replaced by the first hit and stays unchanged when there is none.
int NicheProbe(D_POINT* point) {
  using namespace niche_probe_work;
  NICHE_PROBE& s = niche_probe;
  s = NICHE_PROBE{};
  s.frame = view_coords_state.ucs_pair[0];
  s.origin = *point;
  D_POINT v{}, p{};
  for (s.step = 0; s.step < 6; ++s.step) {
    Scan scan;
    D_POINT o{};
    mat4_xform_point(&s.frame, &s.origin, &o);
    scan.origin_z = o.z;
    if (!scan_step(&scan)) return 0;
    NICHE_HIT& hit = s.hits[s.step];
    D_POINT next_z{};
    if (scan.best.found) {
      hit = scan.best;
      view_mark_point_all(-1, &hit.point, s.step == 0 ? 4 : 3, 5, kMarkColours);
      if (s.step == 0) {
        *point = hit.point;
        double karkas = 0;
        if (carcass_of(hit.object, &karkas)) s.carcass = karkas;
        if (!FaceViewFrame(&s.frame, hit.object, hit.face, hit.panel, &hit.matrix)) return 1;
        s.first_point = hit.point;
        s.origin = hit.point;
        s.first_step = -1;
        // Skips the frame building below, because the second step uses the frame of the face just
        // hit.
        continue;
      }
      if (s.step == 1) {
        D_POINT c{};
        vec3_lerp(&s.first_point, &hit.point, 0.5, &c);
        vec3_sub(&hit.point, &c, &p);
        v = side_axis(p);
        s.origin = c;
      }
    } else {
      if (s.step == 0 || s.step == 5) return 1;
      if (s.step == 1) {
        // No face behind: one is assumed a fixed gap away from the first.
        MAT4 back;
        if (!mat4_invert(&s.frame, &back)) return 1;
        // The inverse leads from the face frame to world, so its third column is the frame's Z in
        // world.
        D_POINT z{back[2], back[6], back[10]};
        vec3_normalize(&z);
        // The sign differs because FaceViewFrame turns panel and box faces opposite ways. For a
        // box face at the origin with Z up, the assumed point is (0,0,50) and the middle (0,0,25).
        const double gap = s.hits[0].panel ? -kAssumedGap : kAssumedGap;
        const D_POINT assumed{s.first_point.x + gap * z.x, s.first_point.y + gap * z.y, s.first_point.z + gap * z.z};
        D_POINT c{};
        vec3_lerp(&s.first_point, &assumed, 0.5, &c);
        vec3_sub(&s.first_point, &c, &p);
        v = side_axis(p);
        s.origin = c;
      }
    }
    // Sets the Z of the next step's frame. The scan looks down that axis, so the third step
    // searches against p × v, the fourth along it, the fifth against v and the sixth along it. A
    // miss in the third to fifth steps leaves that hit empty and the probe goes on.
    switch (s.step) {
      case 1: vec3_cross(&p, &v, &next_z); break;
      case 2: vec3_cross(&v, &p, &next_z); break;
      case 3: next_z = v; break;
      case 4: vec3_negate(&v, &next_z); break;
      default: return 1;
    }
    s.frame = frame_along_z(s.origin, next_z);
  }
  return 1;
}
