// The solid operations (brep_boolean) against Open CASCADE's Boolean
// operations on the same facets, one thread, the driver's tolerance as the
// fuzzy value: union and difference of two overlapping boxes, and a
// 600 × 400 × 16 panel minus one body of a hundred Ø8 24-gon holes. Both
// sides' operands are made outside the timed loop; the driver's peak RSS and
// the bytes its temporary set files held are printed as counters.
#include <benchmark/benchmark.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Solid.hxx>

#include <sys/resource.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/body_volume.h"
#include "core/text/textutil.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/solid/bool_driver.h"
#include "geom/tests/model/facet_body.h"

namespace {

using facet_body::Faces;

// Corner i takes hi on x, y or z where bit 0, 1 or 2 of i is set, so corner 5 (binary 101) is
// hi.x, lo.y, hi.z. The loops below depend on this numbering.
Faces box(D_POINT lo, D_POINT hi) {
  Faces f;
  for (int i = 0; i < 8; ++i) f.points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // The loops run counter-clockwise seen from outside, so their normals point out of the box: 0,
  // 2, 3, 1 is the bottom face, facing down. Reversing one would turn that face inwards.
  f.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return f;
}

// A hundred Ø8 24-gon holes through the panel, ten by ten.
Faces holes() {
  Faces f;
  const int n = 24;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      // The centres run from 30 to 570 in x and from 20 to 380 in y, so with radius 4 the holes
      // stay clear of the panel's edges and of one another.
      const double cx = 30 + 60 * i, cy = 20 + 40 * j;
      // Loops index the shared point list, so a hole's indices start where the previous hole's 48
      // points end: 0, 48, 96 and so on.
      const int base = static_cast<int>(f.points.size());
      // The prisms reach one unit past the panel's faces at z = 0 and z = 16, so the cut has no
      // coincident end faces to resolve.
      for (double z : {-1.0, 17.0})
        for (int k = 0; k < n; ++k) {
          const double a = GEO_TWO_PI * k / n;
          f.points.push_back({cx + 4 * std::cos(a), cy + 4 * std::sin(a), z});
        }
      facet_body::Loop bottom, top;
      // The bottom ring is taken backwards, from base + 23 down to base, and the top ring
      // forwards, from base + 24 to base + 47, so that both caps face outwards.
      for (int k = 0; k < n; ++k) bottom.push_back(base + n - 1 - k), top.push_back(base + n + k);
      f.loops.push_back(bottom);
      f.loops.push_back(top);
      for (int k = 0; k < n; ++k) {
        // The last side joins point 23 back to point 0 of the ring.
        const int m = (k + 1) % n;
        f.loops.push_back({base + k, base + m, base + n + m, base + n + k});
      }
    }
  return f;
}

// The object model's tables, once.
bool model() {
  // The static keeps the first result, a failure included, so a later call never tries the setup
  // again. The steps run in the order written and stop at the first one that returns false.
  static const bool ok = [] {
    text_init_tables();
    return ext_pools_init() && geo_work_init() && omod_build_tables();
  }();
  return ok;
}

// A body of the faces, pieces numbered from the bottom of the id range as the
// modelling commands number them.
ENT_HEADER* body(const Faces& f) {
  MAT4 m;
  mat4_identity(&m);
  ENT_HEADER* e = facet_body::body(f, m, 90, -32767);
  // bench_differ does not return, so callers get a usable body or none at all.
  if (!e) bench_differ("an operand could not be made");
  return e;
}

// The same faces sewn into Open CASCADE solids (a compound of one a shell).
TopoDS_Shape occt_body(const Faces& f) {
  // Adjacent faces are built with separate edges of their own; sewing joins edges within 1e-7 so
  // that the faces become closed shells.
  BRepBuilderAPI_Sewing sew(1e-7);
  for (const facet_body::Loop& l : f.loops) {
    BRepBuilderAPI_MakePolygon poly;
    for (int k : l) {
      const D_POINT& p = f.points[static_cast<std::size_t>(k)];
      poly.Add(gp_Pnt(p.x, p.y, p.z));
    }
    // Close adds the edge from the last point back to the first, which the loops leave implied.
    poly.Close();
    sew.Add(BRepBuilderAPI_MakeFace(poly.Wire(), Standard_True).Face());
  }
  sew.Perform();
  TopoDS_Builder bb;
  TopoDS_Compound all;
  bb.MakeCompound(all);
  // A box gives one shell, the hole body a hundred, and each becomes a solid of its own in the
  // compound.
  for (TopExp_Explorer x(sew.SewedShape(), TopAbs_SHELL); x.More(); x.Next()) {
    TopoDS_Solid solid = BRepBuilderAPI_MakeSolid(TopoDS::Shell(x.Current())).Solid();
    // A solid made from a shell may come out as the space outside it. This turns it so that it
    // encloses a finite volume, which the cut and the volume measurement both rely on.
    BRepLib::OrientClosedSolid(solid);
    bb.Add(all, solid);
  }
  return all;
}

