// The software raster against the software OpenGL rasteriser (llvmpipe) on
// an 800 x 600 EGL pbuffer, the same primitives in the same run: 100,000 lines
// of random length up to 400 pixels (raster_line with the screen writer into
// an 800 x 600 map, beside GL_LINES from one vertex buffer), 10,000 filled
// rectangles (raster_fill_rect beside glRecti) and 2,000 filled 12-gons
// (raster_fill_polygons beside GL_POLYGON). GL sides end with one glFinish;
// times are wall-clock. The ratios are against llvmpipe with one thread
// (LP_NUM_THREADS=1); afterwards the GL side runs again in a child with
// llvmpipe's default threads, and its times are printed too.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "render/palette/palette.h"
#include "render/raster/raster.h"
#include "render/screen/screen_maps.h"

namespace {

// Draws the same pseudo-random lines, rectangles and 12-gons with the software raster into the
// screen maps and with OpenGL into a pbuffer, and times each side. The primitives, the GL context
// and the maps are each made once, on first use. Before a raster benchmark is timed, both sides
// draw its shapes once and their counts of covered pixels are compared. The environment must be
// set before the EGL display is initialised, and an exit handler starts the program again for the
// GL benchmarks alone, with an environment variable marking that child.
constexpr int kW = 800, kH = 600, kLines = 100000, kRects = 10000, kPolygons = 2000, kSides = 12;
constexpr double kPi = 3.141592653589793;
constexpr const char* kDefaultThreadsRun = "ORDEL_RASTER_BENCH_DEFAULT_THREADS";

// True only in the child started at exit. It leaves the thread count alone, skips the coverage
// checks and registers no exit handler, so it cannot start a further child.
bool default_threads_run() { return std::getenv(kDefaultThreadsRun) != nullptr; }

// llvmpipe reads its settings when the display starts: before anything else.
const bool g_environment = [] {
  // The last argument 0 keeps a value the user has already set. The thread count below is
  // overwritten instead, because the ratios are defined for one thread.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  if (!default_threads_run()) setenv("LP_NUM_THREADS", "1", 1);
  return true;
}();

struct Primitives {
  std::vector<int> lines;  // x0, y0, x1, y1
  std::vector<float> line_vertices;
  std::vector<RECT16> rects;
  std::vector<int> poly_x, poly_y;  // kSides a polygon
};

// A linear congruential step modulo 2^32. The low 8 bits are dropped because they repeat with
// short periods, which leaves 0 to 16777215. From seed 11 the first result is 13862286, so the
// first line starts at x = 13862286 % 800 = 686.
unsigned next(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// The seed is fixed, so every run and the child get the same shapes. The order of the next() calls
// is part of the data: adding or moving one changes all that follow.
const Primitives& primitives() {
  static const Primitives p = [] {
    Primitives p;
    unsigned seed = 11;
    for (int i = 0; i < kLines; ++i) {
      const int x0 = static_cast<int>(next(seed) % kW), y0 = static_cast<int>(next(seed) % kH);
      // The angle comes in tenths of a degree: 900 gives pi / 2. The length is 0 to 400, so a line
      // may shrink to a single point.
      const double angle = (next(seed) % 3600) * kPi / 1800, length = next(seed) % 401;
      // Each end coordinate is clamped on its own, which keeps the line on the map but may shorten
      // and turn it: from x0 = 700 with angle 0 and length 400, x1 becomes 799 instead of 1100.
      const int x1 = std::clamp(static_cast<int>(x0 + length * std::cos(angle)), 0, kW - 1);
      const int y1 = std::clamp(static_cast<int>(y0 + length * std::sin(angle)), 0, kH - 1);
      p.lines.insert(p.lines.end(), {x0, y0, x1, y1});
      // Pixel centres, so that GL's lines and ours take the same pixels where they can.
      p.line_vertices.insert(p.line_vertices.end(), {x0 + .5f, y0 + .5f, x1 + .5f, y1 + .5f});
    }
    for (int i = 0; i < kRects; ++i) {
      const int x = static_cast<int>(next(seed) % (kW - 60)), y = static_cast<int>(next(seed) % (kH - 60));
      const int w = 1 + static_cast<int>(next(seed) % 60), h = 1 + static_cast<int>(next(seed) % 60);
      // Right and bottom are inclusive, hence the - 1. The largest right edge is 739 + 60 - 1 =
      // 798, still on the map.
      p.rects.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + w - 1),
                         static_cast<std::int16_t>(y + h - 1)});
    }
    for (int i = 0; i < kPolygons; ++i) {
      // Centres stay 40 pixels or more from the edges and the radius is at most 39, so no polygon
      // reaches the clip border: x runs from 1 to 798 at the extremes.
      const int cx = 40 + static_cast<int>(next(seed) % (kW - 80)), cy = 40 + static_cast<int>(next(seed) % (kH - 80));
      const double r = 5 + next(seed) % 35;
      for (int k = 0; k < kSides; ++k) {
        p.poly_x.push_back(cx + static_cast<int>(std::lround(r * std::cos(2 * kPi * k / kSides))));
        p.poly_y.push_back(cy + static_cast<int>(std::lround(r * std::sin(2 * kPi * k / kSides))));
      }
    }
    return p;
  }();
  return p;
}

