// Whether a point lies inside a closed body, outside it or on its surface:
// the +x ray from the point (in the body's own coordinates) is counted
// against the body's pieces. A first walk collects the vertices near the
// ray and counts the crossings; when a vertex lies on the ray, a second walk
// counts again with the model turned about the point's vertical line so that
// the ray passes between vertices.
//
// A body asked once keeps a tree of its faces on its stream entry
// (geom/solid/brep_tree.h), made on that first call and again when the entry
// or the tolerance changes; the tree answers unless a vertex lies on the ray,
// and its answers are those of the walks.
//
// The pieces are loaded into the process-wide work record, so a call while
// another walk holds that record is refused (internal error 13004). The
// length tolerance is rescaled from the body's box for the call and put back
// on every path. A user break shows 13003 and answers 0.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"

enum BrepPointClass : std::int32_t {
  BREP_POINT_INSIDE = 0,
  BREP_POINT_OUTSIDE = 1,
  BREP_POINT_ON = 2,
};

// The state of one call, handed to the two visitors through the walk's user slot.
struct BREP_POINT_TEST {
  D_POINT q;                     // the point in the body's own coordinates
  double t;                      // the length tolerance of the call
  std::vector<D_POINT> points;   // collected vertices near the ray
  int state = 0;                 // 1 collecting; 2 a vertex on the ray or at the point
  std::int32_t count = 0;        // pieces crossed an odd number of times
  bool turned = false;
  MAT4 turn;
};

struct OMOD_WALK;

// 1 with *point_class set (BrepPointClass), or 0: the body is open (13001
// with 5005), its transform has no inverse, a walk failed, the work record is
// in use (13004) or the user broke off (13003).
int brep_point_classify(const D_POINT* point, ENT_HEADER* body, std::int32_t* point_class);
// The same answer from the walks alone, leaving the body's tree aside.
int brep_point_classify_walk(const D_POINT* point, ENT_HEADER* body, std::int32_t* point_class);
// The walk visitors; walk->user[0] points at the BREP_POINT_TEST. Both
// answer 1 to go on, 2 when the point lies on the piece (state 2), 0 on a
// break or a piece whose planes cannot be made.
int brep_ray_collect_visit(ENT_HEADER* object, OMOD_WALK* walk);
int brep_ray_count_visit(ENT_HEADER* object, OMOD_WALK* walk);
// Orders two collected points by the angle of their direction from q in the
// x-y plane (0 when the offset in y is below t): -1, 0 or 1.
int brep_ray_angle_compare(const D_POINT* q, double t, const D_POINT* a, const D_POINT* b);
