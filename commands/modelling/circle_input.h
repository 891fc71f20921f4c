// The radius stage of the round and polygonal body commands: a local frame
// on the axis from the base point to the axis point, a radius (and a polygon
// corner) from a point the user gives, the rubber band that previews the base
// line and the ring.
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
