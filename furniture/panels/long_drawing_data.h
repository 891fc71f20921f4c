// "drawlongs": working drawings of long elements are made outside the
// program. The user ticks the kinds to draw; every element of those kinds
// gets a record of 25 lines in "custom.prf" of the user folder, and the
// prototype library's "draw.mac" runs once a ticked kind with the kind and
// the metafile name "custom.wmf".
#pragma once

#include <cstdint>

#include "furniture/state/long_state.h"

struct ENT_HEADER;
struct ElemDesc;

constexpr int DRAW_LONGS_COMMAND = 7053;

// The kinds ticked (selected) and those present in the scene (available).
struct LONG_KIND_SELECTION {
  std::int32_t selected[LONG_KIND_COUNT] = {};
  std::int32_t available[LONG_KIND_COUNT] = {};
};

// The 25 lines of one element appended to the file (Windows-1251, CR LF).
// 0 and nothing written when the element or its material is not in the
// catalogue; a bent profile (kind 3) says that it is not drawn and writes
// its record with zero ends.
int WriteLongDrawingRecord(std::int32_t position, const ElemDesc& d, const char* path);

// The template "ITEM_SET": check boxes 431..440 as the selection, enabled as
// the availability, captioned by the kind names. 3 on OK with the selection
// read back, 0 otherwise.
int ItemSetDialog(LONG_KIND_SELECTION* selection);

// What runs "draw.mac" with its two arguments; the parametric engine's run
// unless a test records the calls. The run's result (3 done).
extern int (*long_drawing_macro_run)(const char* path, int count, const char* const* arguments);

// 3 done; 0 cancelled, or when the prototype library or its "draw.mac" is
// not found.
int DrawLongsCommand();
void long_drawing_data_install();
