// The two replays of the display lists against drawing the same lines
// directly, each pair in the same run:
// - 100,000 lines recorded as line records of the render list, played by
//   render_list_play through the drawing operations into one 512 x 512
//   pbuffer of llvmpipe (EGL, one thread), beside glBegin(GL_LINES), the vertices, glEnd
//   and one glFinish (goal within 2x);
// - 100,000 segments of a view's list replayed by displist_draw_view into
//   the 800 x 600 screen map, beside a loop calling raster_line on the same
//   pixels (goal within 1.5x). The replay writes the map's rows itself where
//   raster_line calls plot_screen_byte for each pixel, which is why the
//   replay comes out ahead.
// Each pair's pictures are compared before either side is timed.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "geom/kernel/vp2.h"
#include "render/displist/displist.h"
#include "render/displist/dl_replay.h"
#include "render/draw/draw.h"
#include "render/gl/gl_backend.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kSize = 512, kLines = 100000, kW = 800, kH = 600, kColour = 46;

const bool g_environment = [] {
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  // One rasteriser thread: steadier wall-clock times on a shared machine.
  setenv("LP_NUM_THREADS", "1", 0);
  return true;
}();

unsigned next(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// --- The render list through the drawing operations ---

struct GlScene {
  std::vector<float> lines;  // x, y, z twice a line
  GL_CTX* ctx = nullptr;
  int window = 0;
};

bool panel_size(void*, int* w, int* h) {
  *w = *h = kSize;
  return true;
}

GlScene& gl_scene() {
  static GlScene s = [] {
    GlScene s;
    unsigned seed = 5;
    for (int i = 0; i < 6 * kLines; ++i)
      s.lines.push_back(i % 3 == 2 ? 0.f : static_cast<float>(next(seed) % (kSize * 16)) / 16.f);
    pal_init();
    render_hooks.window_client_size = panel_size;
    draw_ops_install_gl();
    s.ctx = draw_ops.context_create(&s.window, 0);
    if (!s.ctx) bench_differ("no OpenGL context (EGL)");
    draw_ops.make_current(s.ctx);
    draw_ops.set_camera(nullptr, 1, nullptr, 0, kSize, 0, kSize, -1, 1, nullptr);
    draw_ops.set_lights(nullptr, nullptr, 1);
    // One object of 100,000 line records.
    bstream_free(&displist_state.displist5);
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_object(DlObject{nullptr, 2, kColour, 0, 0}, p);
    dl_put_record(&displist_state.displist5, DL_OBJECT, p);
    for (int i = 0; i < kLines; ++i) {
      dl_encode_line3(&s.lines[6 * static_cast<std::size_t>(i)], p);
      dl_put_record(&displist_state.displist5, DL_LINE3, p);
    }
    displist_put_end(&displist_state.displist5);
    return s;
  }();
  return s;
}

std::vector<std::uint8_t> gl_frame() {
  std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The two pictures may differ in at most one pixel of a hundred (llvmpipe's
// and the list's rounding of a line's ends).
void require_near(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, const char* what) {
  std::size_t off = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) off += std::memcmp(&a[i], &b[i], 3) != 0;
  bench_require(a.size() == b.size() && off * 100 <= a.size() / 4, what);
}

void play_render_list() {
  draw_ops.clear(15, 0, nullptr);
  render_list_play();
  glFinish();
}

void draw_lines_direct(const GlScene& s) {
  draw_ops.clear(15, 0, nullptr);
  gl_call_state_list(gl_state.list_state[2]);
  gl_set_colour_index(kColour);
  glBegin(GL_LINES);
  for (int i = 0; i < 2 * kLines; ++i) glVertex3fv(&s.lines[3 * static_cast<std::size_t>(i)]);
  glEnd();
  glFinish();
}

// Both sides draw once and their pictures are compared before either is timed.
const GlScene& gl_checked() {
  const GlScene& s = gl_scene();
  static const bool checked = [&s] {
    play_render_list();
    const std::vector<std::uint8_t> listed = gl_frame();
    draw_lines_direct(s);
    require_near(listed, gl_frame(), "the render list and the direct lines draw different pictures");
    return true;
  }();
  (void)checked;
  return s;
}

void BM_RenderListPlay(benchmark::State& state) {
  gl_checked();
  for (auto _ : state) play_render_list();
}

void BM_LinesDirect(benchmark::State& state) {
  const GlScene& s = gl_checked();
  for (auto _ : state) draw_lines_direct(s);
}

// --- A view's list into the screen map ---

struct RasterScene {
  VIEW_REC view{};
  std::vector<int> pixels;  // x0, y0, x1, y1 a segment, as the replay maps them
};

RasterScene& raster_scene() {
  static RasterScene s = [] {
    RasterScene s;
    pal_init();
    if (pic_alloc(kW, kH) != 1) bench_differ("no screen maps");
    VP2_MAP& m = s.view.proj.window;
    m.dx0 = 0, m.dy0 = 0, m.dx1 = kW - 1, m.dy1 = kH - 1;
    vp2_set_world_window(&m, 0, 0, kW, kH);
    s.view.flags = VIEW_DRAWN | VIEW_OPEN;
    std::uint8_t p[DL_PAYLOAD_MAX];
    dl_encode_object(DlObject{nullptr, 2, kColour, 0, 0}, p);
    dl_put_record(&s.view.display_list, DL_OBJECT, p);
    unsigned seed = 9;
    for (int i = 0; i < kLines; ++i) {
      float seg[4];
      for (int k = 0; k < 4; ++k) seg[k] = static_cast<float>(next(seed) % ((k % 2 ? kH : kW) * 16)) / 16.f;
      dl_encode_segment(seg, p);
      dl_put_record(&s.view.display_list, DL_SEGMENT, p);
      s.pixels.insert(s.pixels.end(), {vp2_world_x_to_device(&m, seg[0]), vp2_world_y_to_device(&m, seg[1]),
                                       vp2_world_x_to_device(&m, seg[2]), vp2_world_y_to_device(&m, seg[3])});
    }
    displist_put_end(&s.view.display_list);
    return s;
  }();
  return s;
}

std::vector<std::uint8_t> screen_copy() {
  return {screen_maps.screen_map, screen_maps.screen_map + static_cast<std::size_t>(screen_maps.stride) * kH};
}

void replay_view(RasterScene& s) {
  pic_clear(0);
  displist_draw_view(&s.view, &s.view.display_list, 0, 0);
}

void raster_direct(const RasterScene& s) {
  const RECT16 clip{0, 0, kW - 1, kH - 1};
  pic_clear(0);
  for (std::size_t i = 0; i < s.pixels.size(); i += 4)
    raster_line(s.pixels[i], s.pixels[i + 1], s.pixels[i + 2], s.pixels[i + 3], &clip, kColour, plot_screen_byte);
}

// Both sides draw once and their maps are compared (at most one byte of a
// hundred apart) before either is timed.
RasterScene& raster_checked() {
  RasterScene& s = raster_scene();
  static const bool checked = [&s] {
    replay_view(s);
    const std::vector<std::uint8_t> replayed = screen_copy();
    raster_direct(s);
    const std::vector<std::uint8_t> direct = screen_copy();
    std::size_t off = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) off += direct[i] != replayed[i];
    bench_require(off * 100 <= direct.size(), "the replay and the direct raster lines draw different maps");
    return true;
  }();
  (void)checked;
  return s;
}

void BM_ViewListReplay(benchmark::State& state) {
  RasterScene& s = raster_checked();
  for (auto _ : state) replay_view(s);
}

void BM_RasterLinesDirect(benchmark::State& state) {
  const RasterScene& s = raster_checked();
  for (auto _ : state) raster_direct(s);
}

BENCHMARK(BM_RenderListPlay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LinesDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ViewListReplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterLinesDirect)->Unit(benchmark::kMillisecond);

const bool g_ratios = bench_ratio({"render list play / direct GL lines", "BM_RenderListPlay/real_time", "BM_LinesDirect/real_time", {}, 2.0,
                                   true}) &&
                      bench_ratio({"view list replay / direct raster_line", "BM_ViewListReplay", "BM_RasterLinesDirect",
                                   {}, 1.5});

}  // namespace
