// Finding the faces around a point inside a cabinet: from the point the probe
// looks in up to six directions and keeps, for each, the nearest large face
// of a panel or face of a box-like part it meets. The niche measuring builds
// the free box from those hits. Beside the probe, the small geometric
// routines the niche box needs: box corners and face quads, the frame that
// looks out of a face, the six direction slots of face planes, a panel's
// outline quad and a segment's plan direction.
//
// The probe and the slots are process-wide state, main thread only.
#pragma once

#include "geom/kernel/mat4.h"

struct ENT_HEADER;
struct PanelDesc;

// One probe step's result.
struct NICHE_HIT {
  int found = 0;
  D_POINT point{};
  ENT_HEADER* object = nullptr;
  MAT4 matrix{};   // the hit object's own frame to world
  int face = 0;    // 0..5 of the box face table
  int panel = 0;   // 1: the object is a panel kept with its contour
};

struct NICHE_PROBE {
  int step = 0;
  MAT4 frame{};           // world to probe frame; faces are searched along its -Z
  D_POINT origin{};
  int first_step = 1;     // 1 in step 0 (the hit nearest the viewer), -1 afterwards
  NICHE_HIT hits[6];
  double carcass = 0;     // KarkasNumb of the first hit; 0 takes every object
  ENT_HEADER* compound = nullptr;
  D_POINT first_point{};  // the first hit, the niche's first point
};
extern NICHE_PROBE niche_probe;

// A face plane: unit normal and offset (n·p + offset = 0).
struct NICHE_PLANE {
  double normal[3];
  double offset;
};
static_assert(sizeof(NICHE_PLANE) == 32);

// The six direction slots: 0 +Z, 1 -Z, 2 +Y, 3 -Y, 4 +X, 5 -X.
struct NICHE_SLOTS {
  int filled[6] = {};
  NICHE_PLANE plane[6] = {};
  D_POINT corners[6][4] = {};
  int value[6] = {};
};
extern NICHE_SLOTS niche_slots;

// Corners of each box face, by face index (bottom, top, min y, max y, min x, max x).
extern const int kNicheFaceCorners[6][4];

// Probes around the point (moved onto the first hit when there is one): 1
// when the steps ran (a point with nothing behind it ends after step 0), 0
// when an object could not be walked.
int NicheProbe(D_POINT* point);
// The eight corners: 0 (min x, min y, min z), 1 (min x, max y, min z),
// 2 (max x, max y, min z), 3 (max x, min y, min z), 4 (min x, min y, max z),
// 5 (max x, min y, max z), 6 (max x, max y, max z), 7 (min x, max y, max z).
void BoxCorners(const D_POINT& min, const D_POINT& max, D_POINT out[8]);
// The face's corners in world coordinates: the object's box in its own frame
// through the matrix. 0 when the object has no extents.
int BoxFaceQuad(const MAT4& matrix, int face, D_POINT out[4], ENT_HEADER* object);
// The world-to-frame matrix in which the face is looked at from outside;
// matrix: the object's own frame to world (null: its own placement). 1, 0
// when the object has no extents or the frame cannot be inverted.
int FaceViewFrame(MAT4* out, ENT_HEADER* object, int face, int panel, const MAT4* matrix = nullptr);
// Empties the six slots.
void NicheClassifyClear();
// Puts the face into the slot of its normal when that slot is still empty. 1.
int NicheClassifyFace(const NICHE_PLANE& plane, const D_POINT corners[4], int value);
// The slot a normal falls into.
int NicheDirectionSlot(const double normal[3]);
// The panel's outline as four points at height 0 or, with the flag, at its
// thickness: 1; other outline kinds leave out as it was.
int PanelOutlineQuad(const PanelDesc* panel, int with_thickness, D_POINT out[4]);
// The segment's start and its unit direction in plan: 1, 0 when the plan
// direction has no length.
int SegmentDirection(const D_POINT segment[2], D_POINT* start, D_POINT* direction);
