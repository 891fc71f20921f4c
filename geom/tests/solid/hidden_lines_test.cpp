#include "geom/solid/hidden_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/solid/bool_driver.h"
#include "geom/solid/cntr_assemble.h"
#include "geom/solid/hl_edges.h"
#include "geom/solid/hl_occlusion.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/hl_fixture.h"
#include "geom/tests/solid/set_folder.h"
#include "geom/tests/solid/solid_cut_fixture.h"

namespace {

using hl_fixture::Body;
using hl_fixture::Segment;

class HiddenLinesTest : public geo_test::GeoMessagesTest {
 protected:
  cntr_test::SetFolder folder_{"hidden_lines"};
};

// A wire record of the given segments, each edge flagged sharp with its
// number as source.
CNTR* hl_wire(const std::vector<std::pair<D_POINT, D_POINT>>& segments) {
  CNTR* r = cntr_new(CNTR_TYPE_WIRE, 64, 64, 0, 0, 0);
  for (const auto& s : segments) {
    const int a = cntr_add_vertex(r, &s.first), b = cntr_add_vertex(r, &s.second);
    const int e = cntr_add_edge(r, a, b);
    r->edges[e].flags = static_cast<std::uint16_t>(CNTR_EDGE_SHARP | e << 6);
  }
  return r;
}

// The square face 0..2 × 0..2 in z = 0 facing the viewer, prepared as an
// occluder (holes optional).
CNTR* hl_square_occluder(const std::vector<std::vector<D_POINT>>& holes = {}) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 2, 2), holes);
  EXPECT_TRUE(hl_sort_faces_by_depth(r));
  return r;
}

struct HlPiece {
  D_POINT a, b;
  int source;
};

std::vector<HlPiece> hl_pieces_of(const HL_EDGES* e) {
  std::vector<HlPiece> out;
  for (int i = 1; i <= e->ne; ++i)
    if (!e->edges[i].hidden) out.push_back({e->verts[e->edges[i].vstart], e->verts[e->edges[i].vend], e->edges[i].source});
  return out;
}

double hl_length_xy(const std::vector<HlPiece>& pieces) {
  double sum = 0;
  for (const HlPiece& p : pieces) sum += std::hypot(p.b.x - p.a.x, p.b.y - p.a.y);
  return sum;
}

TEST_F(HiddenLinesTest, OcclusionOfSingleEdgesByOneFace) {
  struct Case {
    const char* name;
    D_POINT a, b;
    int edges;         // visible edges left
    double length;     // their projected length
  } cases[] = {
      {"wholly in front", {-1, 1, 1}, {3, 1, 1}, 1, 4},
      {"behind the middle", {-1, 1, -1}, {3, 1, -1}, 2, 2},
      {"piercing the face", {-1, 1, 1}, {3, 1, -1}, 2, 3},
      {"piercing it the other way", {-1, 1, -1}, {3, 1, 1}, 2, 3},
      {"piercing the plane beyond the face", {1.5, 1, 1}, {3, 1, -1}, 1, 1.5},
      {"piercing the plane at the face's border", {-1, 1, -1}, {1, 1, 1}, 1, 2},
      {"in the face's plane", {-1, 1, 0}, {3, 1, 0}, 1, 4},
      {"end-on", {1, 1, -1}, {1, 1, -2}, 0, 0},
      {"behind but for a stretch below the tolerance", {0.5, 1, -1}, {2 + 5e-8, 1, -1}, 0, 0},
      {"wholly behind", {0.5, 0.5, -1}, {1.5, 1.5, -1}, 0, 0},
      {"beside the face", {-1, 3, -1}, {3, 3, -1}, 1, 4},
  };
  CNTR* p = hl_square_occluder();
  for (const Case& c : cases) {
    CNTR* w = hl_wire({{c.a, c.b}});
    HL_EDGES* e = hl_edges_from_piece(w, CNTR_EDGE_SHARP);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(hl_hide_edges_by_faces(e, p), 1) << c.name;
    const auto kept = hl_pieces_of(e);
    EXPECT_EQ(static_cast<int>(kept.size()), c.edges) << c.name;
    EXPECT_NEAR(hl_length_xy(kept), c.length, 1e-9) << c.name;
    for (const HlPiece& k : kept) EXPECT_EQ(k.source, 1) << c.name;
    // Depths of new ends lie on the original segment.
    for (const HlPiece& k : kept)
      for (const D_POINT& q : {k.a, k.b}) {
        if (c.b.x == c.a.x) continue;
        const double u = (q.x - c.a.x) / (c.b.x - c.a.x);
        EXPECT_NEAR(q.z, c.a.z + u * (c.b.z - c.a.z), 1e-9) << c.name;
      }
    hl_edges_free(&e);
    cntr_free(&w);
  }
  cntr_free(&p);
}

