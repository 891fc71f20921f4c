#include "geom/model/brep_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/kernel/geo_progress.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/solid/plane_section.h"
#include "geom/tests/model/facet_body.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/occt_section.h"
#include "geom/tests/solid/set_folder.h"

namespace {
namespace sect_cases {

using facet_body::Faces;
using facet_body::Loop;
using model_test::ModelTest;

// A box [lo, hi], its loops counter-clockwise seen from outside.
Faces box(D_POINT lo, D_POINT hi) {
  Faces f;
  for (int i = 0; i < 8; ++i) f.points.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  // bottom, top, y = lo, y = hi, x = lo, x = hi
  f.loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  return f;
}

// A prism from z0 to z1 between an outer n-gon (radius R) and a hole (an
// n-gon of radius r turned by twist), every face a quadrilateral.
void add_ring_prism(Faces* f, double cx, double cy, double R, double r, int n, double twist, double z0, double z1) {
  const int base = static_cast<int>(f->points.size());
  // o(i, z) outer, h(i, z) hole; z 0 bottom, 1 top.
  for (int z = 0; z < 2; ++z)
    for (int i = 0; i < n; ++i) {
      const double a = GEO_TWO_PI * i / n, b = a + twist;
      f->points.push_back({cx + R * std::cos(a), cy + R * std::sin(a), z ? z1 : z0});
      f->points.push_back({cx + r * std::cos(b), cy + r * std::sin(b), z ? z1 : z0});
    }
  auto o = [&](int i, int z) { return base + 2 * (z * n + (i % n)); };
  auto h = [&](int i, int z) { return base + 2 * (z * n + (i % n)) + 1; };
  for (int i = 0; i < n; ++i) {
    f->loops.push_back({o(i, 1), o(i + 1, 1), h(i + 1, 1), h(i, 1)});  // top
    f->loops.push_back({o(i, 0), h(i, 0), h(i + 1, 0), o(i + 1, 0)});  // bottom
    f->loops.push_back({o(i, 0), o(i + 1, 0), o(i + 1, 1), o(i, 1)});  // outer side
    f->loops.push_back({h(i, 0), h(i, 1), h(i + 1, 1), h(i + 1, 0)});  // hole side
  }
}

MAT4 turned(double angle, D_POINT axis, D_POINT shift) {
  MAT4 m = model_test::identity();
  const D_POINT origin{0, 0, 0};
  mat4_rotate_about_line(&m, &origin, &axis, angle);
  mat4_translate(&m, &shift);
  return m;
}

CNTR_PLANE plane_through(D_POINT p, D_POINT n) {
  vec3_normalize(&n);
  return {n.x, n.y, n.z, -(n.x * p.x + n.y * p.y + n.z * p.z)};
}

class PlaneSectionTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    lst_init(&results_);
  }
  void TearDown() override {
    obj_destroy_list(&results_);
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    EXPECT_EQ(geo_tolerance, GEO_LENGTH_TOLERANCE_START);
    ModelTest::TearDown();
  }
  // A body of the faces, per_piece faces a piece, ids from -32767 up as the
  // modelling commands number them; broken set breaks a ring of its last piece.
  static ENT_HEADER* body_of(const Faces& f, const MAT4& m = model_test::identity(), std::size_t per_piece = 90,
                             bool broken = false) {
    BSTREAM s{};
    std::int16_t pieces = 0;
    for (std::size_t first = 0; first < f.loops.size(); first += per_piece) {
      const std::size_t n = std::min(per_piece, f.loops.size() - first);
      CNTR* r = facet_body::piece(f, first, n, static_cast<std::int16_t>(-32767 + pieces));
      EXPECT_NE(r, nullptr);
      if (broken && first + per_piece >= f.loops.size()) r->sides[1].next_a = 0;
      EXPECT_TRUE(cntr_stream_put(&s, r, 0));
      cntr_free(&r);
      ++pieces;
    }
    BREP_STREAM entry{};
    entry.pieces = pieces;
    entry.chunks = s.chunks;
    std::int32_t index = -1;
    EXPECT_TRUE(brep_stream_add(&entry, &index));
    ENT_HEADER* e = obj_alloc(OT_BREP);
    auto* d = ent_data_as<BREP_DATA>(e);
    d->xform = m;
    d->stream = index;
    d->next_id = static_cast<std::int16_t>(-32767 + pieces);
    vec3_bbox(f.points.data(), static_cast<std::int16_t>(f.points.size()), &d->box[0], &d->box[1]);
    return e;
  }
  // A body of the faces (none when null) followed by a piece of wire: a
  // unit square outline at height z.
  static ENT_HEADER* with_wire(const Faces* f, double z) {
    BSTREAM s{};
    std::int16_t pieces = 0;
    D_POINT lo{0, 0, z}, hi{1, 1, z};
    if (f) {
      CNTR* r = facet_body::piece(*f, 0, f->loops.size(), -32767);
      EXPECT_NE(r, nullptr);
      EXPECT_TRUE(cntr_stream_put(&s, r, 0));
      cntr_free(&r);
      ++pieces;
      for (const D_POINT& p : f->points) vec3_bbox_extend(&p, &lo, &hi);
    }
    CNTR* w = cntr_new(CNTR_TYPE_WIRE, 4, 4, 0, 0, 0);
    w->nv = w->ne = 4;
    for (int i = 0; i < 4; ++i) {
      w->verts[i + 1] = {static_cast<double>(i == 1 || i == 2), static_cast<double>(i >= 2), z};
      w->edges[i + 1] = {static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>((i + 1) % 4 + 1), 0};
    }
    EXPECT_TRUE(cntr_stream_put(&s, w, 1));
    cntr_free(&w);
    ++pieces;
    BREP_STREAM entry{};
    entry.pieces = pieces;
    entry.chunks = s.chunks;
    std::int32_t index = -1;
    EXPECT_TRUE(brep_stream_add(&entry, &index));
    ENT_HEADER* e = obj_alloc(OT_BREP);
    auto* d = ent_data_as<BREP_DATA>(e);
    d->xform = model_test::identity();
    d->stream = index;
    d->next_id = static_cast<std::int16_t>(-32767 + pieces);
    d->box[0] = lo;
    d->box[1] = hi;
    return e;
  }
  ENT_HEADER* make(const Faces& f, const MAT4& m = model_test::identity(), std::size_t per_piece = 90) {
    ENT_HEADER* e = body_of(f, m, per_piece);
    made_.push_back(e);
    return e;
  }
  // Sections the object into a fresh result list.
  int section(ENT_HEADER* object, const CNTR_PLANE& p) {
    obj_destroy_list(&results_);
    lst_init(&results_);
    return sect_body_by_plane(object, &p, &results_);
  }
  occt_section::Ours ours() const { return occt_section::ours(results_); }

