// Results of a conversion made one object: several objects wrapped in a new
// Group, and the bodies of a contour set so wrapped; a member taken out of
// its composite.
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"

struct CNTR_SET;

// A new Group (identity placement) owning the list's objects; a list of one
// object gives that object. The list is left empty either way. Null for an
// empty list.
ENT_HEADER* obj_make_group(ENT_LIST* list);
// A new Group (identity placement, no extents yet) owning the list's objects
// however many there are; the list is left empty.
ENT_HEADER* omod_group_take(ENT_LIST* list);
// The bodies of the set (assembly mode 1 with geo_smooth_angle; the set is
// ended) made one object in *out. The number of bodies, 0 on failure with
// nothing made and *out null.
int obj_pick_and_group(CNTR_SET* set, ENT_HEADER** out);
// Takes a member out of its composite's member list: unlinked, no owner and,
// out of a Path, without the bits the path keeps on its members (0xE0 of
// flags and the reversed-in-path mark of flags2).
void omod_member_take_out(ENT_HEADER* composite, ENT_HEADER* member);
