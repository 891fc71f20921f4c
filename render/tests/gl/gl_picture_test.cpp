/*
 * Renders small scenes into pictures through draw_ops.render_picture and compares them with
 * pictures computed on the CPU. A test sets g_scene and calls shoot; the projection hook records
 * the picture's size and sets a camera of one unit per pixel, then the scene hook draws with that
 * size. as_picture turns the result into top-first RGBA, and expect_like compares it with some
 * room for rasterisation differences at edges. Other tests cover the size arithmetic, the client
 * rectangle and the mask.
 */
#include "render/tests/gl/gl_fixture.h"
#include "testing/picture_compare.h"

#include <cmath>
#include <fstream>
#include <vector>

namespace {

using gltest::GlTest;

// What the scene hook draws into a picture: set per test.
void (*g_scene)(int w, int h) = nullptr;
// Written by the projection hook and read by the scene hook, so the projection has to run first.
int g_w = 0, g_h = 0;
void projection(void*, const int rect[4], int, int) {
  // The rectangle's right and bottom are inclusive: a picture 100 wide arrives with rect[2] = 99.
  g_w = rect[2] + 1;
  g_h = rect[3] + 1;
  draw_ops.set_camera(nullptr, 1, nullptr, 0, g_w, 0, g_h, -1, 1, nullptr);
}
int scene(void*) {
  // With no scene set the picture is just the background, which is enough for the tests of sizes.
  if (g_scene) g_scene(g_w, g_h);
  return 1;
}

// The buffers are larger than the picture, so out_w and out_h, not the vector sizes, tell how much
// of them is valid. The mask stays empty when none was asked for.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels, mask;
  int out_w = 0, out_h = 0;
  int answer = 0;
};

Shot shoot(int width, int height, int background_index, bool with_mask) {
  Shot s;
  // Room for the largest picture the request can give.
  const std::size_t room = 2048u * 2048u * 3u + 4096u;
  s.pixels.assign(room, 0);
  if (with_mask) s.mask.assign(room, 0);
  PIC_REQUEST r{};
  r.width = width;
  r.height = height;
  r.by_index = 1;
  r.index = static_cast<std::uint8_t>(background_index);
  r.pixels = s.pixels.data();
  r.mask = with_mask ? s.mask.data() : nullptr;
  // These point into the local Shot and serve for the length of the call below; the request is not
  // kept after it.
  r.out_width = &s.out_w;
  r.out_height = &s.out_h;
  s.answer = draw_ops.render_picture(&r);
  return s;
}

// The picture (bottom row first, BGR, rows padded) as RGBA top row first.
ordel_test::Picture as_picture(const Shot& s) {
  ordel_test::Picture p;
  p.width = s.out_w;
  p.height = s.out_h;
  p.rgba.resize(static_cast<std::size_t>(p.width * p.height * 4));
  // Rows are padded to a multiple of 4 bytes: a width of 3 takes 9 bytes and is stored in 12,
  // while a width of 100 takes 300 and needs no padding.
  const int row = (p.width * 3 + 3) & ~3;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Row 0 of the result is the last stored row; for a height of 60 that is row 59.
      const std::uint8_t* src = &s.pixels[static_cast<std::size_t>((p.height - 1 - y) * row + x * 3)];
      std::uint8_t* dst = &p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
      // Red and blue change places and the alpha is made opaque.
      dst[0] = src[2], dst[1] = src[1], dst[2] = src[0], dst[3] = 255;
    }
  return p;
}

