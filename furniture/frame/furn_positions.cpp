/*
 * Numbers furniture objects by writing position attributes on them, and clears those numbers
 * again. A caller takes a FURN_NUMBERING from furn_numbering_context and passes it to
 * furn_number_tree, which visits an object before its members. The type code decides which objects
 * take part. A counter shared by the whole file remembers the last unit number given, so a later
 * context goes on from there until ClearPositionNumbers resets it.
 */
#include "furniture/frame/furn_positions.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/attributes/attr_commands.h"
#include "furniture/attrs/attr_defs.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_slots.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"

std::int32_t furn_insert_numbering = 1;

namespace {

std::int32_t furn_position_counter = 0;

std::int32_t position_def(FurnAttr attr) {
  // The id held in furn_attrs is preferred; a zero there leads to a search by name. Callers treat
  // a result of 0 or less as no such attribute.
  return furn_attrs[attr] ? furn_attrs[attr] : blk_find_by_name(furn_attr_rows[attr].name);
}

// A number attribute's value, or `otherwise` when the object lacks it.
double position_number(const ENT_HEADER* object, std::int32_t def, double otherwise) {
  if (!object || def <= 0) return otherwise;
  std::vector<char> buffer(ATTR_VALUE_MAX + 1, '\0');
  if (!obj_get_attr(def, object, buffer.data())) return otherwise;
  double value = 0;
  std::memcpy(&value, buffer.data(), sizeof value);
  return value;
}

bool position_present(const ENT_HEADER* object, std::int32_t def) {
  return object && def > 0 && obj_attr_find(def, object) > 0;
}

void position_set(ENT_HEADER* object, std::int32_t def, double value) {
  if (def > 0) obj_set_attr(def, object, reinterpret_cast<const char*>(&value));
}

std::vector<ENT_HEADER*> position_members(ENT_HEADER* object) {
  std::vector<ENT_HEADER*> out;
  if (!object || !omod_is_composite(object->type)) return out;
  // The members are copied out first, so the callers' loops do not follow list links while they
  // change the objects.
  if (ENT_LIST* members = omod_member_list(object))
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next) out.push_back(m);
  return out;
}

int clear_tree(ENT_HEADER* object) {
  if (!ClearPositionsVisit(object)) return 0;
  for (ENT_HEADER* m : position_members(object))
    if (!clear_tree(m)) return 0;
  return 1;
}

}  // namespace

int ReadFurnTypeAttr(const ENT_HEADER* object, char out[7]) {
  std::memcpy(out, "000000", 7);
  const std::int32_t def = object ? position_def(FA_FurnType) : 0;
  if (def <= 0) return 0;
  std::vector<char> value(ATTR_VALUE_MAX + 1, '\0');
  if (!obj_get_attr(def, object, value.data())) return 0;
  value.back() = '\0';
  // A short value keeps the zeros behind it: "5" reads as "500000" and "01" as "010000".
  for (int i = 0; i < 6 && value[static_cast<std::size_t>(i)]; ++i) out[i] = value[static_cast<std::size_t>(i)];
  return 1;
}

bool IsFurnTypeNotBase(const ENT_HEADER* object) {
  char code[7];
  // An object without the attribute gives false as well, so it is neither numbered nor cleared.
  return ReadFurnTypeAttr(object, code) && std::strcmp(code, "010000") != 0;
}

bool IsFurnType10(const ENT_HEADER* object) {
  char code[7];
  return ReadFurnTypeAttr(object, code) && std::strcmp(code, "100000") == 0;
}

int FurnTypeLeadDigit(const ENT_HEADER* object) {
  char code[7];
  if (!ReadFurnTypeAttr(object, code)) return 0;
  return code[0] == '5' ? 5 : code[0] == '2' ? 2 : 0;
}

int GetKarkasNumb(const ENT_HEADER* object) {
  const double value = position_number(object, position_def(FA_KarkasNumb), 0);
  // A value no integer can hold counts as none.
  return std::isfinite(value) && std::fabs(value) < 2147483647.0 ? static_cast<int>(value) : 0;
}

