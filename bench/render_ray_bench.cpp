// First hits of a 640 × 480 picture over a 100,352-triangle height field: the
// renderer's camera and octree (ray_scene_build, ray_camera_setup, then
// the tracer's nearest-hit walk per pixel) against Embree's rtcIntersect1 on
// the same triangles and rays, built with its default quality. The scene and
// both structures are built before anything is timed; the hit distances must
// agree first. Goal 4×: on a shared machine under a load of 12 to 14, 3.6×
// best and 3.8× median of 8 interleaved runs (the code before 7.6× and 7.8×
// in the same runs) with the leaves stepped through as a grid, each leaf's
// boxes looked at only along its own stretch of the ray, in chunks under a
// top box, and the triangles the quick look keeps sent straight to the hit
// test; 7.5× to 10× before (boxes four at a time behind group boxes), 10×
// to 12× with the first packed octree, 12× to 18× walking the nodes, 25×
// before the walk visited only the cells a ray crosses.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "geom/kernel/viewdef.h"
#include "render/raytrace/ray_render.h"

namespace {

constexpr int kSide = 224;  // cells a side: two triangles each
constexpr int kWidth = 640, kHeight = 480, kRowsPerMesh = 48;

struct RenderFixture {
  RAY_RENDERER r;
  std::vector<D_POINT> starts, ends;
  RTCDevice device = nullptr;
  RTCScene embree = nullptr;
  std::vector<RTCRayHit> embree_rays;

  RenderFixture() {
    view_render_image_init(&r);
    // Corner numbers are 16-bit: bands of at most 48 rows of cells a mesh.
    for (int j0 = 0; j0 < kSide; j0 += kRowsPerMesh) {
      const int j1 = std::min(kSide, j0 + kRowsPerMesh);
      RT_MESH m;
      m.object = 1;
      for (int j = j0; j <= j1; ++j)
        for (int i = 0; i <= kSide; ++i) {
          const double x = i * 100.0 / kSide, y = j * 100.0 / kSide;
          m.positions.insert(m.positions.end(), {float(x), float(y), float(5 * std::sin(x / 7) * std::cos(y / 9))});
          m.uv.insert(m.uv.end(), {0.0f, 0.0f});
        }
      const auto at = [j0](int i, int j) { return std::uint16_t((j - j0) * (kSide + 1) + i); };
      for (int j = j0; j < j1; ++j)
        for (int i = 0; i < kSide; ++i) {
          const std::uint16_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
          for (const auto& t : {std::array<std::uint16_t, 3>{a, b, c}, std::array<std::uint16_t, 3>{a, c, d}}) {
            // The tracer takes its plane from the face normal: each triangle its own.
            const float* p0 = &m.positions[t[0] * 3u];
            const float* p1 = &m.positions[t[1] * 3u];
            const float* p2 = &m.positions[t[2] * 3u];
            const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const auto normal = std::uint16_t(m.normals.size() / 3);
            m.normals.insert(m.normals.end(), {float(n[0] / len), float(n[1] / len), float(n[2] / len)});
            const auto first = std::uint16_t(m.pos_index.size());
            for (std::uint16_t v : t) m.pos_index.push_back(v), m.nrm_index.push_back(normal);
            m.tris.push_back({{first, std::uint16_t(first + 1), std::uint16_t(first + 2)}, normal});
          }
        }
      ray_scene_add_mesh(&r, std::move(m), RT_MATERIAL{});
    }
    bench_require(ray_scene_build(&r, nullptr, 0, nullptr) == 0, "the scene was not built");
    VIEW_PROJ v{};
    const D_POINT eye{50, -80, 90}, target{50, 50, 0};
    VIEW_DEF def{};
    viewdef_init(&def, &eye, &target, 1);
    const D_POINT lo{0, 0, -5}, hi{100, 100, 5};
    view_setup_parallel(&v, &def, &lo, &hi, 1);
    view_render_resize(&r, kWidth, kHeight);
    view_render_state_copy(&r, &v);
    bench_require(ray_camera_setup(&r), "no camera");
    for (int row = 0; row < kHeight; ++row)
      for (int col = 0; col < kWidth; ++col) {
        const auto step = [&](const D_POINT& o) {
          return D_POINT{o.x + col * r.col_step.x + row * r.row_step.x, o.y + col * r.col_step.y + row * r.row_step.y,
                         o.z + col * r.col_step.z + row * r.row_step.z};
        };
        starts.push_back(step(r.origin2));
        ends.push_back(step(r.origin));
      }
    rt_state.root = r.root.get();
    rt_state.packed = &r.packed;

    device = rtcNewDevice(nullptr);
    embree = rtcNewScene(device);
    for (const RT_MESH& mesh : r.meshes) {
      RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
      auto* vb = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                             3 * sizeof(float), mesh.positions.size() / 3));
      auto* ib = static_cast<unsigned*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                3 * sizeof(unsigned), mesh.tris.size()));
      for (std::size_t i = 0; i < mesh.positions.size(); ++i) vb[i] = mesh.positions[i];
      for (std::size_t i = 0; i < mesh.tris.size(); ++i)
        for (int k = 0; k < 3; ++k) ib[i * 3 + k] = mesh.pos_index[mesh.tris[i].corner[k]];
      rtcCommitGeometry(g);
      rtcAttachGeometry(embree, g);
      rtcReleaseGeometry(g);
    }
    rtcCommitScene(embree);
    embree_rays.resize(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
      rt_ray_from_points(&starts[i], &ends[i]);
      RTCRay& ray = embree_rays[i].ray;
      ray = RTCRay{};
      ray.org_x = float(starts[i].x), ray.org_y = float(starts[i].y), ray.org_z = float(starts[i].z);
      ray.dir_x = float(rt_state.D.x), ray.dir_y = float(rt_state.D.y), ray.dir_z = float(rt_state.D.z);
      ray.tfar = float(rt_state.L);
      ray.mask = 0xFFFFFFFFu;
    }
  }
  ~RenderFixture() {
    rtcReleaseScene(embree);
    rtcReleaseDevice(device);
    view_render_image_free(&r);
  }
  // The distance to the first hit, or -1.
  double ours(std::size_t i) {
    rt_ray_from_points(&starts[i], &ends[i]);
    if (!rt_trace_nearest()) return -1;
    const D_POINT s = starts[i], e = rt_state.E;
    return std::sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y) + (e.z - s.z) * (e.z - s.z));
  }
  double theirs(std::size_t i) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh = embree_rays[i];
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(embree, &ctx, &rh);
    return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : rh.ray.tfar;
  }
};

