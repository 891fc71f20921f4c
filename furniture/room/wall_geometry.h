// The geometry of walls: placement frames, footprints with mitred corners,
// the boxes of openings and small plan helpers. A wall's frame has its origin
// at the edge's first point, x towards the second point, z up and y to the
// left of x; openings are measured in it (position along x, offset along y,
// elevation along z). Everything here is plain arithmetic: nothing fails but
// as each routine says.
#pragma once

#include "furniture/room/wall_record.h"
#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// Origin at origin, x towards point, z up; the identity rotation when the
// two points coincide (or lie on one vertical).
void MatrixFromOriginAndDir(MAT4* out, const D_POINT* origin, const D_POINT* point);
// The same for an edge's two end points; 0 for an edge out of range.
int WallPlacementMatrix(MAT4* out, ENT_HEADER* room, int edge);
// Origin, x towards xpoint, y in the plane through the third point.
void MatrixFromThreePoints(MAT4* out, const D_POINT* origin, const D_POINT* xpoint, const D_POINT* plane_point);

// The footprint rectangle of the wall p->q: p + o2 n, q + o2 n, q + o1 n,
// p + o1 n with n the unit normal to the right of p->q and (o1, o2) by side:
// 0 (-t - extra, -extra), 1 (-t/2, t/2), 2 (extra, t + extra).
void WallFaceLines(const D_POINT* p, const D_POINT* q, double thickness, int side, D_POINT out[4], double extra);
// The footprint of an edge's wall, each end mitred against the one wall
// that meets it there (square when they are parallel or collinear, or when
// none or several meet). 0 for an edge out of range.
int WallFootprint(ENT_HEADER* room, int edge, double thickness, int side, D_POINT out[4]);
// The footprint's minimum (out[0]) and maximum (out[1]) x and y, z 0.
int WallFootprintBox(ENT_HEADER* room, int edge, double thickness, int side, D_POINT out[2]);
// 1 when the two footprints' boxes overlap with a positive area.
int WallFootprintsOverlap(ENT_HEADER* room, int edge1, double t1, int s1, int edge2, double t2, int s2);
// The footprint as bottom corners 0..3 and top corners 4..7 at the band's
// heights (0 whole wall, 1 lower, 2 border, 3 upper). 0 without the edge.
int WallBandCorners(ENT_HEADER* room, const ParamSet* record, int band, D_POINT out[8]);

// An opening's box in the wall frame: corners 0..3 at the elevation, 4..7 at
// elevation + height.
void OpeningCorners(const WALL_OPENING* item, D_POINT out[8]);
void OpeningCornersWorld(const WALL_OPENING* item, D_POINT out[8], const MAT4* matrix);
// In the room: through the wall's placement; a window or door takes the
// wall's thickness as its depth. 0 without the edge.
int OpeningCornersInWall(const WALL_OPENING* item, ENT_HEADER* room, const ParamSet* record, int edge,
                         D_POINT out[8]);
// Both points moved by distance square to a->b in the plan, to the left for
// a positive sign, to the right for a negative one.
void SegmentShiftSideways(D_POINT* a, D_POINT* b, double distance, double sign);
// 1 when candidate is a member of object.
int IsChildOf(ENT_HEADER* object, const ENT_HEADER* candidate);

// Keeps the border band inside the wall: at most HWall - 2 high and ending
// below the top; a border place or height within the tolerance of 0 becomes 1.
void ClampBorder(ParamSet* record);
// The face code of a bay's or lug's footprint edges in band 1, 2 or 3 (lower,
// border, upper): a bay on the far face (its offset not the near face's 0,
// -t/2 or -t by SidePlace) and a lug not in front of the near face take 7, 6,
// 5, the others 4, 3, 2; any other band or kind gives 1.
int BayLugFaceCode(const ParamSet* record, const WALL_OPENING* item, int band);

// The edge whose segment holds the nearest foot of the perpendicular from
// point, when nearer than limit; 0 none.
int NearestEdge(const D_POINT* point, ENT_HEADER* room, double limit, D_POINT* foot);
// The same; a foot within limit of an end moves onto it and the answer is
// the negated edge number.
int NearestEdgeSnapped(const D_POINT* point, ENT_HEADER* room, double limit, D_POINT* foot);
// The nearest face line of a wall within limit: its edge number, the foot
// and both face segments (two points each); 0 none.
int NearestWallFace(const D_POINT* point, ENT_HEADER* room, double limit, D_POINT* foot, D_POINT face[2],
                    D_POINT other_face[2]);
