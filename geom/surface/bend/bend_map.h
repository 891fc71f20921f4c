// The bend: material lying along the bend length is rolled onto a cylinder
// over the bend angle; what lies before the bend stays, what lies beyond it
// goes on straight in the turned direction. The bend frame takes world
// coordinates into the bend's own: the axis is the y axis through the
// origin, the bend length runs along +x from 0, and a point's distance from
// the axis is its |z|.
//
// The transformers make new objects (not linked anywhere) from a source and
// never change the source; they take the frame from the source's coordinates
// into the bend frame and bring results back to world coordinates through
// the record's to_world. Failures answer null with nothing left behind; the
// caller then leaves the object out.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

constexpr int BEND_SEGMENTS_PER_TURN = 48;

struct BEND_RECORD {
  double angle = 0;      // radians, not negative
  double radius = 0;
  double thickness = 0;
  std::int16_t direction = 1;  // 0 bends with negative angles
  std::int32_t segments_per_turn = BEND_SEGMENTS_PER_TURN;
  // Bodies only: the band of y that is bent, and whether faces are cut.
  std::int32_t band_limits = 0;
  double band_low = 0, band_high = 0;
  std::int32_t no_refinement = 0;
  MAT4 to_world;  // the inverse of the bend frame
};

// The zone's division: c boundaries x(i) = i h, i = 0 .. c - 1 (c at least
// 2), the bend length L = (|thickness| / 2 + radius) x angle and the signed
// angle step t of one segment.
struct BEND_STEPS {
  int c;
  double length;
  double h;
  double t;
};
BEND_STEPS bend_steps(const BEND_RECORD* r);

// Maps a point of the bend frame in place: before the zone (x < -e) it
// stays; inside it goes to distance |z| from the axis at the angle x t / h
// (a boundary point at exactly its boundary's angle); beyond L it is moved
// back by L and turned by the whole signed angle. e is geo_tolerance.
void bend_map_point(const BEND_RECORD* r, const BEND_STEPS* s, D_POINT* p);

// The record and frame of a bend round the circle through three points
// (centre and radius given): the material at the first point, the bend
// running towards the second. 0 when the points give no frame.
int bend_frame_from_arc(const D_POINT points[3], const D_POINT* centre, double radius, double angle,
                        BEND_RECORD* r, MAT4* frame);

// A Point: a copy when it lies before the zone, else a new mapped Point with
// the source's attributes.
ENT_HEADER* bend_point_object(ENT_HEADER* point, const BEND_RECORD* r, const MAT4* frame);
// A Line: a copy when both ends lie before the zone; else the line cut at
// every boundary plane it crosses (both ends at least e away on either
// side), each point mapped: a Line for two points, a Path of Lines for more,
// running the source's way.
ENT_HEADER* bend_line_object(ENT_HEADER* line, const BEND_RECORD* r, const MAT4* frame);
// A curve (Circle, Arc, Spline, PolyLine, Path) as the chain of segments
// between its collected points, each bent as a line: a new Path.
ENT_HEADER* bend_curve_object(ENT_HEADER* object, const BEND_RECORD* r, const MAT4* frame);
