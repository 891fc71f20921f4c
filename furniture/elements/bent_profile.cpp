/*
 * Builds a bent profile body by reading the section and colour of the block's material, laying the
 * bent path and sweeping the one along the other. BentProfileBuildRun first writes the run's
 * values into the pending description, then wraps the body in a group that carries the
 * description.
 */
#include "furniture/elements/bent_profile.h"

#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/bent_path.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/elements/profile_section.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"

ENT_HEADER* BentProfileBuild(const ElemProfileBlock* block) {
  const OID id = oid_of(block->profile);
  DB_MATERIAL_INFO m{};
  if (!DbBridgeGetMaterial(&m, &id, 2) || m.kind != 2) return nullptr;
  ProfileSection section;
  OID colour{};
  if (!ProfileSectionOfMaterial(&id, &section, &colour)) return nullptr;
  const D_POINT origin{0, 0, 0};
  CONTOUR path{};
  if (!BentPathBuild(&origin, block->arc[0], block->arc[1], block->arc[2], &path)) return nullptr;
  RailPath rail;
  // The points are copied out of the contour, so it can be freed before the result is tested.
  const int ok = BentPathPoints(&path, &rail);
  cnt_free_points(&path);
  if (!ok) return nullptr;
  return ProfileRailBuild(section, oid_is_zero(colour) ? nullptr : &colour, rail, 0, &block->start, &block->finish);
}

ENT_HEADER* BentProfileBuildRun(ElemDesc* pending, double w, double h, double r) {
  pending->kind = ELEM_BENT_PROFILE;
  pending->profile.arc[0] = w, pending->profile.arc[1] = h, pending->profile.arc[2] = r;
  ENT_HEADER* body = BentProfileBuild(&pending->profile);
  if (!body) return nullptr;
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, body);
  ENT_HEADER* group = omod_group_take(&one);
  if (!group) {
    // Without a group the body still belongs to this method; once grouped, destroying the group is
    // enough.
    obj_destroy(body, nullptr);
    return nullptr;
  }
  if (!ElemDescToBlob(group, pending)) {
    obj_destroy(group, nullptr);
    return nullptr;
  }
  return group;
}

void bent_profile_install() {
  elem_builders.bent = [](ElemDesc* d) { return BentProfileBuild(&d->profile); };
}
