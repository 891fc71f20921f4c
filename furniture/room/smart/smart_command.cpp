/*
 * Runs the smart furniture command: it asks for an action, obtains the object concerned and hands
 * the finished change to SmartCommit as one undo step. The roads share place_run: moved is the
 * object to add, reference the one that leaves the scene, source the original of a copy,
 * owner_group the top-level group that receives the result. Adding and replacing may pause for a
 * queued post-processing macro; smart_post then bridges the gap until the queued continue line
 * collects what the macro left. In the roads 3 means success and 0 failure, while other request
 * results are passed up unchanged.
 */
#include "furniture/room/smart/smart_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/frame/neighbours.h"
#include "furniture/options/option_records.h"
#include "furniture/room/browser/furn_browser.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_helpers.h"
#include "furniture/room/placement/place_candidates.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/room/placement/place_modes.h"
#include "furniture/room/placement/place_step.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/placement/placement_seams.h"
#include "furniture/room/smart/batch_file.h"
#include "furniture/room/smart/placement_run.h"
#include "furniture/room/smart/smart_seams.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_rebuild.h"
#include "furniture/tobj/tobj_place.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/objops/objops.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"

// The field pending has two uses: it marks a macro whose result is still to be collected, and the
// continue road sets it again to keep SmartPostProcess from queueing another one.
SMART_POST_STATE smart_post{};

namespace {

// It outlives a single command, so a pick of several entries is used up over successive calls of
// SmartChooseObject, which releases it after the last entry.
BATCH_CURSOR g_pick{};  // the pick list of the furniture pick requests

// The first ids also serve as smart_run.source values, so kAdd, kCopy, kMove and kReplace must
// stay equal to the SRC_ constants of placement_run.h.
constexpr std::int32_t kAdd = 17534, kArticle = 17431, kCopy = 28571, kMove = 28572, kReplace = 28573,
                       kInspect = 28574, kDelete = 28575, kRebuild = 17426, kProto = 28639, kRenumber = 28640,
                       kContinue = 17296;

void smart_message(int text, int item) { msg_show(13001, txt_res_field(text, item), 0); }

// The objects of the scene list from position `from` on, taken out of it.
std::vector<ENT_HEADER*> smart_take_from(std::int32_t from) {
  // Positions count from 0: with 8 objects in the list and `from` 5, those at 5, 6 and 7 are
  // taken. They are collected first and unlinked afterwards, because unlinking during the walk
  // would disturb the links it follows. The caller then has to link or destroy them.
  std::vector<ENT_HEADER*> out;
  std::int32_t i = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next, ++i)
    if (i >= from) out.push_back(e);
  for (ENT_HEADER* e : out) lst_remove_in_slot(0, &scene_state.scene_objects, e);
  return out;
}

// Looks at the top-level scene list, so a member of a group does not count as being in the scene
// by itself; null gives false.
bool smart_in_scene(const ENT_HEADER* e) {
  return e && lst_contains_in_slot(0, &scene_state.scene_objects, e);
}

// Climbs the owner links to the outermost group; an object without an owner is its own top.
ENT_HEADER* smart_top(ENT_HEADER* e) {
  while (e && e->owner) e = e->owner;
  return e;
}

// An open set is recognised by its non-empty title. The name is written in either case, cut to
// `size`.
bool smart_set_open(char* name, int size) {
  const std::string set = tobj_set_title_text();
  std::snprintf(name, static_cast<std::size_t>(size), "%s", set.c_str());
  return !set.empty();
}

// Kind 0 and 10: a scene file inserted; its title becomes the unit name.
int smart_insert_file(const std::string& path, std::vector<ENT_HEADER*>* objects, std::string* unit_name) {
  // The title is read separately from the objects; when no info can be read, the unit name stays
  // as the caller had it.
  SCENE_INFO* info = scene_file_read_info(path.c_str());
  if (info) {
    *unit_name = scene_info_title(info);
    vfree_if_set(info);
  }
  // The count before reading is what tells the inserted objects from the older ones. Success is
  // judged by whether objects appeared, not by the result of the read.
  const std::int32_t before = lst_count_in_slot(0, &scene_state.scene_objects);
  scene_read_into(path.c_str(), nullptr, nullptr, 0, nullptr, 0);
  *objects = smart_take_from(before);
  return objects->empty() ? 0 : 1;
}

