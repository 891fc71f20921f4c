/*
 * Answers macro built-ins that count, list, search and change scene objects. scene_group_builtin
 * picks the case by code, reads its arguments and answers with a macro number, or with a bare 0
 * when an argument or a store fails. Deep counts, lists and searches run through scene_scan_list
 * or scene_scan_object, which drive one walk callback and hand each counted object to a visitor.
 * Attribute and colour changes save undo data before they touch the object.
 */
#include "macro/scene_builtins.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "macro/builtins.h"
#include "macro/obj_refs.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

namespace {

constexpr int kScanStop = 2;

// State shared by a scan routine and scb_pre. A walk result of 0 counts as a failure only while
// stopped is false, so this flag tells a visitor's stop from a broken walk.
struct ScanWalk {
  int leaves;
  SceneScanFn visit;
  void* data;
  std::int32_t found;
  bool stopped;
};

bool scb_passed_through(const ENT_HEADER* object) { return object->type == OT_GROUP || object->type == OT_PATH; }

// Groups and paths are passed through in the leaves walks; an insert counts
// once and its block is not entered; objects without members have nothing
// further to visit.
int scb_pre(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* s = reinterpret_cast<ScanWalk*>(walk->user[0]);
  // For a group holding two lines, leaves set gives 2, the lines alone; leaves clear gives 3, with
  // the group itself.
  if (!(s->leaves && scb_passed_through(object))) {
    // Counted before the visitor answers, so the object on which it stops is in found. A caller
    // that needs the number handled keeps its own count, as ArrayOut does.
    ++s->found;
    if (s->visit && !s->visit(object, s->data)) {
      s->stopped = true;
      return kScanStop;
    }
  }
  if (object->type == OT_INSERT) return 3;
  return omod_is_composite(object->type) ? 1 : 3;
}

int scb_walk(ENT_HEADER* object, ScanWalk* s) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.pre = &scb_pre;
  walk.user[0] = reinterpret_cast<std::intptr_t>(s);
  return omod_walk_object(object, &walk);
}

ENT_HEADER* scb_next(const ENT_HEADER* e) { return e->links[0].next; }

// A reference to the object as a value of tag 16 stored into a slot.
int scb_store_object(MAC_REF ref, ENT_HEADER* object) {
  const std::int32_t reference = mac_ref_number(object);
  if (!mac_store_value(ref, MAC_OBJECT, &reference)) return 0;
  object->flags2 |= ENT2_REFERENCED;
  return 1;
}

// The members of a group or a path; null for other objects.
const ENT_LIST* scb_members(ENT_HEADER* object) {
  return scb_passed_through(object) ? omod_member_list(object) : nullptr;
}

// Writing a list into an array's elements 1, 2, ... until one is missing.
struct ArrayOut {
  MAC_ARRAY array;
  std::int32_t written;
  bool failed;
};

// Serves as a scan visitor and is also called directly by scb_write_list. The next index comes
// from written, so 0 written means element 1. A missing element is the normal end of a list longer
// than the array, so the error is reset; a failed store sets failed and leaves the error as it is.
int scb_write_one(ENT_HEADER* object, void* data) {
  auto* out = static_cast<ArrayOut*>(data);
  const MAC_REF at = mac_array_elem_ptr(out->array, out->written + 1, 0);
  if (!at) {
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  if (!scb_store_object(at, object)) {
    out->failed = true;
    return 0;
  }
  ++out->written;
  return 1;
}

// The simple lists: direct members or the top-level objects, in order.
MAC_REF scb_write_list(const ENT_LIST* list, const MAC_ARRAY& array) {
  ArrayOut out{array, 0, false};
  for (ENT_HEADER* e = list ? list->first : nullptr; e; e = scb_next(e))
    if (!scb_write_one(e, &out)) break;
  return mac_number_result(out.failed ? 0 : out.written);
}

// The walked lists (leaves or every object) of a list of objects.
MAC_REF scb_write_walk(const ENT_LIST* list, int leaves, const MAC_ARRAY& array) {
  ArrayOut out{array, 0, false};
  scene_scan_list(list ? list->first : nullptr, leaves, &scb_write_one, &out);
  // The leaves lists give 0 when they would not fit the first dimension.
  if (leaves && out.written > array.rows) return mac_number_result(0);
  // The scan's own count would be one too high when the array ends first: with five plain objects
  // and three elements it is 4, while written is 3.
  return mac_number_result(out.written);
}

struct HolderSearch {
  ENT_HEADER* sought;
  ENT_HEADER* holder;
  bool found;
};

int scb_find_one(ENT_HEADER* object, void* data) {
  auto* h = static_cast<HolderSearch*>(data);
  if (object != h->sought) return 1;
  h->holder = object->owner;
  h->found = true;
  return 0;
}

// The value bytes of a macro value for a definition's type: 1 with them, 3
// when the value is of the wrong kind, 0 when reading it failed.
int scb_attr_bytes(const ATTR_DEF& d, MAC_REF value, std::vector<char>* bytes) {
  // Once a getter has been called on the value, nothing more is released here. The release at the
  // end serves values whose tag does not match and definition types without a case.
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(value, &tag)) return 0;
  switch (d.type) {
    case ATTR_TEXT: {
      if (tag != MAC_STRING) break;
      char text[MAC_STRING_MAX + 1];
      if (!mac_get_string_arg(value, text)) return 0;
      // Longer than the definition takes: refused, never cut.
      if (d.precision > 0 && std::strlen(text) > d.precision) return 3;
      bytes->assign(text, text + std::strlen(text) + 1);
      return 1;
    }
    case ATTR_NUMBER: {
      if (tag != MAC_NUMBER) break;
      double x = 0;
      if (!mac_get_number(value, &x)) return 0;
      bytes->assign(reinterpret_cast<const char*>(&x), reinterpret_cast<const char*>(&x) + sizeof x);
      return 1;
    }
    case ATTR_YESNO: {
      if (tag != MAC_NUMBER) break;
      double x = 0;
      if (!mac_get_number(value, &x)) return 0;
      if (x != 0 && x != 1) return 3;
      bytes->assign(ATTR_YESNO_SIZE, '\0');
      (*bytes)[0] = static_cast<char>(x != 0);
      return 1;
    }
    case ATTR_LINES: {
      if (tag != MAC_STRING && tag != MAC_LINES) break;
      std::int32_t size = 0;
      std::uint8_t got = 0;
      void* data = mac_copy_value_out(value, &got, &size);
      if (!data) return 0;
      const char* p = static_cast<const char*>(data);
      bytes->assign(p, p + size);
      VFree(data);
      if (bytes->empty() || bytes->back() != '\0') bytes->push_back('\0');
      return 1;
    }
    default: break;
  }
  mac_release_temp(value);
  return 3;
}

