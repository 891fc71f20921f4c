// The Scene window's screen maps: one palette-index byte a pixel, the picture
// shown, its layers (base drawing, captured overlays, rubber-band preview),
// the copy kept for hover drawing, the bitmap header they are shown through,
// and the dirty rectangle that decides what the window gets at a flush.
// Main thread only.
#pragma once

#include <cstdint>

// A pixel writer: (x, y, colour) -> 1 go on, 0 stop.
using PLOT_FN = int (*)(int x, int y, int colour);

// Colour codes the maps and the writers know.
enum : int {
  CLR_PASS_BACKGROUND = 240,
  CLR_HIGHLIGHT = 241,
  CLR_NONE = 242,  // by layer; in a map: nothing drawn here; as a fill: no fill
  CLR_BY_BLOCK = 243,
  CLR_MARKER = 244,
  CLR_MARKER_CURRENT = 245,
  CLR_MARKER_OTHER = 246,
  CLR_DARK_SHADOW = 248,
  CLR_SHADOW = 249,
  CLR_FACE = 250,
  CLR_HIGHLIGHT_3D = 251,
  CLR_BLINK1 = 252,
  CLR_BLINK1_PAIR = 253,
  CLR_BLINK2 = 254,
  CLR_BLINK2_PAIR = 255,
};

enum : int { SCREEN_HEADER_SIZE = 1064, SCREEN_INFO_SIZE = 40 };

struct SCREEN_MAPS {
  int maps_missing = 1;  // while 1 every operation here does nothing
  // 40-byte bitmap info header (little-endian fields), then 256 colour
  // entries of blue, green, red, 0: the palette.
  std::uint8_t bitmap_header[SCREEN_HEADER_SIZE] = {};
  int map_size = 0;  // stride x height
  int height = 0;
  int width = 0;   // pixels shown a row: the client width
  int stride = 0;  // width rounded up to 8
  std::uint8_t* screen_map = nullptr;
  std::uint8_t* base_map = nullptr;
  std::uint8_t* dirty_map = nullptr;  // captured overlays; 242 transparent
  std::uint8_t* saved_copy = nullptr;
  std::uint8_t* preview_map = nullptr;  // rubber bands; 242 transparent
  int alloc_stride = 0, alloc_height = 0;
  int batch_depth = 0;
  std::uint32_t batch_time = 0;
  int drawn_items = 0;
  int dirty_min_x = 100000, dirty_min_y = 100000, dirty_max_x = -1, dirty_max_y = -1;
  int flush_item_limit = 10000;
  std::uint32_t batch_flush_interval = 500;
};
extern SCREEN_MAPS screen_maps;

// The header's fields as stored (little-endian), for tests and the hosts.
std::int32_t screen_header_field(int offset, int size);

// Making, resizing and freeing for a client area; 1 done, 0 out of memory
// (the maps are then missing).
int pic_alloc(int width, int height);
int pic_resize(int width, int height);
void pic_free();
// Tests: the next `count` map allocations fail.
void pic_fail_allocations(int count);

void pic_fill_rect(int x, int y, int w, int h, int colour, int into_base);
void pic_recolour_rect(int x, int y, int w, int h, int from, int to);
void pic_clear(int colour);
// Hands a rectangle of screen_map to the Scene window.
void pic_show_rect(int x, int y, int w, int h);

int draw_batch_begin();
int draw_batch_end();
int redraw_flush_dirty();
void redraw_flush_if_due();
void redraw_add_dirty(int x0, int y0, int x1, int y1);
void pic_fill_rect_dirty(int x0, int y0, int x1, int y1, int colour, int into_base);
void scrmap_draw_frame(int x0, int y0, int x1, int y1, int colour);
void scrmap_draw_bevel(int x0, int y0, int x1, int y1, int pressed);
void redraw_clear_dirty_map();
void pic_compose();
void scrmap_save_copy();
void scrmap_restore_copy();
void scrmap_clear_view();
void redraw_full_flush();
void redraw_full_and_overlay();
void view_refresh_all();
int pic_blink_swap();

// The pixel writers: into screen_map (the screen writer), into screen_map
// and the capture target, and the one that writes nothing. Pixels outside
// the maps are left alone; each answers 1.
int plot_screen_byte(int x, int y, int colour);
int plot_capture(int x, int y, int colour);
int plot_nothing(int x, int y, int colour);

// The seam the frame's start-up fills: makes the maps for the Scene window's
// client area.
int screen_buffers_init();

// What the maps ask of the layers around them; an empty slot does as its line says.
struct SCREEN_SEAMS {
  // Shows a rectangle of a map (rows of `stride` bytes from the top, the
  // colour table of 256 blue, green, red, 0 entries) in the Scene window.
  // Empty: nothing is shown.
  void (*show)(const std::uint8_t* map, int stride, int rows, int x, int y, int w, int h,
               const std::uint8_t* colour_table) = nullptr;
  // 1 while object drawing is suppressed: batches neither begin nor end. Empty: 0.
  int (*drawing_suppressed)() = nullptr;
  // The Scene window's client size. Empty: the frame host's.
  void (*client_size)(int* width, int* height) = nullptr;
};
extern SCREEN_SEAMS screen_seams;