  cntr_test::SetFolder folder_{"plane_section"};
  ENT_LIST results_{};
  std::vector<ENT_HEADER*> made_;
};

TEST_F(PlaneSectionTest, NothingIsMadeWhereThePlaneMissesTheBody) {
  ENT_HEADER* cube = make(box({0, 0, 0}, {1, 1, 1}));
  // Wholly on one side: no work, success.
  EXPECT_EQ(section(cube, {0, 0, 1, -5}), 1);
  EXPECT_EQ(results_.first, nullptr);
  // Through the box of an L but past its notch: the walk finds no stretch.
  ENT_HEADER* ell = make(facet_body::l_prism(1));
  EXPECT_EQ(section(ell, plane_through({1.75, 1.75, 0}, {1, 1, 0})), 1);
  EXPECT_EQ(results_.first, nullptr);
  // A single square face touched by a plane parallel to it.
  Faces sheet;
  sheet.points = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  sheet.loops = {{0, 1, 2, 3}};
  ENT_HEADER* face = make(sheet);
  EXPECT_EQ(section(face, {0, 0, 1, -1}), 1);
  EXPECT_EQ(results_.first, nullptr);
  EXPECT_EQ(section(face, {0, 0, -1, 1}), 1);
  EXPECT_EQ(results_.first, nullptr);
  // Other objects need no work.
  ENT_HEADER* line = ModelTest::line({0, 0, 0}, {1, 1, 1});
  made_.push_back(line);
  EXPECT_EQ(section(line, {1, 0, 0, -0.5}), 1);
  EXPECT_EQ(results_.first, nullptr);
}