// Answers 1 when set, 2 when no definition has the name and 3 when the value does not suit it. The
// returns before scb_attr_bytes release args[2] themselves, since nothing has read it yet.
MAC_REF scb_set_attr(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  char name[MAC_STRING_MAX + 1];
  if (!object || !mac_get_string_arg(args[1], name)) {
    mac_release_temp(args[2]);
    return 0;
  }
  const std::int32_t definition = blk_find_by_name(name);
  const ATTR_DEF* d = blk_lookup(definition);
  if (!d) {
    mac_release_temp(args[2]);
    return mac_number_result(2);
  }
  const ATTR_DEF def = *d;
  std::vector<char> bytes;
  const int kind = scb_attr_bytes(def, args[2], &bytes);
  if (kind != 1) return kind == 3 ? mac_number_result(3) : 0;
  // Saved after the checks and before the change, so a refused value leaves no undo entry.
  undo_save_object_data(UNDO_KIND_ATTR_SET, object);
  if (!obj_set_attr(definition, object, bytes.data())) {
    mac_set_error(MAC_ERR_NONE, nullptr);
    return 0;
  }
  return mac_number_result(1);
}

// The object's set is not edited in place: the pairs to keep go into a new set and the object is
// pointed at that. With three pairs and one match, the new set has a count of 2. An object that
// lacks the attribute answers 1, the same as a removal, with nothing saved or written.
MAC_REF scb_remove_attr(MAC_REF* args) {
  std::int32_t reference = 0;
  if (!mac_get_typed_value(args[0], MAC_OBJECT, nullptr, &reference)) {
    mac_release_temp(args[1]);
    return 0;
  }
  char name[MAC_STRING_MAX + 1];
  if (!mac_get_string_arg(args[1], name)) return 0;
  ENT_HEADER* object = mac_ref_object(reference);
  if (!object) return mac_number_result(0);
  const std::int32_t definition = blk_find_by_name(name);
  if (!definition) return mac_number_result(2);
  const std::int32_t set = obj_attr_set_id(object);
  if (!set) return mac_number_result(1);
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  std::vector<ATTR_PAIR> kept;
  for (int i = 0; i < record.count; ++i)
    if (pairs[i].definition != definition) kept.push_back(pairs[i]);
  VFree(pairs);
  if (static_cast<int>(kept.size()) == record.count) return mac_number_result(1);
  std::int32_t id = 0;
  if (!kept.empty()) {
    ATTR_SET_REC fresh{};
    fresh.count = static_cast<std::int16_t>(kept.size());
    id = attr_store_write_set(&fresh, kept.data());
    if (!id) return mac_number_result(0);
  }
  undo_save_object_data(UNDO_KIND_ATTR_SET, object);
  obj_attr_assign(object, id);
  return mac_number_result(1);
}

MAC_REF scb_colour(MAC_REF* args) {
  ENT_HEADER* object = mac_ref_arg(args[0]);
  if (!object) {
    mac_release_temp(args[1]);
    return 0;
  }
  std::int16_t colour = 0;
  if (!mac_get_short(args[1], &colour)) return 0;
  // By layer only where the type may take the layer's colour.
  if (colour != COLOUR_BY_LAYER || typeset_test(&omod_table.trait_sets[0], object->type)) {
    // Noted in the open step: the change is taken back with the command that ran the macro.
    undo_save_object_data(1, object);
    object->colour = static_cast<std::uint8_t>(colour);
    model_mark_modified();
  }
  obj_redraw_batch_begin();
  obj_redraw_in_color(object, 241);
  obj_redraw_batch_end();
  return mac_number_result(1);
}

}  // namespace

