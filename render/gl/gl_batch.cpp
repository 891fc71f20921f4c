// Slots 15 to 18: meshes, segments, single lines and markers from the batches
// the object machinery collects.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <vector>

#include "render/gl/gl_backend.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"

namespace {

// One corner as the GL arrays read it: the position at byte 0, the normal at byte 12, the next
// corner 32 bytes on. arrays_on writes that stride and offset as plain numbers, so a change of
// fields here has to be made there too.
struct VERTEX32 {
  float position[3];
  float normal[3];
  float spare[2];
};
static_assert(sizeof(VERTEX32) == 32);

std::vector<VERTEX32> g_vertices;
// The pen state that dop_draw_marker hands to marker_pixel, whose arguments carry just a pixel and
// a colour.
int g_marker_height = 0, g_marker_colour = 0;
float g_marker_depth = 0;

bool stencil_marked() { return mesh_batch.stencil_mark && !mesh_batch.no_mark; }

// Lines drawn after this write 0 to the stencil where they pass the depth test and leave it alone
// where they are hidden. gl_draw_mesh_stencil can write 1 for the visible surface first, so the
// lines cut their own pixels out of that mark.
void stencil_mark_begin() {
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
}


// Expands the batch to one vertex per corner, because positions and normals may have separate
// index lists while GL arrays take a single index for both. With corner_position[5] = 2, corner 5
// copies floats 6 to 8; without a list, corner i reads entry i. Normals that are absent or not
// asked for stay zero.
void build_vertices(bool with_normals) {
  const MESH_BATCH& b = mesh_batch;
  g_vertices.assign(static_cast<std::size_t>(b.vertex_count), VERTEX32{});
  for (int i = 0; i < b.vertex_count; ++i) {
    VERTEX32& v = g_vertices[static_cast<std::size_t>(i)];
    const float* p = b.positions + 3 * (b.corner_position ? b.corner_position[i] : i);
    v.position[0] = p[0], v.position[1] = p[1], v.position[2] = p[2];
    if (with_normals && b.normals) {
      const float* n = b.normals + 3 * (b.corner_normal ? b.corner_normal[i] : i);
      v.normal[0] = n[0], v.normal[1] = n[1], v.normal[2] = n[2];
    }
  }
}

// GL keeps just the address of the vertices and reads them at each draw, so g_vertices must be
// built before this call and must not be resized until the last draw is done.
void arrays_on(bool with_normals) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 32, g_vertices.data());
  if (with_normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 32, reinterpret_cast<const char*>(g_vertices.data()) + 12);
  }
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Filled faces move back by half their depth slope plus one smallest depth step, so that edges
  // and segments lying on the surface win the depth test.
  glPolygonOffset(0.5f, 1.f);
}

void arrays_off() {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void front_face() { glFrontFace(mesh_batch.ccw ? GL_CCW : GL_CW); }

// Both arguments count triangles, not indices: first 4 and count 2 start at index 12 and draw 6
// indices. The arrays must already be on.
void draw_triangles(int first, int count) {
  if (count > 0)
    glDrawElements(GL_TRIANGLES, 3 * count, GL_UNSIGNED_SHORT, mesh_batch.triangles + 3 * first);
}

int marker_pixel(int x, int y, int colour) {
  if (colour != g_marker_colour) {
    gl_palette_colour(colour);
    g_marker_colour = colour;
  }
  // Marker rows run down from the top and GL rows run up: in a view 600 high, g_marker_height is
  // 599 and y = 499 lands on row 100. Under the 0 to 1 glOrtho range of dop_draw_marker, the
  // negated depth gives back the depth measured for the point.
  glVertex3d(x, g_marker_height - y, -g_marker_depth);
  return 1;
}

// Without the object machinery's figures: a cross for the small codes, a square frame above.
void default_marker(int x, int y, int code, int colour, MarkerPixelFn pixel) {
  // Code 3 gives r = 2 and a cross 5 pixels wide; code 7 gives r = 4 and a frame 9 pixels on a
  // side.
  const int r = code > 6 ? 4 : 2;
  for (int d = -r; d <= r; ++d) {
    if (code > 6) {
      pixel(x + d, y - r, colour), pixel(x + d, y + r, colour), pixel(x - r, y + d, colour), pixel(x + r, y + d, colour);
    } else {
      pixel(x + d, y, colour), pixel(x, y + d, colour);
    }
  }
}

}  // namespace

void gl_set_material(const MESH_MATERIAL& m) {
  // A material either carries its own values, which are set directly, or names a prepared list:
  // with a base of 100, index 3 calls list 103.
  if (m.own_values) {
    gl_call_colour_list(0);
    gl_material(m.ambient, m.diffuse, m.specular, m.emission, m.shininess);
  } else {
    gl_call_colour_list(gl_state.list_material_base + m.index);
  }
}

