// Bodies: the triangle mesh accumulator turning a closed sphere of 100,000
// triangles into one body against Open CASCADE's sewing of the same
// triangles (as faces made before the timed loop) into one shell; and the
// point-in-body test against CGAL's Side_of_triangle_mesh on the
// same faceted sphere (2,016 triangles), each side's set-up outside the timed
// loop: ours queries the face tree the body made at its first test (made in
// the check before timing), CGAL the AABB tree it built once.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopoDS_Face.hxx>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/import/trimesh_acc.h"
#include "geom/model/brep_classify.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/tests/model/facet_body.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

constexpr int kPoints = 1000;

const facet_body::Faces& sphere() {
  static const facet_body::Faces f = facet_body::sphere(3, 48, 22);
  return f;
}

// Points in the sphere's box, so that none is answered by the box test alone.
const std::vector<D_POINT>& points() {
  static const std::vector<D_POINT> p = [] {
    std::mt19937 rng(2016);
    std::uniform_real_distribution<double> u(-2.99, 2.99);
    std::vector<D_POINT> out;
    for (int i = 0; i < kPoints; ++i) out.push_back({u(rng), u(rng), u(rng)});
    return out;
  }();
  return p;
}

ENT_HEADER* body() {
  static ENT_HEADER* const e = [] {
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    MAT4 m;
    mat4_identity(&m);
    return facet_body::body(sphere(), m);
  }();
  return e;
}

struct Oracle {
  Mesh mesh;
  Oracle() {
    std::vector<Mesh::Vertex_index> v;
    for (const D_POINT& p : sphere().points) v.push_back(mesh.add_vertex(K::Point_3(p.x, p.y, p.z)));
    for (const auto& t : sphere().triangles()) mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
  }
};

const Oracle& oracle() {
  static const Oracle o;
  return o;
}

void check() {
  if (!body()) bench_differ("the body could not be made");
  CGAL::Side_of_triangle_mesh<Mesh, K> side(oracle().mesh);
  for (std::size_t i = 0; i < points().size(); ++i) {
    D_POINT p = points()[i];
    std::int32_t ours = -1;
    if (!brep_point_classify(&p, body(), &ours)) bench_differ("a call that failed, point " + std::to_string(i));
    const CGAL::Bounded_side s = side(K::Point_3(p.x, p.y, p.z));
    const std::int32_t theirs = s == CGAL::ON_BOUNDED_SIDE ? 0 : s == CGAL::ON_UNBOUNDED_SIDE ? 1 : 2;
    bench_require(ours == theirs, "the class of point " + std::to_string(i));
  }
}

void BM_brep_point_classify(benchmark::State& state) {
  // At the first run rather than at static start-up: the object model's
  // tables live in other units' statics.
  static const bool checked = (check(), true);
  benchmark::DoNotOptimize(checked);
  ENT_HEADER* e = body();
  std::vector<D_POINT> in = points();
  std::int32_t sum = 0;
  for (auto _ : state) {
    for (D_POINT& p : in) {
      std::int32_t c = 0;
      brep_point_classify(&p, e, &c);
      sum += c;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_cgal_side_of_triangle_mesh(benchmark::State& state) {
  const CGAL::Side_of_triangle_mesh<Mesh, K> side(oracle().mesh);
  std::vector<K::Point_3> in;
  for (const D_POINT& p : points()) in.emplace_back(p.x, p.y, p.z);
  side(in[0]);  // builds its tree
  int sum = 0;
  for (auto _ : state) {
    for (const K::Point_3& p : in) sum += static_cast<int>(side(p));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

// A closed sphere of 100,000 outward triangles.
using Tri = std::array<D_POINT, 3>;
const std::vector<Tri>& mesh_sphere() {
  static const std::vector<Tri> out = [] {
    constexpr int kLon = 250, kBands = 201;
    auto at = [](int band, int lon) {
      const double th = GEO_PI * band / kBands, ph = GEO_TWO_PI * lon / kLon;
      return D_POINT{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    };
    std::vector<Tri> ts;
    for (int j = 0; j < kLon; ++j) {
      const int j1 = (j + 1) % kLon;
      ts.push_back({D_POINT{0, 0, 1}, at(1, j), at(1, j1)});
      for (int b = 1; b + 1 < kBands; ++b) {
        ts.push_back({at(b, j), at(b + 1, j), at(b + 1, j1)});
        ts.push_back({at(b, j), at(b + 1, j1), at(b, j1)});
      }
      ts.push_back({at(kBands - 1, j), D_POINT{0, 0, -1}, at(kBands - 1, j1)});
    }
    return ts;
  }();
  return out;
}

// The accumulator's run: 1 when it gave one closed body.
int accumulate(ENT_LIST* list) {
  TRIMESH_ACC acc;
  if (!trimesh_begin(&acc)) return 0;
  for (const Tri& t : mesh_sphere()) {
    TRIMESH_INPUT in{{t[0], t[1], t[2]}, 0};
    if (!trimesh_add_triangle(&acc, &in, 0)) {
      trimesh_abort(&acc);
      return 0;
    }
  }
  return trimesh_finish(&acc, list) && list->count == 1 && ent_data_as<BREP_DATA>(list->first)->open == 0;
}

void BM_trimesh_accumulate(benchmark::State& state) {
  body();  // the object model's tables
  ENT_LIST list;
  lst_init(&list);
  if (!accumulate(&list)) bench_differ("the accumulator did not give one closed body");
  obj_destroy_list(&list);
  for (auto _ : state) {
    lst_init(&list);
    benchmark::DoNotOptimize(accumulate(&list));
    obj_destroy_list(&list);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mesh_sphere().size()));
}

void BM_occt_sewing(benchmark::State& state) {
  std::vector<TopoDS_Face> faces;
  for (const Tri& t : mesh_sphere()) {
    BRepBuilderAPI_MakePolygon poly(gp_Pnt(t[0].x, t[0].y, t[0].z), gp_Pnt(t[1].x, t[1].y, t[1].z),
                                    gp_Pnt(t[2].x, t[2].y, t[2].z), Standard_True);
    faces.push_back(BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face());
  }
  bool checked = false;
  for (auto _ : state) {
    BRepBuilderAPI_Sewing sew(1e-7);
    for (const TopoDS_Face& f : faces) sew.Add(f);
    sew.Perform();
    if (!checked) {
      bench_require(sew.NbFreeEdges() == 0 && !sew.SewedShape().IsNull(), "Open CASCADE's sewing left free edges");
      checked = true;
    }
    benchmark::DoNotOptimize(sew.SewedShape());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(faces.size()));
}

BENCHMARK(BM_trimesh_accumulate)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_occt_sewing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_brep_point_classify);
BENCHMARK(BM_cgal_side_of_triangle_mesh);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"brep_point_classify / CGAL Side_of_triangle_mesh (2,016 triangles, 1,000 points)",
                 "BM_brep_point_classify", "BM_cgal_side_of_triangle_mesh", {}, 3}),
    bench_ratio({"mesh accumulator / Open CASCADE sewing (100,000 triangles to one closed body)",
                 "BM_trimesh_accumulate/iterations:2", "BM_occt_sewing/iterations:1", {}, 1}),
};

}  // namespace
