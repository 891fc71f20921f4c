// The commands delobjing and replobjing, which delete or replace one member
// inside a group, and border, which takes the free edges of a surface body
// as paths of lines gathered in a new group.
#pragma once

struct ENT_HEADER;

int cmd_delobjing();
int cmd_replobjing();
int cmd_border();

// The picked object when its owner is a Group; below a Path, the last object
// of the owner chain under the first Group; null without a Group above.
ENT_HEADER* group_member_finder(ENT_HEADER* object);
// The border of the body as a new Group (not in the scene) of Paths of
// Lines; 3 with *out, 0 on failure with nothing made.
int border_build(ENT_HEADER* body, ENT_HEADER** out);
// Moves the group's Lines into Paths that chain them end to end, a Line run
// backwards marked reversed; the Paths become the group's members. 1, or 0
// when a Path could not be made (the Paths so far kept).
int border_chain_lines(ENT_HEADER* group);
// The border's lines as rubber-band segments (colour 252) in every view: how
// many were drawn, or -1 when the drawing was interrupted.
int border_preview(ENT_HEADER* group);

void member_commands_set_handlers();
