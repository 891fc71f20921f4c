/*
 * Drives the move of one object that follows the cursor. PlacementRunBegin stores the start matrix
 * and reference point in place_run and must succeed before PlacementStep is called. A step snaps
 * the cursor, turns it into a plain move, lets the modes for the object's place type propose
 * candidates, and tries these from the last to the first with PlacedObjectCollides. The outcome is
 * kept in place_run, where the accepted matrix is what a later step falls back on when nothing
 * fits.
 */
#include "furniture/room/placement/place_step.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/app/break_check.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/placement/place_helpers.h"
#include "furniture/room/placement/place_math.h"
#include "furniture/room/placement/place_modes.h"
#include "furniture/room/placement/place_table.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "render/aux/aux_draw.h"

D_POINT placement_view_dir{0, 0, -1};

namespace {

using place_math::dot;
using place_math::length;
using place_math::sub;

// Groups and breps carry their own matrix; other types count as unmoved.
MAT4 matrix_of(const ENT_HEADER* e) {
  if (e->type == OT_GROUP) return ent_data_as<COMPOSITE_DATA>(e)->placement;
  if (e->type == OT_BREP) return ent_data_as<BREP_DATA>(e)->xform;
  MAT4 m;
  mat4_identity(&m);
  return m;
}

// Compares attributes, not owners, so two records of the same object match even when they were
// built separately.
bool same_object(const PLACE_DESC& a, const PLACE_DESC& b) {
  return a.obj_type == b.obj_type && a.place_type == b.place_type && a.position == b.position;
}

// The point projected along the view direction onto the face when it lies
// inside it as seen in the view.
void project_onto_face(D_POINT* point, const D_POINT face[4]) {
  const D_POINT& dir = placement_view_dir;
  MAT4 view;
  mat4_identity(&view);
  if (!mat4_align_z_to_dir(&view, &dir, 0)) return;
  // The inside test is made in the view's frame, so a face counts as hit when it covers the point
  // on screen, however far away it is.
  if (PointInPolygon(face, 4, point, &view) != 1) return;
  const D_POINT n = place_math::cross(sub(face[1], face[0]), sub(face[3], face[0]));
  const double along = dot(n, dir);
  // A face seen edge-on has no single crossing with the view ray, and the division below would
  // blow up.
  if (std::fabs(along) < 1e-12) return;
  // The length of n cancels out, so it need not be a unit vector. With the face at z = 0, the
  // direction (0, 0, -1) and the point at z = 5, s is -5 / -1 = 5 and the point lands at z = 0.
  const double s = dot(n, sub(face[0], *point)) / along;
  *point = {point->x + s * dir.x, point->y + s * dir.y, point->z + s * dir.z};
}

bool has_unic_id(const ENT_HEADER* object) {
  double v = 0;
  return object && furn_attr_number(object, FA_UnicID, &v);
}

}  // namespace

