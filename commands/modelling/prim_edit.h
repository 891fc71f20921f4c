// The command word pedit (1050): a circle, an arc, a rectangle or regular
// polygon Path (one with a build record), or a parametric body is picked, its
// defining numbers edited in its dialog, and the object replaced by one built
// from them in one undo step, keeping its place, drawing attributes,
// attribute set and flag bits 0x101 (selection and highlight dropped).
#pragma once

#include <cstdint>

struct ENT_HEADER;

// The pick's root finder: the hit's top-level owner when it is a circle, an
// arc, a Path with a build record or a body with stored parameters, else null.
ENT_HEADER* pedit_pick_filter(ENT_HEADER* object);
// The kind (12 circle, 13 arc, 400 rectangle, 401 polygon, 1..9 bodies) and a
// copy of the defining numbers in *block (VMalloc; the caller frees it), the
// scale the dialogs show; -1 when the object has none.
std::int16_t prim_params_of_object(std::uint8_t** block, ENT_HEADER* object, double* scale);
// The same for a body with stored parameters; -1 for any other object.
int body_params_of_object(ENT_HEADER* object, std::uint8_t** block, double* scale);
// 3 when the object was replaced, 0 when the new one could not be built
// (nothing changed, no undo step left open), else the dialog's result.
int prim_edit_object(ENT_HEADER* object);
// pedit's handler: the pick (prompt 15637), then prim_edit_object.
int cmd_pedit_pick();
void prim_edit_set_handler();

// Objects pedit has no dialog for (a Spline, a Path without a build record)
// go to the curve editor, which fills this slot when it exists; while it is
// empty such an object is refused (13111).
struct PEDIT_SEAMS {
  int (*curve_editor)(ENT_HEADER* object) = nullptr;
};
extern PEDIT_SEAMS pedit_seams;