// 1 when a texture is bound; a record without pixels binds none.
int gl_set_texture(MESH_MATERIAL& m) {
  const bool named = m.texture_cell && *m.texture_cell;
  if (!named && !m.pixels) return 0;
  // The bind is skipped when a named texture was also the last one used. A record without a name
  // goes through the upload whatever its id.
  if (m.texture_id != mesh_batch.last_texture || !named) {
    if (named) {
      glBindTexture(GL_TEXTURE_2D, *m.texture_cell);
    } else {
      GLuint name = 0;
      // Without a cell to keep a name in, the image goes into texture object 0 and the pixels are
      // kept, since the next call has to upload them again.
      if (m.texture_cell) glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      glTexImage2D(GL_TEXTURE_2D, 0, 3, m.tex_width, m.tex_height, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, m.pixels);
      if (m.texture_cell) {
        *m.texture_cell = name;
        // Later calls find the name in the cell, so the pixels are no longer needed. The record
        // gives up ownership here, and the block must have come from malloc.
        std::free(m.pixels);
        m.pixels = nullptr;
      }
    }
    mesh_batch.last_texture = m.texture_id;
  }
  const GLint filter = m.smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = m.repeat ? GL_REPEAT : GL_CLAMP;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  static const GLint kModes[4] = {GL_DECAL, GL_DECAL, GL_MODULATE, GL_BLEND};
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, kModes[m.mode & 3]);
  // Highlights are added after texturing, so the texture does not darken or cover them.
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // GL applies the last of these calls first: a texture coordinate is translated, then rotated,
  // then scaled.
  glScalef(m.sx, m.sy, 1);
  glRotatef(m.angle, 0, 0, 1);
  glTranslatef(m.tx, m.ty, 0);
  glMatrixMode(GL_MODELVIEW);
  return 1;
}

void gl_draw_material_groups() {
  MESH_BATCH& b = mesh_batch;
  arrays_on(true);
  int first = 0;
  // The step runs on continue as well, so skipped groups still move the start: after groups of 4
  // and 2 triangles the third starts at triangle 6.
  for (int g = 0; g < b.group_count; first += b.groups[g].triangles, ++g) {
    MESH_MATERIAL* m = b.materials ? b.materials[b.groups[g].material] : nullptr;
    const bool transparent = m && m->transparent;
    if (!b.transparent_pass && transparent) {
      // Never visible in the opaque pass, but its nearest depth is reported.
      std::uint32_t depth = 0;
      dop_pick_begin();
      glDisable(GL_LIGHTING);
      draw_triangles(first, b.groups[g].triangles);
      if (dop_pick_end(&depth) && (!b.transparent_seen || depth < b.transparent_depth)) {
        b.transparent_depth = depth;
        b.transparent_seen = 1;
      }
      glEnable(GL_LIGHTING);
      continue;
    }
    if (b.transparent_pass && !transparent) continue;
    bool textured = false;
    if (m) {
      gl_set_material(*m);
      if (m->textured && b.texcoords && gl_set_texture(*m)) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 8, b.texcoords);
        glEnable(GL_TEXTURE_2D);
        textured = true;
      }
    }
    draw_triangles(first, b.groups[g].triangles);
    if (textured) {
      glDisable(GL_TEXTURE_2D);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
  }
  arrays_off();
}

// Draws the batch in one unlit colour for dop_draw_mesh's pick mode and for the stencil path. With
// group_pick each group gets its own pick, and the nearest hit names the material.
void gl_draw_mesh_flat() {
  MESH_BATCH& b = mesh_batch;
  build_vertices(false);
  front_face();
  gl_call_state_list(b.two_sided == 1 ? gl_state.list_state[1] : gl_state.list_state[0]);
  glDisable(GL_LIGHTING);
  gl_set_colour_index(b.flat_colour);
  gl_palette_colour(b.flat_colour);
  arrays_on(false);
  if (b.group_pick) {
    int first = 0;
    for (int g = 0; g < b.group_count; first += b.groups[g].triangles, ++g) {
      std::uint32_t depth = 0;
      dop_pick_begin();
      draw_triangles(first, b.groups[g].triangles);
      // Depths 700, 500 and 600 leave the group with 500, and a tie keeps the earlier group.
      // picked_seen is not cleared here, so a hit recorded before this call still competes.
      if (dop_pick_end(&depth) && (!b.picked_seen || depth < b.picked_depth)) {
        b.picked_depth = depth;
        b.picked_material = b.groups[g].material;
        b.picked_seen = 1;
      }
    }
  } else {
    draw_triangles(0, b.triangle_count);
  }
  arrays_off();
  glFinish();
}

// The mesh must come before the segments: it writes 1 where it is visible, and the marked segments
// then reset their pixels to 0.
void gl_draw_mesh_stencil() {
  if (gl_state.stencil_marking) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  }
  gl_draw_mesh_flat();
  glDisable(GL_STENCIL_TEST);
  dop_draw_segments();
}

