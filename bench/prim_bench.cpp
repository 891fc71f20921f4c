// Primitive bodies: a cylinder of 720 segments and a sphere of 96 meridians by
// 48 bands built as bodies from their numbers (grid, caps, assembly), against
// Open CASCADE building the same facets as polygon faces and sewing them into
// one shell. Both sides build every facet inside the timed loop.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/surface/prim_make.h"

namespace {

// Makes closed cylinder and sphere shells in two ways and times them. On our side, ours hands a
// kind and three numbers to prim_create_body, tests that the body is closed and destroys it. On
// the other, cylinder_facets or sphere_facets lists the polygons and occt_shell turns them into
// faces and sews them. Each benchmark first requires one closed result outside the loop; inside it
// the result is only kept from being optimised away. model must run before ours.
constexpr int kCylinderSegments = 720;
constexpr int kMeridians = 96;
constexpr int kBands = 48;
constexpr double kRadius = 10;
constexpr double kHeight = 20;

void model() {
  static const bool ready = [] {
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    return true;
  }();
  benchmark::DoNotOptimize(ready);
}

using Facet = std::vector<gp_Pnt>;

// The cylinder's facets: the side quads and the two caps.
std::vector<Facet> cylinder_facets() {
  std::vector<Facet> out;
  const auto at = [](int i, double z) {
    // The modulo makes segment 720 the same point as segment 0, bit for bit, so the last side quad
    // meets the first without a rounding gap.
    const double a = 2 * M_PI * (i % kCylinderSegments) / kCylinderSegments;
    return gp_Pnt(kRadius * std::cos(a), kRadius * std::sin(a), z);
  };
  for (int i = 0; i < kCylinderSegments; ++i) out.push_back({at(i, 0), at(i + 1, 0), at(i + 1, kHeight), at(i, kHeight)});
  Facet bottom, top;
  for (int i = 0; i < kCylinderSegments; ++i) {
    // The bottom runs backwards (0, 719, 718, ...) and the top forwards, so both caps wind
    // anticlockwise seen from outside, as the side quads do.
    bottom.push_back(at(kCylinderSegments - i, 0));
    top.push_back(at(i, kHeight));
  }
  out.push_back(bottom);
  out.push_back(top);
  return out;
}

// The sphere's facets: quads between the parallels, triangles at the poles.
std::vector<Facet> sphere_facets() {
  std::vector<Facet> out;
  const auto at = [](int p, int i) {
    const double t = M_PI * p / kBands, a = 2 * M_PI * (i % kMeridians) / kMeridians;
    return gp_Pnt(kRadius * std::sin(t) * std::cos(a), kRadius * std::sin(t) * std::sin(a), kRadius * std::cos(t));
  };
  for (int p = 0; p < kBands; ++p)
    for (int i = 0; i < kMeridians; ++i) {
      // The pole bands use one fixed point for the pole. This matters at the south: sin(M_PI) is
      // not exactly 0 in floating point, so at(kBands, i) would differ slightly with i. The result
      // is 48 * 96 = 4608 facets, 192 of them triangles.
      if (p == 0)
        out.push_back({at(0, 0), at(1, i), at(1, i + 1)});
      else if (p == kBands - 1)
        out.push_back({at(p, i), at(kBands, 0), at(p, i + 1)});
      else
        out.push_back({at(p, i), at(p + 1, i), at(p + 1, i + 1), at(p, i + 1)});
    }
  return out;
}

bool occt_shell(const std::vector<Facet>& facets) {
  // Faces arrive with edges of their own; sewing joins those that agree within 1e-7. An edge left
  // without a partner counts as free, so zero free edges means a closed shell.
  BRepBuilderAPI_Sewing sew(1e-7);
  for (const Facet& f : facets) {
    BRepBuilderAPI_MakePolygon poly;
    for (const gp_Pnt& p : f) poly.Add(p);
    poly.Close();
    sew.Add(BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face());
  }
  sew.Perform();
  return sew.NbFreeEdges() == 0 && !sew.SewedShape().IsNull();
}

bool ours(int kind, const double* dims) {
  ENT_HEADER* body = prim_create_body(kind, dims, nullptr);
  // The open count has to be read before the body is destroyed. A null body counts as not closed.
  const bool closed = body && ent_data_as<BREP_DATA>(body)->open == 0;
  if (body) obj_destroy(body, nullptr);
  return closed;
}

const double kCylinder[3] = {kRadius, kHeight, kCylinderSegments};
// 48 bands from pole to pole have 47 parallels between them, hence kBands - 1.
const double kSphere[3] = {kRadius, kMeridians, kBands - 1};

void BM_prim_cylinder(benchmark::State& state) {
  model();
  bench_require(ours(2, kCylinder), "the cylinder body is not one closed shell");
  for (auto _ : state) benchmark::DoNotOptimize(ours(2, kCylinder));
}

void BM_occt_cylinder(benchmark::State& state) {
  const std::vector<Facet> facets = cylinder_facets();
  bench_require(occt_shell(facets), "Open CASCADE's cylinder shell has free edges");
  // The facets are listed again on each pass, so their trigonometry is timed too; the copy above
  // serves only the check.
  for (auto _ : state) benchmark::DoNotOptimize(occt_shell(cylinder_facets()));
}

void BM_prim_sphere(benchmark::State& state) {
  model();
  bench_require(ours(3, kSphere), "the sphere body is not one closed shell");
  for (auto _ : state) benchmark::DoNotOptimize(ours(3, kSphere));
}

void BM_occt_sphere(benchmark::State& state) {
  const std::vector<Facet> facets = sphere_facets();
  bench_require(occt_shell(facets), "Open CASCADE's sphere shell has free edges");
  for (auto _ : state) benchmark::DoNotOptimize(occt_shell(sphere_facets()));
}

BENCHMARK(BM_prim_cylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_cylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_prim_sphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_sphere)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"cylinder body / Open CASCADE facets sewn (720 segments)", "BM_prim_cylinder", "BM_occt_cylinder", {},
                 1}),
    bench_ratio({"sphere body / Open CASCADE facets sewn (96 x 48)", "BM_prim_sphere", "BM_occt_sphere", {}, 1}),
};

}  // namespace
