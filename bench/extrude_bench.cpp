// A prism of a 1,000-corner polygon: cntr_extrude_prism sweeping the contour
// record into a closed body (sides, both caps, assembly), against Open
// CASCADE's BRepPrimAPI_MakePrism sweeping the same polygon face. The contour
// and the face are made outside the timed loop; each side frees its result
// inside it.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/body_volume.h"
#include "core/text/textutil.h"
#include "geom/curves/contour_builder.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/solid/brep_stream.h"
#include "geom/surface/extrude_prism.h"

namespace {

constexpr int kCorners = 1000;
constexpr double kHeight = 25;

// A star-shaped outline, so that no two sides are alike.
std::vector<D_POINT> corners() {
  std::vector<D_POINT> p;
  for (int i = 0; i < kCorners; ++i) {
    const double a = GEO_TWO_PI * i / kCorners, r = 100 + 10 * std::sin(7 * a);
    p.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return p;
}

void model() {
  static const bool ready = [] {
    text_init_tables();
    return ext_pools_init() && geo_work_init() && omod_build_tables();
  }();
  if (!ready) bench_differ("the object model could not be set up");
}

const CONTOUR& contour() {
  static const CONTOUR c = [] {
    const std::vector<D_POINT> p = corners();
    CNT_BUILDER b;
    cntb_init(&b, 1, nullptr, 0);
    for (std::size_t i = 0; i < p.size(); ++i) {
      CNT_PRIM l{};
      l.kind = CNTP_LINE;
      l.g.line = {p[i], p[(i + 1) % p.size()]};
      if (!cntb_add_primitive(&b, &l, 1e-7, 0)) bench_differ("the polygon could not be built");
    }
    CONTOUR out{};
    if (!cntb_close(&b, 0, 1e-7, 0) || !cntb_take(&b, &out, 1)) bench_differ("the polygon could not be closed");
    return out;
  }();
  return c;
}

const TopoDS_Face& face() {
  static const TopoDS_Face f = [] {
    BRepBuilderAPI_MakePolygon poly;
    for (const D_POINT& q : corners()) poly.Add(gp_Pnt(q.x, q.y, q.z));
    poly.Close();
    return BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face();
  }();
  return f;
}

// The body's volume from its pieces; -1 when there is no single closed body.
double volume(ENT_HEADER* e) {
  if (!e || e->type != OT_BREP || ent_data_as<BREP_DATA>(e)->open != 0) return -1;
  return bench_body_volume(e);
}

ENT_HEADER* ours() {
  D_POINT v{0, 0, kHeight};
  ENT_HEADER* out = nullptr;
  cntr_extrude_prism(&contour(), nullptr, &v, 1.0, 1, &out, nullptr);
  return out;
}

void BM_extrude_prism(benchmark::State& state) {
  model();
  ENT_HEADER* once = ours();
  const double v = volume(once);
  if (once) obj_destroy(once, nullptr);
  const double expected = bench_occt_volume(BRepPrimAPI_MakePrism(face(), gp_Vec(0, 0, kHeight)).Shape());
  bench_require(std::fabs(v - expected) <= 1e-6 * expected,
                "the prism's volume " + std::to_string(v) + " is not Open CASCADE's " + std::to_string(expected));
  for (auto _ : state) {
    ENT_HEADER* e = ours();
    benchmark::DoNotOptimize(e);
    obj_destroy(e, nullptr);
  }
}

void BM_occt_prism(benchmark::State& state) {
  const TopoDS_Face& f = face();
  for (auto _ : state) {
    BRepPrimAPI_MakePrism prism(f, gp_Vec(0, 0, kHeight));
    benchmark::DoNotOptimize(prism.Shape());
  }
}

BENCHMARK(BM_extrude_prism)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_prism)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"prism of a 1,000-corner polygon / Open CASCADE BRepPrimAPI_MakePrism", "BM_extrude_prism",
                 "BM_occt_prism", {}, 2}),
};

}  // namespace
