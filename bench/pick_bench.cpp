// Picking among 100,000 Line objects drawn into view 1's display list, in
// the same run as two anchors over the same segments in view coordinates:
// - a point pick (view_pick_at_screen with a 5-pixel aperture) where one
//   line passes, the last one drawn, beside a loop over a std::vector with
//   the same square and clip test (goal within 3x), Boost.Geometry's rtree
//   packed from the segments' boxes and queried once (goal: no slower), and
//   a query on a rtree packed beforehand (printed only);
// - a window selection around 1,000 lines through the view's tree of its
//   list (view_window_objects, as the selection prompt's window mode asks it;
//   the tree is made in the check before timing, as the rtree of the last
//   anchor is packed beforehand), beside the same three anchors counting the
//   segments inside the rectangle.
#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/kernel/viewdef.h"
#include "geom/kernel/vp2.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_index.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<float, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Value = std::pair<BBox, int>;
using Tree = bgi::rtree<Value, bgi::quadratic<16>>;

// 999 rows of 100 lines ten units long under y = 900, then one line alone
// at y = 950, drawn last: the one the point pick finds.
constexpr int kRows = 1000, kColumns = 100, kCount = kRows * kColumns;
constexpr int kAperture = 5;
const D_POINT kPickAt{505, 950, 0};
// Rows 0..99 of columns 0..9: 1,000 lines inside.
const D_POINT kWindowCorners[2] = {{0, 0, 0}, {100, 89.5, 0}};
constexpr int kInside = 1000;

struct Segment {
  float p[4];
};

struct Scene {
  std::vector<ENT_HEADER*> lines;
  std::vector<Segment> segments;  // in view coordinates, as the list holds them
  std::vector<Value> boxes;
  Tree tree;
  float low[2], high[2];  // the pick square
  std::int16_t pick_x = 0, pick_y = 0;  // its middle in device pixels
  float window[2][2];     // the window's corners in view coordinates
  OMOD_TYPESET types{};

