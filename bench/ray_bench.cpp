// Primary rays into a board with a hundred holes: the tracer's nearest-hit
// walk through its octree against Embree's rtcIntersect1 on the same
// triangles, one ray at a time on one thread. Embree's scene is committed
// and our octree built before anything is timed; both must hit the same
// triangle (or one at the same distance) on every ray first.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <cmath>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/bench_main.h"
#include "geom/raytrace/raytrace.h"
#include "geom/tests/raytrace/rt_build.h"

namespace {

constexpr int kRays = 1000000;

struct Ray {
  D_POINT s, e;
};

struct Fixture {
  std::vector<rt_test::Tri3> soup = rt_test::holed_panel_soup();
  RT_MESH mesh = rt_test::mesh_from(soup, 1, 1);
  rt_test::Scene scene;
  std::vector<Ray> rays;
  std::vector<RTCRayHit> embree_rays;
  RTCDevice device = nullptr;
  RTCScene embree = nullptr;

  Fixture() {
    scene.add(&mesh, nullptr);
    scene.build(16, 10);
    device = rtcNewDevice(nullptr);
    embree = rtcNewScene(device);
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                          3 * sizeof(float), mesh.positions.size() / 3));
    auto* idx = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), mesh.tris.size()));
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) v[i] = mesh.positions[i];
    for (std::size_t i = 0; i < mesh.tris.size(); ++i)
      for (int k = 0; k < 3; ++k) idx[i * 3 + k] = mesh.pos_index[mesh.tris[i].corner[k]];
    rtcCommitGeometry(g);
    rtcAttachGeometry(embree, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(embree);

    // Rays from a camera above the board at an angle, through random points of it.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> x(0, 1000), y(0, 500);
    const D_POINT eye = {500, -600, 900};
    for (int i = 0; i < kRays; ++i) {
      const D_POINT p = {x(rng), y(rng), 9};
      const D_POINT e = {eye.x + 2 * (p.x - eye.x), eye.y + 2 * (p.y - eye.y), eye.z + 2 * (p.z - eye.z)};
      rays.push_back({{static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z)},
                      {static_cast<float>(e.x), static_cast<float>(e.y), static_cast<float>(e.z)}});
    }
    embree_rays.resize(rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i) {
      rt_ray_from_points(&rays[i].s, &rays[i].e);
      RTCRay& r = embree_rays[i].ray;
      r = RTCRay{};
      r.org_x = static_cast<float>(rays[i].s.x);
      r.org_y = static_cast<float>(rays[i].s.y);
      r.org_z = static_cast<float>(rays[i].s.z);
      r.dir_x = static_cast<float>(rt_state.D.x);
      r.dir_y = static_cast<float>(rt_state.D.y);
      r.dir_z = static_cast<float>(rt_state.D.z);
      r.tfar = static_cast<float>(rt_state.L);
      r.mask = 0xFFFFFFFFu;
    }
  }
  ~Fixture() {
    rtcReleaseScene(embree);
    rtcReleaseDevice(device);
  }

  int ours(std::size_t i) {
    rt_ray_from_points(&rays[i].s, &rays[i].e);
    return rt_trace_nearest();
  }
  unsigned theirs(std::size_t i, float* distance = nullptr) {
    RTCIntersectContext ctx;
    rtcInitIntersectContext(&ctx);
    RTCRayHit rh = embree_rays[i];
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(embree, &ctx, &rh);
    if (distance) *distance = rh.ray.tfar;
    return rh.hit.geomID == RTC_INVALID_GEOMETRY_ID ? ~0u : rh.hit.primID;
  }
};

Fixture& fixture() {
  static Fixture* const f = [] {
    auto* made = new Fixture;
    std::unordered_map<const RT_TRI*, unsigned> index;
    for (std::size_t i = 0; i < made->scene.tris().size(); ++i)
      index[made->scene.tris()[i].get()] = static_cast<unsigned>(i);
    // Both must see the same thing first; a ray grazing a hole's border
    // (Embree is single precision) may differ, and such rays must be rare.
    int differ = 0;
    for (std::size_t i = 0; i < made->rays.size(); ++i) {
      const unsigned mine = made->ours(i) ? index.at(rt_state.hit_tri) : ~0u;
      const D_POINT s = made->rays[i].s, e = rt_state.E;
      const double my_t = std::sqrt((e.x - s.x) * (e.x - s.x) + (e.y - s.y) * (e.y - s.y) + (e.z - s.z) * (e.z - s.z));
      float their_t = 0;
      const unsigned other = made->theirs(i, &their_t);
      if (mine == other) continue;
      // Another triangle at the same distance (a shared edge), within Embree's single precision.
      if (mine != ~0u && other != ~0u && std::fabs(my_t - their_t) <= 1e-5 * my_t) continue;
      ++differ;
    }
    bench_require(differ < kRays / 10000, std::to_string(differ) + " rays hit different triangles");
    return made;
  }();
  return *f;
}

void BM_rt_trace_nearest(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    int hits = 0;
    for (std::size_t i = 0; i < f.rays.size(); ++i) hits += f.ours(i);
    benchmark::DoNotOptimize(hits);
  }
}

void BM_embree_intersect1(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    unsigned hits = 0;
    for (std::size_t i = 0; i < f.rays.size(); ++i) hits += f.theirs(i) != ~0u;
    benchmark::DoNotOptimize(hits);
  }
}

BENCHMARK(BM_rt_trace_nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_embree_intersect1)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"rt_trace_nearest / Embree rtcIntersect1 (1,000,000 primary rays, 100-hole board)",
                 "BM_rt_trace_nearest", "BM_embree_intersect1", {}, 20}),
};

}  // namespace