TEST_F(HiddenLinesTest, AnEdgeBehindAFaceWithManyHolesShowsThroughEachHole) {
  // 30 holes put 62 crossings on the line: the temporary vertices outgrow
  // the list's spare room and move up while the run refers to them. The
  // first edge pierces the face at x = 1, so its crossing with the plane is
  // made before the face's crossings and has to move with them.
  std::vector<std::vector<D_POINT>> holes;
  for (int i = 0; i < 30; ++i) holes.push_back(solid_cut::rect(0.05 + i * 0.064, 0.5, 0.08 + i * 0.064, 1.5));
  CNTR* p = hl_square_occluder(holes);
  const std::vector<std::pair<D_POINT, D_POINT>> segments{
      {{-1, 1.2, 1}, {3, 1.2, -1}}, {{-1, 1, -1}, {3, 1, -1}}, {{-1, 1.7, -2}, {3, 1.7, -2}}};
  CNTR* w = hl_wire(segments);
  HL_EDGES* e = hl_edges_from_piece(w, CNTR_EDGE_SHARP);
  const int cap_before = e->cap_v;
  ASSERT_EQ(hl_hide_edges_by_faces(e, p), 1);
  EXPECT_GT(e->cap_v, cap_before);
  const auto kept = hl_pieces_of(e);
  // Piercing: in front up to the plane, then the 15 holes beyond x = 1 and
  // the stretch past the face; behind: every hole; beside: both ends.
  int counts[4] = {};
  for (const HlPiece& k : kept) ++counts[k.source];
  EXPECT_EQ(counts[1], 1 + 15 + 1);
  EXPECT_EQ(counts[2], 32);
  EXPECT_EQ(counts[3], 2);
  EXPECT_NEAR(hl_length_xy(kept), (2 + 15 * 0.03 + 1) + (1 + 30 * 0.03 + 1) + (1 + 1), 1e-9);
  for (const HlPiece& k : kept) {
    ASSERT_TRUE(k.source >= 1 && k.source <= 3);
    const auto& [a, b] = segments[static_cast<std::size_t>(k.source - 1)];
    for (const D_POINT& q : {k.a, k.b}) {
      EXPECT_NEAR(q.y, a.y, 1e-12);
      EXPECT_NEAR(q.z, a.z + (q.x - a.x) / (b.x - a.x) * (b.z - a.z), 1e-9) << k.source;
    }
  }
  hl_drop_hidden_edges(e);
  hl_compact_vertices(e);
  EXPECT_EQ(e->nv, 2 * (17 + 34));
  hl_edges_free(&e);
  cntr_free(&w);
  cntr_free(&p);
}

TEST_F(HiddenLinesTest, DroppingAndCompactionKeepTheOldOrder) {
  CNTR* w = hl_wire({{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}, {{4, 0, 0}, {5, 0, 0}}});
  HL_EDGES* e = hl_edges_from_piece(w, CNTR_EDGE_SHARP);
  ASSERT_EQ(e->ne, 3);
  e->edges[1].hidden = 1;
  hl_drop_hidden_edges(e);
  ASSERT_EQ(e->ne, 2);
  EXPECT_EQ(e->edges[1].source, 2);
  EXPECT_EQ(e->edges[2].source, 3);
  hl_compact_vertices(e);
  EXPECT_EQ(e->nv, 4);
  for (int v = 1; v <= 4; ++v) EXPECT_EQ(e->verts[v].x, v + 1.0);
  EXPECT_EQ(e->edges[1].vstart, 1);
  EXPECT_EQ(e->edges[2].vend, 4);
  e->ne = 0;
  hl_drop_hidden_edges(e);
  EXPECT_EQ(e->ne, 0);
  hl_edges_free(&e);
  EXPECT_EQ(e, nullptr);
  cntr_free(&w);
}

