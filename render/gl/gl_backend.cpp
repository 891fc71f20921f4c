// Contexts, the shared lists and the slots of the OpenGL back end but the
// batch drawings (gl_batch.cpp), pictures (gl_picture.cpp) and settings.
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/libraries/boundary.h"
#include "platform/ui/ui.h"
#include "render/draw/shade.h"
#include "render/gl/gl_backend.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"

GL_STATE gl_state;
// The contexts and list names are forgotten here, not deleted; dop_context_release is what deletes
// them, so it has to run first.
void gl_state_reset() { gl_state = GL_STATE{}; }
// Written by OpenGL itself while select mode is on, hence static. The length must agree with the
// count given to glSelectBuffer.
static std::uint32_t gl_hit_buffer[20];

namespace {

bool g_gl_installed = false;
// These two carry the current colour and the client height from dop_points_begin to the
// dop_point_impl calls that follow.
int g_point_colour = 0;
int g_point_height = 0;

plat::GlProvider& provider() { return plat::gl_provider(); }


// Viewport or scissor box of a rectangle (y downwards) in a client area of height h.
void rect_box(const int* rect, int w, int h, GLint box[4]) {
  if (rect) {
    box[0] = rect[0];
    // OpenGL counts y from the bottom, so the box starts at the rectangle's lower edge: in a
    // height of 600, rows 100 to 500 give y 100 and height 400.
    box[1] = h - rect[3];
    box[2] = rect[2] - rect[0];
    box[3] = rect[3] - rect[1];
  } else {
    box[0] = 0;
    box[1] = 0;
    box[2] = w;
    box[3] = h;
  }
}

// Gives the size with the origin at 0, 0. A null window or a refusing hook leaves the rectangle
// all zero; the platform's window rectangle is asked when no hook is set.
void client_rect_of(void* window, int rect[4]) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  if (!window) return;
  int w = 0, h = 0;
  if (render_hooks.window_client_size) {
    if (!render_hooks.window_client_size(window, &w, &h)) return;
  } else {
    const plat::UiRect r = plat::ui().window_rect(window);
    w = r.right - r.left;
    h = r.bottom - r.top;
  }
  rect[2] = w;
  rect[3] = h;
}

// Touches the provider's side alone. gl_state.gl_current_ctx keeps its value, and the callers
// clear or restore it themselves.
void release_current() { provider().make_current(nullptr, nullptr); }

// One unit per pixel with y upwards. It overwrites both matrices, so a camera set earlier is gone
// and dop_set_camera is needed before the scene is drawn again.
void pixel_ortho(int w, int h) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// A palette colour's material as the shaded views build it.
void compile_material(int index) {
  SHADE_MATERIAL m;
  shade_material_from_colour(index, &m);
  gl_material(m.ambient, m.diffuse, m.specular, m.emission, m.shininess);
}

// --- slots -----------------------------------------------------------------

std::uint8_t dop_saved_buffers(GL_CTX* ctx) {
  // Counts in order: without data[0] the answer is 0 whatever data[1] holds.
  if (!ctx || !ctx->data[0]) return 0;
  return ctx->data[1] ? 2 : 1;
}

// A current context without a surface has nothing to present; the result is 0 in either case.
int dop_swap() {
  if (gl_state.gl_current_ctx && gl_state.gl_current_ctx->surface) provider().swap(gl_state.gl_current_ctx->surface);
  return 0;
}

