// The curves of an object, of any nesting, fed into a contour builder as one
// chain: lines, circles, arcs, splines and polylines become builder pieces
// in the walk's direction (a reversed path reverses them), each point taken
// through the walk's inherited placement (groups, blocks) and then the
// record's matrix, only x and y kept.
//
// Failures: the handlers answer 1, or 0 when a conversion failed (a spline
// that gives no pieces, a polyline that cannot be reversed); the builder's
// own refusals (a piece without length, a piece after a close) stop the walk
// as well, its error left in the builder. Other object types are walked
// through (their members) or passed over.
#pragma once

#include "geom/curves/contour_builder.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"

// The walk's user record.
struct CURVE_BUILD_REC {
  MAT4 matrix;  // the placement of the result
  CNT_BUILDER* builder;
};

// Walks the object with the curve handlers; 1 when every curve went in.
int contour_collect_curves(ENT_HEADER* object, CURVE_BUILD_REC* rec);

// The walk handler of every curve type: the handler of the object's type.
int CurveStepDispatch(ENT_HEADER* object, OMOD_WALK* walk);
int LineToBuilder(ENT_HEADER* object, OMOD_WALK* walk);
int CircleToBuilder(ENT_HEADER* object, OMOD_WALK* walk);
int ArcToBuilder(ENT_HEADER* object, OMOD_WALK* walk);
int SplineToBuilder(ENT_HEADER* object, OMOD_WALK* walk);
int PolyLineToBuilder(ENT_HEADER* object, OMOD_WALK* walk);
