// The process-wide state of the solid routines that several of their units
// share: the work record, the switches of the edge filing and of the
// operation driver, the hidden-line pass, the body streams. Main thread only.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"

struct CNTR;
struct CNTR_SET;
struct CNTR_SHELL;
struct ENT_LIST;
struct HL_EDGES;

// The running solid operation as the edge routines see it: the driver fills
// it when a run starts and clears it (bool_edge_state_clear) when it ends.
struct BOOL_EDGE_STATE {
  CNTR_SET* sets[2];  // the pieces of operand A and of operand B
  int current;        // 0 while a record of A is cut, 1 for B
  CNTR* scratch;      // where a piece across is loaded; null: made per call
  // Appends a "Line" from p to q to the run's debug list; null: none kept.
  int (*debug_line)(const D_POINT* p, const D_POINT* q);
};

struct SOLID_STATE {
  // The work record (type 2; 250 vertices, 400 edges, 222 rings, 202 faces,
  // angles), counted by its users and freed when the last one leaves.
  CNTR* cntr_work = nullptr;
  // Set by the solid-operation driver: cntr_add_edge then answers an existing
  // edge between the same vertices.
  int cntr_edge_dedupe = 0;
  // The face being cut and the axis (0..2) along which its crossings were
  // sorted: set by the plane clipping and by the callers of the crossing sort,
  // read by the cut-edge filing.
  std::int16_t cntr_cur_face = 0;
  std::int16_t cntr_sort_axis = 0;
  // The smoothing half-width of the conversions into bodies (π/6 at start).
  double geo_smooth_angle = GEO_PI / 6;
  // Shows message 5032 when an operation has no result (on at start).
  int bool_report = 1;
  // Cleared by a failed load or occlusion step; the driver sets it before a
  // piece and tests it after.
  int hl_pass_ok = 1;
  // Told when a hidden-line list growth moved the upper region up by delta
  // (the occlusion run moves its references into it); null outside a run.
  void (*hl_upper_moved)(const HL_EDGES* edges, int delta) = nullptr;
  BARR brep_streams{};  // BREP_STREAM entries by body stream index
  BOOL_EDGE_STATE bool_edge_state{};
};
extern SOLID_STATE solid_state;

// Makes a body of the shell and appends it to the list (cntr_assemble.h).
using CntrBodyMaker = int (*)(const CNTR_SHELL* shell, ENT_LIST* list);

// Filled by the object model (geom/model) at its start; while empty, shells
// make no bodies and the assembly fails.
struct SOLID_SEAMS {
  CntrBodyMaker cntr_body_maker = nullptr;
};
extern SOLID_SEAMS solid_seams;
