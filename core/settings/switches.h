// The program's on/off switches that the switch command word flips: fifteen
// flags named by the keywords 17034 to 17048 in that order, and seven more
// named by 17383 to 17387, 17477 and 17483. What each switch does belongs to
// the parts that read it. Not saved here; main thread only.
#pragma once

#include <cstdint>

constexpr int SWITCH_FIRST_KEYWORD = 17034;
constexpr int SWITCH_TABLE_COUNT = 15;
// "saveucs": a scene is saved in the coordinates of the current user frame.
constexpr int SWITCH_SAVE_UCS = 17045;
// "saveblocks": a whole-scene save keeps the block definitions nobody uses.
constexpr int SWITCH_SAVE_BLOCKS = 17047;

struct SWITCH_TABLE {
  std::int32_t flags[SWITCH_TABLE_COUNT] = {1, 1, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0};
  // 17383 to 17387: inherit colour, layer, line type, graphic coefficient, line thickness.
  std::int32_t inherit[5] = {0, 0, 0, 0, 0};
  std::int32_t reregister = 0;   // 17477
  std::int32_t keep_unused = 0;  // 17483
};
extern SWITCH_TABLE switch_table;
// Back to the values at start.
void switch_table_reset();

// The flag a switch keyword names, or null for a keyword that names none.
std::int32_t* switch_flag(std::int32_t keyword);
// Whether the switch a keyword names is on (0 for a keyword that names none).
bool switch_on(std::int32_t keyword);