// The 800 x 600 pbuffer of the surfaceless display, current, with a pixel projection.
struct Gl {
  EGLDisplay display = EGL_NO_DISPLAY;
  GLuint line_buffer = 0;
};

Gl& gl() {
  static Gl g = [] {
    Gl g;
    g.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr)) bench_differ("no EGL display");
    // Must come before eglCreateContext, as EGL otherwise creates OpenGL ES contexts, which lack
    // glBegin and glRecti.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint config_attrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                                   EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(g.display, config_attrs, &config, 1, &count) || count < 1) bench_differ("no pbuffer config");
    const EGLint surface_attrs[] = {EGL_WIDTH, kW, EGL_HEIGHT, kH, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(g.display, config, surface_attrs);
    EGLContext context = eglCreateContext(g.display, config, EGL_NO_CONTEXT, nullptr);
    if (!surface || !context || !eglMakeCurrent(g.display, surface, surface, context)) bench_differ("no GL context");
    std::printf("GL renderer: %s, LP_NUM_THREADS=%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "(default)");
    glViewport(0, 0, kW, kH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kW, kH, 0, -1, 1);  // y downwards, as the maps
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // White gives every drawn pixel a non-zero red byte, which is what gl_coverage counts.
    glColor3f(1, 1, 1);
    glGenBuffers(1, &g.line_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, g.line_buffer);
    const std::vector<float>& v = primitives().line_vertices;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    // The null pointer means offset 0 in the buffer bound above, so the binding has to be in place
    // when this is called.
    glVertexPointer(2, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    return g;
  }();
  return g;
}

// Palette and maps are set up once, but the clear happens on each call, so that a coverage count
// sees only what was drawn since.
void map_ready() {
  static const bool made = [] {
    pal_init();
    return pic_alloc(kW, kH) == 1;
  }();
  if (!made) bench_differ("no screen maps");
  pic_clear(0);
}

// Rows are stepped by the map's own stride, not by kW. The shapes are drawn with value 5, so any
// non-zero byte counts as covered.
long map_coverage() {
  long n = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] != 0;
  return n;
}

// glReadPixels returns rows from the bottom up, which makes no difference to a count. Only the red
// byte of each 4-byte pixel is looked at.
long gl_coverage() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  long n = 0;
  for (std::size_t i = 0; i < pixels.size(); i += 4) n += pixels[i] != 0;
  return n;
}

void draw_raster_lines() {
  const RECT16 clip{0, 0, kW - 1, kH - 1};
  const std::vector<int>& l = primitives().lines;
  for (std::size_t i = 0; i < l.size(); i += 4) raster_line(l[i], l[i + 1], l[i + 2], l[i + 3], &clip, 5, plot_screen_byte);
}
// Each line is two vertices, so 200,000 are drawn. glFinish makes the pass wait until the pixels
// are done; without it the time could cover little more than queuing the commands.
void draw_gl_lines() {
  glDrawArrays(GL_LINES, 0, 2 * kLines);
  glFinish();
}
void draw_raster_rects() {
  const RECT16 clip{0, 0, kW - 1, kH - 1};
  // Taken by value, so the shared list stays unchanged whatever the call does with the rectangle
  // passed to it.
  for (RECT16 r : primitives().rects) raster_fill_rect(&r, &clip, 0, 5, 5, plot_screen_byte);
}
void draw_gl_rects() {
  // The far edges are inclusive in RECT16 but exclusive in GL. A rectangle {10, 20, 12, 24}
  // becomes glRecti(10, 20, 13, 25), and both cover 3 x 5 = 15 pixels.
  for (const RECT16& r : primitives().rects) glRecti(r.left, r.top, r.right + 1, r.bottom + 1);
  glFinish();
}
void draw_raster_polygons() {
  const RECT16 clip{0, 0, kW - 1, kH - 1};
  const Primitives& p = primitives();
  for (int i = 0; i < kPolygons; ++i)
    raster_fill_polygons_rec(&p.poly_x[i * kSides], &p.poly_y[i * kSides], kSides, &clip, 5, 5, plot_screen_byte);
}
void draw_gl_polygons() {
  const Primitives& p = primitives();
  for (int i = 0; i < kPolygons; ++i) {
    glBegin(GL_POLYGON);
    for (int k = 0; k < kSides; ++k) glVertex2f(p.poly_x[i * kSides + k] + .5f, p.poly_y[i * kSides + k] + .5f);
    glEnd();
  }
  glFinish();
}