// Adds up the bodies in the list, since a result may be more than one; an empty list gives 0.
double volume_of(const ENT_LIST& list) {
  double v = 0;
  for (ENT_HEADER* e = list.first; e; lst_next(e, &e)) v += bench_body_volume(e);
  return v;
}

// The driver's tolerance for the two operands: Open CASCADE's fuzzy value.
double fuzzy_for(const Faces& a, const Faces& b) {
  D_POINT lo, hi, blo, bhi;
  vec3_bbox(a.points.data(), static_cast<std::int16_t>(a.points.size()), &lo, &hi);
  vec3_bbox(b.points.data(), static_cast<std::int16_t>(std::min<std::size_t>(b.points.size(), 32767)), &blo, &bhi);
  // Stretching the first box to take in both corners of the second gives the extents of the two
  // operands together.
  vec3_bbox_extend(&blo, &lo, &hi);
  vec3_bbox_extend(&bhi, &lo, &hi);
  GeoToleranceScope scope(geo_tolerance);
  geo_set_tolerance_by_extents(&lo, &hi);
  // The return value is copied before the scope's destructor runs, so it is the tolerance just set
  // from the extents.
  return geo_tolerance;
}

// One pair of operands in both forms, made from the same faces so that the two sides solve the
// same problem. The pairs live in function statics, and their bodies are kept until the process
// ends.
struct Pair {
  Faces a, b;
  ENT_HEADER *ea = nullptr, *eb = nullptr;
  TopoDS_Shape oa, ob;
  double fuzzy = 0;
  Pair(Faces fa, Faces fb) : a(std::move(fa)), b(std::move(fb)) {
    // The tables must be ready before the first body is made, so this stands ahead of the calls to
    // body.
    if (!model()) bench_differ("the object model could not be set up");
    ea = body(a);
    eb = body(b);
    oa = occt_body(a);
    ob = occt_body(b);
    fuzzy = fuzzy_for(a, b);
  }
};

// The overlap is 0.5 × 0.75 × 0.75 = 0.28125, so the union should measure 1.71875 and the
// difference 0.71875. No face of one box lies in the plane of a face of the other.
const Pair& boxes() {
  static const Pair p(box({0, 0, 0}, {1, 1, 1}), box({0.5, 0.25, 0.25}, {1.5, 1.25, 1.25}));
  return p;
}

// A hole removes 192 · sin 15° × 16, about 795.1, so the hundred leave about 3,760,491 of the
// panel's 3,840,000.
const Pair& panel() {
  static const Pair p(box({0, 0, 0}, {600, 400, 16}), holes());
  return p;
}

// Runs the driver on the same two bodies in every iteration, so it depends on brep_boolean leaving
// its operands as they were.
void ours(benchmark::State& state, const Pair& p, int op) {
  solid_state.bool_report = 0;
  ENT_LIST list;
  lst_init(&list);
  for (auto _ : state) {
    lst_init(&list);
    benchmark::DoNotOptimize(brep_boolean(p.ea, p.eb, op, &list));
    // Destroying the result is kept out of the time, but must happen in each iteration or the
    // bodies would pile up.
    state.PauseTiming();
    obj_destroy_list(&list);
    state.ResumeTiming();
  }
  // Once more outside the loop: the answer compared, the counters taken.
  lst_init(&list);
  if (brep_boolean(p.ea, p.eb, op, &list) != 1) bench_differ("the driver failed");
  const double v = volume_of(list);
  obj_destroy_list(&list);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["volume"] = v;
  state.counters["peak_rss_kb"] = static_cast<double>(ru.ru_maxrss);
  state.counters["temp_file_bytes"] = static_cast<double>(BoolRun::last_file_bytes());
}

