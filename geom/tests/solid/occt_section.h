// The outside oracle of the plane sections: a body's faces, read piece by
// piece as the section reads them, made Open CASCADE planar faces (holes
// included) in one compound, cut by the plane with BRepAlgoAPI_Section; and
// the facts both sides are compared on: the total length of the section
// edges and the number of closed loops they form.
#pragma once

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"
#include "geom/solid/cntr.h"

namespace occt_section {

struct Segment {
  D_POINT a, b;
};

// Length and closed loops of a set of segments: ends within tol are one
// point; a connected run whose points all have two segments is a closed loop.
struct Facts {
  double length = 0;
  int closed = 0;
  int segments = 0;
};

inline Facts facts_of(const std::vector<Segment>& segs, double tol) {
  Facts out;
  std::vector<D_POINT> pts;
  auto point = [&](const D_POINT& p) {
    for (std::size_t i = 0; i < pts.size(); ++i)
      if (std::fabs(pts[i].x - p.x) <= tol && std::fabs(pts[i].y - p.y) <= tol && std::fabs(pts[i].z - p.z) <= tol)
        return static_cast<int>(i);
    pts.push_back(p);
    return static_cast<int>(pts.size()) - 1;
  };
  // The faces are not sewn: an edge lying in the plane comes once from each
  // of its faces, and counts once.
  std::vector<std::pair<int, int>> ends;
  std::set<std::pair<int, int>> seen;
  for (const Segment& s : segs) {
    const int a = point(s.a), b = point(s.b);
    if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
    out.length += std::sqrt((s.a.x - s.b.x) * (s.a.x - s.b.x) + (s.a.y - s.b.y) * (s.a.y - s.b.y) +
                            (s.a.z - s.b.z) * (s.a.z - s.b.z));
    ends.push_back({a, b});
  }
  out.segments = static_cast<int>(ends.size());
  std::vector<int> parent(pts.size()), degree(pts.size(), 0);
  std::iota(parent.begin(), parent.end(), 0);
  auto find = [&](int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  for (auto [a, b] : ends) {
    ++degree[a], ++degree[b];
    parent[find(a)] = find(b);
  }
  std::vector<int> bad(pts.size(), 0), used(pts.size(), 0);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    used[find(static_cast<int>(i))] = 1;
    if (degree[i] != 2) bad[find(static_cast<int>(i))] = 1;
  }
  for (std::size_t i = 0; i < pts.size(); ++i) out.closed += used[i] && !bad[i];
  return out;
}

// The faces of every piece of the body, in scene coordinates.
inline int collect_faces(ENT_HEADER*, OMOD_WALK* walk) {
  auto* faces = reinterpret_cast<std::vector<TopoDS_Face>*>(walk->user[0]);
  if (walk->type != OT_BREP) return 1;
  CNTR* r = solid_state.cntr_work;
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  r->type = CNTR_TYPE_FULL;
  if (!cntr_check(r)) return 0;
  std::vector<int> uses;
  for (int f = 1; f <= r->nf; ++f) {
    if (r->faces[f].ring == 0) continue;
    std::vector<TopoDS_Wire> wires;
    for (int k = r->faces[f].ring; k != 0; k = r->rings[k].next) {
      if (!cntr_loop_uses(r, r->rings[k].edge, &uses)) return 0;
      BRepBuilderAPI_MakePolygon polygon;
      for (int u : uses) {
        const D_POINT& p = r->verts[cntr_use_start(r, u)];
        polygon.Add(gp_Pnt(p.x, p.y, p.z));
      }
      polygon.Close();
      wires.push_back(polygon.Wire());
    }
    const CNTR_PLANE& pl = r->planes[f];
    const gp_Pln plane(pl.a, pl.b, pl.c, pl.d);
    BRepBuilderAPI_MakeFace make(plane, wires[0]);
    for (std::size_t k = 1; k < wires.size(); ++k) make.Add(wires[k]);
    if (!make.IsDone()) return 0;
    faces->push_back(make.Face());
  }
  return 1;
}

inline TopoDS_Compound body_faces(ENT_HEADER* body) {
  std::vector<TopoDS_Face> faces;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = &collect_faces;
  w.user[0] = reinterpret_cast<std::intptr_t>(&faces);
  omod_walk_object(body, &w);
  TopoDS_Builder builder;  // BRep_Builder's header needs one Debian does not ship
  TopoDS_Compound compound;
  builder.MakeCompound(compound);
  for (const TopoDS_Face& f : faces) builder.Add(compound, f);
  return compound;
}

inline std::vector<Segment> section_segments(const TopoDS_Shape& shape, const CNTR_PLANE& p) {
  BRepAlgoAPI_Section section(shape, gp_Pln(p.a, p.b, p.c, p.d), Standard_False);
  section.Approximation(Standard_False);
  section.Build();
  std::vector<Segment> out;
  if (!section.IsDone()) return out;
  for (TopExp_Explorer x(section.Shape(), TopAbs_EDGE); x.More(); x.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(x.Current());
    const BRepAdaptor_Curve c(e);
    const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
    out.push_back({{a.X(), a.Y(), a.Z()}, {b.X(), b.Y(), b.Z()}});
  }
  return out;
}

// Our side: the Lines of every Path of every Group, and the closed paths.
struct Ours {
  std::vector<Segment> lines;
  int groups = 0, paths = 0, closed_paths = 0;
};

inline Ours ours(const ENT_LIST& results) {
  Ours o;
  for (ENT_HEADER* g = results.first; g; g = g->links[0].next) {
    ++o.groups;
    for (ENT_HEADER* p = ent_data_as<COMPOSITE_DATA>(g)->members.first; p; p = p->links[0].next) {
      ++o.paths;
      if (p->flags2 & ENT2_PATH_CLOSED) ++o.closed_paths;
      for (ENT_HEADER* l = ent_data_as<COMPOSITE_DATA>(p)->members.first; l; l = l->links[0].next) {
        const auto* d = ent_data_as<LINE_DATA>(l);
        o.lines.push_back({d->start, d->end});
      }
    }
  }
  return o;
}

}  // namespace occt_section
