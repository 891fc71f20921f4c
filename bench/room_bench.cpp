// The rebuild of a room of eight walls with three openings a wall (a window,
// a door and a bay): RebuildRoom builds every wall's band pieces, cuts the
// openings and makes floor and ceiling. Beside it Open CASCADE makes the same
// band pieces with BRepPrimAPI_MakePrism and cuts the same openings with
// BRepAlgoAPI_Cut. Before timing, the pieces' volumes are compared, band by
// band.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS_Shape.hxx>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "bench/body_volume.h"
#include "core/app/hooks.h"
#include "core/text/textutil.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_body.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/state/module_state.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_record.h"

namespace {

constexpr int kWalls = 8;

void model() {
  static const bool ready = [] {
    text_init_tables();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    return ext_pools_init() && geo_work_init() && omod_build_tables() && furn_module_state.furn_room_type != 0;
  }();
  if (!ready) bench_differ("the object model could not be set up");
}

WALL_OPENING item(int kind, double position, double width, double height, double elevation, double offset,
                  double depth) {
  WALL_OPENING o{};
  WallOpeningInit(&o, kind);
  o.position = position;
  o.width = width;
  o.height = height;
  o.elevation = elevation;
  o.offset = offset;
  o.depth = depth;
  return o;
}

// An octagon of 3000-long walls, 200 thick, centred on their edges; each
// wall with a window, a door and a bay.
ENT_HEADER* room() {
  ENT_HEADER* r = RoomNew();
  ParamSet w;
  w.Thickness = 200;
  w.SidePlace = 1;
  w.add_opening(item(RK_WINDOW, 300, 800, 900, 800, -100, 200));
  w.add_opening(item(RK_DOOR, 1300, 800, 2000, 0, -100, 200));
  w.add_opening(item(RK_BAY, 2300, 400, 600, 1000, -100, 80));
  const double radius = 1500 / std::sin(GEO_PI / kWalls);
  for (int i = 0; i < kWalls; ++i) {
    const double a = GEO_TWO_PI * i / kWalls, b = GEO_TWO_PI * (i + 1) / kWalls;
    const D_POINT p{radius * std::cos(a), radius * std::sin(a), 0}, q{radius * std::cos(b), radius * std::sin(b), 0};
    if (!AddWallToRoom(r, &w, &p, nullptr, &q)) bench_differ("the room's walls could not be built");
  }
  return r;
}

TopoDS_Shape prism(const std::vector<D_POINT>& ring, double z0, double z1) {
  BRepBuilderAPI_MakePolygon polygon;
  for (const D_POINT& p : ring) polygon.Add(gp_Pnt(p.x, p.y, z0));
  polygon.Close();
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, 0, z1 - z0)).Shape();
}

// The same band pieces made by Open CASCADE, with the same footprints (the
// mitred corners) and opening boxes, wall by wall and band by band.
std::vector<TopoDS_Shape> occt_pieces(ENT_HEADER* r) {
  std::vector<TopoDS_Shape> pieces;
  for (int edge = 1; edge <= RoomEdgeCount(r); ++edge) {
    ParamSet w;
    ParamSetFromWall(FindWallByNumber(r, RoomEdge(r, edge)->wall_no), &w, 1);
    D_POINT c[4];
    WallFootprint(r, edge, w.Thickness, w.SidePlace, c);
    const std::vector<D_POINT> ring(c, c + 4);
    MAT4 m;
    WallPlacementMatrix(&m, r, edge);
    const double bp = w.BorderPlace, top = bp + w.BorderHeight;
    const double bands[3][2] = {{0, bp}, {bp, top}, {top, w.HWall}};
    for (const auto& band : bands) {
      TopoDS_Shape s = prism(ring, band[0], band[1]);
      for (int k = 0; k < w.opening_count(); ++k) {
        const WALL_OPENING* o = w.opening(k);
        const D_POINT plan[4] = {{o->position, o->offset, 0},
                                 {o->position + o->width, o->offset, 0},
                                 {o->position + o->width, o->offset + o->depth, 0},
                                 {o->position, o->offset + o->depth, 0}};
        std::vector<D_POINT> box;
        for (const D_POINT& p : plan) {
          D_POINT q;
          mat4_xform_point(&m, &p, &q);
          box.push_back(q);
        }
        s = BRepAlgoAPI_Cut(s, prism(box, o->elevation, o->elevation + o->height)).Shape();
      }
      pieces.push_back(s);
    }
  }
  return pieces;
}