// The tests read place_run.current_desc, so PlaceCurrentAt has to run for the candidate first.
// Without a table, or when that call fails, the answer is "no collision".
int PlacedObjectCollides(const MAT4*, const MAT4* candidate) {
  if (!PlaceCurrentAt(candidate) || !place_table) return 0;
  const PLACE_DESC& cur = place_run.current_desc;
  const int wall_contact = furn_defaults ? furn_defaults->room.wall_contact : 0;
  for (const PLACE_DESC& e : place_table->room) {
    switch (e.obj_type) {
      case 101:
      case 111: {
        // Walls block just when the wall_contact default is set. The box test is a first sieve;
        // the wall pieces are then tested against the candidate's origin and a point along its X
        // axis.
        if (!wall_contact || !PlaceBoxesOverlap(&cur, &e)) break;
        const D_POINT o{0, 0, 0}, x{1, 0, 0};
        D_POINT p1, p2;
        mat4_xform_point(candidate, &o, &p1);
        mat4_xform_point(candidate, &x, &p2);
        if (BodyHitsWallPieces(&e, &p1, &p2)) return 1;
        break;
      }
      case 103:
      case 106:
      case 109:
      case 116:
        break;
      case 114:
        // The floor works the other way round: the object collides when its plan has left the
        // floor's.
        if (PlanBoxesApart(cur.corners, e.corners)) return 1;
        break;
      default:
        if (PlaceBoxesOverlap(&cur, &e)) return 1;
    }
  }
  // The range is taken once, to drop distant furniture before the costlier box test.
  PLACE_RANGE range;
  PlaceBoxRange(&cur, &range);
  for (const PLACE_DESC& f : place_table->objects) {
    // Objects without a UnicID all read the same default id: only the object
    // itself, or one carrying the moved object's own id, is skipped.
    const bool itself = f.owner == place_run.moved || (f.unic_id == cur.unic_id && has_unic_id(f.owner) &&
                                                        has_unic_id(place_run.moved));
    if (f.longs_type == 2 || f.longs_type == 5 || itself) continue;
    if (PlaceBoxApartFromRange(&f, &range)) continue;
    bool ignored = false;
    for (std::int32_t t : cur.ignored) ignored |= t == f.obj_type;
    if (ignored) continue;
    if (PlaceBoxesOverlap(&cur, &f)) return 1;
  }
  return 0;
}

// The place type decides what the cursor may land on; types 5 and 6 are not snapped. Projection
// moves the point along the view direction, so it stays put on screen and the last covering face
// in loop order wins, not the nearest.
int SnapCursorToRoom(D_POINT* point) {
  const int p = place_run.moved_desc.place_type;
  if (p == 0 && AxisLockPoint(point)) {
    point->z = 0;
    return 1;
  }
  if (p == 5 || p == 6) return 0;
  if (p != 0 && p != 1 && AxisLockPoint(point)) return 1;
  if (place_table && !(p == 1 && AxisLockPoint(point))) {
    for (const PLACE_DESC& e : place_table->room) {
      D_POINT face[4];
      if (e.obj_type == 101) {
        for (int f = 0; f < 5; ++f) {
          FaceCorners(e.corners, f, face);
          project_onto_face(point, face);
        }
      } else if (e.obj_type == 114) {
        for (int f = 0; f < 6; ++f) {
          FaceCorners(e.corners, f, face);
          project_onto_face(point, face);
        }
      } else if (e.obj_type == 116 && place_run.current_desc.place_type == 7) {
        const PLACE_DESC& c = place_run.current_desc;
        // Puts the point one object height below the ceiling's underside: with that at 2500 and a
        // height of 700, z becomes 1800.
        point->z = e.corners[0].z - (c.corners[4].z - c.corners[0].z);
      }
    }
  }
  // From here the result is about the current description's type. The point may already have been
  // moved even when 0 is returned.
  const int cp = place_run.current_desc.place_type;
  if (cp == 0 || cp == 5) return 0;
  if (cp == 1) {
    if (!place_run.hanging_line) return 0;
    point->z = place_run.hang_level;
    return 1;
  }
  if (place_table) {
    for (const PLACE_DESC& o : place_table->objects) {
      // Keeps the point from landing on the moved object's own record, unless place_run.source is
      // set.
      if (same_object(o, place_run.moved_desc) && !place_run.source) continue;
      for (int f = 0; f < 6; ++f) {
        D_POINT face[4];
        FaceCorners(o.corners, f, face);
        project_onto_face(point, face);
      }
    }
  }
  return 1;
}

