// Parameter dialogs of the parametric solids (box, sphere, cone, torus,
// prism, pyramid, ellipsoid, spherical band) on the run-time dialog
// "DlgBox". Each shows the solid's sizes and counts and the caller's scale,
// checks them when the first button is pressed (a message in a box and the
// focus on the item to mend; the dialog stays), and the prism, cone and
// pyramid keep their dependent sizes in step as fields are left.
//
// Results: 3 when the first button ended the dialog (the values written
// back), 2 for the second button or a cancel the break check lets go on, 0
// for a cancel it stops or any other end. Nothing is written back but on 3.
#pragma once

#include <cstdint>

int box_dialog(double* x, double* y, double* z, double scale);
// The cylinder's height, radius and segment count.
int cylinder_dialog(double* height, double* radius, std::int16_t* segments, double scale);
int sphere_dialog(double* radius, std::int16_t* count1, std::int16_t* count2, double scale);
// The angle (degrees, between the base and the side) is derived; radio 3 on.
int cone_dialog(double* height, double* bottom_radius, double* top_radius, std::int16_t* segments, double scale);
int torus_dialog(double* radius1, double* radius2, std::int16_t* count1, std::int16_t* count2, double scale);
// The inradius follows the circumradius and the sides.
int prism_dialog(double* height, double* circumradius, double* inradius, std::int16_t* sides, double scale);
int pyramid_dialog(double* height, double* bottom_circumradius, double* top_circumradius, std::int16_t* sides,
                   double scale);
int ellipsoid_dialog(double* a, double* b, double* c, std::int16_t* count1, std::int16_t* count2, double scale);
// The limits come back ordered (lower <= upper).
int sphband_dialog(double* radius, double* lower, double* upper, double* approximation, std::int16_t* count,
                   double scale);