TEST_F(PlaneSectionTest, ABoxTouchedAtItsTopGivesTheTopOutlineFromItsSidesOnly) {
  ENT_HEADER* cube = make(box({0, 0, 0}, {1, 1, 1}));
  ASSERT_EQ(section(cube, {0, 0, 1, -1}), 1);
  const auto o = ours();
  EXPECT_EQ(o.groups, 1);
  EXPECT_EQ(o.paths, 1);
  EXPECT_EQ(o.closed_paths, 1);
  EXPECT_EQ(o.lines.size(), 4u);
  EXPECT_NEAR(occt_section::facts_of(o.lines, 1e-9).length, 4, 1e-12);
}

// A mirrored box (placed by a mirror, carrying the reversed flag) gives its
// outline the same way round as a plain box: the walk alone turns it back.
TEST_F(PlaneSectionTest, AMirroredBoxGivesItsOutlineTheWayRoundOfAPlainOne) {
  // Twice the signed area of the section, seen from +z.
  auto turning = [&](ENT_HEADER* e) {
    EXPECT_EQ(section(e, {0, 0, 1, -0.5}), 1);
    const auto o = ours();
    EXPECT_EQ(o.closed_paths, 1);
    double a = 0;
    for (const auto& l : o.lines) a += l.a.x * l.b.y - l.b.x * l.a.y;
    return a;
  };
  const double plain = turning(make(box({0, 0, 0}, {1, 1, 1})));
  EXPECT_NEAR(std::fabs(plain), 2, 1e-9);
  MAT4 mirror = model_test::identity();
  mat4_scale_axis(&mirror, 1, -1);
  ENT_HEADER* mirrored = make(box({0, 0, 0}, {1, 1, 1}), mirror);
  mirrored->flags2 |= ENT2_REVERSED;
  EXPECT_NEAR(turning(mirrored), plain, 1e-9);
}

TEST_F(PlaneSectionTest, ABodyWithAHoleGivesOneGroupOfTwoClosedPaths) {
  Faces f;
  add_ring_prism(&f, 0, 0, 2, 1, 4, 0, 0, 1);
  ENT_HEADER* frame = make(f);
  ASSERT_EQ(section(frame, {0, 0, 1, -0.5}), 1);
  ASSERT_NE(results_.first, nullptr);
  EXPECT_EQ(results_.first, results_.last);
  ENT_HEADER* g = results_.first;
  ASSERT_EQ(g->type, OT_GROUP);
  int paths = 0;
  for (ENT_HEADER* p = ent_data_as<COMPOSITE_DATA>(g)->members.first; p; p = p->links[0].next, ++paths) {
    ASSERT_EQ(p->type, OT_PATH);
    EXPECT_EQ(p->owner, g);
    EXPECT_EQ(p->flags2 & 0x0018, 0x0018);
    EXPECT_TRUE(p->flags2 & CURVE_SIMPLE);
    int lines = 0;
    D_POINT prev{};
    for (ENT_HEADER* l = ent_data_as<COMPOSITE_DATA>(p)->members.first; l; l = l->links[0].next, ++lines) {
      ASSERT_EQ(l->type, OT_LINE);
      EXPECT_EQ(l->owner, p);
      const auto* d = ent_data_as<LINE_DATA>(l);
      EXPECT_NEAR(d->start.z, 0.5, 1e-12);
      if (lines) {
        EXPECT_TRUE(geo_test::near(d->start, prev, 0));
      }
      prev = d->end;
    }
    EXPECT_EQ(lines, 4);
    const auto* pd = ent_data_as<PATH_DATA>(p);
    EXPECT_NEAR(pd->box[1].x - pd->box[0].x, pd->box[1].x > 1.5 ? 4 : 2, 1e-12);
  }
  EXPECT_EQ(paths, 2);
  // Squares of circumradius 2 and 1.
  EXPECT_NEAR(occt_section::facts_of(ours().lines, 1e-9).length, 12 * std::sqrt(2.0), 1e-12);
}

