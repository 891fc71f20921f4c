// The process-wide state of the curve routines that several units share: the
// sampling steps, the shared arc context and the off-element option.
// Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/arc_frame.h"
#include "geom/kernel/vec.h"

struct CURVES_STATE {
  // The sampling step for curves; 0.2 unless the display settings set it.
  double curve_sample_step = 0.2;
  // The longest step between collected points on lines; 0 (or |d| below 1000
  // times the length tolerance) none.
  double curve_max_step = 0;
  // The shared context; arc_prepare_eval fills it (kind 0 circle, 1 arc, 2 nothing).
  ARC_EVAL arc_shared_eval{};
  // Accept a point off its element with warning 13158 (an option of the
  // settings); off at start.
  std::int32_t opt_accept_off_element = 0;
};
extern CURVES_STATE curves_state;

// Vertex n of a curve object's point list; supplied by the construction tools.
using GeoCurveVertexFn = void (*)(const void* curve, const D_POINT* points, int n, D_POINT* out);

// Filled by the construction tools; while geo_curve_vertex is empty,
// elem_vertex_on_checked answers null for a curve object.
struct CURVES_SEAMS {
  GeoCurveVertexFn geo_curve_vertex = nullptr;
};
extern CURVES_SEAMS curves_seams;
