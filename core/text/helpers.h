// Small routines of dialogs, commands and file code: dialog item groups and
// numbers in dialog items, rectangles of doubles, text joining and cutting,
// rotating number buffers, hexadecimal, two checksums and pictures drawn into
// a rectangle. Dialogs and windows go through the UI backend.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

// Lists of item ids end with 0, lists of windows with a null window.
void dlg_set_default_font_items(plat::WindowHandle dialog, ...);
void dlg_set_font_items(plat::FontHandle font, plat::WindowHandle dialog, ...);
int dlg_enable_items(plat::WindowHandle dialog, int enable, ...);
void dlg_enable_windows(int enable, ...);
int dlg_show_items(plat::WindowHandle dialog, ...);
int dlg_hide_items(plat::WindowHandle dialog, ...);
void dlg_show_windows(int show, ...);
// The first item whose data equals value, or -1; nothing is selected.
int combo_find_by_data(plat::WindowHandle combo, std::intptr_t value);
// The tree item under the mouse cursor, made the selected one; null when none.
plat::TreeItemHandle tree_hit_at_cursor(plat::WindowHandle tree);

// Numbers in dialog items: written without blanks (doubles with 3 decimals,
// trailing zeros trimmed); read from at most 39 characters without blanks and
// non-breaking spaces, 0 for a text that is no number.
void dlg_set_item_double(plat::WindowHandle dialog, int id, double value);
double dlg_get_item_double(plat::WindowHandle dialog, int id);
void wnd_set_double(plat::WindowHandle window, double value);
double wnd_get_double(plat::WindowHandle window);
void dlg_set_item_int(plat::WindowHandle dialog, int id, int value);
int dlg_get_item_int(plat::WindowHandle dialog, int id);
int wnd_get_int(plat::WindowHandle window);

struct DBL_RECT {
  double x1, y1, x2, y2;
};
struct INT_RECT {
  std::int32_t left, top, right, bottom;
};
// A pair of 32-bit floats; a float extent is a minimum and a maximum corner,
// empty when the minimum is +1e35 and the maximum -1e35.
struct FLT_POINT {
  float x, y;
};
// Each coordinate of min lowered and of max raised to take in point.
void rect2f_extend_point(FLT_POINT* min, FLT_POINT* max, const FLT_POINT* point);
// min takes the smaller coordinates of other_min, max the larger of other_max.
void rect2f_extend_rect(FLT_POINT* min, FLT_POINT* max, const FLT_POINT* other_min, const FLT_POINT* other_max);
void dbl_rect_copy(DBL_RECT* dst, const DBL_RECT* src);
void dbl_rect_set(DBL_RECT* r, double x1, double y1, double x2, double y2);
void dbl_rect_clear(DBL_RECT* r);
void dbl_rect_offset(DBL_RECT* r, double dx, double dy);
void dbl_rect_inflate(DBL_RECT* r, double dx, double dy);
double dbl_rect_width(const DBL_RECT* r);
double dbl_rect_height(const DBL_RECT* r);
// The overlap and 1 (touching counts); 0 with out zeroed when they do not meet.
int dbl_rect_intersect(DBL_RECT* out, const DBL_RECT* a, const DBL_RECT* b);
// Each value times the scale, kept within -32767..32767.
void dbl_rect_to_int_scaled(INT_RECT* out, const DBL_RECT* r, double scale);
// The largest rectangle of width / height = aspect centred in r.
void rect_fit_aspect(INT_RECT* out, const INT_RECT* r, double aspect);
void rect_copy_offset(INT_RECT* out, const INT_RECT* r, int dx, int dy);
// Height in the high and width in the low 16 bits.
std::uint32_t gdi_text_extent(plat::Surface2D* surface, const char* text, int length);

// The texts after separator (or null) up to a null text, joined into dst.
char* text_concat(char* dst, const char* separator, ...);
constexpr int TEXT_QUOTE_INPLACE_SIZE = 520;
// Surrounds the text with double quotes in place; the buffer holds
// TEXT_QUOTE_INPLACE_SIZE. A text whose quoted form would not fit is left as it is: 0.
int text_quote_inplace(char* text);
// At most n characters; with the ellipsis and more than 6 kept, the last three are "...".
char* text_copy_limited(char* dst, const char* src, int n, int ellipsis);
char* text_dup(const char* text, int n);  // VMalloc; null for no text
char* text_join_dup(const char* first, const char* second, const char* separator, int cut);
// The list's first item with both its byte-1 marks, or null.
char* text_list_next(const char* list);
char* text_pad(char* buffer, int n, int align);
// Into one of five rotating buffers (slot 0..4, clamped).
const char* text_number_slot(double value, int slot, int decimals);
const char* text_int_slot(long value, int slot, int radix, int is_signed, int upper);
// folder + '/' + name, or the name alone when absolute; its length, or 0 with
// dst empty when it does not fit in capacity - 1.
int path_join(char* dst, int capacity, const char* folder, const char* name);
constexpr std::int32_t INT_LIST_END = 0x7FFFFFFF;
int int_in_list(int value, ...);
std::uint32_t bits_set_list(std::uint32_t word, ...);

void hex_pair(char* dst, std::uint8_t byte, int upper);
std::uint8_t hex_to_byte(const char* two);  // a non-digit counts as F
void bytes_to_hex(char* dst, const void* bytes, int n, int upper);
void hex_to_bytes(void* dst, int n, const char* text);
std::uint16_t xor_check16(const void* block, int length);
// Adler-32 continuing from seed; no data gives 1. Every byte given counts.
std::uint32_t adler32(std::uint32_t seed, const void* data, std::uint32_t length);

// A picture in memory: pixels 0x00BBGGRR, row by row, top first.
struct PICTURE {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
// A PNG file's bytes as a picture; false when they are no PNG.
bool picture_from_png(const void* bytes, std::size_t size, PICTURE* out);
// The same, its see-through pixels (alpha below half) in the colour key and
// its shown pixels moved off that colour, for drawing with key as transparent.
bool picture_from_png_keyed(const void* bytes, std::size_t size, std::uint32_t key, PICTURE* out);
// Draws a picture centred in rect, scaled down keeping its aspect when larger,
// rotated first by angle (0..360) when above 0.01, clipped to rect; with
// transparent, the top-left pixel's colour is left out. 1 drawn, 0 not.
int image_draw_fit(const PICTURE* image, plat::Surface2D* surface, const plat::UiRect* rect, int transparent,
                   double angle);
int image_draw_bitmap(const PICTURE* bitmap, plat::Surface2D* surface, const plat::UiRect* rect, int transparent,
                      double angle);
// A picture of the language library by id; 0 when it has none.
int image_draw_resource(int bitmap_id, plat::Surface2D* surface, const plat::UiRect* rect, int transparent,
                        double angle);
// The window's client area inset by 3 filled with the colour (-1: the program's
// default), then the picture file in the centred 4:3 rectangle inside it.
void wnd_draw_preview(plat::WindowHandle window, long color, const char* picture_file);
