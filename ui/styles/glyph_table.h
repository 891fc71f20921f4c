// The glyph table of a font ("FontPic" with the glyph procedure): every glyph
// of a font block of the drafting record's list 1 in a list of 16 columns,
// each cell showing the glyph above its code in three digits. OK takes the
// selected glyph's code. Main thread only; the dialog is modal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

// The codes the table lists: the font's shape index in order, less a first
// entry of code 0 (the font's own name). Empty for a block that is no font.
std::vector<int> glyph_table_codes(const std::uint8_t* font);

// The glyph of `code` drawn into the rectangle less 1 pixel, in the sample
// style, with lines of colour index 0. A font that says how far its glyphs
// reach above and below the baseline gives every glyph one scale. The number
// of segments drawn (0 for a glyph without strokes or no font).
int glyph_cell_paint(plat::Surface2D& surface, const plat::UiRect& rect, const std::uint8_t* font, int code);

// The table of a font block: 1 on OK with *code the selected glyph's code (0
// when none is selected), 0 when cancelled or the block holds no font. The
// caption is text 16243 followed by the font's file name.
int glyph_table_run(plat::WindowHandle owner, std::int32_t font, int* code);
// The same as one answer: the chosen code in the low 16 bits, 0 when none was
// chosen or the table was cancelled.
int glyph_table_pick(plat::WindowHandle owner, std::int32_t font);

// Makes the table the one the drafting codes and the font dialogs' glyph
// button open (draft_code_seams.glyph_pick).
void glyph_table_install();
