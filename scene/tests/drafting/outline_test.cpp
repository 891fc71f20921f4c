// Outlines of objects gathered in a frame's plane, and closed contours
// prepared from PolyLine objects.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/curve_eval.h"
#include "geom/model/curve_ends.h"
#include "geom/model/path_joints.h"
#include "geom/surface/extrude_prism.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/surface/surf_fixture.h"
#include "scene/drafting/outline.h"

namespace {

using model_test::identity;
using model_test::shifted;

// The fixture makes its PolyLines through the same contour builder that the outline tests fill
// themselves, so corners are given in the contour's own plane and the placement is carried beside
// them. Contours a test takes into a local CONTOUR are freed by that test with cnt_free_points.
class OutlineTest : public model_test::ModelTest {
 protected:
  // A PolyLine holding the closed polygon through the corners (in the order
  // given), placed by m; kept in the scene list (freed with it).
  static ENT_HEADER* polyline(std::initializer_list<D_POINT> corners, std::uint16_t flags, const MAT4& m) {
    CNT_BUILDER b;
    cntb_init(&b, 0, &m, 0);
    const std::vector<D_POINT> c(corners);
    for (std::size_t i = 0; i < c.size(); ++i) {
      CNT_PRIM l{};
      l.kind = CNTP_LINE;
      // The index wraps, so the last side runs back to the first corner: four corners give the
      // sides 0-1, 1-2, 2-3 and 3-0. Callers must not repeat the first corner at the end.
      l.g.line = {c[i], c[(i + 1) % c.size()]};
      EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    }
    EXPECT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    // Bit 0x01 comes from the caller alone: it is cleared first, so flags 0 leaves it off whatever
    // the builder wrote, while the builder's other bits stay.
    ent_data_as<CONTOUR>(e)->flags = static_cast<std::uint16_t>((ent_data_as<CONTOUR>(e)->flags & ~0x01) | flags);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // The points are read in the contour's own plane, without its placement. A test that needs model
  // positions has to apply c.placement as well.
  static std::vector<D_POINT> vertices(const CONTOUR& c) {
    std::vector<D_POINT> out;
    for (std::int32_t i = 0; i < c.point_count; ++i) out.push_back({c.points[i].x, c.points[i].y, 0});
    return out;
  }
};

TEST_F(OutlineTest, TheOutlinesOfAGroupGoIntoTheFramesPlane) {
  ENT_HEADER* group = composite(OT_GROUP);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  add(group, line({0, 0, 5}, {4, 0, 5}));
  ENT_HEADER* arc = add(group, obj_alloc(OT_ARC));
  ARC_DATA a{};
  a.radius = 2;
  a.normal = {0, 0, 1};
  a.centre = {4, 2, 5};
  a.start = {4, 0, 5};
  a.end = {4, 4, 5};
  // The angles must agree with the points above. From -90 degrees the arc leaves (4, 0), passes
  // (6, 2) at angle 0 and after half a turn reaches (4, 4), where the next line starts.
  a.start_angle = -M_PI / 2;
  a.sweep = M_PI;
  *ent_data_as<ARC_DATA>(arc) = a;
  add(group, line({4, 4, 5}, {0, 0, 5}));
  add(group, obj_alloc(OT_POINT));  // adds nothing

  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  // The shift takes the group's plane z = 5 to z = 0 and the corner (0, 0) to (-1, -2). The arc's
  // start (4, 0) becomes (3, -2) and its middle (6, 2) becomes (5, 0), the values checked below.
  const MAT4 frame = shifted(-1, -2, -5);
  ASSERT_EQ(obj_outline_collect(&b, group, &frame), 1);
  ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  CONTOUR c{};
  ASSERT_NE(cntb_take(&b, &c, 1), nullptr);
  std::vector<int> kinds;
  CNT_PRIM p{};
  std::int32_t cursor = 0;
  // The call moves the cursor on itself; the walk ends when the cursor turns negative or the call
  // returns 0. One CNT_PRIM serves all steps and is freed once, after the loop.
  while (cursor >= 0 && cnt_next_element_args(&c, &p, 0, &cursor)) {
    kinds.push_back(p.kind);
    if (p.kind == CNTP_ARC) {
      EXPECT_NEAR(p.g.arc[0].x, 3, 1e-9);
      EXPECT_NEAR(p.g.arc[0].y, -2, 1e-9);
      EXPECT_NEAR(p.g.arc[1].x, 5, 1e-9);  // the arc's middle, east of its centre
      EXPECT_NEAR(p.g.arc[1].y, 0, 1e-9);
    }
  }
  cntprim_free(&p);
  // Three elements in the order the members were added: the arc stays an arc, and the point object
  // leaves no trace.
  EXPECT_EQ(kinds, (std::vector<int>{CNTP_LINE, CNTP_ARC, CNTP_LINE}));
  EXPECT_NEAR(c.points[0].x, -1, 1e-9);
  EXPECT_NEAR(c.points[0].y, -2, 1e-9);
  cnt_free_points(&c);
}

TEST_F(OutlineTest, AClosedPolyLineIsPreparedCounterClockwiseAndMirrored) {
  // Clockwise as drawn, not flat: taken only in mode 1.
  ENT_HEADER* poly = polyline({{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}}, 0, identity());
  CONTOUR c{};
  // The second field is the mode: the same object is prepared once with 0 and once with 1, and
  // both must give the same area and direction.
  const CONTOUR_ITEM plain{poly, 0}, forced{poly, 1};
  // In mode 0 it is taken as a closed chain of curves, through its outline.
  for (const CONTOUR_ITEM* item : {&forced, &plain}) {
    ASSERT_EQ(contour_entity_prepare(item, &c, 0), 1);
    EXPECT_TRUE(c.flags & 0x01);
    EXPECT_NEAR(cnt_area(&c), 6, 1e-9);
    // Twice the signed area, summed over neighbouring points. The corners as drawn would give -12
    // for the 3 by 2 rectangle, so a positive sum shows that the result runs the other way round.
    double twice = 0;
    for (std::int32_t i = 0; i + 1 < c.point_count; ++i)
      twice += c.points[i].x * c.points[i + 1].y - c.points[i + 1].x * c.points[i].y;
    EXPECT_GT(twice, 0) << "counter-clockwise";
    cnt_free_points(&c);
  }

  // A flat PolyLine with the mirror bit: y negated, the placement turned about X.
  ENT_HEADER* flat = polyline({{0, 0, 0}, {3, 0, 0}, {3, 2, 0}}, 0x01, shifted(0, 0, 7));
  // Only the object's flag changes here; the stored corners stay as built. The negated y checked
  // below therefore comes from the preparation.
  flat->flags2 |= 0x20;
  const CONTOUR_ITEM item{flat, 0};
  ASSERT_EQ(contour_entity_prepare(&item, &c, 0), 1);
  const std::vector<D_POINT> v = vertices(c);
  ASSERT_GE(v.size(), 3u);
  EXPECT_NEAR(v[2].y, -2, 1e-9);
  D_POINT placed{};
  // The negated corner and the turned placement cancel out: (3, -2, 0) is turned about X to (3, 2,
  // 0) and shifted to (3, 2, 7), the place of the stored corner (3, 2).
  const D_POINT corner = {3, -2, 0};
  mat4_xform_point(&c.placement, &corner, &placed);
  EXPECT_NEAR(placed.y, 2, 1e-9);  // back where the corner was
  EXPECT_NEAR(placed.z, 7, 1e-9);
  cnt_free_points(&c);

  ENT_HEADER* other = obj_alloc(OT_POINT);
  lst_append_in_slot(0, &scene_state.scene_objects, other);
  // Mode 1 does not force an object that is no curve: the result is 0, and nothing is freed after
  // it.
  const CONTOUR_ITEM not_curve{other, 1};
  EXPECT_EQ(contour_entity_prepare(&not_curve, &c, 0), 0);
}

// Tests chain curves with keep, prepare the chain from its first curve and, where a body is
// wanted, sweep the result with extrude. The fixture holds the prepared contours and the bodies
// until TearDown, so the pointers that prepare returns stay usable for the whole test.
class CurveChainTest : public OutlineTest {
 protected:
  void TearDown() override {
    for (CONTOUR& c : prepared_) cnt_free_points(&c);
    // The swept bodies are not put in the scene list, so they are destroyed here one by one before
    // the base class takes the model down.
    for (ENT_HEADER* e : bodies_) obj_destroy(e, nullptr);
    OutlineTest::TearDown();
  }
  // Kept in the scene list (freed with it) and linked in slot 1 after the
  // curve before it, as a section list is.
  ENT_HEADER* keep(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    // Each curve hangs in two lists through separate slots. The scene list owns it, so a test may
    // start a new chain with lst_init(&section_) without freeing or losing the earlier curves.
    lst_append_in_slot(1, &section_, e);
    return e;
  }
  ENT_HEADER* path_of(std::initializer_list<ENT_HEADER*> members) {
    ENT_HEADER* p = composite(OT_PATH);
    for (ENT_HEADER* m : members) add(p, m);
    // The members must be in the path before this call. Only the path itself then enters the
    // section list, so a path counts there as one curve.
    EXPECT_EQ(cntr_collect_from_tree(p), 1);
    return keep(p);
  }
  ENT_HEADER* circle(D_POINT centre, double radius, D_POINT normal = {0, 0, 1}) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    auto* c = ent_data_as<CIRCLE_DATA>(e);
    c->radius = radius;
    c->normal = normal;
    c->centre = centre;
    return keep(e);
  }
  CONTOUR* prepare(int expected) {
    prepared_.emplace_back();
    // Only the first curve is named; with the last argument 1 the preparation goes on to the
    // curves linked after it, which is how loose lines and holes get in.
    const CONTOUR_ITEM item{section_.first, 0};
    EXPECT_EQ(contour_entity_prepare(&item, &prepared_.back(), 1), expected);
    return &prepared_.back();
  }
  // The contour swept by h along its frame's z, caps asked.
  surf_test::Measure extrude(const CONTOUR* c, double h) {
    D_POINT v{0, 0, h};
    ENT_HEADER* out = nullptr;
    EXPECT_EQ(cntr_extrude_prism(c, &c->placement, &v, 1.0, 1, &out, nullptr), 1);
    // A failed sweep gives an empty Measure, so the caller's checks fail instead of reading a null
    // body.
    if (!out) return {};
    bodies_.push_back(out);
    return surf_test::measure_object(out);
  }
  // The arc from a through m to b.
  ENT_HEADER* arc3(D_POINT a, D_POINT m, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_ARC);
    EXPECT_EQ(arc_from_three_points3d(&a, &m, &b, ent_data_as<ARC_DATA>(e)), 1);
    return keep(e);
  }
  // The contour's points in model space.
  static std::vector<D_POINT> placed(const CONTOUR* c) {
    std::vector<D_POINT> out;
    for (std::int32_t i = 0; i < c->point_count; ++i) {
      const D_POINT local{c->points[i].x, c->points[i].y, 0};
      out.emplace_back();
      mat4_xform_point(&c->placement, &local, &out.back());
    }
    return out;
  }
  // Every point of the contour, placed, satisfies n . p + d = 0.
  static void in_plane(const CONTOUR* c, D_POINT n, double d) {
    for (std::int32_t i = 0; i < c->point_count; ++i) {
      const D_POINT local{c->points[i].x, c->points[i].y, 0};
      D_POINT p;
      mat4_xform_point(&c->placement, &local, &p);
      EXPECT_NEAR(vec3_dot(&n, &p) + d, 0, 1e-9) << i;
    }
  }
  ENT_LIST section_{};
  // A deque, because growing it at the end leaves references to earlier elements valid: a test can
  // still read its first contour after preparing a second.
  std::deque<CONTOUR> prepared_;
  std::vector<ENT_HEADER*> bodies_;
};

