// The automatic snap search's intersection candidates: 200 lines through one
// cursor point, every pair given to the intersection mode's candidate test
// (snap_test_intersection, the crossing checked on both segments), beside
// GEOS intersecting the same pairs as LineStrings, the first of each pair
// prepared (GEOSPreparedIntersects_r, then GEOSIntersection_r for the point).
// Two of ours: the candidate tests over the hits as the search holds them,
// and the whole automatic search (osnap_find_point with the intersection mode
// alone on) over the same lines drawn into view 1, which also picks them.
// Goal: no slower than GEOS.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/vp2.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/scene_state.h"
#include "input/osnap_seams.h"
#include "input/snap/osnap.h"
#include "input/snap/snap_points.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"

namespace {

// Every hit is paired with each later one, which makes 200 x 199 / 2 = 19,900 pairs a pass.
constexpr int kLines = 200;
constexpr double kHalfLength = 100;
// The midpoint of every line and so the crossing of every pair. Each crossing adds 3 + 4 = 7 to
// the sums, about 139,300 in all.
const D_POINT kCursor{3, 4, 0};

std::vector<LINE_DATA> lines() {
  std::vector<LINE_DATA> out;
  for (int i = 0; i < kLines; ++i) {
    const double a = M_PI * i / kLines;
    const double dx = std::cos(a) * kHalfLength, dy = std::sin(a) * kHalfLength;
    out.push_back({{kCursor.x - dx, kCursor.y - dy, 0}, {kCursor.x + dx, kCursor.y + dy, 0}});
  }
  return out;
}

// Sets just the validity flag, the kind and the raw bytes of the line; the other fields keep the
// values the vector gave them.
std::vector<PICK_HIT> hits() {
  std::vector<PICK_HIT> out(kLines);
  const std::vector<LINE_DATA> l = lines();
  for (int i = 0; i < kLines; ++i) {
    out[static_cast<std::size_t>(i)].geometry_valid = 1;
    out[static_cast<std::size_t>(i)].geometry.kind = OT_LINE;
    std::memcpy(out[static_cast<std::size_t>(i)].geometry.data, &l[static_cast<std::size_t>(i)], sizeof(LINE_DATA));
  }
  return out;
}

// The pairs as the search forms them: each hit and every later one.
double ours_all_pairs(const std::vector<PICK_HIT>& h, int* found) {
  double sum = 0;
  *found = 0;
  D_POINT p;
  for (int i = 0; i < kLines; ++i)
    for (int j = i + 1; j < kLines; ++j) {
      // The two hits are copied into an adjacent pair because the test takes an array and a count.
      // The copying is therefore part of the measured time.
      const PICK_HIT pair[2] = {h[static_cast<std::size_t>(i)], h[static_cast<std::size_t>(j)]};
      // 17062 is the id of the one mode SnapScene leaves on. The point is read only when the test
      // succeeds.
      if (snap_test_intersection(17062, pair, 2, nullptr, &p)) {
        ++*found;
        sum += p.x + p.y;
      }
    }
  return sum;
}

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::vector<GEOSGeometry*> lines;
  std::vector<const GEOSPreparedGeometry*> prepared;
  Geos() {
    // The member named lines hides the function here, hence the leading colons.
    for (const LINE_DATA& l : ::lines()) {
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, 2, 2);
      GEOSCoordSeq_setXY_r(ctx, s, 0, l.start.x, l.start.y);
      GEOSCoordSeq_setXY_r(ctx, s, 1, l.end.x, l.end.y);
      // The line string takes over the coordinate sequence, so the sequence is not destroyed
      // separately.
      GEOSGeometry* g = GEOSGeom_createLineString_r(ctx, s);
      lines.push_back(g);
      prepared.push_back(GEOSPrepare_r(ctx, g));
    }
  }
  ~Geos() {
    // A prepared geometry refers to its source without owning it, so the prepared ones go first,
    // then the lines, and last the context all of them were made with.
    for (const GEOSPreparedGeometry* p : prepared) GEOSPreparedGeom_destroy_r(ctx, p);
    for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
  }
};

double geos_all_pairs(const Geos& g, int* found) {
  double sum = 0;
  *found = 0;
  for (int i = 0; i < kLines; ++i)
    for (int j = i + 1; j < kLines; ++j) {
      const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
      // The predicate gives 1 for true, 0 for false and 2 for an error, so comparing with 1 skips
      // failed pairs as well as those that do not meet.
      if (GEOSPreparedIntersects_r(g.ctx, g.prepared[a], g.lines[b]) != 1) continue;
      GEOSGeometry* x = GEOSIntersection_r(g.ctx, g.lines[a], g.lines[b]);
      double px = 0, py = 0;
      // Reading X and Y works only for a point; an intersection of another kind is not counted.
      if (x && GEOSGeomGetX_r(g.ctx, x, &px) == 1 && GEOSGeomGetY_r(g.ctx, x, &py) == 1) {
        ++*found;
        sum += px + py;
      }
      // The caller owns the result, so it is released whether or not a point came out of it.
      // Making and freeing it is part of the measured time.
      if (x) GEOSGeom_destroy_r(g.ctx, x);
    }
  return sum;
}

