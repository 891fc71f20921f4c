// The menu-command tables' slots: at most 32 tables, each with the mode mask
// by which its items are added and which window kinds carry. Slot 0 (mask 0,
// text 6001) comes with the panel item store; the n-th table after it gets
// mask 1 << (n - 1). The tables' items come with the menu-command code.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"

// The new table's mask; 0 while registration is closed; a 33rd table ends the
// program (fatal error 401).
std::uint32_t menucmd_add_table(std::int32_t name_id);
// The table with that mask; null when none.
MENUCMD_TABLE* menucmd_table_by_mask(std::uint32_t mask);
