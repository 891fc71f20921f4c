/*
 * Supplies small routines for the module's later hook slots: kind names, pick and command handling
 * for rooms, texture mapper names, the window title and the numbering of inserted objects. The
 * install function stores them under one common function type, and the uninstall function empties
 * the same six slots. The mapper routines share kMappers, which serves both for registration and
 * for looking up part names.
 */
#include "furniture/frame/small_callbacks.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/msg/txt.h"
#include "core/params/mapper.h"
#include "core/text/resfield.h"
#include "furniture/frame/furn_positions.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/neighbours.h"
#include "furniture/options/option_records.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/state/module_state.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_entity.h"
#include "scene/attr/sys_attrs.h"

namespace {

// text is the resource whose items name the parts, and parts is their number, so valid part
// indexes run from 0 to parts - 1.
struct MapperRow {
  std::uint16_t id;
  int provider;  // 1 MapperPartText, 2 MapperPartText2
  int text;
  int parts;
  int method;
  std::uint8_t faces[6];
};

constexpr MapperRow kMappers[] = {
    {1009, 2, 29231, 2, 1, {1, 1, 1, 1, 1, 1}},  {1001, 1, 29223, 3, 1, {1, 1, 1, 1, 2, 1}},
    {1002, 1, 29224, 3, 1, {1, 1, 1, 1, 1, 2}},  {1003, 1, 29225, 8, 2, {3, 6, 1, 1, 1, 1}},
    {1004, 2, 29226, 5, 10, {4, 2, 1, 1, 4, 3}}, {1006, 2, 29228, 3, 1, {2, 1, 1, 1, 2, 1}},
    {1007, 2, 29229, 3, 1, {1, 1, 1, 1, 2, 2}},  {1008, 2, 29230, 4, 1, {1, 1, 1, 1, 3, 2}},
};

// Commands that may not take a Room: explode, extract, add, group, block.
constexpr int kRoomRefused[] = {23, 29, 30, 43, 1010};

// The row must match both mapper id and provider, so a mapper asked through the wrong provider
// gives 0. Mapper 1003 has 8 parts: part 7 is answered, part 8 is refused. A missing resource text
// still returns 1, with an empty name. out must hold MAPPER_NAME_SIZE bytes.
int mapper_part_text(int provider, int mapper, int part, char* out) {
  for (const MapperRow& m : kMappers) {
    if (m.id != mapper || m.provider != provider) continue;
    if (part < 0 || part >= m.parts) return 0;
    const char* text = txt_res_field(m.text, part);
    std::snprintf(out, MAPPER_NAME_SIZE, "%s", text ? text : "");
    return 1;
  }
  return 0;
}

bool is_room(const ENT_HEADER* object) {
  // A room type of 0 means it is not set; without that test objects of type 0 would pass as rooms.
  const int t = furn_module_state.furn_room_type;
  return object && t && object->type == t;
}

// The slots share one pointer type, so whoever calls a slot must cast it back to the routine's
// real signature first.
template <typename F>
HookFn small_hook(F f) {
  return reinterpret_cast<HookFn>(f);
}

}  // namespace

void AddKindNames() {
  obj_kind_add(60, 28805);
  obj_kind_add(61, 28806);
  obj_kind_add(62, 28807);
}

ENT_HEADER* ResolvePickToRoom(ENT_HEADER* picked) {
  if (!picked) return nullptr;
  // Climbs from the owner upwards and stops at the nearest room. A pick outside any room, or a
  // room with no room above it, comes back unchanged.
  for (ENT_HEADER* o = picked->owner; o; o = o->owner)
    if (is_room(o)) return o;
  return picked;
}

// Null means the command may not take this object. Only rooms are ever refused.
ENT_HEADER* FilterRoomForOperation(int command, ENT_HEADER* object) {
  if (!is_room(object)) return object;
  for (int c : kRoomRefused)
    if (c == command) return nullptr;
  return object;
}

void RegisterModuleMappers() {
  // The mapper is given the highest part index, not the number of parts: 7 for mapper 1003 with
  // its 8 parts.
  for (const MapperRow& m : kMappers)
    mapper_register(m.id, m.provider == 1 ? &MapperPartText : &MapperPartText2, m.method, m.parts - 1, m.faces);
}

int MapperPartText(int mapper, int part, char* out) { return mapper_part_text(1, mapper, part, out); }
int MapperPartText2(int mapper, int part, char* out) { return mapper_part_text(2, mapper, part, out); }

void AddSetNameToTitle(char* title, int size) {
  const FURN_OPTIONS* options = furn_options_session();
  // The name is added only while this work option is 1; the next test also requires a set code.
  if (!title || size <= 0 || !options || options->work.Get(3, 3) != 1) return;
  if (!tobj_state || !tobj_state->set_code) return;
  // The full text is built apart from title, because snprintf must not read from the buffer it
  // writes to. A result too long for size is cut.
  const std::string whole = std::string(title) + " - (" + tobj_state->set_name + ")";
  std::snprintf(title, static_cast<std::size_t>(size), "%s", whole.c_str());
}

// Hands the object back unchanged in every case; the position numbers are written as a side
// effect, only for furniture objects while insert numbering is on.
ENT_HEADER* CountInsertedObject(ENT_HEADER* object, std::intptr_t) {
  if (object && furn_insert_numbering && IsFurnitureObject(object) && furn_neighbours.write_position_numbers)
    furn_neighbours.write_position_numbers(object);
  return object;
}

void small_callbacks_install() {
  FURN_LATER_SLOTS& l = furn_later_slots;
  l.add_kind_names = small_hook(&AddKindNames);
  l.resolve_pick = small_hook(&ResolvePickToRoom);
  l.filter_room = small_hook(&FilterRoomForOperation);
  l.register_mappers = small_hook(&RegisterModuleMappers);
  l.window_title = small_hook(&AddSetNameToTitle);
  l.count_inserted = small_hook(&CountInsertedObject);
}

void small_callbacks_uninstall() {
  FURN_LATER_SLOTS& l = furn_later_slots;
  l.add_kind_names = l.resolve_pick = l.filter_room = l.register_mappers = l.window_title = l.count_inserted = nullptr;
}
