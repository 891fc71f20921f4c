// Faces of a solid operation's operands held flat (scene coordinates, one
// polygon with holes a face), and the queries the operation decides them by:
// where a point lies against the other operand, which side classes and point
// classes survive an operation, a point strictly inside a face, whether the
// faces of a record hang together, and the plane that halves a face.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/vec.h"
#include "geom/solid/cntr.h"

// One planar face: the outer ring first (counter-clockwise seen from the side
// the normal points to), holes after (clockwise); no ring repeats its first
// point at the end. The plane's normal points out of the body.
struct BOOL_FACE {
  std::vector<std::vector<D_POINT>> rings;
  CNTR_PLANE plane;
  D_POINT box[2];           // minimum, maximum
  std::uint8_t material = 0;
};

// The faces of one operand.
struct BOOL_BODY {
  std::vector<BOOL_FACE> faces;
  D_POINT box[2];
  int closed = 1;  // the body's open is not 1
};

enum BoolPointClass : int {
  BOOL_POINT_INSIDE = 0,
  BOOL_POINT_OUTSIDE = 1,
  BOOL_POINT_ON = 2,
  BOOL_POINT_UNDECIDED = -1,  // no ray got clear of every edge (13004 shown)
};

// Side classes of a face part against the other operand.
enum BoolSideClass : int {
  BOOL_SIDE_OUTSIDE = 0,
  BOOL_SIDE_INSIDE = 1,
  BOOL_SIDE_ON_OPPOSITE = 2,  // on its surface, the normals opposite
  BOOL_SIDE_ON_SAME = 3,      // on its surface, the normals alike
  BOOL_SIDE_UNDECIDED = -1,   // the point could not be classified
};

// Operation codes.
enum BoolOp : int {
  BOOL_OP_UNION = 0,
  BOOL_OP_INTERSECTION = 1,
  BOOL_OP_DIFFERENCE = 2,
  BOOL_OP_SECTION = 3,
  BOOL_OP_TEST = 4,
};

// 1 keep, -1 drop, 0 undecided: a whole piece by the class of one of its
// points (operand 1 A, 2 B).
int bool_keep_rule(int op, int operand, int point_class);
// 1 keep, 0 drop: a face part by its side class.
int bool_side_keep(int op, int operand, int side_class);
inline int boolean_keep_side(int op, int operand, int side_class) { return bool_side_keep(op, operand, side_class); }

// The plane of a ring list (Newell's normal, unit) and the box; 0 for a
// degenerate face.
int bool_face_finish(BOOL_FACE* face);
// 0 inside, 1 outside, 2 on the boundary of the face (within tol); the point
// is taken as lying in the face's plane.
int face_point_class(const BOOL_FACE& face, const D_POINT& p, double tol);
// A point strictly inside the face, at least a little more than tol from its
// boundary where the face allows it; 0 when none was found.
int bool_face_inner_point(const BOOL_FACE& face, double tol, D_POINT* out);
// The class of the point against a closed body of faces (rays in several
// fixed directions, then in directions drawn from the point, until one
// misses every edge; BOOL_POINT_UNDECIDED when none does). With the point on a face and
// normal_on given, that face's normal is stored there.
int body_point_class(const D_POINT& p, const BOOL_BODY& body, double tol, D_POINT* normal_on);
// The faces of a record added to the body as flat faces, its box grown by
// them (set it empty first); faces without area are passed over. 0 when a
// loop cannot be walked.
int bool_read_faces(const CNTR* r, BOOL_BODY* body);
// The side class of a face part whose inner point is p.
int bool_face_side_class(const BOOL_FACE& part, const D_POINT& p, const BOOL_BODY& other, double tol);
// 1 when every face of the record is reachable from face 1 across edges
// shared inside it; the reached faces keep flag bit 7.
int body_faces_connected(CNTR* r);
// The plane through the middle of the face's largest extent, across it.
void face_split_plane(const BOOL_FACE& face, CNTR_PLANE* out);

// The face's 2D frame: the coordinates kept when the normal's largest
// component is dropped, swapped when that component is negative, so that a
// ring counter-clockwise about the normal stays counter-clockwise.
struct BOOL_AXES {
  int drop, u, v;
};
BOOL_AXES bool_face_axes(const CNTR_PLANE& plane);
inline double bool_u(const BOOL_AXES& a, const D_POINT& p) { return vec3_coord(&p, a.u); }
inline double bool_v(const BOOL_AXES& a, const D_POINT& p) { return vec3_coord(&p, a.v); }
// The point of the plane above (u, v).
D_POINT bool_lift(const BOOL_AXES& a, const CNTR_PLANE& plane, double u, double v);
// The signed distance of a point from a plane.
inline double bool_plane_distance(const CNTR_PLANE& pl, const D_POINT& p) {
  return pl.a * p.x + pl.b * p.y + pl.c * p.z + pl.d;
}
