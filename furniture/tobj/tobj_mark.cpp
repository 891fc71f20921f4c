/*
 * Marks created objects as standard or not, corrects the opening side in their article text, and
 * replaces an object by its edited version. The standard test collects the object's parameters
 * into the shared tobj_part_list, compares them and empties the list again. Editing works on a
 * copy placed in the scene; when the editor delivers a replacement, it takes over missing
 * attributes, is marked, and takes the original's place under the chosen undo mode. Otherwise the
 * copy is dropped and the original is shown again.
 */
#include "furniture/tobj/tobj_mark.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/textutil.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

TOBJ_MARK_SEAMS tobj_mark_seams;
int tobj_params_changed = 0;

namespace {

constexpr std::int32_t kUndoReplace = 2028;
constexpr std::uint32_t kBeingEdited = 0x100;

// A parameter without the local flag, or with an excluded name, cannot spoil the standard; a local
// one with no standard value to compare with does. Texts must match exactly, while numbers are
// compared after conversion: "16" and "16.0" are equal as numbers but differ as texts. A missing
// value counts as an empty text or as 0.
bool mark_item_standard(const TObjPartItem& item) {
  if (!(item.flags & TOBJ_FLAG_LOCAL)) return true;
  if (item.name && tobj_std_excluded(item.name)) return true;
  if (!item.std_value) return false;
  const char* value = item.value ? item.value : "";
  if (tobj_type_is_text(item.type)) return std::strcmp(value, item.std_value) == 0;
  return std::fabs(std::strtod(value, nullptr) - std::strtod(item.std_value, nullptr)) <= geo_tolerance;
}

}  // namespace

// The comparison stops at the first deviating parameter, and the list is cleared in either case.
// An object that yields no parameters counts as standard.
int TObjObjectIsStandard(ENT_HEADER* object) {
  TObjCollectParts(object);
  bool standard = true;
  for (std::int32_t k = 0; standard && k < tobj_part_list.count; ++k)
    standard = mark_item_standard(*static_cast<const TObjPartItem*>(barr_at(&tobj_part_list, k)));
  TObjClearPartList();
  return standard ? 1 : 0;
}

void TObjMarkNewObject(const char* article, ENT_HEADER* object) {
  if (!object) return;
  const std::int32_t stand = blk_find_by_name("Stand");
  const std::int32_t article_def = blk_find_by_name("Article");
  const char* a = article ? article : "";
  if (*a) {
    // Articles beginning with x or X get no "Stand" here. For the others the costly comparison
    // runs just when parameters were changed; otherwise the mark is "1" straight away.
    if (stand && a[0] != 'x' && a[0] != 'X') {
      const int value = tobj_params_changed ? TObjObjectIsStandard(object) : 1;
      obj_set_attr(stand, object, value ? "1" : "0");
    }
  } else if (stand) {
    // With no article passed in, the object must carry its own "Article" attribute to be standard
    // at all; without one it is marked "0".
    const int value = article_def && obj_get_attr(article_def, object, nullptr) ? TObjObjectIsStandard(object) : 0;
    obj_set_attr(stand, object, value ? "1" : "0");
  }
  if (!article_def) return;
  std::vector<char> buffer(ATTR_VALUE_MAX + 1, '\0');
  if (!obj_get_attr(article_def, object, buffer.data())) return;
  std::string text(buffer.data(), strnlen(buffer.data(), 256));
  const std::int32_t otkr_def = blk_find_by_name("Otkr");
  // -1 matches neither side, so an object without a readable "Otkr" attribute keeps its marker.
  double otkr = -1;
  if (otkr_def && obj_get_attr(otkr_def, object, buffer.data())) otkr = std::strtod(buffer.data(), nullptr);
  const std::size_t left = text.find("(L)");
  bool changed = false;
  if (left != std::string::npos) {
    if (otkr == 0) {
      // left is the position of the bracket, so left + 1 is the letter: "Door(L)" with Otkr 0
      // becomes "Door(R)". The opposite change needs Otkr 1 and a text without "(L)".
      text[left + 1] = 'R';
      changed = true;
    }
  } else if (const std::size_t right = text.find("(R)"); right != std::string::npos && otkr == 1) {
    text[right + 1] = 'L';
    changed = true;
  }
  if (changed) obj_set_attr(article_def, object, text.c_str());
}

void tobj_copy_missing_attributes(const ENT_HEADER* source, ENT_HEADER* target) {
  const std::int32_t from = obj_attr_set_id(source);
  if (!from) return;
  std::int32_t into = obj_attr_set_id(target);
  if (!into) {
    attr_share(source, target);
    return;
  }
  // Only what the target lacks: a plain merge would give it the source's
  // values too, the old description among them.
  std::int32_t missing = 0;
  if (attr_subtract_sets(from, into, &missing) && missing) obj_attr_replace_set(target, missing);
}

int TObjEditAndReplace(ENT_HEADER* object, int undo_mode, ENT_HEADER** out) {
  if (out) *out = nullptr;
  if (!object) return 0;
  if (!tobj_mark_seams.editor_run) {
    msg_show(TXT_ID_BARE, txt_load(5367), 0);
    return 0;
  }
  obj_draw_tree(object, 0);
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(object, &copy, 0, nullptr) || !copy) return 0;
  // Set after the copy is made, so the copy does not inherit the flag. Both ways out below clear
  // it.
  object->flags |= kBeingEdited;
  lst_append(&scene_state.scene_objects, copy);
  ENT_HEADER* made = nullptr;
  const int r = tobj_mark_seams.editor_run(&copy, &made);
  if (r == 3 && made) {
    if (undo_mode == 0) undo_begin_step(kUndoReplace);
    // Must come before the copy is destroyed, since the copy is the source. The editor may have
    // exchanged the copy, so the pointer it left is the one to use and drop.
    tobj_copy_missing_attributes(copy, made);
    obj_erase(copy);
    obj_destroy(copy, &scene_state.scene_objects);
    TObjMarkNewObject("", made);
    object->flags &= ~kBeingEdited;
    // In mode 2 the original stays in the scene list and nothing is noted; removing it is then up
    // to the caller. The flag was cleared above, so an original brought back by undo is not still
    // marked as being edited.
    if (undo_mode == 0 || undo_mode == 1) {
      obj_erase(object);
      lst_remove(&scene_state.scene_objects, object);
      undo_note_removed(object);
    }
    obj_redraw_refresh(made);
    if (undo_mode == 0 || undo_mode == 1) undo_note_added(made);
    if (undo_mode == 0) undo_commit_step();
    if (out) *out = made;
    return r;
  }
  obj_erase(copy);
  obj_destroy(copy, &scene_state.scene_objects);
  object->flags &= ~kBeingEdited;
  obj_redraw_refresh(object);
  return r;
}