TEST_F(CurveChainTest, RectanglePathInItsOwnPlane) {
  // Standing in the plane x = 2; the second side drawn the other way and
  // marked reversed, as chaining leaves it.
  ENT_HEADER* back = line({2, 4, 3}, {2, 4, 0});
  // Stored from (2, 4, 3) to (2, 4, 0) but marked reversed, the side is run upwards, from the end
  // of the first side to the start of the third.
  curve_toggle_reversed(back);
  path_of({line({2, 0, 0}, {2, 4, 0}), back, line({2, 4, 3}, {2, 0, 3}), line({2, 0, 3}, {2, 0, 0})});
  const CONTOUR* c = prepare(1);
  EXPECT_EQ(c->contour_count, 1);
  EXPECT_TRUE(c->flags & CNT_REGION);
  EXPECT_TRUE(c->flags & CNT_CLOSED);
  EXPECT_NEAR(cnt_area(c), 12, 1e-9);
  in_plane(c, {1, 0, 0}, -2);
  // The frame starts at the curve's start.
  const D_POINT zero{0, 0, 0};
  D_POINT o;
  mat4_xform_point(&c->placement, &zero, &o);
  EXPECT_TRUE(geo_test::near(o, {2, 0, 0}));
  const surf_test::Measure m = extrude(c, 5);
  EXPECT_EQ(m.free_edges, 0);
  // The area 4 * 3 = 12 swept by 5; no free edges means that the sides and both caps close the
  // body.
  EXPECT_NEAR(m.volume, 60, 1e-9);
}

