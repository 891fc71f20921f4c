// The even face mesher on a 600 x 400 panel face with a hundred Ø8 holes
// (16-sided), against CGAL's constrained Delaunay triangulation of the same
// loops refined to the same edge length. Both meshes are checked to cover the
// face before anything is timed.
//
// Sewing: a sphere of 10,000 triangles split into 40 bodies sewn into one by
// body_sew, against Open CASCADE's sewing of the same triangles (faces made
// before the timed loop). The self-intersection check: body_check on a sphere
// of 20,000 triangles against CGAL's does_self_intersect on the same
// triangles. Both sides' answers are checked alike first.
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/import/body_offset.h"
#include "geom/model/body_check.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/face_mesh.h"
#include "geom/tests/model/facet_body.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Tds = CGAL::Triangulation_data_structure_2<CGAL::Delaunay_mesh_vertex_base_2<Kernel>,
                                                 CGAL::Delaunay_mesh_face_base_2<Kernel>>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Cdt>;

// Three comparisons are timed, and in each one both sides get geometry from the same helper:
// panel_loops feeds the two meshers, sew_sphere the two sewings and check_sphere the two
// intersection tests. The timed functions first call a check function, whose static flag makes it
// compare the answers once per process and outside the timed loop. The spheres and the bodies made
// from them stay in function statics, so the first caller builds them and later calls reuse them.
// The model tables must be set up before a body is made, which sew_bodies and check_body see to
// through model_once.
constexpr int kHoleSides = 16;

// The outer loop runs counter-clockwise and the holes clockwise, because k counts down from 15 to
// 0; loops_area relies on this opposite sense. Centres lie at x = 30, 90, ... 570 and y = 20, 60,
// ... 380, so with radius 4 the holes touch neither each other nor the border. A hole's first
// corner is the one at k = 15, and cgal_mesh derives its seed from it.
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

// The shoelace formula over every loop. Clockwise holes come out negative and so subtract
// themselves: 240,000 less 100 × 48.98 leaves about 235,101.65, the area both meshes are held to.
double loops_area(const std::vector<std::vector<D_POINT>>& loops) {
  double a = 0;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) a += l[i].x * l[(i + 1) % l.size()].y - l[(i + 1) % l.size()].x * l[i].y;
  return a / 2;
}

// Builds a record with one face: the corners of a loop, the edges between them, a ring for the
// loop, and finally the face over the chained rings. It holds 4 + 100 × 16 = 1,604 corners, as
// many edges and 101 rings, so more holes or sides also call for larger sizes in cntr_new. The
// caller owns the record and frees it with cntr_free.
CNTR* panel_record() {
  const auto loops = panel_loops();
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 1700, 1700, 110, 4, 1);
  int prev = 0, first = 0;
  std::vector<std::vector<int>> all;
  for (const auto& loop : loops) {
    std::vector<int> ids, uses;
    for (const D_POINT& p : loop) {
      // Corners count from 1: nv is raised before it serves as the index, so the new nv is also
      // the corner's id.
      r->verts[++r->nv] = p;
      ids.push_back(r->nv);
    }
    for (std::size_t i = 0; i < ids.size(); ++i) uses.push_back(cntr_add_edge(r, ids[i], ids[(i + 1) % ids.size()]));
    const int ring = cntr_add_ring(r, uses[0]);
    // prev is 0 only before the first ring, so the outer loop heads the chain and the holes follow
    // in turn. This relies on ring numbers not being 0.
    if (prev)
      r->rings[prev].next = static_cast<std::int16_t>(ring);
    else
      first = ring;
    prev = ring;
    all.push_back(uses);
  }
  const int f = cntr_add_face(r, first);
  // The face number is known only after cntr_add_face, which takes the head of the finished ring
  // chain, so the uses are tied to the face in a second pass. Each use points to the one after it,
  // and the modulus leads the last back to the first.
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

