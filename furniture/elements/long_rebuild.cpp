/*
 * Builds placed long elements again from the description each one carries and puts the results
 * where the old ones were. LongRebuildOne makes one replacement without touching the scene;
 * LongRebuildGroup exchanges such replacements inside a group's member list, and
 * LongRebuildInScene gathers pairs of old and new objects before swapping them in a single undo
 * step. The element, material and sub-kind to apply come from the global CurElemDesc, which must
 * be filled before a rebuild. ParamObjRecompute goes another way, through tobj_state and the TObj
 * calls, and exchanges the object in the scene list directly.
 */
#include "furniture/elements/long_rebuild.h"

#include <cstring>
#include <string>
#include <vector>

#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/setting_texts.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_edit.h"
#include "furniture/tobj/tobj_state.h"
#include "furniture/util/module_utils.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/blocks/block_insert.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

// The material id that opens the description's kind block, to be changed.
ObjId* material_of(ElemDesc& d) {
  // The result points into d itself, so writing through it changes the description. Other kinds
  // give null, which callers have to check.
  switch (d.kind) {
    case ELEM_PANEL: return &d.panel.material;
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE: return &d.profile.profile;
    case ELEM_BALUSTRADE: return &d.rail.material;
    default: return nullptr;
  }
}

ObjId material_id(const ElemDesc& d) {
  const ObjId* m = LongDescMaterial(&d);
  return m ? *m : ObjId{};
}

// The catalogue element of CurElemDesc's list with the description's width:
// its id into the element and (number negated) the material.
void take_by_width(ElemDesc& d) {
  // The width comes from the old element, the list to search from CurElemDesc. If either lookup
  // fails, d stays as it was and LongRebuildOne builds with the old element and material.
  double width = 0, second = 0;
  if (!LongDescResolveCatalogue(&d, &width, &second)) return;
  DB_LONG_INFO found{};
  const OID list = oid_of(CurElemDesc.element);
  if (!DbBridgeGetLongOtherWidth(&found, &list, width)) return;
  d.element = obj_id_of(found.id);
  // A negative number stands for the element's linked material; an id without
  // a number (a catalogue of GUIDs) cannot say so and keeps the old material.
  std::int32_t number = 0;
  std::memcpy(&number, d.element.data() + 16, sizeof number);
  ObjId* m = material_of(d);
  if (!m || number == 0) return;
  *m = d.element;
  // For an element numbered 120 the material gets the same id bytes with -120 at offset 16.
  number = -number;
  std::memcpy(m->data() + 16, &number, sizeof number);
}

// Group and body data both begin with their placement.
MAT4 placement_of(const ENT_HEADER* object) { return *ent_data_as<MAT4>(object); }

// Guards placement_of, which reads the object's data as a matrix and is meaningful only for these
// two types.
bool placed(const ENT_HEADER* object) { return object && (object->type == OT_GROUP || object->type == OT_BREP); }

}  // namespace

ENT_HEADER* LongRebuildOne(ENT_HEADER* object, int by_catalogue) {
  // The sub-kind must match because the template's element and catalogue list belong to
  // CurElemDesc's sub-kind.
  if (!placed(object) || GetObjType(object) != 1 || GetLongsType(object) != CurElemDesc.sub_kind) return nullptr;
  ElemDesc d;
  if (!ElemDescFromObject(object, &d, 0)) {
    ElemDescFree(&d);
    return nullptr;
  }
  // Only the element and material change here; the sizes and cuts stay those read from the object.
  // The material's position follows the old object's kind, not the template's.
  if (!by_catalogue) {
    d.element = CurElemDesc.element;
    if (ObjId* m = material_of(d)) *m = material_id(CurElemDesc);
  } else {
    take_by_width(d);
  }
  const MAT4 placement = placement_of(object);
  ENT_HEADER* made = ElemDescToObject(&d);
  if (made) {
    // The old element's layer and colour, rather than the current ones.
    made->layer = object->layer;
    made->colour = object->colour;
    // The old placement is applied to the finished object as a whole, so the description needs no
    // position of its own.
    obj_transform_tree(made, &placement);
    SetElementAttributes(made, &d);
    CopyPositionAndUnicID(object, made);
    CopyMissingAttributes(object, made);
  }
  ElemDescFree(&d);
  return made;
}

ENT_HEADER* LongRebuildGroup(ENT_HEADER* group, int by_catalogue) {
  if (!group || group->type != OT_GROUP || GetObjType(group) != 2) return nullptr;
  ENT_LIST* members = &ent_data_as<COMPOSITE_DATA>(group)->members;
  for (ENT_HEADER* e = members->first; e;) {
    // The next link is read first because e may be unlinked and destroyed below.
    ENT_HEADER* next = e->links[0].next;
    // A member that cannot be rebuilt stays in the group unchanged, so a returned group does not
    // prove that anything was replaced.
    if (ENT_HEADER* made = LongRebuildOne(e, by_catalogue)) {
      // Inserting before e and only then removing it keeps the member's position in the list.
      lst_insert_before(members, e, made);
      made->owner = group;
      lst_remove(members, e);
      obj_destroy(e, nullptr);
    }
    e = next;
  }
  return group;
}