TEST_F(PlaneSectionTest, AnOpenShellGivesOpenPathsGrownBothWays) {
  // A box without its top; the bottom comes first, so the chaining starts in
  // the middle of the U and must grow backwards too.
  Faces f = box({0, 0, 0}, {1, 1, 1});
  f.loops.erase(f.loops.begin() + 1);
  ENT_HEADER* tray = make(f);
  ASSERT_EQ(section(tray, {1, 0, 0, -0.25}), 1);
  const auto o = ours();
  ASSERT_EQ(o.groups, 1);
  EXPECT_EQ(o.paths, 1);
  EXPECT_EQ(o.closed_paths, 0);
  ASSERT_EQ(o.lines.size(), 3u);
  // One chain from the top of one wall to the top of the other.
  EXPECT_NEAR(o.lines.front().a.z, 1, 1e-12);
  EXPECT_NEAR(o.lines.back().b.z, 1, 1e-12);
  for (std::size_t i = 1; i < o.lines.size(); ++i) EXPECT_TRUE(geo_test::near(o.lines[i].a, o.lines[i - 1].b, 0));
  EXPECT_NEAR(occt_section::facts_of(o.lines, 1e-9).length, 3, 1e-12);
}

TEST_F(PlaneSectionTest, SectionPointsCloserThanTheToleranceMakeOneLine) {
  // A prism over a polygon with two corners 1e-8 apart (the tolerance is 1e-7).
  const std::vector<std::pair<double, double>> xy{{0, 0}, {1, 0}, {1, 1}, {1 - 1e-8, 1 + 1e-8}, {0, 1}};
  Faces f;
  const int n = static_cast<int>(xy.size());
  for (int z = 0; z < 2; ++z)
    for (const auto& [x, y] : xy) f.points.push_back({x, y, static_cast<double>(z)});
  Loop bottom, top;
  for (int i = 0; i < n; ++i) bottom.push_back(n - 1 - i), top.push_back(n + i);
  f.loops = {bottom, top};
  for (int i = 0; i < n; ++i) f.loops.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
  ENT_HEADER* prism = make(f);
  ASSERT_EQ(section(prism, {0, 0, 1, -0.5}), 1);
  const auto o = ours();
  EXPECT_EQ(o.closed_paths, 1);
  EXPECT_EQ(o.lines.size(), 4u);
  for (const auto& s : o.lines) EXPECT_GT(vec3_distance(&s.a, &s.b), 0.5);
}

TEST_F(PlaneSectionTest, AFailureInALaterBodyTakesBackTheGroupsOfTheObject) {
  ENT_HEADER* group = composite(OT_GROUP);
  made_.push_back(group);
  ENT_HEADER* good = body_of(box({0, 0, 0}, {1, 1, 1}));
  // The second body has a broken ring: its walk fails after the first made its Group.
  ENT_HEADER* bad = body_of(box({2, 0, 0}, {3, 1, 1}), model_test::identity(), 90, true);
  add(group, good);
  add(group, bad);
  ent_data_as<COMPOSITE_DATA>(group)->box[0] = {0, 0, 0};
  ent_data_as<COMPOSITE_DATA>(group)->box[1] = {3, 1, 1};
  EXPECT_EQ(section(group, {0, 0, 1, -0.5}), 0);
  EXPECT_EQ(results_.first, nullptr);
  // The good body alone.
  ASSERT_EQ(section(good, {0, 0, 1, -0.5}), 1);
  EXPECT_EQ(ours().groups, 1);
  EXPECT_EQ(ours().closed_paths, 1);
}

