// The dimension command words: ldim (171) and adim (172) place linear and
// angular dimensions, new, continued from or stacked on the last one (an
// angle between two lines, two point pairs, or a vertex and a point on each
// leg); ddim (173) and rdim (174)
// place diameter and radius dimensions of a picked circle or arc, or of a
// centre and a point on the circle. Each dimension follows the cursor while
// its position is asked, and each one made is one undo step of the command's
// number, stored into the running macro's output variable.
#pragma once

#include <cstdint>

struct ENT_HEADER;

// Results: 3 when a dimension was made, 2 when the user ended before one,
// else 0 (a missing style, a break, a failure).
int cmd_ldim();
int cmd_adim();
int cmd_ddim();
int cmd_rdim();
// The handler of both radial words: 174 radius, any other number diameter.
int cmd_ddim_rdim(std::int32_t number);

// The newest dimension of that kind in the scene; null when there is none.
ENT_HEADER* dim_last_of_kind(int kind);
// The object's top-level owner when it is a dimension of the kind of the
// dimension settings' filter; else null.
ENT_HEADER* dim_pick_filter(ENT_HEADER* picked);

void dim_commands_set_handlers();

