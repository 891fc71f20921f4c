// The command delete: the selected objects deleted in one undo step; a group
// whose every member is selected goes whole, a group only partly selected is
// rebuilt without the selected members. With the delete-on-pick setting
// (DELETE_ON_PICK_KEY in the user settings, 0 or 1) each picked object goes
// at the moment it is picked instead, and the selection prompt's undo brings
// back the last one.
#pragma once

#include <string>

struct ENT_HEADER;

inline constexpr const char* DELETE_ON_PICK_KEY = "Edit.DeleteOnPick";

int cmd_delete();
// The per-pick action of delete-on-pick: the object leaves the scene into the
// open undo step; one on a protected layer stays (12678) and is unhighlighted.
void delete_picked_object(ENT_HEADER* object);
// The pick filter of delete: with flag 1 the first candidate's label, layer
// and colour beside the cursor. The drawing's result; 1 when nothing is drawn.
int delete_hover_text(int x, int y, void* picked, int flag);
// Its three lines (CR LF between them).
std::string delete_hover_lines(ENT_HEADER* object);
// Deletes the selection inside the caller's undo step; 1 when anything was
// deleted or rebuilt.
int delete_selection();
// Clears the scene's extents while the scene is empty; with add_default they
// then take the default scene box.
void scene_extents_reset(int add_default);

void delete_set_handlers();
