#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/gl/qt/qt_gl_provider.h"
#include "render/gl/gl_backend.h"
#include "render/gl/gl_settings.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"

namespace {

bool panel_size(void*, int* w, int* h) {
  *w = 80;
  *h = 60;
  return true;
}

int g_window = 0;

TEST(QtGlProvider, DrawsAPanelAndAPicture) {
  int argc = 1;
  char name[] = "gl_qt_tests";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  plat::gl_set_provider(&plat::gl_qt_provider());
  std::string why;
  ASSERT_TRUE(plat::gl_provider().available(&why)) << why;
  pal_init();
  draw_ops_install_gl();
  render_hooks.window_client_size = panel_size;
  gl_settings.b[7] = 4;  // stencil first: the display's 24-bit formats

  GL_CTX* panel = draw_ops.context_create(&g_window, 1);
  ASSERT_NE(panel, nullptr) << int(gl_create_stage);
  ASSERT_EQ(draw_ops.make_current(panel), 1);
  draw_ops.clear(46, 0, nullptr);
  std::uint8_t px[4] = {};
  glReadBuffer(GL_BACK);
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  draw_ops.swap();

  // A picture takes the window path.
  std::vector<std::uint8_t> pixels(40 * 30 * 3 + 64);
  int w = 0, h = 0;
  PIC_REQUEST r{};
  r.width = 40, r.height = 30, r.by_index = 1, r.index = 190;
  r.pixels = pixels.data(), r.out_width = &w, r.out_height = &h;
  ASSERT_EQ(draw_ops.render_picture(&r), 1);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(pixels[0], 0);    // blue
  EXPECT_EQ(pixels[1], 255);  // green
  EXPECT_EQ(pixels[2], 0);    // red

  draw_ops.context_release(nullptr, panel);
  plat::gl_set_provider(nullptr);
}

}  // namespace
