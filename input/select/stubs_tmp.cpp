/*
 * Defines the selection request and its shared variables, and gives the selection and
 * nearest-point functions fixed answers. The root finders hand back the object they are given, the
 * class filter accepts everything, and a pick reports nothing hit. The one function that changes
 * shared state is sel_set_pick_filter. The root finders have the same signatures as those in
 * sel_roots.cpp, so a program can link only one of the two files.
 */
#include "input/select/nearest.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"

// Zeroed at start: no pick list or callbacks, and layer_count and colour_count of 0 mean no such
// filter.
SEL_REQ sel_req{};
int owner_options = 0, remove_mode = 0, reject_message = 0;
ENT_HEADER* sel_open_container = nullptr;
BARR* sel_exclusion = nullptr;
std::uint32_t sel_flags = 0;
PICK_HIT sel_pick_hit{};
std::int16_t sel_pick_at[2]{};
float sel_pick_corners[2][2]{};
int sel_empty_on_append = 0;

int sel_pick_aperture() { return 10; }
// Leaves the request as it is, so a pick filter set earlier stays in place.
void sel_reset_request() {}
void sel_set_pick_filter(SelPickFilterFn filter) { sel_req.pick_filter = filter; }
// The buffer is not written, so a caller that reads it sees only its own contents.
void sel_request_save(SEL_REQ_SAVE*) {}
void sel_request_restore(const SEL_REQ_SAVE*) {}
void sel_update_filter_checks() {}
// Passes every index through, including negative ones.
int sel_type_index_check(int t) { return t; }
int obj_tree_reverse(ENT_HEADER*) { return 0; }
int sel_reverse_cells() { return 1; }
void sel_install() {}
// No owner is climbed here or in the finders below; a part stays a part and null stays null.
ENT_HEADER* obj_root(ENT_HEADER* o) { return o; }
ENT_HEADER* obj_top_level_only(ENT_HEADER* o) { return o; }
ENT_HEADER* obj_root_outside_container(ENT_HEADER* o) { return o; }
ENT_HEADER* obj_member_in_container(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_no_flag200(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_no_flag4000(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_no_flag8000(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_flag_c280(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_unselected(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_selected(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_pick_root(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_pick_closed_root(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_no_brep2(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_brep1(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_owner_group(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_no_closed_polyline(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_closed_polyline(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_with_snaps(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_marked(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_unmarked(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_root_with_attr_class(ENT_HEADER* o) { return o; }
ENT_HEADER* sel_accept_picked(ENT_HEADER* o) { return o; }
// The type index is not written, so callers must give it a value beforehand.
ENT_HEADER* obj_resolve_picked(ENT_HEADER* o, int*) { return o; }
int sel_kind_filter_accepts(ENT_HEADER*) { return 1; }
void sel_set_protected_layer_filter(int) {}
// Writes null through out without a test, so out must be a valid pointer; type and element stay
// untouched.
int pick_object_in_view(int, int, int*, ENT_HEADER** out, int*) {
  *out = nullptr;
  return 0;
}

int sel_add(ENT_HEADER*, int) { return 0; }
int sel_remove(ENT_HEADER*, ENT_LIST*, int) { return 0; }
void obj_unhighlight_redraw(ENT_HEADER*) {}
void sel_unhighlight_all() {}
// Reports the count it was given.
int sel_history_push(std::int32_t*, int count, std::int32_t) { return count; }

// Answers index 0 even for an empty array.
std::int16_t pts_nearest_index(const D_POINT*, const D_POINT*, int) { return 0; }
D_POINT* curve_nearest_vertex(const D_POINT*, const D_POINT*, int, D_POINT*) { return nullptr; }
// This and the functions below answer 0 and leave their output arguments unwritten.
int elem_line_nearest_point(const void*, const D_POINT*, D_POINT*) { return 0; }
int elem_arc_nearest_point(const void*, int, const D_POINT*, D_POINT*) { return 0; }
int elem_nearest_point(int, const void*, const D_POINT*, D_POINT*) { return 0; }
int obj_element_at_pick(ENT_HEADER*, int*, void*, int) { return 0; }
int obj_nearest_point(ENT_HEADER*, const D_POINT*, D_POINT*) { return 0; }
