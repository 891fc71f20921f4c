// The collision test of one moved cabinet against 2,000 placed boxes:
// PlacedObjectCollides over the placement table's descriptions, beside Open
// CASCADE's oriented boxes (Bnd_OBB::IsOut) of the same boxes. Before timing,
// both answer the same for every test position.
#include <benchmark/benchmark.h>

#include <Bnd_OBB.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

#include "bench/bench_main.h"
#include "furniture/room/placement/place_step.h"
#include "furniture/room/placement/place_table.h"

namespace {

constexpr int kBoxes = 2000;
constexpr double kCell = 1000;

PLACE_DESC box_desc(D_POINT lo, D_POINT hi) {
  PLACE_DESC d{};
  PlaceBoxCorners(&d, &lo, &hi);
  PlaceBoxPlanes(&d);
  for (std::int32_t& s : d.ignored) s = -1;
  return d;
}

// Cabinets of 600 x 500 x 720 on a grid of 1000, every third one turned.
struct Scene {
  std::vector<Bnd_OBB> obbs;
  Scene() {
    place_table = new PLACE_TABLE;
    for (int i = 0; i < kBoxes; ++i) {
      const double x = (i % 50) * kCell, y = (i / 50) * kCell;
      PLACE_DESC d = box_desc({0, 0, 0}, {600, 500, 720});
      d.obj_type = 4;
      d.unic_id = i + 1;
      const double turn = i % 3 == 0 ? 0.5 : 0;
      MAT4 m;
      mat4_identity(&m);
      mat4_rotate_axis(&m, -3, turn);
      const D_POINT at{x, y, 0};
      mat4_translate(&m, &at);
      for (D_POINT& c : d.corners) {
        const D_POINT p = c;
        mat4_xform_point(&m, &p, &c);
      }
      PlaceBoxPlanes(&d);
      place_table->objects.push_back(d);
      obbs.push_back(obb(m));
    }
    place_run.moved_desc = box_desc({0, 0, 0}, {600, 500, 720});
    place_run.moved_desc.obj_type = 4;
    place_run.moved_desc.unic_id = -1;
    place_run.collision_check = 1;
  }
  static Bnd_OBB obb(const MAT4& m) {
    const D_POINT centre_local{300, 250, 360};
    D_POINT c, x, y;
    mat4_xform_point(&m, &centre_local, &c);
    const D_POINT ux{1, 0, 0}, uy{0, 1, 0};
    mat4_xform_vector(&m, &ux, &x);
    mat4_xform_vector(&m, &uy, &y);
    return Bnd_OBB(gp_Pnt(c.x, c.y, c.z), gp_Dir(x.x, x.y, x.z), gp_Dir(y.x, y.y, y.z), gp_Dir(0, 0, 1), 300, 250,
                   360);
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// Places before the grid (free: every box is looked at) and into its
// cabinets (colliding).
std::vector<MAT4> positions() {
  std::vector<MAT4> out;
  for (int i = 0; i < 8; ++i) {
    MAT4 m;
    mat4_identity(&m);
    const D_POINT at = i % 2 ? D_POINT{1000.0 * (20 + i), -2000, 0} : D_POINT{1000.0 * (20 + i) + 100, 12100, 0};
    mat4_translate(&m, &at);
    out.push_back(m);
  }
  return out;
}

bool occt_collides(const MAT4& m) {
  const Bnd_OBB moved = Scene::obb(m);
  for (const Bnd_OBB& b : scene().obbs)
    if (!b.IsOut(moved)) return true;
  return false;
}

// Checked once the scene is made, before the first timing.
bool check_answers() {
  scene();
  for (const MAT4& m : positions()) {
    bench_require((PlacedObjectCollides(nullptr, &m) != 0) == occt_collides(m),
                  "the collision answer of a moved cabinet");
  }
  return true;
}

void BM_placed_object_collides(benchmark::State& state) {
  static const bool checked = check_answers();
  benchmark::DoNotOptimize(checked);
  const std::vector<MAT4> at = positions();
  for (auto _ : state)
    for (const MAT4& m : at) benchmark::DoNotOptimize(PlacedObjectCollides(nullptr, &m));
}

void BM_occt_obb_is_out(benchmark::State& state) {
  static const bool checked = check_answers();
  benchmark::DoNotOptimize(checked);
  const std::vector<MAT4> at = positions();
  for (auto _ : state)
    for (const MAT4& m : at) benchmark::DoNotOptimize(occt_collides(m));
}

BENCHMARK(BM_placed_object_collides)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_occt_obb_is_out)->Unit(benchmark::kMicrosecond);

const bool ratio = bench_ratio({"collision test against 2,000 placed boxes / Open CASCADE Bnd_OBB::IsOut",
                                "BM_placed_object_collides", "BM_occt_obb_is_out", {}, 2.0});

}  // namespace