TEST_F(CurveChainTest, CircleAndPathWithACircleHole) {
  circle({1, 1, 1}, 20);
  const CONTOUR* disc = prepare(1);
  EXPECT_TRUE(disc->flags & CNT_CLOSED);
  // Flattened within the chord tolerance.
  EXPECT_NEAR(cnt_area(disc), 400 * M_PI, 400 * M_PI * 0.02);
  in_plane(disc, {0, 0, 1}, -1);
  const double disc_volume = extrude(disc, 2).volume;
  // The volume is held against the flattened area, not against 400 * pi, so the tolerance can be
  // far tighter than the 2 percent above.
  EXPECT_NEAR(disc_volume, 2 * cnt_area(disc), 1e-6);

  lst_init(&section_);
  path_of({line({0, 0, 0}, {100, 0, 0}), line({100, 0, 0}, {100, 100, 0}), line({100, 100, 0}, {0, 100, 0}),
           line({0, 100, 0}, {0, 0, 0})});
  circle({50, 50, 0}, 20);
  const CONTOUR* holed = prepare(1);
  ASSERT_EQ(holed->contour_count, 2);
  // The hole has the disc's radius and is flattened alike, so the disc's own area is what the
  // square of 10000 must lose.
  EXPECT_NEAR(cnt_area(holed), 10000 - cnt_area(disc), 1e-6);
  const surf_test::Measure m = extrude(holed, 3);
  EXPECT_EQ(m.free_edges, 0);
  EXPECT_NEAR(m.volume, 3 * cnt_area(holed), 1e-6);
}

