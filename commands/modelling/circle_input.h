// The radius stage of the round and polygonal body commands: a local frame
// on the axis from the base point to the axis point, a radius (and a polygon
// corner) from a point the user gives, the rubber band that previews the base
// line and the ring, and the parameter dialog of option 17312.
#pragma once

#include <cstdint>

#include "commands/modelling/modelling_state.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// What the running command publishes to the radius stage is
// modelling_state.circle_input.

// The frame from p0 and p1 (the work-plane normal as the axis when they
// coincide); 1, or 0 when the frame cannot be inverted.
int circle_input_frame();
// The radius a point gives: its distance from the axis (along the axis while
// mode is 1). *point gets the polygon corner the point stands for (turned by
// half a side unless no_rotate). 0 when no radius can be had.
int circle_input_radius(D_POINT* cursor, double* radius, D_POINT* point);
// The rubber band of the radius request: the base line and the ring of the
// radius at the cursor.
int circle_input_preview(int x, int y);
// Builds the body of body_kind with the current values and the radius (for
// prisms and pyramids the corner point), draws its edges in colour 240 and
// destroys it; 0 when the drawing stopped.
int circle_preview_body(double radius, const D_POINT* corner);
// The edges of every piece of a body in colour 240; 0 when the drawing stopped.
int body_preview_edges(ENT_HEADER* body);
// Draws a regular n-gon through the start point round the centre (both in
// the matrix's local xy plane) in colour 240; 0 when the drawing stopped.
int poly_preview_ring(const D_POINT* start, int n, const MAT4* matrix, const D_POINT* centre);

// The parameter dialog of option 17312: one row a value (label text id, the
// value, whether it is a whole number and its smallest value), title text
// 15624, the buttons 17201 and 17001. 3 with the values taken over, 2 when
// closed otherwise (0 when a break is pending).
struct PRIM_PARAM_ROW {
  int label;
  double* value;
  int whole;  // 1: a whole number of at least `least`; 0: a size above the tolerance
  int may_be_zero;  // a size that may be 0 (not negative)
  const char* caption = nullptr;  // in place of the label text
  int least = 3;         // the smallest whole number
  int refusal = 12561;   // the message of a whole number out of range
};
int prim_params_dialog(PRIM_PARAM_ROW* rows, int count, double scale);
// The dialog with the height (15533), the radius (16056) and the sides (15550).
int circle_params_dialog(double* first, double* second, std::int16_t* sides, double scale);
// The sphere's radius (16056), its segments round the axis (15700, at least
// 3) and between the poles (15558, at least 1), with the scale shown. 3 with
// the values taken over, else as prim_params_dialog.
int sphere_params_dialog(double* radius, std::int16_t* n, std::int16_t* m, double scale);
// Control ids of the dialog: rows from 101, buttons 1 and 2.
constexpr int PRIM_PARAM_FIRST_ID = 101;

