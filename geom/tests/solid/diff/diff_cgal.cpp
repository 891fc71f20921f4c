// CGAL's side of the differential tests: exact corefinement (exact
// constructions), so that where the driver and Open CASCADE part ways its
// volumes decide.
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <map>

#include "geom/tests/solid/diff/diff_oracles.h"

namespace diff {
namespace {

using EK = CGAL::Exact_predicates_exact_constructions_kernel;
using IK = CGAL::Exact_predicates_inexact_constructions_kernel;
using EMesh = CGAL::Surface_mesh<EK::Point_3>;
using IMesh = CGAL::Surface_mesh<IK::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// The triangles of a face with holes, in its plane: a constrained
// triangulation of all rings, keeping the triangles at odd nesting depth.
struct FaceInfo {
  // -1 marks a triangle the flood in mark_depths has not reached. Afterwards 0 is outside the
  // outer ring, odd is face and even is a hole.
  int depth = -1;
};
// The 1-based number of the vertex's 3D point; 0 for a point no ring gave.
struct VertInfo {
  int k = 0;
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertInfo, IK>;
using Fb0 = CGAL::Triangulation_face_base_with_info_2<FaceInfo, IK>;
using Fb = CGAL::Constrained_triangulation_face_base_2<IK, Fb0>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<IK, Tds, CGAL::Exact_predicates_tag>;

// Floods from the infinite face in rounds, each stopping at constrained edges and handing the
// triangles beyond them to the next round. For a square with a square hole, the outside gets 0,
// the band between the rings 1 and the hole 2, so add_faces keeps the band.
void mark_depths(Cdt& cdt) {
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info().depth = -1;
  std::vector<Cdt::Face_handle> border{cdt.infinite_face()};
  int depth = 0;
  while (!border.empty()) {
    std::vector<Cdt::Face_handle> next;
    std::vector<Cdt::Face_handle> queue = border;
    // A triangle can be in border twice, or have been reached round the end of a constraint after
    // it was put there; the depth it got first stays.
    for (auto& s : queue)
      if (s->info().depth == -1) s->info().depth = depth;
    while (!queue.empty()) {
      Cdt::Face_handle f = queue.back();
      queue.pop_back();
      for (int i = 0; i < 3; ++i) {
        Cdt::Face_handle n = f->neighbor(i);
        if (n->info().depth != -1) continue;
        // Edge (f, i) lies opposite vertex i, so it is the one shared with neighbor(i).
        if (cdt.is_constrained(Cdt::Edge(f, i))) {
          next.push_back(n);
        } else {
          n->info().depth = depth;
          queue.push_back(n);
        }
      }
    }
    border = next;
    ++depth;
  }
}

using Soup = std::pair<std::vector<EK::Point_3>, std::vector<std::vector<std::size_t>>>;

// Corners merge by exact coordinates. Neighbouring faces must give a shared corner as identical
// doubles, or the mesh stays open along their edge and to_mesh refuses the body.
struct SoupBuilder {
  Soup soup;
  std::map<Key, std::size_t> index;
  std::size_t point(const D_POINT& p) {
    auto [it, fresh] = index.emplace(key(p), soup.first.size());
    if (fresh) soup.first.emplace_back(p.x, p.y, p.z);
    return it->second;
  }
};

// Every face into triangles turned as the face is; false when a face could not be cut.
bool add_faces(const PolyBody& body, SoupBuilder* sb) {
  for (const PolyFace& f : body) {
    if (f.rings.empty() || f.rings[0].size() < 3) continue;
    const D_POINT o = f.rings[0][0];
    D_POINT n{0, 0, 0};
    // Holes run against the outer ring, so the sum is the net area vector and still points
    // outward.
    for (const Ring& r : f.rings) {
      const D_POINT m = newell(r, o);
      n = {n.x + m.x, n.y + m.y, n.z + m.z};
    }
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Dropping the axis where the normal is largest keeps the projected face from collapsing to a
    // line. A normal of (0, 0, -1) drops z and projects to (x, y).
    const int drop = ax >= ay && ax >= az ? 0 : (ay >= az ? 1 : 2);
    auto proj = [drop](const D_POINT& p) {
      return drop == 0 ? IK::Point_2(p.y, p.z) : drop == 1 ? IK::Point_2(p.z, p.x) : IK::Point_2(p.x, p.y);
    };
    std::vector<D_POINT> pts;
    Cdt cdt;
    for (const Ring& r : f.rings) {
      std::vector<Cdt::Vertex_handle> vs;
      for (const D_POINT& p : r) {
        vs.push_back(cdt.insert(proj(p)));
      }
      for (std::size_t i = 0; i < vs.size(); ++i) {
        // Inserting a point already present returns the existing vertex, so a repeated corner
        // keeps the number and 3D point it got first.
        if (vs[i]->info().k == 0) {
          pts.push_back(r[i]);
          vs[i]->info().k = static_cast<int>(pts.size());
        }
      }
      // Neighbouring corners that share a vertex have no segment between them and are passed over.
      for (std::size_t i = 0; i < vs.size(); ++i)
        if (vs[i] != vs[(i + 1) % vs.size()]) cdt.insert_constraint(vs[i], vs[(i + 1) % vs.size()]);
    }
    mark_depths(cdt);
    for (auto t = cdt.finite_faces_begin(); t != cdt.finite_faces_end(); ++t) {
      if (t->info().depth % 2 != 1) continue;
      std::array<std::size_t, 3> tri{};
      D_POINT q[3];
      for (int i = 0; i < 3; ++i) {
        // Where constraints cross, the triangulation makes a vertex of its own, whose k stays 0.
        // It has no 3D corner to go back to, so the whole body is refused.
        const int k = t->vertex(i)->info().k;
        if (k <= 0) return false;  // rings crossing each other
        q[i] = pts[static_cast<std::size_t>(k - 1)];
        tri[static_cast<std::size_t>(i)] = sb->point(q[i]);
      }
      const D_POINT tn = newell({q[0], q[1], q[2]}, q[0]);
      // The triangulation gives its triangles counter-clockwise in the projection, whichever way
      // the face looks. A bottom face with normal (0, 0, -1) gets triangles facing +z; the dot
      // product is negative and two corners swap.
      if (tn.x * n.x + tn.y * n.y + tn.z * n.z < 0) std::swap(tri[1], tri[2]);
      sb->soup.second.push_back({tri[0], tri[1], tri[2]});
    }
  }
  return true;
}

bool to_mesh(const PolyBody& body, EMesh* mesh) {
  SoupBuilder sb;
  if (!add_faces(body, &sb)) return false;
  auto& [points, polygons] = sb.soup;
  // The conversion below requires polygons that already form a consistently oriented manifold.
  // Orienting may duplicate points, so both calls must work on the same two vectors.
  if (!PMP::is_polygon_soup_a_polygon_mesh(polygons)) PMP::orient_polygon_soup(points, polygons);
  PMP::polygon_soup_to_polygon_mesh(points, polygons, *mesh);
  return CGAL::is_closed(*mesh) && !mesh->is_empty();
}

// Rounds the exact coordinates to doubles for the point classifier. Surface_mesh refuses a face it
// cannot attach without throwing, so the caller must test that the copy is closed.
IMesh inexact(const EMesh& m) {
  IMesh out;
  std::map<EMesh::Vertex_index, IMesh::Vertex_index> v;
  for (auto x : m.vertices()) {
    const auto& p = m.point(x);
    v[x] = out.add_vertex(IK::Point_3(CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())));
  }
  for (auto f : m.faces()) {
    std::vector<IMesh::Vertex_index> loop;
    for (auto h : CGAL::halfedges_around_face(m.halfedge(f), m)) loop.push_back(v[m.target(h)]);
    out.add_face(loop);
  }
  return out;
}

// Lengths need square roots, so this works in doubles, through the same area() that measures the
// driver's result. Each triangle is a face of its own there.
double mesh_area(const EMesh& m) {
  PolyBody b;
  for (auto f : m.faces()) {
    Ring r;
    for (auto h : CGAL::halfedges_around_face(m.halfedge(f), m)) {
      const auto& p = m.point(m.target(h));
      r.push_back({CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
    }
    b.push_back({{r}});
  }
  return area(b);
}

// The meshes come by value because corefinement cuts the intersection lines into both inputs; the
// caller's own stay usable for measuring. Any op but 0 and 1 is a minus b.
bool run_op(EMesh a, EMesh b, int op, EMesh* out) {
  switch (op) {
    case 0: return PMP::corefine_and_compute_union(a, b, *out);
    case 1: return PMP::corefine_and_compute_intersection(a, b, *out);
    default: return PMP::corefine_and_compute_difference(a, b, *out);
  }
}

}  // namespace

namespace {

CgalResult cgal_boolean_unguarded(const PolyBody& a, const PolyBody& b, int op, const std::vector<D_POINT>& points,
                                  const PolyBody* compare) {
  CgalResult r;
  EMesh ma, mb, out;
  if (!to_mesh(a, &ma) || !to_mesh(b, &mb)) return r;
  try {
    if (!run_op(ma, mb, op, &out)) return r;
  } catch (...) {
    return r;
  }
  // A result that is no closed triangle mesh (a non-manifold one) has no measures here.
  if (!CGAL::is_triangle_mesh(out) || (!out.is_empty() && !CGAL::is_closed(out))) return r;
  r.facts.ok = true;
  r.facts.volume = CGAL::to_double(PMP::volume(out));
  r.facts.area = mesh_area(out);
  r.facts.closed = CGAL::is_closed(out);
  // Triangulating does not change this sum: a cube has 8 - 12 + 6 = 2 with square faces and 8 - 18
  // + 12 = 2 with triangles. That makes it comparable with topology().
  r.facts.euler = static_cast<int>(out.number_of_vertices()) - static_cast<int>(out.number_of_edges()) +
                  static_cast<int>(out.number_of_faces());
  auto fcc = out.add_property_map<EMesh::Face_index, std::size_t>("f:cc").first;
  r.facts.shells = out.is_empty() ? 0 : static_cast<int>(PMP::connected_components(out, fcc));
  if (!points.empty() && r.facts.closed) {
    // An empty mesh counts as closed but has no surface to classify against, so it is answered
    // here.
    if (out.is_empty()) {
      r.sides.assign(points.size(), SIDE_OUT);
    } else {
      const IMesh im = inexact(out);
      // A non-manifold result does not copy into a closed mesh: no classes then.
      if (CGAL::is_closed(im)) {
        CGAL::Side_of_triangle_mesh<IMesh, IK> side(im);
        for (const D_POINT& p : points) {
          const CGAL::Bounded_side s = side(IK::Point_3(p.x, p.y, p.z));
          r.sides.push_back(s == CGAL::ON_BOUNDED_SIDE ? SIDE_IN : s == CGAL::ON_UNBOUNDED_SIDE ? SIDE_OUT : SIDE_ON);
        }
      }
    }
  }
  // The volume is that of both bodies less twice their common part: 5 and 4 sharing 3 give 5 + 4 -
  // 6 = 3. If either is empty, the other's whole volume is the difference.
  if (compare) {
    if (compare->empty()) {
      r.xor_volume = r.facts.volume;
    } else {
      EMesh mc, common;
      if (to_mesh(*compare, &mc)) {
        const double vc = CGAL::to_double(PMP::volume(mc));
        if (out.is_empty()) {
          r.xor_volume = vc;
        } else {
          // Caught here so that a failed comparison leaves xor_volume at -1 and keeps the facts
          // and sides already found.
          try {
            if (run_op(mc, out, 1, &common))
              r.xor_volume = vc + r.facts.volume - 2 * CGAL::to_double(PMP::volume(common));
          } catch (...) {
          }
        }
      }
    }
  }
  return r;
}

}  // namespace

CgalResult cgal_boolean(const PolyBody& a, const PolyBody& b, int op, const std::vector<D_POINT>& points,
                        const PolyBody* compare) {
  // CGAL's checks throw; a case it cannot take is one it gives no answer for.
  try {
    return cgal_boolean_unguarded(a, b, op, points, compare);
  } catch (...) {
    // Reached by what is thrown outside the inner try blocks, as in meshing an operand; results
    // filled in by then are dropped too.
    return CgalResult{};
  }
}

}  // namespace diff
