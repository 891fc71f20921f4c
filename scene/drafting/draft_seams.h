// What the drafting objects ask of the construction commands that come later.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "scene/drafting/draft_types.h"

struct ENT_HEADER;

struct DRAFT_SEAMS {
  // The dimension builder of the dimension commands (not built yet): finds
  // the text point's position (0: nothing found) and makes the Dim object
  // from the prepared record, the builder answers (option, 14, 1) and the two
  // points with the found one. Empty: the text point as given, and the
  // drafting's own placement (linear, radius and diameter; no angular).
  int (*dim_resolve_point)(const D_POINT* text_point, D_POINT* out);
  ENT_HEADER* (*dim_builder)(DIM_REC* prepared, const std::int32_t answers[3], const D_POINT points[3]);
};
extern DRAFT_SEAMS draft_seams;