// Returns 0 so that a caller can report the article and fail in a single return statement.
int smart_article_message(const char* article) {
  char set[128] = "";
  smart_set_open(set, sizeof set);
  char text[512];
  std::snprintf(text, sizeof text, txt_res_field(5976, 3), txt_res_field(5976, 6), set, article);
  msg_show(13001, text, 0);
  return 0;
}

// The rebuild's step after each rebuilt object.
void smart_mark_auxiliary(ENT_HEADER* object) { MarkAuxiliaryParts(object); }

// An article built anew through the engine (detached): the object or null.
ENT_HEADER* smart_by_article(const char* article, int force_edit) {
  // Only result 3 counts as success. The call may leave an object behind with another result, and
  // it is destroyed here so that callers have just null to handle.
  ENT_HEADER* made = nullptr;
  const int r = TObjPlaceByArticle(&made, 1, article, 0, force_edit);
  if (r != 3) {
    if (made) obj_destroy(made, nullptr);
    return nullptr;
  }
  return made;
}

// The list is emptied along with the objects, since callers go on using it and must not meet
// destroyed pointers.
void smart_destroy_all(std::vector<ENT_HEADER*>* list) {
  for (ENT_HEADER* e : *list) obj_destroy(e, nullptr);
  list->clear();
}

// Kind 9: the macro and ";smart add" queued.
int smart_queue_macro(const std::string& path) {
  // The second line starts the add action again once the macro line has been taken from the queue.
  // The 32 extra bytes hold the 12 characters around the quoted path and the final zero.
  char quoted[TEXT_QUOTE_SIZE];
  text_quote(path.c_str(), quoted);
  char line[TEXT_QUOTE_SIZE + 32];
  std::snprintf(line, sizeof line, ";macro %s done", quoted);
  auto queue = frame_seams.command_loop.queue_line;
  if (!queue || !queue(line, nullptr) || !queue(";smart add", nullptr)) return 0;
  return 1;
}

// One pick-list entry by its kind: the inserted objects, or a result code.
int smart_entry(const BATCH_CURSOR& entry, std::vector<ENT_HEADER*>* objects, std::string* unit_name) {
  // The kind is in the low four bits, so a stored 0x1A is handled as 10. Result 3 means that
  // `objects` holds something to place, 2 that a macro was queued instead, 0 that the entry
  // failed.
  const int kind = entry.kind & 15;
  const std::string text = BatchCurrentName(&entry);
  // Kinds 1 to 3 are refused while a macro is running; kind 4 shares their branch below but passes
  // this test.
  if (kind >= 1 && kind <= 3 && mac_is_running()) {
    msg_show(13145, nullptr, 0);
    return 0;
  }
  switch (kind) {
    case 0:
    case 10: {
      if (!smart_insert_file(text, objects, unit_name)) return 0;
      // A file is exchanged for a catalogue article only if it gave exactly one object, value7 is
      // set and the object carries an article text. Otherwise the objects stay as they were read.
      if (objects->size() != 1 || !entry.value7) return 3;
      char article[256] = "";
      if (!furn_attr_text((*objects)[0], FA_Article, article, sizeof article) || !article[0]) return 3;
      int found = 0, visible = 1, code = -1;
      // Three outcomes are kept apart: a failed lookup drops the object and fails, an unknown
      // article keeps the object from the file, and a known but invisible one is refused with a
      // message.
      if (!TObjLookupArticle(article, &found, &visible, &code, nullptr)) {
        smart_destroy_all(objects);
        return 0;
      }
      if (!found) return 3;
      if (!visible) {
        smart_destroy_all(objects);
        return smart_article_message(article);
      }
      ENT_HEADER* made = smart_by_article(article, 0);
      // The object from the file goes before the result is tested, so a failed build leaves the
      // list empty and nothing to clean up.
      smart_destroy_all(objects);
      if (!made) return 0;
      objects->push_back(made);
      return 3;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
      ENT_HEADER* made = smart_seams.prototype_entry ? smart_seams.prototype_entry(kind, text.c_str()) : nullptr;
      if (!made) {
        if (!smart_seams.prototype_entry) msg_show(5367, nullptr, 0);
        return 0;
      }
      objects->push_back(made);
      return 3;
    }
    case 6: {
      // This entry names no article, so null is passed on to the engine.
      ENT_HEADER* made = smart_by_article(nullptr, 0);
      if (!made) return 0;
      objects->push_back(made);
      return 3;
    }
    case 8: {
      char set[128] = "";
      if (!smart_set_open(set, sizeof set)) return 0;
      int found = 0, visible = 1, code = -1;
      // Unlike kind 0 there is no object from a file to fall back on, so an unknown article is
      // refused here just like an invisible one.
      if (!TObjLookupArticle(text.c_str(), &found, &visible, &code, nullptr) ||
          !found || !visible)
        return smart_article_message(text.c_str());
      ENT_HEADER* made = smart_by_article(text.c_str(), entry.value8);
      if (!made) return 0;
      objects->push_back(made);
      return 3;
    }
    case 9: {
      char set[128] = "";
      if (!smart_set_open(set, sizeof set)) return 0;
      // The entry text is in code page 1251 and has to pass through UTF-8 to become a native path
      // for the check; the queued line gets the original text.
      if (!plat::file_exists(plat::path_to_native(plat::cp1251_to_utf8(text)))) {
        msg_show(13905, text.c_str(), 0);
        return 0;
      }
      // Result 2 ends the current command without an object; the queued add line begins a new one
      // after the macro.
      return smart_queue_macro(text) ? 2 : 0;
    }
    default: return 0;  // 5: not available
  }
}

}  // namespace

