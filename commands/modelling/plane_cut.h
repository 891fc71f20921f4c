// Bodies cut or sectioned by a plane: the pieces on one side of the plane
// (a difference with a box that fills the other side), their section
// outlines, and the "cut" command that asks for the bodies and the plane.
//
// Planes are four doubles: a unit normal and d, with n . p + d = 0.
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"

// A filter of the cut: 1 takes the object; a null filter is said below.
using PlaneCutFilterFn = int (*)(ENT_HEADER* object);

// Cuts every object of the list (walked in link slot `slot`) by the plane
// and appends what it makes to out: the part behind the plane (against its
// normal) of each object the first filter takes (null: every object), then
// the section outlines of each the second filter takes (null: none). The
// objects stay as they are. 1, or 0 when the box could not be made or the
// user stopped (13003; what was made stays in out).
int obj_plane_cut(ENT_LIST* list, int slot, const double plane[4], ENT_LIST* out, PlaneCutFilterFn first,
                  PlaneCutFilterFn second);

// The root finder of the command's selection: the root of the picked object
// unless the first body in it is neither closed nor open, then null.
ENT_HEADER* sel_root_cuttable(ENT_HEADER* object);

// "cut" (1031): `cut` cuts, Enter sections; the bodies; the plane (oriented
// when cutting). Cutting adds one Group of the pieces, sectioning the
// sections' Groups, in one undo step; nothing made says 13508. 3 when
// something was made, else 0 or the answer that ended a prompt.
int cmd_section_by_plane();

void plane_cut_set_handlers();
