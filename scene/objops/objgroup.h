// Small routines on scene objects: the selection and highlight marks, the
// highlight walk callback, putting an object into a group and dissolving a
// group back into the scene, and releasing an object's property records.
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"

struct ENT_HEADER;

// The properties a dissolved group passes to its members, each with a switch
// of the running command: layer, colour, line type, line-type scale, width.
enum GroupProperty : int { GP_LAYER, GP_COLOUR, GP_LINE_TYPE, GP_LINE_SCALE, GP_LINE_WIDTH, GP_COUNT };
// Sets a switch of group_property_switches (all on unless a command says otherwise).
void group_property_switch_set(GroupProperty property, int on);

// Clears the selected and highlighted marks.
void obj_clear_mark_flags(ENT_HEADER* object);
// A walk callback: mode 13 highlights the object; other modes do nothing. 1.
int obj_walk_highlight(std::int16_t mode, ENT_HEADER* object);
// Takes the object out of the scene list, clears its marks and appends it to
// the group's members, the group becoming its owner.
void obj_attach_to_group(ENT_HEADER* group, ENT_HEADER* object);
// Returns the members to the end of the scene, in order, each taking the
// group's properties whose switch is on (not in undo mode), then destroys the
// group. In undo mode the members are noted changed for the undo step and the
// emptied group record is left to it.
void obj_group_dissolve(ENT_HEADER* group, int undo_mode);
// Releases the property records (the extension record) of an object.
void obj_release_properties(ENT_HEADER* object);
