// Panel build: the outline from the base shape with the outline operations
// applied (contour Booleans through the edge graphs), the body extruded from
// it and cut by the body operations, the treatment kinds' phases at four
// points of the build, and the new Panel object; also an operation's frame,
// mirroring and the tool cut and frame the build uses.
//
// Failures: the two messages are a Boolean that leaves more than one outline
// (13001 with field 4 of text 12738) and building a view-only record (5196
// with field 5 of 12738); everything else answers 0 (or null) for the caller
// to report. A build consumes its record. Main thread only.
#pragma once

#include <cstdint>

#include "geom/model/o_list.h"
#include "scene/panel/pnl_work.h"

struct ENT_HEADER;
struct OMOD_WALK;

// Seconds spent in outline Booleans and in whole builds since start.
struct PNL_BUILD_STATS {
  double outline_seconds;
  double build_seconds;
};
extern PNL_BUILD_STATS pnl_build_stats;

// The frame whose z axis is the normal and x axis the direction (made
// perpendicular), at the origin; 0 for degenerate vectors.
int tool_frame(const D_POINT* normal, const D_POINT* direction, const D_POINT* origin, MAT4* out);
// The outline extruded over 2 size in the frame (from depth - 2 size, or
// from -size for a depth below the length tolerance), faces coded flags >> 4
// (1 when 0) where the outline has no code, taken from the body: 1 when
// exactly one body results, which replaces the body unless a list is given.
int tool_cut(ENT_HEADER** body, CONTOUR* outline, const MAT4* frame, double depth, double size, ENT_LIST* list,
             int flags);

int pnl_base_outline(PNL_WORK* w, CONTOUR* out, double corners[8]);
double pnl_outline_size(const CONTOUR* outline);
// Mode 1, 3, 5, 7: side 0..3 of the corners; 9 a point; -1 free. 0 for an
// unknown mode or a null side.
int pnl_place_frame(PNL_PLACE* place, const double corners[8], double thickness, D_POINT* origin,
                    D_POINT* direction, D_POINT* normal, double* depth);
void pnl_place_mirror_flags(const PNL_PLACE* place, int* mirror_y, int* mirror_x);
void pnl_outline_mirror(CONTOUR* outline, int axis);
void pnl_outline_mirror_by_place(const PNL_PLACE* place, CONTOUR* outline);
void pnl_place_mirror_matrix(const PNL_PLACE* place, MAT4* out);
// The outline turned a quarter about y and extruded by the length (caps coded
// codes[0] and codes[1]); null when it cannot be made.
ENT_HEADER* pnl_section_body(const CONTOUR* outline, double length, const std::uint8_t codes[2]);

int pnl_op_apply_outline(CONTOUR* outline, const PNL_OP* op, const double corners[8], int add, int* built);
int pnl_op_apply_body(ENT_HEADER** body, PNL_OP* op, const double corners[8], double thickness, double size,
                      int* built, ENT_LIST* list);
int pnl_outline_build(PNL_WORK* w, CONTOUR* out, double corners[8], double* size, std::int32_t* failures);
int pnl_outline_build_simple(PNL_WORK* w, CONTOUR* out);
// Build flag 1: the new Panel object (not yet in the scene), or null; 0: the
// record is discarded. Either way the record is consumed.
ENT_HEADER* pnl_body_build(PNL_WORK* w, int build);
// With the outline's corners, the record's own body (when it has one) is cut
// by the body operations as the built one was.
void pnl_work_attach_body(PNL_WORK* w, ENT_HEADER* body, const double corners[8] = nullptr, double size = 0);
// Runs the treatment kinds of the phase that are not switched off (0x02,
// 0x04), each with its first assignment's data in the staging buffer.
void pnl_kind_run_phase(std::int32_t phase, PNL_WORK* w, void* first, void* second);
// A walk callback: bodies (type 6) visited go into the std::vector of
// ENT_HEADER* that user[0] points at.
int pnl_walk_collect_bodies(ENT_HEADER* object, OMOD_WALK* walk);