// Loads viewport, view matrix, clip planes and projection, in that order. Kind 0 is a perspective
// frustum, any other value a parallel box. A null rect means the whole client area, a null view
// the identity.
int dop_set_camera(const int* rect, int kind, const MAT4* view, double l, double r, double b, double t, double n,
                   double f, const double (*planes)[4]) {
  int w = 0, h = 0;
  gl_client_size(&w, &h);
  GLint box[4];
  rect_box(rect, w, h, box);
  glViewport(box[0], box[1], box[2], box[3]);
  glMatrixMode(GL_MODELVIEW);
  if (view) {
    // OpenGL reads matrices column by column, so the view is transposed on the way: row 0, column
    // 3 of view lands in m[12].
    GLdouble m[16];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[j * 4 + i] = view->m[i * 4 + j];
    glLoadMatrixd(m);
  } else {
    glLoadIdentity();
  }
  // glClipPlane converts a plane with the modelview matrix loaded at that moment, so this must
  // come after the view matrix and the planes are given in the coordinates that matrix takes in.
  // Without planes, all six are switched off, clearing those of an earlier camera.
  for (int i = 0; i < 6; ++i) {
    if (planes) {
      glClipPlane(static_cast<GLenum>(GL_CLIP_PLANE0 + i), planes[i]);
      glEnable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
    } else {
      glDisable(static_cast<GLenum>(GL_CLIP_PLANE0 + i));
    }
  }
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (kind == 0)
    glFrustum(l, r, b, t, n, f);
  else
    glOrtho(l, r, b, t, n, f);
  glMatrixMode(GL_MODELVIEW);
  // Forgetting the last lists makes the next state and colour requests run their lists even if
  // they name the same ones as before.
  gl_state.last_state_list = 0;
  gl_state.last_colour_list = 0;
  return 0;
}

// Light positions and spot directions are converted by OpenGL with the modelview matrix of the
// moment, so the matching camera has to be loaded before this call.
int dop_set_lights(const D_POINT* position, const D_POINT* direction, int parallel) {
  GL_LIGHT lights[8];
  float ambient[4] = {0.2f, 0.2f, 0.2f, 1.f};
  int count = 0;
  if (render_hooks.light_list_collect) {
    count = render_hooks.light_list_collect(lights, 8, 16, position, direction, ambient);
  } else {
    // The default white headlight alone.
    GL_LIGHT& l = lights[0];
    l = {};
    l.type = 3;
    for (int i = 0; i < 3; ++i) l.diffuse[i] = 1.f;
    l.diffuse[3] = l.specular[3] = l.ambient[3] = 1.f;
    // Without a viewer position or direction the light sits at the origin and looks along -z.
    const D_POINT p = position ? *position : D_POINT{0, 0, 0};
    const D_POINT d = direction ? *direction : D_POINT{0, 0, -1};
    l.position[0] = static_cast<float>(p.x), l.position[1] = static_cast<float>(p.y),
    l.position[2] = static_cast<float>(p.z);
    l.direction[0] = static_cast<float>(d.x), l.direction[1] = static_cast<float>(d.y),
    l.direction[2] = static_cast<float>(d.z);
    l.constant = 1.f;
    count = 1;
  }
  // Guards lights[] and the eight GL_LIGHT names against a count out of range from the hook.
  count = std::clamp(count, 0, 8);
  // In a parallel view the eye direction is the same everywhere, so highlights need the local
  // viewer in perspective alone.
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, parallel == 0);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glDisable(GL_POLYGON_SMOOTH);
  // All eight lights are visited, so those left on by an earlier, longer set go off.
  for (int k = 0; k < 8; ++k) {
    const GLenum light = static_cast<GLenum>(GL_LIGHT0 + k);
    if (k >= count) {
      glDisable(light);
      continue;
    }
    glEnable(light);
    const GL_LIGHT& l = lights[k];
    glLightfv(light, GL_SPECULAR, l.specular);
    glLightfv(light, GL_DIFFUSE, l.diffuse);
    glLightfv(light, GL_AMBIENT, l.ambient);
    if (l.type == 3) {
      glLightf(light, GL_CONSTANT_ATTENUATION, 1.f);
      glLightf(light, GL_LINEAR_ATTENUATION, 0.f);
      glLightf(light, GL_QUADRATIC_ATTENUATION, 0.f);
      // A w of 0 makes the light directional, and OpenGL then wants the direction towards the
      // light, hence the minus signs: a light shining along (0, 0, -1) becomes (0, 0, 1, 0). A
      // cutoff of 180 means no cone.
      const float pos[4] = {-l.direction[0], -l.direction[1], -l.direction[2], 0.f};
      glLightfv(light, GL_POSITION, pos);
      glLightf(light, GL_SPOT_CUTOFF, 180.f);
      glLightf(light, GL_SPOT_EXPONENT, 0.f);
      continue;
    }
    glLightf(light, GL_CONSTANT_ATTENUATION, l.constant);
    glLightf(light, GL_LINEAR_ATTENUATION, l.linear);
    glLightf(light, GL_QUADRATIC_ATTENUATION, l.quadratic);
    // With w 1 this is a real position, so the attenuation factors set above take effect.
    const float pos[4] = {l.position[0], l.position[1], l.position[2], 1.f};
    glLightfv(light, GL_POSITION, pos);
    if (l.type == 1) {
      glLightf(light, GL_SPOT_CUTOFF, 180.f);
      glLightf(light, GL_SPOT_EXPONENT, 0.f);
    } else {
      glLightfv(light, GL_SPOT_DIRECTION, l.direction);
      // Converts radians to the degrees OpenGL expects: 0.5 becomes about 28.6. OpenGL accepts 0
      // to 90 or exactly 180.
      glLightf(light, GL_SPOT_CUTOFF, l.spot_angle * 57.2957763671875f);
      glLightf(light, GL_SPOT_EXPONENT, l.spot_exponent);
    }
  }
  return 0;
}