TEST_F(CurveChainTest, OpenCurvesGiveOpenContours) {
  struct Case {
    const char* name;
    bool straight;
  };
  for (const Case& k : {Case{"arc", false}, Case{"line", true}}) {
    SCOPED_TRACE(k.name);
    lst_init(&section_);
    if (k.straight) {
      keep(line({1, 1, 1}, {4, 5, 1}));
    } else {
      ENT_HEADER* e = obj_alloc(OT_ARC);
      ARC_DATA a{};
      a.radius = 2;
      a.normal = {0, 0, 1};
      a.centre = {0, 0, 1};
      a.start = {2, 0, 1};
      a.end = {-2, 0, 1};
      a.start_angle = 0;
      a.sweep = M_PI;
      *ent_data_as<ARC_DATA>(e) = a;
      keep(e);
    }
    const CONTOUR* c = prepare(1);
    EXPECT_EQ(c->contour_count, 1);
    EXPECT_FALSE(c->flags & (CNT_CLOSED | CNT_REGION));
    // A straight line lies in many planes; the one chosen for it must be the level plane z = 1, as
    // for the arc.
    in_plane(c, {0, 0, 1}, -1);
    // Sides only, caps asked or not.
    const surf_test::Measure m = extrude(c, 2);
    EXPECT_GT(m.free_edges, 0);
    EXPECT_GT(m.faces, 0);
  }
}

TEST_F(CurveChainTest, ACurveWithoutAPlaneIsRefused) {
  // The first two sides fix the plane z = 0, and the third climbs out of it to z = 1.
  path_of({line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0}), line({1, 1, 0}, {1, 1, 1})});
  // Earlier messages are dropped so that the last line can only come from this preparation.
  lines().clear();
  prepare(0);
  ASSERT_FALSE(lines().empty());
  EXPECT_NE(lines().back().find(txt_load(12552)), std::string::npos);
}

