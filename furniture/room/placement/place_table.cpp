#include "furniture/room/placement/place_table.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/room/wall_record.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"

PLACE_TABLE* place_table = nullptr;
PLACEMENT_RUN place_run;

namespace {

bool is_room(const ENT_HEADER* e) { return IsRoomObject(e) != 0; }

const ENT_LIST* group_members(const ENT_HEADER* e) {
  return e && e->type == OT_GROUP ? &ent_data_as<COMPOSITE_DATA>(e)->members : nullptr;
}

// The counter of the object's category; null for none.
std::int32_t* category_counter(const ENT_HEADER* e) {
  if (!place_table) return nullptr;
  switch (GetObjType(e)) {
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

void raise_maximum(const ENT_HEADER* e) {
  if (GetObjType(e) == 2) {
    if (const ENT_LIST* m = group_members(e))
      for (ENT_HEADER* p = m->first; p; p = p->links[0].next) raise_maximum(p);
    return;
  }
  if (std::int32_t* c = category_counter(e)) {
    const int position = GetPositionAttr(e);
    if (position > *c) *c = position;
  }
}

PLACE_DESC* find_matching(std::vector<PLACE_DESC>& array, const ENT_HEADER* e) {
  const int t = GetObjType(e), p = GetPlaceTypeAttr(e), n = GetPositionAttr(e);
  for (PLACE_DESC& d : array)
    if (d.obj_type == t && d.place_type == p && d.position == n) return &d;
  return nullptr;
}

void free_array(std::vector<PLACE_DESC>* array) {
  for (PLACE_DESC& d : *array) PlaceDescFree(&d);
  array->clear();
}

void set_box(PLACE_DESC* d, const D_POINT bottom[4], double height) {
  for (int i = 0; i < 4; ++i) {
    d->corners[i] = bottom[i];
    d->corners[4 + i] = D_POINT{bottom[i].x, bottom[i].y, bottom[i].z + height};
  }
  PlaceBoxPlanes(d);
}

PLACE_DESC blank(std::int32_t kind, ENT_HEADER* owner) {
  PLACE_DESC d{};
  d.obj_type = kind;
  d.position = -1;
  d.longs_type = -1;
  d.angle_type = -1;
  for (std::int32_t& s : d.ignored) s = -1;
  d.owner = owner;
  return d;
}

// The room's walls with their openings, then the floor and the ceiling.
int collect_room(ENT_HEADER* room, std::vector<PLACE_DESC>* out) {
  if (!room) return 1;
  for (int i = 1; i <= RoomEdgeCount(room); ++i) {
    const ROOM_EDGE* edge = RoomEdge(room, i);
    ENT_HEADER* wall = edge ? FindWallByNumber(room, edge->wall_no) : nullptr;
    if (!wall || RoomPartKind(wall) != 101) continue;
    ParamSet record;
    ParamSetFromWall(wall, &record, 1);
    D_POINT foot[4];
    if (WallFootprint(room, i, record.Thickness, record.SidePlace, foot)) {
      PLACE_DESC d = blank(101, wall);
      set_box(&d, foot, record.Hidden ? 1.0 : record.HWall);
      out->push_back(d);
    }
    for (int k = 0; k < record.opening_count(); ++k) {
      const WALL_OPENING* item = record.opening(k);
      PLACE_DESC d = blank(item->kind, wall);
      if (!OpeningUnicId(item->reserved, item->number, &d.unic_id)) continue;
      if (!OpeningCornersInWall(item, room, &record, i, d.corners)) continue;
      d.place_type = 1;
      PlaceBoxPlanes(&d);
      out->push_back(d);
    }
    ParamSetFreeOpenings(&record);
  }
  for (ENT_HEADER* m = RoomMembers(room)->first; m; m = m->links[0].next) {
    const int kind = RoomPartKind(m);
    if (kind != 114 && kind != 116) continue;
    D_POINT lo, hi;
    if (!obj_extents(m, &lo, &hi) || lo.x > hi.x) return 0;
    PLACE_DESC d = blank(kind, m);
    PlaceBoxCorners(&d, &lo, &hi);
    PlaceBoxPlanes(&d);
    out->push_back(d);
  }
  return 1;
}

void number_object(ENT_HEADER* e) { furn_attr_set_number(e, FA_UnicID, NextUnicID()); }

}  // namespace

std::int32_t NextUnicID() { return ++furn_module_state.furn_unique_counter; }

int OpeningUnicId(std::int32_t r, std::int32_t n, std::int32_t* out) {
  const std::int64_t v = static_cast<std::int64_t>(r) * 10000 + n + 10001;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return 0;
  *out = static_cast<std::int32_t>(v);
  return 1;
}

int IsRoomElementObject(const ENT_HEADER* object) {
  const int kind = RoomPartKind(object);
  return kind >= 101 && kind <= 116 ? 1 : 0;
}

void PlaceDescribeRoomElement(ENT_HEADER* object, PLACE_DESC* desc) {
  const int kind = RoomPartKind(object);
  if (kind == 101) {
    ENT_HEADER* room = object->owner && IsRoomObject(object->owner) ? object->owner : nullptr;
    ParamSet record;
    ParamSetFromWall(object, &record, 0);
    for (int i = 1; room && i <= RoomEdgeCount(room); ++i) {
      if (RoomEdge(room, i)->wall_no != record.WallNo) continue;
      D_POINT foot[4];
      if (!WallFootprint(room, i, record.Thickness, record.SidePlace, foot)) break;
      PlaceDescContacts(desc, 0);
      *desc = blank(101, object);
      set_box(desc, foot, record.Hidden ? 1.0 : record.HWall);
      break;
    }
    return;
  }
  if (!IsOpeningKind(kind) || !object->blob) return;
  WALL_OPENING item{};
  if (!OpeningDataUnpack(object->blob, &item)) return;
  PLACE_DESC d = blank(kind, object);
  if (!OpeningUnicId(item.reserved, item.number, &d.unic_id)) return;
  MAT4 identity;
  mat4_identity(&identity);
  OpeningCornersWorld(&item, d.corners, &identity);
  d.place_type = 1;
  PlaceBoxPlanes(&d);
  PlaceDescContacts(desc, 0);
  *desc = d;
}

int PlacementStateOpen() {
  PlacementStateRelease();
  place_table = new PLACE_TABLE;
  int ok = PlaceTableAddAll(&place_table->objects);
  ENT_HEADER* room = furn_neighbours.current_room ? furn_neighbours.current_room() : nullptr;
  if (!collect_room(room, &place_table->room)) ok = 0;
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

int PlaceTableAddObject(std::vector<PLACE_DESC>* array, ENT_HEADER* object) {
  if (is_room(object) || !IsFurnitureObject(object)) return 1;
  raise_maximum(object);
  PLACE_DESC d{};
  if (!GetPlacementInfoByMode(object, &d, 1, 0)) {
    PlaceDescFree(&d);
    return 0;
  }
  d.owner = object;
  array->push_back(d);
  return 1;
}

int PlaceTableAdd(ENT_HEADER* object) { return place_table ? PlaceTableAddObject(&place_table->objects, object) : 0; }

void PlaceTableRemove(ENT_HEADER* object) {
  if (!place_table || is_room(object) || !IsFurnitureObject(object)) return;
  PLACE_DESC* d = find_matching(place_table->objects, object);
  if (!d) return;
  PlaceDescFree(d);
  place_table->objects.erase(place_table->objects.begin() + (d - place_table->objects.data()));
}

int PlaceTableRefresh(ENT_HEADER* object) {
  if (!place_table) return 1;
  PLACE_DESC* d = find_matching(place_table->objects, object);
  if (!d) return 1;
  if (!GetPlacementInfoByMode(object, d, 1, 1)) return 0;
  d->owner = object;
  return 1;
}

int PlaceTableRebuildRoom() {
  if (!place_table) return 0;
  free_array(&place_table->room);
  ENT_HEADER* room = furn_neighbours.current_room ? furn_neighbours.current_room() : nullptr;
  return collect_room(room, &place_table->room);
}

void PlaceTableFree() {
  if (!place_table) return;
  free_array(&place_table->objects);
  free_array(&place_table->room);
  delete place_table;
  place_table = nullptr;
}

void TallyObjectKind(ENT_HEADER* object) {
  if (!object) return;
  if (GetObjType(object) == 2) {
    if (object->type == OT_GROUP)
      for (ENT_HEADER* p = group_members(object)->first; p; p = p->links[0].next) TallyObjectKind(p);
    if (!object->owner) number_object(object);
    return;
  }
  std::int32_t* c = category_counter(object);
  if (!c) return;
  const std::int32_t position = ++*c;
  if (position > 0) {
    furn_attr_set_number(object, FA_Position, position);
    if (!object->owner) number_object(object);
  }
}

int CopyPlacedDescription(ENT_HEADER* target, PLACE_DESC* out) {
  if (!target || (target->type != OT_GROUP && target->type != OT_BREP)) return 0;
  const MAT4& m = target->type == OT_GROUP ? ent_data_as<COMPOSITE_DATA>(target)->placement
                                           : ent_data_as<BREP_DATA>(target)->xform;
  PlaceDescFree(out);
  *out = place_run.moved_desc;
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
    const D_POINT a = c;
    mat4_xform_point(&m, &a, &c);
  }
  for (int i = 0; i < out->contact_count; ++i) {
    PLACE_CONTACT& c = out->contacts[i];
    const D_POINT a = c.p1, b = c.p2;
    mat4_xform_point(&m, &a, &c.p1);
    mat4_xform_point(&m, &b, &c.p2);
  }
  PlaceBoxPlanes(out);
  return 1;
}

void MarkPlaceTypeSix(ENT_HEADER* object) {
  if (!object || (object->type != OT_GROUP && object->type != OT_BREP) || GetObjType(object) == 0) return;
  struct Finder {
    static bool contact_zero_group(const ENT_HEADER* e) {
      const ENT_LIST* m = group_members(e);
      for (ENT_HEADER* p = m ? m->first : nullptr; p; p = p->links[0].next) {
        double v = 0;
        if (p->type == OT_GROUP && furn_attr_number(p, FA_Contact, &v) && static_cast<int>(v) == 0) return true;
        if (contact_zero_group(p)) return true;
      }
      return false;
    }
  };
  if (Finder::contact_zero_group(object)) furn_attr_set_number(object, FA_PlaceType, 6);
}
