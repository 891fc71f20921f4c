// Plane sections: a 600 x 400 x 16 panel with a hundred Ø8 holes (made by
// the solid operations) cut by 50 planes, against Open CASCADE's
// BRepAlgoAPI_Section of the same faces. Ours reads the body's pieces from
// its stream and makes the Groups of Paths on every call; Open CASCADE gets
// its faces (holes included) built once before the timed loop. Before the
// timing both must agree on every plane: the same total length and the same
// number of closed loops.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/brep_section.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/brep_stream.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/solid/occt_section.h"

namespace {

constexpr int kPlanes = 50;

// A body of the faces in one stream, ids from -32767 up as the modelling
// commands number them (the solid operations need the room).
ENT_HEADER* section_body_of(const facet_body::Faces& f) {
  MAT4 m;
  mat4_identity(&m);
  ENT_HEADER* e = facet_body::body(f, m, 90, -32767);
  if (!e) bench_differ("an operand could not be made");
  return e;
}

// The panel less a hundred 24-sided Ø8 through holes.
ENT_HEADER* section_panel() {
  static ENT_HEADER* const panel = [] {
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    attr_sets_init();
    facet_body::Faces board;
    for (int i = 0; i < 8; ++i) board.points.push_back({i & 1 ? 600.0 : 0, i & 2 ? 400.0 : 0, i & 4 ? 16.0 : 0});
    board.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    facet_body::Faces holes;
    const int n = 24;
    for (int i = 0; i < 10; ++i)
      for (int j = 0; j < 10; ++j) {
        const int base = static_cast<int>(holes.points.size());
        for (int z = 0; z < 2; ++z)
          for (int k = 0; k < n; ++k) {
            const double a = GEO_TWO_PI * k / n;
            holes.points.push_back({30 + 60 * i + 4 * std::cos(a), 20 + 40 * j + 4 * std::sin(a), z ? 17.0 : -1.0});
          }
        facet_body::Loop bottom, top;
        for (int k = 0; k < n; ++k) bottom.push_back(base + n - 1 - k), top.push_back(base + n + k);
        holes.loops.push_back(bottom);
        holes.loops.push_back(top);
        for (int k = 0; k < n; ++k)
          holes.loops.push_back({base + k, base + (k + 1) % n, base + n + (k + 1) % n, base + n + k});
      }
    ENT_HEADER* a = section_body_of(board);
    ENT_HEADER* b = section_body_of(holes);
    ENT_LIST out;
    lst_init(&out);
    if (brep_boolean(a, b, BOOL_OP_DIFFERENCE, &out) != 1 || out.count != 1)
      bench_differ("the solid operations did not make the panel");
    ENT_HEADER* e = out.first;
    lst_remove(&out, e);
    obj_destroy(a, nullptr);
    obj_destroy(b, nullptr);
    return e;
  }();
  return panel;
}

// Half the planes across the panel (near vertical), half through its
// thickness (tilted less than the panel allows).
const std::vector<CNTR_PLANE>& section_planes() {
  static const std::vector<CNTR_PLANE> planes = [] {
    std::mt19937 rng(50);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<CNTR_PLANE> out;
    for (int i = 0; i < kPlanes; ++i) {
      D_POINT n, at;
      if (i % 2 == 0) {
        const double a = GEO_PI * u(rng);
        n = {std::cos(a), std::sin(a), 0.2 * (u(rng) - 0.5)};
        at = {100 + 400 * u(rng), 80 + 240 * u(rng), 8};
      } else {
        n = {0.01 * (u(rng) - 0.5), 0.01 * (u(rng) - 0.5), 1};
        at = {300, 200, 4 + 8 * u(rng)};
      }
      vec3_normalize(&n);
      out.push_back({n.x, n.y, n.z, -vec3_dot(&n, &at)});
    }
    return out;
  }();
  return planes;
}

const TopoDS_Compound& section_occt_faces() {
  static const TopoDS_Compound faces = occt_section::body_faces(section_panel());
  return faces;
}

void section_check() {
  for (std::size_t i = 0; i < section_planes().size(); ++i) {
    const CNTR_PLANE& p = section_planes()[i];
    ENT_LIST results;
    lst_init(&results);
    if (!sect_body_by_plane(section_panel(), &p, &results)) bench_differ("a section that failed, plane " + std::to_string(i));
    const occt_section::Ours o = occt_section::ours(results);
    obj_destroy_list(&results);
    const occt_section::Facts mine = occt_section::facts_of(o.lines, 1e-6);
    const occt_section::Facts theirs =
        occt_section::facts_of(occt_section::section_segments(section_occt_faces(), p), 1e-6);
    bench_require(std::fabs(mine.length - theirs.length) <= 1e-9 * theirs.length && theirs.length > 0,
                  "the section length, plane " + std::to_string(i));
    bench_require(o.closed_paths == theirs.closed && mine.closed == theirs.closed,
                  "the closed loops, plane " + std::to_string(i));
  }
}

void BM_sect_body_by_plane(benchmark::State& state) {
  // At the first run rather than at static start-up: the object model's
  // tables live in other units' statics.
  static const bool checked = (section_check(), true);
  benchmark::DoNotOptimize(checked);
  ENT_HEADER* panel = section_panel();
  std::int64_t lines = 0;
  for (auto _ : state) {
    for (const CNTR_PLANE& p : section_planes()) {
      ENT_LIST results;
      lst_init(&results);
      sect_body_by_plane(panel, &p, &results);
      lines += results.count;
      obj_destroy_list(&results);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * kPlanes);
}

void BM_occt_section(benchmark::State& state) {
  const TopoDS_Compound& faces = section_occt_faces();
  std::size_t edges = 0;
  for (auto _ : state) {
    for (const CNTR_PLANE& p : section_planes()) edges += occt_section::section_segments(faces, p).size();
    benchmark::DoNotOptimize(edges);
  }
  state.SetItemsProcessed(state.iterations() * kPlanes);
}

BENCHMARK(BM_sect_body_by_plane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_section)->Unit(benchmark::kMillisecond)->Iterations(1);

[[maybe_unused]] const bool kSectionRatios[] = {
    bench_ratio({"sect_body_by_plane / Open CASCADE BRepAlgoAPI_Section (panel with 100 holes, 50 planes)",
                 "BM_sect_body_by_plane", "BM_occt_section/iterations:1", {}, 1}),
};

}  // namespace
// End of the plane sections.

// Hidden lines: 50 boards stacked face to face, each shifted a little along
// the one below, seen obliquely: the whole pass (every board prepared into
// the contour set, the lists of boards that may hide each one, then each
// board's visible edges) against Open CASCADE's HLRBRep_PolyAlgo on the same
// facets, meshed once before the timed loop. Before the timing both must give
// the same total projected length of visible edges.
#include "geom/tests/solid/hl_fixture.h"
#include "geom/tests/solid/occt_hlr.h"
#include "render/displist/dl_walk.h"
#include "render/draw/hidden_view.h"
#include "render/views/view_rec.h"

namespace {

constexpr int kBoards = 50;

const std::vector<hl_fixture::Body>& hl_boards() {
  static const std::vector<hl_fixture::Body> boards = [] {
    std::vector<hl_fixture::Body> out;
    for (int i = 0; i < kBoards; ++i)
      out.push_back(hl_fixture::box({7.0 * i, 3.0 * i, 16.0 * i}, {400 + 7.0 * i, 300 + 3.0 * i, 16.0 * (i + 1)}));
    return out;
  }();
  return boards;
}

const VIEW_PROJ& hl_view() {
  static const VIEW_PROJ view = hl_fixture::view_along({0.6, -0.8, 1.1});
  return view;
}

const TopoDS_Shape& hl_occt_shape() {
  static const TopoDS_Shape shape = [] {
    TopoDS_Shape s = occt_hlr::shape(hl_boards());
    occt_hlr::mesh(s);
    return s;
  }();
  return shape;
}

void hl_check() {
  std::vector<hl_fixture::Segment> seen;
  bench_require(hl_fixture::run_pass(hl_boards(), hl_view(), HL_MASK_ALL_CLASSES, &seen), "the hidden-line pass");
  const double ours = hl_fixture::projected_length(seen);
  const double theirs = occt_hlr::visible_length(hl_occt_shape(), hl_view());
  bench_require(theirs > 0 && std::fabs(ours - theirs) <= 1e-6 * theirs,
                "the visible length: " + std::to_string(ours) + " against " + std::to_string(theirs));
}

void BM_hl_pass(benchmark::State& state) {
  static const bool checked = (hl_check(), true);
  benchmark::DoNotOptimize(checked);
  std::vector<hl_fixture::Segment> seen;
  for (auto _ : state) {
    seen.clear();
    hl_fixture::run_pass(hl_boards(), hl_view(), HL_MASK_ALL_CLASSES, &seen);
    benchmark::DoNotOptimize(seen.data());
  }
  state.SetItemsProcessed(state.iterations() * kBoards);
}

void BM_occt_hlr(benchmark::State& state) {
  const TopoDS_Shape& shape = hl_occt_shape();
  for (auto _ : state) {
    HLRBRep_PolyHLRToShape out = occt_hlr::visible(shape, hl_view());
    TopoDS_Shape sharp = out.VCompound();
    TopoDS_Shape outline = out.OutLineVCompound();
    benchmark::DoNotOptimize(sharp);
    benchmark::DoNotOptimize(outline);
  }
  state.SetItemsProcessed(state.iterations() * kBoards);
}

// The same boards as scene objects drawn into a view's list by the
// hidden-line drawing of views (the walk, the pass and the list records).
struct HlViewScene {
  ENT_LIST list;
  VIEW_REC* view;
};

HlViewScene& hl_view_scene() {
  static HlViewScene scene = [] {
    section_panel();  // the tables the objects need
    HlViewScene s{};
    lst_init(&s.list);
    for (const hl_fixture::Body& b : hl_boards()) {
      facet_body::Faces f;
      f.points = b.points;
      for (const auto& face : b.faces) {
        facet_body::Loop loop;
        for (int v : face[0]) loop.push_back(v - 1);
        f.loops.push_back(loop);
      }
      MAT4 m;
      mat4_identity(&m);
      ENT_HEADER* e = facet_body::body(f, m);
      if (!e) bench_differ("a board could not be made");
      lst_append(&s.list, e);
    }
    views_init();
    s.view = &views_state.view_array[0];
    s.view->flags = VIEW_DRAWN;
    s.view->render_flags = VIEW_RENDER_HIDDEN_LINES;
    // The pass's own view: no clipping planes of a set-up view.
    s.view->proj = VIEW_PROJ{};
    s.view->proj.to_view = hl_view().to_view;
    s.view->proj.to_world = hl_view().to_world;
    return s;
  }();
  return scene;
}

double hl_view_length() {
  double sum = 0;
  dl_walk(hl_view_scene().view->display_list.chunks.first, [&sum](DlCode code, const std::uint8_t* payload) {
    if (code != DL_SEGGROUP) return true;
    const DlSegGroup g = dl_decode_seggroup(payload);
    for (int i = 0; i < g.count; ++i) {
      std::uint8_t item[DL_SEGITEM_SIZE];
      bstream_read(DL_SEGITEM_SIZE, item);
      const DlSegItem it = dl_decode_segitem(item);
      sum += std::hypot(it.p[2] - it.p[0], it.p[3] - it.p[1]);
    }
    return true;
  });
  bstream_reader_reset();
  return sum;
}

void BM_hl_view(benchmark::State& state) {
  HlViewScene& s = hl_view_scene();
  static const bool checked = [&s] {
    bench_require(view_draw_hidden_lines_scene(&s.list, HL_MASK_ALL_CLASSES, s.view) == 1, "the hidden-line view");
    const double ours = hl_view_length();
    const double theirs = occt_hlr::visible_length(hl_occt_shape(), hl_view());
    bench_require(theirs > 0 && std::fabs(ours - theirs) <= 1e-6 * theirs,
                  "the view's visible length: " + std::to_string(ours) + " against " + std::to_string(theirs));
    return true;
  }();
  benchmark::DoNotOptimize(checked);
  for (auto _ : state) benchmark::DoNotOptimize(view_draw_hidden_lines_scene(&s.list, HL_MASK_ALL_CLASSES, s.view));
  state.SetItemsProcessed(state.iterations() * kBoards);
}

BENCHMARK(BM_hl_pass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hl_view)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_occt_hlr)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kHiddenLineRatios[] = {
    bench_ratio({"hidden-line pass / Open CASCADE HLRBRep_PolyAlgo (50 touching boards, oblique view)", "BM_hl_pass",
                 "BM_occt_hlr", {}, 1}),
    bench_ratio({"hidden-line view / Open CASCADE HLRBRep_PolyAlgo (50 touching boards, oblique view)", "BM_hl_view",
                 "BM_occt_hlr", {}, 1}),
};

}  // namespace
// End of the hidden lines.