// Runs the selected method of buffer table 0 and, with with_depth, of table 1. A table with
// nothing selected or a method without the wanted function is passed over; with no current context
// or an empty client area nothing happens at all.
void save_or_restore(std::uint8_t with_depth, bool save) {
  int w = 0, h = 0;
  gl_client_size(&w, &h);
  if (w <= 0 || h <= 0 || !gl_state.gl_current_ctx) return;
  const int rect[4] = {0, 0, w, h};
  for (int i = 0; i < (with_depth ? 2 : 1); ++i) {
    const BUF_TABLE& t = gl_state.buf_tables[i];
    if (t.selected < 0) continue;
    const BUF_METHOD& m = t.entries[t.selected];
    if (save && m.save) m.save(i, rect, gl_state.gl_current_ctx);
    if (!save && m.restore) m.restore(i, rect, gl_state.gl_current_ctx);
  }
  glFinish();
}
void dop_save_buffers(std::uint8_t with_depth) { save_or_restore(with_depth, true); }
void dop_restore_buffers(std::uint8_t with_depth) { save_or_restore(with_depth, false); }

// Draws a view's byte map into the back buffer as one point per pixel and presents it. The answer
// is 1 even when there was nothing to show.
int dop_show_raster(std::uint8_t view, int) {
  SCREEN_VIEW s;
  if (!render_hooks.screen_view || !render_hooks.screen_view(view, &s) || !s.bytes) return 1;
  // The colours below are set directly, not through the lists, so the remembered colour list would
  // no longer be true.
  gl_state.last_colour_list = 0;
  // Both ends are inclusive: x0 10 and x1 19 make a width of 10.
  const int w = s.x1 - s.x0 + 1, h = s.y1 - s.y0 + 1;
  if (w <= 0 || h <= 0) return 1;
  glDrawBuffer(GL_BACK);
  glViewport(0, 0, w, h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  pixel_ortho(w, h);
  glBegin(GL_POINTS);
  int last = -1;
  // Only the part of the view's rectangle that lies inside the map is read.
  for (int y = std::max(s.y0, 0); y <= std::min(s.y1, s.height - 1); ++y) {
    // Map rows run downwards and OpenGL's upwards: y0 goes to row h - 1, y1 to row 0.
    const int row = h - 1 - (y - s.y0);
    for (int x = std::max(s.x0, 0); x <= std::min(s.x1, s.width - 1); ++x) {
      const int c = s.bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
      // Pixels of value 243 are left out, so the back buffer keeps what it had there.
      if (c == 243) continue;
      // Colour is set at changes alone; the starting -1 matches no byte, so the first point drawn
      // sets its colour.
      if (c != last) {
        gl_palette_colour(c);
        last = c;
      }
      glVertex2i(x - s.x0, row);
    }
  }
  glEnd();
  glFinish();
  // Front buffers show nothing on pbuffers and compositors: the back buffer is presented.
  dop_swap();
  return 1;
}

// Opens a glBegin that stays open until dop_points_end. Between the two, OpenGL allows vertex and
// colour calls but few others, so no state change or clear may come in between.
int dop_points_begin() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  // Colour 0 is taken as already set to black, so points of colour 0 are drawn black without
  // looking at the palette.
  g_point_colour = 0;
  glColor3ub(0, 0, 0);
  int w = 0;
  gl_client_size(&w, &g_point_height);
  glBegin(GL_POINTS);
  return 0;
}

