/*
 * Writes an element's furniture attributes from its description and builds panels again from
 * theirs. SetElementAttributes writes the general set and, when no catalogue database is set, the
 * article and side facings; SetPanelEdgeLengthAttrs then overwrites a panel's "Facer" sizes with
 * measured lengths. RebuildLoadedPanel exchanges a panel in the scene or the panels inside a
 * group. Both ways use rebuilt_panel, which leaves the old object for its caller to unlink and
 * destroy.
 */
#include "furniture/panels/elem_attrs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/frame/neighbours.h"
#include "furniture/model/seams.h"
#include "furniture/model/unit_numbers.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "input/select/sel_list.h"
#include "scene/objops/objops.h"

namespace {

// Sub-kinds 0..7 by "FurnType".
constexpr const char* kFurnTypes[] = {"030100", "030200", "030300", "030400",
                                      "030500", "030800", "030600", "030700"};
// Facer and facing-number attributes by side.
constexpr const char* kFacer[4] = {"Facer_D", "Facer_C", "Facer_E", "Facer_B"};
// Indexed by side like kFacer: side 0 is D, 1 is C, 2 is E and 3 is B. The two tables must keep
// the same order.
constexpr const char* kFacingId[4] = {"KDID", "KCID", "KEID", "KBID"};

// The catalogue's price id of a long element, 0 when it does not know it.
std::int32_t element_price_id(const ObjId& element) {
  const std::int32_t number = ElemIdNumber(element);
  if (number == 0) return 0;
  DB_LONG_INFO info{};
  const OID id = oid_of(element);
  // The lookup only proves that the catalogue knows the element; the price id is the element
  // number itself.
  return DbBridgeGetLongById(&info, &id) ? number : 0;
}

double element_length(const ElemDesc* d) {
  switch (d->kind) {
    case ELEM_PANEL: return d->panel.sizes[0];
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE: return d->profile.length;
    default: return 0;
  }
}

std::string cut_collection(const ElemPanelBlock& b) {
  std::string joined;
  for (int i = 0; i < ELEM_CUT_NAMES; ++i) {
    // Empty names keep their separator, so the position in the text still tells which cut is
    // meant: "A", "" and "C" give "A||C". strnlen allows for a name that fills its field without a
    // closing zero.
    if (i) joined += '|';
    joined.append(b.cut_names[i], strnlen(b.cut_names[i], ELEM_CUT_NAME_SIZE));
  }
  return joined;
}

// Builds the panel again; the new object has the old one's attributes,
// placement and facings. Null when it cannot be built.
ENT_HEADER* rebuilt_panel(ENT_HEADER* old) {
  if (!old || old->type != OT_GROUP) return nullptr;
  double type = 0;
  if (!elem_attr_get_number(old, "ObjType", &type) || type != 1) return nullptr;
  ElemDesc d;
  if (!ElemDescFromObject(old, &d, 0) || d.kind != ELEM_PANEL) {
    // The description is freed after a failed read too, as on every way out once it has been read.
    ElemDescFree(&d);
    return nullptr;
  }
  ENT_HEADER* made = ElemDescToObject(&d);
  ElemDescFree(&d);
  if (!made) return nullptr;
  const MAT4 placement = ent_data_as<COMPOSITE_DATA>(old)->placement;
  attr_share(old, made);
  obj_transform_tree(made, &placement);
  // Comes last because attr_share brings the old object's "Facer" values along, and these are to
  // be measured on the new panel.
  SetPanelEdgeLengthAttrs(made);
  return made;
}

ENT_HEADER* rebuild_in_scene(ENT_HEADER* old) {
  ENT_HEADER* made = rebuilt_panel(old);
  if (!made) return nullptr;
  // Taken out of the selection first, so that the selection does not point to an object destroyed
  // below.
  sel_remove(old, nullptr, 1);
  if (!obj_swap_in_scene(old, made)) {
    // The exchange failed: the old panel stays and the new one, which nobody else holds, is
    // destroyed.
    obj_destroy(made, nullptr);
    return nullptr;
  }
  obj_destroy(old, nullptr);
  return made;
}

// The member panels of a furniture item rebuilt in its member list.
ENT_HEADER* rebuild_members(ENT_HEADER* item) {
  if (item->type != OT_GROUP) return nullptr;
  ENT_LIST* members = &ent_data_as<COMPOSITE_DATA>(item)->members;
  int rebuilt = 0;
  for (ENT_HEADER* e = members->first; e;) {
    // Fetched now because e may be destroyed before the loop moves on.
    ENT_HEADER* next = e->links[0].next;
    if (ENT_HEADER* made = rebuilt_panel(e)) {
      lst_insert_before(members, e, made);
      lst_remove(members, e);
      obj_destroy(e, nullptr);
      ++rebuilt;
    }
    e = next;
  }
  // Null tells the caller that no member was rebuilt; otherwise the item itself comes back,
  // changed in place.
  if (!rebuilt) return nullptr;
  obj_redraw_refresh(item);
  return item;
}

}  // namespace

std::int32_t ElemIdNumber(const ObjId& id) {
  std::int32_t n = 0;
  // Bytes 16 to 19 of the id. They are copied, not read through a cast pointer, because the byte
  // array need not be aligned for an int32.
  std::memcpy(&n, id.data() + 16, sizeof n);
  return n;
}

