// block (1010) turns picked objects into a named block definition stored
// relative to a base point in user coordinates and puts one Insert of it in
// their place; insert (1011) places Inserts of a definition at the points
// given, all in one undo step. 3 when done, else the code that ended a
// prompt (0 on a failure).
#pragma once

#include <cstddef>

#include "geom/kernel/vec.h"

int cmd_block();
int cmd_insert();

// The last block name (Windows-1251, at most 255 characters), "Блок_" at start.
extern char block_last_name[256];
// The name after last: its trailing digits read as a number n (0 when there
// are none) replaced by n + 1; when that would pass 255 characters the
// number's leading digits are dropped. out holds size bytes (256).
void block_name_next(const char* last, char* out, std::size_t size);


void block_commands_set_handlers();
