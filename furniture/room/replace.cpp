/*
 * Builds a changed copy of a walked object tree and leaves the originals in place. ReplaceStep
 * meets each object on the way in, and its replacement or a plain copy goes to the innermost list
 * of the walk's stack of target lists; CloseGroupStep turns that list into a group on the way out
 * and hands it to the list below. The walk's kind selects furniture, material, facade or box, and
 * a pick callback supplies the choice. State is shared through the ReplaceWalk record, which needs
 * ReplaceWalkInit first. Parameter names gathered during a walk stay in a process-wide list until
 * ClearPickedNames, and ApplyPickedNames writes them to an object.
 */
#include "furniture/room/replace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/item_params.h"
#include "furniture/elements/profile_desc.h"
#include "furniture/frame/neighbours.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/proto_param.h"
#include "furniture/util/module_utils.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_group.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "macro/scratch/scratch.h"
#include "scene/attr/attr_defs.h"
#include "scene/file/scene_read.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_registry.h"

namespace replace_detail {

// Outlives a single walk: ReplaceStep adds to it, ApplyPickedNames only reads it, and nothing but
// ClearPickedNames empties it.
std::vector<PickedName> g_picked;

// The walk's first user slot has to hold the ReplaceWalk address before the walk starts; both
// steps use it unchecked.
ReplaceWalk* record_of(OMOD_WALK* walk) { return reinterpret_cast<ReplaceWalk*>(walk->user[0]); }

// A missing code and an empty one both come back as an empty string, which UnitCodeClass turns
// into -1.
std::string unit_code(const ENT_HEADER* object) {
  char code[64] = "";
  return furn_attr_text(object, FA_UnitCode, code, sizeof code) ? code : "";
}

// Tests only the first two characters. ReplaceMaterial and ReplacePanelMaterial give up on such
// objects before the callback is asked.
bool never_offered(const ENT_HEADER* object) { return unit_code(object).rfind("2D", 0) == 0; }

double attr_number_or(const ENT_HEADER* object, int attr, double fallback) {
  double v = 0;
  return furn_attr_number(object, attr, &v) ? v : fallback;
}

std::int32_t definition(const char* name) { return blk_find_by_name(name); }

// A definition number of 0 or less means the scene has no attribute of that name; v is then
// untouched and the answer is false.
bool named_number(const ENT_HEADER* object, const char* name, double* v) {
  const std::int32_t d = definition(name);
  return d > 0 && attr_number_by_def(d, object, v);
}

// The setter takes a byte pointer, so the bytes of the double itself are passed; the named
// attribute must therefore be a numeric one. Without a definition nothing is written.
void set_named_number(ENT_HEADER* object, const char* name, double v) {
  const std::int32_t d = definition(name);
  if (d > 0) obj_set_attr(d, object, reinterpret_cast<const char*>(&v));
}

std::string named_text(const ENT_HEADER* object, const char* name) {
  const std::int32_t d = definition(name);
  char buffer[ATTR_VALUE_MAX] = "";
  if (d <= 0 || !obj_get_attr(d, object, buffer)) return std::string();
  // The length is bounded by the buffer, so a value that fills it without a closing zero is still
  // read within it.
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

// An unfilled slot counts as no, so until the slots are filled a panel group is opened and walked
// like any other group.
bool is_panel(const ENT_HEADER* object) {
  return (furn_neighbours.is_blob61 && furn_neighbours.is_blob61(object)) ||
         (furn_neighbours.is_blob62 && furn_neighbours.is_blob62(object));
}

bool is_group(const ENT_HEADER* object) { return object->type == OT_GROUP; }

// Null when the copy fails. The copy is in no list yet, so the caller must append it or destroy
// it.
ENT_HEADER* copy_of(ENT_HEADER* object) {
  ENT_HEADER* copy = nullptr;
  return obj_copy_tree(object, &copy, 0, nullptr) ? copy : nullptr;
}

// Null is accepted so that a failed copy can be passed straight on. The target is the innermost
// open group, or the result list when no group is open.
void append(ReplaceWalk* rw, ENT_HEADER* object) {
  if (object) lst_append_in_slot(0, &rw->targets.back(), object);
}

// The object's own transformation; identity for objects without one.
MAT4 placement_of(const ENT_HEADER* object) {
  MAT4 m;
  mat4_identity(&m);
  if (object && omod_is_placed(object->type)) m = ent_data_as<PLACED_DATA>(const_cast<ENT_HEADER*>(object))->placement;
  return m;
}

// Leaves both outputs alone when the object has no extents, so they are valid only after a true
// answer.
bool z_range(ENT_HEADER* object, double* low, double* high) {
  D_POINT lo{}, hi{};
  if (!obj_extents(object, &lo, &hi)) return false;
  *low = lo.z;
  *high = hi.z;
  return true;
}

void shift_z(ENT_HEADER* object, double dz) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT v{0, 0, dz};
  mat4_translate(&m, &v);
  obj_transform_tree(object, &m);
}

// Exactly one object of a scene file; null (and nothing left) otherwise.
ENT_HEADER* load_one(const std::string& path) {
  ENT_LIST loaded;
  lst_init(&loaded);
  D_POINT lo{}, hi{};
  const int ok = scene_load_file(path.c_str(), &lo, &hi, nullptr, nullptr, &loaded, nullptr, 0);
  // A failed load may still have left objects in the list, and a file with two or more is refused,
  // so whatever arrived is destroyed.
  if (!ok || loaded.count != 1) {
    obj_destroy_list(&loaded);
    return nullptr;
  }
  ENT_HEADER* one = loaded.first;
  // Unlinked before the local list goes out of scope; from here the caller owns the object.
  lst_remove(&loaded, one);
  return one;
}

// A class 72 replacement re-seated on the first class 50 sibling that gives a shift.
void seat_on_sibling(ENT_HEADER* old_object, ENT_HEADER* made) {
  ENT_HEADER* owner = old_object->owner;
  ENT_LIST* members = owner ? omod_member_list(owner) : nullptr;
  double old_low = 0, old_high = 0, new_low = 0, new_high = 0;
  // Without an owner there are no siblings to seat on, and without both height ranges no shift can
  // be worked out; the object then stays where it was placed.
  if (!members || !z_range(old_object, &old_low, &old_high) || !z_range(made, &new_low, &new_high)) return;
  for (ENT_HEADER* s = members->first; s; s = s->links[0].next) {
    double s_min = 0, s_max = 0;
    if (s == old_object || !UnitCodeIs(s, 50) || !z_range(s, &s_min, &s_max)) continue;
    const double third = (s_max - s_min) / 3;
    double shift = 0;
    // The old object's place on the sibling decides which edge is kept. For a sibling from 0 to
    // 900 a third is 300: an old part at 50 to 250 keeps its bottom at 50, one at 650 to 880 keeps
    // its top at 880, and one at 350 to 550 ends the search unshifted. Edges beyond the sibling
    // are pulled back to its end. The bottom is tested first, so a part reaching over the full
    // height is aligned by its bottom.
    if (old_low < s_min + third)
      shift = old_low > s_min ? old_low - new_low : s_min - new_low;
    else if (old_high > s_min + 2 * third)
      shift = old_high < s_max ? old_high - new_high : s_max - new_high;
    else
      return;
    // A shift within the tolerance does not end the search; the next class 50 sibling may still
    // give a larger one.
    if (std::fabs(shift) > geo_tolerance) {
      shift_z(made, shift);
      return;
    }
  }
}

// Does not go down into an object it has collected, so no entry lies inside another;
// CollectFacades relies on this when it destroys the entries one by one. The tree object itself is
// not tested.
void collect_facades(ENT_HEADER* tree, std::vector<ENT_HEADER*>* found) {
  ENT_LIST* members = omod_is_composite(tree->type) ? omod_member_list(tree) : nullptr;
  for (ENT_HEADER* m = members ? members->first : nullptr; m; m = m->links[0].next) {
    if (UnitCodeIsFacade(m) || UnitCodeIs(m, 72))
      found->push_back(m);
    else
      collect_facades(m, found);
  }
}

// A look number as the material library knows it; 0 when it does not.
std::int32_t resolved_look(std::int32_t number) {
  if (number == 0 || !model_seams.matlib_resolve_look_id) return 0;
  const std::int32_t look = model_seams.matlib_resolve_look_id(number);
  return look > 0 ? look : 0;
}

// The whole object in one look: its part looks go, part 0 holds the look.
int put_look(ENT_HEADER* object, std::int32_t look) {
  ext_list_clear(object, EXT_LIST2);
  return ext_list2_put(object, look, 0) ? 1 : 0;
}

// The side (1..4) of a band from its prototype parameters; 1 when unreadable.
int band_side(const ENT_HEADER* band) {
  std::string type;
  // Without the attribute nothing is loaded (the load would say so).
  if (!elem_attr_get_text(band, "FurnType", &type) || !elem_attr_present(band, "ProtoParams")) return 1;
  const std::int32_t set = scratch_load_object_attr("ProtoParams", band);
  if (!set) return 1;
  int kind = 0;
  double side = 0;
  std::string text, reference;
  const int read = scratch_read_variable(set, type.c_str(), "Side", &kind, &side, &text, &reference);
  // Released before the result is judged, so no outcome of the read leaves the loaded set behind.
  scratch_delete_set(set);
  const int n = static_cast<int>(side);
  // Text values and numbers outside 1 to 4 fall back to 1, because ApplyEdgeLooks uses the side
  // less one as an index into four looks.
  return read && kind == SCRATCH_NUMBER && n >= 1 && n <= 4 ? n : 1;
}

// The band treatment on one side of the panel's outline (1, 3, 5, 7) made
// again with the new band material, keeping the old band's colour and width.
void replace_band(PanelDesc* d, std::int32_t side, std::int32_t band) {
  // These values stand when no old band is found on the side: the band number serves as its own
  // colour and the width is 0.
  std::int32_t colour = band, item = d->section.base_item;
  double width = 0;
  std::vector<std::int32_t> old;
  for (std::int32_t i = 0; i < d->section.assigns.count; ++i) {
    // Treatment names have the form number#number#width. A name "12#7#2.0" gives colour 7 and
    // width 2.0, and the first number is not used. Names of another form are passed over, so
    // treatments that are not bands stay on the side.
    const PNL_ASSIGN* a = pnl_assign_at(&d->section, i);
    char name[256] = {};
    int first = 0, second = 0;
    double w = 0;
    if (a->item != item || a->side != side ||
        !pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr) ||
        std::sscanf(name, "%d#%d#%lf", &first, &second, &w) != 3)
      continue;
    colour = second, width = w;
    // Only noted here: removing inside the loop would change the list that is being indexed. With
    // several bands on the side the last one gives colour and width, and all of them go.
    old.push_back(a->treatment);
  }
  // Made before the old treatments are removed, so a failure leaves the panel with the bands it
  // had.
  const std::int32_t made = GetSectionBody(band, colour, width, d->thickness);
  if (made <= 0) return;
  for (std::int32_t t : old) pnl_assign_remove_by_treatment(&d->section, item, side, t);
  pnl_assign_add_by_treatment(&d->section, item, side, made);
}