// Reduces the list to one object, normally a group that becomes its sole entry. A single group is
// returned untouched. Where several objects cannot be grouped, the first is returned and the list
// keeps its entries, so the caller must dispose of those from index 1 on.
ENT_HEADER* MakeOneObject(std::vector<ENT_HEADER*>* list) {
  if (list->empty()) return nullptr;
  if (list->size() == 1) {
    ENT_HEADER* only = (*list)[0];
    if (only->type == OT_GROUP) return only;
    ENT_LIST l;
    lst_init(&l);
    lst_append_in_slot(0, &l, only);
    // The attributes move from the object to the new group, so that the group is what later
    // queries see as the furniture. They are cleared on the object only after grouping succeeded,
    // which leaves it intact on failure.
    const std::int32_t set = only->attr_set;
    ENT_HEADER* group = obj_make_group(&l, 0);
    if (!group) {
      // The list is a local on the stack, so the object must be unlinked before it goes out of
      // scope.
      lst_remove_in_slot(0, &l, only);
      return only;
    }
    only->attr_set = 0;
    group->attr_set = set;
    (*list)[0] = group;
    return group;
  }
  smart_message(29472, 9);
  int visible = 0;
  ENT_HEADER* seen = nullptr;
  for (ENT_HEADER* e : *list)
    if (!(e->flags & ENT_HIDDEN)) {
      ++visible;
      seen = e;
    }
  // With nothing visible no group is made, and the first object alone stands for the whole list.
  if (visible == 0) {
    smart_message(29472, 8);
    return (*list)[0];
  }
  // A lone visible object hands its attributes to the group, as in the single-object case. With
  // one visible and two hidden objects the group gets that one's set; with two visible ones the
  // group gets 0 and the members keep their own.
  std::int32_t set = 0;
  if (visible == 1) {
    set = seen->attr_set;
    seen->attr_set = 0;
  }
  ENT_LIST l;
  lst_init(&l);
  for (ENT_HEADER* e : *list) lst_append_in_slot(0, &l, e);
  ENT_HEADER* group = obj_make_group(&l, 0);
  if (!group) {
    // Undoes the preparation: the objects leave the local list, and the visible one gets back the
    // attributes it gave up above.
    for (ENT_HEADER* e : *list) lst_remove_in_slot(0, &l, e);
    if (visible == 1) seen->attr_set = set;
    return (*list)[0];
  }
  group->attr_set = set;
  list->assign(1, group);
  return group;
}

