// A whole file written by Open CASCADE's IGES writer read by the IGES import:
// its Global section, directory and Terminate line frame cleanly and the
// line and the B-spline curves and surface become objects.
#include <GC_MakeSegment.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <gtest/gtest.h>

#include <string>

#include "exchange/import/iges_import.h"
#include "exchange/tests/import/import_fixture.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_types.h"
#include "scene/model/scene_model.h"

namespace {

using import_test::ImportTest;

TEST_F(ImportTest, AFileOfOpenCascadesWriterFramesCleanly) {
  IGESControl_Controller::Init();
  IGESControl_Writer w("MM", 0);
  w.AddGeom(GC_MakeSegment(gp_Pnt(1, 2, 3), gp_Pnt(4, -5, 6)).Value());
  TColgp_Array1OfPnt poles(1, 6);
  for (int i = 1; i <= 6; ++i) poles(i) = gp_Pnt(i, (i * i) % 5, 0.5 * i);
  TColStd_Array1OfReal knots(1, 4);
  TColStd_Array1OfInteger mults(1, 4);
  const double kv[4] = {0, 0.4, 0.7, 1};
  // The multiplicities add up to 4 + 1 + 1 + 4 = 10, which is 6 poles + degree 3 + 1. Open CASCADE
  // refuses to build the curve when this sum does not hold, so poles, knots and degree change
  // together.
  const int km[4] = {4, 1, 1, 4};
  for (int i = 1; i <= 4; ++i) knots(i) = kv[i - 1], mults(i) = km[i - 1];
  w.AddGeom(new Geom_BSplineCurve(poles, knots, mults, 3));
  TColgp_Array2OfPnt net(1, 3, 1, 4);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 4; ++j) net(i, j) = gp_Pnt(i, j, 0.3 * ((i + 2 * j) % 3));
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  uk(1) = vk(1) = 0;
  uk(2) = vk(2) = 1;
  // The same rule in both directions: 3 + 3 = 3 poles + degree 2 + 1, and 4 + 4 = 4 poles + degree
  // 3 + 1.
  um(1) = um(2) = 3;
  vm(1) = vm(2) = 4;
  w.AddGeom(new Geom_BSplineSurface(net, uk, vk, um, vm, 2, 3));
  w.ComputeModel();
  const std::string path = folder_.str() + "occt.igs";
  ASSERT_TRUE(w.Write(path.c_str()));
  // ImportTest's own SetUp and TearDown do not touch the scene unit, so it is kept and put back
  // here. With 1 mm to the unit the file's MM coordinates arrive unscaled and compare directly
  // with the points given above.
  const double unit = scene_unit_mm_get();
  scene_unit_mm_set(1.0);
  BFS s{};
  ASSERT_EQ(bfs_open(&s, path.c_str(), 1), 1);
  const std::int32_t made = iges_import(&s, &list_);
  bfs_close(&s);
  scene_unit_mm_set(unit);
  for (int id : {12688, 12689, 12690, 12691, 12693}) EXPECT_FALSE(shown(id)) << id;
  // The returned count is bounded from below, while the list must hold exactly three objects, in
  // the order of the AddGeom calls.
  EXPECT_GE(made, 3);
  const auto v = objects();
  ASSERT_EQ(v.size(), 3u);
  ASSERT_EQ(v[0]->type, OT_LINE);
  const auto* l = static_cast<const LINE_DATA*>(ent_data(v[0]));
  EXPECT_NEAR(l->start.x, 1, 1e-9);
  EXPECT_NEAR(l->end.y, -5, 1e-9);
  EXPECT_EQ(v[1]->type, OT_SPLINE);
  EXPECT_EQ(v[2]->type, OT_BREP);
}

}  // namespace