// On failure place_run may be partly filled, so no step should follow a 0. The start matrix must
// be invertible.
int PlacementRunBegin(ENT_HEADER* moved) {
  if (!moved || (moved->type != OT_GROUP && moved->type != OT_BREP)) return 0;
  place_run.moved = moved;
  place_run.start = matrix_of(moved);
  if (!mat4_invert(&place_run.start, &place_run.start_inverse)) return 0;
  place_run.current = place_run.accepted = place_run.start;
  if (!GetPlacementInfo(moved, &place_run.moved_desc, 1)) return 0;
  place_run.hanging_height = placement_hanging_height;
  place_run.remembered_wall = -1;
  place_run.owner_group = nullptr;
  if (!place_run.current_desc.contacts) PlaceDescContacts(&place_run.current_desc, 1);
  PlaceCurrentAt(&place_run.start);
  const PLACE_DESC& c = place_run.current_desc;
  // The middle of the bottom front edge, which a step brings to the cursor: corners at x = 0 and x
  // = 600 give x = 300.
  place_run.reference_point = {(c.corners[0].x + c.corners[1].x) / 2, (c.corners[0].y + c.corners[1].y) / 2,
                               (c.corners[0].z + c.corners[1].z) / 2};
  return 1;
}

int PlacementStep(const D_POINT* cursor, int draw) {
  const int p = place_run.moved_desc.place_type;
  D_POINT point = *cursor;
  SnapCursorToRoom(&point);
  if (p == 0) point.z = 0;
  // Measured from the start placement, not from the last step, so errors do not add up over a long
  // drag.
  const D_POINT offset{point.x - place_run.reference_point.x, point.y - place_run.reference_point.y,
                       point.z - place_run.reference_point.z - place_run.hanging_height};
  MAT4 c = place_run.start;
  mat4_translate(&c, &offset);
  place_candidates.count = 0;
  // Pushed first and therefore tried last: the plain move is the fallback when the proposals of
  // the modes collide.
  PushPlaceCandidate(&c, 0, -1, nullptr);
  switch (p) {
    case 3: PlaceModeHangBelow(); break;
    case 5: PlaceModeEmbedding(); break;
    case 6: PlaceModePairing(); break;
    case 0:
    case 1:
    case 2:
      // The order of the calls is a ranking, because later candidates are tried first: a corner
      // goes before a plain wall contact.
      PlaceModeRememberedWall();
      if (!PlaceModeAtWall()) return 0;
      PlaceModeCorner();
      if (p == 2) PlaceModeStackOnTop();
      else if (!PlaceModeSoftContact()) return 0;
      break;
    default: break;
  }
  const PLACE_CANDIDATE* taken = nullptr;
  for (int i = place_candidates.count - 1; i >= 0 && !taken; --i) {
    PLACE_CANDIDATE& k = place_candidates.items[i];
    // Kinds 5 and 6 are taken without a collision test, as is the last candidate when checking is
    // off.
    if (k.kind == 5 || k.kind == 6 || !place_run.collision_check) {
      taken = &k;
      break;
    }
    // Breaking off here leaves the current and accepted matrices of the previous step in force.
    if (user_break_check()) return 0;
    if (!PlacedObjectCollides(&place_run.start, &k.matrix)) taken = &k;
  }
  if (taken) {
    // The test used the candidate's matrix, but what is kept is its apply matrix.
    place_run.current = place_run.accepted = taken->apply;
    std::memcpy(place_run.label, taken->label, sizeof place_run.label);
    if (taken->kind != 5 && taken->kind != 6) place_run.owner_group = nullptr;
    place_run.remembered_wall = taken->value;
  } else {
    // Every candidate collided, so the object stays at the last accepted place.
    place_run.current = place_run.accepted;
    place_run.owner_group = nullptr;
  }
  if (draw) {
    const PLACE_DESC& d = place_run.moved_desc;
    // The box is given in the object's own axes by two opposite corners; the current matrix
    // carries it to its place.
    view_draw_box(-1, &d.corners[0], &d.corners[6], &place_run.current, 1, 0, 0, 7, 0);
    if (place_run.label[0]) {
      static const std::uint8_t colours[3] = {7, 0, 0};
      view_draw_text_all(-1, &point, place_run.label, 0, colours, 0);
    }
  }
  return 1;
}