// Leaves a detached, marked object in place_run.moved and returns 3. With `second_form` the pick
// list is bypassed and a kind 6 entry is made up instead. The caller then owns the object until it
// is committed or dropped.
int SmartChooseObject(int second_form) {
  if (!furn_neighbours.current_room || !furn_neighbours.current_room()) {
    msg_show(29096, nullptr, 0);
    return 0;
  }
  std::vector<ENT_HEADER*> objects;
  std::string unit_name;
  for (;;) {
    BATCH_CURSOR entry{};
    if (second_form) {
      entry.kind = 6;
    } else {
      static const std::int32_t options[] = {28579, 28580, IDLIST_END};
      const int r = req_ask(nullptr, options, txt_load(28741), 9696);
      if (r != REQ_KEYWORD && r != REQ_EMPTY && r != REQ_STRING) return r;
      if (!NextBatchFile(&g_pick)) return 0;
      entry = g_pick;  // its list stays until the entry is handled
    }
    // Kind 7 is an action and brings no object, so the request is made again; this is the one case
    // that repeats the loop.
    if ((entry.kind & 15) == 7) {
      if (smart_seams.catalogue_action) smart_seams.catalogue_action(entry.value7);
      continue;
    }
    const int r = smart_entry(entry, &objects, &unit_name);
    // Released only now because the entry's name is still read from the shared list while it is
    // handled. With 3 entries this happens at index 2, since 2 + 1 >= 3.
    if (!second_form && g_pick.index + 1 >= g_pick.count) BatchRelease(&g_pick);
    if (r != 3) return r;
    break;
  }
  if (objects.empty()) {
    smart_message(29236, 9);
    return 0;
  }
  ENT_HEADER* moved = MakeOneObject(&objects);
  // Does nothing after successful grouping, as the list then has one entry; it clears the
  // leftovers when MakeOneObject fell back to the first object.
  for (std::size_t i = 1; i < objects.size(); ++i) obj_destroy(objects[i], nullptr);
  // An object without a furniture type gets type 4 and place type 4, so the later placement steps
  // find both attributes.
  if (GetObjType(moved) == -1) {
    smart_message(29472, 10);
    furn_attr_set_number(moved, FA_ObjType, 4);
    furn_attr_set_number(moved, FA_PlaceType, 4);
  }
  if (placement_seams.unit_substitute) placement_seams.unit_substitute(moved);
  if (!MarkAuxiliaryParts(moved)) {
    obj_destroy(moved, nullptr);
    return 0;
  }
  // Written last to the final object, so the title of the file is kept even where the object was
  // rebuilt from its article or wrapped in a group.
  if (!unit_name.empty()) furn_attr_set_text(moved, FA_UnitName, unit_name.c_str());
  place_run.moved = moved;
  smart_run.source = kAdd;
  return 3;
}

// Fits the chosen object into the place of the reference. Both must be of the same type; type 0
// must also agree in place type and type 1 in longs type. The scene itself is not changed until
// SmartCommit.
int SmartReplace() {
  ENT_HEADER* moved = place_run.moved;
  ENT_HEADER* ref = place_run.reference;
  if (!moved || !ref) return 0;
  const int type = GetObjType(moved);
  const bool same = type == GetObjType(ref) && (type != 0 || GetPlaceTypeAttr(moved) == GetPlaceTypeAttr(ref)) &&
                    (type != 1 || GetLongsType(moved) == GetLongsType(ref));
  if (!same) {
    msg_show(29477, nullptr, 0);
    return 0;
  }
  // The reference's matrix: the move from the object's frame to it.
  if (moved->type == OT_GROUP && ref->type == OT_GROUP) {
    const MAT4 target = ent_data_as<COMPOSITE_DATA>(ref)->placement;
    // Inverting the object's own placement takes it back to its local frame, and the target then
    // carries it to the reference. Without turns, an object at x 100 and a reference at x 250 give
    // a move of 150. Objects that are not both groups skip this and stay where they are.
    MAT4 move;
    if (!mat4_invert(&ent_data_as<COMPOSITE_DATA>(moved)->placement, &move)) return 0;
    mat4_premultiply(&move, &target);
    obj_transform_tree(moved, &move);
    const COMPOSITE_DATA* d = ent_data_as<COMPOSITE_DATA>(moved);
    scene_extents_add(&d->box[0], &d->box[1]);
  }
  // The new object takes over the reference's number, but only a positive one; otherwise it keeps
  // its own.
  const int position = GetPositionAttr(ref);
  if (position > 0) furn_attr_set_number(moved, FA_Position, position);
  char prim[256] = "";
  if (furn_attr_text(ref, FA_PrimM, prim, sizeof prim)) furn_attr_set_text(moved, FA_PrimM, prim);
  ENT_HEADER* top = smart_top(ref);
  // A reference inside a group passes its outermost group on, so that the commit puts the new
  // object there; a top-level reference leaves it null.
  place_run.owner_group = top != ref ? top : nullptr;
  PlaceTableRefresh(moved);
  return 3;
}

