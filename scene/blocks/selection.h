// The selection list (scene_selection, link slot 1): an object is selected
// while it is in the list, and its flags2 carries ENT2_SELECTED meanwhile.
#pragma once

struct ENT_HEADER;

// The one place where an object joins or leaves the list, so that the list
// and the bit stay in step. Put: the bit set and the object at the end of
// the list unless it is listed already; 1 when it was not selected before.
// Take: out of the list (its slot-1 links cleared) and the bit cleared; 1
// when it was listed or selected.
int sel_list_put(ENT_HEADER* object);
int sel_list_take(ENT_HEADER* object);
// 1 when the object is in the list (a quick answer for an object whose
// slot-1 links are clear).
int sel_list_holds(const ENT_HEADER* object);

// The end of every deletion from the scene: the object (already unlinked
// from the scene list) leaves the selection when it is there and is noted
// removed in the open undo step, which keeps it alive; a selected object keeps
// its selected mark there (undo_take_back_last reads it).
void sel_drop_object(ENT_HEADER* object);
// Empties the selection: every object leaves it and loses its selected mark.
void sel_empty();