int dop_point_impl(int x, int y, int colour) {
  if (colour != g_point_colour) {
    gl_palette_colour(colour);
    g_point_colour = colour;
  }
  // Flips y with the height read at the start: in a height of 600, y 100 is drawn at 500.
  glVertex2i(x, g_point_height - y);
  return 1;
}

int dop_points_end() {
  glEnd();
  glFinish();
  return 0;
}

// Depth writes go off while blending, so a transparent face does not hide what is drawn behind it
// later; the depth test itself is not touched. Switching back matters beyond blending, since a
// depth clear also obeys the depth mask.
void dop_transparency(std::uint8_t on) {
  if (on) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
}

void dop_colour_writes_off(std::uint8_t off) {
  const GLboolean on = off ? GL_FALSE : GL_TRUE;
  // With colour masked, drawing still reaches the depth and stencil buffers.
  glColorMask(on, on, on, on);
}

void dop_delete_texture(std::uint32_t name) {
  const GLuint n = name;
  glDeleteTextures(1, &n);
}

// Modes from 100 up are the lit forms of the lower ones: 101 and 1 both take state list 1, the
// first with lighting on, the second with it off. Any remainder other than 0 or 1 takes list 2.
void dop_state_mode(std::uint8_t mode) {
  glFrontFace(mesh_batch.ccw ? GL_CCW : GL_CW);
  const int k = mode >= 100 ? mode - 100 : mode;
  gl_call_state_list(k == 0 ? gl_state.list_state[0] : k == 1 ? gl_state.list_state[1] : gl_state.list_state[2]);
  // Must follow the list, which sets lighting itself: lists 0 and 1 turn it on, list 2 off. It is
  // also needed when the list call is skipped as a repeat.
  if (mode < 100)
    glDisable(GL_LIGHTING);
  else
    glEnable(GL_LIGHTING);
}

int dop_finish() {
  glFinish();
  return 0;
}

// Without colours the batch's current colour is used. With colours and lighting on,
// GL_COLOR_MATERIAL lets each glColor feed the material, which lighting would otherwise use
// instead.
void dop_triangle(const D_POINT v[3], const D_POINT* n, const float (*c)[3]) {
  if (!c)
    gl_set_colour_index(mesh_batch.current_colour);
  else if (glIsEnabled(GL_LIGHTING))
    glEnable(GL_COLOR_MATERIAL);
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < 3; ++i) {
    if (c) glColor3fv(c[i]);
    if (n) glNormal3d(n[i].x, n[i].y, n[i].z);
    // Passes x as the start of three doubles, so D_POINT must keep x, y and z together in that
    // order.
    glVertex3dv(&v[i].x);
  }
  glEnd();
  glDisable(GL_COLOR_MATERIAL);
}

// The arrays are tightly packed: 24 bytes are three doubles, 12 bytes three floats. count is the
// number of indexes, so 12 triangles need 36.
void dop_indexed_triangles(const double* v, const double* n, const float* c, const std::uint32_t* idx, int count) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_DOUBLE, 24, v);
  if (n) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_DOUBLE, 24, n);
  }
  if (c) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 12, c);
  } else {
    gl_set_colour_index(mesh_batch.current_colour);
  }
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, idx);
  // All three go off whether or not they were used; an array left enabled would make the next
  // indexed drawing read through an old pointer.
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

}  // namespace