void set_p(ENT_HEADER* made, const std::int32_t p[3]) {
  furn_attr_set_number(made, FA_P1, p[0]);
  furn_attr_set_number(made, FA_P2, p[1]);
  furn_attr_set_number(made, FA_P3, p[2]);
}

// A panel group built again from its description with what the form chose.
ENT_HEADER* replace_panel(ReplaceWalk* walk, ReplacePickPanel pick, ENT_HEADER* object, const std::string& furn_type,
                          const std::string& code) {
  PanelDesc d;
  if (!PanelDescFromObject(object, &d, 0)) return nullptr;
  // The looks are kept twice: the callback may change its copy, and the untouched one shows later
  // which looks really differ.
  std::int32_t before[4], looks[4];
  PanelLookIds(&d, before);
  std::copy(before, before + 4, looks);
  std::int32_t material = d.material, edges[4] = {0, 0, 0, 0}, p[3] = {0, 0, 0};
  if (!pick(furn_type.c_str(), walk->folder.c_str(), code.c_str(), &material, edges, looks, &p[0], &p[1], &p[2],
            walk->argument))
    return nullptr;
  // A material of 0 from the callback means no choice, as it does for edges and looks.
  if (material != 0 && material != d.material) PanelDescSetMaterial(&d, material);
  for (int k = 0; k < 4; ++k)
    if (edges[k] != 0) replace_band(&d, 2 * k + 1, edges[k]);
  // The marks carry the new looks, so the rebuilt sheet shows them too.
  for (PanelMark& m : d.marks) {
    // Same split as PanelLookIds: face 5 uses looks 0 and 1, any other face looks 2 and 3.
    const std::int32_t* pair = m.face == 5 ? looks : looks + 2;
    const std::int32_t* was = m.face == 5 ? before : before + 2;
    // Only a mark that held the face's recorded look is changed; marks with a look of their own
    // keep it.
    if (m.first == was[0] && pair[0] != 0) m.first = pair[0];
    if (m.reference == was[1] && pair[1] != 0) m.reference = pair[1];
  }
  ENT_HEADER* made = PanelDescMakeObject(&d, nullptr);
  if (!made) return nullptr;
  // The group's other members (fittings, drillings) move over as copies.
  ENT_LIST* old_members = omod_member_list(object);
  ENT_LIST* members = omod_member_list(made);
  for (ENT_HEADER* m = old_members ? old_members->first : nullptr; members && m; m = m->links[0].next) {
    // The rebuilt group already has its sheet, so copying the old one would double it.
    if (m->type == OT_PANEL) continue;
    if (ENT_HEADER* copy = copy_of(m)) {
      lst_append_in_slot(0, members, copy);
      // Appending to the member list is followed by setting the owner by hand; code here that
      // climbs by owner, such as ReplaceFacade, depends on it.
      copy->owner = made;
    }
  }
  for (int i = 0; i < 4; ++i)
    if (looks[i] != 0 && looks[i] != before[i]) ReplaceLookInTree(made, before[i], looks[i]);
  // The attributes of the old group come first and the three chosen numbers last, so the choice
  // stands whatever was copied.
  CopyMissingAttributes(object, made);
  set_p(made, p);
  return made;
}

