/*
 * Gathers small helpers over the platform layer: dialog items, numbers in windows, rectangles,
 * text buffers, hexadecimal, checksums and pictures. Dialog calls go through plat::ui(), which
 * turns an item id into a window and then acts on it. Pictures are decoded from PNG, turned if
 * asked, shrunk to fit and drawn. The text slots for numbers are the only state kept here between
 * calls; texts from text_dup and the functions built on it are new VMalloc blocks that pass to the
 * caller.
 */
#include "core/text/helpers.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "lang/lang_api.h"
#include "platform/text/numfmt.h"

namespace {

// Collects the ids of a 0-terminated list.
std::vector<int> id_list(std::va_list args) {
  std::vector<int> ids;
  // The closing 0 is required, for nothing else stops the loop. args is used up here, so the
  // caller may only va_end it afterwards.
  for (int id; (id = va_arg(args, int)) != 0;) ids.push_back(id);
  return ids;
}

std::vector<plat::WindowHandle> window_list(std::va_list args) {
  std::vector<plat::WindowHandle> windows;
  // Each argument must be a handle, the closing null included: a plain 0 is an int and must not
  // stand in its place.
  for (plat::WindowHandle w; (w = va_arg(args, plat::WindowHandle)) != nullptr;) windows.push_back(w);
  return windows;
}

// A number as the dialogs show it: no blanks.
std::string without_blanks(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != ' ') out += *p;
  return out;
}

// At most 39 characters of an item's text, blanks and non-breaking spaces removed.
std::string number_text(const std::string& text) {
  std::string out;
  // The cut comes before the filtering, so blanks that are removed still count toward the 39.
  for (char c : text.substr(0, 39))
    if (c != ' ' && static_cast<unsigned char>(c) != 160) out += c;
  return out;
}

// Rounds to 3 decimals, so a value read back with wnd_get_double can differ from the one that was
// set.
std::string double_text(double value) {
  char out[TEXT_NUMBER_SIZE];
  text_format_number_trim(value, 0, 3, 1, 0, out);
  return without_blanks(out);
}

// NaN is turned into 0 first: std::clamp would let it through, and converting it to an integer is
// undefined.
double clamp_scaled(double v) { return std::isnan(v) ? 0 : std::clamp(v, -32767.0, 32767.0); }

// Separate slots let several results be in use at once; a text lasts until its slot is written
// again. Slot numbers outside 0 to 4 are pulled to the nearest end.
char g_number_slots[5][30];
char g_int_slots[5][33];

int slot_index(int slot) { return std::clamp(slot, 0, 4); }

// Any other character counts as 15, so "G1" reads as F1 and no error is reported.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 15;
}

// The picture turned by angle degrees about its centre into a picture that holds it whole.
PICTURE rotated(const PICTURE& in, double angle) {
  const double r = angle * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
  // Less a hair, so that a quarter turn of 4 x 2 is 2 x 4, not 3 x 5.
  const int w = static_cast<int>(std::ceil(std::fabs(in.width * c) + std::fabs(in.height * s) - 1e-9));
  const int h = static_cast<int>(std::ceil(std::fabs(in.width * s) + std::fabs(in.height * c) - 1e-9));
  PICTURE out;
  out.width = std::max(w, 1);
  out.height = std::max(h, 1);
  // Output pixels that the turned picture does not reach keep the colour of its first pixel.
  const std::uint32_t fill = in.pixels.empty() ? 0 : in.pixels[0];
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, fill);
  const double cx = in.width / 2.0, cy = in.height / 2.0, ox = out.width / 2.0, oy = out.height / 2.0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
      // Goes from each output pixel back to its source, so the turn leaves no holes. For 4 x 2 at
      // 90 degrees, output (0, 0) has dx -0.5 and dy -1.5, giving sx = floor(0.5) = 0 and sy =
      // floor(1.5) = 1: the lower left corner moves to the top left, a clockwise turn.
      const int sx = static_cast<int>(std::floor(dx * c + dy * s + cx));
      const int sy = static_cast<int>(std::floor(-dx * s + dy * c + cy));
      if (sx >= 0 && sy >= 0 && sx < in.width && sy < in.height)
        out.pixels[static_cast<std::size_t>(y) * out.width + x] = in.pixels[static_cast<std::size_t>(sy) * in.width + sx];
    }
  return out;
}

}  // namespace

