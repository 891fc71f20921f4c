/*
 * Turns a switch keyword into the address of its flag in the shared table, so a caller can read or
 * flip it in place: 17045 gives flags[11]. An unknown keyword gives null, which switch_on reads as
 * off.
 */
#include "core/settings/switches.h"

SWITCH_TABLE switch_table;

void switch_table_reset() { switch_table = SWITCH_TABLE{}; }

std::int32_t* switch_flag(std::int32_t keyword) {
  if (keyword >= SWITCH_FIRST_KEYWORD && keyword < SWITCH_FIRST_KEYWORD + SWITCH_TABLE_COUNT)
    return &switch_table.flags[keyword - SWITCH_FIRST_KEYWORD];
  if (keyword >= 17383 && keyword <= 17387) return &switch_table.inherit[keyword - 17383];
  if (keyword == 17477) return &switch_table.reregister;
  if (keyword == 17483) return &switch_table.keep_unused;
  return nullptr;
}

bool switch_on(std::int32_t keyword) {
  const std::int32_t* flag = switch_flag(keyword);
  return flag && *flag != 0;
}