int PositionCounterGet() { return furn_position_counter; }

int PositionCounterSet(int n) {
  furn_position_counter = n;
  // Returns the number the next unit would get, not the one just stored.
  return n + 1;
}

FURN_NUMBERING furn_numbering_context(int with_parents) {
  FURN_NUMBERING n{};
  n.unit_pos = position_def(FA_UnitPos);
  n.parent_pos = position_def(FA_ParentPos);
  n.top_parent_pos = position_def(FA_TopParentPos);
  n.detail_pos = position_def(FA_DetailPos);
  n.level_pos = position_def(FA_LevelPos);
  n.with_parents = with_parents;
  // With the counter at 7 the first new unit gets 8. The context then counts by itself, so a
  // counter set afterwards does not change it.
  n.next_unit = furn_position_counter + 1;
  return n;
}

int NumberPositionsVisit(ENT_HEADER* object, FURN_NUMBER_WALK* walk) {
  if (!IsFurnTypeNotBase(object)) return 1;
  FURN_NUMBERING& n = *walk->numbering;
  // An existing unit number is kept, which makes a second run number only new objects.
  if (!position_present(object, n.unit_pos)) {
    position_set(object, n.unit_pos, n.next_unit);
    furn_position_counter = n.next_unit++;
  }
  if (!n.with_parents) return 1;
  int level = walk->level;
  ENT_HEADER* subject = object;
  ENT_HEADER* owner = object->owner;
  // A panel is passed over as a level: its member takes the panel's owner as parent and counts one
  // level less.
  if (owner && owner->type == OT_PANEL) {
    --level;
    subject = owner;
    owner = owner->owner;
  }
  position_set(object, n.parent_pos, position_number(owner, n.unit_pos, 0));
  position_set(object, n.top_parent_pos, n.top_unit);
  position_set(object, n.level_pos, level);
  if (walk->level == 1) {
    // Set after the object's own top parent was written, so it takes effect for the objects
    // visited below it.
    n.top_unit = static_cast<std::int32_t>(position_number(object, n.unit_pos, 0));
    position_set(object, n.detail_pos, n.top_index);
  }
  if (subject->type == OT_GROUP || subject->type == OT_PANEL) {
    int detail = 0;
    for (ENT_HEADER* m : position_members(subject)) {
      if (!IsFurnTypeNotBase(m)) continue;
      // A member that already has a detail number means this list was numbered before, perhaps on
      // the visit of a sibling in the same panel. Otherwise members count from 1, and those
      // without a fitting type use up no number.
      if (position_present(m, n.detail_pos)) break;
      position_set(m, n.detail_pos, ++detail);
    }
  }
  return 1;
}

int furn_number_tree(ENT_HEADER* object, FURN_NUMBER_WALK* walk) {
  if (!NumberPositionsVisit(object, walk)) return 0;
  FURN_NUMBER_WALK inner{walk->numbering, walk->level + 1};
  for (ENT_HEADER* m : position_members(object))
    if (!furn_number_tree(m, &inner)) return 0;
  return 1;
}

int ClearPositionsVisit(ENT_HEADER* object) {
  if (!IsFurnTypeNotBase(object)) return 1;
  // Numbering keeps unit and detail numbers it finds, so they have to be removed before objects
  // can be numbered afresh.
  for (FurnAttr a : {FA_UnitPos, FA_DetailPos, FA_TopParentPos, FA_ParentPos}) {
    const std::int32_t def = position_def(a);
    if (position_present(object, def)) obj_attr_remove(object, def);
  }
  return 1;
}

int ClearPositionNumbers() {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
    if (!clear_tree(e)) return 0;
  // Reset only once the whole scene is cleared; the next context then starts at 1.
  furn_position_counter = 0;
  return 1;
}

int SaveSelectionToFile(const char* file_name) {
  return file_name ? slot_save_scene(file_name, 1, nullptr, nullptr, nullptr, nullptr) : 0;
}