TEST_F(HiddenLinesTest, CrossingsVerticesAndEdgesOfTheLists) {
  // The threshold is a share of the body's size, the same at every scale:
  // one end at f = 0 and the other at the far side crosses; 0 and 1e-8 of the
  // size do not, 0 and 1e-6 of it do.
  std::vector<std::pair<int, int>> seen;
  static std::vector<std::pair<int, int>>* sink;
  sink = &seen;
  auto collect = [](int q, int s, double, double) {
    sink->push_back({q, s});
    return 1;
  };
  for (double size : {1e-5, 1.0, 1e5}) {
    SCOPED_TRACE(size);
    for (const auto& [lift, crossing] : {std::pair<double, bool>{1e-8, false}, {1e-6, true}}) {
      CNTR* r = solid_cut::face_with_holes({{0, 0, 0}, {size, 0, 0}, {size, lift * size, 0}, {0, size, 0}}, {});
      seen.clear();
      ASSERT_EQ(hl_face_line_crossings(r, 0, 1, 0, 1, collect), 1);
      // Edge 2-3 runs from 0 to the lift; 3-4 (the lift to the size) and 4-1 (the size to 0) cross.
      std::vector<std::pair<int, int>> expected{{3, 4}, {4, 1}};
      if (crossing) expected = {{2, 3}, {4, 1}};
      EXPECT_EQ(seen, expected) << lift;
      // A failing routine ends the walk with 0.
      EXPECT_EQ(hl_face_line_crossings(r, 0, 1, 0, 1, [](int, int, double, double) { return 0; }), 0);
      cntr_free(&r);
    }
  }

  CNTR* w = hl_wire({{{0, 0, 0}, {1, 0, 0}}});
  HL_EDGES* e = hl_edges_from_piece(w, CNTR_EDGE_SHARP);
  const D_POINT p{0.5, 0, 0}, q{1, 0, 0};
  const int u1 = hl_add_upper_vertex(e, &p);
  EXPECT_EQ(hl_add_upper_vertex(e, &p), u1);
  EXPECT_EQ(u1, e->cap_v);
  EXPECT_EQ(hl_add_lower_vertex(e, &q), 2);
  const int u2 = hl_add_upper_vertex(e, &q);
  // An edge from an upper vertex to the lower one at the same place adds nothing.
  EXPECT_EQ(hl_add_edge(e, u2, 2, 7), 1);
  EXPECT_EQ(e->ne, 1);
  // The same edge either way is added once; the upper end becomes a lower vertex.
  EXPECT_EQ(hl_add_edge(e, u1, 1, 7), 1);
  EXPECT_EQ(hl_add_edge(e, 1, 3, 7), 1);
  EXPECT_EQ(e->ne, 2);
  EXPECT_EQ(e->nv, 3);
  // Depth along x (the segment runs further in x), and at the start itself.
  e->verts[1].z = 2;
  e->verts[2].z = 4;
  hl_interpolate_depth(e, 1, 2, 3);
  EXPECT_DOUBLE_EQ(e->verts[3].z, 3);
  hl_edges_free(&e);
  cntr_free(&w);
}

TEST_F(HiddenLinesTest, BoxTestsLookOnlyTowardsTheViewer) {
  const D_POINT a[2] = {{0, 0, 0}, {1, 1, 1}};
  const D_POINT behind[2] = {{0.5, 0.5, -3}, {2, 2, -2}};
  const D_POINT before[2] = {{0.5, 0.5, 2}, {2, 2, 3}};
  const D_POINT beside[2] = {{1.5, 0, 0}, {2, 1, 1}};
  const D_POINT touching[2] = {{1 + 0.5e-7, 0, 0}, {2, 1, 1}};
  EXPECT_EQ(hl_box_cannot_hide(a, behind), 1);
  EXPECT_EQ(hl_box_cannot_hide(a, before), 0);
  EXPECT_EQ(hl_box_cannot_hide(behind, a), 0);
  EXPECT_EQ(hl_box_cannot_hide(a, beside), 1);
  EXPECT_EQ(hl_box_cannot_hide(a, touching), 0);
  const HL_FACE_BOX f{0.5f, 0.5f, 2, 2, -1.5f};
  EXPECT_EQ(hl_face_box_cannot_hide(a, &f), 1);  // nearest depth behind a
  const HL_FACE_BOX g{0.5f, 0.5f, 2, 2, 1.5f};
  EXPECT_EQ(hl_face_box_cannot_hide(a, &g), 0);
  const HL_FACE_BOX h{1.5f, 0.5f, 2, 2, 1.5f};
  EXPECT_EQ(hl_face_box_cannot_hide(a, &h), 1);
}

