// The interactive side of spline curves: the point-by-point entry of the
// spline command, the keyword menu that edits a spline (degree, weights,
// moving, inserting, adding and deleting points, closing, opening, knots,
// tangents, the control-point and fit-point forms), and the edit of a spline
// object that replaces it with the result inside one undo step. The curve
// work is the spline operations' (geom/curves/spline_edit.h); the picks and
// the drag preview are ui/editors/spl_pick.h's. State: spl_edit_state.
#pragma once

#include <cstdint>

#include "geom/curves/spline.h"
#include "geom/model/o_model.h"

// The undo code of the steps the spline editor opens (the spline command's).
constexpr std::int32_t SPL_EDIT_UNDO_CODE = 1003;

// Point entry on the record (its points so far kept): 3 after the edit menu
// ended with a change, 2 when it ended without one, 0 on a break or failure;
// other request results as they came.
int spl_enter_points(SPLINE* s);
// The edit menu: 2 when left (17002 or an empty answer), 0 on a refused
// change or a break, other request results as they came.
int spl_edit_menu(SPLINE* s);
// Inside the undo step the caller opened: the object is taken out of the
// scene, edited, and replaced by a new Spline object (3, the step
// committed); any other ending cancels the step and the object comes back.
int spl_edit_object(ENT_HEADER* object);
// Puts spl_edit_object into the Spline type's cell of the method table's edit
// row (omod_edit_object) when the table is built; 0 when the providers are full.
int spl_editor_install();
// Asks for a Spline object and edits it in a step of its own.
int spl_pick_and_edit();
// Asks for a control point (control-point form) or a fit point by pointing or
// by its number (1..fit-point count, one less for an insertion place); 3
// with spl_edit_state.sel[0] set, other request results as they came.
int spl_pick_point(const char* prompt, const std::int32_t* options, int insertion);
// Draws the control polygon, the curve and the given tangents.
int spl_show(const SPLINE* s);
// Marks the curve points at interior knots of multiplicity above 1; their count.
int spl_mark_multiple_knots(const SPLINE* s);