// Finds a first position without a collision. Each free contact is tried in turn with the object's
// own contacts, and the first clear fit wins; failing that, the object is stepped away from the
// default start. It ends by beginning the run again, so that place_run describes the object where
// it now stands.
int SmartInitialDrop() {
  ENT_HEADER* moved = place_run.moved;
  if (!moved || !PlacementRunBegin(moved)) return 0;
  const PLACE_DESC& own = place_run.moved_desc;
  std::vector<FREE_CONTACT> contacts;
  CollectFreeContacts(own.place_type, own.position, &contacts);
  MAT4 found{};
  bool placed = false;
  // A hanging object goes to the hang level wherever it is aligned.
  double lift = 0;
  // The lift is the distance from the lowest corner at the start position to the hang level: a
  // level of 1400 and a lowest corner at 200 give 1200. It is added to each alignment because that
  // works in plan.
  if (own.place_type == 1) {
    PlaceCurrentAt(&place_run.start);
    const PLACE_DESC& at = place_run.current_desc;
    lift = place_run.hang_level - std::min({at.corners[0].z, at.corners[1].z, at.corners[2].z, at.corners[3].z});
  }
  for (const FREE_CONTACT& c : contacts) {
    // Into an opening only the last item that fits its sizes.
    int fitting = -1;
    if (c.kind == 0x800)
      for (int i = 0; i < own.contact_count; ++i)
        if ((own.contacts[i].kind & 0x1000) && !EmbeddingSizeMismatch(own.contacts[i].vector, c.vector)) fitting = i;
    for (int i = 0; i < own.contact_count && !placed; ++i) {
      const PLACE_CONTACT& item = own.contacts[i];
      // The contact's bits ask for a partner bit in the item: bit 2 needs 4, bit 1 needs 8. A
      // contact of kind 2 thus skips an item that has only bit 8.
      if (((c.kind & 2) && !(item.kind & 4)) || ((c.kind & 1) && !(item.kind & 8))) continue;
      if (c.kind == 0x800 && i != fitting) continue;
      D_POINT a1 = item.p1, b1 = c.p1;
      MAT4 m;
      AlignSegmentsFlat(&a1, &item.p2, &b1, &c.p2, 0, &m);
      if (lift != 0) {
        const D_POINT up{0, 0, lift};
        mat4_translate(&m, &up);
      }
      if (!PlacedObjectCollides(&place_run.start, &m)) {
        found = m;
        placed = true;
        // Only with contacts of kinds 0x800 and 0x2000 does the object join the contact's owner at
        // the commit; beside other contacts it stays on its own.
        if (c.kind == 0x800 || c.kind == 0x2000) place_run.owner_group = c.owner;
      }
    }
    if (placed) break;
  }
  if (!placed) {
    // The default start is a move of the object from where it stands.
    MAT4 start_move;
    DefaultPlacementHeight(&start_move);
    // It leaves the world description in the run: its own one back.
    if (!PlacementRunBegin(moved)) return 0;
    found = place_run.start;
    mat4_premultiply(&found, &start_move);
    // Each step moves 10 along x and, except for place type 1, 10 along y. After 100 steps, 1000
    // along x, the position reached is taken as it is, so the search always ends.
    const D_POINT step{10, own.place_type == 1 ? 0.0 : 10.0, 0};
    for (int k = 0; k < 100 && PlacedObjectCollides(&place_run.start, &found); ++k) mat4_translate(&found, &step);
  }
  MAT4 move;
  // Both matrices are placements, while the object tree needs the move between them: a start at x
  // 100 and a found place at x 130 give a move of 30.
  if (!mat4_invert(&place_run.start, &move)) return 0;
  mat4_premultiply(&move, &found);
  obj_transform_tree(moved, &move);
  return PlacementRunBegin(moved);
}