TEST_F(PlaneSectionTest, TheListWalkSkipsHiddenObjectsAndSectionsTheOthers) {
  ENT_LIST list;
  lst_init(&list);
  ENT_HEADER* a = body_of(box({0, 0, 0}, {1, 1, 1}));
  ENT_HEADER* b = body_of(box({0, 2, 0}, {1, 3, 1}));
  ENT_HEADER* c = body_of(box({0, 4, 0}, {1, 5, 1}));
  ENT_HEADER* d = body_of(box({0, 6, 0}, {1, 7, 1}));
  c->flags |= ENT_HIDDEN;
  // A body on a layer that is off, and a group whose only member is.
  d->layer = 5;
  ENT_HEADER* g = composite(OT_GROUP);
  ENT_HEADER* in_g = add(g, body_of(box({0, 8, 0}, {1, 9, 1})));
  in_g->layer = 5;
  ent_data_as<COMPOSITE_DATA>(g)->box[0] = {0, 8, 0};
  ent_data_as<COMPOSITE_DATA>(g)->box[1] = {1, 9, 1};
  // A layer in a state other than 0 and 1 is shown by the display, and so
  // it is sectioned: one rule for both.
  ENT_HEADER* e = body_of(box({0, 10, 0}, {1, 11, 1}));
  e->layer = 6;
  model_seams.layer_get_state = [](int layer) { return layer == 5 ? 1 : layer == 6 ? 2 : 0; };
  EXPECT_TRUE(omod_walk_hides(0, 0, 5));
  EXPECT_FALSE(omod_walk_hides(0, 0, 6));
  for (ENT_HEADER* x : {a, b, c, d, g, e}) lst_append(&list, x);
  const CNTR_PLANE p{1, 0, 0, -0.5};
  EXPECT_EQ(ent_parts_layers_enabled(d), 1);
  EXPECT_EQ(ent_parts_layers_enabled(g), 1);
  EXPECT_EQ(ent_parts_layers_enabled(a), 0);
  EXPECT_EQ(ent_parts_layers_enabled(e), 0);
  EXPECT_EQ(sect_bodies_by_plane(&list, 0, &p, &results_), 1);
  EXPECT_EQ(ours().groups, 3);
  EXPECT_EQ(ours().closed_paths, 3);
  EXPECT_NEAR(occt_section::facts_of(ours().lines, 1e-9).length, 12, 1e-12);
  // Back on: all but the hidden one.
  model_seams.layer_get_state = nullptr;
  obj_destroy_list(&results_);
  EXPECT_EQ(sect_bodies_by_plane(&list, 0, &p, &results_), 1);
  EXPECT_EQ(ours().groups, 5);
  obj_destroy_list(&list);
}

TEST_F(PlaneSectionTest, PiecesOfWireAndBodiesThatAreNoShellsAreSkipped) {
  ENT_LIST list;
  lst_init(&list);
  // A body of wire alone, and a box whose closure says neither closed nor
  // open: both crossed by the plane, neither gives a Group nor fails.
  ENT_HEADER* wire = with_wire(nullptr, 0.5);
  ENT_HEADER* neither = body_of(box({0, 2, 0}, {1, 3, 1}));
  ent_data_as<BREP_DATA>(neither)->open = 2;
  ENT_HEADER* cube = body_of(box({0, 4, 0}, {1, 5, 1}));
  for (ENT_HEADER* e : {wire, neither, cube}) lst_append(&list, e);
  const CNTR_PLANE p{1, 0, 0, -0.5};
  EXPECT_EQ(sect_bodies_by_plane(&list, 0, &p, &results_), 1);
  EXPECT_EQ(ours().groups, 1);
  EXPECT_EQ(ours().closed_paths, 1);
  EXPECT_NEAR(occt_section::facts_of(ours().lines, 1e-9).length, 4, 1e-12);
  obj_destroy_list(&list);
  // A wire piece after the faces: the body's last piece still makes its Group.
  const Faces cube_faces = box({0, 0, 0}, {1, 1, 1});
  ENT_HEADER* mixed = with_wire(&cube_faces, 2);
  made_.push_back(mixed);
  ASSERT_EQ(section(mixed, p), 1);
  EXPECT_EQ(ours().groups, 1);
  EXPECT_EQ(ours().closed_paths, 1);
}