void dlg_set_default_font_items(plat::WindowHandle dialog, ...) {
  std::va_list args;
  va_start(args, dialog);
  const std::vector<int> ids = id_list(args);
  va_end(args);
  for (int id : ids) plat::ui().window_set_font(plat::ui().dialog_item(dialog, id), plat::ui().dialog_font());
}

void dlg_set_font_items(plat::FontHandle font, plat::WindowHandle dialog, ...) {
  std::va_list args;
  va_start(args, dialog);
  const std::vector<int> ids = id_list(args);
  va_end(args);
  for (int id : ids) plat::ui().window_set_font(plat::ui().dialog_item(dialog, id), font);
}

int dlg_enable_items(plat::WindowHandle dialog, int enable, ...) {
  std::va_list args;
  va_start(args, enable);
  const std::vector<int> ids = id_list(args);
  va_end(args);
  for (int id : ids) plat::ui().window_enable(plat::ui().dialog_item(dialog, id), enable != 0);
  return 0;
}

void dlg_enable_windows(int enable, ...) {
  std::va_list args;
  va_start(args, enable);
  const std::vector<plat::WindowHandle> windows = window_list(args);
  va_end(args);
  for (plat::WindowHandle w : windows) plat::ui().window_enable(w, enable != 0);
}

int dlg_show_items(plat::WindowHandle dialog, ...) {
  std::va_list args;
  va_start(args, dialog);
  const std::vector<int> ids = id_list(args);
  va_end(args);
  for (int id : ids) plat::ui().window_show(plat::ui().dialog_item(dialog, id), true);
  return 0;
}

int dlg_hide_items(plat::WindowHandle dialog, ...) {
  std::va_list args;
  va_start(args, dialog);
  const std::vector<int> ids = id_list(args);
  va_end(args);
  for (int id : ids) plat::ui().window_show(plat::ui().dialog_item(dialog, id), false);
  return 0;
}

void dlg_show_windows(int show, ...) {
  std::va_list args;
  va_start(args, show);
  const std::vector<plat::WindowHandle> windows = window_list(args);
  va_end(args);
  for (plat::WindowHandle w : windows) plat::ui().window_show(w, show != 0);
}

// The first match wins when several entries carry the value; -1 means that none does.
int combo_find_by_data(plat::WindowHandle combo, std::intptr_t value) {
  const int n = plat::ui().combo_count(combo);
  for (int i = 0; i < n; ++i)
    if (plat::ui().combo_data(combo, i) == value) return i;
  return -1;
}

// Over empty space null comes back and the selection is left alone.
plat::TreeItemHandle tree_hit_at_cursor(plat::WindowHandle tree) {
  plat::TreeItemHandle item = plat::ui().tree_item_at_cursor(tree);
  if (item) plat::ui().tree_select(tree, item);
  return item;
}

void wnd_set_double(plat::WindowHandle window, double value) {
  plat::ui().window_set_text(window, double_text(value).c_str());
}
double wnd_get_double(plat::WindowHandle window) {
  return plat::c_atof(number_text(plat::ui().window_text(window)).c_str());
}
// atoi stops at the first character that is no digit, so "12.7" gives 12, and an empty text gives
// 0.
int wnd_get_int(plat::WindowHandle window) { return std::atoi(number_text(plat::ui().window_text(window)).c_str()); }
void dlg_set_item_double(plat::WindowHandle dialog, int id, double value) {
  wnd_set_double(plat::ui().dialog_item(dialog, id), value);
}
double dlg_get_item_double(plat::WindowHandle dialog, int id) {
  return wnd_get_double(plat::ui().dialog_item(dialog, id));
}
void dlg_set_item_int(plat::WindowHandle dialog, int id, int value) {
  plat::ui().window_set_text(plat::ui().dialog_item(dialog, id), std::to_string(value).c_str());
}
int dlg_get_item_int(plat::WindowHandle dialog, int id) { return wnd_get_int(plat::ui().dialog_item(dialog, id)); }

void rect2f_extend_point(FLT_POINT* min, FLT_POINT* max, const FLT_POINT* point) {
  rect2f_extend_rect(min, max, point, point);
}

// min and max must hold start values, as they take part in the comparisons. A NaN coordinate in
// the other rectangle fails its comparison and changes nothing.
void rect2f_extend_rect(FLT_POINT* min, FLT_POINT* max, const FLT_POINT* other_min, const FLT_POINT* other_max) {
  if (other_min->x < min->x) min->x = other_min->x;
  if (other_min->y < min->y) min->y = other_min->y;
  if (other_max->x > max->x) max->x = other_max->x;
  if (other_max->y > max->y) max->y = other_max->y;
}

