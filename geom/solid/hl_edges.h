// Small routines of the hidden-line occlusion: where a 2D line crosses the
// rings of one face of a polygon record, vertices added to the lower or upper
// region of a visible-edge list without duplicates, the depth of a new vertex
// by interpolation, and edges added once; the growth and release of the lists.
#pragma once

#include "geom/solid/hl_types.h"
#include "geom/solid/solid_state.h"

// The crossing routine: start and end vertex of a ring edge of the record and
// the line's values there; the vertex number it made, 0 on failure.
using HlCrossingFn = int (*)(int q, int r, double fq, double fr);

// Reports every edge of the face's rings, in ring and walking order, whose
// line values a·x + b·y + c at its two ends lie one at most 1e-7 of the
// record's size in x and y (its box, else the face's) and the other above
// it, to the routine (the occlusion's hl_line_crossing_cb). 1, or 0 when the
// routine failed.
int hl_face_line_crossings(const CNTR* cntr, double a, double b, double c, int face, HlCrossingFn report);
// The lower vertex equal to the point within the length tolerance, searched
// from 1; else a new one (the list grows first when full). 0 on failure.
int hl_add_lower_vertex(HL_EDGES* edges, const D_POINT* point);
// The upper vertex equal to the point, searched from cap_v down; else a new
// one at vtop. 0 on failure.
int hl_add_upper_vertex(HL_EDGES* edges, const D_POINT* point);
// z of vertex k from its place on the segment a-b.
void hl_interpolate_depth(HL_EDGES* edges, int a, int b, int k);
// Adds the edge a-b unless it exists either way or its ends are one vertex
// (upper vertices become lower ones first). 1 when the edge exists
// afterwards, 0 on failure.
int hl_add_edge(HL_EDGES* edges, int a, int b, int source);

// A growth that moves the upper region tells solid_state.hl_upper_moved.
// Makes room for one more vertex in each region and one more edge. 1, or 0
// with the old arrays kept.
int hl_edges_grow(HL_EDGES* edges);
void hl_edges_free(HL_EDGES** edges);
