/*
 * Sorts scene objects into table rows and turns the switches of those rows into flag bits on the
 * objects. ViewFilterRow does the sorting, and the two Apply routines walk an object's whole tree
 * with it, leaving objects of row -1 alone. The tables, their ready marks and the saved view
 * records live in view_filters, while view_module supplies the defaults. Resetting the visibility
 * table drops the saved views, so a view has to be put back before the reset.
 */
#include "furniture/views/view_filters.h"

#include "furniture/attrs/attr_defs.h"
#include "furniture/model/seams.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/state/module_state.h"
#include "furniture/views/view_seams.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

ViewFilterState view_filters;
ViewModuleData view_module;
VIEW_FILTER_SEAMS view_filter_seams;

namespace view_filter_detail {

// The row of an object without ObjType by its core type.
int plain_row(const ENT_HEADER* object, int transparency) {
  if (object->type == OT_DIM) return transparency ? -1 : 19;
  if (object->type == OT_TEXT) return transparency ? -1 : 20;
  return view_module.other_row_limit <= 1 ? 18 : -1;
}

// Visits the object and everything its member lists hold.
template <typename Visit>
void walk_tree(ENT_HEADER* object, Visit& visit) {
  // The object comes before its members, and the next link is read after a member's visit, so a
  // visitor must not unlink or free what it is given.
  visit(object);
  if (!omod_is_composite(object->type)) return;
  if (ENT_LIST* members = omod_member_list(object))
    for (ENT_HEADER* m = members->first; m; m = m->links[0].next) walk_tree(m, visit);
}

template <typename Visit>
void walk_scene(Visit& visit) {
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) walk_tree(e, visit);
}

void set_flag(ENT_HEADER* object, std::uint32_t bit, bool on) {
  if (on)
    object->flags |= bit;
  else
    object->flags &= ~bit;
}

}  // namespace view_filter_detail

int ViewFilterRow(const ENT_HEADER* object, int transparency) {
  using namespace view_filter_detail;
  if (!object) return -1;
  // The room type is tested against zero first, so an unset type matches no object.
  if (furn_module_state.furn_room_type && object->type == furn_module_state.furn_room_type) return 4;
  switch (GetObjType(object)) {
    case -1: return plain_row(object, transparency);
    case 0: return GetPlaceTypeAttr(object) == 1 ? 6 : 5;
    case 1:
    case 2: {
      const int kind = GetLongsType(object);
      // Kind 3 gives row 10; kind 9 gives row 16, which ObjType 3 shares.
      return kind >= 0 && kind <= 9 ? 7 + kind : -1;
    }
    case 3: return 16;
    case 4: return 17;
    default: return -1;
  }
}

void ResetViewFilters(int visibility, int transparency) {
  if (visibility) {
    if (view_module.has_saved_defaults) {
      view_filters.visibility = view_module.saved_defaults;
    } else {
      view_filters.visibility.fill(1);
      // Dimensions, texts and row 21 start hidden, everything else shown.
      view_filters.visibility[19] = view_filters.visibility[20] = view_filters.visibility[21] = 0;
    }
    view_filters.visibility_ready = true;
    view_filters.view_saved.fill(false);
  }
  if (transparency) {
    view_filters.transparency.fill(0);
    // ViewFilterRow never answers 0, so this switch makes no object transparent.
    view_filters.transparency[0] = 1;
    view_filters.transparency_ready = true;
  }
}

void ApplyVisibility(ENT_HEADER* object) {
  using namespace view_filter_detail;
  auto visit = [](ENT_HEADER* e) {
    const int row = ViewFilterRow(e, 0);
    double contact = 0;
    // Only this object is passed over; the walk still goes on to its members.
    if (row < 0 || furn_attr_truth(e, FA_NoHide)) return;
    const bool touching = furn_attr_number(e, FA_Contact, &contact) && contact > 0;
    // A positive Contact hides the object even when its row is switched on.
    set_flag(e, VIEW_FILTER_HIDDEN, touching || !view_filters.visibility[row]);
  };
  if (object) walk_tree(object, visit);
}

