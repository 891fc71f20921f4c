// The path of bent profiles and inclined baluster runs: a leg across (+x by
// w), a leg down (-y by h) and a circular corner of a signed radius r between
// them (r > 0 at the far end of the first leg, r <= 0 at the foot of the
// down leg). A radius that fits neither leg gives one arc across the width;
// one that fits a single leg is clipped to the w by h box.
#pragma once

#include "furniture/elements/profile_rail.h"
#include "geom/curves/contour.h"

// The open path from the start point, into out (a new allocation; release
// with cnt_free_points); null when an arc cannot be made or a clipping
// crossing is not a single point.
CONTOUR* BentPathBuild(const D_POINT* start, double w, double h, double r, CONTOUR* out);
constexpr int BENT_PATH_RISES = 10;
// The rubber-band slot of the preview (the commands' common one).
constexpr int BENT_PATH_PREVIEW_SLOT = 1;
// The rises of a bent element picked by three points (height P0 -> P1,
// width P1 -> P2, lifted by a): their feet at tenths of the path's length
// from P2 towards P1 and their tops a higher. 0 when the path cannot be made
// or is shorter than 1.
int BentPathRises(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double a, double r,
                  D_POINT foot[BENT_PATH_RISES], D_POINT top[BENT_PATH_RISES]);
// The rises drawn as rubber-band segments (mode 1) or marks in every view
// (mode 0); 0, drawing nothing, when there are none.
int BentPathPreview(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double a, double r, int mode);

// The path's pieces as the points a rail is swept along, arcs in chords of
// at most a sixteenth of a quarter turn. 0 for a path without pieces.
int BentPathPoints(const CONTOUR* path, RailPath* out);
