// The OpenGL back end of the drawing operations: contexts, shared lists, the
// process pixel format, the buffer-save methods, the rendering settings and
// pictures. Nothing here includes a GL header; the sources do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/gl_provider.h"
#include "render/gl/gl_settings_block.h"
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
// A material record of the shaded views (render/draw/shade.h) set for both
// sides; the diffuse alpha handed over is the opacity (the ambient alpha).
void gl_material(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                 float shininess);
int gl_lists_create();
void gl_lists_delete();
void gl_init_state(int back_buffer);
// The current drawing target's client rectangle (left, top, right, bottom):
// its window's, else the one the target keeps (a picture's size); zeros
// without a current target.
void draw_target_client_rect(int rect[4]);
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
struct PIX_LAYOUT {
  std::uint32_t format, type;
  int bytes;
};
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

// The back end's process-wide state.
struct GL_STATE {
  std::vector<GL_CTX*> gl_ctx_list;
  GL_CTX* gl_current_ctx = nullptr;
  std::uint8_t gl_create_stage = 0;
  int major = 0, minor = 0;
  int pf_number = 0;
  plat::GlPixelFormat pf;
  std::uint32_t list_colour_base = 0, list_material_base = 0, list_state[3] = {};
  std::uint32_t last_state_list = 0, last_colour_list = 0;
  std::uint8_t stencil_marking = 0;
  BUF_TABLE buf_tables[2];
  bool buf_methods_built = false;
  // Tests lower the pbuffer limits to take the retry (0: the provider's).
  plat::GlPbufferLimits pic_limit_override;
  GL_SETTINGS gl_settings = gl_settings_defaults;
  // The work-window options' graphics-card preset: 0 the stored block, 1..4 a preset.
  int gl_settings_preset = 0;
  // Up to 50 characters of GL_RENDERER, read by the probe.
  std::string renderer_name;
};
extern GL_STATE gl_state;
// Back to the state at start.
void gl_state_reset();
