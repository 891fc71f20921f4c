/*
 * Keeps bitmap fonts in the table of draw_ops_state and draws text with them through a caller's
 * plot function. font_add_bitmap appends a font and font_get finds it by a number starting at 1.
 * raster_text draws one string in one font; raster_text_lines splits a text and passes it to
 * raster_text_block, which handles font switches and tab stops. Both drawing routines measure
 * first, let raster_fill_rect paint and perhaps move the box, and only then place glyphs from the
 * box they get back.
 */
#include <algorithm>
#include <cstring>

#include <cstdlib>
#include <new>

#include "render/ops/draw_ops.h"
#include "render/raster/raster.h"
#include "render/raster/raster_step.h"

using namespace raster_detail;

namespace {

// Empty until a text box has been drawn. It is set after the box and before the glyphs, so it
// holds the moved position even if a glyph is then refused.
RECT16 last_text_box{0, 0, -1, -1};

constexpr int kMaxTabs = 5;
constexpr int kMaxTextLines = 100;

// The unsigned step keeps characters from 128 up from turning negative. 'A', 65, gives 33; control
// characters share entry 0 with the space.
int glyph_of(char c) {
  const int code = static_cast<unsigned char>(c);
  return code < 32 ? 0 : code - 32;
}

// Callers test this first, because they later use the result of font_get without a null check.
bool font_usable(int number) {
  const RASTER_FONT* f = font_get(number);
  return f && f->columns && f->height > 0;
}

// The anchor's offsets into a box of w x h for align 0..8 (others: left top).
void anchor_offsets(int align, int w, int h, int* ax, int* ay) {
  // Column and row come from align as in a 3 x 3 grid: 5 is column 2, row 1, so the anchor is the
  // right edge at half height.
  if (align < 0 || align > 8) align = 0;
  const int col = align % 3, row = align / 3;
  *ax = col == 0 ? 0 : col == 1 ? w / 2 : w;
  *ay = row == 0 ? 0 : row == 1 ? h / 2 : h;
}

// Plots one glyph's ink with its top left at (x, y); a column is drawn only when
// its top pixel is inside the clip (column_top_rule), else each pixel is tested.
int draw_glyph(const RASTER_FONT& f, int g, int x, int y, int rows, const RECT16* clip, bool column_top_rule,
               int colour, RASTER_PLOT plot) {
  if (colour == RASTER_NONE) return 1;
  const std::uint32_t* col = f.columns + f.offsets[g];
  for (int c = 0; c < f.widths[g]; ++c, ++x) {
    // Bit r of a column is the pixel r rows below the top.
    const std::uint32_t bits = col[c];
    if (!bits) continue;
    if (column_top_rule && clip && !in_clip(*clip, x, y)) continue;
    for (int r = 0; r < rows; ++r)
      if (bits >> r & 1u) {
        // Tested under either rule, so a column kept for its top pixel is still cut at the clip's
        // lower edge.
        if (clip && !in_clip(*clip, x, y + r)) continue;
        if (!plot(x, y + r, colour)) return 0;
      }
  }
  return 1;
}

RECT16 text_rect16(int l, int t, int r, int b) {
  return {static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
          static_cast<std::int16_t>(b)};
}

// The fonts of a block and where the walk through its text stands.
struct BlockFonts {
  const int* fonts;
  const std::uint8_t* colours;
  int count;
  int font;    // the current font number
  int colour;  // and its colour
  int tallest;
};

// Bytes 1 to count choose a font: byte 2 selects fonts[1]. With nine or more fonts, byte 9 is
// therefore a switch and the text can hold no TAB.
bool is_switch(const BlockFonts& b, unsigned char c) { return c >= 1 && c <= b.count; }
bool is_tab(const BlockFonts& b, unsigned char c) { return c == 9 && 9 > b.count; }

void switch_font(BlockFonts& b, int to) {
  b.font = b.fonts[to];
  b.colour = b.colours ? b.colours[to] : RASTER_NONE;
  // Only grows, so it ends as the height of the tallest font reached so far. The font must exist,
  // which raster_text_block checks beforehand.
  b.tallest = std::max(b.tallest, font_get(b.font)->height);
}

// The width of a line, TABs jumping to stops[0..known) (later ones stay put);
// the x before the line's TAB number want_tab raises *tab_at.
int measure_line(BlockFonts& b, const char* s, int n, const int* stops, int known, int want_tab, int* tab_at) {
  // The font in b is left where the line ends, so the next line measured with the same b continues
  // in it.
  int x = 0, tab = 0;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (is_switch(b, c)) {
      switch_font(b, c - 1);
    } else if (is_tab(b, c)) {
      if (tab == want_tab && tab_at) *tab_at = std::max(*tab_at, x);
      // Takes the larger value, so a TAB whose stop is already passed does not move the text back.
      if (tab < known) x = std::max(x, stops[tab]);
      ++tab;
    } else {
      x += font_get(b.font)->widths[glyph_of(static_cast<char>(c))];
    }
  }
  return x;
}

}  // namespace

