// The selection request: the one process-wide record that says which objects
// a pick may take and how a hit becomes the object to select; the root
// finders a command installs in it; the resolution of a picked object; and
// the pick in the current view that resolves its hit. Main thread only.
//
// A command resets the request, narrows it (allowed types, root finder,
// callbacks) and runs a pick prompt; the request stays as it left it until the
// next reset. The lock bytes and their filters survive resets.
#pragma once

#include <cstdint>

#include "geom/model/o_list.h"
#include "render/views/view_pick.h"

struct BARR;
struct ENT_HEADER;

using SelUnselectFn = int (*)(ENT_HEADER* object);    // 0 makes the unselect fail
using SelSelectFn = void (*)(ENT_HEADER* object);     // replaces the highlight
using SelRootFinderFn = ENT_HEADER* (*)(ENT_HEADER* object);  // null refuses
// Asked for each candidate under the cursor while a pick prompt previews
// (x, y in screen pixels, the hover's candidate list, a flag); 0 refuses.
using SelPickFilterFn = int (*)(int x, int y, void* candidates, int flag);

constexpr int SEL_COLOUR_MAX = 240;
constexpr int SEL_LAYER_MAX = 256;

// The request's mode: 8 normally, 9 when selecting acts at once.
enum : std::int16_t { SEL_MODE_NORMAL = 8, SEL_MODE_IMMEDIATE = 9 };

struct SEL_REQ {
  std::uint8_t colour_list[SEL_COLOUR_MAX];  // allowed colour codes
  OMOD_TYPESET class_set;      // positions of the class list (sys_attrs_state.obj_kinds) that may be taken
  std::uint8_t layer_list[SEL_LAYER_MAX];   // allowed layer numbers
  std::int32_t check_owners;   // 1: owners are checked too, root finders use sel_accept_picked
  std::int32_t object_count;   // objects in pick_list at the reset
  std::int32_t link_slot;      // the slot pick_list is walked in (0..2)
  ENT_LIST* pick_list;         // what all, last and the expression walk
  SelUnselectFn on_unselect;
  SelSelectFn on_select;
  SelRootFinderFn root_finder;
  OMOD_TYPESET filter_types;   // the user's object filter
  OMOD_TYPESET allowed_types;  // what the command accepts
  OMOD_TYPESET pick_types;     // what the view pick may hit at all
  std::int16_t mode;
  std::uint8_t lock_filter_types;
  std::uint8_t lock_layers;
  std::int16_t layer_count;    // 0: no layer filter
  std::uint8_t lock_classes;
  std::uint8_t lock_colours;
  SelPickFilterFn pick_filter;  // lasts one pick prompt
  std::int16_t colour_count;   // 0: no colour filter
};
extern SEL_REQ sel_req;

// Beside the record: the state the selection's units share.
struct SEL_STATE {
  int owner_options;    // bit 1: select the enclosing group (sel_accept_picked); reset to 0
  int remove_mode;      // 1 while the selection prompt's remove stage runs
  int reject_message;   // the text id of the last reason a pick was refused, or 0
  ENT_HEADER* sel_open_container;  // the group whose members are being edited; null none
  BARR* sel_exclusion;  // elements begin with an object pointer: never taken; null none
  // The selection flags word: bit value 2 the protected-layer filter.
  std::uint32_t sel_flags;
  // The shared pick result record: pick_object_in_view and the part picks fill
  // it, obj_element_at_pick reads it.
  PICK_HIT sel_pick_hit;
  // Where pick_object_in_view picks: mode 0 at this screen point (Scene client
  // pixels, as the click latch gives them), modes 1 and 2 between the two
  // stored corners (view coordinates, x and y).
  std::int16_t sel_pick_at[2];
  float sel_pick_corners[2][2];
  // Set by a selection prompt as it starts: the first sel_add with append
  // empties the list once (the previous selection is dropped) and clears it.
  int sel_empty_on_append;
};
extern SEL_STATE sel_state;
// Back to the state at start (all zero).
void sel_state_reset();
constexpr std::uint32_t SEL_FLAG_PROTECTED_LAYERS = 2;

// What the selection asks of the layers above it.
struct SEL_SEAMS {
  // The number of the running command, which the pick-replacement hook (slot
  // 41) is asked with; the command loop fills it. Empty: 0.
  std::int32_t (*sel_running_command)();
};
extern SEL_SEAMS sel_seams;

