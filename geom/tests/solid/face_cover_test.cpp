// The even face mesher and the STL facets on the faces of the shapes the
// body builders make (a 600 x 400 panel with a hundred Ø8 holes, the caps of
// 24- and 720-gon prisms, an L-shaped profile), placed at positive and at
// negative coordinates: every triangle turns the face's way and lies inside
// the face as CGAL's constrained Delaunay triangulation of the same loops
// has it (an oracle only), and together they cover its area.
#include <gtest/gtest.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "geom/model/stl_mesh.h"
#include "geom/solid/face_mesh.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
struct FaceInfo {
  int depth = -1;
};
using Fb = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel,
                                                     CGAL::Constrained_triangulation_face_base_2<Kernel>>;
using Tds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<Kernel>, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;

using Loops = std::vector<std::vector<D_POINT>>;

// The face's domain: the constrained triangulation's faces at odd nesting depth.
struct Domain {
  Cdt cdt;
  explicit Domain(const Loops& loops) {
    for (const auto& l : loops)
      for (std::size_t i = 0; i < l.size(); ++i) {
        const D_POINT &a = l[i], &b = l[(i + 1) % l.size()];
        cdt.insert_constraint(Kernel::Point_2(a.x, a.y), Kernel::Point_2(b.x, b.y));
      }
    std::vector<Cdt::Face_handle> next{cdt.infinite_face()};
    for (int depth = 0; !next.empty(); ++depth) {
      std::vector<Cdt::Face_handle> across;
      while (!next.empty()) {
        Cdt::Face_handle f = next.back();
        next.pop_back();
        if (f->info().depth >= 0) continue;
        f->info().depth = depth;
        for (int k = 0; k < 3; ++k) {
          Cdt::Face_handle n = f->neighbor(k);
          if (n->info().depth >= 0) continue;
          (cdt.is_constrained(Cdt::Edge(f, k)) ? across : next).push_back(n);
        }
      }
      next.swap(across);
    }
  }
  bool inside(double x, double y) const {
    const Cdt::Face_handle f = cdt.locate(Kernel::Point_2(x, y));
    return !cdt.is_infinite(f) && f->info().depth % 2 == 1;
  }
};

std::vector<D_POINT> polygon(double cx, double cy, double r, int n, bool hole) {
  std::vector<D_POINT> p;
  for (int k = 0; k < n; ++k) {
    const double a = GEO_TWO_PI * (hole ? n - k : k) / n;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
  }
  return p;
}

struct Shape {
  std::string name;
  Loops loops;
};

std::vector<Shape> shapes(double dx, double dy) {
  std::vector<Shape> out;
  Loops panel{{{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}}};
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) panel.push_back(polygon(30 + 60 * i, 20 + 40 * j, 4, 16, true));
  out.push_back({"panel with 100 holes", panel});
  out.push_back({"24-gon cap", {polygon(0, 0, 50, 24, false)}});
  out.push_back({"720-gon cap", {polygon(0, 0, 50, 720, false)}});
  out.push_back({"L profile", {{{0, 0, 0}, {80, 0, 0}, {80, 18, 0}, {18, 18, 0}, {18, 60, 0}, {0, 60, 0}}}});
  for (Shape& s : out)
    for (auto& l : s.loops)
      for (D_POINT& p : l) p = {p.x + dx, p.y + dy, 5};
  return out;
}

double loops_area(const Loops& loops) {
  double a = 0;
  for (const auto& l : loops)
    for (std::size_t i = 0; i < l.size(); ++i) a += l[i].x * l[(i + 1) % l.size()].y - l[(i + 1) % l.size()].x * l[i].y;
  return a / 2;
}

struct Tri {
  D_POINT p[3];
};

