// Mass properties of objects: every body piece the object walk delivers is
// integrated (geom/solid/mass_props.h) about one reference point, the mean
// of all the object's vertices, and the results are scaled to the unit of
// length s: area by s², volume, mass and weight by s³, static moments by s⁴,
// moments and products of inertia by s⁵, first moments (indices 16-18) by s³.
//
// Failures: a walk that fails (a body piece that cannot be read, or that
// exceeds the limits of the work record it is loaded into) has reported
// where it failed; the call then answers 0 with every result 0, never the
// sums of the pieces read so far.
#pragma once

#include "geom/model/o_entity.h"
#include "geom/solid/mass_props.h"

// The results of one object for the requested indices (others stay 0).
// Asking for the centre (16) computes the mass (2) too; for one object
// indices 16-18 are the sums of m x, m y, m z. 1, or 0 when the walk failed.
int mass_props_object(ENT_HEADER* object, double density, double scale, const int request[MP_COUNT],
                       double out[MP_COUNT]);
// The sums over the objects linked in slot 1 from first, densities[i] for the
// i-th; with the centre asked for and a total mass larger than the angle
// tolerance, indices 16-18 become the centre of gravity. 1, or 0 (all
// results 0) when the walk of any object failed.
int mass_props_sum(ENT_HEADER* first, const double* densities, double scale, const int request[MP_COUNT],
                    double out[MP_COUNT]);