// Both sides cover the same pixels: exactly for rectangles, within a share
// for lines and polygons, whose rasterisation rules differ at the edges.
void check_same(void (*ours)(), void (*theirs)(), double share, const char* what) {
  static bool checked[3] = {};
  const int k = what[0] == 'l' ? 0 : what[0] == 'r' ? 1 : 2;
  if (checked[k] || default_threads_run()) return;
  checked[k] = true;
  map_ready();
  ours();
  gl();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  theirs();
  const long a = map_coverage(), b = gl_coverage();
  // The allowed difference is a share of GL's count: with 0.03 and 100,000 GL pixels, up to 3,000.
  // A share of 0 demands equal counts.
  bench_require(std::fabs(static_cast<double>(a - b)) <= share * static_cast<double>(b),
                std::string(what) + ": " + std::to_string(a) + " pixels against GL's " + std::to_string(b));
}

void BM_RasterLines(benchmark::State& state) {
  check_same(draw_raster_lines, draw_gl_lines, 0.03, "lines");
  // Clears what the check has drawn. Inside the loop nothing is cleared, so the passes paint over
  // the same pixels and only drawing is timed.
  map_ready();
  for (auto _ : state) draw_raster_lines();
}
void BM_GlLines(benchmark::State& state) {
  // Creates the context before the loop. In the child no raster benchmark has done so earlier, and
  // its cost must stay out of the times.
  gl();
  for (auto _ : state) draw_gl_lines();
}
void BM_RasterRects(benchmark::State& state) {
  check_same(draw_raster_rects, draw_gl_rects, 0, "rects");
  map_ready();
  for (auto _ : state) draw_raster_rects();
}
void BM_GlRects(benchmark::State& state) {
  gl();
  for (auto _ : state) draw_gl_rects();
}
void BM_RasterPolygons(benchmark::State& state) {
  check_same(draw_raster_polygons, draw_gl_polygons, 0.05, "polygons");
  map_ready();
  for (auto _ : state) draw_raster_polygons();
}
void BM_GlPolygons(benchmark::State& state) {
  gl();
  for (auto _ : state) draw_gl_polygons();
}

// Wall-clock time is needed because llvmpipe rasterises in threads of its own, whose CPU time the
// main thread's clock misses. UseRealTime also adds "/real_time" to the names, which the ratios
// repeat.
BENCHMARK(BM_RasterLines)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlLines)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterRects)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlRects)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterPolygons)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlPolygons)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool r1 = bench_ratio({"raster lines / llvmpipe 1 thread", "BM_RasterLines/real_time", "BM_GlLines/real_time", {}, 1,
                             true});
const bool r2 = bench_ratio({"raster rectangles / llvmpipe 1 thread", "BM_RasterRects/real_time", "BM_GlRects/real_time",
                             {}, 2, true});
const bool r3 = bench_ratio({"raster 12-gons / llvmpipe 1 thread", "BM_RasterPolygons/real_time",
                             "BM_GlPolygons/real_time", {}, 3, true});

// After the single-threaded run, the GL side once more with llvmpipe's default threads.
const bool g_default_run = [] {
  if (default_threads_run()) return false;
  std::atexit([] {
    char self[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = 0;
    // Buffered results must be out before the child writes to the same stdout, or its lines would
    // appear ahead of them.
    std::fflush(stdout);
    unsetenv("LP_NUM_THREADS");
    setenv(kDefaultThreadsRun, "1", 1);
    std::printf("\nllvmpipe with its default threads:\n");
    std::fflush(stdout);
    // The quotes keep a path with spaces in one piece. The filter matches the three GL benchmarks
    // and none of the BM_Raster ones.
    const std::string command = std::string("'") + self + "' --benchmark_filter=BM_Gl";
    if (std::system(command.c_str()) != 0) std::printf("(the run with the default threads failed)\n");
  });
  return true;
}();

}  // namespace
