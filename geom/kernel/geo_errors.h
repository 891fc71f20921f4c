// Text ids that geometry routines leave in geo_error or show through the
// message service. One list, so that callers and tests name the same reason.
#pragma once

enum GeoText : int {
  GEO_TXT_SINGULAR_MATRIX = 5039,   // shown by mat4_invert
  GEO_TXT_BAD_KIND = 13111,         // an element kind the routine does not take
  GEO_TXT_NO_INTERSECTION = 13149,  // the general reason of a failed intersection
  GEO_TXT_NULL_LINE = 13150,        // a line whose two points coincide
  GEO_TXT_ARC_RADIUS = 13151,       // an arc or circle radius below the tolerance
  GEO_TXT_ARC_SHAPE = 13152,        // an arc with equal end points and a short sweep
  GEO_TXT_COLLINEAR = 13153,        // segments on one line
  GEO_TXT_NOT_COPLANAR = 13154,     // segments not in one plane
  GEO_TXT_SAME_CIRCLES = 13155,     // coincident circles
  GEO_TXT_OFF_ELEMENT = 13158,      // a point that is not on its element
  GEO_TXT_ARC_ZERO_LENGTH = 12538,  // an arc whose end falls on its start for a small sweep
  GEO_TXT_ARC_ON_CENTRE = 13179,    // an arc's start point on its centre
  GEO_TXT_POINTS_COINCIDE = 13180,  // two points that must differ coincide
  GEO_TXT_NO_TANGENT_ARC = 13183,   // no arc in the direction touches the object
  GEO_TXT_TANGENT_ENDS_COINCIDE = 13195,  // a constructed segment whose ends coincide
  GEO_TXT_CHORD_TOO_LONG = 13187,   // a chord longer than the diameter
  GEO_TXT_SWEEP_RANGE = 13188,      // a sweep out of range or without a centre
};
