/*
 * Keeps the table of placed furniture and room elements that a placement run tests against,
 * together with the highest position number used in each category. PlacementStateOpen builds the
 * table and resets the run's two descriptions; PlacementStateRelease frees both. In between,
 * objects are added, removed or refreshed one by one, found again by their type, place type and
 * position. The records own their contact lists but have no destructor, so the code here frees the
 * lists by hand.
 */
#include "furniture/room/placement/place_table.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_room.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"

// Null while no placement state is open; the functions below test for that.
PLACE_TABLE* place_table = nullptr;
PLACEMENT_RUN place_run;

namespace {

bool is_room(const ENT_HEADER* e) { return IsRoomObject(e) != 0; }

const ENT_LIST* table_members(const ENT_HEADER* e) {
  return e && e->type == OT_GROUP ? &ent_data_as<COMPOSITE_DATA>(e)->members : nullptr;
}

// The counter of the object's category; null for none.
std::int32_t* category_counter(const ENT_HEADER* e) {
  if (!place_table) return nullptr;
  switch (GetObjType(e)) {
    // Type 0 is split in two: place type 0 has the first counter, any other place type the second.
    case 0: return &place_table->counters[GetPlaceTypeAttr(e) != 0 ? 1 : 0];
    case 1: {
      const int k = GetLongsType(e);
      return k >= 0 && k <= 9 ? &place_table->long_counters[k] : nullptr;
    }
    case 3: return &place_table->counters[2];
    case 4: return &place_table->counters[3];
    case 5: return &place_table->counters[4];
    default: return nullptr;
  }
}

// Type 2 has no counter of its own; its members are counted instead, at any depth. Positions 3, 7
// and 5 leave the counter at 7, so TallyObjectKind hands out 8 next.
void raise_maximum(const ENT_HEADER* e) {
  if (GetObjType(e) == 2) {
    if (const ENT_LIST* m = table_members(e))
      for (ENT_HEADER* p = m->first; p; p = p->links[0].next) raise_maximum(p);
    return;
  }
  if (std::int32_t* c = category_counter(e)) {
    const int position = GetPositionAttr(e);
    if (position > *c) *c = position;
  }
}

// Returns the first record with the same three attributes. An object whose type, place type or
// position was changed after it was added is no longer found.
PLACE_DESC* find_matching(std::vector<PLACE_DESC>& array, const ENT_HEADER* e) {
  const int t = GetObjType(e), p = GetPlaceTypeAttr(e), n = GetPositionAttr(e);
  for (PLACE_DESC& d : array)
    if (d.obj_type == t && d.place_type == p && d.position == n) return &d;
  return nullptr;
}

void free_array(std::vector<PLACE_DESC>* array) {
  // Clearing the vector alone would leak the contact lists.
  for (PLACE_DESC& d : *array) PlaceDescFree(&d);
  array->clear();
}

void number_object(ENT_HEADER* e) { furn_attr_set_number(e, FA_UnicID, NextUnicID()); }

}  // namespace

std::int32_t NextUnicID() { return ++furn_module_state.furn_unique_counter; }

// Releases any earlier state first. When 0 is returned the table still exists with what could be
// collected, so PlacementStateRelease is still needed.
int PlacementStateOpen() {
  PlacementStateRelease();
  place_table = new PLACE_TABLE;
  int ok = PlaceTableAddAll(&place_table->objects);
  // Without a current_room callback the room is null, which PlaceCollectRoom treats as an empty
  // room.
  ENT_HEADER* room = furn_neighbours.current_room ? furn_neighbours.current_room() : nullptr;
  if (!PlaceCollectRoom(room, &place_table->room)) ok = 0;
  place_run.moved_desc = PLACE_DESC{};
  place_run.current_desc = PLACE_DESC{};
  PlaceDescContacts(&place_run.current_desc, 1);
  return ok;
}

void PlacementStateRelease() {
  PlaceTableFree();
  PlaceDescFree(&place_run.moved_desc);
  PlaceDescFree(&place_run.current_desc);
}

int PlaceTableAddAll(std::vector<PLACE_DESC>* array) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (!PlaceTableAddObject(array, e)) return 0;
  return 1;
}

// Rooms and objects that are not furniture are passed over as a success, so PlaceTableAddAll can
// walk the whole scene; a 0 from here stops that walk.
int PlaceTableAddObject(std::vector<PLACE_DESC>* array, ENT_HEADER* object) {
  if (is_room(object) || !IsFurnitureObject(object)) return 1;
  // Done before the description is made, so the position counts as used even if the object fails
  // to enter the table.
  raise_maximum(object);
  PLACE_DESC d{};
  if (!GetPlacementInfoByMode(object, &d, 1, 0)) {
    PlaceDescFree(&d);
    return 0;
  }
  d.owner = object;
  // The copy in the array takes over the contact list; freeing d after this would leave that copy
  // with a dangling pointer.
  array->push_back(d);
  return 1;
}

int PlaceTableAdd(ENT_HEADER* object) { return place_table ? PlaceTableAddObject(&place_table->objects, object) : 0; }

