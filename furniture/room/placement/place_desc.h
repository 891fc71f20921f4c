// The placement description of an object: its box as eight corners and six
// face planes, the contact items by which it leans against walls and other
// objects, a summary of its furniture attributes and its cut description.
// Built from a scene object in world axes or in the object's own axes.
// Main thread only: the walk's boxes and flags are process-wide.
#pragma once

#include <cstdint>

#include "furniture/room/placement/place_record.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

// One number after blanks and commas; 0 when there is none. *text moves past it.
int ParsePlaceNumber(const char** text, double* value);
// The six gaps of the object's GapValue (0 where missing). 1.
int ParseGapValue(const ENT_HEADER* object, double gaps[6]);
// CutType text into the cut record and parts; reads at most ten numbers.
void ParseCutType(CUT_ITEM cut[4], CUT_PART* part_a, CUT_PART* part_b, const char* text);
// Each end moves to the nearest of the four quadrant points of the circle
// about the centre through end 1.
void SnapArcEndsToQuadrants(const D_POINT* centre, D_POINT* end1, D_POINT* end2);
// The item (or, for mask 16 without one, bottom edge) nearest the middle of
// a and b; 0 when nothing matches.
int FindNearestContact(const PLACE_DESC* desc, const D_POINT* a, const D_POINT* b, std::int32_t mask, D_POINT* p1,
                       D_POINT* p2, D_POINT* p3, std::int16_t* third);

// Whether the transform turns the z axis away from vertical.
int IsTiltedTransform(const MAT4* m);
// World axes; allow_tilted keeps a tilted object where it stands. 0 for an
// object that is neither a group nor a body.
int GetPlacementInfoByMode(ENT_HEADER* object, PLACE_DESC* desc, int want_contacts, int allow_tilted);
// The object's own axes; a room element is described from its wall record.
int GetPlacementInfo(ENT_HEADER* object, PLACE_DESC* desc, int want_contacts);

// The height above the box bottom of the last hanging contact (bit 0x40)
// that GetPlacementInfo met; 0 when none.
extern double placement_hanging_height;
