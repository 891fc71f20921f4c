// The work values the line, arc and polyline edits share with their
// previews, and with the panel editing of the furniture module that draws
// through the same previews. Process-wide, main thread only; a command sets
// them up before it prompts.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/mat4.h"

struct EDIT_WORK {
  // Point 0 the last point, points 1 and 2 further points, in world coordinates.
  D_POINT points[3];
  // The working plane (n · p + d = 0) and direction along which cursor
  // points are moved onto it.
  D_POINT plane_normal;
  double plane_d;
  D_POINT direction;
  // World to the drawing plane (z 0) and back.
  MAT4 frame, inverse;
  ARC_DATA arc;  // the arc a preview built last
  // Word 0 the element mode of the polyline previews (0 segment, 1 arc
  // tangent to the previous segment, 2 and 3 segments, 4 arc through three
  // points, 5 arc tangent to the cursor's direction, 6 the same ending
  // tangentially); word 1 set: cursor points go onto the working plane first;
  // words 2 and 3 the edit modes the line and arc previews read.
  std::int16_t mode[4];
  double value;  // the value a preview shows
};
extern EDIT_WORK edit_work;
