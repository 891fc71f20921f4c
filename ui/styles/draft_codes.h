// The codes a drafting text uses for a special symbol or a font's glyph, and
// the two routines that pick one by picture and put its code into the
// clipboard for typing into a text. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

// Symbol i of the drafting record's list 3: "%%d", "%%p", "%%c" for 0, 1, 2,
// "%%s" and i in three digits from 3 to 999; empty for any other.
std::string draft_symbol_code(int index);
// A glyph's code: "%%" and the code in three digits for 1..999; empty else.
std::string draft_glyph_code(int code);

// The pickers these routines call. Empty: as if cancelled.
struct DRAFT_CODE_SEAMS {
  // The drafting items' picture picker (list kind 2..5) from `current`: 1
  // with the entry chosen. Filled by the drafting pictures.
  int (*item_pick)(plat::WindowHandle owner, int kind, int current, int* chosen) = nullptr;
  // A font's glyph table: 1 with the glyph's code. Filled by the glyph table.
  int (*glyph_pick)(plat::WindowHandle owner, std::int32_t font, int* code) = nullptr;
};
extern DRAFT_CODE_SEAMS draft_code_seams;

// A symbol picked from *index on: its code into the clipboard (emptied
// first) and into out (size bytes); *index the symbol chosen. 1, or 0 when
// cancelled or the index has no code (out empty).
int font_style_copy_clipboard_dpc(plat::WindowHandle owner, int* index, char* out, int size);
// The same for a glyph of the font block; *code the glyph's code.
int font_style_copy_clipboard(plat::WindowHandle owner, std::int32_t font, int* code, char* out, int size);
