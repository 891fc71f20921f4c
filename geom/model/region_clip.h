// Curves cut by a plane region: the per-curve workers that split a line, an
// arc or circle, or a spline where it crosses the boundary of a region
// contour, and keep the pieces on the side asked for; and the point test and
// arc crossings they rest on.
//
// The region is a closed contour record (one contour, or a region of an outer
// contour and holes) placed in space by its matrix; a curve is seen along the
// region's normal, so the region acts as the prism it sweeps. Workers answer
// 1 when done and 0 on failure: a crossing that cannot be computed (an arc
// whose plane is not parallel to the region's), a point that cannot be
// classified, a piece that cannot be allocated. The pieces made before a
// failure stay in the output list; nothing here shows a message.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/curves/contour.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_model.h"

struct SPLINE_DATA;

// Classes of a point against a region.
enum RegionPointClass : std::int32_t {
  REGION_INSIDE = 0,
  REGION_OUTSIDE = 1,
  REGION_BOUNDARY = 2,
};

// Which pieces a worker keeps.
enum ClipKeepMode : std::int32_t {
  CLIP_KEEP_INSIDE = 1,   // inside the region or on its boundary
  CLIP_KEEP_OUTSIDE = 2,  // outside
};

// A cut point: the point and its position along the curve (a line's
// parameter, an arc's angle from its start, a spline's parameter).
struct CLIP_CUT_POINT {
  D_POINT point;
  double position;
};

// Given by the caller. Without an output list a worker only collects: the
// cut points not yet in `points` (equal within the length tolerance) are
// appended to it.
struct CLIP_CONTEXT {
  const CONTOUR* region;
  BARR* points;        // CLIP_CUT_POINT records; initialised by the caller
  std::int32_t mode;   // ClipKeepMode
  ENT_LIST* out;       // the kept pieces, or null
};

// 1 and the class of the point, or 0 for a region that is not a closed
// contour or a point that cannot be placed in its plane.
int region_classify_point(const D_POINT* point, const CONTOUR* region, std::int32_t* cls);
// The crossings of the arc (a full turn: the circle) with the region's
// boundary, appended to out as CLIP_CUT_POINT in no particular order; 0 when
// the arc's plane is not parallel to the region's.
int arc_region_intersect(const ARC_DATA* arc, const CONTOUR* region, BARR* out);

// The workers. The new pieces take the source's colour, line type, line-type
// scale, line width and layer and share its attribute set; lines give lines,
// arcs and circles give arcs (a circle that no crossing splits stays a
// circle), splines give spline pieces. A circle is passed as an ARC_DATA of
// a full turn with the source of type Circle.
int ClipCurveByRegion(const ENT_HEADER* source, const LINE_DATA* line, CLIP_CONTEXT* ctx);
int ClipCurveByRegion(const ENT_HEADER* source, const ARC_DATA* arc, CLIP_CONTEXT* ctx);
int ClipCurveByRegion(const ENT_HEADER* source, const SPLINE_DATA* spline, CLIP_CONTEXT* ctx);

// The point of the arc at t in [0, 1] of its sweep; 0 when the arc has no frame.
int ClipCurvePointAt(const ARC_DATA* arc, double t, D_POINT* out);