int ElemSideFacing(const ElemDesc* d, int side, ObjId* id, double* size, int skip) {
  // The result is 1 here too, with *id and *size untouched, so callers must set both beforehand.
  if (skip || side < 0 || side > 3) return 1;
  const ElemAttach& a = d->panel.sides[side].attach;
  if (!(a.flags & ATTACH_PROFILE)) {
    *id = ObjId{};
    *size = 0;
    return 1;
  }
  *id = a.profile;
  if (side == 0 || side == 2) {
    *size = element_length(d);
  } else {
    double first = 0, second = 0;
    // The resolver is a pointer that may be null; without it, or when it fails, the size is 0.
    const auto resolve = furn_model_seams.longs.resolve;
    *size = resolve && resolve(d, &first, &second) ? first : 0;
  }
  return 1;
}

void SetElementAttributes(ENT_HEADER* object, const ElemDesc* d) {
  if (!object || !d) return;
  const int sub = d->sub_kind;
  elem_attr_set_number(object, "ObjType", 1);
  elem_attr_set_number(object, "PriceID", element_price_id(d->element));
  elem_attr_set_number(object, "LongsType", sub);
  elem_attr_set_number(object, "PlaceType", sub == 5 ? 0 : 1);
  if (sub >= 0 && sub < 8) elem_attr_set_text(object, "FurnType", kFurnTypes[sub]);
  // The cut names are read from the panel block, so they are written for sub-kinds 0 to 2 only.
  if (sub >= 0 && sub <= 2) elem_attr_set_text(object, "CutColl", cut_collection(d->panel).c_str());
  D_POINT lo{}, hi{};
  // Rounded to the nearest whole number: 1999.6 becomes 2000. Reversed extents, as of an object
  // without any, write no length.
  if (obj_extents(object, &lo, &hi) && hi.x >= lo.x) elem_attr_set_number(object, "Length", std::floor(hi.x - lo.x + 0.5));
  if (furn_module_state.furn_catalogue_db) return;
  elem_attr_set_text(object, "Article", std::to_string(ElemIdNumber(d->element)).c_str());
  // Writes the sides in the order B, C, D, E.
  for (int side : {3, 1, 0, 2}) {
    ObjId id{};
    double size = 0;
    ElemSideFacing(d, side, &id, &size, 0);
    elem_attr_set_number(object, kFacingId[side], ElemIdNumber(id));
    elem_attr_set_number(object, kFacer[side], size);
  }
  // For anything but a panel this returns 0 and the sizes written above stay.
  SetPanelEdgeLengthAttrs(object);
}

int SetPanelEdgeLengthAttrs(ENT_HEADER* object) {
  ElemDesc d;
  if (!ElemDescFromObject(object, &d, 1) || d.kind != ELEM_PANEL) {
    ElemDescFree(&d);
    return 0;
  }
  // All four start from 0, so a side without an edge profile reads 0 and the corner lengths below
  // are not added to an old value.
  for (const char* name : kFacer) elem_attr_set_number(object, name, 0);
  double L[8] = {};
  // The even entries are the sides and the odd ones the corner cuts, in order around the contour.
  ObjectPanelSideLengths(object, L);
  for (int i = 0; i < 4; ++i)
    if (d.panel.sides[i].attach.flags & ATTACH_PROFILE) elem_attr_set_number(object, kFacer[i], L[2 * i]);
  // Corners 0 and 3 lie on side 3's band, corners 1 and 2 on side 1's.
  constexpr int kCornerSide[4] = {3, 1, 1, 3};
  for (int j = 0; j < 4; ++j) {
    const ElemCorner& c = d.panel.corners[j];
    if (c.cut.type == 0 || !(c.attach.flags & ATTACH_PROFILE)) continue;
    const char* name = kFacer[kCornerSide[j]];
    double value = 0;
    elem_attr_get_number(object, name, &value);
    // Corner 0 uses L[7] and corners 1, 2 and 3 use L[1], L[3] and L[5]. With side 3 at 800 in
    // L[6] and a banded cut of 50 at corner 0, "Facer_B" becomes 850.
    elem_attr_set_number(object, name, value + L[j == 0 ? 7 : 2 * j - 1]);
  }
  ElemDescFree(&d);
  return 1;
}

void CopyPositionAndUnicID(const ENT_HEADER* from, ENT_HEADER* to) {
  if (!from || !to) return;
  for (const char* name : {"Position", "UnicID"}) {
    const std::int32_t definition = blk_find_by_name(name);
    if (definition <= 0) continue;
    // A zero-filled buffer with room beyond ATTR_VALUE_MAX, since obj_get_attr is given no size.
    std::string value(ATTR_VALUE_MAX + 8, '\0');
    if (obj_get_attr(definition, from, value.data())) obj_set_attr(definition, to, value.data());
  }
}

ENT_HEADER* RebuildLoadedPanel(ENT_HEADER* object) {
  if (!object || object->type != OT_GROUP) return nullptr;
  double type = 0;
  if (!elem_attr_get_number(object, "ObjType", &type)) return nullptr;
  // Type 1 gives a new object and destroys the one passed in, so the caller must go on with the
  // result; type 2 keeps the item and changes its members.
  if (type == 1) return rebuild_in_scene(object);
  if (type == 2) return rebuild_members(object);
  return nullptr;
}

void elem_attrs_install() {
  furn_neighbours.rebuild_panel = &RebuildLoadedPanel;
  furn_neighbours.is_blob62 = &IsObjBlob62;
}

void elem_attrs_uninstall() {
  furn_neighbours.rebuild_panel = nullptr;
  furn_neighbours.is_blob62 = nullptr;
}
