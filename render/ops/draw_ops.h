// The drawing operations: one process-wide table of 29 slots and the detached
// point slot. Views, the object machinery and the redraw control draw only
// through it. At start every slot holds a harmless stub; a back end (OpenGL,
// or the null one when the platform offers none) fills it once.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/kernel/vec.h"

struct GL_CTX;
struct PIC_REQUEST;

// A rectangle is four ints left, top, right, bottom in window pixels (y
// downwards), or null for the whole client area. Colours are palette indices.
struct DRAW_OPS {
  void (*settings_dialog)();                                           // 0
  GL_CTX* (*context_create)(void* window, int with_buffers);           // 1
  void (*context_release)(void* window, GL_CTX* context);              // 2
  int (*make_current)(GL_CTX* context);                                // 3
  std::uint8_t (*saved_buffers)(GL_CTX* context);                      // 4
  int (*clear)(int colour, std::uint8_t stencil, const int* rect);     // 5
  int (*fill_background)(int colour, const int* rect);                 // 6
  int (*swap)();                                                       // 7
  int (*set_camera)(const int* rect, int kind, const MAT4* view, double left, double right, double bottom,
                    double top, double near_plane, double far_plane, const double (*planes)[4]);  // 8
  int (*set_lights)(const D_POINT* position, const D_POINT* direction, int parallel);             // 9
  void (*save_buffers)(std::uint8_t with_depth);                       // 10
  void (*restore_buffers)(std::uint8_t with_depth);                    // 11
  int (*show_raster)(std::uint8_t view, int to_front);                 // 12
  int (*points_begin)();                                               // 13
  int (*points_end)();                                                 // 14
  void (*draw_mesh)();                                                 // 15
  void (*draw_segments)();                                             // 16
  int (*draw_marker)();                                                // 17
  int (*draw_line)();                                                  // 18
  void (*transparency)(std::uint8_t on);                               // 19
  void (*delete_texture)(std::uint32_t name);                          // 20
  void (*pick_begin)();                                                // 21
  int (*pick_end)(std::uint32_t* depth);                               // 22
  void (*colour_writes_off)(std::uint8_t off);                         // 23
  int (*render_picture)(PIC_REQUEST* request);                         // 24
  void (*state_mode)(std::uint8_t mode);                               // 25
  int (*finish)();                                                     // 26
  void (*triangle)(const D_POINT vertices[3], const D_POINT* normals, const float (*colours)[3]);  // 27
  void (*indexed_triangles)(const double* vertices, const double* normals, const float* colours,
                            const std::uint32_t* indices, int count);  // 28
};
static_assert(sizeof(DRAW_OPS) == 29 * sizeof(void*));

extern DRAW_OPS draw_ops;

// Puts the stubs back (the table as the program starts).
void draw_ops_reset();
// The null back end: the program runs without drawing anything.
void draw_null_backend_install();
std::uint8_t draw_null_query_false(GL_CTX* context);

// The picture request of slot 24.
struct PIC_REQUEST {
  void* view;                  // the view to render (its record is copied by the projection set-up)
  int width, height;           // wanted size
  std::uint32_t background;    // 0x00BBGGRR, when by_index is 0
  int by_index;                // 1: the background is palette colour `index`
  std::uint8_t index;
  std::uint8_t* pixels;        // blue, green, red per pixel, bottom row first, rows padded to 4 bytes
  std::uint8_t* mask;          // or null: the same scene over a background that differs in blue
  int* out_width;
  int* out_height;
};

// The font table of the text drawing: room for a fixed number of records, each
// with one owned buffer, and a second buffer released with it.
struct RASTER_FONT_RECORD {
  int used;
  std::int16_t widths[224];   // glyph widths of codes 32..255
  void* buffer;               // owned
};
constexpr int FONT_TABLE_SIZE = 10;

// The table's companions.
struct DRAW_OPS_STATE {
  // The detached slot: plots one point in window pixels; null until a back end sets it.
  int (*dop_point)(int x, int y, int colour) = nullptr;
  // FONT_TABLE_SIZE records; null until font_table_alloc.
  RASTER_FONT_RECORD* font_table = nullptr;
  void* font_second_buffer = nullptr;
};
extern DRAW_OPS_STATE draw_ops_state;
void font_table_alloc();
void font_table_free();