// Within 3 levels a channel; larger differences only on edge pixels (a
// neighbour of another expected colour), at most 1 % of the pixels. A failure
// leaves actual, expected and difference PNGs.
void expect_like(const ordel_test::Picture& got, const ordel_test::Picture& want, const std::string& name) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  // Copied for its size and alpha; the colours are overwritten with white where a pixel is off and
  // black elsewhere.
  ordel_test::Picture diff = want;
  int off = 0, off_inside = 0;
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      const std::size_t i = static_cast<std::size_t>((y * want.width + x) * 4);
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got.rgba[i + c] - want.rgba[i + c]));
      for (int c = 0; c < 3; ++c) diff.rgba[i + c] = static_cast<std::uint8_t>(worst > 3 ? 255 : 0);
      if (worst <= 3) continue;
      ++off;
      // The edge is looked for in the expected picture, so stray pixels in the actual one cannot
      // excuse themselves. Neighbours outside the picture are skipped.
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= want.width || ny >= want.height) continue;
          const std::size_t j = static_cast<std::size_t>((ny * want.width + nx) * 4);
          edge |= std::memcmp(&want.rgba[i], &want.rgba[j], 3) != 0;
        }
      off_inside += !edge;
    }
  // One differing pixel away from an edge is enough to fail. The 1 % is an integer division: 60
  // pixels for 100 x 60, 16 for 40 x 40.
  const bool ok = off_inside == 0 && off <= want.width * want.height / 100;
  EXPECT_TRUE(ok) << name << ": " << off << " pixels off, " << off_inside << " inside";
  if (!ok)
    for (auto [suffix, pic] : {std::pair{"actual", &got}, {"expected", &want}, {"difference", &diff}}) {
      std::ofstream(::testing::TempDir() + name + "_" + suffix + ".png", std::ios::binary)
          << ordel_test::png_bytes_of(*pic);
    }
}

ordel_test::Picture filled(int w, int h, std::uint32_t rgb) {
  ordel_test::Picture p;
  p.width = w, p.height = h;
  p.rgba.resize(static_cast<std::size_t>(w * h * 4));
  for (int i = 0; i < w * h; ++i) {
    p.rgba[static_cast<std::size_t>(i * 4)] = pal_red(rgb);
    p.rgba[static_cast<std::size_t>(i * 4 + 1)] = pal_green(rgb);
    p.rgba[static_cast<std::size_t>(i * 4 + 2)] = pal_blue(rgb);
    p.rgba[static_cast<std::size_t>(i * 4 + 3)] = 255;
  }
  return p;
}
// x1 and y1 are exclusive and y counts from the top. Nothing is clipped, so the rectangle must lie
// inside the picture.
void fill_rect(ordel_test::Picture& p, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* d = &p.rgba[static_cast<std::size_t>((y * p.width + x) * 4)];
      d[0] = pal_red(rgb), d[1] = pal_green(rgb), d[2] = pal_blue(rgb);
    }
}

class PictureTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // The hooks go in after the base SetUp, which clears them.
    render_hooks.picture_projection = projection;
    render_hooks.picture_draw_scene = scene;
    // A plain global outlives a test, so the previous test's scene would otherwise be drawn here.
    g_scene = nullptr;
  }
};

void flat_quads(int, int) {
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);  // the quads' depth keeps the mask's fill off them
  // The palette indices are 72 apart; the expected picture computes the same ones as 46 + 72 * i.
  const int colours[3] = {46, 118, 190};
  for (int i = 0; i < 3; ++i) {
    gl_set_colour_index(colours[i]);
    glRecti(10 + 30 * i, 10, 30 + 30 * i, 40);  // y up: rows 10..39 from the bottom
  }
}

TEST_F(PictureTest, FlatQuadsInPaletteColours) {
  g_scene = flat_quads;
  const Shot s = shoot(100, 60, 15, false);
  ASSERT_EQ(s.answer, 1);
  ASSERT_EQ(s.out_w, 100);
  // The quads were drawn with y upwards, so their span of 10 to 40 becomes 60 - 40 = 20 to 60 - 10
  // = 50 counted from the top.
  ordel_test::Picture want = filled(100, 60, pal_rgb_of_index(15));
  for (int i = 0; i < 3; ++i)
    fill_rect(want, 10 + 30 * i, 60 - 40, 30 + 30 * i, 60 - 10, pal_rgb_of_index(46 + 72 * i));
  expect_like(as_picture(s), want, "flat_quads");
}

