// The four bands around the MDI client (rows 0 top, 1 bottom, 2 left,
// 3 right of the store's dock table) and how their entries share them: rows
// filled in entry order, a row as thick as its thickest entry, a band as thick
// as its rows. The panel layout appends entries and asks for the thickness;
// the frame's layout places the bands and gets the MDI client's rectangle.
//
// Rectangles are the frame's client pixels unless a line says screen. Every
// operation answers 0 (or the entry count for "not found") when it cannot,
// and changes nothing then; a row never holds more than DOCK_ROW_MAX entries.
#pragma once

#include <cstdint>

#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

enum : int { DOCK_BAR_TOP = 0, DOCK_BAR_BOTTOM = 1, DOCK_BAR_LEFT = 2, DOCK_BAR_RIGHT = 3, DOCK_BAR_NONE = 4 };
// PANEL::style bit: the panel takes its band's whole length.
constexpr std::uint16_t PANEL_FULL_LENGTH = 0x0200;
// Passes of dockbars_layout before it gives up on thicknesses that keep changing.
constexpr int DOCKBARS_MAX_PASSES = 8;
// The drop strip along a band: inside a band with a thickness, else centred on the edge.
constexpr int DOCK_DROP_INSIDE = 11, DOCK_DROP_EMPTY = 22;

// The band row of 0..5; null without a store or for another number.
DOCK_ROW* band_row(int band);

// Inserts an entry at a position (count: at the end), moving later ones up;
// 0 when the row holds DOCK_ROW_MAX or the position is outside 0..count.
int band_row_insert(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position, std::int32_t dock, int length,
                    int thickness);
int band_row_append(DOCK_ROW* row, std::int32_t dock, int length, int thickness);
void band_row_remove(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position);
// The entry's position, or the count when it is not in the row.
int band_row_find(const DOCK_ROW* row, std::int32_t dock);
// The first entry whose rectangle (either of two), moved by the band's
// screen origin, holds the screen point; the count when none does.
int band_row_position(const DOCK_ROW* row, int x, int y);
// Lays out the entries along a band of `length` (band 0..3) and answers its
// thickness; every entry gets its place and rectangles.
int band_thickness(int band, DOCK_ROW_ENTRY* entries, int count, int length);
// Lays band 0..3 out again at its last length, keeping the thickness in its
// row; *changed set when it changed. 0 for no such band.
int band_update(int band, int* changed);
// The band whose rectangle or drop strip holds the screen point, in the order
// top, right, bottom, left; DOCK_BAR_NONE when none.
int band_at(int x, int y);

// The bands' windows, children of `parent` (the frame's client area; null:
// top-level windows); 0 when one cannot be made. The rows are cleared first.
int dockbars_create(plat::WindowHandle parent);
void dockbars_destroy();
// Places the bands around the client rectangle until no thickness changes
// (at most DOCKBARS_MAX_PASSES passes) and leaves in it the MDI client's
// rectangle; each band's screen origin is its rectangle moved by the
// parent's screen position.
void dockbars_layout(plat::UiRect* client);
// Hides a band with no area; moves the others to their rectangles and shows
// them, then has the docked panels moved into their entries.
void dockbars_show();
// The thickness of a band (0 for another number).
int dockbars_thickness(int band);
