// The even face mesher on a 600 x 400 panel face with a hundred Ø8 holes
// (16-sided), against CGAL's constrained Delaunay triangulation of the same
// loops refined to the same edge length. Both meshes are checked to cover the
// face before anything is timed.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "geom/solid/face_mesh.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Tds = CGAL::Triangulation_data_structure_2<CGAL::Delaunay_mesh_vertex_base_2<Kernel>,
                                                 CGAL::Delaunay_mesh_face_base_2<Kernel>>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Cdt>;

constexpr int kHoleSides = 16;

std::vector<std::vector<D_POINT>> panel_loops() {
  std::vector<std::vector<D_POINT>> loops{{{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}}};
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      std::vector<D_POINT> hole;
      for (int k = kHoleSides - 1; k >= 0; --k) {
        const double a = 2 * M_PI * k / kHoleSides;
        hole.push_back({30 + 60 * i + 4 * std::cos(a), 20 + 40 * j + 4 * std::sin(a), 0});
      }
      loops.push_back(hole);
    }
  return loops;
}

double loops_area(const std::vector<std::vector<D_POINT>>& loops) {
  double a = 0;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) a += l[i].x * l[(i + 1) % l.size()].y - l[(i + 1) % l.size()].x * l[i].y;
  return a / 2;
}

CNTR* panel_record() {
  const auto loops = panel_loops();
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 1700, 1700, 110, 4, 1);
  int prev = 0, first = 0;
  std::vector<std::vector<int>> all;
  for (const auto& loop : loops) {
    std::vector<int> ids, uses;
    for (const D_POINT& p : loop) {
      r->verts[++r->nv] = p;
      ids.push_back(r->nv);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) uses.push_back(cntr_add_edge(r, ids[i], ids[(i + 1) % ids.size()]));
    const int ring = cntr_add_ring(r, uses[0]);
    if (prev)
      r->rings[prev].next = static_cast<std::int16_t>(ring);
    else
      first = ring;
    prev = ring;
    all.push_back(uses);
  }
  const int f = cntr_add_face(r, first);
  for (const auto& uses : all)
    for (std::size_t i = 0; i < uses.size(); ++i) {
      cntr_use_face_slot(r, uses[i]) = static_cast<std::int16_t>(f);
      cntr_use_next_slot(r, uses[i]) = static_cast<std::int16_t>(uses[(i + 1) % uses.size()]);
    }
  if (!cntr_check(r)) bench_differ("the panel record could not be checked");
  return r;
}

// The mesher's element size for this face: a seventh of its diagonal.
const double kEdge = std::sqrt(600.0 * 600 + 400.0 * 400) / 7;

std::size_t cgal_mesh(double* area) {
  const auto loops = panel_loops();
  Cdt cdt;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) {
      const D_POINT &a = l[i], &b = l[(i + 1) % l.size()];
      cdt.insert_constraint(Kernel::Point_2(a.x, a.y), Kernel::Point_2(b.x, b.y));
    }
  std::list<Kernel::Point_2> seeds;
  for (std::size_t k = 1; k < loops.size(); ++k) seeds.emplace_back(loops[k][0].x - 3, loops[k][0].y);
  CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(0.125, kEdge), false);
  std::size_t n = 0;
  *area = 0;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    if (f->is_in_domain()) {
      ++n;
      *area += CGAL::area(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
    }
  return n;
}

double mesh_area(const MESH_FACES& m) {
  double a = 0;
  for (const MESH_TRI& t : m.tris) {
    const D_POINT &p = m.verts[t.a], &q = m.verts[t.b], &s = m.verts[t.c];
    a += ((q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x)) / 2;
  }
  return a;
}

void check_once() {
  static const bool checked = [] {
    const double face = loops_area(panel_loops());
    CNTR* r = panel_record();
    MESH_FACES m;
    const int ok = mesh_cntr_faces(nullptr, r, 1, &m, 2);
    cntr_free(&r);
    bench_require(ok == 1 && std::fabs(mesh_area(m) - face) < 1e-9 * face, "mesh_cntr_faces covers the panel face");
    double area = 0;
    cgal_mesh(&area);
    bench_require(std::fabs(area - face) < 1e-9 * face, "CGAL's refined triangulation covers the panel face");
    return true;
  }();
  (void)checked;
}

void BM_mesh_cntr_faces(benchmark::State& state) {
  check_once();
  CNTR* r = panel_record();
  for (auto _ : state) {
    MESH_FACES m;
    benchmark::DoNotOptimize(mesh_cntr_faces(nullptr, r, 1, &m, 2));
    benchmark::DoNotOptimize(m.tris.data());
  }
  cntr_free(&r);
}

void BM_cgal_refined_cdt(benchmark::State& state) {
  check_once();
  for (auto _ : state) {
    double area = 0;
    benchmark::DoNotOptimize(cgal_mesh(&area));
  }
}

BENCHMARK(BM_mesh_cntr_faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cgal_refined_cdt)->Unit(benchmark::kMillisecond);

const bool ratios = [] {
  bench_ratio({"mesh_cntr_faces / CGAL refined constrained Delaunay (600 x 400 panel face, 100 holes)",
               "BM_mesh_cntr_faces", "BM_cgal_refined_cdt", {}, 3});
  return true;
}();

}  // namespace