TEST_F(PlaneSectionTest, BodiesWithoutALayerTakeTheirOwnersOne) {
  // The layer table's answers: -1 for 255, -2 for a layer it does not have.
  model_seams.layer_get_state = [](int layer) {
    if (layer == LAYER_NONE) return -1;
    return layer == 5 ? 1 : layer < 10 ? 0 : -2;
  };
  ENT_LIST list;
  lst_init(&list);
  const D_POINT lo[4] = {{0, 0, 0}, {0, 2, 0}, {0, 4, 0}, {0, 6, 0}};
  const int group_layer[4] = {0, 5, LAYER_NONE, 20};
  // Each a Group on its layer holding one body without a layer of its own.
  for (int i = 0; i < 4; ++i) {
    ENT_HEADER* g = composite(OT_GROUP);
    g->layer = static_cast<std::uint8_t>(group_layer[i]);
    const D_POINT hi{lo[i].x + 1, lo[i].y + 1, 1};
    add(g, body_of(box(lo[i], hi)))->layer = LAYER_NONE;
    ent_data_as<COMPOSITE_DATA>(g)->box[0] = lo[i];
    ent_data_as<COMPOSITE_DATA>(g)->box[1] = hi;
    lst_append(&list, g);
  }
  const CNTR_PLANE p{1, 0, 0, -0.5};
  // Layer 0 and nothing to inherit are on; 5 is off; 20, unknown, is drawn
  // by the display and so sectioned too.
  ASSERT_EQ(sect_bodies_by_plane(&list, 0, &p, &results_), 1);
  ASSERT_EQ(ours().groups, 3);
  D_POINT bl, bh;
  ASSERT_TRUE(obj_extents(results_.first, &bl, &bh));
  EXPECT_NEAR(bl.y, 0, 1e-12);
  ASSERT_TRUE(obj_extents(results_.first->links[0].next, &bl, &bh));
  EXPECT_NEAR(bl.y, 4, 1e-12);
  ASSERT_TRUE(obj_extents(results_.last, &bl, &bh));
  EXPECT_NEAR(bl.y, 6, 1e-12);
  obj_destroy_list(&list);
}

int g_break_calls = 0;
int g_break_from = 0;

TEST_F(PlaneSectionTest, AUserBreakInThePathCheckKeepsTheSectionsMadeSoFar) {
  struct BreakGuard {
    ~BreakGuard() { geo_progress.user_break = nullptr; }
  } guard;
  // Counts the break checks of one box's section first.
  g_break_calls = 0;
  g_break_from = 1 << 30;
  geo_progress.user_break = [] { return ++g_break_calls >= g_break_from ? 1 : 0; };
  ENT_HEADER* first = body_of(box({0, 0, 0}, {1, 1, 1}));
  made_.push_back(first);
  ASSERT_EQ(section(first, {1, 0, 0, -0.5}), 1);
  const int per_box = g_break_calls;
  ASSERT_GT(per_box, 1);
  // Two boxes in a Group: the second box's walk goes on, its path check breaks.
  made_.pop_back();
  ENT_HEADER* group = composite(OT_GROUP);
  made_.push_back(group);
  add(group, first);
  add(group, body_of(box({0, 2, 0}, {1, 3, 1})));
  ent_data_as<COMPOSITE_DATA>(group)->box[0] = {0, 0, 0};
  ent_data_as<COMPOSITE_DATA>(group)->box[1] = {1, 3, 1};
  const CNTR_PLANE p{1, 0, 0, -0.5};
  g_break_calls = 0;
  g_break_from = per_box + 2;
  ASSERT_EQ(section(group, p), 1);
  EXPECT_GT(g_break_calls, per_box + 1);
  EXPECT_EQ(ours().groups, 1);
  EXPECT_EQ(ours().closed_paths, 1);
  // The list form: success with the same Group.
  obj_destroy_list(&results_);
  ENT_LIST list;
  lst_init(&list);
  made_.pop_back();
  lst_append(&list, group);
  g_break_calls = 0;
  EXPECT_EQ(sect_bodies_by_plane(&list, 0, &p, &results_), 1);
  EXPECT_EQ(ours().groups, 1);
  obj_destroy_list(&list);
}

