// IGES entities converted through the tests' reader against the shapes Open
// CASCADE's IGESControl_Reader transfers from the same file: a file written
// by IGESControl_Writer (lines, circles and arcs under matrices, a conic arc,
// B-spline curves and a B-spline surface) and one written by the tests' own
// writer (conic arcs, matrices, surfaces of revolution, tabulated cylinders).
// Every point of a converted curve and every vertex of a converted body lies
// on a transferred shape, and every transferred shape has its object.
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeSegment.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_InterfaceModel.hxx>
#include <IGESControl_Writer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "core/containers/bstream.h"
#include "geom/curves/spline.h"
#include "geom/model/o_types.h"
#include "geom/solid/brep_stream.h"
#include "geom/solid/cntr.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/tests/import/iges_test_reader.h"
#include "testing/temp_folder.h"

namespace {

using model_test::ModelTest;

constexpr double kOcctTol = 1e-7;

// Points along a converted curve (the members of a Path in turn).
void occt_curve_samples(const ENT_HEADER* e, std::vector<D_POINT>* out) {
  const int n = 24;
  if (e->type == OT_LINE) {
    const auto* l = ent_data_as<LINE_DATA>(e);
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      out->push_back({l->start.x + t * (l->end.x - l->start.x), l->start.y + t * (l->end.y - l->start.y),
                      l->start.z + t * (l->end.z - l->start.z)});
    }
  } else if (e->type == OT_ARC || e->type == OT_CIRCLE) {
    const auto* c = ent_data_as<CIRCLE_DATA>(e);
    const gp_Dir z(c->normal.x, c->normal.y, c->normal.z);
    gp_Vec u;
    double sweep = 2 * M_PI;
    if (e->type == OT_ARC) {
      const auto* a = ent_data_as<ARC_DATA>(e);
      u = gp_Vec(a->start.x - c->centre.x, a->start.y - c->centre.y, a->start.z - c->centre.z);
      sweep = a->sweep;
    } else {
      u = gp_Vec(gp_Ax2(gp_Pnt(0, 0, 0), z).XDirection()) * c->radius;
    }
    const gp_Vec v = gp_Vec(z).Crossed(u);
    for (int i = 0; i <= n; ++i) {
      const double t = sweep * i / n;
      const gp_Vec p = u * std::cos(t) + v * std::sin(t);
      out->push_back({c->centre.x + p.X(), c->centre.y + p.Y(), c->centre.z + p.Z()});
    }
  } else if (e->type == OT_SPLINE) {
    SPLINE s;
    ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(e), &s), 1);
    for (int i = 0; i <= n; ++i) {
      double p[3];
      ASSERT_EQ(curve_point_at(&s, double(i) / n, p, 0), 1);
      out->push_back({p[0], p[1], p[2]});
    }
    spline_free(&s);
  } else if (e->type == OT_PATH) {
    for (const ENT_HEADER* m = ent_data_as<PATH_DATA>(e)->members.first; m; m = m->links[0].next)
      occt_curve_samples(m, out);
  }
}

// The vertices of every piece of a converted body, in world coordinates.
std::vector<D_POINT> occt_body_vertices(const ENT_HEADER* body) {
  std::vector<D_POINT> out;
  const auto* data = ent_data_as<BREP_DATA>(body);
  const BREP_STREAM* s = brep_stream_at(data->stream);
  if (!s) return out;
  CNTR* r = cntr_new(CNTR_TYPE_FULL, 2000, 4000, 2000, 2000, 1);
  BSTREAM_POS pos{s->chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)};
  for (int i = 0; i < s->pieces; ++i) {
    bstream_reader_open(pos);
    const int ok = cntr_stream_get(r);
    bstream_reader_tell(&pos);
    bstream_reader_reset();
    if (!ok) break;
    for (int k = 1; k <= r->nv; ++k) {
      D_POINT w;
      mat4_xform_point(&data->xform, &r->verts[k], &w);
      out.push_back(w);
    }
  }
  cntr_free(&r);
  return out;
}

// The largest distance of the points from the shape.
double occt_farthest(const std::vector<D_POINT>& points, const TopoDS_Shape& shape) {
  double worst = 0;
  for (const D_POINT& p : points) {
    BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(p.x, p.y, p.z)).Vertex(), shape);
    worst = std::max(worst, d.IsDone() ? d.Value() : 1e300);
  }
  return worst;
}

