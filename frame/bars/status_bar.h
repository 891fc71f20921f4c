// The status bar: a general text cell and a row of item cells whose contents
// the current window kind's status items draw. The geometry and the texts are
// toolkit-free; the window that shows them hands its surface in.
#pragma once

#include <cstdint>

#include "frame/bars/bars_state.h"
#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

// Tooltip tools 1..19, one per item cell: no more item cells are laid out.
constexpr int STATUS_ITEM_CELLS_MAX = STATUS_CELLS_MAX - 1;

// The current window kind (whose status items and sub-panel menu show): the
// panels' current kind, else the kind of the current menu-command mode; 0 when none.
std::int32_t status_current_kind();
// Lays the cells out in a client rectangle for items of those widths (at most
// STATUS_ITEM_CELLS_MAX of them are laid out); the cell count.
int status_layout_widths(const plat::UiRect& client, const int* widths, int count, plat::UiRect* cells);
// The current kind's items into bars_state.status_bar.
void status_layout(const plat::UiRect& client);
// The item cell under a point (its number from 1 in *number and its item), 0 none.
int status_cell_at_point(int x, int y, int* number, std::int32_t* item);
// The item of number n (from 1) of the current layout; 0 none.
int status_item_by_number(int number, std::int32_t* item);
// The tooltip of item cell n (from 1): the item's tip text when the status
// panel shows tips, else empty; its length.
int status_tip_text(int number, char* buffer, int size);
// The cell 0 rectangle; 0 when there is no status bar.
int status_bar_rect(plat::UiRect* out);
// A text in one line, vertically centred, in a cell on the face colour; its
// length, 0 when the cell or the bar does not exist.
int status_text_draw(plat::Surface2D* surface, int cell, const char* text, std::uint32_t colour);
int status_rect_text_draw(plat::Surface2D* surface, const plat::UiRect& rect, const char* text, std::uint32_t colour,
                          bool centred);
// A text in cell 0 of the shown status bar (menu hover texts).
void status_show_text(const char* text);
// Every item's draw callback (forced: whatever they showed before).
void status_draw_items(plat::Surface2D* surface, int force);
// "12,3 с" below two minutes, then "m:ss" and "h:mm:ss"; negative counts as 0.
int duration_format(long milliseconds, char* buffer, int size);
// A command's duration for cell 1; shown when the current kind is the scene kind.
void status_show_duration(long milliseconds, long colour);
// A text in cell 1 in a colour (the colour chooser's sample of the colour
// under the mouse) until the next duration or until the cell is emptied;
// null or "" takes it away.
void status_show_sample(const char* text, std::uint32_t colour);
// Cell 1's sample text ("" for none) and its colour.
const char* status_sample_text(std::uint32_t* colour);
// Empties a cell: 0 its text, 1 the duration (a command runs: the next
// prompt shows how long it took); other cells draw their items again.
void status_clear_cell(int cell);

// The scene kind's items: duration, colour and line type, the two scales,
// line weight, layer.
int status_item_duration(std::int32_t item, void* device, const plat::UiRect* cell, int force);
int status_item_colour(std::int32_t item, void* device, const plat::UiRect* cell, int force);
int status_item_scale2(std::int32_t item, void* device, const plat::UiRect* cell, int force);
int status_item_scale1(std::int32_t item, void* device, const plat::UiRect* cell, int force);
int status_item_weight(std::int32_t item, void* device, const plat::UiRect* cell, int force);
int status_item_layer(std::int32_t item, void* device, const plat::UiRect* cell, int force);
// The text editor kind's panes: line and column, insert or overwrite.
int status_item_editor_place(std::int32_t item, void* device, const plat::UiRect* cell, int force);
int status_item_editor_mode(std::int32_t item, void* device, const plat::UiRect* cell, int force);
// The shown bar's item cells drawn again (an item's value changed).
void status_items_redraw();
// Forgets what the items last showed (a new bar).
void status_reset();