// A profile copied with the new material in its record.
ENT_HEADER* replace_profile(ReplaceWalk* walk, ReplacePickPanel pick, ENT_HEADER* object,
                            const std::string& furn_type, const std::string& code) {
  ProfileDesc d;
  if (!ObjBlob62Read(object, &d)) return nullptr;
  // Edges and looks are passed only because the callback's signature is shared with panels; what
  // it puts there is not read.
  std::int32_t material = d.material, edges[4] = {0, 0, 0, 0}, looks[4] = {0, 0, 0, 0}, p[3] = {0, 0, 0};
  if (!pick(furn_type.c_str(), walk->folder.c_str(), code.c_str(), &material, edges, looks, &p[0], &p[1], &p[2],
            walk->argument))
    return nullptr;
  ENT_HEADER* made = copy_of(object);
  if (!made) return nullptr;
  if (material != 0) d.material = material;
  if (!ProfileDescToBlob(made, &d)) {
    // The copy is in no list yet, so it has to be destroyed here when its record cannot be
    // written.
    obj_destroy(made, nullptr);
    return nullptr;
  }
  furn_attr_set_number(made, FA_PriceID, d.material);
  CopyMissingAttributes(object, made);
  set_p(made, p);
  return made;
}

}  // namespace replace_detail

// The first list collects the finished top-level objects. It must exist before the first step,
// since append writes to the last list without checking for one.
void ReplaceWalkInit(ReplaceWalk* walk) {
  *walk = ReplaceWalk{};
  mat4_identity(&walk->placement);
  ENT_LIST first;
  lst_init(&first);
  walk->targets.push_back(first);
}

