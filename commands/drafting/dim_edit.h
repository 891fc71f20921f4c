// The command word dimedit (175): an existing dimension edited through its
// three grips (the two measured points and the middle of its line), its
// styles, its text placement and scale, or turned over. The edited record
// replaces the old object in one undo step; an edit that ends without a
// change leaves the scene as it was.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct DIM_REC;

// The style dialogs, owned above the commands. Each answers 3 after a change
// of the record's style; empty: "not available" and the edit goes on.
struct DIMEDIT_SEAMS {
  int (*graphic_style_dialog)(DIM_REC* dim) = nullptr;
  int (*text_style_dialog)(DIM_REC* dim) = nullptr;
};
extern DIMEDIT_SEAMS dimedit_seams;

int cmd_dimedit();
// The dimension (picked when null) edited: 3 when it was replaced by the
// edited one, 2 when the user ended without a change, 0 when nothing changed
// for a break, a cancel, a missing style or a pick other than a dimension.
int dimedit_run(ENT_HEADER* dimension);
// The text placement of the record under edit: 3 after a change (the edit
// goes on), 2 when the user left it, 0 on a break; the record is restored
// unless 3.
int dim_text_options(DIM_REC* dim);
// A style dialog, then the record rebuilt with its styles; 0 when that fails.
int dim_graphic_style_edit(DIM_REC* dim);
int dim_text_style_edit(DIM_REC* dim);
// The record's frame turned by π about z (about x, then z, with about_x) with
// its points carried so that the dimension stays where it is.
void dim_turn_over(DIM_REC* dim, int about_x);
// The three grips in model space, shown as markers while the grip prompt
// waits: the measured points and the middle of the dimension line (of its
// arc for an angle).
void dimedit_grip_points(const DIM_REC* dim, D_POINT grips[3]);

void dimedit_set_handlers();