// Returns 1 when the macro has been queued and the caller must stop, since the object now belongs
// to the scene. With 0 the caller carries on at once; that covers the setting being off, a macro
// already pending and a missing macro file.
int SmartPostProcess(int with_reference) {
  if (!furn_module_state.furn_settings.add_post_processing || smart_post.pending) return 0;
  const std::string folder = catalogue_seams.module_path ? catalogue_seams.module_path() : plat::program_folder();
  const std::string path = plat::utf8_to_cp1251(plat::path_join(folder, "APostProc.mac"));
  if (!plat::file_exists(plat::path_to_native(plat::cp1251_to_utf8(path)))) {
    msg_show(13905, path.c_str(), 0);
    return 0;
  }
  smart_post.pending = 1;
  // Counted before the object is appended, so the object itself falls in the range collected
  // later: with 12 objects in the scene it lands at position 12, and collecting starts at 12.
  smart_post.scene_length = lst_count_in_slot(0, &scene_state.scene_objects);
  smart_post.reference = with_reference ? place_run.reference : nullptr;
  lst_append_in_slot(0, &scene_state.scene_objects, place_run.moved);
  char quoted[TEXT_QUOTE_SIZE];
  text_quote(path.c_str(), quoted);
  char line[TEXT_QUOTE_SIZE + 32];
  std::snprintf(line, sizeof line, ";macro %s done", quoted);
  char cont[48];
  // The number is the answer to the request that the continue action makes, and tells it whether
  // to resume replacing or adding.
  std::snprintf(cont, sizeof cont, ";smart continue %d", with_reference ? 1 : 0);
  auto queue = frame_seams.command_loop.queue_line;
  if (queue) {
    queue(line, nullptr);
    queue(cont, nullptr);
  }
  // The scene list holds the object while the macro works on it, so the run must not destroy or
  // add it.
  place_run.moved = nullptr;
  return 1;
}

// Takes what now stands behind the remembered scene length out of the list and makes it the moved
// object. The macro may have changed, exchanged or split the object: one result is used directly,
// several are grouped, and none ends with a message and 0.
int SmartCollectMacroResult(int with_reference) {
  if (!smart_post.pending || !furn_module_state.furn_settings.add_post_processing) return 0;
  smart_post.pending = 0;
  std::vector<ENT_HEADER*> made = smart_take_from(smart_post.scene_length);
  ENT_HEADER* result = nullptr;
  if (made.size() == 1) {
    result = made[0];
  } else if (made.size() > 1) {
    ENT_LIST l;
    lst_init(&l);
    for (ENT_HEADER* e : made) lst_append_in_slot(0, &l, e);
    result = obj_make_group(&l, 0);
  }
  if (!result) {
    msg_show(13001, txt_res_field(13974, 0), 0);
    return 0;
  }
  place_run.moved = result;
  // The remembered reference only when the macro left it in the scene.
  if (with_reference) place_run.reference = smart_in_scene(smart_post.reference) ? smart_post.reference : nullptr;
  smart_post.reference = nullptr;
  return 1;
}

namespace {

// The top-level group replaced by a copy: without `drop` (unlinked for the
// copy) or with `add` linked in. The copy, added and noted; null on failure.
ENT_HEADER* smart_group_swap(ENT_HEADER* group, ENT_HEADER* drop, ENT_HEADER* add) {
  // The member is unlinked just while the tree is copied, then returned to the original even if
  // copying failed. Dropping B from a group of A, B and C gives a copy with A and C, while the
  // original leaves the scene complete, with B now last.
  if (drop) omod_member_take_out(group, drop);
  ENT_HEADER* copy = nullptr;
  const int ok = obj_copy_tree(group, &copy, 0, nullptr);
  if (drop) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(group)->members, drop);
    drop->owner = group;
  }
  if (!ok || !copy) return nullptr;
  if (add) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(copy)->members, add);
    add->owner = copy;
  }
  obj_delete_from_scene(group);
  obj_add_to_scene(copy);
  obj_set_modified(copy);
  undo_note_added(copy);
  return copy;
}

}  // namespace

int SmartCommit() {
  undo_begin_step(SMART_UNDO_CODE);
  ENT_HEADER* ref = place_run.reference;
  ENT_HEADER* moved = place_run.moved;
  if (ref) {
    if (!ref->owner) {
      obj_delete_from_scene(ref);
    } else {
      ENT_HEADER* group = smart_top(ref);
      ENT_HEADER* copy = smart_group_swap(group, ref, nullptr);
      // The swap has put a copy in place of the group. Without this redirection the test further
      // down would not find the old group in the scene, and the moved object would land at top
      // level.
      if (copy && group == place_run.owner_group) place_run.owner_group = copy;
    }
  }
  // An object that already has an owner or is in the scene list is left alone, so it cannot be
  // linked twice.
  if (moved && !moved->owner && !smart_in_scene(moved)) {
    sel_remove_object(moved);
    if (place_run.owner_group && smart_in_scene(place_run.owner_group)) {
      smart_group_swap(place_run.owner_group, nullptr, moved);
    } else {
      obj_add_to_scene(moved);
      obj_set_modified(moved);
      undo_note_added(moved);
    }
  }
  if (place_run.source) obj_redraw_plain(place_run.source);
  undo_commit_step();
  place_run.moved = place_run.reference = place_run.source = place_run.owner_group = nullptr;
  return 3;
}

