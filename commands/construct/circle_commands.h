// The command words circle (31), arc (32) and sphere (17): a circle from a
// centre and a radius or diameter, an arc or full circle by the arc
// construction dialogue, a sphere body from a centre and a radius. Each opens
// one undo step of its number, stores its object into the running macro's
// output variable and answers 3 when it made one; otherwise the result that
// ended it (0 on a break or a failure) with nothing left in the scene.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;

int cmd_circle();
int cmd_arc();
int cmd_sphere();

// The sphere's second segment count (between the poles) from the first:
// n / 2 - 1 for even n, (n - 1) / 2 for odd n.
int sphere_second_count(int n);
// A sphere body of radius |radius| with n and m segments, centred on the
// world point in the current user frame; not in the scene. Null when the
// radius is below the length tolerance or the body cannot be built.
ENT_HEADER* sphere_make(double radius, const D_POINT* centre, int n, int m);
// The rubber band of sphere: the sphere of the distance from the centre (the
// last point) and its circle in the work plane, in colour 240.
int rband_sphere(int x, int y);

// The radius the sphere table offers: the last one a sphere was made with,
// kSphereFirstRadius before any.
constexpr double kSphereFirstRadius = 100.0;
extern double sphere_last_radius;

// Gives the three words their handlers.
void circle_commands_set_handlers();