ENT_HEADER* LongRebuildByCatalogue(ENT_HEADER* object) {
  // A group is changed in place and returned itself, whereas a single element gives a new object
  // and leaves the old one to the caller.
  if (ENT_HEADER* group = LongRebuildGroup(object, 1)) return group;
  return LongRebuildOne(object, 1);
}

ENT_HEADER* LoadLongModel(int count, const char* name, int sub_kind, const MAT4* placement) {
  if (count != 1 || !name || !*name) return nullptr;
  const auto& folder_of = furn_elem_seams.folders.data_folder;
  const std::string folder = folder_of ? folder_of() : catmem_data_folder();
  const std::string path = folder + name;
  if (path.size() > 255) return nullptr;
  ENT_LIST inserted;
  lst_init(&inserted);
  if (block_insert_from_file(path.c_str(), 0, nullptr, 0, &inserted, 0, nullptr) != 3 || !inserted.first) {
    obj_destroy_list(&inserted);
    return nullptr;
  }
  ENT_HEADER* group = nullptr;
  // A lone group is used directly; anything else, even one body, is wrapped, because
  // LongRebuildGroup accepts only a group.
  if (inserted.count == 1 && inserted.first->type == OT_GROUP) {
    group = inserted.first;
    lst_remove(&inserted, group);
  } else {
    group = obj_make_group(&inserted);
  }
  if (!group) {
    obj_destroy_list(&inserted);
    return nullptr;
  }
  if (placement) obj_transform_tree(group, placement);
  // Must be set before the rebuild, since LongRebuildGroup refuses a group whose ObjType is not 2.
  elem_attr_set_number(group, "ObjType", 2);
  elem_attr_set_number(group, "LongsType", sub_kind);
  if (ENT_HEADER* rebuilt = LongRebuildByCatalogue(group)) return rebuilt;
  return group;
}

int ParamObjRecompute(ENT_HEADER** holder, ENT_HEADER** out) {
  ENT_HEADER* old = holder ? *holder : nullptr;
  if (!old || !tobj_state || !TestTObj(old, 0)) return 0;
  if (out && *out && placed(*out) && placed(old)) *ent_data_as<MAT4>(old) = placement_of(*out);
  // The previous value is restored after the rebuild, so a call made while another object is being
  // rebuilt does not lose that object.
  void* const kept = tobj_state->rebuilt;
  tobj_state->rebuilt = old;
  TObjCollectParts(old);
  ENT_HEADER* made = nullptr;
  const int r = TObjRebuildObject(old, &made);
  // The part list and query tables are cleared before the result is tested, so failure leaves none
  // behind either.
  TObjClearPartList();
  TObjFreeQueryTables();
  tobj_state->rebuilt = kept;
  if (r != 3 || !made) return 0;
  ENT_LIST& scene = scene_state.scene_objects;
  // The rebuild may already have linked the new object into the scene. An only entry has no
  // neighbours, hence the extra comparison with the list's first; without the unlinking the object
  // would be inserted twice.
  if (made->owner == nullptr && (made->links[0].next || made->links[0].prev || scene.first == made))
    lst_remove(&scene, made);
  lst_insert_before(&scene, old, made);
  lst_remove(&scene, old);
  CopyMissingAttributes(old, made);
  obj_destroy(old, nullptr);
  *holder = made;
  if (out) *out = made->type == OT_GROUP ? ent_data_as<COMPOSITE_DATA>(made)->members.first : made;
  return 1;
}

int LongRebuildInScene(ENT_HEADER** objects, int count, int by_catalogue) {
  std::vector<std::pair<ENT_HEADER*, ENT_HEADER*>> done;
  for (int n = 0; n < count; ++n) {
    ENT_HEADER* old = objects[n];
    // An object with an owner sits inside a group, not directly in the scene list, so it is passed
    // over.
    if (!placed(old) || old->owner) continue;
    ENT_HEADER* made = nullptr;
    if (GetObjType(old) == 2) {
      // The group is rebuilt as a copy, so that the step can take the old one back.
      ENT_HEADER* copy = nullptr;
      if (!obj_copy_tree(old, &copy, 0, nullptr) || !copy) continue;
      made = LongRebuildGroup(copy, by_catalogue);
    } else {
      made = LongRebuildOne(old, by_catalogue);
    }
    if (!made) continue;
    objects[n] = made;
    done.emplace_back(old, made);
  }
  // Everything is built before the undo step opens, so a call that rebuilds nothing records no
  // empty step.
  if (done.empty()) return 0;
  undo_begin_step(LONG_REBUILD_UNDO);
  for (auto [old, made] : done) {
    obj_swap_in_scene(old, made);
    undo_note_added(made);
    // The old object is noted rather than destroyed, because undoing the step has to bring it
    // back.
    undo_note_removed(old);
  }
  undo_commit_step();
  return static_cast<int>(done.size());
}
