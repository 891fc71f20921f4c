/*
 * Replaces chosen objects by newly built ones that take their place in the scene. The command
 * repeats the selection prompt while the user changes the shared mode, copies the selection into
 * an array and passes it to tobj_rebuild_list. Modes 0 and 1 rebuild from the object itself, modes
 * 2 and 3 from its article name under the set its catalogue ID leads to. The undo journal is
 * stopped while objects are built, and all swaps are then recorded as one step.
 */
#include "furniture/tobj/tobj_rebuild.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/app/hooks.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_types.h"
#include "input/select/sel_list.h"
#include "scene/attr/attr_defs.h"
#include "macro/request.h"
#include "ui/select/sel_prompt.h"
#include "furniture/tobj/tobj_build.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_edit.h"
#include "furniture/tobj/tobj_input.h"
#include "furniture/tobj/tobj_place.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_rules.h"
#include "furniture/tobj/tobj_state.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "furniture/tobj/tobj_create.h"

TOBJ_REBUILD_SEAMS tobj_rebuild_seams;
int tobj_rebuild_mode = 0;

void tobj_rebuild_options(std::int32_t out[6]) {
  const bool catalogue = blk_find_by_name("CatID") != 0;
  const std::int32_t ids[5] = {17427, 17428, 17431, 17432, 17479};
  for (int k = 0; k < 5; ++k) {
    // A negated id marks a choice that is disabled or already in force. In mode 0 without the
    // template the list is -17427, 17428, -17431, -17432, 17479, 32767.
    const bool off = !catalogue && (k == 2 || k == 3);
    out[k] = (off || k == tobj_rebuild_mode) ? -ids[k] : ids[k];
  }
  out[5] = IDLIST_END;
}

int tobj_rebuild_list(ENT_HEADER** objects, int count, int mode, std::int32_t undo_id, TObjAfterEach after_each) {
  if (!tobj_state) return 0;
  const bool catalogue = blk_find_by_name("CatID") != 0;
  if (!catalogue && (mode == 2 || mode == 3)) mode = 1;
  tobj_set_override = mode == 1 ? 0 : 1;
  // Building must not leave its own undo records. The journal is started again below only if this
  // call reports that it was running.
  const int journal = undo_stop_journal();
  std::vector<ENT_HEADER*> replaced, added;
  for (int n = 0; n < count; ++n) {
    ENT_HEADER* old = objects[n];
    if (!old || !TestTObj(old, 0)) continue;
    ENT_HEADER* made = nullptr;
    int r = 0;
    tobj_state->rebuilt = old;
    if (mode == 0 || mode == 1) {
      TObjCollectParts(old);
      r = TObjRebuildObject(old, &made);
    } else {
      const std::string article = tobj_attr_text("Article", old);
      const std::string catalogue_id = tobj_attr_text("CatID", old);
      if (article.empty() || catalogue_id.empty()) continue;
      TObjSetContext saved;
      // Saving also takes the current set away, so the object's own set can be loaded. If it has
      // none, the saved set returns at once; otherwise each later way out of this branch has to
      // restore it.
      TObjSaveSetContext(&saved);
      int had_set = 0;
      TObjRefreshFromSet(old, "CatID", &had_set);
      if (!had_set) TObjRestoreSetContext(&saved);
      int found = 0, visible = 1;
      if (!TObjLookupArticle(article.c_str(), &found, &visible, nullptr, nullptr) || !found) {
        if (!found) msg_show(TXT_ID_BARE, plat::c_format(txt_load(5847), article.c_str()).c_str(), 0);
        if (had_set) TObjRestoreSetContext(&saved);
        continue;
      }
      if (!visible) {
        const std::string kind = txt_res_field(5976, tobj_article_kind() == 2 ? 8 : 6);
        msg_show(TXT_ID_BARE,
                 plat::c_format(txt_res_field(5976, 3), article.c_str(), tobj_state->set_name, kind.c_str()).c_str(),
                 0);
        // Level 0 gets the message but the article is still built; higher levels skip the object.
        if (tobj_user_level() > 0) {
          if (had_set) TObjRestoreSetContext(&saved);
          continue;
        }
      }
      {
        // Built where the old one stands, not where the user coordinates put it.
        TObjFrameIdentity identity;
        if (mode == 3) TObjCollectParts(old);
        r = TObjPlaceByArticle(&made, 1, article.c_str(), mode == 3 ? 1 : 0, 0);
      }
      if (had_set) TObjRestoreSetContext(&saved);
      if (r == 3 && made) {
        if (mode == 3) {
          const std::int32_t definition = blk_find_by_name("CatID");
          if (definition) obj_set_attr(definition, made, catalogue_id.c_str());
        }
        // Only this route adds the new object to the scene list and moves it to the old place
        // here.
        lst_append(&scene_state.scene_objects, made);
        tobj_take_place(made, old);
      }
    }
    tobj_state->rebuilt = nullptr;
    TObjFreeQueryTables();
    TObjClearPartList();
    // After a failed build the old object keeps its slot in the list and its place in the scene.
    if (r != 3 || !made) continue;
    tobj_copy_missing_attributes(old, made);
    objects[n] = made;
    replaced.push_back(old);
    added.push_back(made);
    if (after_each) after_each(made);
    // The old object is only erased here. It leaves the scene list after the loop, next to its
    // undo entry.
    obj_erase(old);
    obj_redraw_refresh(made);
  }
  tobj_set_override = 0;
  if (journal) undo_start_journal();
  if (!replaced.empty()) {
    undo_begin_step(undo_id);
    for (ENT_HEADER* old : replaced) {
      lst_remove(&scene_state.scene_objects, old);
      undo_note_removed(old);
    }
    for (ENT_HEADER* e : added) undo_note_added(e);
    undo_commit_step();
  }
  return static_cast<int>(replaced.size());
}

