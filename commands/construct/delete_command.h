// The command delete: the selected objects deleted in one undo step; a group
// whose every member is selected goes whole, a group only partly selected is
// rebuilt without the selected members.
#pragma once

struct ENT_HEADER;

int cmd_delete();
// Deletes the selection inside the caller's undo step; 1 when anything was
// deleted or rebuilt.
int delete_selection();
// Clears the scene's extents while the scene is empty; with add_default they
// then take the default scene box.
void scene_extents_reset(int add_default);

void delete_set_handlers();