// --- lists and state ---------------------------------------------------------

void gl_palette_colour(int index) {
  // The mask keeps the index inside the 256 entries; bytes are stored blue, green, red.
  const std::uint8_t* e = pal_state.pal_entries[index & 255];
  glColor3ub(e[2], e[1], e[0]);
}

// Calls a list unless it was called last; 0 only records "unknown".
static void call_cached(std::uint32_t name, std::uint32_t& last) {
  if (name == last) return;
  last = name;
  if (name) glCallList(name);
}

// The repeat test knows about list calls alone. Setting last_state_list to 0 forces the next call
// to run, as dop_set_camera does.
void gl_call_state_list(std::uint32_t name) { call_cached(name, gl_state.last_state_list); }
void gl_call_colour_list(std::uint32_t name) { call_cached(name, gl_state.last_colour_list); }

// Index 300 wraps to 44 and asks for list base + 44. The lists below 240 hold the palette as it
// was when gl_lists_create compiled them.
void gl_set_colour_index(int index) {
  index &= 255;
  const std::uint32_t name = gl_state.list_colour_base + static_cast<std::uint32_t>(index);
  if (name == gl_state.last_colour_list) return;
  gl_state.last_colour_list = name;
  // Entries 240 and above change at run time: set straight from the palette.
  if (index >= 240)
    gl_palette_colour(index);
  else
    glCallList(name);
}

// For a record of transparency 0.3, the diffuse alpha handed to OpenGL is 0.7.
void gl_material(const float ambient[4], const float diffuse[4], const float specular[4], const float emission[4],
                 float shininess) {
  // The record keeps the transparency in the diffuse alpha; blending by the
  // source alpha wants the opacity, which the ambient alpha holds.
  const float lit[4] = {diffuse[0], diffuse[1], diffuse[2], ambient[3]};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, lit);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  // OpenGL rejects a shininess outside 0 to 128 and would keep the previous one.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 128.0f));
}

// Needs a current context. A repeated call keeps existing colour lists but compiles the material
// and state lists again under their old names. A failure deletes whatever was made and returns 0.
int gl_lists_create() {
  if (!gl_state.list_colour_base) {
    gl_state.list_colour_base = glGenLists(256);
    if (!gl_state.list_colour_base) {
      gl_lists_delete();
      return 0;
    }
    for (int i = 0; i < 256; ++i) {
      glNewList(gl_state.list_colour_base + static_cast<GLuint>(i), GL_COMPILE);
      gl_palette_colour(i);
      glEndList();
    }
  }
  if (!gl_state.list_material_base) gl_state.list_material_base = glGenLists(256);
  if (!gl_state.list_material_base || plat::fault_code("gl.lists") != S_OK) {
    gl_lists_delete();
    return 0;
  }
  for (int i = 0; i < 256; ++i) {
    glNewList(gl_state.list_material_base + static_cast<GLuint>(i), GL_COMPILE);
    compile_material(i);
    glEndList();
  }
  // List 0 culls back faces with one-sided lighting, list 1 draws both faces with two-sided
  // lighting, list 2 has the depth test without lighting. GL_COMPILE records these calls without
  // carrying them out.
  for (int k = 0; k < 3; ++k) {
    if (!gl_state.list_state[k]) gl_state.list_state[k] = glGenLists(1);
    if (!gl_state.list_state[k]) {
      gl_lists_delete();
      return 0;
    }
    glNewList(gl_state.list_state[k], GL_COMPILE);
    if (k < 2) {
      if (k == 0)
        glEnable(GL_CULL_FACE);
      else
        glDisable(GL_CULL_FACE);
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_LIGHTING);
      glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, k);
    } else {
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_LIGHTING);
    }
    glEndList();
  }
  return 1;
}

