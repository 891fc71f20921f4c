// The candidate tests of the centre, end and intersection modes, the object a
// mode computes with in world coordinates, and the point snaps of the middle,
// perpendicular, tangent and quadrant modes with their circle geometry.
// Failures leave a text id in geo_error (13111 no such point, 13148 a pick
// point needed, 13154 no intersection, 13156 off the circle's plane, 13157
// no tangent) or show it, as each line says.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"
#include "render/views/view_pick.h"

// ---- candidate tests (mode id, pick(s), hit count, pick point or null, out) ----

// The centre of the picked element: the module's centre hook, a body face's
// surface, a circle's or arc's centre, or a path's segment; 1 with *out,
// else 0 with the message shown (13111, 13148).
int snap_centre_point(std::int32_t mode, const PICK_HIT* pick, int flag, const D_POINT* point, D_POINT* out);
// The end of the picked part nearer the pick point (17068: line, arc or mesh
// part; 17067: the curve under the pick); 1, else 0 with 13111 shown.
int snap_end_point(std::int32_t mode, const PICK_HIT* pick, int flag, const D_POINT* point, D_POINT* out);
// 1 when both candidates are lines, circles or arcs and meet; the crossing
// nearest the pick point.
int snap_test_intersection(std::int32_t mode, const PICK_HIT* pair, int flag, const D_POINT* point, D_POINT* out);
// Both type sets cleared, then each type whose cell of the operation row has
// bit 1 goes into b and with bit 2 into a.
void snap_type_sets_from_row(OMOD_TYPESET* a, OMOD_TYPESET* b, int operation);
// The object to compute with in world coordinates: a part taken out of a
// body becomes a new object of its kind, an object reached through Inserts a
// transformed copy (*temporary 1 for both: the caller destroys it with
// snap_world_release), else the object itself. Null when a temporary cannot
// be made (nothing is left behind).
ENT_HEADER* snap_world_part(ENT_HEADER* object, const PICK_HIT* pick, int* temporary);
void snap_world_release(ENT_HEADER* object, int temporary);

// ---- point snaps of the middle, perpendicular, tangent and quadrant modes ----

// The point of the circle in the direction of p from its centre: 1, 0 when
// check is set and it is off the arc, -1 when p is at the centre.
int circle_radial_point(int check, const ARC_DATA* circle, int is_arc, const D_POINT* p, D_POINT* out);
// The foot of the perpendicular from p on the segment's line: 1, else 0 (13150).
int line_foot_of_point(const LINE_DATA* segment, const D_POINT* p, D_POINT* out);
// The circle's points on the line through its centre and p (arc: those on
// the sweep); cursor: the pick position used when p is at the centre (null
// none: 13148). *nearer_second is set when the second point is nearer p.
int circle_normal_points(const ARC_DATA* circle, int is_arc, const D_POINT* p, const D_POINT* cursor, D_POINT out[2],
                         int* count, int* nearer_second);
// kind 2 the foot, 4 (and 3) circle_normal_points; else 13111 and 0.
int snap_normal_points(int kind, const void* element, const D_POINT* p, const D_POINT* cursor, D_POINT out[2],
                       int* count, int* nearer_second);
// The points at 0, 90, 180 and 270 degrees of the circle's frame (13151 for no radius).
int circle_quadrant_points(const CIRCLE_DATA* circle, D_POINT out[4]);
// The tangent points from p (13156 off the plane, 13157 none).
int circle_tangent_points(const ARC_DATA* circle, int is_arc, const D_POINT* p, int* count, D_POINT out[2]);

// The point functions of the table (element kind, element, cursor point, out).
D_POINT* snap_middle(int kind, const void* element, const D_POINT* cursor, D_POINT* out);
D_POINT* snap_normal(int kind, const void* element, const D_POINT* cursor, D_POINT* out);
D_POINT* snap_tangent(int kind, const void* element, const D_POINT* cursor, D_POINT* out);
D_POINT* snap_quadrant(int kind, const void* element, const D_POINT* cursor, D_POINT* out);
// elem_nearest_point (input/select/nearest.h) in the point-function form.
D_POINT* snap_nearest(int kind, const void* element, const D_POINT* cursor, D_POINT* out);