int font_count() {
  // Counts used records from the start up to the first unused one, so font numbers depend on the
  // table being filled without holes.
  if (!draw_ops_state.font_table) return 0;
  int n = 0;
  while (n < FONT_TABLE_SIZE && draw_ops_state.font_table[n].used) ++n;
  return n;
}

const RASTER_FONT* font_get(int number) {
  if (number < 1 || number > font_count()) return nullptr;
  return static_cast<const RASTER_FONT*>(draw_ops_state.font_table[number - 1].buffer);
}

// widths holds 224 entries for the characters 32 to 255, and columns one word for each unit of
// width, glyph after glyph. A negative width counts as 0. Returns the font's number, or 0 when it
// cannot be added.
int font_add_bitmap(int height, const int* widths, const std::uint32_t* columns) {
  const int n = font_count();
  if (!draw_ops_state.font_table || n >= FONT_TABLE_SIZE || n >= RASTER_FONT_MAX || height < 1 ||
      height > RASTER_GLYPH_ROWS)
    return 0;
  int total = 0;
  for (int i = 0; i < 224; ++i) total += std::max(0, widths[i]);
  // One block the table's record owns and frees: the font, then its columns.
  void* block = std::calloc(1, sizeof(RASTER_FONT) + sizeof(std::uint32_t) * static_cast<std::size_t>(total));
  if (!block) return 0;
  RASTER_FONT& f = *new (block) RASTER_FONT{};
  f.columns = reinterpret_cast<std::uint32_t*>(static_cast<char*>(block) + sizeof(RASTER_FONT));
  RASTER_FONT_RECORD& record = draw_ops_state.font_table[n];
  for (int i = 0, at = 0; i < 224; ++i) {
    f.widths[i] = std::max(0, widths[i]);
    f.offsets[i] = at;
    at += f.widths[i];
    record.widths[i] = static_cast<std::int16_t>(f.widths[i]);
  }
  f.height = height;
  f.column_count = total;
  // Shifting a 32-bit value by 32 is undefined, so the full height has its own case. Height 12
  // gives the mask 0xFFF and clears ink below the cell.
  const std::uint32_t mask = height == 32 ? ~0u : (1u << height) - 1;
  for (int i = 0; i < total; ++i) f.columns[i] = columns[i] & mask;
  record.buffer = block;
  // Set once the font is complete, because font_count starts to include the record from here.
  record.used = 1;
  return n + 1;
}

int raster_text(int font, int x, int y, int align, int margin, const RECT16* clip, const char* text,
                int text_colour, int fill_colour, int frame_colour, RASTER_PLOT plot) {
  if (!font_usable(font) || !text || !plot) return 0;
  const RASTER_FONT& f = *font_get(font);
  const int n = static_cast<int>(std::strlen(text));
  int w = 0;
  for (int i = 0; i < n; ++i) w += f.widths[glyph_of(text[i])];
  const int h = f.height;
  // Values above 9 mean the same anchors with the box kept inside the clip: 14 is anchor 4,
  // centred, with keep set.
  const int keep = align > 9;
  if (keep) align -= 10;
  int ax, ay;
  anchor_offsets(align, w, h, &ax, &ay);
  margin = std::max(margin, 0);
  // The anchor refers to the text without its margin, and the right and bottom edges are
  // inclusive: at x = 100, left aligned, w = 20 and margin 2 give 98..122.
  RECT16 box = text_rect16(x - ax - margin, y - ay - margin, x - ax + w + margin, y - ay + h + margin);
  if (!raster_fill_rect(&box, clip, keep, fill_colour, frame_colour, plot)) return 0;
  last_text_box = box;
  // Starts from the box and not from x, since raster_fill_rect may have moved it.
  int gx = box.left + margin;
  const int gy = box.top + margin;
  for (int i = 0; i < n; ++i) {
    const int g = glyph_of(text[i]);
    if (!draw_glyph(f, g, gx, gy, h, clip, false, text_colour, plot)) return 0;
    gx += f.widths[g];
  }
  return 1;
}