TEST_F(HiddenLinesTest, AClosedBoxSeenAlongAnAxisKeepsOnlyItsFrontFace) {
  CNTR* r = hl_fixture::record(hl_fixture::box({0, 0, 0}, {1, 1, 1}));
  const VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  ASSERT_EQ(hl_piece_to_view(nullptr, &view, r), 1);
  ASSERT_TRUE(cntr_check(r));
  ASSERT_EQ(hl_mark_back_faces(r), 1);
  ASSERT_EQ(r->nf, 1);
  EXPECT_EQ(r->ne, 4);
  EXPECT_EQ(r->nv, 4);
  hl_mark_silhouette_edges(r);
  for (int i = 1; i <= r->ne; ++i) EXPECT_TRUE(r->edges[i].flags & HL_EDGE_SILHOUETTE) << i;
  cntr_free(&r);

  std::vector<Segment> seen;
  ASSERT_TRUE(hl_fixture::run_pass({hl_fixture::box({0, 0, 0}, {1, 1, 1})}, view, 0, &seen));
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_NEAR(hl_fixture::projected_length(seen), 4, 1e-12);
}

TEST_F(HiddenLinesTest, APieceFacingAwayHasNoFacesAndNothingToShow) {
  // One square facing -z, seen from +z.
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 1, 1), {});
  cntr_flip(r, 0);
  ASSERT_TRUE(cntr_check(r));
  ASSERT_EQ(hl_mark_back_faces(r), 1);
  EXPECT_EQ(r->nf, 0);
  cntr_free(&r);

  r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 1, 1), {});
  cntr_flip(r, 0);
  HlRun run;
  ASSERT_TRUE(run.active());
  const VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  EXPECT_EQ(run.add_piece(nullptr, &view, r), 2);
  EXPECT_EQ(r->nbrs, nullptr);
  cntr_free(&r);
}

TEST_F(HiddenLinesTest, MaskAllClassesAgainstSilhouettesOnly) {
  // Seen along (1, 1, 1) a box shows three faces: six outline edges and
  // three inner ones.
  const VIEW_PROJ view = hl_fixture::view_along({1, 1, 1});
  const Body b = hl_fixture::box({0, 0, 0}, {1, 1, 1});
  std::vector<Segment> outline, all;
  ASSERT_TRUE(hl_fixture::run_pass({b}, view, 0, &outline));
  ASSERT_TRUE(hl_fixture::run_pass({b}, view, HL_MASK_ALL_CLASSES, &all));
  EXPECT_EQ(outline.size(), 6u);
  EXPECT_EQ(all.size(), 9u);
  // Sources are the body's own edge numbers, each once.
  std::vector<int> sources;
  for (const Segment& s : all) sources.push_back(s.source);
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(std::unique(sources.begin(), sources.end()), sources.end());
  for (int s : sources) EXPECT_TRUE(s >= 1 && s <= 12) << s;
}

TEST_F(HiddenLinesTest, APieceWhollyBehindAnotherIsNotItsNeighbour) {
  const VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  HlRun run;
  ASSERT_TRUE(run.active());
  for (const Body& b : {hl_fixture::box({0, 0, 0}, {2, 2, 1}), hl_fixture::box({1, 1, -3}, {3, 3, -2})}) {
    CNTR* r = hl_fixture::record(b);
    ASSERT_EQ(run.add_piece(nullptr, &view, r), 1);
    cntr_free(&r);
  }
  ASSERT_EQ(run.build_neighbours(), 1);
  EXPECT_EQ(cntr_set_summary(run.set(), 1)->nbr_count, 0);
  ASSERT_EQ(cntr_set_summary(run.set(), 2)->nbr_count, 1);
  EXPECT_EQ(cntr_set_neighbour(run.set(), 2, 0), 1);
  // The back box shows an L of its front face: 2 + 2 of its border less the covered 1 + 1.
  HL_EDGES* e = run.visible_edges(2, HL_MASK_ALL_CLASSES);
  ASSERT_NE(e, nullptr);
  double length = 0;
  for (int i = 1; i <= e->ne; ++i) {
    const D_POINT& a = e->verts[e->edges[i].vstart];
    const D_POINT& b = e->verts[e->edges[i].vend];
    length += std::hypot(b.x - a.x, b.y - a.y);
    EXPECT_NEAR(a.z, -2, 1e-12);
  }
  EXPECT_NEAR(length, 6, 1e-9);
  hl_edges_free(&e);
}