// Needs a current context that shares the lists. Names are zeroed after deletion, so a second call
// deletes nothing, and a half-finished gl_lists_create can use it to clean up.
void gl_lists_delete() {
  if (gl_state.list_colour_base) glDeleteLists(gl_state.list_colour_base, 256);
  if (gl_state.list_material_base) glDeleteLists(gl_state.list_material_base, 256);
  for (std::uint32_t& s : gl_state.list_state) {
    if (s) glDeleteLists(s, 1);
    s = 0;
  }
  gl_state.list_colour_base = gl_state.list_material_base = 0;
  gl_state.last_state_list = gl_state.last_colour_list = 0;
  if (render_hooks.matlib_forget_textures) render_hooks.matlib_forget_textures();
}

void gl_init_state(int back_buffer) {
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_POLYGON_SMOOTH);
  // Equality must pass: dop_fill_background draws at depth 1 over a buffer cleared to 1, and
  // GL_LESS would reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  // Normals are brought back to unit length after the modelview matrix, so a scaling matrix does
  // not change the brightness.
  glEnable(GL_NORMALIZE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glDrawBuffer(back_buffer ? GL_BACK : GL_FRONT);
}

// A window is measured anew on each call and so follows resizing; a context without one uses its
// stored rectangle. With no current context the rectangle is all zero, and gl_client_size gives 0
// by 0.
void draw_target_client_rect(int rect[4]) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  const GL_CTX* c = gl_state.gl_current_ctx;
  if (!c) return;
  if (c->window) client_rect_of(c->window, rect);
  else std::copy(c->rect, c->rect + 4, rect);
}

void gl_client_size(int* width, int* height) {
  int rect[4];
  draw_target_client_rect(rect);
  *width = rect[2] - rect[0];
  *height = rect[3] - rect[1];
}

// --- contexts ------------------------------------------------------------------

GL_CTX* dop_context_create(void* window, int with_buffers) {
  // The stage tells where creation stopped: 2 up to the context and its first state, 4 at the
  // shared lists, 3 at the buffers. The fail path does not reset it; success sets 0.
  gl_state.gl_create_stage = 2;
  auto* ctx = new GL_CTX();
  ctx->window = window;
  client_rect_of(window, ctx->rect);
  // Usable at any point from here on, because dop_context_release copes with a missing context or
  // surface and with a context not yet listed.
  auto fail = [&]() -> GL_CTX* {
    release_current();
    dop_context_release(nullptr, ctx);
    return nullptr;
  };
  // The pixel format is chosen once and then used for all contexts.
  if (!gl_state.pf_number) {
    gl_ext_reset();
    if (!gl_choose_pixel_format()) return fail();
  }
  if (plat::fault_code("gl.create.context") != S_OK) return fail();
  if (window) {
    // At least 1 by 1, since the client area may be empty.
    ctx->surface = provider().create_window_surface(window, gl_state.pf_number, std::max(ctx->rect[2], 1),
                                                    std::max(ctx->rect[3], 1));
    if (!ctx->surface) return fail();
  }
  // Must be read before the new context is listed, or the first one would be asked to share with
  // itself.
  GL_CTX* first = gl_state.gl_ctx_list.empty() ? nullptr : gl_state.gl_ctx_list.front();
  ctx->context = provider().create_context(gl_state.pf_number, first ? first->context : nullptr);
  if (!ctx->context) return fail();
  // Listed before it is made current, so a failure from here on lets the release find it and, if
  // it is the sole one, delete the lists.
  gl_state.gl_ctx_list.push_back(ctx);
  if (!provider().make_current(ctx->surface, ctx->context)) return fail();
  gl_state.gl_current_ctx = ctx;
  gl_read_version_current();
  if (with_buffers) {
    if (!gl_state.buf_methods_built) {
      buf_methods_build();
      buf_methods_select();
    }
  }
  gl_init_state(1);
  gl_state.gl_create_stage = 4;
  if (plat::fault_code("gl.create.share") != S_OK) return fail();
  // Lists are shared when the context is made; the first context builds them.
  if (gl_state.gl_ctx_list.size() == 1 && !gl_lists_create()) return fail();
  if (with_buffers) {
    gl_state.gl_create_stage = 3;
    if (plat::fault_code("gl.create.buffers") != S_OK || !gl_buffers_create(ctx)) return fail();
  }
  // The new context is handed back not current; dop_make_current has to come before drawing with
  // it.
  release_current();
  gl_state.gl_current_ctx = nullptr;
  gl_state.gl_create_stage = 0;
  return ctx;
}