void ApplyTransparency(ENT_HEADER* object) {
  using namespace view_filter_detail;
  auto visit = [](ENT_HEADER* e) {
    const int row = ViewFilterRow(e, 1);
    double contact = 0;
    // Here the attribute's presence is enough, whatever its number, unlike the visibility pass.
    if (row < 0 || furn_attr_number(e, FA_Contact, &contact)) return;
    const bool want = view_filters.transparency[row] != 0;
    // Unchanged objects stop here, so the render call is made only on a real change of the flag.
    if (want == ((e->flags & VIEW_FILTER_TRANSPARENT) != 0)) return;
    set_flag(e, VIEW_FILTER_TRANSPARENT, want);
    // The flag has already changed when the call is suppressed, so a later pass with the same
    // table finds no difference and sends nothing.
    if (!view_filters.suppress_transparency) SetObjectTransparent(e, want);
  };
  if (object) walk_tree(object, visit);
}

void SetObjectTransparent(ENT_HEADER* object, int on) {
  if (view_filter_seams.object_transparency) view_filter_seams.object_transparency(object, on ? 0.8 : 0.0);
}

void ApplyViewFiltersToScene(int visibility, int transparency) {
  // Only top objects are listed here, as each Apply routine descends into the members itself.
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    if (visibility) ApplyVisibility(e);
    if (transparency) ApplyTransparency(e);
  }
}

void RestoreViewRecord(int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  if (i < 0 || i >= VIEW_COUNT || !view_filters.view_saved[k]) return;
  VIEW_REC& v = views_state.view_array[i];
  v.proj = view_filters.saved_views[k];
  // The kind is kept apart from the projection and written after it, so the separately saved value
  // wins.
  v.proj.kind = view_filters.saved_kind[k];
  v.flags = static_cast<std::uint8_t>((v.flags & ~VIEW_DRAWN) | view_filters.saved_drawn[k]);
  view_filters.view_saved[k] = false;
}

int RestoreSavedView() {
  if (!view_filters.visibility_ready) return 0;
  int first = -1;
  // Only the lowest saved index is put back; the reset below forgets the others.
  for (int i = 0; i < 4 && first < 0; ++i)
    if (view_filters.view_saved[i]) first = i;
  if (first < 0) return 0;
  RestoreViewRecord(first);
  ResetViewFilters(1, 1);
  // The transparency table is reset as well, but the objects' transparent flags are not brought
  // into line here.
  ApplyViewFiltersToScene(1, 0);
  view_redraw_all(nullptr);
  return 1;
}

void ClearDisplayFilter() {
  using namespace view_filter_detail;
  if (!view_filters.visibility_ready) return;
  RestoreSavedView();
  auto show = [](ENT_HEADER* e) { e->flags &= ~VIEW_FILTER_HIDDEN; };
  // This has to follow RestoreSavedView, which applies the default table and so may hide objects
  // again, dimensions and texts among them.
  walk_scene(show);
  // Cleared last, because the reset inside RestoreSavedView marks both tables ready.
  view_filters.visibility_ready = view_filters.transparency_ready = false;
}

void InitDisplayFilterDefaults() {
  // A table already marked ready keeps its switches; after ClearDisplayFilter has run through,
  // both are set anew.
  ResetViewFilters(!view_filters.visibility_ready, !view_filters.transparency_ready);
}

void view_filters_install() {
  furn_model_seams.exports.clear_display_filter = &ClearDisplayFilter;
  furn_model_seams.exports.init_display_filters = &InitDisplayFilterDefaults;
}

void view_filters_uninstall() {
  furn_model_seams.exports.clear_display_filter = nullptr;
  furn_model_seams.exports.init_display_filters = nullptr;
}