// Returns the number of triangles in the domain and puts their total area in *area. The loops and
// the triangulation are built anew on each call, so no refined mesh carries over from one
// iteration to the next.
std::size_t cgal_mesh(double* area) {
  const auto loops = panel_loops();
  Cdt cdt;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) {
      const D_POINT &a = l[i], &b = l[(i + 1) % l.size()];
      cdt.insert_constraint(Kernel::Point_2(a.x, a.y), Kernel::Point_2(b.x, b.y));
    }
  std::list<Kernel::Point_2> seeds;
  // One seed inside each hole. The first corner lies about 3.70 right of and 1.53 below the
  // centre, so 3 to the left gives a point 0.70 right and 1.53 below it, well within the polygon.
  // Counting from 1 skips the outer loop.
  for (std::size_t k = 1; k < loops.size(); ++k) seeds.emplace_back(loops[k][0].x - 3, loops[k][0].y);
  // The final false makes the seeds mark regions to leave out, not regions to mesh. 0.125 bounds
  // the shape of the triangles and kEdge, about 721.1 / 7 = 103, the length of their edges.
  CGAL::refine_Delaunay_mesh_2(cdt, seeds.begin(), seeds.end(), Criteria(0.125, kEdge), false);
  std::size_t n = 0;
  *area = 0;
  // The triangulation spans the holes too. Without the is_in_domain test their triangles would be
  // counted and the area would come to the full 240,000.
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
    if (f->is_in_domain()) {
      ++n;
      *area += CGAL::area(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
    }
  return n;
}

// Sums signed areas in x and y, which is enough for a panel lying in z = 0. A triangle wound the
// other way subtracts, so it disturbs the total instead of passing unnoticed.
double mesh_area(const MESH_FACES& m) {
  double a = 0;
  for (const MESH_TRI& t : m.tris) {
    const D_POINT &p = m.verts[t.a], &q = m.verts[t.b], &s = m.verts[t.c];
    a += ((q.x - p.x) * (s.y - p.y) - (q.y - p.y) * (s.x - p.x)) / 2;
  }
  return a;
}

// The static's initialiser does the work, so repeated entries into the benchmarks cost nothing
// more. The tolerance is relative: 1e-9 of about 235,101.65 allows an error near 0.00024.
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

// The record is built before the loop and freed after it, while MESH_FACES is made and destroyed
// in each iteration, so its storage counts in the time.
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

// --- Sewing and the self-intersection check -------------------------------

using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr int kSewBodies = 40;

// Sets up the process-wide tables and pools once, whichever of sew_bodies and check_body is called
// first.
void model_once() {
  static const bool ready = [] {
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    return true;
  }();
  (void)ready;
}

// 2 × cols × (rows - 1) triangles.
const facet_body::Faces& sew_sphere() {
  // 2 × 100 × (51 - 1) = 10,000 triangles.
  static const facet_body::Faces f = facet_body::sphere(100, 100, 51);
  return f;
}
const facet_body::Faces& check_sphere() {
  // 2 × 100 × (101 - 1) = 20,000 triangles.
  static const facet_body::Faces f = facet_body::sphere(100, 100, 101);
  return f;
}

// Each triangle adds p0 · (p1 × p2), six times the signed volume of the tetrahedron it forms with
// the origin. Over a closed surface the parts outside cancel, and the division by 6 is left to the
// end.
double faces_volume(const facet_body::Faces& f) {
  double v6 = 0;
  for (const auto& t : f.triangles()) {
    D_POINT c;
    vec3_cross(&f.points[static_cast<std::size_t>(t[1])], &f.points[static_cast<std::size_t>(t[2])], &c);
    v6 += vec3_dot(&f.points[static_cast<std::size_t>(t[0])], &c);
  }
  return v6 / 6;
}