const Geos& geos() {
  static const Geos g;
  // Runs once, after the geometries exist. Both sides must find all 19,900 crossings, and their
  // coordinate sums may differ by less than 1e-6 for each crossing, 0.0199 in total.
  static const bool checked = [] {
    int ours = 0, theirs = 0;
    const std::vector<PICK_HIT> h = hits();
    const double a = ours_all_pairs(h, &ours), b = geos_all_pairs(g, &theirs);
    bench_require(ours == kLines * (kLines - 1) / 2 && ours == theirs, "the number of crossings");
    bench_require(std::fabs(a - b) < 1e-6 * ours, "the crossings found");
    return true;
  }();
  (void)checked;
  return g;
}

// The lines drawn into view 1 (1,000 pixels for 1,000 units) and the
// snap table with the intersection mode alone on, automatic.
struct SnapScene {
  std::int16_t x = 0, y = 0;  // the cursor in device pixels
  SnapScene() {
    text_init_tables();
    // The drawing cells are registered before the tables are built, and both steps come before the
    // first object is allocated.
    if (!ext_pools_init() || !geo_work_init() || !omod_add_cell_provider(&draw_cells_provide) ||
        !omod_build_tables())
      bench_differ("the object model could not be set up");
    views_init();
    view_set_current(0);
    VIEW_REC& view = views_state.view_array[0];
    view.flags = VIEW_DRAWN;
    int bits = 0;
    // Pixels 0 to 999 cover -500 to 500, about one unit each. The lines reach no further than 104
    // from either axis, so all of them lie inside the window.
    if (view_init_plan(&view.proj, 0, 0, 999, 999) != 1 ||
        !view_set_window(&view.proj, &bits, -500, -500, 500, 500))
      bench_differ("view 1 could not be set up");
    for (const LINE_DATA& l : lines()) {
      ENT_HEADER* e = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(e) = l;
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      if (omod_draw_object(0x1F, e) != 1) bench_differ("a line was not drawn");
    }
    D_POINT at;
    // The search takes a device pixel, so the cursor goes from world to view coordinates and then
    // through the view's window.
    view_world_to_view(&kCursor, &at);
    vp2_world_to_device(&view.proj.window, at.x, at.y, &x, &y);
    osnap_load();
    // A mode is switched off unless its id is 17062, so no other mode can supply the answer.
    for (int i = 0; i < osnap_state.count; ++i) osnap_state.modes[i].off = osnap_state.modes[i].id != 17062;
    osnap_state.automatic = 1;
  }
};

SnapScene& snap_scene() {
  static SnapScene s;
  static const bool checked = [] {
    D_POINT p{};
    bench_require(osnap_find_point(s.x, s.y, &p) == 4, "the intersection mode's answer");
    // A pixel is about one unit wide, so a match within 1e-6 shows that the answer was computed
    // from the lines and is not just the cursor's pixel turned back into world coordinates.
    bench_require(std::fabs(p.x - kCursor.x) < 1e-6 && std::fabs(p.y - kCursor.y) < 1e-6, "the crossing found");
    return true;
  }();
  (void)checked;
  return s;
}

void BM_snap_search_automatic(benchmark::State& state) {
  // Called for its check alone; the result is not used here.
  geos();
  const SnapScene& s = snap_scene();
  D_POINT p{};
  for (auto _ : state) benchmark::DoNotOptimize(osnap_find_point(s.x, s.y, &p));
  // All three benchmarks report 19,900 items an iteration, which keeps their rates comparable,
  // although this one also spends time picking the lines.
  state.SetItemsProcessed(state.iterations() * kLines * (kLines - 1) / 2);
}

void BM_snap_intersection_pairs(benchmark::State& state) {
  geos();
  const std::vector<PICK_HIT> h = hits();
  int found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ours_all_pairs(h, &found));
  state.SetItemsProcessed(state.iterations() * kLines * (kLines - 1) / 2);
}

void BM_geos_prepared_intersection_pairs(benchmark::State& state) {
  // Building and preparing the line strings happens here, ahead of the loop, so the timing covers
  // only the predicate, the intersection and reading the point.
  const Geos& g = geos();
  int found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(geos_all_pairs(g, &found));
  state.SetItemsProcessed(state.iterations() * kLines * (kLines - 1) / 2);
}

BENCHMARK(BM_snap_intersection_pairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_snap_search_automatic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_prepared_intersection_pairs)->Unit(benchmark::kMillisecond);

// Both of our benchmarks are set against the same GEOS run, with the same figure of 1.0.
const bool kRatios[] = {
    bench_ratio({"snap intersection candidates / GEOS prepared LineStrings (200 lines through one point, all pairs)",
                 "BM_snap_intersection_pairs", "BM_geos_prepared_intersection_pairs", {}, 1.0}),
    bench_ratio({"automatic snap search (picks and all pairs) / GEOS prepared LineStrings (200 lines)",
                 "BM_snap_search_automatic", "BM_geos_prepared_intersection_pairs", {}, 1.0}),
};

}  // namespace