int raster_text_block(int x, int y, int align, int margin, const RECT16* clip, const int* fonts,
                      const std::uint8_t* font_colours, int font_count_, const char* const* lines,
                      const int* lengths, int line_count, int fill_colour, int frame_colour, RASTER_PLOT plot) {
  if (font_count_ < 1 || !fonts || line_count < 1 || !lines || !plot) return 0;
  for (int i = 0; i < font_count_; ++i)
    if (!font_usable(fonts[i])) return 0;
  // Font switches carry over from line to line, so each pass over the text has to begin again with
  // the first font.
  const auto fresh = [&] {
    BlockFonts b{fonts, font_colours, font_count_, 0, 0, 0};
    switch_font(b, 0);
    return b;
  };
  // Tab stop k: the widest x before the k-th TAB of any line, earlier TABs at their stops.
  int stops[kMaxTabs] = {};
  int known = 0;
  // Stops are found one per pass, because where a later TAB falls depends on the stops before it.
  // If the widest text before the first TAB is 8 pixels in one line and 24 in another, stop 0 is
  // 24. A pass that finds no such TAB ends the search.
  for (; known < kMaxTabs; ++known) {
    int at = -1;
    BlockFonts b = fresh();
    for (int l = 0; l < line_count; ++l) measure_line(b, lines[l], lengths[l], stops, known, known, &at);
    if (at < 0) break;
    stops[known] = at;
  }
  int W = 0, H = 0;
  BlockFonts b = fresh();
  for (int l = 0; l < line_count; ++l) {
    W = std::max(W, measure_line(b, lines[l], lengths[l], stops, known, -1, nullptr));
    H += b.tallest;
  }
  const int pitch = b.tallest;
  margin = std::max(margin, 0);
  const int B = W + 2 * margin, D = H + 2 * margin;
  const int keep = align > 9;
  if (keep) align -= 10;
  int ax, ay;
  // Here the anchor refers to the whole box, margin included, unlike in raster_text.
  anchor_offsets(align, B, D, &ax, &ay);
  // The edges are inclusive, so subtracting 1 makes the box exactly B by D pixels.
  RECT16 box = text_rect16(x - ax, y - ay, x - ax + B - 1, y - ay + D - 1);
  if (!raster_fill_rect(&box, clip, keep, fill_colour, frame_colour, plot)) return 0;
  last_text_box = box;
  b = fresh();
  const int left = box.left + margin;
  for (int l = 0; l < line_count; ++l) {
    const int top = box.top + margin + l * pitch;
    int gx = left, tab = 0;
    for (int i = 0; i < lengths[l]; ++i) {
      const unsigned char c = static_cast<unsigned char>(lines[l][i]);
      if (is_switch(b, c)) {
        switch_font(b, c - 1);
      } else if (is_tab(b, c)) {
        // Follows the same rule as measure_line, so the drawn line keeps to the width that was
        // measured. TABs without a stop do not move the text.
        if (tab < known) gx = std::max(gx, left + stops[tab]);
        ++tab;
      } else {
        const RASTER_FONT& f = *font_get(b.font);
        const int g = glyph_of(static_cast<char>(c));
        // Uses the column-top rule, so a glyph column that starts above the clip is left out
        // whole, while raster_text would draw its lower part.
        if (!draw_glyph(f, g, gx, top, f.height, clip, true, b.colour, plot)) return 0;
        gx += f.widths[g];
      }
    }
  }
  return 1;
}

int raster_text_lines(int x, int y, int align, int margin, const RECT16* clip, const int* fonts,
                      const std::uint8_t* font_colours, int font_count_, const char* text, int fill_colour,
                      int frame_colour, RASTER_PLOT plot) {
  if (!text) return 0;
  // An empty text counts as drawn: no box is painted and the last text box stays as it was.
  if (!*text) return 1;
  const char* starts[kMaxTextLines];
  int lengths[kMaxTextLines];
  const int n = text_split_lines(text, static_cast<int>(std::strlen(text)), starts, lengths, kMaxTextLines);
  return raster_text_block(x, y, align, margin, clip, fonts, font_colours, font_count_, starts, lengths, n,
                           fill_colour, frame_colour, plot);
}

// The starts point into text and the lines are not zero-terminated, so text must outlive them and
// the lengths must be used. At least one line is returned for a non-null text, even an empty one.
int text_split_lines(const char* text, int length, const char** starts, int* lengths, int max) {
  if (!text || max < 1) return 0;
  int lines = 0, begin = 0, i = 0;
  for (; i < length && text[i]; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    starts[lines] = text + begin;
    lengths[lines] = i - begin;
    // Stops when the arrays are full; the rest of the text is dropped and the final store below
    // stays in range.
    if (++lines == max) return lines;
    // A CR and an LF side by side, in either order, make one break, while two equal characters
    // make two: "a\r\n\nb" gives "a", an empty line and "b".
    const char other = c == '\r' ? '\n' : '\r';
    if (i + 1 < length && text[i + 1] == other) ++i;
    begin = i + 1;
  }
  // The text after the last break is a line of its own, empty if the text ends with a break.
  starts[lines] = text + begin;
  lengths[lines] = i - begin;
  return lines + 1;
}

RECT16 raster_last_text_box() { return last_text_box; }