TEST_F(HiddenLinesTest, AWirePieceIsHiddenByTheFacesInFrontOfIt) {
  // A wire running under a box seen from above: only its two ends show.
  const VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  HlRun run;
  ASSERT_TRUE(run.active());
  CNTR* box = hl_fixture::record(hl_fixture::box({0, 0, 0}, {2, 2, 1}));
  CNTR* w = hl_wire({{{-1, 1, -1}, {3, 1, -1}}});
  ASSERT_EQ(run.add_piece(nullptr, &view, box), 1);
  HL_DEPTH values{};
  values.colour = 5;
  values.walk_object = 3;
  ASSERT_EQ(run.add_piece(nullptr, &view, w, &values), 1);
  ASSERT_EQ(run.build_neighbours(), 1);
  HL_EDGES* e = run.visible_edges(2, CNTR_EDGE_SHARP);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ne, 2);
  double length = 0;
  for (int i = 1; i <= e->ne; ++i) length += std::fabs(e->verts[e->edges[i].vend].x - e->verts[e->edges[i].vstart].x);
  EXPECT_NEAR(length, 2, 1e-9);
  // The driver loads the piece again for its drawing values.
  ASSERT_TRUE(cntr_set_load(run.set(), cntr_set_summary(run.set(), 2)->slot, run.piece()));
  EXPECT_EQ(hl_depth_of(run.piece())->colour, 5);
  EXPECT_EQ(hl_depth_of(run.piece())->walk_object, 3);
  hl_edges_free(&e);
  cntr_free(&w);
  cntr_free(&box);
}

