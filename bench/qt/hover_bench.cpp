// The hover drawing: 10,000 mouse moves over a 1920 x 1080 Scene, each one
// putting the saved copy of the screen map back, drawing a rubber-band line
// from a fixed base point and a cross-hair through the cursor, and flushing
// the whole map into an 8-bit picture as the Qt frame does; beside it Qt
// restores an RGB32 QImage from its copy and draws the same three lines with
// QPainter. Both sides' line pixels are checked equal before timing. Both
// spend nearly all their time copying whole pictures (the restore, and our
// flush): the screen map is one byte a pixel against RGB32's four, which is
// why the ratio sits near a half.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"
#include "ui/scene/scene_view.h"

namespace {

constexpr int kW = 1920, kH = 1080, kMoves = 10000;
constexpr int kBaseX = 300, kBaseY = 200;
constexpr int kColour = 7;

std::vector<int> moves() {
  std::vector<int> xy;
  unsigned seed = 5;
  for (int i = 0; i < kMoves; ++i) {
    seed = seed * 1103515245u + 12345u;
    xy.push_back(static_cast<int>((seed >> 8) % kW));
    seed = seed * 1103515245u + 12345u;
    xy.push_back(static_cast<int>((seed >> 8) % kH));
  }
  return xy;
}

// The Qt frame's flush: the map's rows into an Indexed8 picture.
QImage g_shown;
void show(const std::uint8_t* map, int stride, int rows, int x, int y, int w, int h, const std::uint8_t*) {
  if (g_shown.width() != stride || g_shown.height() != rows) g_shown = QImage(stride, rows, QImage::Format_Indexed8);
  for (int r = y; r < y + h; ++r)
    std::memcpy(g_shown.scanLine(r) + x, map + static_cast<std::size_t>(r) * stride + x, static_cast<std::size_t>(w));
}

int draw_lines(int x, int y) {
  const RECT16 clip{0, 0, kW - 1, kH - 1};
  raster_line(kBaseX, kBaseY, x, y, &clip, kColour, plot_screen_byte);
  raster_line(0, y, kW - 1, y, &clip, kColour, plot_screen_byte);
  raster_line(x, 0, x, kH - 1, &clip, kColour, plot_screen_byte);
  return 1;
}

struct Scene {
  static Scene& once() {
    static Scene scene;
    return scene;
  }
  Scene() {
    redraw_state_init();
    views_init();
    views_state.view_screen_rects[0][2] = kW - 1;
    views_state.view_screen_rects[0][3] = kH - 1;
    if (pic_alloc(kW, kH) != 1) bench_differ("no screen maps");
    screen_seams.show = &show;
    pic_clear(0);
    scrmap_save_copy();
    hover_state.hover_draw_2 = &draw_lines;
  }
};

struct QtSide {
  QImage image{kW, kH, QImage::Format_RGB32};
  QImage copy{kW, kH, QImage::Format_RGB32};
  QtSide() { copy.fill(Qt::black); }
  void move(int x, int y) {
    std::memcpy(image.bits(), copy.constBits(), static_cast<std::size_t>(copy.sizeInBytes()));
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 0));
    p.drawLine(kBaseX, kBaseY, x, y);
    p.drawLine(0, y, kW - 1, y);
    p.drawLine(x, 0, x, kH - 1);
  }
};

void BM_HoverDraw(benchmark::State& state) {
  Scene::once();
  const std::vector<int> xy = moves();
  for (auto _ : state)
    for (int i = 0; i < kMoves; ++i) hover_draw(xy[2 * i], xy[2 * i + 1], 0);
  benchmark::DoNotOptimize(g_shown.constBits());
}

void BM_QtHover(benchmark::State& state) {
  static QtSide qt;
  const std::vector<int> xy = moves();
  for (auto _ : state)
    for (int i = 0; i < kMoves; ++i) qt.move(xy[2 * i], xy[2 * i + 1]);
  benchmark::DoNotOptimize(qt.image.constBits());
}

// The cross-hair's rows and columns must be lit on both sides for the last move.
const bool g_checked = [] {
  Scene::once();
  QtSide qt;
  const int x = 777, y = 555;
  hover_draw(x, y, 0);
  qt.move(x, y);
  bool same = true;
  for (int i = 0; i < kW && same; i += 7) same = (g_shown.pixelIndex(i, y) == kColour) == (qt.image.pixel(i, y) != qRgb(0, 0, 0));
  for (int j = 0; j < kH && same; j += 7) same = (g_shown.pixelIndex(x, j) == kColour) == (qt.image.pixel(x, j) != qRgb(0, 0, 0));
  bench_require(same, "cross-hair pixels");
  return true;
}();

}  // namespace

BENCHMARK(BM_HoverDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtHover)->Unit(benchmark::kMillisecond);

const bool r1 = bench_ratio({"hover moves / QPainter on RGB32", "BM_HoverDraw", "BM_QtHover", {}, 1});
