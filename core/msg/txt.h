// Texts by id from the language library, and small interface routines built on them.
#pragma once

#include <cstdint>

#include "core/msg/lang_text.h"
#include "platform/ui/ui.h"

// A box whose text is the id's text (at most 127 characters) used as a printf
// format; the result at most 151 characters; caption = the program's title.
int msg_box_by_id(plat::WindowHandle owner, unsigned type, int id, ...);
// The same, the answer ignored: returns value.
int msg_box_by_id_ret(int value, plat::WindowHandle owner, unsigned type, int id, ...);
// Formats into 256 bytes, beeps with the type (warning sound for 0) and shows a
// box of that type owned by the main window, captioned with the interface record's caption.
void msg_box_printf(unsigned type, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// A profile string whose section, key and default are the texts of three ids. Always 1.
int ini_get_by_ids(int section_id, int key_id, int default_id, char* out, int out_size, const char* profile_path);

void cur_set_wait();
void cur_restore();

// The colour dialog with the program's 16 base colours as custom colours; -1 when cancelled.
long dlg_choose_color(plat::WindowHandle owner, long initial_rgb);

// A two-pixel bevelled frame: style 1 raised, 2 sunken, other etched.
void gdi_draw_frame_rect(plat::WindowHandle window, int left, int top, int right, int bottom, int style);
// The eight lines of that frame with their colours (out must hold 8).
void gdi_frame_rect_lines(int left, int top, int right, int bottom, int style, plat::UiLine out[8]);

// Replaces every occurrence of ch by NUL; the text's length before cutting.
int text_cut_at_char(char* text, char ch);
