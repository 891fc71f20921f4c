// The selection list (scene_selection, link slot 1): an object is selected
// while it is in the list, and its flags2 carries ENT2_SELECTED meanwhile.
#pragma once

struct ENT_HEADER;

// The end of every deletion from the scene: the object (already unlinked
// from the scene list) leaves the selection when it is there and is noted
// removed in the open undo step, which keeps it alive.
void sel_drop_object(ENT_HEADER* object);
// Empties the selection: every object leaves it and loses its selected mark.
void sel_empty();
