/*
 * Moves objects between plain lists and the member list of a composite. obj_pick_and_group builds
 * bodies from a contour set and passes them to obj_make_group, which hands a lone object back as
 * it is and leaves the wrapping to omod_group_take; omod_member_take_out goes the other way.
 */
#include "geom/model/o_group.h"

#include "core/app/hooks.h"
#include "core/app/seams.h"

#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/solid/cntr_assemble.h"

ENT_HEADER* obj_make_group(ENT_LIST* list) {
  if (!list->first) return nullptr;
  if (list->count == 1) {
    ENT_HEADER* e = list->first;
    lst_remove(list, e);
    return e;
  }
  return omod_group_take(list);
}

void omod_member_take_out(ENT_HEADER* composite, ENT_HEADER* member) {
  constexpr std::uint32_t kPathMemberBits = 0xE0;
  lst_remove(&ent_data_as<COMPOSITE_DATA>(composite)->members, member);
  member->links[0] = {nullptr, nullptr};
  member->owner = nullptr;
  if (composite->type != OT_PATH) return;
  // Out of the path the member runs its own way.
  member->flags &= ~kPathMemberBits;
  member->flags2 = static_cast<std::uint16_t>(member->flags2 & ~ENT2_REVERSED_PATH);
}

ENT_HEADER* omod_group_take(ENT_LIST* list) {
  // The group is allocated before the list is touched, so a failure leaves every object with the
  // caller.
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  if (!group) return nullptr;
  auto* d = ent_data_as<COMPOSITE_DATA>(group);
  mat4_identity(&d->placement);
  lst_init(&d->members);
  while (ENT_HEADER* e = list->first) {
    lst_remove(list, e);
    lst_append_in_slot(0, &d->members, e);
    e->owner = group;
  }
  if (app_seams.group_members_hook) app_seams.group_members_hook(group, d->members.first);
  return group;
}

int obj_pick_and_group(CNTR_SET* set, ENT_HEADER** out) {
  *out = nullptr;
  ENT_LIST bodies;
  lst_init(&bodies);
  const int n = cntr_set_make_bodies(set, 1, solid_state.geo_smooth_angle, &bodies, nullptr);
  if (n <= 0) {
    obj_destroy_list(&bodies);
    return 0;
  }
  *out = obj_make_group(&bodies);
  // No group was made, so the bodies are still in the local list and are destroyed here.
  if (!*out) {
    obj_destroy_list(&bodies);
    return 0;
  }
  return n;
}