// The sphere's triangles as 40 bodies in a list (slot 1).
ENT_LIST& sew_bodies() {
  static ENT_LIST list = [] {
    model_once();
    ENT_LIST l;
    lst_init(&l);
    const facet_body::Faces& all = sew_sphere();
    // Whole division, with the last body taking the remainder: 1,010 loops would give 25 to each
    // of the first 39 bodies and 35 to the last.
    const std::size_t per = all.loops.size() / kSewBodies;
    MAT4 m;
    mat4_identity(&m);
    for (int b = 0; b < kSewBodies; ++b) {
      facet_body::Faces part;
      // Every part carries the full point list, because its loops keep their indices into the
      // whole sphere's points.
      part.points = all.points;
      part.loops.assign(all.loops.begin() + static_cast<std::ptrdiff_t>(b * per),
                        b + 1 == kSewBodies ? all.loops.end() : all.loops.begin() + static_cast<std::ptrdiff_t>((b + 1) * per));
      ENT_HEADER* e = facet_body::body(part, m, 90, -32767);
      if (!e) bench_differ("a body to sew could not be made");
      // A slice of the sphere has a border, so the body is marked open; check_sewing expects this
      // flag to be 0 on the sewn result.
      ent_data_as<BREP_DATA>(e)->open = 1;
      lst_append_in_slot(1, &l, e);
    }
    return l;
  }();
  return list;
}

// Walk callback for body_volume. It acts on OT_BREP pieces only, handing cntr_volume6 the current
// piece's record and the address of the total, which travels as an integer in user[0].
int volume_visit(ENT_HEADER*, OMOD_WALK* walk) {
  if (walk->type == OT_BREP) cntr_volume6(omod_walk_piece_record(), reinterpret_cast<double*>(walk->user[0]));
  return 1;
}

// v6 lives on this stack frame, so its address in the walk holds only until omod_walk_object
// returns. As in faces_volume, the total is six times the volume.
double body_volume(ENT_HEADER* e) {
  double v6 = 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &volume_visit;
  w.user[0] = reinterpret_cast<std::intptr_t>(&v6);
  omod_walk_object(e, &w);
  return v6 / 6;
}

// Every triangle gets a wire and a planar face of its own, with no edge or vertex shared between
// neighbours, so the sewing has to find all the joins by position.
std::vector<TopoDS_Face> occt_faces(const facet_body::Faces& f) {
  std::vector<TopoDS_Face> faces;
  for (const auto& t : f.triangles()) {
    BRepBuilderAPI_MakePolygon poly;
    for (int k : t) {
      const D_POINT& p = f.points[static_cast<std::size_t>(k)];
      poly.Add(gp_Pnt(p.x, p.y, p.z));
    }
    poly.Close();
    faces.push_back(BRepBuilderAPI_MakeFace(poly.Wire(), true).Face());
  }
  return faces;
}

// Counts, flags and volume are tested together: one body marked closed could still lack a piece,
// which the volume would reveal. The type is tested before the data is read as BREP_DATA.
void check_sewing() {
  static const bool checked = [] {
    ENT_HEADER* out = nullptr;
    bench_require(body_sew(sew_bodies().first, &out, 1e-6) == 1 && out && out->type == OT_BREP,
                  "body_sew makes one body of the 40");
    bench_require(ent_data_as<BREP_DATA>(out)->open == 0, "the sewn body is closed");
    const double v = faces_volume(sew_sphere());
    bench_require(std::fabs(body_volume(out) - v) < 1e-9 * v, "the sewn body has the sphere's volume");
    obj_destroy(out, nullptr);
    BRepBuilderAPI_Sewing sew(1e-6);
    for (const TopoDS_Face& f : occt_faces(sew_sphere())) sew.Add(f);
    sew.Perform();
    int shells = 0;
    for (TopExp_Explorer x(sew.SewedShape(), TopAbs_SHELL); x.More(); x.Next()) ++shells;
    bench_require(sew.NbFreeEdges() == 0 && shells == 1, "Open CASCADE's sewing makes one closed shell");
    return true;
  }();
  (void)checked;
}

