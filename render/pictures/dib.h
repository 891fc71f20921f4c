// Packed device-independent bitmaps: one tracked block (core/alloc) holding
// the 40-byte information header, the colour table and the pixel bits, as in
// the Windows bitmap format. Readers turn the old 12-byte core header into the
// 40-byte form; every reader is bounded by the bytes of its file or stream
// and answers null (reporting nothing) on a short read, a header size other
// than 12 or 40, or a colour table, bits offset or image that points outside
// the file. Callers free blocks with VFree.
//
// Not frame/helpers/dib8.h: its dib_create makes the 8-bit off-screen bitmap
// of a window; this one makes a packed bitmap of a bit count and a size.
#pragma once

#include <cstdint>

struct BFS;
struct PICTURE;
namespace plat {
class Surface2D;
}

// The information header at the start of the block, in host order.
struct DIB {
  std::uint32_t biSize;
  std::int32_t biWidth;
  std::int32_t biHeight;  // negative: rows from the top
  std::uint16_t biPlanes;
  std::uint16_t biBitCount;
  std::uint32_t biCompression;
  std::uint32_t biSizeImage;
  std::int32_t biXPelsPerMeter;
  std::int32_t biYPelsPerMeter;
  std::uint32_t biClrUsed;
  std::uint32_t biClrImportant;
};
static_assert(sizeof(DIB) == 40);

enum : std::uint32_t { DIB_BI_RGB = 0, DIB_BI_RLE8 = 1, DIB_BI_RLE4 = 2, DIB_BI_BITFIELDS = 3 };
// Usage: colour table of colours, or of 16-bit indices into a palette.
enum : int { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
// Raster operations dib_draw knows; any other draws as a copy.
enum : std::uint32_t {
  DIB_SRCCOPY = 0x00CC0020,
  DIB_SRCPAINT = 0x00EE0086,
  DIB_SRCAND = 0x008800C6,
  DIB_SRCINVERT = 0x00660046,
  DIB_NOTSRCCOPY = 0x00330008
};

// biClrUsed, or 2^biBitCount for up to 8 bits when it is 0, else 0.
int dib_colour_count(const DIB* dib);
// The colour count times 4, and 12 bytes of masks with DIB_BI_BITFIELDS.
int dib_colour_table_size(const DIB* dib);
// The bits: the header and the colour table past the start.
std::uint8_t* dib_bits(DIB* dib);
const std::uint8_t* dib_bits(const DIB* dib);
// The colour table as bytes (blue, green, red, 0) per entry.
std::uint8_t* dib_colour_table(DIB* dib);

// At the stream's (or handle's) position: an optional 14-byte file header,
// the information header and the colour table; the position is left at the
// bits (the file header's bits offset when it has one).
DIB* dib_read_header_stream(BFS* stream);
DIB* dib_read_header_handle(int handle);
// The same and the image bytes: the stream form fails on a short image, the
// handle form keeps what comes (the rest zero).
DIB* dib_read_file(BFS* stream);
DIB* dib_read_handle(int handle);
// The file at path, or when it cannot be opened the language library's
// bitmap of that name (made a 24-bit bitmap); null when neither.
DIB* dib_load(const char* path);
// A BMP file with its 14-byte header, always overwriting; 0 when it cannot
// be written.
int dib_write_file(const DIB* dib, const char* path);
// An empty bitmap with room for 256 colours, its colour table the 16 standard
// colours repeated; null for a bit count other than 1, 4, 8, 16, 24 or 32 or
// a side that is not positive or above 32767.
DIB* dib_create(int bits, int width, int height);

// A logical palette: colours 0x00BBGGRR.
struct DIB_PALETTE {
  int count = 0;
  std::uint32_t colours[256] = {};
};
// One entry per colour table entry; a bitmap without a colour table (or of
// three bit-field masks) gets the halftone palette (the 16 standard colours
// and a 6 x 6 x 6 cube of the rest).
void dib_make_palette(const DIB* dib, DIB_PALETTE* out);
// Mode 1: the colour table receives the indices 0, 1, 2, ... (16 bits each,
// for DIB_PAL_COLORS); else the palette's first colours (null: the 16
// standard ones). 1 always.
int dib_fill_colour_table(DIB* dib, const DIB_PALETTE* palette, int mode);
// The bitmap's pixels, top row first; usage DIB_PAL_COLORS looks its colour
// table's indices up in palette (null: the standard colours). False when the
// bitmap cannot be decoded.
bool dib_create_bitmap(const DIB* dib, const DIB_PALETTE* palette, int usage, PICTURE* out);
// Source rectangle (from the bitmap's lower-left corner as the bitmap format
// counts; -1 sizes: all of it) stretched into (x, y, width, height) (-1 sizes:
// the source's). 1 drawn, 0 not.
int dib_draw(plat::Surface2D* surface, int x, int y, int width, int height, const DIB* dib, int src_x, int src_y,
             int src_width, int src_height, std::uint32_t rop, int usage);
