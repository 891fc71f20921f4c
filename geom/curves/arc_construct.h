// Arcs by construction: the routines that turn the points, lengths and angles
// an arc command collects into the data of an Arc, and the two small routines
// on 2D lines and circles that the constructions and the tangent-circle
// solvers share.
//
// Everything works in the xy plane of the working coordinates: x and y of the
// inputs are read, z = 0 is written into computed points. The normal of the
// output record is left as the caller set it. Nothing allocates or reports: a
// failure leaves its text id in geo_error and answers 0, and the record may be
// partly written then.
//
// A 2D object is three doubles read by its kind: 2 a line (a, b, c of
// a x + b y + c = 0 with (a, b) unit), 3 or 4 a circle (centre x, y, radius).
#pragma once

#include <cstdint>

#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_errors.h"


// The arc about the centre from start towards end. Without end_exact the end
// is pulled onto the circle; with radius_given the radius is the one already
// in out. Equal start and end make a full circle (sweep 2π); else the sweep
// lies in (0, 2π), or in (-2π, 0) with the clockwise flag.
int arc_from_centre(const D_POINT* start, const D_POINT* end, const D_POINT* centre, int end_exact, int radius_given,
                    int clockwise, ARC_DATA* out);
// The arc about the centre from start through the sweep, clamped to ±2π.
int arc_from_centre_angle(const D_POINT* start, const D_POINT* centre, double sweep, ARC_DATA* out);
// The arc about the centre from start to the point at the chord's distance;
// the chord's sign and the clockwise flag choose between the two such points.
int arc_from_centre_chord(const D_POINT* start, const D_POINT* centre, double chord, int clockwise, ARC_DATA* out);
// The arc from start to end with the radius; the radius's sign and the flag
// choose the side of the centre; a radius below half the chord gives the half
// circle over it.
int arc_from_ends_radius(const D_POINT* start, const D_POINT* end, double radius, int clockwise, ARC_DATA* out);
// The arc from start to end with the signed sweep (strictly inside ±2π).
int arc_from_ends_angle(const D_POINT* start, const D_POINT* end, double sweep, ARC_DATA* out);
// The arc from start to end whose centre lies on the line through the third
// point and the end point nearer to it.
int arc_from_ends_radial(const D_POINT* start, const D_POINT* end, const D_POINT* third, int clockwise, ARC_DATA* out);
// The arc from start to end leaving start towards the direction point; with
// the flag the side test of end is turned round.
int arc_from_ends_tangent(const D_POINT* start, const D_POINT* end, const D_POINT* direction, int flip, ARC_DATA* out);
// The arc from start, leaving along direction, that ends touching the line or
// circle object; of two candidates the one touching nearer the pick point.
// The flag turns the arc into its complement.
int arc_tangent_to_object(const D_POINT* start, std::int32_t kind, const double object[3], const D_POINT* pick,
                          const D_POINT* direction, int flip, ARC_DATA* out);
// The centre of the circle through three points, its radius in out's z.
int circle_through_3_points(const D_POINT points[3], D_POINT* out);
// The foot of the pick on a line; on a circle the point on the line through
// the centre and the pick that is nearer to the default point (the default
// itself when the pick is on the centre). Another kind leaves x and y as they
// were; z is always 0.
void geo2_nearest_on_object(const D_POINT* pick, const double object[3], const D_POINT* fallback, std::int32_t kind,
                            D_POINT* out);
// The intersections of two objects (kinds[i] for objects + 3 i): 0, 1 or 2.
int geo2_object_intersect(const std::int32_t kinds[2], const double objects[6], D_POINT out[2]);