// Pick-box aperture in pixels for point picks (the pick box size setting).
int inp_pick_aperture();

void sel_reset_request();
void sel_set_pick_filter(SelPickFilterFn filter);

// What sel_request_save keeps: pick_types, allowed_types, mode, root_finder,
// on_select, on_unselect, pick_list, link_slot, object_count and pick_filter.
struct SEL_REQ_SAVE {
  OMOD_TYPESET pick_types;
  OMOD_TYPESET allowed_types;
  std::int16_t mode;
  SelRootFinderFn root_finder;
  SelSelectFn on_select;
  SelUnselectFn on_unselect;
  ENT_LIST* pick_list;
  std::int32_t link_slot;
  std::int32_t object_count;
  SelPickFilterFn pick_filter;
};
void sel_request_save(SEL_REQ_SAVE* buffer);
void sel_request_restore(const SEL_REQ_SAVE* buffer);

// Menu commands 17608, 17353, 17349 and 17465 checked while their filter is on.
void sel_update_filter_checks();
// t, or -1 with internal error 2 when t is no registered type index.
int sel_type_index_check(int t);

// Reverses the orientation of an object tree: each part through its type's
// entry of the reversal row (an Arc's sweep turns, a Brep, Frame, PolyLine
// or Insert toggles ENT2_REVERSED; an Insert's block is not entered). 1; 0
// when a part's type has no entry (internal error 2).
int obj_tree_reverse(ENT_HEADER* object);

// Root finders (object -> object to select, or null). The root of an object
// is obj_root; its candidate is sel_accept_picked with check_owners set,
// else its root.
ENT_HEADER* obj_root(ENT_HEADER* object);
ENT_HEADER* obj_top_level_only(ENT_HEADER* object);
ENT_HEADER* obj_root_outside_container(ENT_HEADER* object);
ENT_HEADER* obj_member_in_container(ENT_HEADER* object);
ENT_HEADER* sel_root_no_flag200(ENT_HEADER* object);
ENT_HEADER* sel_root_no_flag4000(ENT_HEADER* object);
ENT_HEADER* sel_root_no_flag8000(ENT_HEADER* object);
ENT_HEADER* sel_root_flag_c280(ENT_HEADER* object);
ENT_HEADER* sel_root_unselected(ENT_HEADER* object);
ENT_HEADER* sel_root_selected(ENT_HEADER* object);
ENT_HEADER* sel_pick_root(ENT_HEADER* object);
ENT_HEADER* sel_pick_closed_root(ENT_HEADER* object);
ENT_HEADER* sel_root_no_brep2(ENT_HEADER* object);
ENT_HEADER* sel_root_brep1(ENT_HEADER* object);
ENT_HEADER* sel_owner_group(ENT_HEADER* object);
ENT_HEADER* sel_root_no_closed_polyline(ENT_HEADER* object);
ENT_HEADER* sel_root_closed_polyline(ENT_HEADER* object);
ENT_HEADER* sel_root_with_snaps(ENT_HEADER* object);
ENT_HEADER* sel_root_marked(ENT_HEADER* object);
ENT_HEADER* sel_root_unmarked(ENT_HEADER* object);
ENT_HEADER* sel_root_with_attr_class(ENT_HEADER* object);
// The owner-aware root finder (pick hook, class test, object filter, owner
// options, remove mode, selected owners and parts).
ENT_HEADER* sel_accept_picked(ENT_HEADER* object);

// The object a picked object stands for, or null when the request refuses it.
// *type gets the type index of the object hit, then of the object meant.
// A refusal by the protected-layer filter leaves 12704 in reject_message.
ENT_HEADER* obj_resolve_picked(ENT_HEADER* object, int* type);
// 1 when the object's class (kind code) passes class_set.
int sel_kind_filter_accepts(ENT_HEADER* object);
void sel_set_protected_layer_filter(int on);
// Picks in the current view (mode 0 at sel_pick_at with the aperture, 1 and 2
// in the window between sel_pick_corners; pick_mode is the view pick's start
// mode) through pick_types, and resolves the hit into *out (null when
// refused). element (may be null): the hit's element index when the resolved
// object is the one hit, else -1. 3 done, 4 nothing (further), 0 nothing hit
// or a failure.
int pick_object_in_view(int mode, int pick_mode, int* type, ENT_HEADER** out, int* element);
