/*
 * Holds the process-wide table of drawing operations, with stubs standing in every slot until a
 * back end replaces them, so callers can call a slot without testing it for null. Reset and the
 * null back end both work by copying the stub table over the live one, and both clear the separate
 * point slot, which does need a null test. The font table shares the state record but has its own
 * allocate and free pair.
 */
#include "render/ops/draw_ops.h"

#include <cstdlib>

namespace {

// Stubs: the smallest back end. Slots 1, 3, 22 and 24 answer 0, slot 4 false, slot 12 1.
void s_void() {}
GL_CTX* s_create(void*, int) { return nullptr; }
void s_release(void*, GL_CTX*) {}
int s_ctx_int(GL_CTX*) { return 0; }
std::uint8_t s_saved(GL_CTX*) { return 0; }
int s_clear(int, std::uint8_t, const int*) { return 0; }
int s_fill(int, const int*) { return 0; }
int s_int() { return 0; }
int s_camera(const int*, int, const MAT4*, double, double, double, double, double, double, const double (*)[4]) {
  return 0;
}
int s_lights(const D_POINT*, const D_POINT*, int) { return 0; }
void s_byte(std::uint8_t) {}
int s_raster(std::uint8_t, int) { return 1; }
void s_texture(std::uint32_t) {}
// The depth is left unwritten, so a caller must look at the answer before using it.
int s_pick_end(std::uint32_t*) { return 0; }
int s_picture(PIC_REQUEST*) { return 0; }
void s_triangle(const D_POINT*, const D_POINT*, const float (*)[3]) {}
void s_indexed(const double*, const double*, const float*, const std::uint32_t*, int) {}

// The entries are positional and must follow the slot order of DRAW_OPS. Neighbours often share a
// signature, so a swapped pair could still compile.
constexpr DRAW_OPS kStubs = {
    s_void,   s_create, s_release, s_ctx_int, s_saved,  s_clear, s_fill,    s_int,    s_camera, s_lights,
    s_byte,   s_byte,   s_raster,  s_int,     s_int,    s_void,  s_void,    s_int,    s_int,    s_byte,
    s_texture, s_void,  s_pick_end, s_byte,   s_picture, s_byte, s_int,     s_triangle, s_indexed,
};

}  // namespace

DRAW_OPS draw_ops = kStubs;
DRAW_OPS_STATE draw_ops_state;

void draw_ops_reset() {
  draw_ops = kStubs;
  draw_ops_state.dop_point = nullptr;
}

std::uint8_t draw_null_query_false(GL_CTX*) { return 0; }

void draw_null_backend_install() {
  // Slots 23 and 24 stay as they are; everything else does nothing or answers
  // as the stubs do, and the detached slot is cleared.
  const auto keep_colour_writes = draw_ops.colour_writes_off;
  // Both slots must be saved before the table is overwritten below.
  const auto keep_picture = draw_ops.render_picture;
  draw_ops = kStubs;
  draw_ops.saved_buffers = draw_null_query_false;
  draw_ops.colour_writes_off = keep_colour_writes;
  draw_ops.render_picture = keep_picture;
  draw_ops_state.dop_point = nullptr;
}

// The zero fill marks each record unused, which font_table_free relies on. An earlier table must
// be freed first, because its pointer is overwritten.
void font_table_alloc() {
  draw_ops_state.font_table =
      static_cast<RASTER_FONT_RECORD*>(std::calloc(FONT_TABLE_SIZE, sizeof(RASTER_FONT_RECORD)));
}

// Buffers go before the table that points to them. Clearing both pointers makes a second call
// harmless, and a table that was not allocated is accepted too.
void font_table_free() {
  if (draw_ops_state.font_table)
    for (int i = 0; i < FONT_TABLE_SIZE; ++i)
      if (draw_ops_state.font_table[i].used) std::free(draw_ops_state.font_table[i].buffer);
  std::free(draw_ops_state.font_table);
  draw_ops_state.font_table = nullptr;
  std::free(draw_ops_state.font_second_buffer);
  draw_ops_state.font_second_buffer = nullptr;
}
