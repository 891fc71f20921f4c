// The service panel: one sub-panel at a time and, below it, the prompt
// option list in a lower pane behind a six-pixel splitter the user drags.
#pragma once

#include <cstdint>

#include "frame/bars/bars_state.h"
#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

constexpr int SPLITTER_HEIGHT = 6;
// The rectangle a hidden window gets; callers treat a negative left as hidden.
constexpr plat::UiRect PANEL_HIDDEN_RECT{-1, -1, 0, 0};
// The panel's client rectangle divided into the item's upper area, the band
// and the lower pane. Without the lower pane, or in a client under 6 pixels,
// band and pane are hidden and the upper area is the whole client; a pane of
// height 0 is hidden while its band stays to be dragged open.
void panel_band_layout(const plat::UiRect& client, plat::UiRect* upper, plat::UiRect* band, plat::UiRect* pane);
// The band as a raised ridge: its first six rows, column by column, in face,
// highlight, face, face, shadow, shadow. Nothing for a band without width.
void panel_band_draw_grip(plat::Surface2D* surface, const plat::UiRect& band);
// The splitter's and the lower pane's rectangles in a client rectangle; the
// lower pane is empty (top == bottom) when hidden. 0 when both are hidden.
int servpanel_fit_rects(const plat::UiRect& client, plat::UiRect* splitter, plat::UiRect* lower);
// A splitter drag: the mouse at screen y with the parent's bottom at
// `bottom` and the grab offset.
void servpanel_drag_to(int bottom, int offset, int mouse_y);

constexpr int SERVPANEL_BLOCK_SIZE = 9;
int servpanel_block_write(std::uint8_t* out);
// A short block, or one with a negative size, is refused; values unchanged.
// The marker byte may hold anything.
int servpanel_block_read(const std::uint8_t* in, int length);

struct BFS;
// The panel's own block in the user settings stream: the marker 1 and the
// docked height and width, field by field. 0 at the first failed write (the
// stream has reported it) or the first short read (sizes kept).
int panel_sizes_save(BFS* stream);
int panel_sizes_load(BFS* stream);