void dbl_rect_copy(DBL_RECT* dst, const DBL_RECT* src) { *dst = *src; }
void dbl_rect_set(DBL_RECT* r, double x1, double y1, double x2, double y2) { *r = {x1, y1, x2, y2}; }
void dbl_rect_clear(DBL_RECT* r) {
  if (r) *r = {0, 0, 0, 0};
}
void dbl_rect_offset(DBL_RECT* r, double dx, double dy) {
  r->x1 += dx;
  r->x2 += dx;
  r->y1 += dy;
  r->y2 += dy;
}
void dbl_rect_inflate(DBL_RECT* r, double dx, double dy) {
  r->x1 -= dx;
  r->y1 -= dy;
  r->x2 += dx;
  r->y2 += dy;
}
// The absolute value lets the corners come in either order.
double dbl_rect_width(const DBL_RECT* r) { return std::fabs(r->x2 - r->x1); }
double dbl_rect_height(const DBL_RECT* r) { return std::fabs(r->y2 - r->y1); }

int dbl_rect_intersect(DBL_RECT* out, const DBL_RECT* a, const DBL_RECT* b) {
  // Built apart from out, so out may be a or b. Edges that only touch count as meeting: x ranges 0
  // to 10 and 10 to 20 give width 0 and the result 1.
  const DBL_RECT r{std::max(a->x1, b->x1), std::max(a->y1, b->y1), std::min(a->x2, b->x2), std::min(a->y2, b->y2)};
  if (r.x1 > r.x2 || r.y1 > r.y2) {
    *out = {0, 0, 0, 0};
    return 0;
  }
  *out = r;
  return 1;
}

void dbl_rect_to_int_scaled(INT_RECT* out, const DBL_RECT* r, double scale) {
  // Every value is kept in range before it becomes an integer, not only the two
  // the screen bounds on each side: a huge value would not convert at all.
  out->left = static_cast<std::int32_t>(clamp_scaled(r->x1 * scale));
  out->top = static_cast<std::int32_t>(clamp_scaled(r->y1 * scale));
  out->right = static_cast<std::int32_t>(clamp_scaled(r->x2 * scale));
  out->bottom = static_cast<std::int32_t>(clamp_scaled(r->y2 * scale));
}

void rect_fit_aspect(INT_RECT* out, const INT_RECT* r, double aspect) {
  const int w = r->right - r->left, h = r->bottom - r->top;
  if (aspect <= 0 || w <= 0 || h <= 0) {
    *out = *r;
    return;
  }
  // Full width is tried first, and full height when that is too tall: 300 x 100 at aspect 1.5
  // would need height 200, so it becomes 150 x 100 with 75 free on each side.
  int fw = w, fh = static_cast<int>(w / aspect);
  if (fh > h) {
    fh = h;
    fw = static_cast<int>(h * aspect);
  }
  out->left = r->left + (w - fw) / 2;
  out->top = r->top + (h - fh) / 2;
  out->right = out->left + fw;
  out->bottom = out->top + fh;
}

