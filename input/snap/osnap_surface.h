// A body face's surface as the centre snap reads it, and the scene's table
// that answers it; the snap table and the candidate tests both use it.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"
#include "render/views/view_pick.h"

// A body face's surface record as the centre snap reads it.
struct OSNAP_SURFACE {
  std::int32_t kind;
  D_POINT vector1;   // kind 1: the first vector
  double params[3];  // the first three parameters
  MAT4 matrix;       // the surface's own frame within the body
};
// The scene's surface table: the record of a body face (hit's drawn object
// and element). Empty: no surface (13111).
extern int (*osnap_surface_of)(const PICK_HIT* pick, OSNAP_SURFACE* out, MAT4* body_matrix);
