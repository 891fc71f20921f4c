// The type data of the elementary object types as geometry code reads and
// writes it. The numbers are the object machinery's registry numbers; they
// also serve as the element kinds of the pairwise intersections.
#pragma once

#include "geom/kernel/vec.h"

enum GeoElemKind : int {
  GEO_KIND_POINT = 1,
  GEO_KIND_LINE = 2,
  GEO_KIND_CIRCLE = 3,
  GEO_KIND_ARC = 4,
  GEO_KIND_SPLINE = 10,
  GEO_KIND_POLYLINE = 12,  // its data is a CONTOUR, geom/kernel/contour.h
};

// "Line": start and end point; also every segment argument of the kernel.
struct LINE_DATA {
  D_POINT start;
  D_POINT end;
};

// "Circle": the first three members of the Arc data. The normal is the axis
// of the circle's plane and need not be of unit length.
struct CIRCLE_DATA {
  double radius;
  D_POINT normal;
  D_POINT centre;
};

// "Arc": the circle followed by the end points, the start angle (the polar
// angle of start - centre in the arc's plane) and the signed sweep (positive
// counter-clockwise about the normal; a full circle has ±2π with end = start).
// Routines that take "circle or arc" take a CIRCLE_DATA and read the arc
// members only when told the data is an arc.
struct ARC_DATA : CIRCLE_DATA {
  D_POINT start;
  D_POINT end;
  double start_angle;
  double sweep;
};

static_assert(sizeof(LINE_DATA) == 48);
static_assert(sizeof(CIRCLE_DATA) == 56);
static_assert(sizeof(ARC_DATA) == 120);
