/*
 * Gives the modelling tools lookups in the table of object types and a copy of an object's
 * elementary geometry, taken through the picking code's hit record.
 */
#include "commands/modelling/modcmd.h"

#include <algorithm>
#include <cstring>

#include "geom/kernel/vec.h"
#include "geom/model/o_types.h"
#include "input/select/typeset.h"
#include "render/views/view_pick.h"

namespace {

constexpr std::int32_t kWorldNoGeometry = 13216;

}  // namespace

void cmd_state_take_pending(std::int32_t* type, std::int32_t* closed_flag) {
  if (*type == OT_CIRCLE) {
    *type = OT_ARC;
    *closed_flag = 0;
  } else {
    *closed_flag = 1;
  }
}

std::uint32_t objtype_class_word(std::int32_t type) {
  // Before the table is filled there are no class words, and every type then answers 0, so
  // selset_add_by_mask adds nothing.
  if (!omod_table.geometry_bits || type < 0 || type >= omod_table.type_count) return 0;
  return omod_table.geometry_bits[type];
}

void selset_add_by_mask(OMOD_TYPESET* set, std::uint32_t mask) {
  bitset_add(set, omod_table.none);
  for (int t = 0; t < omod_table.type_count; ++t)
    if (objtype_class_word(t) & mask) bitset_add(set, t);
}

int obj_world_geometry(ENT_HEADER* object, std::int32_t* type, void* out) {
  PICK_HIT hit;
  if (!object || pick_hit_from_object(object, &hit) != 0) {
    geo_error = kWorldNoGeometry;
    return 0;
  }
  *type = hit.geometry.kind;
  // The copy never reads past the hit's buffer, and a negative size copies nothing. The hit is
  // released only after its data is out.
  const std::int32_t size = std::clamp<std::int32_t>(omod_type_memory_size(hit.geometry.kind), 0,
                                                     static_cast<std::int32_t>(sizeof hit.geometry.data));
  std::memcpy(out, hit.geometry.data, static_cast<std::size_t>(size));
  pick_hit_release(&hit);
  return 1;
}