// Random planes through boxes, prisms with holes and faceted spheres, turned
// and moved: the same length and closed loops as Open CASCADE's section of
// the same faces.
TEST_F(PlaneSectionTest, RandomPlanesAgreeWithOpenCascade) {
  std::mt19937 rng(122);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<std::pair<const char*, ENT_HEADER*>> bodies;
  bodies.push_back({"box", make(box({-3, -2, -1}, {3, 2, 1.5}), turned(0.4, {1, 2, 3}, {10, -5, 2}))});
  Faces ring;
  add_ring_prism(&ring, 0, 0, 5, 2, 12, 0.13, -1, 1);
  add_ring_prism(&ring, 12, 1, 4, 1.5, 7, 0.3, -2, 0.5);
  bodies.push_back({"prisms with holes", make(ring, turned(-0.7, {0.3, 1, 0.2}, {0, 0, 0}), 40)});
  bodies.push_back({"sphere", make(facet_body::sphere(4, 24, 12), turned(1.1, {1, 0, 1}, {-3, 2, 7}), 60)});
  for (const auto& [name, body] : bodies) {
    const TopoDS_Compound faces = occt_section::body_faces(body);
    D_POINT lo, hi;
    ASSERT_TRUE(obj_extents(body, &lo, &hi));
    const D_POINT mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    const double size = vec3_distance(&lo, &hi);
    int cut = 0;
    for (int i = 0; i < 12; ++i) {
      const D_POINT at{mid.x + 0.2 * size * u(rng), mid.y + 0.2 * size * u(rng), mid.z + 0.2 * size * u(rng)};
      const CNTR_PLANE p = plane_through(at, {u(rng), u(rng), u(rng)});
      ASSERT_EQ(section(body, p), 1) << name << " plane " << i;
      const auto o = ours();
      const occt_section::Facts mine = occt_section::facts_of(o.lines, 1e-7 * size);
      const occt_section::Facts theirs = occt_section::facts_of(occt_section::section_segments(faces, p), 1e-7 * size);
      EXPECT_NEAR(mine.length, theirs.length, 1e-9 * theirs.length) << name << " plane " << i;
      EXPECT_EQ(o.closed_paths, theirs.closed) << name << " plane " << i;
      EXPECT_EQ(mine.closed, theirs.closed) << name << " plane " << i;
      EXPECT_LE(o.groups, 1);
      cut += theirs.length > 0;
      for (const auto& s : o.lines) {
        EXPECT_NEAR(p.a * s.a.x + p.b * s.a.y + p.c * s.a.z + p.d, 0, 1e-9 * size);
        EXPECT_GT(vec3_distance(&s.a, &s.b), 1e-7 * size);
      }
    }
    EXPECT_GE(cut, 6) << name;
  }
}

