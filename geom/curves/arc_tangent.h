// Circles and arcs that touch two or three lines and circles: fillets of a
// given radius and the circles tangent to three objects, chosen among all
// solutions by how near their tangent points lie to the pick points.
//
// Objects are the 2D objects of arc_construct.h: three doubles each with a
// kind (2 a line with unit normal, 3 or 4 a circle), consecutive in one
// array, with one pick point each in a parallel array. Every solution is
// scored by the summed distances from the picks to its tangent points; the
// lowest score is kept, a tie going to the later solution. A centre is
// written as (x, y, radius). Failures leave 13179 (a radius below the length
// tolerance), 13183 (no solution) or 12538 in geo_error and answer 0; the
// outputs may be partly written then. The three-object solvers use the 2D
// frame stack (xf2_stack.h) and leave it cleared.
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"

// The circle of the radius touching both objects.
int circle_tangent_2_radius(const std::int32_t kinds[2], const double objects[6], double radius,
                            const D_POINT picks[2], D_POINT tangents[2], D_POINT* centre);
// The circle touching three objects of the kinds the names say; the indices
// say which of the three is which. Concentric circles that leave no finite
// solution give 13183.
int circle_tangent_3_circles(const double objects[9], const D_POINT picks[3], D_POINT tangents[3], D_POINT* centre);
int circle_tangent_line_2_circles(int circle0, int circle1, int line, const double objects[9], const D_POINT picks[3],
                                  D_POINT tangents[3], D_POINT* centre);
int circle_tangent_2_lines_circle(int circle, int line0, int line1, const double objects[9], const D_POINT picks[3],
                                  D_POINT tangents[3], D_POINT* centre);
int circle_tangent_3_lines(const double objects[9], const D_POINT picks[3], D_POINT tangents[3], D_POINT* centre);

// The arc of the radius from tangent point i to tangent point j of the two
// objects (kinds given), or from point i to point j of picks (kinds null);
// clockwise when the radius is negative or the flag is set.
int arc_fillet_2(int i, int j, double radius, const double* objects, const D_POINT* picks, const std::int32_t* kinds,
                 int clockwise, ARC_DATA* out);
// The arc from (tangent) point i to j on the circle touching the three
// objects (kinds given) or through the three picks (kinds null); the side
// flag chooses which of the two arcs by the side of point m against i → j.
// The tangent points into tangents when it is not null.
int arc_tangent_3(int i, int j, int m, const double* objects, const D_POINT* picks, const std::int32_t* kinds,
                  int side, ARC_DATA* out, D_POINT* tangents = nullptr);

// Keeps the candidate (centre x, y, radius r, count tangent points) when the
// slot is empty (*best < 0) or its score is not above *best.
void tan_keep_best(D_POINT* tangents_out, D_POINT* centre_out, double* best, double score, double x, double y,
                   double r, const D_POINT* tangents, int count);
// Maps the kept centre and tangent points out of the working frame; 0 with
// 13183 when nothing was kept. The frame stack is cleared.
int tan_finish(D_POINT* centre, double best, D_POINT* tangents, int count);