  Scene() {
    text_init_tables();
    if (!ext_pools_init() || !geo_work_init() || !omod_add_cell_provider(&draw_cells_provide) ||
        !omod_build_tables())
      bench_differ("the object model could not be set up");
    views_init();
    view_set_current(0);
    VIEW_REC& view = views_state.view_array[0];
    view.flags = VIEW_DRAWN;
    int bits = 0;
    if (view_init_plan(&view.proj, 0, 0, 999, 999) != 1 || !view_set_window(&view.proj, &bits, 0, 0, 1000, 1000))
      bench_differ("view 1 could not be set up");
    for (auto& w : types.w) w = ~0u;
    for (int i = 0; i < kCount; ++i) {
      const bool last = i == kCount - 1;
      const double x = last ? 500 : (i % kColumns) * 10.0 + 1, y = last ? 950 : (i / kColumns) * 0.9;
      ENT_HEADER* e = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(e) = LINE_DATA{{x, y, 0}, {x + 8, y, 0}};
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      if (omod_draw_object(0x1F, e) != 1) bench_differ("a line was not drawn");
      lines.push_back(e);
      D_POINT a, b;
      view_world_to_view(&ent_data_as<LINE_DATA>(e)->start, &a);
      view_world_to_view(&ent_data_as<LINE_DATA>(e)->end, &b);
      segments.push_back({{float(a.x), float(a.y), float(b.x), float(b.y)}});
      const Segment& s = segments.back();
      boxes.emplace_back(BBox(BPoint(std::min(s.p[0], s.p[2]), std::min(s.p[1], s.p[3])),
                              BPoint(std::max(s.p[0], s.p[2]), std::max(s.p[1], s.p[3]))),
                         i);
    }
    tree = Tree(boxes.begin(), boxes.end());
    D_POINT at;
    view_world_to_view(&kPickAt, &at);
    vp2_world_to_device(&view.proj.window, at.x, at.y, &pick_x, &pick_y);
    double x = 0, y = 0;
    vp2_device_to_world(&view.proj.window, pick_x, pick_y, &x, &y);
    view_pick_square(&view.proj.window, kAperture, x, y, low, high);
    for (int i = 0; i < 2; ++i) {
      D_POINT c;
      view_world_to_view(&kWindowCorners[i], &c);
      window[i][0] = float(c.x), window[i][1] = float(c.y);
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// --- The point pick ---

ENT_HEADER* pick_in_view() {
  PICK_HIT hit{};
  Scene& s = scene();
  if (view_pick_at_screen(s.pick_x, s.pick_y, kAperture, &views_state.view_array[0], 1, &s.types, &hit, 1, 0) != 0)
    return nullptr;
  return hit.top;
}

bool meets_square(const Segment& s) {
  const Scene& sc = scene();
  if (rectf_outcode(sc.low, sc.high, s.p) & rectf_outcode(sc.low, sc.high, s.p + 2)) return false;
  return rectf_clip_segment(sc.low, sc.high, s.p, s.p + 2) != 0;
}

int pick_in_vector() {
  const std::vector<Segment>& v = scene().segments;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (meets_square(v[i])) return int(i);
  return -1;
}

int pick_in_tree(const Tree& tree) {
  const Scene& sc = scene();
  const BBox square(BPoint(sc.low[0], sc.low[1]), BPoint(sc.high[0], sc.high[1]));
  int found = -1;
  for (auto it = tree.qbegin(bgi::intersects(square)); it != tree.qend(); ++it)
    if (meets_square(sc.segments[std::size_t(it->second)]) && (found < 0 || it->second < found)) found = it->second;
  return found;
}

// --- The window selection ---

int window_in_view() {
  const Scene& s = scene();
  static std::vector<ENT_HEADER*> inside;
  if (!view_window_objects(0, s.window[0], s.window[1], &inside)) return -1;
  return static_cast<int>(inside.size());
}

// The same window tested object by object.
int window_object_by_object() {
  const Scene& s = scene();
  int inside = 0;
  for (ENT_HEADER* e : s.lines) inside += rectf_pick_test(s.window[0], s.window[1], e, 0);
  return inside;
}

int window_in_vector() {
  const Scene& sc = scene();
  float low[2], high[2];
  rectf_from_corners(sc.window[0], sc.window[1], low, high);
  int inside = 0;
  for (const Segment& s : sc.segments) inside += rectf_contains_point(low, high, s.p) && rectf_contains_point(low, high, s.p + 2);
  return inside;
}

int window_in_tree(const Tree& tree) {
  float low[2], high[2];
  rectf_from_corners(scene().window[0], scene().window[1], low, high);
  const BBox window(BPoint(low[0], low[1]), BPoint(high[0], high[1]));
  // A segment's box is flat: covered_by, as within needs an inside.
  int inside = 0;
  for (auto it = tree.qbegin(bgi::covered_by(window)); it != tree.qend(); ++it) ++inside;
  return inside;
}

Tree packed() { return Tree(scene().boxes.begin(), scene().boxes.end()); }

void check() {
  static const bool checked = [] {
    const Scene& s = scene();
    bench_require(pick_in_view() == s.lines.back() && pick_in_vector() == kCount - 1 &&
                      pick_in_tree(s.tree) == kCount - 1,
                  "the line each side picked");
    bench_require(window_in_view() == kInside && window_object_by_object() == kInside &&
                      window_in_vector() == kInside && window_in_tree(s.tree) == kInside,
                  "the lines each side found inside the window");
    return true;
  }();
  (void)checked;
}

void BM_point_pick_view(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(pick_in_view());
}
void BM_point_pick_vector(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(pick_in_vector());
}
void BM_point_pick_rtree_packed(benchmark::State& state) {
  check();
  for (auto _ : state) {
    const Tree tree = packed();
    benchmark::DoNotOptimize(pick_in_tree(tree));
  }
}
void BM_point_pick_rtree_query(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(pick_in_tree(scene().tree));
}

void BM_window_view(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(window_in_view());
}
void BM_window_vector(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(window_in_vector());
}
void BM_window_rtree_packed(benchmark::State& state) {
  check();
  for (auto _ : state) {
    const Tree tree = packed();
    benchmark::DoNotOptimize(window_in_tree(tree));
  }
}
void BM_window_rtree_query(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(window_in_tree(scene().tree));
}

BENCHMARK(BM_point_pick_view)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_point_pick_vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_point_pick_rtree_packed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_point_pick_rtree_query)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_view)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_rtree_packed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_window_rtree_query)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"point pick among 100,000 lines / std::vector loop", "BM_point_pick_view", "BM_point_pick_vector",
                 {}, 3.0}),
    bench_ratio({"point pick / rtree packed and queried once", "BM_point_pick_view", "BM_point_pick_rtree_packed",
                 {}, 1.0}),
    bench_ratio({"point pick / query on a packed rtree", "BM_point_pick_view", "BM_point_pick_rtree_query"}),
    bench_ratio({"window selection of 1,000 of 100,000 lines / std::vector loop", "BM_window_view",
                 "BM_window_vector", {}, 3.0}),
    bench_ratio({"window selection / rtree packed and queried once", "BM_window_view", "BM_window_rtree_packed",
                 {}, 1.0}),
    bench_ratio({"window selection / query on a packed rtree", "BM_window_view", "BM_window_rtree_query"}),
};

}  // namespace