// Planes through edges and corners of a box and along its faces: every
// stretch along an edge is made once, and the loops close as Open
// CASCADE's do.
TEST_F(PlaneSectionTest, PlanesThroughEdgesAndCornersAgreeWithOpenCascade) {
  ENT_HEADER* cube = make(box({0, 0, 0}, {2, 2, 2}));
  const TopoDS_Compound faces = occt_section::body_faces(cube);
  const CNTR_PLANE planes[] = {
      plane_through({0, 0, 0}, {1, -1, 0}),   // two opposite vertical edges
      plane_through({0, 0, 2}, {1, 0, 1}),    // one top edge and the opposite bottom edge
      plane_through({2, 0, 0}, {1, 1, 1}),    // three corners
      plane_through({1, 1, 1}, {1, 1, 1}),    // the hexagon
      plane_through({0, 0, 0}, {1, 1, 1}),    // one corner only
      {1, 0, 0, -1},                          // across the middle
  };
  int i = 0;
  for (const CNTR_PLANE& p : planes) {
    ASSERT_EQ(section(cube, p), 1) << i;
    const auto o = ours();
    const occt_section::Facts mine = occt_section::facts_of(o.lines, 1e-9);
    const occt_section::Facts theirs = occt_section::facts_of(occt_section::section_segments(faces, p), 1e-9);
    EXPECT_NEAR(mine.length, theirs.length, 1e-9 * std::max(1.0, theirs.length)) << i;
    EXPECT_EQ(o.closed_paths, theirs.closed) << i;
    EXPECT_EQ(mine.segments, static_cast<int>(o.lines.size()));
    ++i;
  }
}

// A panel with holes made by the solid operations: one outer loop and one
// loop per hole, as Open CASCADE finds on the same faces.
TEST_F(PlaneSectionTest, APanelWithHolesFromTheSolidOperationsGivesALoopPerHole) {
  ENT_HEADER* panel = make(box({0, 0, 0}, {600, 400, 16}));
  Faces holes;
  for (int i = 0; i < 5; ++i) {
    const int base = static_cast<int>(holes.points.size());
    const int n = 16;
    for (int z = 0; z < 2; ++z)
      for (int k = 0; k < n; ++k) {
        const double a = GEO_TWO_PI * k / n;
        holes.points.push_back({60 + 110 * i + 5 * std::cos(a), 200 + 20 * (i % 2) + 5 * std::sin(a), z ? 17.0 : -1.0});
      }
    Loop bottom, top;
    for (int k = 0; k < n; ++k) bottom.push_back(base + n - 1 - k), top.push_back(base + n + k);
    holes.loops.push_back(bottom);
    holes.loops.push_back(top);
    for (int k = 0; k < n; ++k) {
      const int j = (k + 1) % n;
      holes.loops.push_back({base + k, base + j, base + n + j, base + n + k});
    }
  }
  ENT_HEADER* b = make(holes);
  ENT_LIST out;
  lst_init(&out);
  ASSERT_EQ(brep_boolean(panel, b, BOOL_OP_DIFFERENCE, &out), 1);
  ASSERT_NE(out.first, nullptr);
  ENT_HEADER* body = out.first;
  lst_remove(&out, body);
  made_.push_back(body);
  obj_destroy_list(&out);
  const TopoDS_Compound faces = occt_section::body_faces(body);
  for (const CNTR_PLANE& p : {CNTR_PLANE{0, 0, 1, -8}, CNTR_PLANE{0, 0, 1, -15.5}, plane_through({300, 200, 8}, {0.01, 0.02, 1})}) {
    ASSERT_EQ(section(body, p), 1);
    const auto o = ours();
    EXPECT_EQ(o.groups, 1);
    EXPECT_EQ(o.paths, 6);
    EXPECT_EQ(o.closed_paths, 6);
    const occt_section::Facts theirs = occt_section::facts_of(occt_section::section_segments(faces, p), 1e-6);
    EXPECT_EQ(theirs.closed, 6);
    EXPECT_NEAR(occt_section::facts_of(o.lines, 1e-6).length, theirs.length, 1e-9 * theirs.length);
  }
}

}  // namespace sect_cases
}  // namespace
