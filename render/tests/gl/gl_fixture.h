// The OpenGL back end on Mesa's llvmpipe through EGL: each test starts from
// the table's stubs with the back end installed, a fresh registry file and no
// context; a panel is a pbuffer of the size a fake window reports.
#pragma once

#include <EGL/egl.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gl/gl_provider.h"
#include "platform/libraries/boundary.h"
#include "platform/settings/registry.h"
#include "render/gl/gl_backend.h"
#include "render/gl/gl_settings.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"
#include "testing/temp_folder.h"

namespace gltest {

inline int g_window_w = 64, g_window_h = 48;
inline bool window_size(void*, int* w, int* h) {
  *w = g_window_w;
  *h = g_window_h;
  return true;
}
// Any non-null pointer stands for a window.
inline int g_fake_window = 0;

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // A missing display fails the test, never skips it.
    ASSERT_TRUE(plat::gl_provider().available(&why)) << why;
    plat::set_registry_file((folder_.path() / "registry.reg").string());
    draw_ops_reset();
    draw_ops_install_gl();
    render_hooks = RENDER_HOOKS{};
    render_hooks.window_client_size = window_size;
    mesh_batch = MESH_BATCH{};
    gl_state.gl_settings = gl_settings_defaults;
    gl_state.gl_settings_preset = 0;
    gl_forget_format();
    gl_state.pic_limit_override = {};
    g_window_w = 64;
    g_window_h = 48;
    pal_init();
  }
  void TearDown() override {
    for (GL_CTX* c : std::vector<GL_CTX*>(gl_state.gl_ctx_list)) draw_ops.context_release(c->window, c);
    plat::fault_clear();
    plat::set_registry_file("");
    draw_ops_reset();
    render_hooks = RENDER_HOOKS{};
  }
  // A panel context made current.
  GL_CTX* panel(int with_buffers = 1) {
    GL_CTX* c = draw_ops.context_create(&g_fake_window, with_buffers);
    if (c) draw_ops.make_current(c);
    return c;
  }
  // RGB of the pixel at x, y (y downwards) of the back buffer.
  static std::uint32_t pixel(int x, int y) {
    int w = 0, h = 0;
    gl_client_size(&w, &h);
    std::uint8_t p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, h - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  static std::vector<std::uint8_t> back_buffer() {
    int w = 0, h = 0;
    gl_client_size(&w, &h);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h * 4));
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
  }
  ordel_test::TempFolder folder_{"gltest"};
};

}  // namespace gltest
