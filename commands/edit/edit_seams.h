// What the editing commands ask of neighbours not built yet. Each empty slot
// answers as noted; the owner fills it at its start-up step. The bend's
// conversion slots are conv_seams (geom/model/conv_walk.h), below the walk
// that calls them.
#pragma once

#include <cstdint>

struct EDIT_SEAMS {
  // The contour editor of the panel domains: draws a new PolyLine into the
  // zeroed 146-byte PolyLine data record; the command's result. Filled by the
  // furniture module's figure editor. Empty: pline shows 5367 and answers 0.
  int (*pdomain_create_new)(std::uint8_t* polyline_data) = nullptr;
};
extern EDIT_SEAMS edit_seams;
