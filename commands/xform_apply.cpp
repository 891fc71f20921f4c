#include "commands/xform_apply.h"

#include <vector>

#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "geom/curves/contour.h"
#include "geom/kernel/geo_progress.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/screen/screen_maps.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

// Set while a caller records its own undo notes: nothing is noted here.
static int sel_transform_no_undo = 0;

namespace {

constexpr int kXfProgressTitle = 5985;

using CopyHook = ENT_HEADER* (*)(ENT_HEADER* copy, std::intptr_t hook);

}  // namespace

int obj_transform_one(ENT_HEADER* object, const MAT4* m, int copy, std::intptr_t hook, int no_erase) {
  if (!object) return 0;
  if (copy) {
    ENT_HEADER* dup = nullptr;
    if (!obj_copy_tree(object, &dup, 0, nullptr) || !dup) return 0;
    if (auto h = reinterpret_cast<CopyHook>(app_hooks[HOOK_OBJECT_INSERTED])) {
      if (!h(dup, hook)) {
        obj_destroy(dup, nullptr);
        return 0;
      }
    }
    obj_set_modified(dup);
    obj_draw_tree(object, 1);  // the source loses its marks
    // Moved before it joins the scene: a copy that cannot be moved is not
    // left behind where its source is.
    if (!obj_transform_tree(dup, m)) {
      obj_destroy(dup, nullptr);
      return 0;
    }
    lst_append(&scene_state.scene_objects, dup);
    if (!sel_transform_no_undo) undo_note_added(dup);
    object = dup;
  } else {
    if (!no_erase) obj_erase(object);
    if (!obj_transform_tree(object, m)) return 0;
  }
  D_POINT lo, hi;
  if (obj_extents(object, &lo, &hi)) scene_extents_add(&lo, &hi);
  obj_draw_tree(object, 0);
  return 1;
}

int sel_transform_all(const MAT4* m, int copy, std::intptr_t hook) {
  std::vector<ENT_HEADER*> selected;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) selected.push_back(e);
  draw_batch_begin();
  const bool noting = !copy && !sel_transform_no_undo;
  if (!copy) {
    if (noting) undo_note_transform(m, hook != 0);
    obj_redraw_batch_begin();
    for (ENT_HEADER* e : selected) obj_erase(e);
    obj_redraw_batch_end();
  }
  const int level = geo_progress.begin
                        ? geo_progress.begin(txt_res_field(kXfProgressTitle, 0), static_cast<std::int32_t>(selected.size()), nullptr)
                        : 6;
  int result = 1;
  std::size_t done = 0;
  for (; done < selected.size(); ++done) {
    if (geo_progress.step && level != 6) geo_progress.step(level, static_cast<std::int32_t>(done));
    if (!obj_transform_one(selected[done], m, copy, hook, 1)) {
      result = 0;
      break;
    }
    if (noting) undo_note_transformed(selected[done]);
  }
  if (!result && !copy) {
    // Erased but never reached: shown again where they still are. The one
    // that failed is drawn as it was left.
    for (std::size_t i = done; i < selected.size(); ++i) obj_draw_tree(selected[i], 0);
  }
  if (geo_progress.end && level != 6) geo_progress.end(level, static_cast<std::int32_t>(done));
  draw_batch_end();
  return result;
}

int pdomain_remove_item_object(PDOMAIN* domain, PDOMAIN_ITEM* item) {
  if (!item) return 0;
  if (item->object) {
    obj_erase(item->object);
    // Out of its owner's member list first: the owner's extents walk it next.
    ENT_HEADER* holder = item->object->owner;
    ENT_LIST* members =
        holder && omod_is_composite(holder->type) ? &ent_data_as<COMPOSITE_DATA>(holder)->members : nullptr;
    obj_destroy(item->object, members);
    item->object = nullptr;
    if (domain && domain->owner) {
      // The owner's box follows the items it still has.
      obj_extents(domain->owner, &domain->extents[0], &domain->extents[1]);
    }
  }
  if (item->link) item->link->flags &= ~std::uint32_t{2};
  for (std::int32_t i = 0; i < item->elements.count; ++i) {
    auto* el = static_cast<PDOMAIN_ELEM*>(barr_at(&item->elements, i));
    if (el->kind == 10) cnt_prim_list_free(&el->prims);
  }
  barr_free(&item->elements);
  return 1;
}