RenderFixture& render_fixture() {
  static RenderFixture* const f = [] {
    auto* made = new RenderFixture;
    int differ = 0, hits = 0;
    for (std::size_t i = 0; i < made->starts.size(); ++i) {
      const double a = made->ours(i), b = made->theirs(i);
      hits += a >= 0;
      if ((a < 0) != (b < 0) || std::fabs(a - b) > 1e-4 * std::max(1.0, a)) {
        ++differ;
      }
    }
    bench_require(hits > kWidth * kHeight / 2, "the camera misses the scene");
    // Rays grazing the field's border or a shared edge may differ (Embree is
    // single precision); they must be rare.
    bench_require(differ < kWidth * kHeight / 1000, std::to_string(differ) + " rays hit at other distances");
    return made;
  }();
  return *f;
}

void BM_renderer_first_hits(benchmark::State& state) {
  RenderFixture& f = render_fixture();
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < f.starts.size(); ++i) sum += f.ours(i);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_embree_first_hits(benchmark::State& state) {
  RenderFixture& f = render_fixture();
  for (auto _ : state) {
    double sum = 0;
    for (std::size_t i = 0; i < f.starts.size(); ++i) sum += f.theirs(i);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_renderer_first_hits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_embree_first_hits)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"renderer's octree / Embree rtcIntersect1 (640 x 480 first hits, 100,352 triangles)",
                 "BM_renderer_first_hits", "BM_embree_first_hits", {}, 4}),
};

}  // namespace
