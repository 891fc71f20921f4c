// Rational surfaces of revolution and the spline-surface forms of the
// primitives: a profile spline in the xz half-plane (x >= 0) turned about z
// into a net of seven control points a ring (two rational quadratic halves
// of an ellipse with semi-axes r along x and r / ratio along y), sampled and
// faceted into a body. Every control point goes through the construction
// frame when it is stored.
#pragma once

#include "geom/curves/spline.h"
#include "geom/surface/surf_builder.h"

struct ENT_HEADER;

// The profile's control points become the second direction of the net.
// 1, or 0 when the grid refresh fails.
int surf_revolve_profile(const SPLINE* profile, SURF_BUILDER* b, double ratio);
// Uniform parameters in both directions (degree clamped to n - 1), and the
// knots by averaging when asked; only for a builder with SURF_NET.
int surf_builder_uniform_params(SURF_BUILDER* b, int make_knots);
// Refreshes the grid of a builder with SURF_NET; 1 otherwise.
int surf_builder_refresh(SURF_BUILDER* b);

// The profiles of the primitives (degree 2, rational) and the ratio of their rings.
int surf_cone_profile(double a, double b, double c, double d, double h, SPLINE* out, double* ratio);
int surf_ellipsoid_profile(double a, double b, double c, SPLINE* out, double* ratio);
int surf_zone_profile(double radius, double s1, double s2, SPLINE* out, double* ratio);
int surf_torus_profile(double radius, double radius2, double r, SPLINE* out, double* ratio);
// The zone's profile as a Path (not in the scene) of its cap lines and arc;
// null when the arc's plane cannot be found.
ENT_HEADER* surf_zone_path(double radius, double s1, double s2);

// The surface builder of a profile (the common tail up to the net): flags 1
// and 4, degree 2 both ways, the given flags ORed in, border bits 12 unless
// the surface closes both ways. The profile is freed either way. 0 on failure.
int surf_revolve_builder(SPLINE* profile, double ratio, int flags, SURF_BUILDER* b);

// The primitives as spline-surface bodies (not in the scene); null on failure.
ENT_HEADER* surf_make_cone(double a, double b, double c, double d, double h);
ENT_HEADER* surf_make_ellipsoid(double a, double b, double c);
ENT_HEADER* surf_make_sphere_zone(double radius, double s1, double s2);
ENT_HEADER* surf_make_torus(double radius, double radius2, double r, double ignored);