void rect_copy_offset(INT_RECT* out, const INT_RECT* r, int dx, int dy) {
  *out = {r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
}

std::uint32_t gdi_text_extent(plat::Surface2D* surface, const char* text, int length) {
  int cx = 0, cy = 0;
  if (surface) surface->text_extent(text, length, &cx, &cy);
  // Height in the high 16 bits, width in the low 16: 50 wide and 13 high gives 0x000D0032. A null
  // surface gives 0.
  return (static_cast<std::uint32_t>(cy & 0xFFFF) << 16) | static_cast<std::uint32_t>(cx & 0xFFFF);
}

char* text_concat(char* dst, const char* separator, ...) {
  std::va_list args;
  va_start(args, separator);
  dst[0] = '\0';
  bool first = true;
  // The first null ends the list, so a null text in the middle drops those after it. dst must have
  // room for the whole result, and cannot be one of the texts because it is emptied first.
  for (const char* t; (t = va_arg(args, const char*)) != nullptr; first = false) {
    if (!first && separator) std::strcat(dst, separator);
    std::strcat(dst, t);
  }
  va_end(args);
  return dst;
}

int text_quote_inplace(char* text) {
  const std::size_t n = std::strlen(text);
  // The buffer is taken to hold TEXT_QUOTE_INPLACE_SIZE bytes, into which the text, two quotes and
  // the zero must fit. Otherwise the text stays as it was.
  if (n + 2 > TEXT_QUOTE_INPLACE_SIZE - 1) return 0;
  std::memmove(text + 1, text, n);
  text[0] = '"';
  text[n + 1] = '"';
  text[n + 2] = '\0';
  return 1;
}

char* text_copy_limited(char* dst, const char* src, int n, int ellipsis) {
  // dst needs n + 1 bytes, and one byte even when n is below 1, for the empty text.
  if (n < 1 || !src) {
    dst[0] = '\0';
    return dst;
  }
  const std::size_t len = std::strlen(src);
  if (len <= static_cast<std::size_t>(n)) {
    std::memcpy(dst, src, len + 1);
    return dst;
  }
  std::memcpy(dst, src, static_cast<std::size_t>(n));
  dst[n] = '\0';
  // The dots replace the last three characters, so the length stays n: "abcdefghij" with n = 8
  // gives "abcde...". With n of 6 or less the text is just cut.
  if (ellipsis && n > 6) std::memcpy(dst + n - 3, "...", 3);
  return dst;
}

// An n of 0 or less copies the whole text. The block comes from VMalloc and belongs to the caller;
// a null text gives null.
char* text_dup(const char* text, int n) {
  if (!text) return nullptr;
  std::size_t len = std::strlen(text);
  if (n > 0 && static_cast<std::size_t>(n) < len) len = static_cast<std::size_t>(n);
  auto* out = static_cast<char*>(VMalloc(static_cast<std::int32_t>(len + 1)));
  std::memcpy(out, text, len);
  out[len] = '\0';
  return out;
}

// The separator goes in even when one side is null or empty, and cut limits the whole: "ab", "cd"
// and "-" with cut 4 give "ab-c".
char* text_join_dup(const char* first, const char* second, const char* separator, int cut) {
  std::string joined = std::string(first ? first : "") + (separator ? separator : "") + (second ? second : "");
  if (cut > 0 && static_cast<std::size_t>(cut) < joined.size()) joined.resize(static_cast<std::size_t>(cut));
  return text_dup(joined.c_str(), 0);
}

// Byte 1 is the mark between items. In 1 a b 1 c d the scan stops at index 3 and the 4 bytes 1 a b
// 1 are copied, both marks included. Without a second mark the result is null.
char* text_list_next(const char* list) {
  if (!list || list[0] != 1) return nullptr;
  for (int i = 1; i < 65535 && list[i]; ++i)
    if (list[i] == 1) return text_dup(list, i + 1);
  return nullptr;
}

// buffer must hold n + 1 bytes. An align of 1 puts the blanks in front, any other value behind; a
// text of n or more characters stays uncut.
char* text_pad(char* buffer, int n, int align) {
  const int len = static_cast<int>(std::strlen(buffer));
  if (len >= n) return buffer;
  const int pad = n - len;
  if (align == 1) {
    std::memmove(buffer + pad, buffer, static_cast<std::size_t>(len) + 1);
    std::memset(buffer, ' ', static_cast<std::size_t>(pad));
  } else {
    std::memset(buffer + len, ' ', static_cast<std::size_t>(pad));
    buffer[n] = '\0';
  }
  return buffer;
}

const char* text_number_slot(double value, int slot, int decimals) {
  char out[TEXT_NUMBER_SIZE];
  text_format_number_trim(value, 0, decimals, 1, 0, out);
  char* dst = g_number_slots[slot_index(slot)];
  std::snprintf(dst, 30, "%s", without_blanks(out).c_str());
  return dst;
}

const char* text_int_slot(long value, int slot, int radix, int is_signed, int upper) {
  char* dst = g_int_slots[slot_index(slot)];
  if (radix < 2 || radix > 36) radix = 10;
  // Negating as unsigned also works for the smallest long, whose positive value does not fit in a
  // long. Unsigned output goes through 32 bits, so -1 in radix 16 becomes ffffffff.
  unsigned long magnitude = is_signed && value < 0 ? 0ul - static_cast<unsigned long>(value)
                                                   : static_cast<unsigned long>(is_signed ? value : static_cast<std::uint32_t>(value));
  char digits[70];
  int n = 0;
  // Digits come out lowest first and are written backwards below; testing at the end of the loop
  // gives 0 its one digit.
  do {
    const int d = static_cast<int>(magnitude % static_cast<unsigned long>(radix));
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
    magnitude /= static_cast<unsigned long>(radix);
  } while (magnitude && n < 32);
  int k = 0;
  if (is_signed && value < 0) dst[k++] = '-';
  while (n > 0 && k < 32) dst[k++] = digits[--n];
  dst[k] = '\0';
  return dst;
}

int path_join(char* dst, int capacity, const char* folder, const char* name) {
  std::string out;
  const std::string n = name ? name : "";
  // A name with a drive or a network prefix, like one starting with '/', replaces the folder
  // instead of following it.
  const bool absolute = n.size() > 2 && (n[1] == ':' || (n[0] == '\\' && n[1] == '\\'));
  if (!folder || !*folder || absolute || n[0] == '/') {
    out = n;
  } else {
    out = folder;
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out += n;
  }
  // capacity includes the zero: "a/b" and "c.txt" join to 9 characters and need 10. A result that
  // does not fit is dropped, not cut, and dst becomes empty.
  if (capacity < 1 || out.size() > static_cast<std::size_t>(capacity) - 1) {
    if (capacity > 0) dst[0] = '\0';
    return 0;
  }
  std::memcpy(dst, out.c_str(), out.size() + 1);
  return static_cast<int>(out.size());
}

int int_in_list(int value, ...) {
  std::va_list args;
  va_start(args, value);
  int found = 0;
  // INT_LIST_END closes the list, so that value itself can never be found.
  for (int v; (v = va_arg(args, int)) != INT_LIST_END;)
    if (v == value) found = 1;
  va_end(args);
  return found;
}

std::uint32_t bits_set_list(std::uint32_t word, ...) {
  std::va_list args;
  va_start(args, word);
  // A negative value ends the list, as 0 is a valid bit. Numbers wrap at 32, so 33 sets bit 1.
  for (int bit; (bit = va_arg(args, int)) >= 0;) word |= 1u << (bit % 32);
  va_end(args);
  return word;
}

void hex_pair(char* dst, std::uint8_t byte, int upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  dst[0] = digits[byte >> 4];
  dst[1] = digits[byte & 15];
}

std::uint8_t hex_to_byte(const char* two) {
  return static_cast<std::uint8_t>(hex_digit(two[0]) << 4 | hex_digit(two[1]));
}

void bytes_to_hex(char* dst, const void* bytes, int n, int upper) {
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  for (int i = 0; i < n; ++i) hex_pair(dst + 2 * i, b[i], upper);
  // dst needs 2 * n + 1 bytes; std::max puts the zero at dst[0] when n is negative.
  dst[2 * std::max(n, 0)] = '\0';
}

void hex_to_bytes(void* dst, int n, const char* text) {
  auto* b = static_cast<std::uint8_t*>(dst);
  // text must hold 2 * n characters, as its end is not looked for.
  for (int i = 0; i < n; ++i) b[i] = hex_to_byte(text + 2 * i);
}

std::uint16_t xor_check16(const void* block, int length) {
  const auto* b = static_cast<const std::uint8_t*>(block);
  std::uint16_t x = 0;
  // Pairs are read low byte first: 01 02 03 04 gives 0x0201 ^ 0x0403 = 0x0602. An odd last byte is
  // left out.
  for (int i = 0; i + 1 < length; i += 2) x ^= static_cast<std::uint16_t>(b[i] | b[i + 1] << 8);
  return x;
}

std::uint32_t adler32(std::uint32_t seed, const void* data, std::uint32_t length) {
  if (!data) return 1;
  constexpr std::uint32_t kMod = 65521, kBlock = 5552;
  std::uint32_t s1 = seed & 0xFFFF, s2 = seed >> 16;
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (length > 0) {
    // The sums are reduced once per block, and 5552 bytes is the longest run in which s2 cannot
    // overflow 32 bits. A result can seed the next piece; from the start seed 1, the single byte
    // 97 makes both sums 98, so 0x00620062.
    const std::uint32_t n = std::min(length, kBlock);
    for (std::uint32_t i = 0; i < n; ++i) {
      s1 += p[i];
      s2 += s1;
    }
    s1 %= kMod;
    s2 %= kMod;
    p += n;
    length -= n;
  }
  return s2 << 16 | s1;
}

namespace {

// Decodes a PNG; with a key (0 and above) the see-through pixels take it.
bool png_decode(const void* bytes, std::size_t size, long key, PICTURE* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(static_cast<std::size_t>(out->width) * out->height);
  const auto keyed = static_cast<std::uint32_t>(key) & 0xFFFFFF;
  for (std::size_t i = 0; i < out->pixels.size(); ++i) {
    std::uint32_t c = rgba[4 * i] | rgba[4 * i + 1] << 8 | static_cast<std::uint32_t>(rgba[4 * i + 2]) << 16;
    // An alpha below 128 counts as see-through. With key 0xFF00FF, a shown pixel of that very
    // colour becomes 0xFF00FE.
    if (key >= 0) {
      // A shown pixel of the key's colour would vanish: one step of red off it.
      if (rgba[4 * i + 3] < 128) c = keyed;
      else if (c == keyed) c ^= 1;
    }
    out->pixels[i] = c;
  }
  return true;
}

}  // namespace

bool picture_from_png(const void* bytes, std::size_t size, PICTURE* out) { return png_decode(bytes, size, -1, out); }

bool picture_from_png_keyed(const void* bytes, std::size_t size, std::uint32_t key, PICTURE* out) {
  return png_decode(bytes, size, static_cast<long>(key & 0xFFFFFF), out);
}

int image_draw_fit(const PICTURE* image, plat::Surface2D* surface, const plat::UiRect* rect, int transparent,
                   double angle) {
  if (!image || !surface || !rect || image->width <= 0 || image->height <= 0 || image->pixels.empty()) return 0;
  angle = std::clamp(angle, 0.0, 360.0);
  PICTURE turned;
  const PICTURE* pic = image;
  if (std::fabs(angle) > 0.01) {
    turned = rotated(*image, angle);
    pic = &turned;
  }
  const int rw = rect->right - rect->left, rh = rect->bottom - rect->top;
  if (rw <= 0 || rh <= 0) return 0;
  int w = pic->width, h = pic->height;
  if (w > rw || h > rh) {
    // Pictures are shrunk but not enlarged: 400 x 200 in 100 x 100 takes the smaller of 0.25 and
    // 0.5, becomes 100 x 50 and sits 25 below the top.
    const double scale = std::min(static_cast<double>(rw) / w, static_cast<double>(rh) / h);
    w = std::max(1, static_cast<int>(w * scale));
    h = std::max(1, static_cast<int>(h * scale));
  }
  const plat::UiRect dst{rect->left + (rw - w) / 2, rect->top + (rh - h) / 2, rect->left + (rw - w) / 2 + w,
                         rect->top + (rh - h) / 2 + h};
  surface->set_clip(rect);
  // With transparent set, the top left pixel of the picture as drawn, after any turn, gives the
  // see-through colour.
  surface->draw_image(pic->pixels.data(), pic->width, pic->height, dst,
                      transparent ? static_cast<long>(pic->pixels[0]) : -1);
  surface->set_clip(nullptr);
  return 1;
}

int image_draw_bitmap(const PICTURE* bitmap, plat::Surface2D* surface, const plat::UiRect* rect, int transparent,
                      double angle) {
  return image_draw_fit(bitmap, surface, rect, transparent, angle);
}

int image_draw_resource(int bitmap_id, plat::Surface2D* surface, const plat::UiRect* rect, int transparent,
                        double angle) {
  auto fn = reinterpret_cast<LangResourceFn>(txt_lang_symbol(LANG_RESOURCE));
  const void* data = nullptr;
  int length = 0;
  if (!fn || !fn(std::to_string(bitmap_id).c_str(), LANG_RES_BITMAP, &data, &length) || length <= 0) return 0;
  PICTURE picture;
  if (!picture_from_png(data, static_cast<std::size_t>(length), &picture)) return 0;
  return image_draw_fit(&picture, surface, rect, transparent, angle);
}

void wnd_draw_preview(plat::WindowHandle window, long color, const char* picture_file) {
  plat::Surface2D* surface = plat::ui().window_surface(window);
  if (!surface) return;
  const plat::UiRect area{3, 3, surface->width() - 3, surface->height() - 3};
  const std::uint32_t fill =
      color >= 0 ? static_cast<std::uint32_t>(color) : plat::ui().system_color(plat::COLOR_BTNFACE);
  surface->fill_rect(area, fill);
  // The background is painted by now, so without a file name or a drawing routine the window shows
  // the plain colour.
  if (!picture_file || !*picture_file || !app_seams.picture_file_draw) return;
  const INT_RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  INT_RECT fit;
  // In a 106 x 86 window inner is 98 x 78; width 98 asks for height 73, so the picture runs from
  // (4, 6) to (102, 79).
  rect_fit_aspect(&fit, &inner, 1.3333333333333333);
  const plat::UiRect target{fit.left, fit.top, fit.right, fit.bottom};
  app_seams.picture_file_draw(surface, picture_file, &target);
}