// Takes down a context in dependency order: its buffers and perhaps the shared lists while it is
// current, then the context, then the surface, then the record. If it cannot be made current, the
// OpenGL deletions are skipped and the rest still goes ahead. Afterwards no context is current at
// the provider, so another one must be made current again before drawing.
void dop_context_release(void*, GL_CTX* ctx) {
  if (!ctx) return;
  if (ctx->context) {
    auto it = std::find(gl_state.gl_ctx_list.begin(), gl_state.gl_ctx_list.end(), ctx);
    if (provider().make_current(ctx->surface, ctx->context)) {
      // Put in place for the calls below, which work on the current context, then restored.
      GL_CTX* keep = gl_state.gl_current_ctx;
      gl_state.gl_current_ctx = ctx;
      gl_buffers_release(ctx);
      // The lists are shared, so they go with the last listed context. An unlisted one, from a
      // failed creation, must not take them from the one still in use.
      if (gl_state.gl_ctx_list.size() == 1 && it != gl_state.gl_ctx_list.end()) gl_lists_delete();
      gl_state.gl_current_ctx = keep;
    }
    if (it != gl_state.gl_ctx_list.end()) gl_state.gl_ctx_list.erase(it);
    release_current();
    provider().destroy_context(ctx->context);
  } else {
    release_current();
  }
  if (gl_state.gl_current_ctx == ctx) gl_state.gl_current_ctx = nullptr;
  if (ctx->surface) provider().destroy_surface(ctx->surface);
  delete ctx;
}

int dop_make_current(GL_CTX* ctx) {
  // Null leaves the present context current.
  if (!ctx) return 0;
  gl_state.gl_current_ctx = ctx;
  return provider().make_current(ctx->surface, ctx->context) ? 1 : 0;
}

