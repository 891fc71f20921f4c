// The dialogs that edit a primitive's defining numbers in place: a rectangle
// (two sizes), a circle (radius, normal, centre), an arc (radius, normal,
// centre, start and end points, start and sweep angles in degrees) and a
// regular polygon (sides and one of circumradius, inradius or side length).
// The templates "Rectangle", "Circle", "Arc" and "Polygon" of the language
// library keep fixed control ids: values from 101, labels from 471, the
// polygon's radio buttons 501..503, the scale line 103, 116, 116 and 105.
// The caller points prim_edit_params at its record before a dialog runs.
// Each answers 3 when confirmed (the block updated), 0 when cancelled or the
// template is missing. Invalid input never closes a dialog: an error box
// (12528 size, 12662 null normal, 12669 sides) and the focus on the value.
#pragma once

#include <cstdint>

struct PRIM_EDIT_PARAMS {
  double scale;         // shown only
  std::uint8_t* block;  // rectangle: 2 doubles; circle: 7; arc: 15; polygon: int16 sides, double R (10 bytes)
};
extern PRIM_EDIT_PARAMS* prim_edit_params;

int run_rectangle_dialog();
int run_circle_dialog();
int run_arc_dialog();
int run_polygon_dialog();

// Regular polygon sizes: inradius and side from the circumradius, and back.
double poly_inradius(int n, double circumradius);
double poly_circumradius_from_inradius(double inradius, int n);
double poly_side(int n, double circumradius);
double poly_circumradius_from_side(int n, double side);
