// The command editpath: a Path of lines and arcs edited on a flat element
// list (corner fillets, vertices moved, breaks, inserted vertices, arcs made
// lines, the direction reversed) while a rubber band shows it; finishing
// replaces the path by one new path per piece in one undo step, anything
// else leaves the scene as it was.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

// The replacement of arcs by lines (0 two lines through the centre, 1 the
// chord), kept between runs.
extern std::int16_t editpath_arc_mode;

// 3 edits applied, 2 finished without edits, 0 failed or cancelled, else
// the code with which the user left a prompt; in every case but 3 the scene
// is unchanged.
int cmd_editpath();
// The arcs of the list replaced by lines, one picked at a time; 3 when the
// user finished with Enter, else the prompt's code.
int pathed_arcs_to_lines(int* modified, BARR* list);
// Every corner of the list filleted with one radius, asked at the first
// corner (the default and the answer in *radius); corners that cannot be
// filleted stay. 3 when the pass ran (12703 with the number made) or the
// user chose a keyword, 2 when the prompt was left empty, 0 otherwise
// (12663). *count is the list's new length.
constexpr int PATHED_PATH_CLOSED = 0x10;
int pathed_fillet_all(double* radius, int* modified, BARR* list, std::int32_t* count, int path_flags);
void editpath_set_handlers();
