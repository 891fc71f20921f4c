// The batch slots of the drawing operations against the same primitives drawn
// by one vertex buffer and one glDrawArrays each, in one 512 x 512 pbuffer of
// the software rasteriser in the same run: 100,000 segments a frame through
// slot 16 (batches of at most 32,767 with 16-bit indices) and 100,000
// triangles through slot 15.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/bench_main.h"
#include "render/gl/gl_backend.h"
#include "render/ops/mesh_batch.h"
#include "render/ops/render_hooks.h"
#include "render/palette/palette.h"

namespace {

// Draws the same segments and triangles in two ways and times whole frames: in batches handed to
// draw_ops through the global mesh_batch, and from one vertex buffer with direct GL calls. scene()
// builds the data and the context on first use, and each benchmark calls it before touching GL. A
// timed frame runs from a clear to glFinish. After its loop a benchmark hands its last frame to
// keep_or_compare(), so the two of a pair share one stored picture.
constexpr int kSize = 512, kSegments = 100000, kTriangles = 100000, kSegmentBatch = 32767;
constexpr int kTriangleBatch = 21845;  // 65,535 corners

// The index lists cover one full batch and serve all of them: a batch moves its position pointer
// and counts from 0 again. mesh_batch holds raw pointers into these vectors, so they must not grow
// once drawing starts.
struct Scene {
  std::vector<float> seg_positions;      // two points a segment
  std::vector<std::uint16_t> seg_indices;
  std::vector<float> tri_positions;      // three points a triangle
  std::vector<float> normals{0, 0, 1};
  std::vector<std::uint16_t> corners, corner_normals, tri_indices;
  GL_CTX* ctx = nullptr;
  int window = 0;
};

// Ignores the window it is given and reports 512 x 512, in agreement with the camera range and the
// area frame_pixels() reads.
bool panel_size(void*, int* w, int* h) {
  *w = *h = kSize;
  return true;
}

// Steps a linear congruential generator whose state the caller keeps; unsigned overflow wraps, as
// intended. The low 8 bits, the least random of such a generator, are dropped. The rest modulo
// 8,192, divided by 16, gives 0 to 511.9375 in steps of 1/16.
float coord(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return static_cast<float>((seed >> 8) % (kSize * 16)) / 16.f;
}

Scene& scene() {
  static Scene s = [] {
    Scene s;
    unsigned seed = 7;
    // Six floats a segment: k = 2 and k = 5 are the z values and stay 0, so a segment takes four
    // draws.
    for (int i = 0; i < kSegments; ++i)
      for (int k = 0; k < 6; ++k) s.seg_positions.push_back(k % 3 == 2 ? 0.f : coord(seed));
    // A full batch has 65,534 end points, numbered 0 to 65,533, which fits 16 bits.
    for (int i = 0; i < 2 * kSegmentBatch; ++i) s.seg_indices.push_back(static_cast<std::uint16_t>(i));
    for (int i = 0; i < kTriangles; ++i) {
      const float x = coord(seed), y = coord(seed);
      // A right triangle with legs of 3, counter-clockwise with y up, in agreement with the ccw
      // flag and the normal (0, 0, 1) used below.
      const float p[9] = {x, y, 0, x + 3, y, 0, x, y + 3, 0};
      s.tri_positions.insert(s.tri_positions.end(), p, p + 9);
    }
    for (int i = 0; i < 3 * kTriangleBatch; ++i) {
      s.corners.push_back(static_cast<std::uint16_t>(i));
      // All corners refer to normal 0, the single entry of normals.
      s.corner_normals.push_back(0);
      s.tri_indices.push_back(static_cast<std::uint16_t>(i));
    }
    pal_init();
    // The hook is in place before the context is created, so a size query made from then on gets
    // its answer.
    render_hooks.window_client_size = panel_size;
    draw_ops_install_gl();
    s.ctx = draw_ops.context_create(&s.window, 0);
    if (!s.ctx) bench_differ("no OpenGL context (EGL)");
    draw_ops.make_current(s.ctx);
    draw_ops.set_camera(nullptr, 1, nullptr, 0, kSize, 0, kSize, -1, 1, nullptr);
    draw_ops.set_lights(nullptr, nullptr, 1);
    return s;
  }();
  return s;
}

// One vertex buffer of the positions, bound.
GLuint buffer_of(const std::vector<float>& positions) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(),
               GL_STATIC_DRAW);
  // The buffer stays bound for draw_buffer(); the caller owns the name and gives it up through
  // buffer_release().
  return buffer;
}

// Draws the bound buffer's vertices as one array.
void draw_buffer(GLenum mode, int vertices) {
  glEnableClientState(GL_VERTEX_ARRAY);
  // With a buffer bound, the null pointer means offset 0 into it, and stride 0 means packed
  // vertices of 12 bytes. With no buffer bound it would mean client address 0.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glDrawArrays(mode, 0, vertices);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Waits for the rasteriser. Without it an iteration could end with drawing still queued, and the
  // time would cover little more than submission.
  glFinish();
}

void buffer_release(GLuint buffer) {
  // Under binding 0 vertex pointers mean client memory again.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDeleteBuffers(1, &buffer);
}

void frame_start() {
  draw_ops.clear(15, 0, nullptr);
}

