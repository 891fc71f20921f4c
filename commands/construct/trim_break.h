// The commands trim and break: a picked line, arc or circle cut at its
// crossings with cutting edges, between two points or at one point, the
// pieces made like it; break-all splits a selection at its mutual crossings.
// All replacements of one command form one undo step.
#pragma once

#include <cstdint>

// The trim mode kept between commands: 17115 cuts the picked portion away,
// 17116 keeps only it.
extern std::int32_t trim_mode;

int cmd_trim();
int cmd_break();

void trim_break_set_handlers();
