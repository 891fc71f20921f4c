// Mass properties of polygon records: surface area and the volume integrals
// (volume, mass, weight, static moments, moments and products of inertia,
// first moments) of the faces of one record, summed into an accumulator.
// Volume terms come from tetrahedra between a reference point and the
// triangles of a fan over each ring, so their signs follow the orientation of
// the rings: an inside-out record gives negative volumes and masses. The
// moments and products of inertia are the exact integrals over each
// tetrahedron, not its mass put at its centroid. The
// object-level sums (every piece of a body, lists of objects, unit scaling)
// are in geom/model/o_mass_props.h.
#pragma once

#include "geom/kernel/vec.h"

struct CNTR;

// Indices of the 19 requests and results.
enum MassPropsIndex {
  MP_AREA = 0,
  MP_VOLUME = 1,
  MP_MASS = 2,
  MP_WEIGHT = 3,
  MP_STATIC_Z = 4,  // sum of m z: about the xy plane
  MP_STATIC_X = 5,  // sum of m x: about the yz plane
  MP_STATIC_Y = 6,  // sum of m y: about the zx plane
  MP_INERTIA_X = 7,  // sum of m (y² + z²)
  MP_INERTIA_Y = 8,  // sum of m (z² + x²)
  MP_INERTIA_Z = 9,  // sum of m (x² + y²)
  MP_ZZ = 10,
  MP_XX = 11,
  MP_YY = 12,
  MP_XY = 13,
  MP_YZ = 14,
  MP_ZX = 15,
  MP_CENTRE_X = 16,  // sum of m x; the centre of gravity for a list
  MP_CENTRE_Y = 17,
  MP_CENTRE_Z = 18,
  MP_COUNT = 19,
};

inline constexpr double MP_GRAVITY = 9.80665;

// One object's running sums; the walk's element callbacks receive it.
struct MASS_PROPS_ACC {
  double result[MP_COUNT];
  D_POINT ref;  // the apex of every tetrahedron
  double density;
  int request[MP_COUNT];  // non-zero asks for the value of the same index
};

// One sixth of det[p0 - r, p1 - r, p2 - r]: the signed volume of the
// tetrahedron r, p0, p1, p2.
double mass_props_tetra_volume(const D_POINT* p0, const D_POINT* r, const D_POINT* p1, const D_POINT* p2);
// Adds the area of every face of the record to result 0. The rings of one
// face share one vector sum, so a hole running the other way subtracts.
void mass_props_area(const CNTR* record, MASS_PROPS_ACC* acc);
// Adds the tetrahedron terms of every ring of every face.
void mass_props_volume_integrals(MASS_PROPS_ACC* acc, const CNTR* record);
