// Object-snap modes at a point prompt: choosing a mode (its prompt text,
// preview converters and cursor), running its choice (the mode's pick
// handler or the pick of one object and the mode's point), the pick handlers
// of the centre, intersection, end and section modes, and the list of modes
// on the object-snap option page.
#pragma once

#include <cstdint>

#include "input/pick.h"
#include "input/snap/osnap.h"
#include "platform/ui/ui.h"

// Makes the mode current for the running point prompt: the prompt text cut
// at length, "(name)" and ":" appended, converters and cursor installed, the
// request's prompt set. The mode's index (0 no snap, 1 automatic, 2.. a mode).
int snap_mode_select(std::int32_t id, char* prompt, int length);
// The current mode's choice at a prompt: the plain modes run fallback (or the
// request with flags 0x40800); a mode its pick handler or osnap_pick_mode.
// With a base point, the point these picks answer becomes the displacement
// from it. Once a mode has served its point, the snapping chosen before it
// (none or automatic) is current again.
int snap_mode_run(int index, int (*fallback)());
// One object picked with the mode's type sets and the mode's point on it
// (3, or 1 after a message); other pick results as they are.
int osnap_pick_mode(int mode);

// The part picks of the tool modes (input/pick.h); the section mode picks
// them climbing through Paths (PickClimbPaths), as it crosses whole trees.
inline int snap_pick_part(const OMOD_TYPESET* types, const OMOD_TYPESET* part_types) {
  return inp_pick_part(types, part_types);
}
inline int snap_pick_two_parts(const OMOD_TYPESET* types, const OMOD_TYPESET* part_types, const char* prompt,
                               D_POINT* point, PICK_RECORD* first) {
  return inp_pick_part_pair(types, part_types, prompt, point, first);
}

// The pick handlers (mode id → prompt result: 3 the point set, 1 after a message).
int snap_pick_centre(std::int32_t id);
int snap_pick_intersection(std::int32_t id);
int snap_pick_end(std::int32_t id);
int snap_pick_section(std::int32_t id);

// The crossing of two picked object trees nearest the cursor (view
// coordinates; null: the first), each tree taken into world coordinates
// (snap_world_part) and its temporary destroyed on every way out; 1 with *out.
int snap_section_point(const PICK_RECORD* first, const PICK_RECORD* second, const D_POINT* cursor, D_POINT* out);

// Fills osnap_pick_handlers and the neighbours' snap seams, then osnap_load.
void snap_modes_install();

// ---- the option page's list of modes (a list view, owner-drawn) ----

// The draw record of one list item: the surface of the list's client area
// and the item's rectangle on it.
struct OSNAP_LIST_ITEM_DRAW {
  plat::Surface2D* surface;
  int item;
  int left, top, right, bottom;
  int selected, focused;
};
// The list's items as the list view holds them: mode number (item data) and
// check state, one an item.
struct OSNAP_LIST_ROW {
  int mode;
  int checked;
};
// The rows of the list control of a dialog (created on first use).
OSNAP_LIST_ROW* osnap_list_rows(plat::WindowHandle dialog, int list, int* count);
void osnap_list_fill(plat::WindowHandle dialog, int list);
// The 18 x 18 check box of an item (moved right by the marker column when shown).
void osnap_list_check_rect(plat::WindowHandle dialog, int list, int item, int marker_column, int rect[4]);
void osnap_list_toggle(plat::WindowHandle dialog, int list, int item);
void osnap_list_set_all(plat::WindowHandle dialog, int list, int on);
// Copies the checks into the modes and the switches and writes "Osnaps.Flags".
void osnap_list_store(plat::WindowHandle dialog, int list);
void osnap_list_draw_item(plat::WindowHandle dialog, int control, const OSNAP_LIST_ITEM_DRAW* draw, int marker_column);