namespace {

// A furniture object picked with the hint beside the cursor; null when none.
int smart_pick(const char* prompt, ENT_HEADER** picked) {
  // The request settings are shared, so they are saved and restored around the pick and its
  // filters do not leak into later requests. The result is 3 only with an object; a 3 without one
  // becomes 0.
  SEL_REQ_SAVE saved;
  sel_request_save(&saved);
  sel_reset_request();
  sel_req.root_finder = &FurnitureRootFilter;
  sel_set_pick_filter(&PlacementHintDisplay);
  *picked = nullptr;
  const int r = inp_pick_object_ex(0, prompt, nullptr, picked);
  sel_request_restore(&saved);
  return *picked ? 3 : (r == 3 ? 0 : r);
}

ENT_HEADER* smart_copy_of(ENT_HEADER* object) {
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(object, &copy, 0, nullptr)) return nullptr;
  return copy;
}

// Objects already in the scene are merely forgotten; only a detached one is destroyed.
void smart_drop_moved() {
  if (place_run.moved && !smart_in_scene(place_run.moved)) obj_destroy(place_run.moved, nullptr);
  place_run.moved = nullptr;
}

// The add road: numbered, described, post-processed or dropped and placed.
int smart_add_road() {
  ENT_HEADER* moved = place_run.moved;
  TallyObjectKind(moved);
  // The description serves here as a test that the object can be placed, and is freed either way;
  // SmartInitialDrop gets its own through PlacementRunBegin.
  PLACE_DESC d{};
  if (!GetPlacementInfo(moved, &d, 1)) {
    PlaceDescFree(&d);
    smart_drop_moved();
    return 0;
  }
  PlaceDescFree(&d);
  MarkPlaceTypeSix(moved);
  // The 3 here means that the rest is postponed: the queued continue line enters this road again
  // with the collected object.
  if (SmartPostProcess(0)) return 3;
  // Ends the block that the continue action set with pending, which has done its work once
  // SmartPostProcess was passed.
  smart_post = SMART_POST_STATE{};
  if (!SmartInitialDrop()) {
    smart_drop_moved();
    return 0;
  }
  // The run's first prompt when the placement options ask for it.
  const int r = PlacementRun(furn_placement_options().on != 0 ? 1 : 0);
  // No clean-up is needed here, since the run destroys and forgets the moved object itself on
  // failure or cancel.
  if (r != 3) return r;
  // Must come before the commit, which clears place_run.moved.
  PlaceTableAdd(place_run.moved);
  return SmartCommit();
}

// Copy, move and renumber: the picked object and its copy.
int smart_existing(std::int32_t option) {
  // The user's object is never moved itself; a copy goes through the run. For copying the original
  // is the source and stays, for moving and renumbering it is the reference and is removed at the
  // commit, so a cancelled run leaves it as it was.
  ENT_HEADER* picked = nullptr;
  const int r = smart_pick(txt_load(option == kCopy ? 28742 : 28743), &picked);
  if (r != 3) return r;
  ENT_HEADER* copy = smart_copy_of(picked);
  if (!copy) return 0;
  place_run.moved = copy;
  if (option == kCopy) {
    place_run.source = picked;
  } else {
    place_run.reference = picked;
    // A member of a group has its copy put back into the same outermost group.
    if (picked->owner) place_run.owner_group = smart_top(picked);
  }
  if (option == kRenumber) {
    obj_erase(copy);
    // A new number: the category's next Position and a new UnicID.
    furn_attr_set_number(copy, FA_Position, -1);
    TallyObjectKind(copy);
    MarkAuxiliaryParts(copy);
    return SmartCommit();
  }
  const int placed = PlacementRun(0);
  if (placed != 3) return placed;
  return SmartCommit();
}

