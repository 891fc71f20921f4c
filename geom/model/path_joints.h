// Path joints and curve crossings: the check of a Path's members (each starts
// where the previous one ends; smooth joints marked; a path whose end meets
// its start marked closed, one that no longer does unmarked), and whether two
// curves cross or one curve crosses itself.
//
// The flags live in the second header word (flags2).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"

struct OMOD_WALK;

enum : std::uint16_t {
  ENT2_PATH_CLOSED = 0x0010,     // a Path whose end meets its start
  ENT2_JOINT_START = 0x0040,     // the joint at the member's own start is smooth
  ENT2_JOINT_END = 0x0080,       // the joint at the member's own end is smooth
};
// A contour found free of self-crossings carries CURVE_SIMPLE (curve_ends.h).

// The visit state of one check (process-wide for the call).
struct PATH_JOINT_STATE {
  ENT_HEADER* first;
  int first_reversed;
  D_POINT first_start;
  D_POINT first_dir;      // start direction in path order
  ENT_HEADER* previous;
  int previous_reversed;
  int previous_kind;
  D_POINT previous_end;
  D_POINT previous_dir;   // end direction in path order
  std::int32_t members;
};

// 1 when every joint meets (joint bits set, the closed flag set or cleared
// by whether the end meets the start); 0 when a joint is open (13001 with
// 5862 and the six coordinates) or the walk fails.
int cntr_collect_from_tree(ENT_HEADER* path);
// A built or rebuilt Path (or Group) checked as one contour: its joints and
// closed mark (cntr_collect_from_tree), its flat mark (obj_plane_get) and its
// simple mark (CURVE_SIMPLE when cntr_from_curves finds no self-crossing,
// cleared when it finds one). 1, or 0 when a check fails (marks then partly
// set).
int path_check_contour(ENT_HEADER* path);
// A built PolyLine's kind bits in flags2 from its contour: flat always,
// closed with the contour's closed flag, simple when the contour is a region
// or was checked free of self-crossings as it was built, else by the
// crossing test (cntr_from_curves). 1, or 0 when the test fails (the simple
// bit then cleared).
int polyline_check_contour(ENT_HEADER* polyline);
// The walk visitor: checks and marks one joint; 0 stops the walk.
int path_joint_visit(ENT_HEADER* member, OMOD_WALK* walk);
// Sets or clears the joint bits of the previous and the current member by
// whether the current member's direction at the joint (dir, in path order)
// is parallel to the previous member's end direction.
void path_joint_mark(const D_POINT* dir, int reversed, PATH_JOINT_STATE* state, ENT_HEADER* current);
// The start and end points and unit start and end directions of a Line, Arc,
// Circle, Spline or PolyLine geometry (kind 2, 4, 3, 10, 12; a PolyLine's in
// model space through its placement); 0 for another kind, a spline that
// cannot be evaluated or a PolyLine region.
int path_elem_ends(int kind, const void* geometry, D_POINT dirs[2], D_POINT points[2]);
// The start (end_flag 0) or end point (1) of a Line, Arc or Spline geometry;
// other kinds show 13004 and give a zero point, as does a bad spline.
void path_elem_point(int kind, int end_flag, D_POINT* out, const void* geometry);
// 0x0040 for 0, 0x0080 for 1.
inline std::uint16_t path_joint_bit(int index) { return index ? ENT2_JOINT_END : ENT2_JOINT_START; }
// Curve crossing: 2 when A and B cross (B null: when A crosses itself), 1
// when not, 0 on failure or a user break.
int cntr_from_curves(ENT_HEADER* a, ENT_HEADER* b);
// The polyline points of a curve object (Line, Circle, Arc, Spline, Path,
// PolyLine) into a chain of CHAIN_PT (barr_init'ed here); its closed flag. 0
// for another type or a curve that cannot be sampled.
int curve_collect_points(ENT_HEADER* curve, BARR* chain, int* closed);

// The start and end points of a path piece: Line, Circle (its point at
// parameter 0 as both), Arc, Path (its first member's start and last
// member's end); a Line, Circle or Arc with flags2 0x20 has them swapped.
// 1, or 0 for another type.
int bool_piece_ends(ENT_HEADER* piece, D_POINT* start, D_POINT* end);