// The frame just drawn, RGBA row by row.
std::vector<std::uint8_t> frame_pixels() {
  // At four bytes a pixel a row is a multiple of GL's default 4-byte row alignment, so there is no
  // padding and 512 x 512 x 4 bytes suffice.
  std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// The slot's frame is kept; its peer's must show the same picture (at most
// 1 % of pixels off by more than 16 in a channel: lighting rounds apart).
void keep_or_compare(std::vector<std::uint8_t>& kept, const char* what) {
  std::vector<std::uint8_t> now = frame_pixels();
  // An empty vector marks the first call. The library may run a function several times while
  // settling its iteration count, so a later call can also meet a frame of its own benchmark.
  if (kept.empty()) {
    kept = std::move(now);
    return;
  }
  std::size_t off = 0;
  for (std::size_t i = 0; i < now.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c)
      if (std::abs(int(now[i + c]) - int(kept[i + c])) > 16) {
        // A pixel counts once however many channels are off; alpha is not compared.
        ++off;
        break;
      }
  // Of 262,144 pixels 2,621 may be off: 262,100 passes, while 2,622 gives 262,200 and fails.
  bench_require(off * 100 <= now.size() / 4, what);
}

std::vector<std::uint8_t> g_segments_frame, g_triangles_frame;

void BM_SegmentsThroughSlot16(benchmark::State& state) {
  Scene& s = scene();
  // Both slot benchmarks write this global, so each starts from a default record and inherits
  // nothing from the other.
  mesh_batch = MESH_BATCH{};
  mesh_batch.current_colour = 46;
  mesh_batch.seg_indices = s.seg_indices.data();
  for (auto _ : state) {
    frame_start();
    for (int first = 0; first < kSegments; first += kSegmentBatch) {
      // Batches start at segments 0, 32,767, 65,534 and 98,301; the last holds 1,699.
      mesh_batch.seg_positions = s.seg_positions.data() + 6 * first;
      mesh_batch.seg_count = std::min(kSegmentBatch, kSegments - first);
      draw_ops.draw_segments();
    }
    glFinish();
  }
  keep_or_compare(g_segments_frame, "segments: slot 16 and one buffer draw different pictures");
}

void BM_SegmentsOneBuffer(benchmark::State& state) {
  Scene& s = scene();
  const GLuint buffer = buffer_of(s.seg_positions);
  for (auto _ : state) {
    frame_start();
    gl_call_state_list(gl_state.list_state[2]);
    // Must equal current_colour in the slot's benchmark, or the pictures differ.
    gl_set_colour_index(46);
    draw_buffer(GL_LINES, 2 * kSegments);
  }
  keep_or_compare(g_segments_frame, "segments: slot 16 and one buffer draw different pictures");
  buffer_release(buffer);
}

void BM_TrianglesThroughSlot15(benchmark::State& state) {
  Scene& s = scene();
  mesh_batch = MESH_BATCH{};
  mesh_batch.normals = s.normals.data();
  mesh_batch.corner_position = s.corners.data();
  mesh_batch.corner_normal = s.corner_normals.data();
  mesh_batch.triangles = s.tri_indices.data();
  mesh_batch.has_own_colour = 1;
  // Must match the 46 added to list_material_base in the one-buffer benchmark.
  mesh_batch.own_colour = 46;
  mesh_batch.ccw = 1;
  mesh_batch.two_sided = 1;
  for (auto _ : state) {
    frame_start();
    for (int first = 0; first < kTriangles; first += kTriangleBatch) {
      const int count = std::min(kTriangleBatch, kTriangles - first);
      // Nine floats a triangle. Four batches of 21,845 leave 12,620 for the fifth.
      mesh_batch.positions = s.tri_positions.data() + 9 * first;
      mesh_batch.vertex_count = 3 * count;
      mesh_batch.triangle_count = count;
      draw_ops.draw_mesh();
    }
    glFinish();
  }
  keep_or_compare(g_triangles_frame, "triangles: slot 15 and one buffer draw different pictures");
}

void BM_TrianglesOneBuffer(benchmark::State& state) {
  Scene& s = scene();
  const GLuint buffer = buffer_of(s.tri_positions);
  for (auto _ : state) {
    frame_start();
    gl_call_state_list(gl_state.list_state[1]);
    gl_call_colour_list(gl_state.list_material_base + 46);
    // No normal array is enabled, so glDrawArrays gives all vertices this current normal.
    glNormal3f(0, 0, 1);
    draw_buffer(GL_TRIANGLES, 3 * kTriangles);
  }
  keep_or_compare(g_triangles_frame, "triangles: slot 15 and one buffer draw different pictures");
  buffer_release(buffer);
}

// Wall time also covers work done in threads other than the calling one. UseRealTime adds
// /real_time to the reported name, which the ratio entries below have to spell out.
BENCHMARK(BM_SegmentsThroughSlot16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SegmentsOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrianglesThroughSlot15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrianglesOneBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRatios =
    bench_ratio({"100,000 segments: slot 16 / one buffer", "BM_SegmentsThroughSlot16/real_time",
                 "BM_SegmentsOneBuffer/real_time", {}, 1.5, true}) &&
    bench_ratio({"100,000 triangles: slot 15 / one buffer", "BM_TrianglesThroughSlot15/real_time",
                 "BM_TrianglesOneBuffer/real_time", {}, 1.5, true});

}  // namespace