void textured_quad(int, int) {
  // The arrays are static because mesh_batch keeps pointers to them after this function has
  // returned.
  static std::uint8_t texels[2 * 4 * 2] = {};  // 2 x 2, BGR rows padded to 8 bytes
  const std::uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  // Texel i goes to row i / 2 and column i % 2: texel 3 starts at byte 8 + 3 = 11, and bytes 6 and
  // 7 of each row are padding.
  for (int i = 0; i < 4; ++i) std::memcpy(&texels[(i / 2) * 8 + (i % 2) * 3], colours[i], 3);
  static float tex[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  // The quad is 40 units wide and high and so covers the whole 40 x 40 picture.
  static float pos[12] = {0, 0, 0, 40, 0, 0, 40, 40, 0, 0, 40, 0};
  static float nrm[3] = {0, 0, 1};
  static std::uint16_t corners[4] = {0, 1, 2, 3}, normals[4] = {}, tris[6] = {0, 1, 2, 0, 2, 3};
  static MESH_GROUP group{2, 0};
  static MESH_MATERIAL m;
  static MESH_MATERIAL* mats[256] = {&m};
  m = MESH_MATERIAL{};
  m.index = 15;  // white
  m.textured = 1;
  m.texture_id = 7;
  m.tex_width = m.tex_height = 2;
  m.pixels = texels;
  // The scene hook takes no mode, so the test passes it in through running_colour, which must be
  // set before shoot.
  m.mode = static_cast<std::uint8_t>(mesh_batch.running_colour);  // the test's mode
  // Both modes use texture id 7, so the record of the last texture is cleared before each draw.
  mesh_batch.last_texture = 0;
  mesh_batch.positions = pos, mesh_batch.normals = nrm, mesh_batch.corner_position = corners;
  mesh_batch.corner_normal = normals, mesh_batch.texcoords = tex, mesh_batch.vertex_count = 4;
  mesh_batch.triangles = tris, mesh_batch.triangle_count = 2, mesh_batch.groups = &group;
  mesh_batch.group_count = 1, mesh_batch.materials = mats, mesh_batch.ccw = 1;
  draw_ops.set_lights(nullptr, nullptr, 1);  // the headlight: the white material lit full
  draw_ops.draw_mesh();
}

TEST_F(PictureTest, ATexturedQuadInDecalAndModulateModes) {
  g_scene = textured_quad;
  for (int mode : {1, 2}) {
    mesh_batch.running_colour = mode;
    const Shot s = shoot(40, 40, 0, false);
    ASSERT_EQ(s.answer, 1);
    // Decal shows the texel as it is; modulate multiplies it by the lit white material.
    ordel_test::Picture want = filled(40, 40, 0);
    // Red is the lowest byte here, so 0x0000FF is the texel stored as 0, 0, 255 in BGR.
    // Multiplying by full white changes nothing, which is why both modes are compared with the
    // same picture.
    const std::uint32_t texel[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    // Texture rows run upwards: texels 0 and 1 fill the lower half, rows 20 to 39, and texels 2
    // and 3 the upper half.
    for (int i = 0; i < 4; ++i)
      fill_rect(want, (i % 2) * 20, 20 - (i / 2) * 20, (i % 2) * 20 + 20, 40 - (i / 2) * 20, texel[i]);
    expect_like(as_picture(s), want, mode == 1 ? "decal" : "modulate");
  }
}

TEST_F(PictureTest, LitTrianglesAgainstAGouraudPicture) {
  g_scene = [](int, int) {
    draw_ops.set_lights(nullptr, nullptr, 1);  // headlight along -z
    gl_call_state_list(gl_state.list_state[1]);
    gl_call_colour_list(gl_state.list_material_base + 15);
    const D_POINT v[3] = {{0, 0, 0}, {64, 0, 0}, {0, 64, 0}};
    const double s = std::sqrt(0.5);
    // The normals have unit length and the light runs along z, so their z parts are the n.l values
    // used for the expected corners: 1, sqrt(0.5) and 0.8.
    const D_POINT n[3] = {{0, 0, 1}, {s, 0, s}, {0, 0.6, 0.8}};
    draw_ops.triangle(v, n, nullptr);
  };
  const Shot s = shoot(64, 64, 0, false);
  ASSERT_EQ(s.answer, 1);
  // Each corner: model ambient 0.2 x material ambient 0.8 (white brought to
  // 0.8) + n.l x diffuse 1; the headlight has no specular part.
  const double corner[3] = {0.16 + 1.0, 0.16 + std::sqrt(0.5), 0.16 + 0.8};
  ordel_test::Picture want = filled(64, 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Colours are taken at pixel centres, with y turned upwards; the corners of the triangle are
      // (0,0), (64,0) and (0,64).
      const double px = x + 0.5, py = 63 - y + 0.5;
      if (px + py >= 64) continue;
      const double b = px / 64, c = py / 64, a = 1 - b - c;
      // The first corner sums to 1.16 and is clamped before interpolation, as OpenGL does with
      // vertex colours; clamping just the result would make the area around it too bright. For x =
      // 31, y = 32 the weights are a = 0.0156 and b = c = 0.4922, which gives 0.915 and a grey of
      // 233.
      const double v = std::min(1.0, a * std::min(1.0, corner[0]) + b * corner[1] + c * corner[2]);
      const auto g = static_cast<std::uint32_t>(std::lround(v * 255));
      fill_rect(want, x, y, x + 1, y + 1, g | g << 8 | g << 16);
    }
  expect_like(as_picture(s), want, "gouraud");
}

TEST_F(PictureTest, ABoxMeshWithEdges) {
  g_scene = [](int, int) {
    // The half-unit coordinates run the outline through pixel centres, so the row an edge lands on
    // is not left to rounding.
    static float pos[12] = {8.5f, 8.5f, 0, 56.5f, 8.5f, 0, 56.5f, 40.5f, 0, 8.5f, 40.5f, 0};
    static float nrm[3] = {0, 0, 1};
    static std::uint16_t corners[4] = {0, 1, 2, 3}, normals[4] = {}, tris[6] = {0, 1, 2, 0, 2, 3};
    // Pairs of corner numbers, the last pair closing the outline.
    static std::uint16_t edges[8] = {0, 1, 1, 2, 2, 3, 3, 0};
    mesh_batch.positions = pos, mesh_batch.normals = nrm, mesh_batch.corner_position = corners;
    mesh_batch.corner_normal = normals, mesh_batch.vertex_count = 4, mesh_batch.triangles = tris;
    mesh_batch.triangle_count = 2, mesh_batch.ccw = 1, mesh_batch.has_own_colour = 1, mesh_batch.own_colour = 15;
    mesh_batch.edges_wanted = 1, mesh_batch.edges = edges, mesh_batch.edge_count = 4, mesh_batch.edge_colour = 46;
    draw_ops.state_mode(100);
    glDisable(GL_LIGHTING);
    draw_ops.draw_mesh();
  };
  const Shot s = shoot(64, 48, 0, false);
  ASSERT_EQ(s.answer, 1);
  const ordel_test::Picture got = as_picture(s);
  // The face is lit white material (unlit: its current colour), the outline red over it.
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &got.rgba[static_cast<std::size_t>((y * 64 + x) * 4)];
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
  };
  // The lower edge lies at y = 8.5, which is row 8 from the bottom and row 47 - 8 = 39 from the
  // top. Red is the lowest byte.
  EXPECT_EQ(at(32, 47 - 8), 0x0000FFu);   // bottom edge
  EXPECT_EQ(at(2, 2), 0u);                // background
  EXPECT_NE(at(32, 24), 0u);              // face
  EXPECT_NE(at(32, 24), 0x0000FFu);
}

TEST(PictureSizes, FittedIntoTheLimitsAlongTheTighterSide) {
  struct Case {
    int w, h, max_w, max_h, out_w, out_h;
  };
  // The tighter side sets the scale: 4000 x 1000 shrinks by 2048 / 4000, which gives 2048 x 512. A
  // size that already fits is not enlarged.
  for (const Case& c : {Case{4000, 1000, 2048, 2048, 2048, 512}, Case{1000, 4000, 2048, 2048, 512, 2048},
                        Case{2048, 2048, 2048, 2048, 2048, 2048}, Case{640, 480, 2048, 2048, 640, 480}}) {
    int w = 0, h = 0;
    image_fit_size(c.w, c.h, c.max_w, c.max_h, &w, &h);
    EXPECT_EQ(w, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.out_h) << c.w << "x" << c.h;
    // The budget is exactly the number of pixels, so this tests the boundary itself.
    image_scale_size(c.out_w, c.out_h, c.out_w * c.out_h, &w, &h);
    EXPECT_EQ(w, c.out_w);  // within the budget: unchanged
    EXPECT_EQ(h, c.out_h);
  }
}

TEST(PictureSizes, TheTargetsRectangleIsItsWindowsElseTheOneItKeeps) {
  // There is no fixture here, so the globals are saved and put back by hand; otherwise gl_state
  // would go on pointing at the local target.
  const GL_STATE kept_state = gl_state;
  const RENDER_HOOKS kept_hooks = render_hooks;
  GL_CTX target;
  target.rect[0] = 5, target.rect[1] = 6, target.rect[2] = 645, target.rect[3] = 486;
  // Filled with ones so that the empty rectangle for no current context has to be written, not
  // merely left alone.
  int r[4] = {1, 1, 1, 1};
  gl_state.gl_current_ctx = nullptr;
  draw_target_client_rect(r);
  EXPECT_EQ(r[2] - r[0] + r[3] - r[1], 0);
  gl_state.gl_current_ctx = &target;
  draw_target_client_rect(r);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{5, 6, 645, 486}));
  int w = 0, h = 0;
  gl_client_size(&w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  static int window_marker = 0;
  // With a window set, its client size wins and the rectangle starts at 0, 0; the target's own
  // rect is no longer used.
  target.window = &window_marker;
  render_hooks.window_client_size = [](void*, int* cw, int* ch) {
    *cw = 300, *ch = 200;
    return true;
  };
  draw_target_client_rect(r);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 0, 300, 200}));
  gl_state = kept_state;
  render_hooks = kept_hooks;
}

