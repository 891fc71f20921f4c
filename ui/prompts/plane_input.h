// The plane of a cut, mirror or projection as the user gives it: a picked
// Circle or Arc (its own plane, at once), or three points, each a picked
// Point, a pair from a picked Line, or typed after the keyword 17307. A
// curve the caller already holds gives the first two points (its ends).
//
// Results: 3 with the plane (unit normal and d, normal . p + d = 0) and a
// point on it (the circle's centre, else the first point); 0 when the user
// stopped after a message; otherwise the request result that ended the
// dialogue (plane and point unchanged then). Main thread only.
#pragma once

#include "geom/kernel/vec.h"

struct ENT_HEADER;

struct PLANE_RECORD {
  D_POINT normal;
  double d;
};

enum : int {
  PLANE_INPUT_FIRST_PROMPT = 5101,
  PLANE_INPUT_NEXT_PROMPT = 5102,
  PLANE_INPUT_TYPED_PROMPT = 15691,
  PLANE_INPUT_KEY_POINT = 17307,
  PLANE_INPUT_NO_PLANE = 12636,
  PLANE_INPUT_SAME_POINT = 12637,
};

int plane_input(PLANE_RECORD* plane, D_POINT* point, ENT_HEADER* curve);
