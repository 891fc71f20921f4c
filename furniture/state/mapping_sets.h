// The module's material mapping settings: one keyed parameter set for each of
// its element mappers (worktops 1004, profiles 1006, cornices 1007, plinths
// 1008, surfaces 1009), which the database menu's "mapping" hands to the
// material organiser. They live as long as the process.
#pragma once

struct MAPSET;

constexpr int FURN_MAPPING_SET_COUNT = 5;

// The sets in that order, each made for its mapper at the first call (so the
// mappers are registered by then).
MAPSET* furn_mapping_sets();
