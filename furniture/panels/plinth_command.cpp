/*
 * Connects the object prompt to the plinth builder, and the finished frame to the list of pending
 * profile bodies. Picked objects are filtered and turned into cabinet tables whose boxes start at
 * the origin, and the builder makes one frame from them. The frame waits in CurrentPlinth between
 * BuildPlinth and SupplyPlinth, which walks it with CObjSupplier and then lets it go.
 */
#include "furniture/panels/plinth_command.h"

#include <memory>
#include <utility>

#include "core/msg/lang_text.h"
#include "furniture/elements/item_params.h"
#include "furniture/panels/plinth_builder.h"
#include "furniture/room/placement/place_desc.h"
#include "furniture/room/placement/place_record.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_group.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "ui/select/sel_prompt.h"

// Owns the waiting frame; a new BuildPlinth destroys one that was not yet supplied.
CSmPtr<CFurnitureObject> CurrentPlinth;

namespace plinth_command_work {

constexpr int kPickPrompt = 39050;

// Null for other entity types, which floor_table takes as a refusal. The pointer leads into the
// entity's own data.
const MAT4* own_matrix(const ENT_HEADER* e) {
  if (e->type == OT_GROUP) return &ent_data_as<COMPOSITE_DATA>(e)->placement;
  if (e->type == OT_BREP) return &ent_data_as<BREP_DATA>(e)->xform;
  return nullptr;
}

// The cabinet's table: its box from its own lowest corner, the matrix moved
// to that corner; null for anything that is not a floor cabinet.
CSmPtr<CKitchenTable> floor_table(ENT_HEADER* e, MAT4* matrix) {
  const MAT4* own = own_matrix(e);
  if (!own) return nullptr;
  PLACE_DESC d{};
  const int described = GetPlacementInfo(e, &d, 0);
  PlaceDescFree(&d);
  if (!described || d.obj_type != 0) return nullptr;
  // The box is in the cabinet's own axes: its height above the floor is
  // where its placement puts the lowest corner.
  D_POINT low;
  mat4_xform_point(own, &d.corners[0], &low);
  // Exactly 400 still counts as standing on the floor; a cabinet hung at 1400 is refused.
  if (low.z > PLINTH_FLOOR_LIMIT) return nullptr;
  ElemCornerCut cuts[4];
  for (int k = 0; k < 4; ++k) {
    cuts[k].type = d.cut[k].kind;
    cuts[k].v[0] = d.cut[k].values[0], cuts[k].v[1] = d.cut[k].values[1];
  }
  const D_POINT& lo = d.corners[0];
  const D_POINT& hi = d.corners[6];
  MAT4 to_corner;
  mat4_identity(&to_corner);
  mat4_translate(&to_corner, &lo);
  // The shift to the corner is applied first and the cabinet's placement second, so the table's
  // (0, 0, 0) lands where the placement puts lo.
  mat4_premultiply(&to_corner, own);  // own * to_corner
  *matrix = to_corner;
  const std::int32_t mode = d.angle_type != -1 ? KITCHEN_TABLE_CORNER : KITCHEN_TABLE_PLAIN;
  return std::make_unique<CKitchenTable>(BoxFromSizes(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z), cuts, mode);
}

}  // namespace plinth_command_work

FURN_BOX BoxFromSizes(double sx, double sy, double sz) { return FURN_BOX{{0, 0, 0}, {sx, sy, sz}}; }

// The sections are gathered in a list outside this object, so leftovers must go before the walk
// adds its own.
void CObjSupplier::Start(CFurnitureObject*) { ProfileListClear(); }

void CObjSupplier::Visit(CFurnitureObject* node) {
  auto* profile = dynamic_cast<CFurnitureProfile*>(node);
  if (!profile) return;
  // One failed section leaves ok_ at 0 for good, but the walk goes on with the remaining profiles.
  if (!AddProfileSection(profile->GetProfileId(), profile->GetLength(), profile->GetMatrix())) ok_ = 0;
}

void CObjSupplier::Leave(CFurnitureObject*) {}

void CObjSupplier::Finish() { ProfileListToPending(); }

CSmPtr<CFurnitureProductGroup> PlinthCabinetTables(ENT_HEADER* first) {
  auto group = std::make_unique<CFurnitureProductGroup>();
  for (ENT_HEADER* e = first; e; e = e->links[1].next) {
    MAT4 matrix;
    CSmPtr<CKitchenTable> table = plinth_command_work::floor_table(e, &matrix);
    // A refused table comes back and goes with this scope.
    if (table) CSmPtr<CFurnitureObject> refused = group->Add(std::move(table), matrix);
  }
  return group;
}

int BuildPlinth() {
  using namespace plinth_command_work;
  const int r = sel_pick_objects_prompt(txt_load(kPickPrompt));
  // 3 is the answer of a completed pick. With another answer an earlier frame stays in
  // CurrentPlinth.
  if (r != 3) return r;
  sel_unhighlight_all();
  CSmPtr<CFurnitureProductGroup> group = PlinthCabinetTables(scene_state.scene_selection.first);
  CSimpleStockBuilder builder(PLINTH_LEG_PROFILE, PLINTH_BOARD_PROFILE);
  CBuildFurnitureManager manager(&builder);
  // A pick without a floor cabinet still gives a frame, one with no legs or boards and a box flat
  // in x and y.
  manager.Construct(*group, PLINTH_HEIGHT);
  CurrentPlinth = builder.TakeResult();
  return 3;
}

void SupplyPlinth() {
  if (!CurrentPlinth) return;
  CObjSupplier supplier;
  CurrentPlinth->Accept(supplier);
  CurrentPlinth.reset();
}

void ReleaseCurrentPlinth() { CurrentPlinth.reset(); }
