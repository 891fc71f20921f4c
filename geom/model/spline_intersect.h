// Where a Spline object meets another curve object (a Line, Circle, Arc or
// Spline, or every element of a chain), found by sampling: each span between
// the spline's fit parameters is cut into chords, chords that cross the other
// curve's segment or chords are cut finer, and each hit is refined by the
// nearest-point solver. Hits closer than the angle tolerance in parameter are
// one. Results go to block arrays (initialised here when all zero): the
// points of the spline at its parameters, or the parameters themselves (and,
// for a spline element, its own parameters in a second list, in the same
// order). Results appended before a failure stay.
#pragma once

#include "core/containers/barr.h"
#include "geom/curves/spline.h"
#include "geom/model/o_model.h"

// Output kinds.
constexpr int SPLX_PARAMETERS = 0;
constexpr int SPLX_POINTS = 1;

// 1 when the walk over the other object completed; 0 on a failure. Elements
// of other types are passed over. second may be null.
int spline_intersect_object(ENT_HEADER* spline, ENT_HEADER* other, int output, BARR* first, BARR* second);

// The cores on records: the spline S with the segment H0 H1, and S with a
// second spline R (the parameters on R into second when it is not null).
int spline_x_line(const SPLINE* s, const D_POINT* h0, const D_POINT* h1, int output, BARR* first);
int spline_x_spline(const SPLINE* r, const SPLINE* s, int output, BARR* first, BARR* second);
