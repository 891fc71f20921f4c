#include "macro/obj_refs.h"

#include <unordered_map>
#include <vector>

#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "macro/value.h"

namespace {

// Objects by reference (index + 1) and back; references are never reused
// within a run, so a stale one finds its object or nothing.
std::vector<ENT_HEADER*> g_objects;
std::unordered_map<const ENT_HEADER*, std::int32_t> g_numbers;

int retag_pre(ENT_HEADER* object, OMOD_WALK* walk) {
  const auto code = static_cast<std::uint8_t>(walk->user[0]);
  obj_retag_refs(object, code);
  // Destroyed: its number finds nothing, and a later object at its address
  // gets one of its own.
  if (code == 0) {
    const auto found = g_numbers.find(object);
    if (found != g_numbers.end()) {
      g_objects[static_cast<std::size_t>(found->second) - 1] = nullptr;
      g_numbers.erase(found);
    }
  }
  return object->type == OT_INSERT ? 3 : 1;
}

}  // namespace

std::int32_t mac_ref_number(ENT_HEADER* object) {
  if (!object) return 0;
  const auto found = g_numbers.find(object);
  if (found != g_numbers.end()) return found->second;
  g_objects.push_back(object);
  const auto number = static_cast<std::int32_t>(g_objects.size());
  g_numbers.emplace(object, number);
  return number;
}

ENT_HEADER* mac_ref_object(std::int32_t reference) {
  return reference >= 1 && static_cast<std::size_t>(reference) <= g_objects.size() ? g_objects[reference - 1]
                                                                                   : nullptr;
}

ENT_HEADER* mac_ref_arg(std::int32_t ref) {
  std::int32_t reference = 0;
  if (!mac_get_typed_value(ref, MAC_OBJECT, nullptr, &reference)) return nullptr;
  ENT_HEADER* object = mac_ref_object(reference);
  if (!object) mac_set_error(MAC_ERR_NO_VALUE, nullptr);
  return object;
}

int obj_store_output(ENT_HEADER* object) {
  if (!object) return 0;
  const std::int32_t reference = mac_ref_number(object);
  if (!mac_store_output_value(MAC_OBJECT, &reference)) return 0;
  object->flags2 |= ENT2_REFERENCED;
  return 1;
}

void mac_retag_refs_raw(ENT_HEADER* object, std::uint8_t code) {
  const std::int32_t reference = mac_ref_number(object);
  int changed = 0;
  // The retag also matches slots of tags 1 and 2 (the object removed).
  if (!mac_retag_values(MAC_OBJECT, code, &reference, &changed)) return;
  if (!changed) object->flags2 &= static_cast<std::uint16_t>(~ENT2_REFERENCED);
}

void obj_retag_refs(ENT_HEADER* object, std::uint8_t code) {
  if (object && (object->flags2 & ENT2_REFERENCED)) mac_retag_refs_raw(object, code);
}

void obj_tree_retag_refs(ENT_HEADER* object, std::uint8_t code) {
  if (!object || g_objects.empty()) return;  // no reference was ever given: nothing to walk
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = code;
  walk.pre = retag_pre;
  omod_walk_object(object, &walk);
}

int obj_forget_all_refs() {
  int changed = 0;
  mac_retag_values(MAC_OBJECT, 0, nullptr, &changed);
  return changed;
}
