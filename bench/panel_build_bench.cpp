// Two hundred panels 600 x 400 x 16 with four slots 500 x 4 x 8 each, built
// from their description through PanelDescMakeObject (the panel record copied,
// the slots placed on the outline, the sheet extruded and cut, the group with
// its attributes and blob), against Open CASCADE making the same sheet with
// BRepPrimAPI_MakePrism and cutting the four slot prisms out of it with
// BRepAlgoAPI_Cut. The volumes are checked equal first.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <string>

#include "bench/bench_main.h"
#include "bench/body_volume.h"
#include "core/text/textutil.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/panel_build.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/surface/outline_steps.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"

namespace {

constexpr int kPanels = 200;
constexpr double kWidth = 600, kHeight = 400, kThickness = 16;
constexpr double kSlotAt[4] = {50, 150, 250, 350};  // offsets across of the four slots
constexpr double kSlotStart = 50, kSlotLength = 500, kSlotWidth = 4, kSlotDepth = 8;

void model() {
  static const bool ready = [] {
    text_init_tables();
    if (!ext_pools_init() || !geo_work_init() || !omod_build_tables()) return false;
    blk_create_stores();
    attr_seams_install();
    pnl_registry_init();
    named_tables_seams_install();
    ElemModuleSetUp();
    return true;
  }();
  if (!ready) bench_differ("the object model could not be set up");
}

PanelDesc& description() {
  static PanelDesc d = [] {
    PanelDesc p;
    PanelDescInit(&p);
    p.thickness = p.section.thickness = kThickness;
    CONTOUR outline{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{0, 0, 0}, {kWidth, 0, 0}, {kWidth, kHeight, 0}, {0, kHeight, 0}});
    if (!o.take(&outline) || pnl_base_set_from_params(&p.section, 1, 0, &outline) <= 0)
      bench_differ("the panel outline could not be set");
    cnt_free_points(&outline);
    p.set_size(kWidth, kHeight);
    p.outline_kind = PANEL_RECT;
    for (double a : kSlotAt) p.slots.push_back(PanelSlot{0, 0, 1, a, kSlotWidth, kSlotDepth, kSlotStart, kSlotLength, 0, 1});
    return p;
  }();
  return d;
}

double volume(ENT_HEADER* e) {
  int request[MP_COUNT] = {};
  request[MP_VOLUME] = 1;
  double out[MP_COUNT] = {};
  return e && mass_props_object(e, 1, 1, request, out) ? out[MP_VOLUME] : -1;
}

TopoDS_Face rectangle(double x0, double y0, double x1, double y1, double z) {
  BRepBuilderAPI_MakePolygon poly;
  poly.Add(gp_Pnt(x0, y0, z));
  poly.Add(gp_Pnt(x1, y0, z));
  poly.Add(gp_Pnt(x1, y1, z));
  poly.Add(gp_Pnt(x0, y1, z));
  poly.Close();
  return BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face();
}

// The sheet cut by the four slots, each a prism of its outline on the front face.
TopoDS_Shape occt_panel() {
  TopoDS_Shape sheet = BRepPrimAPI_MakePrism(rectangle(0, 0, kWidth, kHeight, 0), gp_Vec(0, 0, kThickness)).Shape();
  for (double a : kSlotAt) {
    const TopoDS_Shape slot =
        BRepPrimAPI_MakePrism(rectangle(kSlotStart, a - kSlotWidth, kSlotStart + kSlotLength, a, 0),
                              gp_Vec(0, 0, kSlotDepth))
            .Shape();
    sheet = BRepAlgoAPI_Cut(sheet, slot).Shape();
  }
  return sheet;
}

void BM_panel_make_object(benchmark::State& state) {
  model();
  PanelDesc& d = description();
  ENT_HEADER* once = PanelDescMakeObject(&d, nullptr);
  const double v = volume(once);
  if (once) obj_destroy(once, nullptr);
  const double expected = bench_occt_volume(occt_panel());
  bench_require(std::fabs(v - expected) <= 1e-6 * expected,
                "the panel's volume " + std::to_string(v) + " is not Open CASCADE's " + std::to_string(expected));
  for (auto _ : state) {
    for (int i = 0; i < kPanels; ++i) {
      ENT_HEADER* e = PanelDescMakeObject(&d, nullptr);
      benchmark::DoNotOptimize(e);
      obj_destroy(e, nullptr);
    }
  }
}

void BM_occt_prism_cut(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kPanels; ++i) {
      TopoDS_Shape s = occt_panel();
      benchmark::DoNotOptimize(s);
    }
  }
}

BENCHMARK(BM_panel_make_object)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_prism_cut)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"200 panels with four slots / Open CASCADE prism and cuts", "BM_panel_make_object",
                 "BM_occt_prism_cut", {}, 2}),
};

}  // namespace
