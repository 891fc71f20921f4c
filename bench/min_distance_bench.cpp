// The minimal distance of two bodies of 2,000 triangular faces each (faceted
// spheres of radius 1) in 100 positions, the second body 2.1 to 5 apart in
// scattered directions, against Open CASCADE's BRepExtrema_DistShapeShape on
// the same faces (planar faces in one compound per body, made before the
// timed loop). Both sides' distances are checked equal first.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/kernel/lines.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/tests/model/facet_body.h"
#include "scene/outline/min_distance.h"
#include "scene/outline/obj_outline.h"

namespace {

// Times 100 distance queries between two faceted spheres, once on this program's bodies and once
// on Open CASCADE compounds. The positions are drawn once. One side moves its second body before
// each query, while the other has a ready-made compound for each position. The check runs ahead of
// the first benchmark's loop and touches both sides, so the function statics they share are
// already built when that loop starts.
constexpr int kPositions = 100;

const facet_body::Faces& sphere() {
  static const facet_body::Faces f = facet_body::sphere(1, 40, 26);  // 2,000 triangles
  return f;
}

const std::vector<D_POINT>& positions() {
  static const std::vector<D_POINT> p = [] {
    // The seed is fixed, so a repeated run with the same standard library measures the same
    // positions.
    std::mt19937 rng(137);
    std::uniform_real_distribution<double> u(-1, 1), r(2.1, 5);
    std::vector<D_POINT> out;
    while (static_cast<int>(out.size()) < kPositions) {
      D_POINT d{u(rng), u(rng), u(rng)};
      const double len = vec3_length(&d);
      // Points outside the unit ball are dropped, since the corners of the cube would otherwise
      // get more than their share of directions. Those near the origin go too, as the next step
      // divides by the length.
      if (len < 0.1 || len > 1) continue;
      // Stretches the point to length r: (0.3, 0, 0.4) has length 0.5, so r = 3 gives k = 6 and
      // (1.8, 0, 2.4). With centres at least 2.1 apart, spheres of radius 1 keep a gap of at least
      // 0.1.
      const double k = r(rng) / len;
      out.push_back({d.x * k, d.y * k, d.z * k});
    }
    return out;
  }();
  return p;
}

MAT4 at(const D_POINT& p) {
  MAT4 m;
  mat4_identity(&m);
  mat4_translate(&m, &p);
  return m;
}

struct Bodies {
  ENT_HEADER* a;
  ENT_HEADER* b;
};

const Bodies& bodies() {
  static const Bodies s = [] {
    // The tables and pools are set up before the first body is made, and only once, as this runs
    // inside a static's initialiser.
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    outline_install();
    omod_build_tables();
    return Bodies{facet_body::body(sphere(), at({0, 0, 0})), facet_body::body(sphere(), at({0, 0, 0}))};
  }();
  return s;
}

// Replaces the whole transform, so successive moves do not add up; body a stays at the origin.
void place_b(const D_POINT& p) { ent_data_as<BREP_DATA>(bodies().b)->xform = at(p); }

TopoDS_Compound occt_faces(const D_POINT& shift) {
  TopoDS_Compound c;
  TopoDS_Builder builder;
  builder.MakeCompound(c);
  for (const facet_body::Loop& l : sphere().loops) {
    BRepBuilderAPI_MakePolygon poly;
    for (int i : l) {
      const D_POINT& p = sphere().points[static_cast<std::size_t>(i)];
      // The shift goes into the corner points themselves, so a compound serves one position only.
      poly.Add(gp_Pnt(p.x + shift.x, p.y + shift.y, p.z + shift.z));
    }
    poly.Close();
    builder.Add(c, BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face());
  }
  return c;
}

struct Oracle {
  TopoDS_Compound a;
  std::vector<TopoDS_Compound> b;
  Oracle() : a(occt_faces({0, 0, 0})) {
    for (const D_POINT& p : positions()) b.push_back(occt_faces(p));
  }
};

const Oracle& oracle() {
  static const Oracle o;
  return o;
}

void check() {
  for (std::size_t i = 0; i < positions().size(); ++i) {
    place_b(positions()[i]);
    D_POINT pa, pb;
    int failed = 0;
    const double ours = obj_min_distance(bodies().a, bodies().b, &pa, &pb, &failed);
    BRepExtrema_DistShapeShape dist(oracle().a, oracle().b[i]);
    bench_require(!failed && dist.IsDone(), "a run that failed, position " + std::to_string(i));
    // Only the distances are compared, because the nearest pair of points need not be unique.
    bench_require(std::fabs(ours - dist.Value()) < 1e-7, "the distance at position " + std::to_string(i) + ": " +
                                                             std::to_string(ours) + " against " +
                                                             std::to_string(dist.Value()));
  }
}

void BM_obj_min_distance(benchmark::State& state) {
  static const bool checked = (check(), true);
  benchmark::DoNotOptimize(checked);
  double sum = 0;
  for (auto _ : state) {
    for (const D_POINT& p : positions()) {
      place_b(p);
      D_POINT pa, pb;
      sum += obj_min_distance(bodies().a, bodies().b, &pa, &pb);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}

void BM_occt_dist_shape_shape(benchmark::State& state) {
  const Oracle& o = oracle();
  double sum = 0;
  for (auto _ : state) {
    for (const TopoDS_Compound& b : o.b) {
      BRepExtrema_DistShapeShape dist(o.a, b);
      sum += dist.Value();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}

// Open CASCADE takes seconds a position on these faces: one pass each side.
BENCHMARK(BM_obj_min_distance)->Unit(benchmark::kMillisecond)->Iterations(1);
// A fixed iteration count adds "/iterations:1" to the reported name, and the ratio below has to
// spell it that way.
BENCHMARK(BM_occt_dist_shape_shape)->Unit(benchmark::kMillisecond)->Iterations(1);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"obj_min_distance / Open CASCADE BRepExtrema_DistShapeShape (2 x 2,000 faces, 100 positions)",
                 "BM_obj_min_distance/iterations:1", "BM_occt_dist_shape_shape/iterations:1", {}, 2}),
};

}  // namespace
