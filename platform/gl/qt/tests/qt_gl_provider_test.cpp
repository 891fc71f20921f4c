/*
 * Drives the toolkit's surface provider and the drawing operations on a live display, with windows
 * made through the platform layer. One context is created, cleared, read back and swapped, and the
 * same operations render a small picture into memory. Then a registered window procedure records
 * which window got which mouse message while events are sent straight to the panel's toolkit
 * window. The steps share process-wide state (the provider, the size hook, the mouse capture and
 * the two record vectors), so their order within the single test matters.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <vector>

#include "platform/gl/qt/qt_gl_provider.h"
#include "platform/ui/window.h"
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

// Only its address is used, as the panel's window handle; it is no real window, so the size has to
// come from panel_size.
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
  gl_state.gl_settings.b[7] = 4;  // stencil first: the display's 24-bit formats

  GL_CTX* panel = draw_ops.context_create(&g_window, 1);
  ASSERT_NE(panel, nullptr) << int(gl_state.gl_create_stage);
  ASSERT_EQ(draw_ops.make_current(panel), 1);
  draw_ops.clear(46, 0, nullptr);
  std::uint8_t px[4] = {};
  // The back buffer is read before the swap, because its contents are undefined afterwards.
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
  // Three bytes a pixel in the order blue, green, red: 40 * 30 * 3 = 3600 bytes, with 64 to spare.
  r.pixels = pixels.data(), r.out_width = &w, r.out_height = &h;
  ASSERT_EQ(draw_ops.render_picture(&r), 1);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(pixels[0], 0);    // blue
  EXPECT_EQ(pixels[1], 255);  // green
  EXPECT_EQ(pixels[2], 0);    // red

  draw_ops.context_release(nullptr, panel);

  // A panel's own window gives its mouse to the panel's procedure, in its pixels.
  static std::vector<std::pair<unsigned, std::intptr_t>> seen;
  // The procedure is a lambda without captures, so the vectors it fills must be static.
  static std::vector<plat::WindowHandle> seen_by;
  seen.clear();  // the procedure's record outlives a run of the test
  seen_by.clear();
  // For the wheel the upper half of wp is kept, which holds the distance; for the other messages
  // lp, which holds the position.
  plat::wnd_register_class("GlPanelTest", [](plat::WindowHandle w, unsigned m, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
    if (m >= plat::WM_MOUSEMOVE && m <= plat::WM_MOUSEWHEEL) {
      seen.push_back({m, m == plat::WM_MOUSEWHEEL ? static_cast<std::intptr_t>(wp >> 16) : lp});
      seen_by.push_back(w);
    }
    return 0;
  });
  plat::WindowHandle owner = plat::wnd_create("GlPanelTest", nullptr, {0, 0, 80, 60});
  ASSERT_NE(owner, nullptr);
  plat::GlSurface surface = plat::gl_provider().create_window_surface(owner, 1, 80, 60);
  ASSERT_NE(surface, nullptr);
  QWindow* window = nullptr;
  // The surface does not hand out its toolkit window, so it is found by its kind, visibility and
  // width.
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (w->surfaceType() == QSurface::OpenGLSurface && w->isVisible() && w->width() == 80) window = w;
  ASSERT_NE(window, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 7), QPointF(window->mapToGlobal(QPoint(5, 7))), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window, &press);
  QWheelEvent wheel(QPointF(5, 7), QPointF(window->mapToGlobal(QPoint(5, 7))), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QGuiApplication::sendEvent(window, &wheel);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, plat::WM_LBUTTONDOWN);
  EXPECT_EQ(seen[0].second, plat::wnd_make_lparam(5, 7));
  EXPECT_EQ(seen[1].first, plat::WM_MOUSEWHEEL);
  // The distance is a signed 16-bit number: its bits 0xFF88 read as 65416 until the cast makes
  // them -120.
  EXPECT_EQ(static_cast<std::int16_t>(seen[1].second), -120);

  // While another window holds the mouse, a drag's moves and its release over
  // the panel go to that window, in its pixels; so does the wheel.
  plat::WindowHandle holder = plat::wnd_create("GlPanelTest", nullptr, {200, 100, 260, 140});
  ASSERT_NE(holder, nullptr);
  plat::wnd_set_capture(holder);
  seen.clear();
  seen_by.clear();
  const QPoint global = window->mapToGlobal(QPoint(5, 7));
  // A drag's move names no button as its cause but the left one as held; the release below is the
  // reverse.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 7), QPointF(global), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QGuiApplication::sendEvent(window, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 7), QPointF(global), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QGuiApplication::sendEvent(window, &release);
  QGuiApplication::sendEvent(window, &wheel);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, plat::WM_MOUSEMOVE);
  EXPECT_EQ(seen[1].first, plat::WM_LBUTTONUP);
  // The holder's origin is at 200, 100, so a global point of 5, 7 would be expected as -195, -93.
  EXPECT_EQ(seen[1].second, plat::wnd_make_lparam(global.x() - 200, global.y() - 100));
  EXPECT_EQ(seen[2].first, plat::WM_MOUSEWHEEL);
  for (plat::WindowHandle by : seen_by) EXPECT_EQ(by, holder);
  // The double clicks below expect the panel's own pixels, so the capture has to end first.
  plat::wnd_release_capture();
  plat::wnd_destroy(holder);

  // A double click: press, release, the second press as the double click's
  // message (a press again for the other buttons, as the layer's windows
  // give it), release; never a press and a double click for one press.
  struct Case {
    Qt::MouseButton button;
    unsigned down, second, up;
  };
  const Case cases[] = {{Qt::LeftButton, plat::WM_LBUTTONDOWN, plat::WM_LBUTTONDBLCLK, plat::WM_LBUTTONUP},
                        {Qt::RightButton, plat::WM_RBUTTONDOWN, plat::WM_RBUTTONDOWN, plat::WM_RBUTTONUP},
                        {Qt::MiddleButton, plat::WM_MBUTTONDOWN, plat::WM_MBUTTONDOWN, plat::WM_MBUTTONUP}};
  for (const Case& c : cases) {
    seen.clear();
    QTest::mouseDClick(window, c.button, Qt::NoModifier, QPoint(5, 7));
    std::vector<unsigned> buttons;
    for (const auto& [message, lparam] : seen) {
      // Moves are passed over before the position check, as only the button messages and their
      // order are compared.
      if (message == plat::WM_MOUSEMOVE) continue;
      buttons.push_back(message);
      EXPECT_EQ(lparam, plat::wnd_make_lparam(5, 7)) << message;
    }
    EXPECT_EQ(buttons, (std::vector<unsigned>{c.down, c.up, c.second, c.up})) << c.button;
  }
  // The surface goes before the window that owns it, and the provider is unset while the
  // application object still exists.
  plat::gl_provider().destroy_surface(surface);
  plat::wnd_destroy(owner);
  plat::gl_set_provider(nullptr);
}

}  // namespace