// Clears depth and stencil, and colour too unless it is 242. A null rect clears the whole target;
// otherwise the scissor box limits all of the buffers.
int dop_clear(int colour, std::uint8_t stencil, const int* rect) {
  int w = 0, h = 0;
  gl_client_size(&w, &h);
  if (rect) {
    GLint box[4];
    rect_box(rect, w, h, box);
    glScissor(box[0], box[1], box[2], box[3]);
    glEnable(GL_SCISSOR_TEST);
  }
  GLbitfield mask = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  if (colour != 242) {
    const std::uint8_t* e = pal_state.pal_entries[colour & 255];
    glClearColor(e[2] / 255.f, e[1] / 255.f, e[0] / 255.f, 1.f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  glClearDepth(1);
  glClearStencil(stencil);
  glClear(mask);
  glDisable(GL_SCISSOR_TEST);
  glFinish();
  return 0;
}

// Meant to run after the scene: the colour fills the pixels still at the cleared depth, or with
// stencil_background those whose lowest stencil bit is 1. It replaces the viewport and both
// matrices, so the camera must be set again for more scene drawing.
int dop_fill_background(int colour, const int* rect) {
  int cw = 0, ch = 0;
  gl_client_size(&cw, &ch);
  GLint box[4];
  rect_box(rect, cw, ch, box);
  glViewport(box[0], box[1], box[2], box[3]);
  const int w = box[2], h = box[3];
  glDisable(GL_LIGHTING);
  pixel_ortho(w, h);
  const std::uint8_t* e = pal_state.pal_entries[colour & 255];
  glColor4f(e[2] / 255.f, e[1] / 255.f, e[0] / 255.f, 1.f);
  gl_state.last_colour_list = 0;
  // Keeps the fill from writing depth, so it leaves the scene's depth values as they are.
  glDepthMask(GL_FALSE);
  const bool stencil = render_hooks.stencil_background != 0;
  if (stencil) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  } else {
    glEnable(GL_DEPTH_TEST);
  }
  // On the far plane: z = -1 is depth 1; clamped rather than clipped there.
  glEnable(GL_DEPTH_CLAMP);
  glBegin(GL_POLYGON);
  glVertex3i(0, 0, -1);
  glVertex3i(w, 0, -1);
  glVertex3i(w, h, -1);
  glVertex3i(0, h, -1);
  glEnd();
  glDisable(GL_DEPTH_CLAMP);
  glDepthMask(GL_TRUE);
  if (stencil) {
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
  }
  glFinish();
  return 0;
}

// In select mode primitives are recorded, not drawn. The buffer must be named before the mode is
// entered, and the one pushed name gives the stack an entry for hits to be recorded with.
void dop_pick_begin() {
  glFinish();
  glSelectBuffer(20, gl_hit_buffer);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(1);
}

int dop_pick_end(std::uint32_t* depth) {
  glFinish();
  const GLint hits = glRenderMode(GL_RENDER);
  // A negative count means the hit buffer overflowed, which is reported as no hit.
  if (hits <= 0) return 0;
  // A record starts with its name count, then the smallest depth, scaled to the full 32-bit range.
  // While the name stack stays unchanged all hits share one record, so this is the nearest.
  if (depth) *depth = gl_hit_buffer[1];
  return 1;
}

// Fills the table without making any OpenGL call, so no context is needed yet.
void draw_ops_install_gl() {
  draw_ops.settings_dialog = dop_settings_dialog;
  draw_ops.context_create = dop_context_create;
  draw_ops.context_release = dop_context_release;
  draw_ops.make_current = dop_make_current;
  draw_ops.saved_buffers = dop_saved_buffers;
  draw_ops.clear = dop_clear;
  draw_ops.fill_background = dop_fill_background;
  draw_ops.swap = dop_swap;
  draw_ops.set_camera = dop_set_camera;
  draw_ops.set_lights = dop_set_lights;
  draw_ops.save_buffers = dop_save_buffers;
  draw_ops.restore_buffers = dop_restore_buffers;
  draw_ops.show_raster = dop_show_raster;
  draw_ops.points_begin = dop_points_begin;
  draw_ops.points_end = dop_points_end;
  draw_ops.draw_mesh = dop_draw_mesh;
  draw_ops.draw_segments = dop_draw_segments;
  draw_ops.draw_marker = dop_draw_marker;
  draw_ops.draw_line = dop_draw_line;
  draw_ops.transparency = dop_transparency;
  draw_ops.delete_texture = dop_delete_texture;
  draw_ops.pick_begin = dop_pick_begin;
  draw_ops.pick_end = dop_pick_end;
  draw_ops.colour_writes_off = dop_colour_writes_off;
  draw_ops.render_picture = dop_render_picture;
  draw_ops.state_mode = dop_state_mode;
  draw_ops.finish = dop_finish;
  draw_ops.triangle = dop_triangle;
  draw_ops.indexed_triangles = dop_indexed_triangles;
  draw_ops_state.dop_point = dop_point_impl;
  g_gl_installed = true;
}

int draw_ops_install() {
  // The choice is made once: later calls return the first answer, 1 for OpenGL and 0 for the null
  // back end, even if availability has changed.
  static int installed = -1;
  if (installed >= 0) return installed;
  if (plat::gl_provider().available()) {
    draw_ops_install_gl();
    installed = 1;
  } else {
    draw_null_backend_install();
    installed = 0;
  }
  return installed;
}

// The slot is compared as well, because another back end may have filled the table since.
bool draw_ops_gl_installed() { return g_gl_installed && draw_ops.context_create == dop_context_create; }