// With `collected` set the macro has already run, and SmartCollectMacroResult has filled in both
// the moved object and the reference, so picking and choosing are skipped.
int smart_replace_road(int collected) {
  if (!collected) {
    ENT_HEADER* ref = nullptr;
    int r = smart_pick(txt_res_field(29236, 0), &ref);
    if (r != 3) return r;
    place_run.reference = ref;
    r = SmartChooseObject(0);
    if (r != 3) {
      obj_redraw_plain(ref);
      place_run.reference = nullptr;
      return r;
    }
    if (SmartPostProcess(1)) return 3;
  }
  if (SmartReplace() != 3) {
    smart_drop_moved();
    return 0;
  }
  return SmartCommit();
}

}  // namespace

int SmartCommand() {
  EnsureUniqueUnicIDs(nullptr);
  char set[128] = "";
  const bool catalogue = smart_set_open(set, sizeof set);
  if (smart_run.sub_mode == 0) smart_run.sub_mode = RUN_DRAG;
  // Without an open set the three catalogue options are passed with negated ids, while the keyword
  // list below keeps them as they are.
  const std::int32_t c = catalogue ? 1 : -1;
  const std::int32_t options[] = {kAdd, kCopy, kMove, kReplace, kInspect, kDelete, IDLIST_SEPARATOR,
                                  c * kRebuild, c * kProto, c * kArticle, kRenumber, IDLIST_END};
  static const std::int32_t keywords[] = {kAdd,     kCopy,    kMove,   kReplace,  kInspect,  kDelete,
                                          kRebuild, kProto,   kArticle, kRenumber, kContinue, IDLIST_END};
  // The keywords include kContinue, which is missing from the options: it is meant for the line
  // queued by SmartPostProcess.
  keyword_set_checked_ids(0, keywords);
  const int asked = req_ask(keywords, options, txt_load(28740), 1024);
  if (asked != REQ_KEYWORD) return asked;
  const std::int32_t option = inp_answer.chosen_id;
  PlacementStateOpen();
  if (option != kContinue) place_run.moved = nullptr;
  // Cleared for the continue action too, because the reference that matters there is remembered in
  // smart_post.
  place_run.reference = place_run.source = place_run.owner_group = nullptr;
  smart_run.copy_mode = 0;
  switch (option) {
    case kAdd:
    case kArticle: {
      smart_run.source = kAdd;
      const int r = SmartChooseObject(option == kArticle ? 1 : 0);
      return r == 3 ? smart_add_road() : r;
    }
    case kCopy:
    case kMove:
      smart_run.source = option;
      smart_run.copy_mode = option == kCopy;
      return smart_existing(option);
    case kRenumber:
      smart_run.source = kMove;
      return smart_existing(kRenumber);
    case kReplace:
      smart_run.source = kReplace;
      return smart_replace_road(0);
    case kInspect:
      smart_run.source = kInspect;
      return SmartInspect();
    case kDelete: {
      smart_run.source = kDelete;
      ENT_HEADER* picked = nullptr;
      const int r = smart_pick(txt_load(28744), &picked);
      if (r != 3) return r;
      // The table entry goes first; the commit then removes the object as a reference with nothing
      // to take its place.
      PlaceTableRemove(picked);
      place_run.reference = picked;
      return SmartCommit();
    }
    case kRebuild:
      if (!catalogue) return 0;
      return TObjRebuildCommand(TObjOwnerPickFilter, SMART_UNDO_CODE, smart_mark_auxiliary);
    case kProto:
      if (!smart_seams.prototype_action) {
        msg_show(5367, nullptr, 0);
        return 0;
      }
      return smart_seams.prototype_action();
    case kContinue: {
      // Reads the number that SmartPostProcess put at the end of the queued line; anything other
      // than 1 resumes the add road.
      const int r = req_ask(nullptr, nullptr, txt_res_field(13978, 0), REQ_F_NUMBER | REQ_F_REAL);
      const int with = (r == REQ_INTEGER || r == REQ_REAL) && req_answer_number() == 1 ? 1 : 0;
      if (!SmartCollectMacroResult(with)) return 0;
      PlacementStateOpen();
      if (with) return smart_replace_road(1);
      smart_run.source = kAdd;
      smart_post.pending = 1;  // the add road runs no second macro
      const int added = smart_add_road();
      // Repeats the reset because the add road can return before its own one, and a pending left
      // at 1 would block post-processing for later objects.
      smart_post = SMART_POST_STATE{};
      return added;
    }
    default: return 0;
  }
}