void dop_draw_mesh() {
  MESH_BATCH& b = mesh_batch;
  if (b.pick_mode) {
    gl_draw_mesh_flat();
    return;
  }
  gl_state.stencil_marking = !b.no_mark;
  if (b.stencil_mark) {
    gl_draw_mesh_stencil();
    return;
  }
  build_vertices(true);
  front_face();
  gl_call_state_list(b.two_sided == 1 ? gl_state.list_state[1] : gl_state.list_state[0]);
  // -1 means that no single colour applies and the groups bring their own materials. An own colour
  // wins over the running colour, which is reduced to 0 to 15: 18 becomes 2.
  int material = -1;
  if (b.single_colour)
    material = b.has_own_colour ? b.own_colour : b.running_colour & 15;
  else if (b.has_own_colour)
    material = b.own_colour;
  if (material >= 0) {
    gl_call_colour_list(gl_state.list_material_base + static_cast<std::uint32_t>(material & 255));
    arrays_on(true);
    draw_triangles(0, b.triangle_count);
    arrays_off();
  } else {
    gl_draw_material_groups();
  }
  if (b.edges_wanted && b.edge_count > 0) {
    gl_call_state_list(gl_state.list_state[2]);
    gl_set_colour_index(b.edge_colour);
    glBegin(GL_LINES);
    for (int i = 0; i < 2 * b.edge_count; ++i) glVertex3fv(b.positions + 3 * b.edges[i]);
    glEnd();
  }
  if (b.show_normals && b.normals_on && b.normals) {
    gl_call_state_list(gl_state.list_state[2]);
    gl_set_colour_index(b.normal_colour);
    glBegin(GL_LINES);
    // g_vertices still holds what build_vertices made above, so this draws one line for each
    // corner, not one for each shared position.
    for (const VERTEX32& v : g_vertices) {
      glVertex3fv(v.position);
      glVertex3f(v.position[0] + v.normal[0] * b.normal_length, v.position[1] + v.normal[1] * b.normal_length,
                 v.position[2] + v.normal[2] * b.normal_length);
    }
    glEnd();
  }
  glFinish();
}

void dop_draw_segments() {
  const MESH_BATCH& b = mesh_batch;
  if (b.seg_count <= 0 || !b.seg_positions || !b.seg_indices) return;
  gl_call_state_list(gl_state.list_state[2]);
  gl_set_colour_index(b.current_colour);
  const bool marked = stencil_marked();
  if (marked) stencil_mark_begin();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, b.seg_positions);
  glDrawElements(GL_LINES, 2 * b.seg_count, GL_UNSIGNED_SHORT, b.seg_indices);
  glDisableClientState(GL_VERTEX_ARRAY);
  if (marked) glDisable(GL_STENCIL_TEST);
}

int dop_draw_line() {
  const MESH_BATCH& b = mesh_batch;
  gl_call_state_list(gl_state.list_state[2]);
  gl_set_colour_index(b.current_colour);
  const bool marked = stencil_marked();
  if (marked) stencil_mark_begin();
  glBegin(GL_LINES);
  glVertex3fv(b.line[0]);
  glVertex3fv(b.line[1]);
  glEnd();
  if (marked) glDisable(GL_STENCIL_TEST);
  return 0;
}

int dop_draw_marker() {
  const MESH_BATCH& b = mesh_batch;
  GLfloat feedback[20];
  // The buffer has to be given to GL before feedback mode is entered.
  glFeedbackBuffer(20, GL_3D, feedback);
  gl_call_state_list(gl_state.list_state[2]);
  gl_set_colour_index(b.current_colour);
  GLint mode = GL_RENDER;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  glRenderMode(GL_FEEDBACK);
  glBegin(GL_POINTS);
  glVertex3fv(b.marker_point);
  glEnd();
  // Leaving feedback mode returns the number of values written. A visible point gives four: the
  // token, then x, y and depth. A clipped point gives none, and the marker is then not drawn.
  const GLint values = glRenderMode(static_cast<GLenum>(mode));
  if (values < 4 || feedback[0] != GL_POINT_TOKEN) return 0;
  // Window coordinates of the point, made relative to the view's top-left corner.
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int w = viewport[2], h = viewport[3];
  const int x = static_cast<int>(feedback[1] - static_cast<float>(viewport[0]));
  const int y = h - 1 - static_cast<int>(feedback[2] - static_cast<float>(viewport[1]));
  const bool marked = stencil_marked();
  if (marked) stencil_mark_begin();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, w, 0, h, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  g_marker_height = h - 1;
  g_marker_colour = 0;
  glColor3ub(0, 0, 0);
  g_marker_depth = feedback[3];
  // The figure's first colour is always set.
  g_marker_colour = -1;
  glBegin(GL_POINTS);
  (render_hooks.marker_draw ? render_hooks.marker_draw : default_marker)(x, y, b.marker_code, b.current_colour,
                                                                         marker_pixel);
  glEnd();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  if (marked) glDisable(GL_STENCIL_TEST);
  // The figure set its colours with direct colour calls, so the remembered colour list no longer
  // tells the current colour.
  gl_state.last_colour_list = 0;
  glFinish();
  return 1;
}
