// The closed planar contours of a walk sorted by the plane they lie in, so
// that each plane is filled on its own: two walk steps for an object walk and
// the grouping of one contour into the plane table the walk record carries
// (its user[0]). A plane takes a contour whose normal is the same or the
// reversed one within the angle tolerance and whose offset is the same (the
// negated one for a reversed normal) within the length tolerance.
//
// Steps answer as the walk expects: 3 the contour is done (grouped or passed
// over, the walk goes no deeper), 1 walk on into the object, 0 failure (a
// contour whose plane cannot be had, or a table that cannot grow).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct OMOD_WALK;

// One contour of a plane, with its placement (the identity).
struct HATCH_PLANE_ITEM {
  ENT_HEADER* contour;
  MAT4 matrix;
};
// An entry of the plane table: the plane (normal, offset: n.p + offset = 0)
// and a block array of HATCH_PLANE_ITEM.
struct HATCH_PLANE {
  double normal[3];
  double offset;
  BARR items;
};

// An empty table (a block array of HATCH_PLANE); free it with hatch_planes_free.
int hatch_planes_init(BARR* table);
void hatch_planes_free(BARR* table);

// The walk's before step: a Path is grouped as one contour; any other object 1.
int hatch_walk_before(ENT_HEADER* object, OMOD_WALK* walk);
// The walk's element step: circles, splines and polylines are grouped; other
// geometry 3.
int hatch_walk_geometry(ENT_HEADER* object, OMOD_WALK* walk);
// Groups one contour: one neither closed nor planar is passed over (3).
int hatch_group_contour(OMOD_WALK* walk, ENT_HEADER* object);

struct HATCH_STYLE;
// The hatch style dialog on the hatch command's style (the slot
// hatch_seams.style_dialog): 3 with the style changed, 2 cancelled, 0 when
// its pattern is not usable at its scale.
int hatch_style_from_dialog(HATCH_STYLE* style);
