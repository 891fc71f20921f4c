/*
 * Checks how a pixel format is chosen, how version and extension texts are read, and which buffer
 * methods end up in the tables. The choice runs against a provider that serves a list written in
 * the test, so the winner does not depend on the machine. The method tables are built by real
 * contexts on the driver, and one expectation there follows the driver's own extensions.
 */
#include "render/tests/gl/gl_fixture.h"

namespace {

using gltest::GlTest;

// Formats given by the test in place of the driver's.
class FakeFormats final : public plat::GlProvider {
 public:
  explicit FakeFormats(std::vector<plat::GlPixelFormat> formats) : formats_(std::move(formats)) {}
  bool available(std::string*) override { return true; }
  int display_bits() override { return 24; }
  void display_size(int& w, int& h) override { w = 1920, h = 1080; }
  int format_count() override { return static_cast<int>(formats_.size()); }
  // Format numbers start at 1, so number n is element n - 1, and 0 is free to mean that nothing
  // was chosen.
  bool describe_format(int n, plat::GlPixelFormat& out) override {
    if (n < 1 || n > format_count()) return false;
    out = formats_[static_cast<std::size_t>(n - 1)];
    return true;
  }
  // Surfaces and contexts are refused from here on: the choice needs nothing but the descriptions
  // and the display's colour bits.
  plat::GlSurface create_window_surface(void*, int, int, int) override { return nullptr; }
  plat::GlSurface create_pbuffer(int, int, int) override { return nullptr; }
  bool pbuffer_limits(int, plat::GlPbufferLimits&) override { return false; }
  void surface_size(plat::GlSurface, int& w, int& h) override { w = h = 0; }
  void destroy_surface(plat::GlSurface) override {}
  plat::GlContext create_context(int, plat::GlContext) override { return nullptr; }
  void destroy_context(plat::GlContext) override {}
  bool make_current(plat::GlSurface, plat::GlContext) override { return false; }
  bool swap(plat::GlSurface) override { return false; }
  void* proc_address(const char*) override { return nullptr; }

 private:
  std::vector<plat::GlPixelFormat> formats_;
};

// A double-buffered window format with OpenGL support; a case changes just the properties it is
// about.
plat::GlPixelFormat format(int depth, int stencil, std::uint32_t extra = 0, int colour = 24) {
  plat::GlPixelFormat f;
  f.flags = plat::PFD_DRAW_TO_WINDOW | plat::PFD_SUPPORT_OPENGL | plat::PFD_DOUBLEBUFFER | extra;
  f.color_bits = colour;
  f.red_bits = f.green_bits = f.blue_bits = 8;
  f.depth_bits = depth;
  f.stencil_bits = stencil;
  return f;
}

TEST(PixelFormat, BitsClass) {
  // Neighbouring sizes can share a class, as 1 and 2 do, or 8 and 10. Sizes such as 3 and 48 fall
  // into class 0 together with 0 itself.
  const int table[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 2}, {8, 3}, {10, 3}, {12, 4}, {15, 5},
                          {16, 6}, {24, 7}, {32, 8}, {64, 9}, {48, 0}};
  for (const auto& row : table) EXPECT_EQ(pf_bits_class(row[0]), row[1]) << row[0];
}

TEST(PixelFormat, ChoiceByScoreAndRequirements) {
  gl_state.gl_settings = gl_settings_defaults;
  struct Case {
    const char* what;
    std::vector<plat::GlPixelFormat> formats;
    std::uint8_t generic, swap_copy;
    int chosen;
  };
  // With 2 in both bytes the score decides. A generic byte of 1 passes over the plain format, and
  // a swap byte of 0 takes the swap-copy format although the other has more depth. In the last
  // case the first format has no depth and the second has 32 colour bits on a 24-bit display, so
  // the answer is 0.
  const Case cases[] = {
      {"equal scores keep the lower number", {format(24, 8), format(24, 8)}, 2, 2, 1},
      {"more depth wins", {format(16, 8), format(24, 0)}, 2, 2, 2},
      {"hardware before depth", {format(32, 8, plat::PFD_GENERIC_FORMAT), format(16, 0)}, 2, 2, 2},
      {"only generic formats", {format(16, 0), format(16, 0, plat::PFD_GENERIC_FORMAT)}, 1, 2, 2},
      {"swap copy required", {format(24, 8), format(16, 0, plat::PFD_SWAP_COPY)}, 2, 0, 2},
      {"no depth, other colour bits: none", {format(0, 8), format(24, 8, 0, 32)}, 2, 2, 0},
  };
  for (const Case& c : cases) {
    FakeFormats fake(c.formats);
    plat::gl_set_provider(&fake);
    gl_state.gl_settings.b[1] = c.generic;
    gl_state.gl_settings.b[2] = c.swap_copy;
    std::vector<PF_ITEM> items;
    EXPECT_EQ(pf_choose(fake.format_count(), &items), c.chosen) << c.what;
    // An answer of 0 names no format, and the subtraction below would wrap.
    if (c.chosen) {
      const std::size_t k = static_cast<std::size_t>(c.chosen - 1);
      // The item list keeps the plain score raised by one.
      EXPECT_EQ(items[k].score, pf_score(c.formats[k]) + 1) << c.what;
    }
  }
  // The provider was set to a local of the loop; null gives the default one back to the tests that
  // follow.
  plat::gl_set_provider(nullptr);
  gl_state.gl_settings = gl_settings_defaults;
}