// The largest distance of the points from the face's whole surface.
double occt_farthest_on_surface(const std::vector<D_POINT>& points, const TopoDS_Face& face) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  double worst = 0;
  for (const D_POINT& p : points) {
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p.x, p.y, p.z), surface);
    worst = std::max(worst, proj.NbPoints() ? proj.LowerDistance() : 1e300);
  }
  return worst;
}

class IgesOcctTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    IGESControl_Controller::Init();
  }
  // Reads the file both ways and holds the object converted from every root
  // entity against the shape transferred from it; returns the number held.
  // An entity whose matrix comes after it is not converted (the converters
  // take only what was read before).
  int compare(const std::string& path, iges_test::Reader* reader) {
    IGESControl_Reader occt;
    EXPECT_EQ(occt.ReadFile(path.c_str()), IFSelect_RetDone);
    struct Root {
      std::int32_t sequence;
      TopoDS_Shape shape;
    };
    std::vector<Root> roots;
    for (int i = 1; i <= occt.NbRootsForTransfer(); ++i) {
      const std::int32_t number = occt.Model()->Number(occt.RootForTransfer(i));
      occt.ClearShapes();
      if (occt.TransferOneRoot(i) && occt.NbShapes() > 0) roots.push_back({2 * number - 1, occt.OneShape()});
    }
    reader->run();
    int held = 0;
    for (const Root& root : roots) {
      const IGES_DE* de = reader->entry(root.sequence);
      const std::string what = "entity " + std::to_string(de ? de->type : 0) + " at " + std::to_string(root.sequence);
      if (!de) {
        ADD_FAILURE() << what;
        continue;
      }
      if (de->matrix_pointer > de->sequence) {
        EXPECT_EQ(de->object, nullptr) << what;
        continue;
      }
      if (!de->object) {
        ADD_FAILURE() << what << " not converted";
        continue;
      }
      ++held;
      const ENT_HEADER* e = de->object;
      bool has_face = false;
      for (TopExp_Explorer x(root.shape, TopAbs_FACE); x.More(); x.Next()) {
        has_face = true;
        EXPECT_EQ(e->type, OT_BREP) << what;
        if (e->type != OT_BREP) break;
        const std::vector<D_POINT> v = occt_body_vertices(e);
        EXPECT_GT(v.size(), 3u) << what;
        EXPECT_LE(occt_farthest_on_surface(v, TopoDS::Face(x.Current())), kOcctTol) << what;
      }
      if (has_face) continue;
      std::vector<D_POINT> samples;
      occt_curve_samples(e, &samples);
      if (samples.empty()) {
        ADD_FAILURE() << what << " gave no curve";
        continue;
      }
      EXPECT_LE(occt_farthest(samples, root.shape), kOcctTol) << what;
      // The same ends: neither is a piece of the other.
      TopoDS_Vertex a, b;
      TopExp::Vertices(TopoDS::Edge(TopExp_Explorer(root.shape, TopAbs_EDGE).Current()), a, b);
      TopExp_Explorer last(root.shape, TopAbs_EDGE);
      TopoDS_Edge end_edge;
      for (; last.More(); last.Next()) end_edge = TopoDS::Edge(last.Current());
      TopoDS_Vertex c, d;
      TopExp::Vertices(end_edge, c, d);
      const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(d);
      const gp_Pnt s(samples.front().x, samples.front().y, samples.front().z);
      const gp_Pnt t(samples.back().x, samples.back().y, samples.back().z);
      EXPECT_LE(std::min(s.Distance(pa) + t.Distance(pb), s.Distance(pb) + t.Distance(pa)), 2 * kOcctTol) << what;
    }
    obj_destroy_list(reader->list());
    return held;
  }
};

