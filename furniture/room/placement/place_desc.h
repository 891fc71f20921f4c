// The placement description of an object: its box as eight corners and six
// face planes, the contact items by which it leans against walls and other
// objects, a summary of its furniture attributes and its cut description.
// Built from a scene object in world axes or in the object's own axes.
// Main thread only: the walk's boxes and flags are process-wide.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;

constexpr int PLACE_CONTACT_CAPACITY = 20;

struct PLACE_CONTACT {
  D_POINT p1;          // start of a line, origin of a part
  D_POINT p2;          // end of a line, a point along the part's Y axis
  D_POINT p3;          // the centre of an arc; valid with `third`
  D_POINT vector;      // direction or reference point; zero for none
  std::int32_t kind;   // the contact mask: Contact, 512 a cut line, 0x2000 / 0x4000 a group
  std::int16_t third;  // 1 when p3 is valid
  std::int32_t coincident;  // point 1 meets point 1 of another item (kinds 0x2000, 0x4000)
};

struct CUT_PART {
  std::int32_t flag;  // 1 when the value is set
  std::int32_t unused1[2];
  double value;       // the negative cut value
  std::int32_t unused2[8];
};

struct CUT_ITEM {
  std::int32_t kind;
  double values[3];   // whole numbers
  double trailing;
};

struct PLACE_PLANE {
  D_POINT normal;  // unit, outward
  double offset;   // minus the dot product of the normal and a corner of the face
};

struct PLACE_DESC {
  // 0 (xmin, ymin, zmin), 1 (xmax, ymin), 2 (xmax, ymax), 3 (xmin, ymax), 4..7 the same at zmax.
  D_POINT corners[8];
  // Bottom, front (ymin), left (xmin), back (ymax), right (xmax), top.
  PLACE_PLANE planes[6];
  std::int32_t contact_count;
  PLACE_CONTACT* contacts;  // owned; null without a list
  std::int32_t contact_capacity;  // 0 or PLACE_CONTACT_CAPACITY
  std::int32_t obj_type;    // a room element: its kind (101, 103, 106, 109, 111, 114, 116)
  std::int32_t place_type;
  std::int32_t longs_type;
  std::int32_t angle_type;
  std::int32_t position;
  std::int32_t unic_id;
  std::int32_t ignored[5];  // obj types the collision test skips; -1 empty
  CUT_PART cut_a;           // the second cut value when negative
  CUT_PART cut_b;           // the first cut value when negative
  CUT_ITEM cut[4];          // items 3 and 4 (indices 2, 3) from CutType
  ENT_HEADER* owner;        // the object described
};

// Frees the contact list; the rest stays.
void PlaceDescFree(PLACE_DESC* desc);
// want 0: frees the list, capacity 0; else a zeroed list of 20 when there is
// none. The count is 0 after either.
int PlaceDescContacts(PLACE_DESC* desc, int want);
// Appends an item; 0 and nothing added when the list is full (or missing).
// Items of kind 0x2000 or 0x4000 flag those whose point 1 they meet.
int AddContactItem(PLACE_DESC* desc, const D_POINT* p1, const D_POINT* p2, const D_POINT* p3, const D_POINT* vector,
                   std::int32_t kind, int third);
void PlaceBoxCorners(PLACE_DESC* desc, const D_POINT* min, const D_POINT* max);
void PlaceBoxPlanes(PLACE_DESC* desc);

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
