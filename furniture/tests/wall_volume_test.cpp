// Wall bodies against Open CASCADE (a test oracle only): each band of each
// wall of a room whose walls cross, meet at corners and hold windows, doors,
// bays and lugs has the volume of the same band made with Open CASCADE's
// prisms and Booleans.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <vector>

#include "furniture/room/wall_geometry.h"
#include "furniture/tests/room_fixture.h"

namespace {

using room_test::RoomTest;

// The prism over the plan polygon from z0 to z1.
TopoDS_Shape occt_prism(const std::vector<D_POINT>& ring, double z0, double z1) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const D_POINT& p : ring) polygon.Add(gp_Pnt(p.x, p.y, z0));
  polygon.Close();
  BRepBuilderAPI_MakeFace face(polygon.Wire());
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, z1 - z0)).Shape();
}

double occt_volume(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}

class WallVolumeTest : public RoomTest {
 protected:
  // Our volume of a wall's pieces in band 1..3.
  static double band_volume(ENT_HEADER* wall, int band) {
    double v = 0;
    const ENT_LIST* m = omod_member_list(wall);
    for (ENT_HEADER* e = m->first; e; e = e->links[0].next)
      if (RoomPartKind(e) == RK_WALL_PIECE && PieceBand(e, nullptr, 0) == band) v += surf_test::measure_body(e).volume;
    return v;
  }
  // Open CASCADE's band: the footprint prism, the earlier walls' prisms cut
  // away, openings cut out and lugs (clipped to the band) added.
  static double occt_band_volume(ENT_HEADER* room, int edge, int band) {
    ParamSet r;
    ParamSetFromWall(FindWallByNumber(room, RoomEdge(room, edge)->wall_no), &r, 1);
    const double bp = r.BorderPlace, top = bp + r.BorderHeight;
    const double lo = band == 1 ? 0 : band == 2 ? bp : top;
    const double hi = band == 1 ? bp : band == 2 ? top : r.HWall;
    const auto footprint = [&](int e, const ParamSet& w) {
      D_POINT c[4];
      WallFootprint(room, e, w.Thickness, w.SidePlace, c);
      return std::vector<D_POINT>(c, c + 4);
    };
    TopoDS_Shape s = occt_prism(footprint(edge, r), lo, hi);
    for (int i = 1; i < edge; ++i) {
      ParamSet earlier;
      ParamSetFromWall(FindWallByNumber(room, RoomEdge(room, i)->wall_no), &earlier, 0);
      s = BRepAlgoAPI_Cut(s, occt_prism(footprint(i, earlier), lo - 1, hi + 1)).Shape();
    }
    MAT4 m;
    WallPlacementMatrix(&m, room, edge);
    for (int k = 0; k < r.opening_count(); ++k) {
      const WALL_OPENING* o = r.opening(k);
      double z0 = o->elevation, z1 = o->elevation + o->height;
      if (o->kind == RK_LUG) {
        z0 = std::max(z0, lo);
        z1 = std::min(z1, hi);
        if (z1 <= z0) continue;
      }
      const D_POINT plan[4] = {{o->position, o->offset, 0},
                               {o->position + o->width, o->offset, 0},
                               {o->position + o->width, o->offset + o->depth, 0},
                               {o->position, o->offset + o->depth, 0}};
      std::vector<D_POINT> ring;
      for (const D_POINT& p : plan) {
        D_POINT w;
        mat4_xform_point(&m, &p, &w);
        ring.push_back(w);
      }
      const TopoDS_Shape box = occt_prism(ring, z0, z1);
      s = o->kind == RK_LUG ? BRepAlgoAPI_Fuse(s, box).Shape() : BRepAlgoAPI_Cut(s, box).Shape();
    }
    return occt_volume(s);
  }
};

TEST_F(WallVolumeTest, EveryBandHasTheVolumeOpenCascadeGives) {
  ParamSet r;
  wall_record(&r, 200, 1);
  // A rectangle with a wall across it: corners mitred, the crossing wall cut back.
  ENT_HEADER* room = room_of({{0, 0, 0}, {6000, 0, 0}, {6000, 4000, 0}, {0, 4000, 0}}, &r);
  const D_POINT across[2] = {{3000, 0, 0}, {3000, 4000, 0}};
  ParamSet thick;
  wall_record(&thick, 300, 0);
  thick.add_opening(item(RK_DOOR, 1500, 900, 2000, 0, 0, 300));
  ASSERT_EQ(AddWallToRoom(room, &thick, &across[0], nullptr, &across[1]), 1);
  // Wall 1: a window, a door, a bay on the near face and one on the far face, a lug outside.
  ENT_HEADER* wall = FindWallByNumber(room, 1);
  ParamSet w;
  ParamSetFromWallWithLooks(wall, &w);
  const WALL_OPENING items[] = {item(RK_WINDOW, 400, 1000, 900, 800, -100, 200),
                                item(RK_DOOR, 1700, 900, 2000, 0, -100, 200),
                                item(RK_BAY, 3500, 600, 500, 1200, -100, 100),
                                item(RK_BAY, 4300, 500, 1800, 300, 20, 80),
                                item(RK_LUG, 5000, 400, 2700, 0, 100, 300)};
  for (const WALL_OPENING& o : items) w.add_opening(o);
  ENT_HEADER* rebuilt = BuildWallFromEdge(room, &w, 1);
  ASSERT_NE(rebuilt, nullptr);
  obj_destroy(wall, RoomMembers(room));
  rebuilt->owner = room;
  lst_append_in_slot(0, RoomMembers(room), rebuilt);
  RebuildRoom(room);
  for (int edge = 1; edge <= RoomEdgeCount(room); ++edge)
    for (int band = 1; band <= 3; ++band) {
      ENT_HEADER* built = FindWallByNumber(room, RoomEdge(room, edge)->wall_no);
      ASSERT_NE(built, nullptr);
      const double ours = band_volume(built, band);
      const double theirs = occt_band_volume(room, edge, band);
      EXPECT_GT(ours, 0) << "wall " << edge << " band " << band;
      EXPECT_NEAR(ours, theirs, 1e-6 * theirs) << "wall " << edge << " band " << band;
    }
}

}  // namespace
