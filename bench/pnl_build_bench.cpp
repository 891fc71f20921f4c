// The panel build (pnl_body_build: the outline extruded, then each body
// operation cut by a tool prism) against Open CASCADE making the panel's
// prism and cutting all the hole prisms in one BRepAlgoAPI_Cut with several
// tools: a 600 x 400 x 16 panel with fifty Ø8 24-gon holes through it. The
// working record is made outside the timed part; both sides' volumes are
// checked equal first.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/body_volume.h"
#include "core/text/textutil.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/seg2d.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_panel.h"
#include "geom/model/o_record.h"
#include "geom/surface/section_shape.h"
#include "scene/panel/pnl_build.h"

namespace {

// Builds the same drilled panel twice, as a panel object and as an Open CASCADE shape, and times
// each way. hole_centre and corner feed both sides, so the holes have the same polygon and the
// same places in each. setup has to succeed before the panel functions are used; then hole_outline
// makes one contour, make_record enters it fifty times in a record, and pnl_body_build turns that
// record into a body. The volumes are compared before the timed loop starts.
constexpr double kWidth = 600, kHeight = 400, kThickness = 16, kRadius = 4;
constexpr int kHoles = 50, kSides = 24;

// Ten holes to a row, five rows: hole 13 gets x = -250 + 50 * 3.5 = -75 and y = 40 + 70 = 110.
// Centres stay 50 or more apart and at least 40 from an edge, so holes of radius 4 neither meet
// nor reach the outline.
D_POINT hole_centre(int i) { return {-250 + 50.0 * (i % 10 + 0.5), 40 + 70.0 * (i / 10), 0}; }

D_POINT corner(int k) {
  const double a = GEO_TWO_PI * k / kSides;
  return {kRadius * std::cos(a), kRadius * std::sin(a), 0};
}

bool setup() {
  static const bool ok = [] {
    text_init_tables();
    if (!ext_pools_init() || !geo_work_init() || !omod_build_tables()) return false;
    pnl_registry_init();
    return true;
  }();
  return ok;
}

// The hole's outline, generator kind 1's contour.
CONTOUR hole_outline() {
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  for (int k = 0; k < kSides; ++k) {
    // The modulo brings the last side back to corner 0 itself, so the outline ends on exactly the
    // point it started from.
    const D_POINT p = corner(k), q = corner((k + 1) % kSides);
    CNT_PRIM line;
    seg2d_set_line(&line, p.x, p.y, q.x, q.y);
    cntb_add_primitive(&b, &line, 1e-7, 0);
  }
  cntb_close(&b, 0, 1e-7, 0);
  CONTOUR c{};
  cntb_take(&b, &c, 1);
  return c;
}

// The working record: the base rectangle and the holes, cut 20 deep from the top.
void make_record(PNL_WORK* w, const CONTOUR& hole) {
  pnl_work_init(w);
  const double wh[2] = {kWidth, kHeight};
  pnl_base_set_from_params(w, 1000, sizeof wh, wh);
  pnl_work_set_thickness(w, kThickness);
  for (int i = 0; i < kHoles; ++i) {
    PNL_PLACE p{};
    p.mode = 9;
    const D_POINT c = hole_centre(i);
    p.a[0] = c.x;
    p.a[1] = c.y;
    // More than the thickness of 16, so the cut passes right through the panel.
    p.a[3] = 20;
    p.normal = {0, 0, 1};
    p.direction = {1, 0, 0};
    p.flags = PNL_CUT | 7 << 4;
    pnl_op_add(w, &p, PNL_FROM_PARAMS, 1, 0, &hole, 0, nullptr);
  }
}

double build_volume(ENT_HEADER* panel) {
  ENT_HEADER* body = panel ? ent_data_as<PANEL_DATA>(panel)->members.first : nullptr;
  // A missing panel, an empty one or a first member that is not a BREP gives -1, which can't pass
  // the volume check.
  return body && body->type == OT_BREP ? bench_body_volume(body) : -1;
}

TopoDS_Shape prism(const std::vector<gp_Pnt>& points, double z0, double height) {
  BRepBuilderAPI_MakePolygon poly;
  // The z of the given points is replaced by z0. Close adds the last side, so callers must not
  // repeat the first point.
  for (const gp_Pnt& p : points) poly.Add(gp_Pnt(p.X(), p.Y(), z0));
  poly.Close();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face();
  return BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, height)).Shape();
}

TopoDS_Shape occt_panel() {
  TopoDS_Shape panel = prism({gp_Pnt(-kWidth / 2, 0, 0), gp_Pnt(kWidth / 2, 0, 0), gp_Pnt(kWidth / 2, kHeight, 0),
                              gp_Pnt(-kWidth / 2, kHeight, 0)},
                             0, kThickness);
  TopTools_ListOfShape args, tools;
  args.Append(panel);
  for (int i = 0; i < kHoles; ++i) {
    std::vector<gp_Pnt> points;
    const D_POINT c = hole_centre(i);
    for (int k = 0; k < kSides; ++k) points.emplace_back(c.x + corner(k).x, c.y + corner(k).y, 0);
    // Each tool runs from z = -4 to z = 20, beyond both faces of the panel, so no end face of a
    // tool is coplanar with a panel face.
    tools.Append(prism(points, -4, kThickness + 8));
  }
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(args);
  cut.SetTools(tools);
  cut.SetRunParallel(Standard_False);
  cut.Build();
  return cut.Shape();
}

void BM_pnl_body_build(benchmark::State& state) {
  if (!setup()) bench_differ("the object model could not be set up");
  CONTOUR hole = hole_outline();
  {
    PNL_WORK w;
    make_record(&w, hole);
    ENT_HEADER* panel = pnl_body_build(&w, 1);
    const double v = build_volume(panel);
    const double theirs = bench_occt_volume(occt_panel());
    // The drilled volume is about 3,800,245, which allows a difference of about 3.8. One hole
    // takes away about 795, so even a single missing hole shows.
    bench_require(std::fabs(v - theirs) <= 1e-6 * theirs,
                  "the panel's volume " + std::to_string(v) + " is not Open CASCADE's " + std::to_string(theirs));
    if (panel) obj_destroy(panel, nullptr);
  }
  for (auto _ : state) {
    state.PauseTiming();
    PNL_WORK w;
    make_record(&w, hole);
    state.ResumeTiming();
    ENT_HEADER* panel = pnl_body_build(&w, 1);
    benchmark::DoNotOptimize(panel);
    state.PauseTiming();
    if (panel) obj_destroy(panel, nullptr);
    state.ResumeTiming();
  }
  cnt_free_points(&hole);
}

void BM_occt_panel_cut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(occt_panel());
}

// Iterations(3) adds "/iterations:3" to the reported name, so the names given to bench_ratio must
// change with this count.
BENCHMARK(BM_pnl_body_build)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_occt_panel_cut)->Unit(benchmark::kMillisecond)->Iterations(3);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"pnl_body_build / BRepPrimAPI_MakePrism + BRepAlgoAPI_Cut (600 x 400 x 16 panel, 50 8 mm 24-gon holes)",
                 "BM_pnl_body_build/iterations:3", "BM_occt_panel_cut/iterations:3", {}, 1}),
};

}  // namespace