TEST_F(HiddenLinesTest, APieceLoadedIntoTheWorkRecordAfterAPassStepIsClippedWithoutTheOldSideRecord) {
  // After visible_edges the work record holds the last loaded piece's side
  // record, sized for its faces; a large piece streamed into the work record
  // and clipped by a view plane must not have it taken for an edge array.
  VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  view.clip_flags = VIEW_CLIP_ACTIVE;
  view.plane_count = view.plane_count_all = 1;
  view.planes[0] = VIEW_PLANE{{0, 1, 0}, -0.5};  // keeps y >= 0.5: the first row is cut
  auto grid = [] {
    CNTR* r = cntr_build::square_grid(30, 30);
    cntr_edge_classify(r, static_cast<float>(GEO_PI / 6));
    for (int i = 1; i <= r->ne; ++i) r->edges[i].flags = static_cast<std::uint16_t>(r->edges[i].flags | i << 6);
    return r;
  };
  const int mask = HL_MASK_ALL_CLASSES;
  std::vector<Segment> expected;
  {
    CNTR* r = grid();
    ASSERT_TRUE(hl_fixture::run_pass_records({r}, view, mask, &expected));
    cntr_free(&r);
  }
  ASSERT_FALSE(expected.empty());
  // Horizontal lines y = 1..30, the vertical ones from 0.5 and the cut.
  EXPECT_NEAR(hl_fixture::projected_length(expected), 30 * 30 + 31 * 29.5 + 30, 1e-6);

  HlRun run;
  ASSERT_TRUE(run.active());
  CNTR* box = hl_fixture::record(hl_fixture::box({100, 100, 0}, {101, 101, 1}));
  ASSERT_EQ(run.add_piece(nullptr, &view, box), 1);
  cntr_free(&box);
  ASSERT_EQ(run.build_neighbours(), 1);
  HL_EDGES* e = run.visible_edges(1, mask);
  ASSERT_NE(e, nullptr);
  hl_edges_free(&e);
  CNTR* work = run.piece();
  ASSERT_NE(hl_depth_of(work), nullptr);

  CNTR* r = grid();
  ASSERT_GT(r->ne, 600);
  ASSERT_TRUE(cntr_grow(work, std::max(0, r->nv - work->cap_v + 1), std::max(0, r->ne - work->cap_e),
                        std::max(0, r->nf - work->cap_f), std::max(0, r->nr - work->cap_r)));
  BSTREAM s{};
  ASSERT_TRUE(cntr_stream_put(&s, r, CNTR_TYPE_FULL));
  bstream_reader_open(BSTREAM_POS{s.chunks.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
  ASSERT_TRUE(cntr_stream_get(work));
  bstream_reader_reset();
  bstream_free(&s);
  cntr_free(&r);
  // The pass's hooks do not stream side records: the box's is still there.
  ASSERT_NE(hl_depth_of(work), nullptr);
  ASSERT_EQ(run.add_piece(nullptr, &view, work), 1);
  EXPECT_EQ(work->nbrs, nullptr);

  // The stored piece draws as the same grid added on its own (its box is
  // clear of the other piece, so it needs no neighbour list).
  e = run.visible_edges(2, mask);
  ASSERT_NE(e, nullptr);
  std::vector<Segment> seen;
  for (int i = 1; i <= e->ne; ++i)
    seen.push_back({e->verts[e->edges[i].vstart], e->verts[e->edges[i].vend], e->edges[i].source, 2});
  hl_edges_free(&e);
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_NEAR(hl_fixture::projected_length(seen), hl_fixture::projected_length(expected), 1e-9);
  for (const Segment& g : seen) {
    EXPECT_GE(std::min(g.a.y, g.b.y), 0.5 - 1e-9);
  }
}

TEST_F(HiddenLinesTest, APerspectiveViewDividesAfterClipping) {
  VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  view.kind = 1;
  view.distance = 10;
  view.clip_flags = VIEW_CLIP_ACTIVE;
  view.plane_count = view.plane_count_all = 1;
  view.planes[0] = VIEW_PLANE{{0, 0, -1}, 5};  // nothing nearer than z = 5
  CNTR* w = hl_wire({{{1, 1, 1}, {1, 1, 8}}});
  const MAT4 lift = [] {
    MAT4 m;
    mat4_identity(&m);
    m[3] = 1;  // one along x before the view
    return m;
  }();
  ASSERT_EQ(hl_piece_to_view(&lift, &view, w), 1);
  ASSERT_EQ(w->ne, 1);
  const D_POINT& a = w->verts[w->edges[1].vstart];
  const D_POINT& b = w->verts[w->edges[1].vend];
  EXPECT_TRUE(geo_test::near(a, {2 / 0.9, 1 / 0.9, 1 / 0.9}));
  EXPECT_TRUE(geo_test::near(b, {2 / 0.5, 1 / 0.5, 5 / 0.5}));
  cntr_free(&w);
}

TEST_F(HiddenLinesTest, ABoxOfLinkedPiecesLooksLikeTheWholeBox) {
  // The box's faces in pieces assembled into one body: every border is a
  // link to the piece across, whose face the silhouette test sees through
  // the stored angle, and an edge both pieces hold is drawn once.
  const hl_fixture::Body whole = hl_fixture::box({0, 0, 0}, {2, 1.5, 1});
  const std::vector<std::vector<std::vector<int>>> splits = {{{0}, {1}, {2}, {3}, {4}, {5}}, {{0, 2, 4}, {1, 3, 5}}};
  for (const auto& split : splits) {
    CNTR_SET set{};
    ASSERT_TRUE(cntr_set_init(&set));
    set.classify = 1;
    std::int16_t id = 1;
    for (const auto& group : split) {
      std::vector<std::vector<int>> loops;
      for (int f : group) loops.push_back(whole.faces[f][0]);
      CNTR* r = cntr_build::from_faces(whole.points, loops);
      r->id = id++;
      ASSERT_TRUE(cntr_set_add(r, &set));
      cntr_free(&r);
    }
    const int count = static_cast<int>(split.size());
    LST_HEAD raw{};
    ASSERT_EQ(cntr_set_make_bodies(&set, 0, GEO_PI / 6, nullptr, &raw), count);
    auto read_pieces = [&raw, count] {
      std::vector<CNTR*> pieces;
      bstream_reader_open(BSTREAM_POS{raw.first, static_cast<std::uint16_t>(BSTREAM_HEAD)});
      for (int i = 0; i < count; ++i) {
        pieces.push_back(cntr_new(CNTR_TYPE_FULL, 8, 12, 6, 6, 1));
        EXPECT_TRUE(cntr_stream_get(pieces.back()));
        EXPECT_EQ(pieces.back()->type, CNTR_TYPE_NO_PLANES);  // as bodies keep them
      }
      return pieces;
    };
    const D_POINT dirs[] = {{0, 0, 1}, {1, 1, 1}, {-1, 2, 0.5}, {0.3, -1, -2}, {-1, 0, 0}, {-1, -1, -1}};
    for (const D_POINT& d : dirs)
      for (int mask : {HL_MASK_ALL_CLASSES, 0}) {
        const VIEW_PROJ view = hl_fixture::view_along(d);
        std::vector<CNTR*> pieces = read_pieces();
        std::vector<Segment> linked, single;
        EXPECT_TRUE(hl_fixture::run_pass_records(pieces, view, mask, &linked));
        EXPECT_TRUE(hl_fixture::run_pass({whole}, view, mask, &single));
        EXPECT_GT(hl_fixture::projected_length(single), 4);
        EXPECT_NEAR(hl_fixture::projected_length(linked), hl_fixture::projected_length(single), 1e-9)
            << count << " pieces along " << d << " mask " << mask;
        EXPECT_EQ(linked.size(), single.size()) << count << " pieces along " << d << " mask " << mask;
        for (CNTR*& r : pieces) cntr_free(&r);
      }
    BSTREAM s{};
    s.chunks = raw;
    bstream_free(&s);
  }
}

TEST_F(HiddenLinesTest, ViewPlanesClipThePieces) {
  VIEW_PROJ view = hl_fixture::view_along({0, 0, 1});
  view.clip_flags = VIEW_CLIP_ACTIVE;
  view.plane_count = view.plane_count_all = 1;
  // Far away: the piece is clipped away.
  view.planes[0] = VIEW_PLANE{{0, 0, 1}, -5};
  {
    HlRun run;
    CNTR* r = hl_fixture::record(hl_fixture::box({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(run.add_piece(nullptr, &view, r), 2);
    EXPECT_EQ(hl_piece_to_view(nullptr, &view, r), 2);
    cntr_free(&r);
  }
  // Through the box: only the part on the kept side stays, its front face
  // closed by the cut.
  view.planes[0] = VIEW_PLANE{{0, -1, 0}, 0.5};
  std::vector<Segment> seen;
  ASSERT_TRUE(hl_fixture::run_pass({hl_fixture::box({0, 0, 0}, {1, 1, 1})}, view, HL_MASK_ALL_CLASSES, &seen));
  EXPECT_NEAR(hl_fixture::projected_length(seen), 3, 1e-9);
  for (const Segment& s : seen) {
    EXPECT_LE(s.a.y, 0.5 + 1e-9);
    EXPECT_LE(s.b.y, 0.5 + 1e-9);
  }
  // A wire piece is clipped as edges.
  CNTR* w = hl_wire({{{0, 0, 0}, {0, 1, 0}}, {{1, 0.6, 0}, {1, 1, 0}}});
  EXPECT_EQ(hl_piece_to_view(nullptr, &view, w), 1);
  EXPECT_EQ(w->ne, 1);
  cntr_free(&w);
}

TEST_F(HiddenLinesTest, SideRecordsTravelThroughTheSetFileExactly) {
  HlRun run;
  ASSERT_TRUE(run.active());
  CNTR_SET* set = run.set();
  ASSERT_TRUE(cntr_set_init(set));
  // The run frees only a set it opened itself.
  struct SetFree {
    CNTR_SET* s;
    ~SetFree() { cntr_set_free(s); }
  } set_free{set};
  CNTR* full = hl_fixture::record(hl_fixture::box({0, 0, 0}, {1, 1, 1}));
  CNTR* w = hl_wire({{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}});
  for (CNTR* r : {w, full}) {
    ASSERT_TRUE(hl_depth_alloc(r));
    if (r->type == CNTR_TYPE_FULL) {
      ASSERT_TRUE(hl_sort_faces_by_depth(r));
    }
    HL_DEPTH* d = hl_depth_of(r);
    d->driver_key = 0xA1B2C3D4u;
    d->driver_count = -7;
    d->walk_object = 70000;
    d->walk_value = 12;
    d->colour = 200;
    d->line_width = 3;
    // The size hook answers exactly what the write hook writes.
    BFS* file = &set->store.file;
    ASSERT_TRUE(bfs_seek(file, -1));
    const std::uint32_t at = bfs_tell(file);
    ASSERT_TRUE(hl_depth_file_put_hook(file, r));
    EXPECT_EQ(static_cast<std::int32_t>(bfs_tell(file) - at), hl_depth_size_hook(r));
    EXPECT_EQ(hl_depth_size_hook(r), r->type == CNTR_TYPE_WIRE ? 22 : 22 * r->nf + 44);
  }
  // The wire piece's slot is followed by the full piece's; the wire piece is
  // stored again in place with new values and both read back intact.
  const int s1 = cntr_set_append_piece(set, w, w->type);
  const int s2 = cntr_set_append_piece(set, full, full->type);
  ASSERT_TRUE(s1 && s2);
  hl_depth_of(w)->colour = 17;
  hl_depth_of(w)->driver_key = 0xFFFFFFFFu;
  ASSERT_TRUE(cntr_set_store(set, s1, w, w->type));
  EXPECT_EQ(cntr_set_slot(set, s1)->offset + cntr_set_slot(set, s1)->size, cntr_set_slot(set, s2)->offset);
  CNTR* back = cntr_new(CNTR_TYPE_FULL, 4, 4, 1, 1, 1);
  ASSERT_TRUE(cntr_set_load(set, s2, back));
  const HL_DEPTH* d = hl_depth_of(back);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->driver_key, 0xA1B2C3D4u);
  EXPECT_EQ(d->driver_count, -7);
  EXPECT_EQ(d->walk_object, 70000);
  EXPECT_EQ(d->walk_value, 12);
  EXPECT_EQ(d->colour, 200);
  EXPECT_EQ(d->line_width, 3);
  ASSERT_GE(d->cap, back->nf);
  const HL_DEPTH* orig = hl_depth_of(full);
  for (int f = 0; f <= full->nf; ++f) {
    EXPECT_EQ(d->order[f], orig->order[f]);
    EXPECT_EQ(d->boxes[f].zmax, orig->boxes[f].zmax);
    EXPECT_EQ(d->boxes[f].xmin, orig->boxes[f].xmin);
  }
  // The order lists the faces by decreasing nearest depth.
  for (int f = 2; f <= back->nf; ++f) EXPECT_GE(d->boxes[d->order[f - 1]].zmax, d->boxes[d->order[f]].zmax);
  // Clearing keeps the arrays and empties them.
  HL_FACE_BOX* boxes = d->boxes;
  ASSERT_EQ(hl_depth_clear(back), 1);
  EXPECT_EQ(hl_depth_of(back)->boxes, boxes);
  EXPECT_EQ(hl_depth_of(back)->colour, 0);
  EXPECT_EQ(hl_depth_of(back)->order[1], 0);
  EXPECT_EQ(hl_depth_of(back)->boxes[1].zmax, 0);
  ASSERT_TRUE(cntr_set_load(set, s1, back));
  EXPECT_EQ(back->type, CNTR_TYPE_WIRE);
  EXPECT_EQ(hl_depth_of(back)->colour, 17);
  EXPECT_EQ(hl_depth_of(back)->driver_key, 0xFFFFFFFFu);
  hl_depth_free(back);
  cntr_free(&back);
  cntr_free(&w);
  cntr_free(&full);
}

TEST_F(HiddenLinesTest, OneOwnerOfTheRecordHooksAtATime) {
  {
    HlRun run;
    ASSERT_TRUE(run.active());
    EXPECT_TRUE(HlRun::running());
    EXPECT_EQ(cntr_hooks.file_size, &hl_depth_size_hook);
    BoolRun solid(0);
    EXPECT_FALSE(solid.active());
    HlRun second;
    EXPECT_FALSE(second.active());
  }
  EXPECT_FALSE(HlRun::running());
  EXPECT_EQ(cntr_hooks.grow, nullptr);
  EXPECT_EQ(cntr_hooks.file_write, nullptr);
  EXPECT_EQ(cntr_hooks.file_read, nullptr);
  EXPECT_EQ(cntr_hooks.file_size, nullptr);
  EXPECT_EQ(cntr_work_users(), 0);
  lines().clear();
  {
    BoolRun solid(0);
    ASSERT_TRUE(solid.active());
    solid.install_hooks();
    HlRun run;
    EXPECT_FALSE(run.active());
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines().back().find("hl_run"), std::string::npos);
    EXPECT_EQ(cntr_hooks.file_size, &cntr_nbr_size_hook);
  }
  HlRun after;
  EXPECT_TRUE(after.active());
}

}  // namespace