// Every triangle turns the face's way and lies in the domain; the areas add up to the face's.
void expect_cover(const Loops& loops, const std::vector<Tri>& tris) {
  const Domain domain(loops);
  const double face = loops_area(loops);
  double sum = 0;
  int outside = 0, turned = 0;
  for (const Tri& t : tris) {
    const double a = ((t.p[1].x - t.p[0].x) * (t.p[2].y - t.p[0].y) - (t.p[1].y - t.p[0].y) * (t.p[2].x - t.p[0].x)) / 2;
    turned += a <= 0;
    sum += a;
    const double cx = (t.p[0].x + t.p[1].x + t.p[2].x) / 3, cy = (t.p[0].y + t.p[1].y + t.p[2].y) / 3;
    outside += !domain.inside(cx, cy);
  }
  EXPECT_EQ(turned, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_NEAR(sum, face, 1e-9 * face);
}

std::vector<Tri>* g_facets = nullptr;

int collect_facet(const D_POINT*, const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  g_facets->push_back({{*a, *b, *c}});
  return 1;
}

class FaceCoverTest : public geo_test::GeoTest {};

TEST_F(FaceCoverTest, EvenMeshesCoverTheBuildersFaces) {
  for (const D_POINT shift : {D_POINT{0, 0, 0}, D_POINT{-1000, -700, 0}}) {
    for (const Shape& s : shapes(shift.x, shift.y)) {
      SCOPED_TRACE(s.name + (shift.x < 0 ? " at negative coordinates" : ""));
      CNTR* r = cntr_build::face_with_holes(s.loops);
      MESH_FACES m;
      ASSERT_EQ(mesh_cntr_faces(nullptr, r, 1, &m, 2), 1);
      std::vector<Tri> tris;
      for (const MESH_TRI& t : m.tris)
        tris.push_back({{m.verts[static_cast<std::size_t>(t.a)], m.verts[static_cast<std::size_t>(t.b)],
                         m.verts[static_cast<std::size_t>(t.c)]}});
      expect_cover(s.loops, tris);
      // The element size: a fifth of the box diagonal, a seventh for a face
      // of very uneven edges in a record of more than two rings.
      D_POINT lo{1e300, 1e300, 0}, hi{-1e300, -1e300, 0};
      for (const D_POINT& p : s.loops[0]) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
      }
      const double e = std::hypot(hi.x - lo.x, hi.y - lo.y) / (s.loops.size() > 2 ? 7 : 5);
      // The face's own edges shorter than the element stay as they are; the
      // mean is taken over the edges the mesher made.
      std::map<std::pair<long long, long long>, std::pair<std::size_t, std::size_t>> at;
      auto key = [](const D_POINT& p) { return std::pair{std::llround(p.x * 1e6), std::llround(p.y * 1e6)}; };
      for (std::size_t l = 0; l < s.loops.size(); ++l)
        for (std::size_t i = 0; i < s.loops[l].size(); ++i) at[key(s.loops[l][i])] = {l, i};
      auto own_edge = [&](const D_POINT& a, const D_POINT& b) {
        const auto ia = at.find(key(a)), ib = at.find(key(b));
        if (ia == at.end() || ib == at.end() || ia->second.first != ib->second.first) return false;
        const std::size_t n = s.loops[ia->second.first].size();
        return (ia->second.second + 1) % n == ib->second.second || (ib->second.second + 1) % n == ia->second.second;
      };
      double length = 0;
      int edges = 0;
      for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
          if (own_edge(t.p[k], t.p[(k + 1) % 3])) continue;
          length += vec3_distance(&t.p[k], &t.p[(k + 1) % 3]);
          ++edges;
        }
      ASSERT_GT(edges, 0);
      const double mean = length / edges;
      // The panel's holes lie closer to each other (60 and 40 apart) than its
      // element size (103): the edges between them bring its mean to 0.47 E.
      EXPECT_GT(mean, (s.loops.size() > 2 ? 0.4 : 0.5) * e);
      EXPECT_LT(mean, 1.5 * e);
      cntr_free(&r);
    }
  }
}

TEST_F(FaceCoverTest, StlFacetsCoverTheBuildersFaces) {
  const STL_MESH_SEAMS saved = stl_mesh_seams;
  stl_mesh_seams.facet = collect_facet;
  for (const D_POINT shift : {D_POINT{0, 0, 0}, D_POINT{-1000, -700, 0}}) {
    for (const Shape& s : shapes(shift.x, shift.y)) {
      SCOPED_TRACE(s.name + (shift.x < 0 ? " at negative coordinates" : ""));
      CNTR* r = cntr_build::face_with_holes(s.loops);
      std::vector<Tri> tris;
      g_facets = &tris;
      STL_MESH_OPTIONS o;
      o.step = 1e9;
      o.force = 1;
      EXPECT_EQ(stl_mesh_record(r, &o), 1);
      expect_cover(s.loops, tris);
      g_facets = nullptr;
      cntr_free(&r);
    }
  }
  stl_mesh_seams = saved;
}

}  // namespace
