// The input of the bending construction: the rubber bands its command shows
// while it asks for the base line, the corner, the angle and the radius, and
// the group of pieces the construction makes of the bent object for the
// values given. The construction itself is its owner's (bend_seams); while
// it is not there no piece is made and the object stands for itself.
//
// Each preview answers whether drawing may go on (0 when the user moved on).
// Main thread only.
#pragma once

#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"

// What the bending command keeps for its previews: the three base points,
// the first value (the radius) and the second (the angle in degrees), the
// object bent, the shape the last angle or radius preview drew (owned unless
// it is the object itself) and the three fields of the preview record the
// radius preview fills.
struct BEND_INPUT {
  D_POINT base[3];
  double first;
  double second;
  ENT_HEADER* object;
  ENT_HEADER* shape;
  double preview[3];
};
extern BEND_INPUT bend_input;
// Destroys the preview shape and clears everything.
void bend_input_reset();

struct BEND_SEAMS {
  // Bends the object about the base points (radius, angle in degrees, flag):
  // the pieces built go into *pieces (new objects the caller owns); 0 when
  // none can be. Empty: 0.
  int (*construct)(ENT_HEADER* object, const D_POINT base[3], double radius, double angle, int flag,
                   ENT_LIST* pieces) = nullptr;
};
extern BEND_SEAMS bend_seams;

// A new Group of the pieces the construction makes with bend_input's base
// points and these values (flag 0), or the object itself when it makes none.
ENT_HEADER* bend_build_group(double first, double second, ENT_HEADER* object);

// The line from the first base point to the cursor (the rubber line's
// styles, colour 240 both).
int bend_preview_line(int x, int y);
// The corner a cursor point c shows over the base line b0-b1: with n along
// b1 - b0 and m along c - b0, the line from b0 along n x (m x n) meets the
// line from c along n at *x, and *y = *x + b1 - b0. 0 when c lies on the
// base line or the lines do not meet.
int bend_corner_points(const D_POINT* b0, const D_POINT* b1, const D_POINT* c, D_POINT* x, D_POINT* y);
// The base line as a rubber line and, when the cursor shows a corner, B0-X,
// X-Y and Y-B1 marked.
int bend_preview_corner(int x, int y);
// The angle at B0 from B1 to the cursor, in degrees brought to the angle
// step, as the prompt's default number and the second value; the shape
// rebuilt for it is drawn in place of the last one.
int bend_preview_angle(int x, int y);
// The distance of the cursor from the last point as the radius (the three
// preview fields and the first value); the bend's arc of that radius and
// the shape rebuilt for it with the second value.
int bend_preview_radius(int x, int y);