// The category counters are not lowered, so the position of a removed object is not handed out
// again.
void PlaceTableRemove(ENT_HEADER* object) {
  if (!place_table || is_room(object) || !IsFurnitureObject(object)) return;
  PLACE_DESC* d = find_matching(place_table->objects, object);
  if (!d) return;
  PlaceDescFree(d);
  place_table->objects.erase(place_table->objects.begin() + (d - place_table->objects.data()));
}

// No table or no matching record is a success, as there is nothing to bring up to date.
int PlaceTableRefresh(ENT_HEADER* object) {
  if (!place_table) return 1;
  PLACE_DESC* d = find_matching(place_table->objects, object);
  if (!d) return 1;
  if (!GetPlacementInfoByMode(object, d, 1, 1)) return 0;
  d->owner = object;
  return 1;
}

// Replaces the room records and leaves the furniture ones alone. Unlike PlaceTableRefresh, it
// returns 0 without a table.
int PlaceTableRebuildRoom() {
  if (!place_table) return 0;
  free_array(&place_table->room);
  ENT_HEADER* room = furn_neighbours.current_room ? furn_neighbours.current_room() : nullptr;
  return PlaceCollectRoom(room, &place_table->room);
}

void PlaceTableFree() {
  if (!place_table) return;
  free_array(&place_table->objects);
  free_array(&place_table->room);
  delete place_table;
  place_table = nullptr;
}

// Gives a new object the next position in its category. A type 2 object passes this on to its
// members and gets no position itself. The UnicID goes just to objects without an owner, so parts
// inside a group are not numbered.
void TallyObjectKind(ENT_HEADER* object) {
  if (!object) return;
  if (GetObjType(object) == 2) {
    if (object->type == OT_GROUP)
      for (ENT_HEADER* p = table_members(object)->first; p; p = p->links[0].next) TallyObjectKind(p);
    if (!object->owner) number_object(object);
    return;
  }
  std::int32_t* c = category_counter(object);
  if (!c) return;
  const std::int32_t position = ++*c;
  // A counter still at 0 or below after the increment gives no valid position, and the object is
  // left unnumbered.
  if (position > 0) {
    furn_attr_set_number(object, FA_Position, position);
    if (!object->owner) number_object(object);
  }
}

// Copies the moved object's description from its own axes to the target's placement. The out
// record must hold a valid list or null, since it is freed first, and must not be
// place_run.moved_desc itself.
int CopyPlacedDescription(ENT_HEADER* target, PLACE_DESC* out) {
  if (!target || (target->type != OT_GROUP && target->type != OT_BREP)) return 0;
  const MAT4& m = target->type == OT_GROUP ? ent_data_as<COMPOSITE_DATA>(target)->placement
                                           : ent_data_as<BREP_DATA>(target)->xform;
  PlaceDescFree(out);
  *out = place_run.moved_desc;
  // The assignment copied the pointer too; it is dropped so that the two records do not share, and
  // later free, one list.
  out->contacts = nullptr;
  out->contact_capacity = 0;
  out->contact_count = 0;
  if (place_run.moved_desc.contact_capacity >= 1) {
    out->contacts = static_cast<PLACE_CONTACT*>(
        std::calloc(static_cast<std::size_t>(place_run.moved_desc.contact_capacity), sizeof(PLACE_CONTACT)));
    if (!out->contacts) return 0;
    out->contact_capacity = place_run.moved_desc.contact_capacity;
    out->contact_count = place_run.moved_desc.contact_count;
    std::memcpy(out->contacts, place_run.moved_desc.contacts,
                static_cast<std::size_t>(out->contact_count) * sizeof(PLACE_CONTACT));
  }
  for (D_POINT& c : out->corners) {
    // Copied out first, so that the transform does not read a point it is writing.
    const D_POINT a = c;
    mat4_xform_point(&m, &a, &c);
  }
  for (int i = 0; i < out->contact_count; ++i) {
    PLACE_CONTACT& c = out->contacts[i];
    const D_POINT a = c.p1, b = c.p2;
    mat4_xform_point(&m, &a, &c.p1);
    mat4_xform_point(&m, &b, &c.p2);
  }
  // The planes copied above belong to the untransformed corners and have to be derived again.
  PlaceBoxPlanes(out);
  return 1;
}

// Sets place type 6 on an object that contains, at any depth, a group whose contact attribute is
// 0. Type 0 objects are left alone, and the object's own contact attribute is not looked at.
void MarkPlaceTypeSix(ENT_HEADER* object) {
  if (!object || (object->type != OT_GROUP && object->type != OT_BREP) || GetObjType(object) == 0) return;
  struct Finder {
    static bool contact_zero_group(const ENT_HEADER* e) {
      const ENT_LIST* m = table_members(e);
      for (ENT_HEADER* p = m ? m->first : nullptr; p; p = p->links[0].next) {
        double v = 0;
        // A missing attribute does not count as 0. The value is cut to a whole number, so 0.4
        // matches and 1 does not.
        if (p->type == OT_GROUP && furn_attr_number(p, FA_Contact, &v) && static_cast<int>(v) == 0) return true;
        if (contact_zero_group(p)) return true;
      }
      return false;
    }
  };
  if (Finder::contact_zero_group(object)) furn_attr_set_number(object, FA_PlaceType, 6);
}
