// The OpenGL back end of the drawing operations: contexts, shared lists, the
// process pixel format, the buffer-save methods, the rendering settings and
// pictures. Nothing here includes a GL header; the sources do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/gl_provider.h"
#include "render/ops/draw_ops.h"

// One OpenGL window or windowless picture context.
struct GL_CTX {
  void* window = nullptr;            // null: windowless
  plat::GlSurface surface = nullptr; // the window's surface (headless: a pbuffer), a picture's pbuffer, or none
  plat::GlContext context = nullptr;
  int rect[4] = {};                  // client rectangle at creation; the drawing size without a window
  // Buffer-save state: [0] colour, [1] depth.
  int saved_width[2] = {}, saved_height[2] = {}, row[2] = {}, capacity[2] = {};
  void* data[2] = {};
};

// Process-wide state.
extern std::vector<GL_CTX*> gl_ctx_list;
extern GL_CTX* gl_current_ctx;
extern std::uint8_t gl_create_stage;
extern int gl_major, gl_minor;
extern int gl_pf_number;
extern plat::GlPixelFormat gl_pf;
extern std::uint32_t gl_list_colour_base, gl_list_material_base, gl_list_state[3];
extern std::uint32_t gl_last_state_list, gl_last_colour_list;
extern std::uint8_t gl_stencil_marking;
extern std::uint32_t gl_hit_buffer[20];

void draw_ops_install_gl();
// The installer of the program: OpenGL when the platform offers it, else the
// null back end; once. 1 when OpenGL was installed.
int draw_ops_install();
// Whether the OpenGL back end is in the table.
bool draw_ops_gl_installed();

void gl_call_state_list(std::uint32_t name);
void gl_call_colour_list(std::uint32_t name);
void gl_set_colour_index(int index);
// glColor3ub of a palette entry.
void gl_palette_colour(int index);
int gl_lists_create();
void gl_lists_delete();
void gl_init_state(int back_buffer);
// The client width and height of the current context.
void gl_client_size(int* width, int* height);

// Pixel formats and probes.
int pf_bits_class(int bits);
int pf_score(const plat::GlPixelFormat& pf);
struct PF_ITEM {
  int score, number;
};
int pf_choose(int count, std::vector<PF_ITEM>* items);
int gl_choose_pixel_format();
// Forgets the pixel format and the built method tables: the next context chooses again.
void gl_forget_format();
int gl_read_version(const char* text, int* major, int* minor);
int gl_read_version_current();
int gl_version_at_least(int major, int minor);
int gl_token_in_list(const char* list, const char* name);
int gl_has_extension(const char* name);
int wgl_has_extension(const char* name);
void gl_ext_reset();

// Buffer-save methods.
struct BUF_METHOD {
  int id = 0;
  int not_recommended = 0;
  void (*save)(int index, const int* rect, GL_CTX* ctx) = nullptr;
  void (*restore)(int index, const int* rect, GL_CTX* ctx) = nullptr;
  int (*create)(int index, const int* rect, GL_CTX* ctx) = nullptr;
  void (*release)(int index, GL_CTX* ctx) = nullptr;
  const char* name = nullptr;
  int text_id = 0;
};
struct BUF_TABLE {
  BUF_METHOD entries[10];
  int count = 0, default_index = -1, selected = -1;
};
extern BUF_TABLE buf_tables[2];
extern bool buf_methods_built;
struct PIX_LAYOUT {
  std::uint32_t format, type;
  int bytes;
};
extern PIX_LAYOUT pix_layouts[2];
void buf_methods_build();
int buf_methods_select();
std::string buf_method_text(int table, int index, int not_recommended_id, int default_id, int selected_id);
int gl_buffers_create(GL_CTX* ctx);
void gl_buffers_release(GL_CTX* ctx);
int pix_colour_layout_probe(int* not_recommended);

// Slots that other parts of the back end call.
GL_CTX* dop_context_create(void* window, int with_buffers);
void dop_context_release(void* window, GL_CTX* ctx);
int dop_make_current(GL_CTX* ctx);
int dop_clear(int colour, std::uint8_t stencil, const int* rect);
int dop_fill_background(int colour, const int* rect);
void dop_pick_begin();
int dop_pick_end(std::uint32_t* depth);
void dop_draw_mesh();
void dop_draw_segments();
int dop_draw_marker();
int dop_draw_line();
int dop_render_picture(PIC_REQUEST* request);
void dop_settings_dialog();

// Pictures.
int pic_render_pbuffer(void* view, int width, int height, std::uint32_t colour, int by_index, int index,
                       std::uint8_t* pixels, std::uint8_t* mask, int* max_width, int* max_height, int* max_pixels,
                       int* status);
int pic_render_window(void* view, int width, int height, std::uint32_t colour, int by_index, int index,
                      std::uint8_t* pixels, std::uint8_t* mask);
void image_fit_size(int width, int height, int max_width, int max_height, int* out_width, int* out_height);
void image_scale_size(int width, int height, int max_pixels, int* out_width, int* out_height);
// Tests lower the pbuffer limits to take the retry (0: the provider's).
extern plat::GlPbufferLimits pic_limit_override;
