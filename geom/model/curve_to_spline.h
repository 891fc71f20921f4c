// Curves as rational splines: a Line, Circle, Arc or Spline object, or a chain
// of them (a PolyLine, a Path, a Group), becomes one new "Spline" object in
// control-point form. Lines and arcs become exact rational quadratics, a
// circle the closed seven-point curve, a spline element keeps its own shape,
// and the pieces are joined end to start in the order the object walk visits
// them, each element the walk runs backwards reversed first. A Circle is
// taken only as the first piece; met later in a chain it is passed over. A
// spline element of a higher degree raises what is joined to it.
#pragma once

#include "geom/curves/spline.h"
#include "geom/model/o_model.h"

// 1 with a new Spline object (not in the scene) carrying the source's drawing
// attributes; 0 with *out null when nothing convertible was found or a step
// failed (the object made so far is destroyed).
int curve_to_spline_object(ENT_HEADER* source, ENT_HEADER** out);

// The pieces, written into a record that spline_init made (degree 2,
// control-point form): each sets the points, weights, knots and uniform
// parameters. arc_to_spline makes 1 to 4 pieces by the sweep s (signed, from
// the angle a0 about u towards v); 0 for a sweep that is not finite or beyond
// a full turn. circle_to_spline takes the two radii along u and v.
int line_to_spline(SPLINE* s, const D_POINT* p0, const D_POINT* p1);
int circle_to_spline(SPLINE* s, const D_POINT* c, const D_POINT* u, const D_POINT* v, double a, double b);
int arc_to_spline(SPLINE* s, const D_POINT* c, const D_POINT* u, const D_POINT* v, double r, double a0, double sweep);

// The closed bit (0x10) of a curve object's flags: a Circle, a closed Spline,
// Path or PolyLine; 0 for any other.
std::int16_t curve_object_flags(ENT_HEADER* object);