TEST_F(PictureTest, SizesFittedAndTheRetry) {
  int w = 0, h = 0;
  image_fit_size(3000, 1000, 2048, 2048, &w, &h);
  EXPECT_EQ(w, 2048);
  // 1000 * 2048 / 3000 is 682.67, rounded to 683.
  EXPECT_EQ(h, 683);
  image_scale_size(300, 200, 0, &w, &h);  // a limit of 0: width x height
  EXPECT_EQ(w * h, 60000);
  image_scale_size(300, 200, 6000, &w, &h);
  EXPECT_LE(w * h, 6000);
  // Whole-number sides cannot keep the ratio exactly, hence the tolerance.
  EXPECT_NEAR(static_cast<double>(w) / h, 1.5, 0.1);

  // Above 2048 the request is fitted keeping the aspect.
  Shot s = shoot(3000, 1000, 7, false);
  EXPECT_EQ(s.answer, 1);
  EXPECT_EQ(s.out_w, 2048);
  EXPECT_EQ(s.out_h, 683);
  // A forced small pbuffer limit beyond the screen takes the retry.
  gl_state.pic_limit_override = {2000, 1100, 100000};
  // 600 x 400 is 240000 pixels, inside the limits on the sides but above the limit of 100000.
  s = shoot(600, 400, 7, false);
  EXPECT_EQ(s.answer, 1);
  EXPECT_LE(s.out_w * s.out_h, 100000);
  EXPECT_NEAR(static_cast<double>(s.out_w) / s.out_h, 1.5, 0.05);
  // With pbuffers off a request larger than the display is fitted to it.
  gl_state.pic_limit_override = {};
  gl_state.gl_settings.b[5] |= GLS_NO_PBUFFER;
  s = shoot(2000, 1000, 7, false);
  EXPECT_EQ(s.answer, 1);
  EXPECT_EQ(s.out_w, 1920);
  // The width is the tighter side: 1920 / 2000 is 0.96, and 0.96 * 1000 is 960.
  EXPECT_EQ(s.out_h, 960);
}

TEST_F(PictureTest, TheMaskDiffersOnlyInTheBlueOfTheBackground) {
  g_scene = flat_quads;
  for (int background : {0, 15}) {
    const Shot s = shoot(100, 60, background, true);
    ASSERT_EQ(s.answer, 1);
    const int row = (100 * 3 + 3) & ~3;
    // The background's blue is turned to its opposite: 255 over black, 0 over white.
    const int want_blue = background == 0 ? 255 : 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * row + x * 3);
        // The buffers are compared as stored, bottom row first, so the quads keep rows 10 to 39
        // without a flip. In x they cover 10 to 29, 40 to 59 and 70 to 89.
        const bool quad = y >= 10 && y < 40 && x >= 10 && x < 90 && (x - 10) % 30 < 20;
        // Byte 0 of a pixel is blue; green and red must be the same in the mask everywhere.
        ASSERT_EQ(s.mask[i + 1], s.pixels[i + 1]);
        ASSERT_EQ(s.mask[i + 2], s.pixels[i + 2]);
        if (quad)
          ASSERT_EQ(s.mask[i], s.pixels[i]) << x << "," << y;
        else
          ASSERT_EQ(s.mask[i], want_blue) << x << "," << y;
      }
  }
}

}  // namespace