void BM_body_sew(benchmark::State& state) {
  check_sewing();
  for (auto _ : state) {
    ENT_HEADER* out = nullptr;
    benchmark::DoNotOptimize(body_sew(sew_bodies().first, &out, 1e-6));
    // Destroying the sewn body is kept out of the time. It still has to happen in each iteration,
    // or the results would pile up.
    state.PauseTiming();
    if (out) obj_destroy(out, nullptr);
    state.ResumeTiming();
  }
}

void BM_occt_sewing(benchmark::State& state) {
  check_sewing();
  const std::vector<TopoDS_Face> faces = occt_faces(sew_sphere());
  for (auto _ : state) {
    BRepBuilderAPI_Sewing sew(1e-6);
    for (const TopoDS_Face& f : faces) sew.Add(f);
    sew.Perform();
    benchmark::DoNotOptimize(sew.SewedShape());
  }
}

// The body is kept for the whole run and may be null if it could not be made, which
// check_self_intersection tests before body_check gets it.
ENT_HEADER* check_body() {
  static ENT_HEADER* const e = [] {
    model_once();
    MAT4 m;
    mat4_identity(&m);
    return facet_body::body(check_sphere(), m, 90, -32767);
  }();
  return e;
}

// Vertices are added in the order of the points, so a triangle's indices also serve for v.
// Neighbours then share vertices, and does_self_intersect does not take their common edges for
// crossings.
Mesh check_mesh() {
  Mesh mesh;
  std::vector<Mesh::Vertex_index> v;
  for (const D_POINT& p : check_sphere().points) v.push_back(mesh.add_vertex(Kernel::Point_3(p.x, p.y, p.z)));
  for (const auto& t : check_sphere().triangles()) mesh.add_face(v[t[0]], v[t[1]], v[t[2]]);
  return mesh;
}

void check_self_intersection() {
  static const bool checked = [] {
    ENT_HEADER* e = check_body();
    bench_require(e != nullptr, "the body to check could be made");
    ENT_HEADER* out = nullptr;
    int clean = 0;
    bench_require(body_check(e, &out, &clean) == 1 && clean == 1, "body_check finds the sphere clean");
    bench_require(!CGAL::Polygon_mesh_processing::does_self_intersect(check_mesh()),
                  "CGAL finds the sphere clean");
    return true;
  }();
  (void)checked;
}

void BM_body_check(benchmark::State& state) {
  check_self_intersection();
  ENT_HEADER* e = check_body();
  for (auto _ : state) {
    ENT_HEADER* out = nullptr;
    int clean = 0;
    benchmark::DoNotOptimize(body_check(e, &out, &clean));
  }
}

// does_self_intersect can stop at the first crossing it finds; on a sphere without any, it has to
// go through the whole mesh.
void BM_cgal_does_self_intersect(benchmark::State& state) {
  check_self_intersection();
  const Mesh mesh = check_mesh();
  for (auto _ : state) benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::does_self_intersect(mesh));
}

BENCHMARK(BM_body_sew)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_sewing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_body_check)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cgal_does_self_intersect)->Unit(benchmark::kMillisecond);

// Runs during static initialisation. The names must match the registered functions exactly, and
// the last number is the highest ratio aimed at.
const bool ratios = [] {
  bench_ratio({"mesh_cntr_faces / CGAL refined constrained Delaunay (600 x 400 panel face, 100 holes)",
               "BM_mesh_cntr_faces", "BM_cgal_refined_cdt", {}, 3});
  bench_ratio({"body_sew / Open CASCADE sewing (10,000-triangle sphere in 40 bodies)", "BM_body_sew",
               "BM_occt_sewing", {}, 1});
  bench_ratio({"body_check / CGAL does_self_intersect (20,000-triangle sphere)", "BM_body_check",
               "BM_cgal_does_self_intersect", {}, 3});
  return true;
}();

}  // namespace
