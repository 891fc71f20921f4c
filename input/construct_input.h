// Small pieces the interactive construction commands share: the corners of a
// rectangle in a plane, the frame and arc values of a bend from its three
// base points, and the outline of a camera that the views show.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/viewdef.h"

// The arc values of the bending construction's work record: its two leading
// points, a word, the angle, radius and third value, the turn flag and kind.
struct BEND_ARC {
  D_POINT first;
  D_POINT second;
  std::int32_t value;
  double angle;
  double radius;
  double third;
  std::int16_t turn;
  std::int32_t kind;
};

// The corners (x1, y1), (x1, y2), (x2, y2), (x2, y1) at height z, each taken
// through the matrix.
void rect_corners(double x1, double y1, double x2, double y2, double z, D_POINT out[4], const MAT4* matrix);

// The bend's frame from its base points: *matrix takes the plane of p0, p1,
// p2 to one whose x axis is the plane's normal and whose y axis runs from p0
// towards p1 (turned half round x unless turn is set); the arc runs from the
// origin to (0, 2 radius, 0). A degenerate plane gives the frame at the origin.
void bend_arc_setup(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double radius, double angle,
                    double third, int turn, int kind, BEND_ARC* arc, MAT4* matrix);

// A camera's outline in world coordinates: 0 its target, 1 its eye; 2..13
// the window rectangles (a parallel camera, flag VIEWDEF_PARALLEL: two axis
// ticks 2, 3, the near square 4..7 and the far square 8..11; otherwise the
// window at the scene's depth 2..5, at the near plane 6..9 and at the far
// plane 10..13); 14 and 15 the centres of the near and far planes. Points of
// planes that are off are not written.
struct CAMERA_OUTLINE {
  D_POINT p[16];
};
// Sets the view up from the camera and the scene extents (null: a view of its
// own with the standard window) and, when given, fills the outline. 0 when
// the view cannot be set up from the camera.
int camera_outline(const VIEW_CAMERA* camera, VIEW_PROJ* view, CAMERA_OUTLINE* outline);