template <class Op>
void theirs(benchmark::State& state, const Pair& p) {
  TopTools_ListOfShape args, tools;
  args.Append(p.oa);
  tools.Append(p.ob);
  double v = 0;
  for (auto _ : state) {
    // A fresh operation in each iteration, so that no result of an earlier build is reused.
    Op bop;
    bop.SetArguments(args);
    bop.SetTools(tools);
    bop.SetRunParallel(Standard_False);
    bop.SetFuzzyValue(p.fuzzy);
    bop.Build();
    benchmark::DoNotOptimize(bop.Shape());
    state.PauseTiming();
    // Zero means not measured yet: the volume is taken from the first result, with the clock
    // stopped, and skipped afterwards.
    if (v == 0) v = bench_occt_volume(bop.Shape());
    state.ResumeTiming();
  }
  state.counters["volume"] = v;
}

// Both sides compute the same volume before their times mean anything.
void check_same(const Pair& p, int op, double expected) {
  ENT_LIST list;
  lst_init(&list);
  solid_state.bool_report = 0;
  const int r = brep_boolean(p.ea, p.eb, op, &list);
  const double v = volume_of(list);
  obj_destroy_list(&list);
  // The tolerance is relative above a volume of 1 and absolute below it: about 1.7e-6 for the
  // union of the boxes, about 3.8 for the panel.
  bench_require(r == 1 && std::fabs(v - expected) <= 1e-6 * std::max(1.0, expected),
                "the driver's volume " + std::to_string(v) + " is not Open CASCADE's " + std::to_string(expected));
}

void BM_bool_boxes_union(benchmark::State& state) {
  const Pair& p = boxes();
  // This constructor builds the union at once, without the fuzzy value. It supplies the expected
  // volume and is not part of the time.
  BRepAlgoAPI_Fuse f(p.oa, p.ob);
  check_same(p, BOOL_OP_UNION, bench_occt_volume(f.Shape()));
  ours(state, p, BOOL_OP_UNION);
}
void BM_occt_fuse_boxes(benchmark::State& state) { theirs<BRepAlgoAPI_Fuse>(state, boxes()); }

void BM_bool_boxes_difference(benchmark::State& state) {
  const Pair& p = boxes();
  BRepAlgoAPI_Cut c(p.oa, p.ob);
  check_same(p, BOOL_OP_DIFFERENCE, bench_occt_volume(c.Shape()));
  ours(state, p, BOOL_OP_DIFFERENCE);
}
void BM_occt_cut_boxes(benchmark::State& state) { theirs<BRepAlgoAPI_Cut>(state, boxes()); }

void BM_bool_panel_holes(benchmark::State& state) {
  const Pair& p = panel();
  BRepAlgoAPI_Cut c(p.oa, p.ob);
  check_same(p, BOOL_OP_DIFFERENCE, bench_occt_volume(c.Shape()));
  ours(state, p, BOOL_OP_DIFFERENCE);
}
void BM_occt_cut_panel_holes(benchmark::State& state) { theirs<BRepAlgoAPI_Cut>(state, panel()); }

BENCHMARK(BM_bool_boxes_union)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_occt_fuse_boxes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_bool_boxes_difference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_occt_cut_boxes)->Unit(benchmark::kMicrosecond);
// A fixed iteration count adds "/iterations:3" to the benchmark's name, so the names given to
// bench_ratio below must carry the same suffix.
BENCHMARK(BM_bool_panel_holes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_occt_cut_panel_holes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The array exists for its initialisers, which call bench_ratio during static initialisation; the
// names must match the registered benchmarks.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"brep_boolean union / BRepAlgoAPI_Fuse (two overlapping boxes)", "BM_bool_boxes_union",
                 "BM_occt_fuse_boxes", {}, 1}),
    bench_ratio({"brep_boolean difference / BRepAlgoAPI_Cut (two overlapping boxes)", "BM_bool_boxes_difference",
                 "BM_occt_cut_boxes", {}, 1}),
    bench_ratio({"brep_boolean difference / BRepAlgoAPI_Cut (600 x 400 x 16 panel minus 100 8 mm 24-gon holes)",
                 "BM_bool_panel_holes/iterations:3", "BM_occt_cut_panel_holes/iterations:3", {}, 2}),
};

}  // namespace
