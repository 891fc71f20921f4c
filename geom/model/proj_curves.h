// Curves projected onto a plane along a direction: each elementary curve of
// an object (members of paths and groups walked down) gives an object of
// the same kind where the projection keeps it (lines; circles and arcs in
// planes parallel to the target; splines by their control points;
// polylines) and a chain of lines where it
// does not. Nothing here touches the scene.
#pragma once

#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;
struct OMOD_WALK;

// The target plane (n · p + d = 0, n of unit length), the unit direction,
// and the objects the scan has made, in walk order.
struct PROJ_REQUEST {
  D_POINT normal;
  double d;
  D_POINT direction;
  ENT_HEADER* result;
  ENT_LIST results;
};

// The walk's element handler (the walk's user[0] is the PROJ_REQUEST): 1 to
// go on, 0 to stop the walk with failure (message 5242 with "proj_geo_scan"
// for a type that is no curve, 12732 for a polyline seen edge-on or one the
// contour builder cannot take). A curve that projects to a point adds nothing.
int proj_geo_scan(ENT_HEADER* object, OMOD_WALK* walk);
// One object projected: 1 with the new object in *out (not in the scene): the
// one made, or a Path of all of them; 0 with *out null when the walk failed
// or made nothing.
int proj_object_to_plane(ENT_HEADER* object, ENT_HEADER** out, PROJ_REQUEST* request);
