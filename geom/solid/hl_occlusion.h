// The occlusion step of the hidden-line pass: every edge of a visible-edge
// list is cut into the stretches that no face of one polygon record covers;
// covered stretches go, the first visible stretch stays in the edge and the
// others become new edges with the same source. Then the two compactions.
//
// The occluding record comes prepared (hidden_lines.h): planes turned towards
// the viewer and a side record with face boxes and depth order.
//
// Work state is process-wide, main thread only: the visible list V (pairs of
// vertex numbers along the current edge), the face's crossings X and the
// output W, 1000 entries each.
#pragma once

#include "geom/solid/hl_types.h"

constexpr int HL_LIST_MAX = 1000;

// Hides what the faces of the record cover. Wholly hidden edges get hidden 1.
// 1, or 0 when a list overflowed or the edge list could not grow.
int hl_hide_edges_by_faces(HL_EDGES* edges, CNTR* occluder);
// The visible stretches of segment S-T of the list (a·x + b·y + c = 0 its
// line, (a, b) unit) against the occluder's faces, left in V. 1 or 0.
int hl_clip_segment(int s, int t, double a, double b, double c);
// The crossing routine of hl_face_line_crossings for the current run.
int hl_line_crossing_cb(int q, int r, double fq, double fr);
// The upper vertex at S + (T - S)·|d1|/(|d1| + |d2|); 0 on failure.
int hl_plane_crossing_vertex(int s, int t, double d1, double d2);
void hl_sort_crossings();
int hl_subtract_coverage();
// Keep only the face's coverage beyond D (S in front of the plane) or before
// D (S behind); 1 when nothing of it remains.
int hl_keep_coverage_behind_after(int d);
int hl_keep_coverage_behind_before(int d);
// Adds delta to every entry of V, X and W and to the plane crossing in use
// that names an upper vertex.
void hl_shift_upper_refs(int delta);
// Removes the hidden edges, keeping the others' order.
void hl_drop_hidden_edges(HL_EDGES* edges);
// Numbers the vertices the edges use from 1 in their old order.
void hl_compact_vertices(HL_EDGES* edges);

// The current run's lists, for tests: V's entries and X's.
int hl_visible_count();
const std::int16_t* hl_visible_list();
int hl_crossing_count();
const std::int16_t* hl_crossing_list();
