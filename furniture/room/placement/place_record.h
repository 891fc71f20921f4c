// The placement description record: an object's box, face planes, contact
// items, attribute summary and cut description, with the operations on the
// record itself.
#pragma once

#include <cstdint>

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