// Reads just the first two characters, which must both be digits: "5012" gives 50, while "2D10",
// "7" and a null object give -1.
int UnitCodeClass(const ENT_HEADER* object) {
  const std::string code = object ? replace_detail::unit_code(object) : "";
  if (code.size() < 2 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9') return -1;
  return (code[0] - '0') * 10 + (code[1] - '0');
}

// The test for n of 0 or more keeps a question for -1 from matching objects without a class.
int UnitCodeIs(const ENT_HEADER* object, int n) { return UnitCodeClass(object) == n && n >= 0 ? 1 : 0; }

// True for classes 50 to 59.
int UnitCodeIsFacade(const ENT_HEADER* object) {
  const int c = UnitCodeClass(object);
  return c >= 0 && c / 10 == 5 ? 1 : 0;
}

// Looks at the first four characters only. "0000" sets all four flags, "1000" and "5000" set 0, 1,
// 1, 1, and anything else clears them and returns 0.
int UnitCodeFlags(const ENT_HEADER* object, std::int32_t out[4]) {
  const std::string code = object ? replace_detail::unit_code(object).substr(0, 4) : "";
  const bool all = code == "0000", three = code == "1000" || code == "5000";
  for (int i = 0; i < 4; ++i) out[i] = all || (three && i > 0) ? 1 : 0;
  return all || three ? 1 : 0;
}

int ObjectInList(const std::vector<ENT_HEADER*>& list, const ENT_HEADER* object) {
  for (const ENT_HEADER* e : list)
    if (e == object) return 1;
  return 0;
}

int ShouldReplace(const ReplaceWalk* walk, const ENT_HEADER* object, int flag) {
  using namespace replace_detail;
  if (!walk || !object) return 0;
  // For materials a plain group is refused on the way in, so that it is opened and its members are
  // handled; flag 1 asks again for a panel group or when the group is closed.
  if (walk->kind == 1 && is_group(object) && flag == 0) return 0;
  // An explicit object list takes the place of the class rules below, except that extra lets class
  // 71 through as well.
  if (walk->objects) return ObjectInList(*walk->objects, object) || (walk->extra && UnitCodeIs(object, 71));
  const int c = UnitCodeClass(object);
  if (c < 0) return 0;
  // The tens digit decides for most kinds: class 72 gives 7 and counts for kind 0, and class 52
  // gives 5 and counts for kinds 1 and 2.
  const int b = c / 10;
  switch (walk->kind) {
    case 0: return b >= 7;
    case 1: return b >= 0 && b <= 6;
    case 2: return b == 5;
    case 3: return c == 30;
    default: return 0;
  }
}

// Answers 3 where the object's whole subtree has been dealt with by a replacement or a copy, and 1
// where the walk goes on normally or, with stop set, has its single result.
int ReplaceStep(ENT_HEADER* object, OMOD_WALK* walk) {
  using namespace replace_detail;
  ReplaceWalk* rw = record_of(walk);
  if (ShouldReplace(rw, object, 0)) {
    ENT_HEADER* made = nullptr;
    switch (rw->kind) {
      case 0: made = ReplaceFurniture(rw, object); break;
      case 1: made = ReplaceMaterial(rw, object, nullptr); break;
      case 2: made = ReplaceFacade(rw, object); break;
      case 3: made = rw->box ? rw->box(rw, object) : nullptr; break;
      default: break;
    }
    if (made) {
      // Colour 12 marks a facade that could not be replaced, as set further down. A replacement
      // can take that colour over from the old object, so it is cleared once the replacement has
      // succeeded.
      if (made->colour == 12) made->colour = COLOUR_BY_LAYER;
      append(rw, made);
      // The name is read from the old object and the price number from the new one;
      // ApplyPickedNames uses the pair later.
      const std::string proto = named_text(object, "ProtoAtNm");
      if (!proto.empty()) AddPickedName(proto.c_str(), attr_number_or(made, FA_PriceID, 0));
      if (rw->single) {
        rw->stop = 1;
        return 1;
      }
      return 3;
    }
    // A refused or failed replacement still leaves a copy, so the result has no gap, and it is
    // counted.
    ENT_HEADER* copy = copy_of(object);
    if (copy && rw->kind == 2) copy->colour = 12;
    append(rw, copy);
    ++rw->not_replaced;
    return 3;
  }
  if (is_group(object) && !is_panel(object)) {
    // A new list is opened for the members; CloseGroupStep has to take it off again, or later
    // objects would land in the wrong group.
    ENT_LIST level;
    lst_init(&level);
    rw->targets.push_back(level);
    return 1;
  }
  if (is_group(object)) {
    // Flag 1 is needed because a panel is a group and would otherwise be refused for kind 1.
    ENT_HEADER* made = rw->kind == 1 && ShouldReplace(rw, object, 1) ? ReplacePanelMaterial(rw, object) : nullptr;
    if (!made) {
      made = copy_of(object);
      if (rw->kind == 1 && ShouldReplace(rw, object, 1)) ++rw->not_replaced;
    }
    append(rw, made);
    return 3;
  }
  ENT_HEADER* copy = copy_of(object);
  append(rw, copy);
  double low = 0, high = 0;
  // Single objects that start at or below height 0, or end below 20, are noted as well as copied.
  // The list points at the copies in the result and does not own them.
  if (copy && z_range(copy, &low, &high) && (low < geo_tolerance || high < 20.0)) rw->floor.push_back(copy);
  return 1;
}

int CloseGroupStep(ENT_HEADER* object, OMOD_WALK* walk) {
  using namespace replace_detail;
  ReplaceWalk* rw = record_of(walk);
  // With fewer than two lists only the result list is left, and that one must not be turned into a
  // group.
  if (!is_group(object) || rw->stop || (is_panel(object) && rw->single) || rw->targets.size() < 2) return 1;
  ENT_HEADER* made = omod_group_take(&rw->targets.back());
  rw->targets.pop_back();
  // The list is already off the stack here, so a level that yields no group disappears without
  // upsetting the levels below.
  if (!made) return 1;
  // Only the group's own matrix is set; the members are not transformed and stay where the steps
  // put them.
  ent_data_as<PLACED_DATA>(made)->placement = placement_of(object);
  CopyUnitAttributes(object, made, 0);
  // Must follow the attribute copy, since ReplaceMaterial reads the unit code and price from the
  // group it is given. Its answer is not needed: the group is changed in place, or stays as it is
  // when nothing was chosen.
  if (rw->kind == 1 && ShouldReplace(rw, object, 1)) ReplaceMaterial(rw, object, made);
  if (object->blob) made->blob = blob16_copy(object->blob);
  append(rw, made);
  return 1;
}

ENT_HEADER* ReplaceFurniture(ReplaceWalk* walk, ENT_HEADER* object) {
  using namespace replace_detail;
  // The stored pointer is cast to the type that goes with this kind of walk, so the caller must
  // have stored a function of exactly that type; calling through another type is undefined.
  auto pick = reinterpret_cast<ReplacePickFurniture>(walk->pick);
  if (!pick) return nullptr;
  const std::string code = unit_code(object).substr(0, 2);
  std::int32_t price = static_cast<std::int32_t>(attr_number_or(object, FA_PriceID, 0));
  std::int32_t p[3] = {0, 0, 0};
  char model[REPLACE_TEXT] = "", place[REPLACE_TEXT] = "";
  const int r = pick(walk->folder.c_str(), model, place, code.c_str(), &price, &p[0], &p[1], &p[2], walk->argument);
  ENT_HEADER* made = nullptr;
  // 1 keeps the same model and changes only its numbers, 2 loads the chosen model file from the
  // folder, and any other answer means no replacement.
  if (r == 1) {
    made = copy_of(object);
  } else if (r == 2) {
    made = load_one(walk->folder + "/" + model);
    const std::string placement = place[0] ? walk->folder + "/" + place : std::string();
    // Fails here only when the placement file does not give exactly one object or its matrix
    // cannot be inverted.
    if (made && !PlaceReplacement(object, made, &walk->placement, 0, placement.empty() ? nullptr : placement.c_str())) {
      obj_destroy(made, nullptr);
      made = nullptr;
    }
  }
  if (!made) return nullptr;
  furn_attr_set_number(made, FA_P1, p[0]);
  furn_attr_set_number(made, FA_P2, p[1]);
  furn_attr_set_number(made, FA_P3, p[2]);
  // 0 leaves the number the object has; PlaceReplacement has kept the one a loaded model brought
  // along.
  if (price != 0) furn_attr_set_number(made, FA_PriceID, price);
  return made;
}

// With given, that object is both the source of the old values and the one changed; without it, a
// copy of object is changed. Null means nothing was chosen or the copy failed, and given is then
// untouched.
ENT_HEADER* ReplaceMaterial(ReplaceWalk* walk, ENT_HEADER* object, ENT_HEADER* given) {
  using namespace replace_detail;
  auto pick = reinterpret_cast<ReplacePickMaterial>(walk->pick);
  ENT_HEADER* source = given ? given : object;
  if (!pick || never_offered(source)) return nullptr;
  const std::string code = unit_code(source).substr(0, 2);
  std::int32_t price = static_cast<std::int32_t>(attr_number_or(source, FA_PriceID, 0));
  double foil_in = 0;
  std::int32_t foil = named_number(source, "FoilModef", &foil_in) ? static_cast<std::int32_t>(foil_in) : 0;
  std::int32_t edges[4] = {0, 0, 0, 0}, p[3] = {0, 0, 0}, look = 0;
  if (!pick(walk->folder.c_str(), code.c_str(), &price, edges, &foil, &p[0], &p[1], &p[2], &look, walk->argument))
    return nullptr;
  ENT_HEADER* made = given ? given : copy_of(object);
  if (!made) return nullptr;
  if (price != 0) furn_attr_set_number(made, FA_PriceID, price);
  furn_attr_set_number(made, FA_P1, p[0]);
  furn_attr_set_number(made, FA_P2, p[1]);
  furn_attr_set_number(made, FA_P3, p[2]);
  // Written even when the callback left it alone, so an object that had no foil value gets 0 where
  // the attribute is defined.
  set_named_number(made, "FoilModef", foil);
  std::int32_t looks[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    double n2 = 0;
    // The look of each chosen edge comes from parameter N2 of that edge's record; 0 stays when it
    // has none, and bands on that side then keep their look.
    if (edges[i] != 0 && ObjGetNumParam(edges[i], "N2", &n2)) looks[i] = static_cast<std::int32_t>(n2);
  }
  if (look != 0) ApplyEdgeLooks(made, look, looks);
  const int edge_attrs[4] = {FA_KBID, FA_KCID, FA_KDID, FA_KEID};
  for (int i = 0; i < 4; ++i) {
    double old = 0;
    // Only a side that already has an edge gets the new one. With edges 40, 0, 41, 0 chosen and
    // old values of 12 for FA_KBID and 0 for FA_KDID, the first becomes 40 and the other stays 0.
    if (edges[i] != 0 && furn_attr_number(made, edge_attrs[i], &old) && old > geo_tolerance)
      furn_attr_set_number(made, edge_attrs[i], edges[i]);
  }
  return made;
}

ENT_HEADER* ReplaceFacade(ReplaceWalk* walk, ENT_HEADER* object) {
  using namespace replace_detail;
  auto pick = reinterpret_cast<ReplacePickFacade>(walk->pick);
  double price = 0, size[3] = {0, 0, 0};
  // Price and all three sizes are required, because the callback chooses by them; one missing
  // number ends the attempt.
  if (!pick || !furn_attr_number(object, FA_PriceID, &price) || !furn_attr_number(object, FA_XUnit, &size[0]) ||
      !furn_attr_number(object, FA_YUnit, &size[1]) || !furn_attr_number(object, FA_ZUnit, &size[2]))
    return nullptr;
  // Article and place type are taken from the outermost owner, not from the facade.
  const ENT_HEADER* top = object;
  while (top->owner) top = top->owner;
  char article[64] = "";
  if (!furn_attr_text(top, FA_Article, article, sizeof article)) std::snprintf(article, sizeof article, "NO");
  const std::int32_t place_type = static_cast<std::int32_t>(attr_number_or(top, FA_PlaceType, 0));
  std::int32_t price_id = static_cast<std::int32_t>(price);
  char file[REPLACE_TEXT] = "";
  if (!pick(walk->folder.c_str(), file, size[0], size[1], size[2], article, &price_id, place_type, walk->argument))
    return nullptr;
  // The two parts are joined without a separator, so module_folder has to end with one.
  ENT_HEADER* made = load_one(walk->module_folder + file);
  if (!made) return nullptr;
  PlaceReplacement(object, made, &walk->placement, 2, nullptr);
  if (!walk->argument && !walk->extra && walk->material_pass) {
    if (ENT_HEADER* painted = walk->material_pass(walk, made)) {
      // The material pass may return the same object or a new one; the loaded object is destroyed
      // only in the second case.
      if (painted != made) obj_destroy(made, nullptr);
      made = painted;
    }
  }
  return made;
}

// Null leads ReplaceStep to keep a plain copy and count it. A null walk, a missing callback, an
// empty unit code or a missing FurnType end it before the callback is asked.
ENT_HEADER* ReplacePanelMaterial(ReplaceWalk* walk, ENT_HEADER* object) {
  using namespace replace_detail;
  auto pick = reinterpret_cast<ReplacePickPanel>(walk ? walk->second : nullptr);
  std::string furn_type;
  const std::string code = object ? unit_code(object) : "";
  if (!pick || code.empty() || never_offered(object) || !elem_attr_get_text(object, "FurnType", &furn_type))
    return nullptr;
  if (IsObjBlob61(object)) return replace_panel(walk, pick, object, furn_type, code.substr(0, 2));
  if (IsObjBlob62(object)) return replace_profile(walk, pick, object, furn_type, code.substr(0, 2));
  return nullptr;
}

// Looks 0 and 1 belong to face 5, looks 2 and 3 to the other faces. When several marks share a
// pair the last one counts, and a pair without marks stays 0.
void PanelLookIds(const PanelDesc* d, std::int32_t looks[4]) {
  for (int i = 0; i < 4; ++i) looks[i] = 0;
  if (!d) return;
  for (const PanelMark& m : d->marks) {
    std::int32_t* pair = m.face == 5 ? looks : looks + 2;
    pair[0] = m.first;
    pair[1] = m.reference;
  }
}

// Returns the number of entries changed in the object and everything below it. A from of 0 means
// no look and changes nothing.
int ReplaceLookInTree(ENT_HEADER* tree, std::int32_t from, std::int32_t to) {
  if (!tree || from == 0 || from == to) return 0;
  int changed = 0;
  if (const OBJ_EXT* x = ext_get(tree, EXT_LIST2))
    for (EXT_ITEM* i = x->list2; i; i = i->next) {
      std::int32_t look = 0;
      // The look is copied out as bytes, which needs no assumption about the alignment of the
      // item's data.
      std::memcpy(&look, ext_item_data(i), sizeof look);
      if (i->key == EXT_FREE_KEY || look != from) continue;
      std::memcpy(ext_item_data(i), &to, sizeof to);
      ++changed;
    }
  ENT_LIST* members = omod_member_list(tree);
  for (ENT_HEADER* m = members ? members->first : nullptr; m; m = m->links[0].next)
    changed += ReplaceLookInTree(m, from, to);
  return changed;
}

void InitLookRecord(LookRecord* record, const ENT_HEADER* object) {
  *record = LookRecord{};
  const std::int32_t* look = object ? ext_list_value(object, 0) : nullptr;
  if (look) record->look = *look;
}

// Works on the direct members only and returns how many received a look. If the main look is
// unknown to the material library nothing changes, not even the bands.
int ApplyEdgeLooks(ENT_HEADER* object, std::int32_t look_index, const std::int32_t looks[4]) {
  using namespace replace_detail;
  const std::int32_t look = resolved_look(look_index);
  if (!object || look <= 0) return 0;
  ENT_LIST* members = omod_member_list(object);
  if (!members) return put_look(object, look);
  std::string type;
  const bool whole = elem_attr_get_text(object, "FurnType", &type) && type == "020001";
  int given = 0;
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) {
    const bool body = omod_member_list(m) == nullptr;
    std::string own;
    elem_attr_get_text(m, "FurnType", &own);
    // For type "020001" every member without a member list takes the main look, bands included,
    // because this test comes before the band test.
    if ((whole && body) || own == "010000") {
      given += put_look(m, look);
    } else if (own == "050000") {
      // A band on side 2 takes looks[1]. With 0 there, or a number the library does not know, the
      // band keeps its look.
      const std::int32_t edge = resolved_look(looks ? looks[band_side(m) - 1] : 0);
      if (edge > 0) given += put_look(m, edge);
    }
  }
  return given;
}

