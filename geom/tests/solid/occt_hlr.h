// Open CASCADE's polygonal hidden-line removal on the facets of hidden-line
// test bodies: the faces sewn into one shape, meshed, and the visible edges
// seen along a view's z axis. Test and benchmark oracle only.
#pragma once

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_PolyAlgo.hxx>
#include <HLRBRep_PolyHLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2.hxx>

#include <vector>

#include "geom/tests/solid/hl_fixture.h"

namespace occt_hlr {

inline TopoDS_Shape shape(const std::vector<hl_fixture::Body>& bodies) {
  BRepBuilderAPI_Sewing sewing(1e-6);
  for (const hl_fixture::Body& body : bodies)
    for (const auto& face : body.faces) {
      std::vector<TopoDS_Wire> wires;
      for (const auto& loop : face) {
        BRepBuilderAPI_MakePolygon poly;
        for (int v : loop) {
          const D_POINT& p = body.points[v - 1];
          poly.Add(gp_Pnt(p.x, p.y, p.z));
        }
        poly.Close();
        wires.push_back(poly.Wire());
      }
      BRepBuilderAPI_MakeFace make(wires[0], Standard_True);
      for (std::size_t i = 1; i < wires.size(); ++i) make.Add(wires[i]);
      sewing.Add(make.Face());
    }
  sewing.Perform();
  return sewing.SewedShape();
}

inline double length(const TopoDS_Shape& shape) {
  double sum = 0;
  if (shape.IsNull()) return 0;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(ex.Current()));
    sum += GCPnts_AbscissaPoint::Length(curve);
  }
  return sum;
}

// The facets' triangulation, once per shape.
inline void mesh(const TopoDS_Shape& shape) { BRepMesh_IncrementalMesh meshed(shape, 0.01); }

// The visible edges of a meshed shape seen along the view's z axis.
inline HLRBRep_PolyHLRToShape visible(const TopoDS_Shape& shape, const VIEW_PROJ& view) {
  const gp_Dir dir(view.to_view[8], view.to_view[9], view.to_view[10]);
  const gp_Dir x(view.to_view[0], view.to_view[1], view.to_view[2]);
  Handle(HLRBRep_PolyAlgo) algo = new HLRBRep_PolyAlgo();
  algo->Projector(HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), dir, x)));
  algo->Load(shape);
  algo->Update();
  HLRBRep_PolyHLRToShape out;
  out.Update(algo);
  return out;
}

// Sharp, smooth and outline edges together.
inline double visible_length(const TopoDS_Shape& shape, const VIEW_PROJ& view) {
  mesh(shape);
  HLRBRep_PolyHLRToShape out = visible(shape, view);
  return length(out.VCompound()) + length(out.OutLineVCompound()) + length(out.Rg1LineVCompound());
}

}  // namespace occt_hlr
