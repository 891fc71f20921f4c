// The object collections of the scene besides the scene list: the selection
// as the user places it, the marked-object array, groups made from object
// lists, and the replacement of members inside a composite object as one
// undoable operation; and whether the scene is still untouched.
//
// Failures: a group whose members have no extents is not made (they are
// destroyed); a replacement that breaks a rule shows 13004 with the field of
// text 12738 that names it and changes nothing.
#pragma once

#include <cstdint>

#include "geom/model/o_list.h"

struct ENT_HEADER;

// What the selection asks of the construction tools. Empty slots answer as noted.
struct SELECT_SEAMS {
  // Lets the user place the selected objects (the construction tools'
  // interactive placement, not built yet); its result (3 placed). Empty: 3,
  // nothing moved.
  int (*place_selection)();
};
extern SELECT_SEAMS select_seams;

// Empties the selection, selects and highlights the objects after start in
// the scene list (all with null) and lets the user place them. When placing
// ends with 3 the objects that are hidden or lie wholly on hidden layers leave
// the selection, else the selection is emptied. The placement's result.
int sel_select_list(ENT_HEADER* start);

// The marked-object array: each object at most once, drawn marked.
void sel_add_object(ENT_HEADER* object);
void sel_remove_object(ENT_HEADER* object);
void obj_redraw_marked(ENT_HEADER* object);
int sel_marked_count();
ENT_HEADER* sel_marked_at(int index);
// Forgets the array (at a scene's end); the objects stay.
void sel_marked_clear();
// Fills the model's removal seam: a destroyed object leaves the array.
void sel_install_seams();

// 1 when the object is hidden or it and all it holds lie on hidden layers.
int obj_hidden_or_on_hidden_layers(ENT_HEADER* object);

// With single_ok and at most one object: that object (taken out of the list)
// or null. Otherwise a new Group (not in the scene) with the list's objects
// as members (the list is left empty), identity placement and its extents;
// when the members have no extents the group and its members are destroyed
// and the result is null.
ENT_HEADER* obj_make_group(ENT_LIST* list, int single_ok);

// Chains the curves of the list (Lines, Arcs, Splines and PolyLines of one
// contour, whose ends meet within the tolerance; a Circle, or a curve whose
// own ends meet, is a contour of its own; a Path gives its curves, and is
// destroyed once they are chained) into closed contours, each a Path
// holding its curves in order (a Spline or PolyLine that runs backwards
// carries the reversed-in-path bit, the others are turned round), and groups
// the contours (one alone is given as it is) into *out. 1; 0 with the curves
// back in the list, each running as it did (a Path's in their Path), and
// *out null when a curve is of another type or a contour cannot be closed.
int curves_chain_and_group(ENT_LIST* curves, ENT_HEADER** out);

// Placement modes of a replacement.
enum : int { REPLACE_KEEP = 0, REPLACE_RESET_AND_PLACE = 1, REPLACE_PLACE = 2 };
// Puts new_object in place of old_member: modes 1 and 2 give it the old
// member's matrix (mode 1 removes its own placement first). With an owner it
// joins the owner's members before the old member, which is destroyed, and
// the owner's extents are made again from its members.
void obj_replace_member(ENT_HEADER* old_member, ENT_HEADER* new_object, ENT_HEADER* owner, int mode);

struct REPLACE_REQUEST {
  ENT_HEADER** targets;       // parts of one top-level object
  ENT_HEADER** replacements;  // top-level objects, one a target
  std::int32_t count;
  int copy;                   // replace by copies; the given ones leave the scene
  int mode;                   // placement mode
};
// Replaces the targets by the replacements inside the caller's undo step: the
// old top-level object leaves the scene and a new one (its copy with the
// replacements) comes in. 1, or 0 with nothing changed.
int obj_replace_members(const REPLACE_REQUEST* request);

// 1 when the undo history holds no step and the scene no object.
int scene_is_empty_after();