std::vector<double> our_pieces(ENT_HEADER* r) {
  std::vector<double> volumes;
  for (int edge = 1; edge <= RoomEdgeCount(r); ++edge) {
    ENT_HEADER* wall = FindWallByNumber(r, RoomEdge(r, edge)->wall_no);
    for (int band = 1; band <= 3; ++band) {
      double v = 0;
      for (ENT_HEADER* e = omod_member_list(wall)->first; e; e = e->links[0].next)
        if (RoomPartKind(e) == RK_WALL_PIECE && PieceBand(e, nullptr, 0) == band) v += bench_body_volume(e);
      volumes.push_back(v);
    }
  }
  return volumes;
}

void BM_rebuild_room(benchmark::State& state) {
  model();
  ENT_HEADER* r = room();
  const std::vector<double> ours = our_pieces(r);
  std::vector<double> theirs;
  for (const TopoDS_Shape& s : occt_pieces(r)) theirs.push_back(bench_occt_volume(s));
  bench_require(ours.size() == theirs.size(), "the rooms have different numbers of pieces");
  for (std::size_t i = 0; i < ours.size(); ++i)
    bench_require(std::fabs(ours[i] - theirs[i]) <= 1e-6 * theirs[i],
                  "band " + std::to_string(i) + ": " + std::to_string(ours[i]) + " is not Open CASCADE's " +
                      std::to_string(theirs[i]));
  for (auto _ : state) benchmark::DoNotOptimize(RebuildRoom(r));
  obj_destroy(r, nullptr);
}

void BM_occt_room_pieces(benchmark::State& state) {
  model();
  ENT_HEADER* r = room();
  for (auto _ : state) benchmark::DoNotOptimize(occt_pieces(r));
  obj_destroy(r, nullptr);
}

// A chain of n walls 1000 long as the wall drawing command ends it: a
// staircase of steps along x and y, added to a new room at once.
std::vector<std::pair<D_POINT, D_POINT>> chain(int n) {
  std::vector<std::pair<D_POINT, D_POINT>> walls;
  D_POINT p{0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const D_POINT q{p.x + (i % 2 ? 0 : 1000), p.y + (i % 2 ? 1000 : 0), 0};
    walls.emplace_back(p, q);
    p = q;
  }
  return walls;
}

ENT_HEADER* chain_room(int n, bool one_by_one) {
  ENT_HEADER* r = RoomNew();
  ParamSet w;
  const auto walls = chain(n);
  bool ok = true;
  if (one_by_one) {
    for (const auto& [p, q] : walls) ok = ok && AddWallToRoom(r, &w, &p, nullptr, &q);
  } else {
    ok = AddWallsToRoom(r, &w, walls);
  }
  if (!ok) bench_differ("the chain's walls could not be built");
  return r;
}

void BM_wall_chain(benchmark::State& state) {
  model();
  // Added at once, the walls are those the adds one by one give.
  static const bool same = [] {
    ENT_HEADER* a = chain_room(12, true);
    ENT_HEADER* b = chain_room(12, false);
    const bool equal = our_pieces(a).size() == 36 && our_pieces(a) == our_pieces(b);
    obj_destroy(a, nullptr);
    obj_destroy(b, nullptr);
    return equal;
  }();
  bench_require(same, "a chain added at once differs from its walls added one by one");
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ENT_HEADER* r = chain_room(n, false);
    benchmark::DoNotOptimize(r);
    obj_destroy(r, nullptr);
  }
}

BENCHMARK(BM_rebuild_room)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_room_pieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_wall_chain)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"rebuild of an eight-wall room, three openings a wall / Open CASCADE prisms and cuts",
                 "BM_rebuild_room", "BM_occt_room_pieces", {}, 3}),
    // Twice the walls: four times the work grows with their square, eight with their cube.
    bench_ratio({"a chain of 200 walls / of 100", "BM_wall_chain/200", "BM_wall_chain/100", {}, 5}),
};

}  // namespace