TEST_F(CurveChainTest, LooseCurvesJoinEndToEndWhicheverWayDrawn) {
  struct Case {
    const char* name;
    std::vector<std::pair<D_POINT, D_POINT>> lines;
    bool hole;  // the lines make a hole of a disc drawn first
    int expected;
  };
  const Case cases[] = {
      {"second side drawn the other way",
       {{{0, 0, 0}, {4, 0, 0}}, {{4, 2, 0}, {4, 0, 0}}, {{4, 2, 0}, {0, 2, 0}}, {{0, 2, 0}, {0, 0, 0}}}, false, 1},
      {"first side drawn the other way",
       {{{4, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {4, 2, 0}}, {{0, 2, 0}, {4, 2, 0}}, {{0, 2, 0}, {0, 0, 0}}}, false, 1},
      {"a gap", {{{0, 0, 0}, {4, 0, 0}}, {{4, 1, 0}, {4, 2, 0}}, {{4, 2, 0}, {0, 2, 0}}}, false, 0},
      {"hole sides drawn every way",
       {{{4, 0, 0}, {0, 0, 0}}, {{4, 0, 0}, {4, 2, 0}}, {{0, 2, 0}, {4, 2, 0}}, {{0, 0, 0}, {0, 2, 0}}}, true, 1},
      {"a hole with a gap", {{{0, 0, 0}, {4, 0, 0}}, {{4, 1, 0}, {4, 2, 0}}, {{4, 2, 0}, {0, 0, 0}}}, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    lst_init(&section_);
    // The disc goes first in the chain and, with radius 20 about (2, 1), surrounds the whole 4 by
    // 2 rectangle, so the lines after it form its hole.
    if (k.hole) circle({2, 1, 0}, 20);
    for (const auto& [a, b] : k.lines) keep(line(a, b));
    const CONTOUR* c = prepare(k.expected);
    if (!k.expected) continue;
    // The hole case is compared with a second preparation of the same chain, which must repeat the
    // first; the hole's shape is checked by its sides below.
    EXPECT_NEAR(cnt_area(c), k.hole ? cnt_area(prepare(1)) : 8, 1e-6);
    // The rectangle's contour: four sides, each a whole side of it (no
    // diagonal, none without length), long and short in turn.
    const std::int32_t from = k.hole ? c->starts[1] : 0;
    // Four sides take five points, as the contour repeats its first corner at the end.
    ASSERT_EQ(c->point_count - from, 5);
    const std::vector<D_POINT> p = placed(c);
    std::vector<int> sides;  // 1 long, 2 short, 0 anything else
    for (std::int32_t i = from; i + 1 < c->point_count; ++i) {
      const double dx = std::fabs(p[i + 1].x - p[i].x), dy = std::fabs(p[i + 1].y - p[i].y);
      // A side from (0, 0) to (4, 0) gives 1 and one from (4, 0) to (4, 2) gives 2. A diagonal
      // with dx = 4 and dy = 2, or a side without length, gives 0 and fails the pattern.
      sides.push_back(std::fabs(dx - 4) < 1e-9 && dy < 1e-9 ? 1 : dx < 1e-9 && std::fabs(dy - 2) < 1e-9 ? 2 : 0);
    }
    EXPECT_TRUE(sides == (std::vector<int>{1, 2, 1, 2}) || sides == (std::vector<int>{2, 1, 2, 1}));
  }
}

TEST_F(CurveChainTest, EveryCurveOfTheChainLiesInItsPlane) {
  struct Case {
    const char* name;
    int expected;
  };
  const Case cases[] = {{"hole circle off the disc's plane", 0},
                        {"line, then an arc standing in the plane y = 0", 1},
                        {"line, then an arc standing square to it", 0}};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(cases[n].name);
    lst_init(&section_);
    if (n == 0) {
      circle({0, 0, 0}, 20);
      // Parallel to the disc and within its outline seen from above, but 5 higher: being parallel
      // is not enough.
      circle({0, 0, 5}, 5);
    } else {
      keep(line({0, 0, 0}, {4, 0, 0}));
      if (n == 1)
        arc3({4, 0, 0}, {6, 0, 2}, {4, 0, 4});
      else
        arc3({4, 0, 0}, {4, 2, 2}, {4, 0, 4});
    }
    lines().clear();
    const CONTOUR* c = prepare(cases[n].expected);
    if (!cases[n].expected) {
      EXPECT_TRUE(!lines().empty() && lines().back().find(txt_load(12552)) != std::string::npos);
      continue;
    }
    // The arc keeps its shape: a line along x, then points on the circle
    // round (4, 0, 2) in y = 0.
    in_plane(c, {0, 1, 0}, 0);
    const std::vector<D_POINT> p = placed(c);
    // Start, joint and end would be three points; a fourth shows that the arc was not replaced by
    // its chord.
    ASSERT_GE(p.size(), 4u);
    EXPECT_TRUE(geo_test::near(p[0], {0, 0, 0}));
    // The line's start is left out, being no point of the circle. The joint (4, 0, 0) is already
    // at the radius 2 from (4, 0, 2).
    for (std::size_t i = 1; i < p.size(); ++i) {
      const D_POINT d{p[i].x - 4, p[i].y, p[i].z - 2};
      EXPECT_NEAR(std::sqrt(vec3_dot(&d, &d)), 2, 1e-9) << i;
    }
    EXPECT_TRUE(geo_test::near(p.back(), {4, 0, 4}));
  }
}

TEST_F(OutlineTest, AReversedPolyLineIsCollectedFromItsEnd) {
  // Open: (0, 0) -> (4, 0) -> (4, 2), taken from (4, 2).
  CNT_BUILDER open;
  // This builder is not closed before its contour is taken, so the PolyLine stays open and has two
  // distinct ends.
  cntb_init(&open, 0, nullptr, 0);
  const D_POINT corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}};
  for (int i = 0; i < 2; ++i) {
    CNT_PRIM l{};
    l.kind = CNTP_LINE;
    l.g.line = {corners[i], corners[i + 1]};
    ASSERT_EQ(cntb_add_primitive(&open, &l, 1e-7, 0), 1);
  }
  ENT_HEADER* poly = obj_alloc(OT_POLYLINE);
  lst_append_in_slot(0, &scene_state.scene_objects, poly);
  ASSERT_NE(cntb_take(&open, ent_data_as<CONTOUR>(poly), 1), nullptr);
  curve_toggle_reversed(poly);
  // The end query must respect the reversed mark too: the start it reports is the last stored
  // corner, (4, 2).
  D_POINT start{};
  geo_curve_end_point(poly, &start, 0);

  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  ASSERT_EQ(obj_outline_collect(&b, poly, nullptr), 1);
  CONTOUR c{};
  ASSERT_NE(cntb_take(&b, &c, 1), nullptr);
  const std::vector<D_POINT> v = vertices(c);
  EXPECT_EQ(v.size(), 3u);
  // Expected are (4, 2), (4, 0), (0, 0). The bound of 3 keeps 2 - i within the corners even if the
  // size check above has failed.
  for (std::size_t i = 0; i < v.size() && i < 3; ++i) EXPECT_TRUE(geo_test::near(v[i], corners[2 - i])) << i;
  EXPECT_TRUE(geo_test::near(start, corners[2]));
  cnt_free_points(&c);
}

}  // namespace

namespace {

TEST_F(OutlineTest, APlacedPolyLineIsCollectedWhereItStands) {
  // Corners (1, 1)..(3, 2) in its own frame, the frame 30 along x.
  ENT_HEADER* poly = polyline({{1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {1, 2, 0}}, 0, shifted(30, 0, 0));
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  ASSERT_EQ(obj_outline_collect(&b, poly, nullptr), 1);
  CONTOUR c{};
  ASSERT_NE(cntb_take(&b, &c, 1), nullptr);
  const std::vector<D_POINT> v = vertices(c);
  ASSERT_FALSE(v.empty());
  // The placed corners lie at x = 31 and 33. The window shuts out both the unplaced values 1 and 3
  // and a placement applied twice, 61 and 63.
  for (const D_POINT& p : v) EXPECT_TRUE(p.x > 30.5 && p.x < 33.5) << p.x;
  cnt_free_points(&c);
}

}  // namespace