// Covers the object itself as well as what lies below it. When the visitor stops the walk, the
// answer is the count so far, not -1.
std::int32_t scene_scan_object(ENT_HEADER* object, int leaves, SceneScanFn visit, void* data) {
  ScanWalk s{leaves, visit, data, 0, false};
  const int r = scb_walk(object, &s);
  return r == 0 && !s.stopped ? -1 : s.found;
}

std::int32_t scene_scan_list(ENT_HEADER* first, int leaves, SceneScanFn visit, void* data) {
  // One ScanWalk serves the whole list, so the count runs on from object to object and a stop
  // inside one object ends the list. The next link is read after the walk of e, so a visitor must
  // not unlink or free e.
  ScanWalk s{leaves, visit, data, 0, false};
  for (ENT_HEADER* e = first; e && !s.stopped; e = scb_next(e))
    if (scb_walk(e, &s) == 0 && !s.stopped) return -1;
  return s.found;
}

// A bare return 0 means there is no result, while mac_number_result(0) hands the macro the number
// 0, as for an object that is neither group nor path.
int scene_group_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  switch (code) {
    case 413: return mac_number_result(scene_state.scene_objects.count);
    case 411: {
      // Unlike 413, which reads the stored count of top-level objects, this walks into groups and
      // paths: a group of three lines counts 1 there and 3 here.
      const std::int32_t n = scene_scan_list(scene_state.scene_objects.first, 1, nullptr, nullptr);
      return mac_number_result(n < 0 ? 0 : n);
    }
    case 414:
    case 409:
    case 394: {
      MAC_ARRAY array{};
      if (!mac_get_array_arg(args[0], &array)) return 0;
      if (code == 414) return scb_write_list(&scene_state.scene_objects, array);
      return scb_write_walk(&scene_state.scene_objects, code == 409, array);
    }
    case 403:
    case 412: {
      ENT_HEADER* group = mac_ref_arg(args[0]);
      if (!group) return 0;
      const ENT_LIST* members = scb_members(group);
      if (!members) return mac_number_result(0);
      if (code == 403) return mac_number_result(members->count);
      const std::int32_t n = scene_scan_list(members->first, 1, nullptr, nullptr);
      return mac_number_result(n < 0 ? 0 : n);
    }
    case 404:
    case 410: {
      ENT_HEADER* group = mac_ref_arg(args[0]);
      if (!group) {
        mac_release_temp(args[1]);
        return 0;
      }
      MAC_ARRAY array{};
      if (!mac_get_array_arg(args[1], &array)) return 0;
      const ENT_LIST* members = scb_members(group);
      if (!members) return mac_number_result(0);
      return code == 404 ? scb_write_list(members, array) : scb_write_walk(members, 1, array);
    }
    case 430: {
      ENT_HEADER* container = mac_ref_arg(args[0]);
      ENT_HEADER* sought = container ? mac_ref_arg(args[1]) : nullptr;
      if (!container || !sought) {
        // Releases the arguments not read yet: from args[1] when the container failed, from
        // args[2] when only the sought object did.
        for (int i = container ? 2 : 1; i < count; ++i) mac_release_temp(args[i]);
        return 0;
      }
      HolderSearch h{sought, nullptr, false};
      scene_scan_object(container, 0, &scb_find_one, &h);
      if (!h.found) return mac_number_result(0);
      // The third argument is optional. An object without an owner can be found too; the answer is
      // then 1 and the slot stays unwritten.
      if (count >= 3 && h.holder && !scb_store_object(args[2], h.holder)) return 0;
      return mac_number_result(1);
    }
    case 432: {
      ENT_HEADER* object = mac_ref_arg(args[0]);
      if (!object) return 0;
      if (!object->owner) return mac_number_result(0);
      if (!scb_store_object(args[1], object->owner)) return 0;
      return mac_number_result(1);
    }
    case 426: return scb_set_attr(args);
    case 427: return scb_remove_attr(args);
    case 433: return scb_colour(args);
    case 470:
      // The objects keep their selected mark: only the list is emptied.
      scene_state.scene_selection = ENT_LIST{};
      return mac_number_result(1);
    default: mac_set_error(MAC_ERR_INTERNAL, nullptr); return 0;
  }
}

void mac_scene_builtins_install() {
  // The list ends with -1. A code added here needs its case in scene_group_builtin, or calls to it
  // end in MAC_ERR_INTERNAL.
  static const std::int16_t kCodes[] = {413, 414, 411, 409, 394, 403, 404, 412, 410,
                                        430, 432, 426, 427, 433, 470, -1};
  mac_builtin_set_handler(&scene_group_builtin, kCodes);
}
