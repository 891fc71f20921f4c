// The rebuild command over a selection and its modes.
#pragma once

#include <cstdint>

#include "furniture/tobj/tobj_state.h"

struct ENT_HEADER;

struct TOBJ_REBUILD_SEAMS {
  // The module's whole-scene variant of mode 4 over the selection; empty: 3.
  int (*refresh_selection)() = nullptr;
};
extern TOBJ_REBUILD_SEAMS tobj_rebuild_seams;

// The rebuild command's mode: tobj_rebuild_mode (tobj_state.h).
using TObjPickFilter = ENT_HEADER* (*)(ENT_HEADER*);
using TObjAfterEach = void (*)(ENT_HEADER*);
// The selection result, or mode 4's.
int TObjRebuildCommand(TObjPickFilter pick_filter, std::int32_t undo_id, TObjAfterEach after_each);

// The command's option list for the mode in force (17431 and 17432 disabled
// without a "CatID" template); ends with 32767.
void tobj_rebuild_options(std::int32_t out[6]);
// Rebuilds the listed objects in the mode (the command's work after the
// selection): each replaced one is swapped in its slot of the list; all
// replacements form one undo step undo_id. The number replaced.
int tobj_rebuild_list(ENT_HEADER** objects, int count, int mode, std::int32_t undo_id, TObjAfterEach after_each);
