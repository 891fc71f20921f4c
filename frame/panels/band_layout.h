// The band rows: how the panels of one band share it. Rows fill in entry
// order; an entry that does not fit the rest of its row (and is not the row's
// first) starts a new row; a row is as thick as its thickest entry and the
// band as thick as its rows together. Bands 1 (bottom) and 3 (right) stack
// their rows from their outer edge inward. Row 4 of the dock table holds the
// floating panels and is never laid out here.
//
// Operations on a full row (DOCK_ROW_MAX entries) refuse with 0; positions out
// of range are refused the same way.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"

// Inserts an entry at a position, moving the later ones up; 0 when full.
int band_row_insert(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position, std::int32_t dock, int length,
                    int thickness);
// band_row_insert at the end of row `band` of the dock table.
int band_row_append(int band, std::int32_t dock, int length, int thickness);
// Removes the entry at a position, moving the later ones down.
int band_row_remove(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position);
// The position of a dock entry in a row; the count when it is not there.
int band_row_find(const DOCK_ROW* row, std::int32_t dock);
// The position of the first entry whose rectangle (either of its two), moved
// by the band's origin, holds the screen point; the count when none does.
int band_row_position(const DOCK_ROW* row, int x, int y);
// Lays a band's entries out along `length` and answers the band's thickness.
int band_thickness(int band, DOCK_ROW_ENTRY* entries, int count, int length);
// The length rows of band 0..3 wrap at: its rectangle's width (top, bottom)
// or height (left, right).
int band_length(int band);
// Lays row `band` (0..3) out again; *changed set when its thickness changed.
void band_update(int band, int* changed);
// The band (0..3) whose rectangle or drop strip holds the screen point, in
// the docking band order; 4 when none.
int band_at(int x, int y);