TEST(PixelFormat, VersionTextsAndExtensionTokens) {
  struct Case {
    const char* text;
    int answer, major, minor;
  };
  // The minor number is read as a whole number and ends at the first other character, so
  // "2.10beta" gives 10. "12" has no point and is refused.
  const Case versions[] = {{"1.2.1 Vendor", 1, 1, 2}, {"4.5 (Compatibility Profile) Mesa", 1, 4, 5},
                           {"12", 0, 0, 0}, {"2.10beta", 1, 2, 10}};
  for (const Case& c : versions) {
    // Starting at -1 shows that a refused text still writes zeros to both numbers.
    int major = -1, minor = -1;
    EXPECT_EQ(gl_read_version(c.text, &major, &minor), c.answer) << c.text;
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
  // A name counts as present when it matches a whole token, so neither the start of a longer name
  // nor a bare prefix is found.
  const char* list = "GL_ARB_multitexture GL_EXT_abgr_long GL_NV_packed_depth_stencil";
  EXPECT_EQ(gl_token_in_list(list, "GL_EXT_abgr"), 0);  // the start of a longer token
  EXPECT_EQ(gl_token_in_list(list, "GL_EXT_abgr_long"), 1);
  EXPECT_EQ(gl_token_in_list(list, "GL_NV_packed_depth_stencil"), 1);
  EXPECT_EQ(gl_token_in_list(list, "GL_ARB"), 0);
  EXPECT_EQ(gl_token_in_list("", "GL_ARB"), 0);
}

TEST_F(GlTest, MethodTablesOnTheDriver) {
  // The platform regions never register; the depth pixels only with 24 + 8 bits.
  struct Case {
    std::uint8_t order[6];
    bool depth_pixels;
  };
  // The two orders differ in their first two criteria, 4 before 3 or 3 before 4, and that is
  // enough to change whether the depth-pixel method, id 6, is registered.
  const Case cases[] = {{{4, 3, 0, 1, 2, 5}, true}, {{3, 4, 0, 1, 2, 5}, false}};
  for (const Case& c : cases) {
    std::copy(c.order, c.order + 6, gl_state.gl_settings.b + 7);
    // Without this the next context could keep the format chosen under the previous order.
    gl_forget_format();
    GL_CTX* ctx = panel();
    ASSERT_NE(ctx, nullptr);
    bool has6 = false;
    for (int i = 0; i < gl_state.buf_tables[1].count; ++i) {
      EXPECT_NE(gl_state.buf_tables[1].entries[i].id, 3);
      has6 |= gl_state.buf_tables[1].entries[i].id == 6;
    }
    // The extension is asked of the driver, so the case also holds where the driver lacks it.
    EXPECT_EQ(has6, c.depth_pixels && gl_has_extension("GL_NV_packed_depth_stencil"));
    EXPECT_EQ(gl_state.buf_tables[0].entries[gl_state.buf_tables[0].count - 1].id, 1);
    draw_ops.context_release(nullptr, ctx);
  }
  // Preset 4 asks for regions the driver lacks: the defaults serve and the miss is reported.
  gl_state.gl_settings = gl_presets[3];
  // An answer of 1 reports that the wanted method was missing; the selection then falls back to
  // the default index.
  EXPECT_EQ(buf_methods_select(), 1);
  EXPECT_EQ(gl_state.buf_tables[0].selected, gl_state.buf_tables[0].default_index);
  gl_state.gl_settings = gl_settings_defaults;
  EXPECT_EQ(buf_methods_select(), 0);
}

}  // namespace
