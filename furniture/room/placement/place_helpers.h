// Small geometric routines that placement and the opening preview share:
// plan overlap of placement boxes, push-out of one quadrilateral from
// another, alignment of contact segments, point in polygon, the start height
// of a placed object, free contact points and the cursor's axis lock.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/room/placement/place_desc.h"

struct PlacementOptions;

// The guide direction the previews cache from the current view.
extern D_POINT placement_guide_dir;
// The hanging height remembered from the last hanging placement; 0 none.
extern double placement_remembered_hang;

// 1 when the plan rectangles (corners 0 and 2) overlap by no more than the
// length tolerance on x or on y.
int PlanBoxesApart(const D_POINT a[8], const D_POINT b[8]);
// 1 when a corner of one lies inside the four side faces of the other.
int BoxesOverlapInPlan(const PLACE_DESC* a, const PLACE_DESC* b);
// The largest and smallest x where the quadrilateral's edges cross y; 0 when none does.
int QuadSpanAtY(double y, double* max, double* min, const D_POINT quad[4]);
// The translation that pushes b out of a along the axis their centres differ
// most on; 0 when they do not overlap.
int PushOutMatrix(const D_POINT a[4], const D_POINT b[4], MAT4* out);
void PointAtZeroCrossing(const D_POINT* p, const D_POINT* q, double a, double b, D_POINT* out);
// With the guide along one axis, the point takes the reference point's
// coordinate on it; 1, else 0 and the point unchanged.
int AxisLockPoint(D_POINT* point);
void FaceCorners(const D_POINT corners[8], int face, D_POINT out[4]);
// The point moved along the matrix's z onto the plane of the three points; 0
// when the plane is parallel to that z.
int DropOntoPlane(const D_POINT three[3], const D_POINT* point, const MAT4* matrix, D_POINT* out);
// 0 within 0.5 of an edge, 1 inside, 2 outside.
int PointInPolygon(const D_POINT* points, int count, const D_POINT* point, const MAT4* matrix);
int ContactPointsMatch(const PLACE_DESC* a, const PLACE_DESC* b, const MAT4* matrix);
double PlanDistance(const D_POINT* p, const D_POINT* q);
// Places segment a1-a2 against b1-b2, running opposite, a1 (moved back by
// the offset) on b1.
void AlignSegments(const D_POINT* a1, const D_POINT* a2, const D_POINT* b1, const D_POINT* b2, double offset, MAT4* out);
// The same after setting the z of a1 and b1 to 0.
void AlignSegmentsFlat(D_POINT* a1, const D_POINT* a2, D_POINT* b1, const D_POINT* b2, double offset, MAT4* out);

struct FREE_CONTACT {
  D_POINT p1, p2, p3, vector;
  std::int32_t kind;
  std::int16_t third;
  ENT_HEADER* owner;
};
// The contact points of the placed furniture that nothing meets yet.
int CollectFreeContacts(int kind, int position, std::vector<FREE_CONTACT>* out);
// The start matrix of the object being placed: its base corner to the origin,
// lifted by its place type.
int DefaultPlacementHeight(MAT4* out);
// Whether the moved object, placed by the frame of the two points, cuts a
// wall piece of the element.
int BodyHitsWallPieces(const PLACE_DESC* element, const D_POINT* p1, const D_POINT* p2);
int ViewTextMarker(int views, const D_POINT* point, const char* text);
double PlacementTolerance(const PlacementOptions* options, int i);