TEST_F(IgesOcctTest, WhatTheirWriterWritesConvertsToWhatTheirReaderTransfers) {
  IGESControl_Writer w("MM", 0);
  w.AddGeom(GC_MakeSegment(gp_Pnt(1, 2, 3), gp_Pnt(4, -5, 6)).Value());
  w.AddGeom(new Geom_Circle(gp_Ax2(gp_Pnt(1, 1, 0), gp_Dir(0, 0, 1)), 3));
  w.AddGeom(new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(2, -1, 3), gp_Dir(0.3, -0.4, 0.866)), 2.5), 0.3, 2.0));
  w.AddGeom(new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 4), gp_Dir(0, 0, 1)), 1.5), 5.0, 7.0));
  w.AddGeom(new Geom_TrimmedCurve(new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4, 2), 0.2, 2.9));
  w.AddGeom(new Geom_TrimmedCurve(new Geom_Ellipse(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)), 5, 1), 4.0, 5.5));
  TColgp_Array1OfPnt poles(1, 6);
  for (int i = 1; i <= 6; ++i) poles(i) = gp_Pnt(i, (i * i) % 5, 0.5 * i);
  TColStd_Array1OfReal knots(1, 4);
  TColStd_Array1OfInteger mults(1, 4);
  const double kv[4] = {0, 0.4, 0.7, 1};
  const int km[4] = {4, 1, 1, 4};
  for (int i = 1; i <= 4; ++i) knots(i) = kv[i - 1], mults(i) = km[i - 1];
  w.AddGeom(new Geom_BSplineCurve(poles, knots, mults, 3));
  TColStd_Array1OfReal weights(1, 6);
  for (int i = 1; i <= 6; ++i) weights(i) = 1 + 0.25 * (i % 3);
  w.AddGeom(new Geom_BSplineCurve(poles, weights, knots, mults, 3));
  TColgp_Array1OfPnt corners(1, 4);
  for (int i = 1; i <= 4; ++i) corners(i) = gp_Pnt(i, 2 * (i % 2), 0);
  TColStd_Array1OfReal k1(1, 4);
  TColStd_Array1OfInteger m1(1, 4);
  for (int i = 1; i <= 4; ++i) k1(i) = i - 1, m1(i) = (i == 1 || i == 4) ? 2 : 1;
  w.AddGeom(new Geom_BSplineCurve(corners, k1, m1, 1));
  TColgp_Array2OfPnt net(1, 3, 1, 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) net(i, j) = gp_Pnt(i, j, 0.3 * ((i + 2 * j) % 3));
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  uk(1) = vk(1) = 0;
  uk(2) = vk(2) = 1;
  um(1) = um(2) = 3;
  vm(1) = vm(2) = 4;
  w.AddGeom(new Geom_BSplineSurface(net, uk, vk, um, vm, 2, 3));
  w.ComputeModel();
  ordel_test::TempFolder dir("iges_occt");
  const std::string path = dir.str() + "occt.igs";
  ASSERT_TRUE(w.Write(path.c_str()));

  iges_test::Reader reader;
  ASSERT_TRUE(reader.load(ordel_test::file_bytes(path)));
  // The full circle and the two arcs come before their matrices: not converted.
  EXPECT_EQ(compare(path, &reader), 6);
}

TEST_F(IgesOcctTest, WhatOurWriterWritesConvertsToWhatTheirReaderTransfers) {
  iges_test::Reader reader;
  // A quarter turn about x and a shift, for a line and an arc.
  const std::int32_t turn = reader.add(124, 0, "124,1.,0.,0.,2.,0.,0.,-1.,-3.,0.,1.,0.,1.5;");
  reader.add(110, 0, "110,0.,0.,0.,3.,4.,0.;", turn);
  reader.add(100, 0, "100,0.5,1.,2.,3.,2.,1.,4.;", turn);
  // Ellipses x^2/16 + y^2/4 = 1: a half, a quarter and an arc under the matrix.
  reader.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,0.,4.,0.,-4.,0.;");
  reader.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,1.,0.,2.,4.,0.;");
  reader.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,0.,3.464101615137754,1.,-2.,-1.732050807568877;", turn);
  // A cone piece turned about the z axis through 0.5..4 radians.
  const std::int32_t axis = reader.add(110, 0, "110,0.,0.,0.,0.,0.,1.;");
  const std::int32_t gen = reader.add(110, 0, "110,3.,0.,0.,4.,0.,2.;");
  reader.add(120, 0, "120," + std::to_string(axis) + "," + std::to_string(gen) + ",0.5,4.;");
  // A tabulated cylinder over a quadratic B-spline.
  const std::int32_t dir = reader.add(
      126, 0, "126,2,2,0,0,1,0,0.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,2.,3.,0.,4.,0.,0.,0.,1.,0.,0.,1.;");
  reader.add(122, 0, "122," + std::to_string(dir) + ",0.,1.,5.;");
  ordel_test::TempFolder folder("iges_own");
  const std::string path = folder.str() + "own.igs";
  std::ofstream(path) << reader.file_text();
  // The line, the arc, three ellipse arcs, the surface of revolution and the cylinder.
  EXPECT_EQ(compare(path, &reader), 7);
}

}  // namespace