int TObjRebuildCommand(TObjPickFilter pick_filter, std::int32_t undo_id, TObjAfterEach after_each) {
  if (!blk_find_by_name("CatID") && (tobj_rebuild_mode == 2 || tobj_rebuild_mode == 3)) tobj_rebuild_mode = 1;
  // The caller's filter holds only during the prompt; the loop has no return inside, so the saved
  // hook is always put back.
  const HookFn saved_filter = app_hooks[HOOK_RESOLVE_PICK];
  if (pick_filter) app_hooks[HOOK_RESOLVE_PICK] = reinterpret_cast<HookFn>(pick_filter);
  static const std::int32_t kModes[5] = {17427, 17428, 17431, 17432, 17479};
  int r = 0;
  for (;;) {
    std::int32_t options[6];
    tobj_rebuild_options(options);
    r = sel_select_objects(0, options, options, txt_load(5970), 0);
    // Result 6 is a chosen option: choosing 17428 sets mode 1, and the next prompt shows it as
    // -17428.
    if (r != 6) break;
    for (int k = 0; k < 5; ++k)
      if (inp_answer.chosen_id == kModes[k]) tobj_rebuild_mode = k;
  }
  app_hooks[HOOK_RESOLVE_PICK] = saved_filter;
  if (r != 3 || scene_state.scene_selection.count == 0) return r;
  if (tobj_rebuild_mode == 4) {
    const int whole = tobj_rebuild_seams.refresh_selection ? tobj_rebuild_seams.refresh_selection() : 3;
    sel_unhighlight_all();
    return whole;
  }
  std::vector<ENT_HEADER*> work;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) work.push_back(e);
  sel_unhighlight_all();
  // The number replaced is dropped, so the command returns 3 even when no object changed.
  tobj_rebuild_list(work.data(), static_cast<int>(work.size()), tobj_rebuild_mode, undo_id, after_each);
  return r;
}
