// Commands that start from picked objects and their attributes: EditObject
// (1085) runs the editor of the picked object's type, selbyattr (1082)
// selects by an attribute expression, scaleview (1016) rescales the drawing
// keeping its look, mlayer (1074) moves objects to the layer their "$Layer"
// names. Results are the command loop's.
#pragma once

struct ENT_HEADER;
struct OMOD_WALK;

int cmd_editobject();
int cmd_selbyattr();
int cmd_scaleview();
int cmd_mlayer();

// selbyattr's mode: 0 whole objects, 1 the owner chain, 2 parts of objects.
extern int selbyattr_mode;
// Modes 0 and 1: the object to select for a picked one (null: none).
ENT_HEADER* selbyattr_root_finder(ENT_HEADER* picked);
// Mode 2's walk callback over the picked objects' trees.
int selbyattr_part_visitor(ENT_HEADER* object, OMOD_WALK* walk);
// The walk callback of scaleview (the factors in the walk's user words).
int scaleview_adjust_object(ENT_HEADER* object, OMOD_WALK* walk);
// mlayer's root finder: a top-level object carrying "$Layer", else null.
ENT_HEADER* mlayer_root_finder(ENT_HEADER* picked);

void drawing_commands_set_handlers();