int PlaceReplacement(ENT_HEADER* old_object, ENT_HEADER* made, MAT4* placement, int kind, const char* file) {
  using namespace replace_detail;
  MAT4 m;
  mat4_identity(&m);
  const MAT4 old_placement = placement_of(old_object);
  if (kind == 3) {
    // The difference in depth is applied along the old object's own y axis: an old YUnit of 600
    // and a new one of 560 shift the new object by 40 before the old placement is added.
    const D_POINT v{0, attr_number_or(old_object, FA_YUnit, 0) - attr_number_or(made, FA_YUnit, 0), 0};
    mat4_translate(&m, &v);
    mat4_premultiply(&m, &old_placement);
  } else if (kind == 1 || kind == 2) {
    m = old_placement;
  } else if (kind == 0 && file) {
    ENT_HEADER* reference = load_one(file);
    if (!reference) return 0;
    const MAT4 p = placement_of(reference);
    obj_destroy(reference, nullptr);
    // The inverse takes the reference object's placement out of the model and the old placement
    // then goes in, so the model stands to the old object as it stood to the reference.
    if (!mat4_invert(&p, &m)) return 0;
    mat4_premultiply(&m, &old_placement);
  }
  // For kind 0 without a file the matrix is still the identity, so the object stays where its file
  // put it.
  obj_transform_tree(made, &m);
  CopyUnitAttributes(old_object, made, 1);
  // Tested after the attributes were taken over, so the class is that of the replaced object.
  if (UnitCodeIs(made, 72)) {
    seat_on_sibling(old_object, made);
  } else if (UnitCodeIs(made, 71)) {
    double old_low = 0, old_high = 0, low = 0, high = 0;
    if (z_range(old_object, &old_low, &old_high) && z_range(made, &low, &high)) {
      // Class 71 lines up the tops. With an old top of 2100 and a new object from 0 to 1900, it
      // moves up by 200 to end at 2100.
      const double d = old_high - high;
      if (std::fabs(d) > geo_tolerance) shift_z(made, d);
      // A gap left under the object is returned as a downward shift, here 200. Without a gap
      // placement is not written, so the caller must have set it beforehand.
      if (placement && z_range(made, &low, &high) && low > geo_tolerance) {
        mat4_identity(placement);
        const D_POINT v{0, 0, -low};
        mat4_translate(placement, &v);
      }
    }
  }
  return 1;
}

