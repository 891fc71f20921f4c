/*
 * Draws small scenes through the draw_ops table into an OpenGL window and checks the colours,
 * depths, stencil values and GL state that come back. A test calls panel() before it draws;
 * choices that affect the pixel format go into gl_state.gl_settings ahead of that call. Input for
 * the mesh, segment and marker calls travels through the global mesh_batch, and answers return as
 * return values, in mesh_batch or gl_state, or through pixel reads. pixel() counts rows from the
 * top, while glReadPixels and the world y of pixel_camera count from the bottom, hence the many
 * g_window_h - 1 - y.
 */
#include "render/tests/gl/gl_fixture.h"

namespace {

using gltest::GlTest;

// A quad from (x0, y0) to (x1, y1) in pixels at depth z (-1 far .. 1 near).
void pixel_camera() {
  int w = 0, h = 0;
  // The ranges come from the client size, so one world unit is one pixel. Window depth is (1 - z)
  // / 2: z = 0 gives 0.5 and z = 0.5 gives 0.25.
  gl_client_size(&w, &h);
  draw_ops.set_camera(nullptr, 1, nullptr, 0, w, 0, h, -1, 1, nullptr);
}

TEST_F(GlTest, ClearingWith242KeepsTheColourBuffer) {
  ASSERT_NE(panel(), nullptr);
  draw_ops.clear(46, 0, nullptr);  // red
  // Red sits in the low byte, so red reads 0x0000FF and green 0x00FF00.
  EXPECT_EQ(pixel(3, 3), 0x0000FFu);
  // A stray clear depth: if the clear relied on the current GL value instead of setting its own,
  // the read below would give 0.25, not 1.
  glClearDepth(0.25);
  draw_ops.clear(242, 1, nullptr);
  EXPECT_EQ(pixel(3, 3), 0x0000FFu);
  float depth = 0;
  glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_FLOAT_EQ(depth, 1.f);
  // A rectangle limits the clear (y downwards).
  const int rect[4] = {0, 0, 10, 10};
  draw_ops.clear(190, 0, rect);  // green
  EXPECT_EQ(pixel(2, 2), 0x00FF00u);
  EXPECT_EQ(pixel(20, 20), 0x0000FFu);
}

// The screen map of the raster test: 8 x 6, view 0 the whole of it, 1 reaching past it.
std::uint8_t g_map[6][8];
// Corners are inclusive: 0..7 by 0..5 covers all 8 x 6 bytes. Of view 1 only columns 4..7 and rows
// 3..5 exist in the map, 4 x 3 pixels.
int screen_view(int view, SCREEN_VIEW* out) {
  out->bytes = &g_map[0][0];
  out->width = 8;
  out->height = 6;
  if (view == 0) {
    out->x0 = 0, out->y0 = 0, out->x1 = 7, out->y1 = 5;
  } else {
    out->x0 = 4, out->y0 = 3, out->x1 = 11, out->y1 = 8;  // beyond the map
  }
  return 1;
}

TEST_F(GlTest, ShowRasterDrawsTheMapButNever243) {
  ASSERT_NE(panel(), nullptr);
  render_hooks.screen_view = screen_view;
  std::memset(g_map, 190, sizeof g_map);  // green
  g_map[0][0] = 243;
  g_map[5][7] = 46;  // red, bottom right
  draw_ops.clear(15, 0, nullptr);  // white
  EXPECT_EQ(draw_ops.show_raster(0, 1), 1);
  // The map's top row is the top of the view (the window's rows from 0).
  EXPECT_EQ(pixel(0, gltest::g_window_h - 6), 0xFFFFFFu);  // 243: untouched
  // The six map rows land on the window's bottom six, row 0 at g_window_h - 6 and row 5 at
  // g_window_h - 1.
  EXPECT_EQ(pixel(1, gltest::g_window_h - 6), 0x00FF00u);
  EXPECT_EQ(pixel(7, gltest::g_window_h - 1), 0x0000FFu);
  // A rectangle past the map reads only the part inside it.
  draw_ops.clear(15, 0, nullptr);
  EXPECT_EQ(draw_ops.show_raster(1, 0), 1);
  EXPECT_EQ(pixel(0, gltest::g_window_h - 6), 0x00FF00u);
  // View 1 has four columns inside the map, drawn at x = 0..3, so x = 5 keeps the white of the
  // clear.
  EXPECT_EQ(pixel(5, gltest::g_window_h - 6), 0xFFFFFFu);
}

TEST_F(GlTest, AnEmptyPickAnswersZeroAndLeavesTheDepth) {
  ASSERT_NE(panel(), nullptr);
  pixel_camera();
  draw_ops.pick_begin();
  // An arbitrary value that shows whether pick_end writes to depth when nothing was hit.
  std::uint32_t depth = 12345;
  EXPECT_EQ(draw_ops.pick_end(&depth), 0);
  EXPECT_EQ(depth, 12345u);
  draw_ops.pick_begin();
  glBegin(GL_TRIANGLES);
  glVertex3f(1, 1, 0), glVertex3f(30, 1, 0), glVertex3f(1, 30, 0);
  glEnd();
  EXPECT_EQ(draw_ops.pick_end(&depth), 1);
  // The depth is scaled to the full 32-bit range; the triangle at z = 0 lies halfway.
  EXPECT_NEAR(depth / 4294967295.0, 0.5, 0.01);
}

TEST_F(GlTest, AnEmptySegmentBatchChangesNoState) {
  ASSERT_NE(panel(), nullptr);
  gl_call_state_list(gl_state.list_state[0]);
  const std::uint32_t state = gl_state.last_state_list, colour = gl_state.last_colour_list;
  // The mark asks for stencil work, so an early return has something to skip. No segments are set
  // here: the test counts on the batch starting out empty.
  mesh_batch.stencil_mark = 1;
  draw_ops.draw_segments();
  EXPECT_EQ(gl_state.last_state_list, state);
  EXPECT_EQ(gl_state.last_colour_list, colour);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(GlTest, SegmentsDrawInTheCurrentColourAndUnmarkTheStencil) {
  // Stencil bits first: the default order prefers 32 depth bits without a stencil.
  const std::uint8_t order[6] = {4, 0, 1, 2, 3, 5};
  // Must precede panel(), whose pixel format is checked for 8 stencil bits just below.
  std::copy(order, order + 6, gl_state.gl_settings.b + 7);
  ASSERT_NE(panel(), nullptr);
  ASSERT_EQ(gl_state.pf.stencil_bits, 8);
  draw_ops.clear(15, 1, nullptr);
  pixel_camera();
  // Half units hit pixel centres: the line runs along row 10 from the bottom, from column 0 to 63.
  const float positions[] = {0.5f, 10.5f, 0, 63.5f, 10.5f, 0};
  const std::uint16_t indices[] = {0, 1};
  mesh_batch.seg_positions = positions;
  mesh_batch.seg_indices = indices;
  mesh_batch.seg_count = 1;
  mesh_batch.current_colour = 46;
  mesh_batch.stencil_mark = 1;
  draw_ops.draw_segments();
  const int y = gltest::g_window_h - 1 - 10;
  EXPECT_EQ(pixel(20, y), 0x0000FFu);
  // Starts at neither 0 nor 1, so a read that fails cannot pass for an unmarked pixel.
  std::uint8_t stencil = 9;
  glReadPixels(20, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
  EXPECT_EQ(stencil, 0);
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  // The background fill paints only where the stencil is still 1.
  render_hooks.stencil_background = 1;
  draw_ops.fill_background(190, nullptr);
  EXPECT_EQ(pixel(20, y), 0x0000FFu);
  EXPECT_EQ(pixel(20, 5), 0x00FF00u);
}

TEST_F(GlTest, AMarkerOutsideTheViewVolumeAnswersZero) {
  ASSERT_NE(panel(), nullptr);
  pixel_camera();
  draw_ops.clear(15, 0, nullptr);
  mesh_batch.item_kind = ITEM_MARKER;
  mesh_batch.current_colour = 46;
  mesh_batch.marker_code = 1;
  // x = 500 lies beyond the right edge of the camera's range, which ends at the window's width.
  const float outside[3] = {500, 10, 0};
  std::copy(outside, outside + 3, mesh_batch.marker_point);
  EXPECT_EQ(draw_ops.draw_marker(), 0);
  const float inside[3] = {20.5f, 20.5f, 0};
  std::copy(inside, inside + 3, mesh_batch.marker_point);
  EXPECT_EQ(draw_ops.draw_marker(), 1);
  EXPECT_EQ(pixel(20, gltest::g_window_h - 1 - 20), 0x0000FFu);
}

// One quad of two triangles as a mesh batch with one group of a material.
struct Quad {
  float positions[12];
  float normals[3] = {0, 0, 1};
  std::uint16_t corner_position[4] = {0, 1, 2, 3};
  std::uint16_t corner_normal[4] = {0, 0, 0, 0};
  // Both triangles run counter-clockwise when x0 < x1 and y0 < y1, matching the ccw flag set in
  // load().
  std::uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
  MESH_GROUP group{2, 0};
  MESH_MATERIAL material;
  MESH_MATERIAL* materials[256] = {};
  Quad(float x0, float y0, float x1, float y1, float z)
      : positions{x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z} {
    materials[0] = &material;
  }
  // Hands the batch pointers into this object, not copies, so the quad must outlive the last
  // draw_mesh(). Copying a Quad would also leave materials[0] pointing at the source's material.
  void load() {
    mesh_batch.positions = positions;
    mesh_batch.normals = normals;
    mesh_batch.corner_position = corner_position;
    mesh_batch.corner_normal = corner_normal;
    mesh_batch.vertex_count = 4;
    mesh_batch.triangles = triangles;
    mesh_batch.triangle_count = 2;
    mesh_batch.groups = &group;
    mesh_batch.group_count = 1;
    mesh_batch.materials = materials;
    mesh_batch.ccw = 1;
  }
};

TEST_F(GlTest, InTheOpaquePassATransparentGroupIsInvisibleButReportsItsDepth) {
  ASSERT_NE(panel(), nullptr);
  draw_ops.clear(15, 0, nullptr);
  pixel_camera();
  draw_ops.set_lights(nullptr, nullptr, 1);
  Quad quad(0, 0, 40, 40, 0.5f);
  quad.material.transparent = 1;
  quad.load();
  draw_ops.draw_mesh();
  EXPECT_EQ(pixel(10, gltest::g_window_h - 10), 0xFFFFFFu);
  ASSERT_EQ(mesh_batch.transparent_seen, 1);
  // z = 0.5 gives (1 - 0.5) / 2 = 0.25 of the 32-bit range.
  EXPECT_NEAR(mesh_batch.transparent_depth / 4294967295.0, 0.25, 0.01);
  // In the transparent pass it shows.
  mesh_batch.transparent_pass = 1;
  draw_ops.draw_mesh();
  EXPECT_NE(pixel(10, gltest::g_window_h - 10), 0xFFFFFFu);
}

TEST_F(GlTest, ATexturedGroupWithoutPixelsIsDrawnUntextured) {
  ASSERT_NE(panel(), nullptr);
  draw_ops.clear(0, 0, nullptr);
  pixel_camera();
  draw_ops.set_lights(nullptr, nullptr, 1);
  Quad quad(0, 0, 40, 40, 0.5f);
  // White on the black clear, so a quad that is missing or left black fails the pixel check.
  quad.material.index = 15;
  quad.material.textured = 1;
  quad.material.texture_id = 3;
  const float texcoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  quad.load();
  mesh_batch.texcoords = texcoords;
  draw_ops.draw_mesh();
  GLint bound = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(mesh_batch.last_texture, 0u);
  EXPECT_EQ(pixel(10, gltest::g_window_h - 10), 0xFFFFFFu);  // the lit white material
}

TEST_F(GlTest, SaveThenRestoreGivesThePictureBackBitForBit) {
  gl_state.gl_settings.b[3] = 4;  // read and draw pixels for colour
  gl_state.gl_settings.b[4] = 6;  // packed depth and stencil
  const std::uint8_t order[6] = {4, 3, 0, 1, 2, 5};
  std::copy(order, order + 6, gl_state.gl_settings.b + 7);
  GL_CTX* c = panel();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(gl_state.buf_tables[0].entries[gl_state.buf_tables[0].selected].id, 4);
  draw_ops.clear(15, 0, nullptr);
  pixel_camera();
  // With lighting on, the glColor calls below would not set the vertex colours directly.
  glDisable(GL_LIGHTING);
  glBegin(GL_TRIANGLES);
  // Colour and depth vary across the triangle, so a shifted or flipped restore shows up, which a
  // flat fill could hide.
  glColor3ub(200, 30, 90), glVertex3f(0, 0, 0.3f);
  glColor3ub(10, 250, 40), glVertex3f(60, 5, -0.2f);
  glColor3ub(90, 90, 255), glVertex3f(20, 45, 0.7f);
  glEnd();
  const auto before = back_buffer();
  std::vector<float> depth_before(64 * 48);
  glReadPixels(0, 0, 64, 48, GL_DEPTH_COMPONENT, GL_FLOAT, depth_before.data());
  draw_ops.save_buffers(1);
  // Two buffers count as saved if entry 6 was selected for depth, otherwise colour alone; the
  // depth comparison below depends on the same choice.
  EXPECT_EQ(draw_ops.saved_buffers(c), gl_state.buf_tables[1].entries[gl_state.buf_tables[1].selected].id == 6 ? 2 : 1);
  // Overwrites the picture with red, so the match afterwards must come from the saved copy.
  draw_ops.clear(46, 0, nullptr);
  draw_ops.restore_buffers(1);
  EXPECT_EQ(back_buffer(), before);
  if (gl_state.buf_tables[1].entries[gl_state.buf_tables[1].selected].id == 6) {
    std::vector<float> depth_after(64 * 48);
    glReadPixels(0, 0, 64, 48, GL_DEPTH_COMPONENT, GL_FLOAT, depth_after.data());
    EXPECT_EQ(depth_after, depth_before);
  }
}

}  // namespace
