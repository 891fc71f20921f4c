// The service panel: one sub-panel at a time and, below it, the prompt
// option list in a lower pane behind a six-pixel splitter the user drags.
#pragma once

#include <cstdint>

#include "frame/bars/bars_state.h"
#include "frame/panels/panel_store.h"
#include "platform/ui/ui.h"

constexpr int SPLITTER_HEIGHT = 6;
// The splitter's and the lower pane's rectangles in a client rectangle; the
// lower pane is empty (top == bottom) when hidden. 0 when both are hidden.
int servpanel_fit_rects(const plat::UiRect& client, plat::UiRect* splitter, plat::UiRect* lower);
// A splitter drag: the mouse at screen y with the parent's bottom at
// `bottom` and the grab offset.
void servpanel_drag_to(int bottom, int offset, int mouse_y);

constexpr int SERVPANEL_BLOCK_SIZE = 9;
int servpanel_block_write(std::uint8_t* out);
// A short block, or one with a negative size, is refused; values unchanged.
int servpanel_block_read(const std::uint8_t* in, int length);
