// coons (1060) spans a Coons patch over three or four picked curves that
// close a chain; rpipe (1055) sweeps a round pipe, with an optional inner
// wall, along a picked path. The body goes into the scene in one undo step
// and into the running macro's output variable; with the delete-source
// switch on, the source curves go, except those flagged to stay (0x1).
#pragma once

#include <cstdint>

#include "commands/modelling/modelling_state.h"
#include "platform/ui/ui.h"

struct ENT_HEADER;

int cmd_coons();
int cmd_rpipe();

// The picked object's topmost owner; null when that one is already picked
// (header flag 0x2), so a curve or a path cannot be taken twice.
ENT_HEADER* coons_pick_filter(ENT_HEADER* object);
// The dialog of the four numbers (U, V, column and row step): 3 when
// confirmed (the values taken over), else 0.
int coons_ask_numbers(std::int16_t* u, std::int16_t* v, std::int16_t* col_step, std::int16_t* row_step);

// Field checks of that dialog (field index 0..3): a whole number above 1
// (U, V) or above 0 (the steps), else its message as a box and 0.
int coons_check_gt1(plat::WindowHandle dialog, int index, std::int16_t* out);
int coons_check_gt0(plat::WindowHandle dialog, int index, std::int16_t* out);
// The first field that fails (its message shown, the focus put on it), -1 none.
int coons_check_all(plat::WindowHandle dialog, std::int16_t* values);

void curve_body_commands_set_handlers();
