// The selection list: scene_selection (link slot 1) of the scene state. An
// object is in it while selected; bit 2 (ENT2_SELECTED) of its selection word
// stays in step, and bit 4 (ENT2_MARKER) is the highlight. The list itself is
// the scene layer's (scene/blocks/selection.h); these are the select and
// unselect steps of the pick prompts, with the request's callbacks.
#pragma once

#include <cstdint>

#include "geom/model/o_list.h"

struct ENT_HEADER;

// 1, or 0 when the object was selected already (nothing changes). Sets the
// selected bit; with append, puts the object at the end of the list. Then
// sel_req.on_select, or the object is drawn highlighted.
int sel_add(ENT_HEADER* object, int append);
// 1; -1 when sel_req.on_unselect answered 0 (the object is out of the list
// all the same); 0 when it was not selected and not forced. Clears the bit,
// takes it out of the list and, when given, appends it to other (slot 1).
int sel_remove(ENT_HEADER* object, ENT_LIST* other, int force);
// Clears bits 2 and 4 and redraws the object in its own colours.
void obj_unhighlight_redraw(ENT_HEADER* object);
// obj_unhighlight_redraw for every listed object; the list stays as it is.
void sel_unhighlight_all();

constexpr int SEL_HISTORY_MAX = 5;
// Appends n (objects added or removed by one step) to the history of at
// most five; the oldest goes when five are held. The new count.
int sel_history_push(std::int32_t history[SEL_HISTORY_MAX], int count, std::int32_t n);
