// Sections of bodies by a plane as scene objects: for every body (or group
// of bodies) that the plane cuts, one Group of Paths made of Lines lying in
// the plane. Paths carry header flag 0x8, 0x10 when their loop is closed and
// flags2 0x1000 when the path check finds no self-crossing.
//
// A failure takes back every Group appended for the object it happened in
// (a failed section of an object appends nothing); Groups appended for
// earlier objects stay with the caller. A user break keeps what was made.
#pragma once

#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"
#include "geom/solid/plane_section.h"

// Sections every object of the list (walked in link slot `slot`) that is a
// BRep or a Group, not hidden, with a part on a layer that is on (any state
// but hidden, the display's rule: omod_layer_hidden), and whose
// box the plane crosses. results is initialised first. 1 on success (also
// after a user break), 0 on failure.
int sect_bodies_by_plane(ENT_LIST* list, int slot, const CNTR_PLANE* plane, ENT_LIST* results);
// One object: 1 when it needs no work or its walk succeeded, 0 on failure.
int sect_body_by_plane(ENT_HEADER* object, const CNTR_PLANE* plane, ENT_LIST* results);
// The element handler of the section walk (user[0] the SECT_REQUEST):
// 1 go on, 3 skip, 2 user break, 0 failure.
int sect_body_walk(ENT_HEADER* object, OMOD_WALK* walk);
// 1 when none of the object's parts lies on a layer that is on.
int ent_parts_layers_enabled(const ENT_HEADER* object);