void CopyUnitAttributes(const ENT_HEADER* old_object, ENT_HEADER* made, int keep) {
  using namespace replace_detail;
  // Read before attr_share, which puts the old object's attributes on the new one; afterwards the
  // new object's own values could not be recovered.
  double price = 0, y = 0;
  const bool has_price = furn_attr_number(made, FA_PriceID, &price);
  const bool has_y = furn_attr_number(made, FA_YUnit, &y);
  char article[64] = "";
  if (!furn_attr_text(made, FA_Article, article, sizeof article)) std::snprintf(article, sizeof article, " ");
  made->colour = old_object->colour;
  attr_share(old_object, made);
  if (!keep) return;
  if (has_price) furn_attr_set_number(made, FA_PriceID, price);
  // A new object without an article gets a single blank, so the old object's article does not
  // remain on it.
  furn_attr_set_text(made, FA_Article, article);
  if (has_y) furn_attr_set_number(made, FA_YUnit, y);
}

// Without out the facades found are appended to list and the tree is unchanged. With out they are
// destroyed and replaced by copies of its objects, and list is not used. The objects in out must
// not be facades of this same tree, since they are copied after those are gone.
void CollectFacades(std::vector<ENT_HEADER*>* list, ENT_HEADER* tree, const std::vector<ENT_HEADER*>* out) {
  using namespace replace_detail;
  if (!tree) return;
  std::vector<ENT_HEADER*> found;
  collect_facades(tree, &found);
  if (!out) {
    if (list) list->insert(list->end(), found.begin(), found.end());
    return;
  }
  for (ENT_HEADER* e : found) {
    omod_member_take_out(e->owner, e);
    obj_destroy(e, nullptr);
  }
  ENT_LIST* members = omod_is_composite(tree->type) ? omod_member_list(tree) : nullptr;
  if (!members) return;
  for (ENT_HEADER* o : *out) {
    ENT_HEADER* copy = copy_of(o);
    if (!copy) continue;
    // The copies become direct members of the tree, even where the removed facades sat deeper in
    // it.
    lst_append_in_slot(0, members, copy);
    copy->owner = tree;
  }
}

// The first price number given for a name stays; later ones are ignored. Names are cut to 255
// bytes before the comparison.
void AddPickedName(const char* name, double price_id) {
  if (!name || !*name) return;
  std::string key(name, strnlen(name, 255));
  for (const PickedName& p : replace_detail::g_picked)
    if (p.name == key) return;
  replace_detail::g_picked.push_back({key, price_id});
}

// A name the object's prototype does not have simply changes nothing, so the whole list can be
// tried on any object.
void ApplyPickedNames(ENT_HEADER* object) {
  for (const PickedName& p : replace_detail::g_picked) ChangeProtoParameter(object, p.name.c_str(), p.price_id);
}

void ClearPickedNames() { replace_detail::g_picked.clear(); }

// Refers to the live list, so a later AddPickedName or ClearPickedNames shows through it and can
// invalidate pointers to its entries.
const std::vector<PickedName>& PickedNames() { return replace_detail::g_picked; }
