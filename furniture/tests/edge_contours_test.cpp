// Allowance and edge band contours: offsets element by element with their
// refusals, open ends shortened and lengthened, corner kinds, and edge bodies
// that meet at their corners without gap or overlap.
#include "furniture/drawing/edge_contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/curves/seg2d.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_mass_props.h"
#include "geom/model/o_record.h"
#include "geom/surface/outline_steps.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_build.h"
#include "scene/panel/pnl_codes.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

// The fixture holds one 16 thick panel and measures what edge treatments do to it. base() fills
// the panel and builds outline_ from it, code_at() picks a side by the corner it starts from, and
// assign() hangs a treatment from edge() or allowance() on that side. The tests then run an offset
// or a body builder and compare boxes, volumes and counts with worked-out sizes. base() has to
// come before code_at(), which reads outline_.
class EdgeContoursTest : public furn_test::ElemTest {
 protected:
  void SetUp() override {
    ElemTest::SetUp();
    // A fatal failure in the base setup returns from that function only, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    pnl_work_init(&w_);
    w_.thickness = 16;
    // The flag is global and makes the inward pass skip its bodies, so a value left by another
    // test would change the counts here.
    edge_bodies_reentry = 0;
  }
  void TearDown() override {
    obj_destroy_list(&bodies_);
    pnl_work_release(&w_);
    cnt_free_points(&outline_);
    edge_bodies_reentry = 0;
    ElemTest::TearDown();
  }

  // The panel's base outline from the points (a closed polygon), built with
  // its side codes into outline_.
  void base(std::initializer_list<D_POINT> points) {
    // The checks are fatal only inside this helper: after a failure it returns and the calling
    // test goes on.
    CONTOUR c{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon(points);
    ASSERT_NE(o.take(&c), nullptr);
    item_ = pnl_base_set_from_params(&w_, 1, 0, &c);
    // The input contour is released before the outline is built, so the outline comes from the
    // panel's own item and not from these points.
    cnt_free_points(&c);
    ASSERT_GT(item_, 0);
    // Freeing and zeroing the old outline lets a test call base() again, as the tests that loop
    // over whole panels do.
    cnt_free_points(&outline_);
    outline_ = CONTOUR{};
    ASSERT_EQ(pnl_outline_build_simple(&w_, &outline_), 1);
  }
  // The code of the outline element starting at (x, y).
  std::uint32_t code_at(double x, double y) const {
    // Finds the element by its start point, within 1e-6. In a rectangle given from (0, 0) along x,
    // (0, 0) is the bottom, (100, 0) the right, (100, 60) the top and (0, 60) the left. A miss
    // fails the test without stopping it and returns 0.
    for (const EDGE_ELEMENT& e : edge_elements_of(&outline_, 0)) {
      D_POINT s{}, t{};
      seg2d_end_points(&e.prim, &s, &t);
      if (std::fabs(s.x - x) < 1e-6 && std::fabs(s.y - y) < 1e-6) return e.code;
    }
    ADD_FAILURE() << "no element at " << x << ", " << y;
    return 0;
  }
  // Splits the code into the item and the side it packs, the pair an assignment is stored under.
  // Tests that want the whole item pass item_ and -1 instead of going through here.
  void assign(std::uint32_t code, std::int32_t treatment) {
    ASSERT_GT(pnl_assign_add_by_treatment(&w_, code_low3(static_cast<std::int32_t>(code)),
                                          code_high(static_cast<std::int32_t>(code)), treatment),
              0);
  }
  // A band (kind 2) or butt (kind 1) standing out by `out`, its section as
  // high as the panel, its record's flag word `flags`.
  static std::int32_t edge(const char* name, std::int32_t kind, double out, std::int32_t flags) {
    // The section is height first, then how far it stands out; the height equals the thickness set
    // in SetUp().
    const double wh[2] = {16, out};
    // The record is laid out by hand: a double at byte 0, a double at byte 8 and the 32-bit flags
    // at byte 16. The rest stays zero.
    std::uint8_t record[EDGE_BODY_RECORD_BYTES] = {};
    const double factor = 0.5, offset = 0;
    std::memcpy(record, &factor, 8);
    std::memcpy(record + 8, &offset, 8);
    std::memcpy(record + 16, &flags, 4);
    return pnl_treatment_define_params(name, kind, 1000, sizeof wh, wh, sizeof record, record);
  }
  // An allowance has no section: its record is the one double, positive to grow the outline and
  // negative to shrink it.
  static std::int32_t allowance(const char* name, double value) {
    return pnl_treatment_define_params(name, EDGE_PROP_ALLOWANCE, 0, 0, nullptr, 8, &value);
  }
  static void box(const CONTOUR* c, D_POINT* lo, D_POINT* hi) { g2_bbox(c->points, c->point_count, lo, hi, 1); }
  // Asks for the volume alone. If the call fails the test is marked failed and the result is
  // whatever was left in the zeroed array.
  static double volume(ENT_HEADER* e) {
    int request[MP_COUNT] = {};
    request[MP_VOLUME] = 1;
    double out[MP_COUNT] = {};
    EXPECT_EQ(mass_props_object(e, 1, 1, request, out), 1);
    return out[MP_VOLUME];
  }
  // The message lines shown while the call runs.
  template <class F>
  static std::vector<std::string> shown(F call) {
    // The list is static because the hook below is a lambda without captures, which can still
    // reach a static. It is cleared at each call and returned as a copy.
    static std::vector<std::string> lines;
    lines.clear();
    // Messages are unmuted for the call only, and the former setting is put back after it.
    const std::int32_t mute = msg_state.msg_mute;
    msg_state.msg_mute = 0;
    msg_seams.msg_window_add_line = [](const char* text, int) { lines.emplace_back(text); };
    call();
    msg_seams.msg_window_add_line = nullptr;
    msg_state.msg_mute = mute;
    return lines;
  }

  PNL_WORK w_{};
  // Owns its points: base() and TearDown() free them, and tests that offset a contour for several
  // cases work on copies.
  CONTOUR outline_{};
  // The item made by the last base() call; above 0 when that worked.
  std::int32_t item_ = 0;
  ENT_LIST bodies_{};
};

// Pass 1 moves a side only for a band flagged inward, pass 2 only for one without the flag. With a
// band of 2 on the bottom, the low y goes to 2 in the first case and to -2 in the third, and stays
// 0 in the crossed cases.
TEST_F(EdgeContoursTest, BandOffsetsMoveOnlyTheirOwnSideAndKeepCodes) {
  base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
  const std::uint32_t bottom = code_at(0, 0), right = code_at(100, 0);
  struct Case {
    const char* what;
    std::int32_t flags;  // of the band on the bottom side
    int kind;            // 1 inward bands, 2 outward ones
    D_POINT lo, hi;
  } const cases[] = {
      {"inward band, inward pass", EDGE_FLAG_INWARD, 1, {0, 2, 0}, {100, 60, 0}},
      {"inward band, outward pass", EDGE_FLAG_INWARD, 2, {0, 0, 0}, {100, 60, 0}},
      {"outward band, outward pass", 0, 2, {0, -2, 0}, {100, 60, 0}},
      {"outward band, inward pass", 0, 1, {0, 0, 0}, {100, 60, 0}},
  };
  edge_bodies_reentry = 1;  // the offsets only
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes off the band of the round before, so that one band at a time acts on the bottom. The
    // first round has nothing to remove, hence a result of 0 is accepted too.
    ASSERT_EQ(pnl_assign_remove_matching(&w_, code_low3(static_cast<std::int32_t>(bottom)),
                                         code_high(static_cast<std::int32_t>(bottom)), EDGE_PROP_BAND) >= 0,
              true);
    assign(bottom, edge(("band" + std::to_string(n++)).c_str(), EDGE_PROP_BAND, 2, c.flags));
    CONTOUR c2{};
    // The offset changes the contour it is given, so each case gets a copy and outline_ stays the
    // plain 100 by 60 rectangle.
    ASSERT_EQ(cnt_copy(&outline_, &c2), 1);
    EXPECT_EQ(OffsetByEdgeBand(&c2, &w_, c.kind), 1);
    D_POINT lo{}, hi{};
    box(&c2, &lo, &hi);
    EXPECT_NEAR(lo.x, c.lo.x, 1e-6);
    EXPECT_NEAR(lo.y, c.lo.y, 1e-6);
    EXPECT_NEAR(hi.x, c.hi.x, 1e-6);
    EXPECT_NEAR(hi.y, c.hi.y, 1e-6);
    // The pieces keep their element's code: the bottom's is still there and the right one's too.
    bool has_bottom = false, has_right = false;
    // Later steps find a side's treatment by its code, so an offset that dropped the codes would
    // pass the box check and still be wrong.
    for (const EDGE_ELEMENT& e : edge_elements_of(&c2, 0)) {
      has_bottom = has_bottom || e.code == bottom;
      has_right = has_right || e.code == right;
    }
    EXPECT_TRUE(has_bottom && has_right);
    cnt_free_points(&c2);
  }
}

// Offsetting inward also attaches the body of the band that fills the strip taken off, unless the
// reentry flag is set. The offset itself succeeds either way.
TEST_F(EdgeContoursTest, TheInwardPassBuildsTheBandBodiesUnlessReentered) {
  base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
  assign(code_at(0, 0), edge("in", EDGE_PROP_BAND, 2, EDGE_FLAG_INWARD));
  // An object attached before stays, after the bodies.
  ENT_HEADER* other = obj_alloc(OT_LINE);
  ASSERT_NE(other, nullptr);
  lst_append_in_slot(0, &w_.attached, other);
  // The order matters: the round with the flag set adds nothing, so the list holds one object, and
  // the next round adds one body to make two. The other way round the body would already be there.
  for (int reentry : {1, 0}) {
    SCOPED_TRACE(reentry);
    edge_bodies_reentry = reentry;
    CONTOUR c{};
    ASSERT_EQ(cnt_copy(&outline_, &c), 1);
    EXPECT_EQ(OffsetByEdgeBand(&c, &w_, 1), 1);
    cnt_free_points(&c);
    ASSERT_EQ(w_.attached.count, reentry ? 1 : 2);
    // The count alone would not show where the body went in; the older object has to remain last.
    EXPECT_EQ(w_.attached.last, other);
  }
  // The body stands on the taken-in side: 100 long, 2 out of the new edge, as high as the panel.
  ENT_HEADER* body = w_.attached.first;
  EXPECT_EQ(body->type, OT_BREP);
  EXPECT_NEAR(volume(body), 100 * 2 * 16, 1e-3);
  D_POINT lo{}, hi{};
  ASSERT_EQ(obj_extents(body, &lo, &hi), 1);
  EXPECT_NEAR(lo.y, 0, 1e-6);
  EXPECT_NEAR(hi.y, 2, 1e-6);
  // Frees the body and the line attached by hand together, since both are in the list by now.
  obj_destroy_list(&w_.attached);
}

// The distance callbacks give the signed move of a side: negative into the panel, positive out of
// it. The inward band of 2 answers -2 to the inward callback and 0 to the outward one; the outward
// band of 3 answers 0 and 3.
TEST_F(EdgeContoursTest, DistanceCallbacksFollowTheFlagAndTheKind) {
  base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
  const std::uint32_t bottom = code_at(0, 0), right = code_at(100, 0), top = code_at(100, 60);
  assign(bottom, edge("in", EDGE_PROP_BAND, 2, EDGE_FLAG_INWARD));
  assign(right, edge("out", EDGE_PROP_BAND, 3, 0));
  // A band record assigned under the allowance kind does not count.
  assign(top, allowance("allow", 1.5));
  EXPECT_DOUBLE_EQ(EdgeOffsetInward(&w_, bottom), -2);
  EXPECT_DOUBLE_EQ(EdgeOffsetOutward(&w_, bottom), 0);
  EXPECT_DOUBLE_EQ(EdgeOffsetInward(&w_, right), 0);
  EXPECT_DOUBLE_EQ(EdgeOffsetOutward(&w_, right), 3);
  EXPECT_DOUBLE_EQ(AllowanceOffset(&w_, top), 1.5);
  EXPECT_DOUBLE_EQ(AllowanceOffset(&w_, bottom), 0);
  EXPECT_DOUBLE_EQ(EdgeOffsetOutward(&w_, top), 0);
  // Without a panel the callback answers 0, which means no move.
  EXPECT_DOUBLE_EQ(AllowanceOffset(nullptr, top), 0);
}

// Covers both outcomes of an allowance: a refusal that leaves the outline as it was, and a growth
// on every side.
TEST_F(EdgeContoursTest, AllowanceGrowsTheOutlineOrIsRefusedWhenItFallsApart) {
  // Two squares joined by a neck 2 wide: taking 1.5 off every side cuts the neck.
  base({{0, 0, 0}, {20, 0, 0}, {20, 9, 0}, {40, 9, 0}, {40, 0, 0}, {60, 0, 0}, {60, 20, 0}, {40, 20, 0},
        {40, 11, 0}, {20, 11, 0}, {20, 20, 0}, {0, 20, 0}});
  // The side -1 puts the allowance on the whole item. The neck runs from y 9 to y 11, and 1.5 off
  // both edges would need 3, so the outline would break in two.
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, item_, -1, allowance("shrink", -1.5)), 0);
  CONTOUR before{};
  ASSERT_EQ(cnt_copy(&outline_, &before), 1);
  // The call has to return 0 and show exactly one line, so the user learns why the outline did not
  // change.
  const std::vector<std::string> lines = shown([&] { EXPECT_EQ(OffsetByAllowance(&outline_, &w_), 0); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Эквидистанта для припуска не построена !");
  ASSERT_EQ(outline_.point_count, before.point_count);
  // Compares the points byte by byte: a refused allowance may not leave a half-moved outline
  // behind.
  EXPECT_EQ(std::memcmp(outline_.points, before.points, sizeof(CNT_PT) * static_cast<std::size_t>(before.point_count)),
            0);
  cnt_free_points(&before);

  // Through the body-class slot an allowance of 1 grows the sheet on every side.
  ASSERT_EQ(pnl_assign_remove_matching(&w_, item_, -1, EDGE_PROP_ALLOWANCE) >= 0, true);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, item_, -1, allowance("grow", 1)), 0);
  // The slot is filled only between install and uninstall, so the call through it has to happen in
  // between.
  edge_contours_install();
  ASSERT_NE(body_class_slots.allowance_offset, nullptr);
  EXPECT_EQ(body_class_slots.allowance_offset(&w_, &outline_, nullptr, 1), 0);  // no data left to store
  edge_contours_uninstall();
  D_POINT lo{}, hi{};
  box(&outline_, &lo, &hi);
  // The box of 60 by 20 grows by 1 each way: x from -1 to 61, y from -1 to 21.
  EXPECT_NEAR(lo.x, -1, 1e-6);
  EXPECT_NEAR(lo.y, -1, 1e-6);
  EXPECT_NEAR(hi.x, 61, 1e-6);
  EXPECT_NEAR(hi.y, 21, 1e-6);
}

// Negative lengths shorten an open run and positive ones lengthen it, separately at the start and
// at the end.
TEST_F(EdgeContoursTest, OpenEndsShortenAndLengthen) {
  auto line = [](double x1, double y1, double x2, double y2) {
    EDGE_ELEMENT e;
    seg2d_set_line(&e.prim, x1, y1, x2, y2);
    return e;
  };
  auto arc = [](double x1, double y1, double mx, double my, double x2, double y2) {
    EDGE_ELEMENT e;
    // The helper takes the middle point between the two ends, while the call wants both ends first
    // and the middle point last.
    seg2d_set_arc(&e.prim, x1, y1, x2, y2, mx, my);
    return e;
  };
  struct Case {
    const char* what;
    std::vector<EDGE_ELEMENT> in;
    double start, end;
    int ok;
    std::size_t count;
    D_POINT first, last;  // the run's first and last points after
  } const cases[] = {
      {"-5 on a first line 3 long", {line(0, 0, 3, 0), line(3, 0, 10, 0)}, -5, 0, 1, 1, {5, 0, 0}, {10, 0, 0}},
      {"-5 across a bend", {line(0, 0, 3, 0), line(3, 0, 3, 10)}, -5, 0, 0, 0, {}, {}},
      {"-1 at the end", {line(0, 0, 3, 0), line(3, 0, 10, 0)}, 0, -1, 1, 2, {0, 0, 0}, {9, 0, 0}},
      {"-7 at the end: exactly the last line", {line(0, 0, 3, 0), line(3, 0, 10, 0)}, 0, -7, 1, 1, {0, 0, 0}, {3, 0, 0}},
      {"+4 on both lines", {line(0, 0, 3, 0), line(3, 0, 3, 10)}, 4, 4, 1, 2, {-4, 0, 0}, {3, 14, 0}},
      {"+2 at an arc's end", {arc(0, 0, 5, 5, 10, 0)}, 0, 2, 1, 2, {0, 0, 0}, {10, -2, 0}},
      {"a length within the tolerance", {line(0, 0, 3, 0)}, 1e-9, -1e-9, 1, 1, {0, 0, 0}, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EDGE_ELEMENT> v = c.in;
    ASSERT_EQ(ExtendOpenEnds(&v, c.start, c.end), c.ok);
    // After a refusal only the result is checked; the elements left in the run are not.
    if (!c.ok) continue;
    ASSERT_EQ(v.size(), c.count);
    D_POINT s{}, t{}, u{}, z{};
    seg2d_end_points(&v.front().prim, &s, &t);
    seg2d_end_points(&v.back().prim, &u, &z);
    EXPECT_NEAR(s.x, c.first.x, 1e-9);
    EXPECT_NEAR(s.y, c.first.y, 1e-9);
    EXPECT_NEAR(z.x, c.last.x, 1e-9);
    EXPECT_NEAR(z.y, c.last.y, 1e-9);
  }
  std::vector<EDGE_ELEMENT> empty;
  // A run without elements has no ends to move and is refused.
  EXPECT_EQ(ExtendOpenEnds(&empty, 1, 1), 0);
}

// Checks how the treatments of two neighbouring sides and the angle between them decide the kind
// of their corner.
TEST_F(EdgeContoursTest, CornersByRelationAndAngle) {
  base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
  const std::int32_t s1 = 1, s2 = 2;  // two sides of the base item to hang properties on
  const std::uint32_t c1 = static_cast<std::uint32_t>(pnl_code_make(item_, s1));
  const std::uint32_t c2 = static_cast<std::uint32_t>(pnl_code_make(item_, s2));
  const std::int32_t thin = edge("thin", EDGE_PROP_BAND, 2, 0), thick = edge("thick", EDGE_PROP_BAND, 4, 0);
  // Builds the two lines round the origin; 180 degrees would be straight on. At 90 the second ends
  // at (0, 10), a left turn, at -90 at (0, -10), a right turn, and at 175 it is almost in line
  // with the first.
  auto two = [&](double degrees, std::uint32_t a, std::uint32_t b) {
    // The first along x into the origin, the second leaving it at the angle between them.
    const double r = degrees * std::numbers::pi / 180;
    std::vector<EDGE_ELEMENT> v(2);
    seg2d_set_line(&v[0].prim, -10, 0, 0, 0);
    seg2d_set_line(&v[1].prim, 0, 0, -10 * std::cos(r), 10 * std::sin(r));
    v[0].code = a, v[1].code = b;
    return v;
  };
  // With bands at 90 degrees, kind 4 comes out when the first side stands out farther, kind 3 when
  // the second does, and kind 2 when both carry the same band. The same thin and thick pair
  // turning the other way gives 5 instead of 3. At 175 degrees the same band needs no corner, so
  // take is 0.
  struct Case {
    const char* what;
    std::int32_t first, second;  // treatments on sides 1 and 2 (0 none)
    double degrees;
    std::int32_t k;
    int take;
    std::int32_t kind;
  } const cases[] = {
      {"same band at 175 degrees", thin, thin, 175, 2, 0, 2},
      {"same band at 90 degrees", thin, thin, 90, 2, 1, 2},
      {"same butt at 90 degrees", thin, thin, 90, 1, 0, 2},
      {"only the first", thin, 0, 90, 2, 1, 4},
      {"only the first, kind 1", thin, 0, 90, 1, 1, 1},
      {"only the second", 0, thin, 90, 2, 1, 3},
      {"neither", 0, 0, 90, 2, 0, 0},
      {"thin then thick", thin, thick, 90, 2, 1, 3},
      {"thick then thin", thick, thin, 90, 2, 1, 4},
      {"thin then thick, turning the other way", thin, thick, -90, 2, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears both sides of whatever the last round assigned; otherwise a case with a bare side
    // would still find the older band there.
    pnl_assign_remove_matching(&w_, item_, s1, -1);
    pnl_assign_remove_matching(&w_, item_, s2, -1);
    // Kind 1 looks at butts: the same records under that kind.
    auto as_kind = [&](std::int32_t t) {
      if (!t || c.k == 2) return t;
      return t == thin ? edge("thin butt", EDGE_PROP_BUTT, 2, 0) : edge("thick butt", EDGE_PROP_BUTT, 4, 0);
    };
    if (c.first) assign(c1, as_kind(c.first));
    if (c.second) assign(c2, as_kind(c.second));
    const std::vector<EDGE_CORNER> corners = ClassifyCorners(&w_, two(c.degrees, c1, c2), 0, c.k);
    // Two elements meet in one place, so there is one corner to look at.
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0].take, c.take);
    // When no corner is taken the kind matters only for the same treatment on both sides; for two
    // bare sides it is left open.
    if (c.take || c.kind == 2) {
      EXPECT_EQ(corners[0].kind, c.kind);
    }
    // Only the size of the angle is compared, so the case turning the other way expects the same
    // 90 degrees.
    EXPECT_NEAR(std::fabs(corners[0].angle), std::fabs(c.degrees) * std::numbers::pi / 180, 1e-9);
  }
}

// Volume and box together show that the bodies fit: a gap would lower the summed volume, an
// overlap would raise it.
TEST_F(EdgeContoursTest, BandBodiesMeetAtTheirCornersWithoutGapOrOverlap) {
  // The area is the outer rectangle less the 6000 of the panel. Bands of 2 all round give 104 * 64
  // - 6000 = 656, and 2 and 4 in turn give 108 * 64 - 6000 = 912. For two neighbours the thicker
  // right band also covers the corner, so it is 62 long: 200 + 4 * 62 = 448.
  struct Case {
    const char* what;
    std::int32_t k;
    double bottom, right, top, left;  // how far each band stands out (0 none)
    D_POINT lo, hi;
    double area;  // of the ring the bodies cover
    int bodies;
  } const cases[] = {
      {"one band round: mitred corners", 2, 2, 2, 2, 2, {-2, -2, 0}, {102, 62, 16}, 104 * 64 - 6000, 4},
      {"one butt round: one closed body", 1, 2, 2, 2, 2, {-2, -2, 0}, {102, 62, 16}, 104 * 64 - 6000, 1},
      {"thin and thick in turn", 2, 2, 4, 2, 4, {-4, -2, 0}, {104, 62, 16}, 108 * 64 - 6000, 4},
      {"one side only", 2, 2, 0, 0, 0, {0, -2, 0}, {100, 0, 16}, 200, 1},
      {"two neighbours", 2, 2, 4, 0, 0, {0, -2, 0}, {104, 60, 16}, 200 + 4 * 62, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh panel, so no treatment of the case before is left; the
    // thickness has to be set again after the init.
    pnl_work_release(&w_);
    pnl_work_init(&w_);
    w_.thickness = 16;
    base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
    const std::uint32_t sides[4] = {code_at(0, 0), code_at(100, 0), code_at(100, 60), code_at(0, 60)};
    const double outs[4] = {c.bottom, c.right, c.top, c.left};
    for (int i = 0; i < 4; ++i) {
      if (outs[i] <= 0) continue;
      // The name is made from the kind and the distance, so sides standing out equally far use the
      // same treatment, which is what lets them meet as one band or close into one butt.
      const std::string name = std::to_string(c.k) + "#" + std::to_string(outs[i]);
      assign(sides[i], edge(name.c_str(), c.k, outs[i], 0));
    }
    // The bodies of the last case are destroyed before the list is started anew; starting it first
    // would lose them.
    obj_destroy_list(&bodies_);
    lst_init(&bodies_);
    EXPECT_EQ(BuildEdgeBodies(&w_, &outline_, 0, c.k, 16, nullptr, &bodies_), c.bodies);
    ASSERT_EQ(bodies_.count, c.bodies);
    double sum = 0;
    D_POINT lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (ENT_HEADER* b = bodies_.first; b; b = b->links[0].next) {
      sum += volume(b);
      D_POINT l{}, h{};
      ASSERT_EQ(obj_extents(b, &l, &h), 1);
      lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
      hi = {std::max(hi.x, h.x), std::max(hi.y, h.y), std::max(hi.z, h.z)};
    }
    // The area times the height of 16, so 656 has to give 10496 over all the bodies of the case.
    EXPECT_NEAR(sum, c.area * 16, 1e-3);
    EXPECT_NEAR(lo.x, c.lo.x, 1e-6);
    EXPECT_NEAR(lo.y, c.lo.y, 1e-6);
    EXPECT_NEAR(lo.z, c.lo.z, 1e-6);
    EXPECT_NEAR(hi.x, c.hi.x, 1e-6);
    EXPECT_NEAR(hi.y, c.hi.y, 1e-6);
    EXPECT_NEAR(hi.z, c.hi.z, 1e-6);
  }
}

// Runs the butt through the installed hooks in phase 1 instead of calling the builder, to see that
// the bodies end up attached to the panel.
TEST_F(EdgeContoursTest, ButtBodiesJoinThePanelBuild) {
  base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
  assign(code_at(0, 0), edge("butt", EDGE_PROP_BUTT, 3, 0));
  edge_contours_install();
  pnl_kind_run_phase(1, &w_, &outline_, nullptr);
  edge_contours_uninstall();
  ASSERT_EQ(w_.attached.count, 1);
  ENT_HEADER* b = w_.attached.first;
  EXPECT_EQ(b->type, OT_BREP);
  EXPECT_NEAR(volume(b), 100 * 3 * 16, 1e-3);
  EXPECT_EQ(edge_bodies_reentry, 0);  // handed on and cleared again
  // The hand-on record went to the kind's assignment data.
  const std::int32_t data = pnl_assign_at(&w_, 0)->data;
  ASSERT_GT(data, 0);
  ASSERT_EQ(edbuf_load_item(data), 1);
  // Three 32-bit numbers, of which the first two are checked below.
  ASSERT_EQ(edbuf_length(), 12);
  std::int32_t record[3] = {};
  std::memcpy(record, edbuf_bytes(), 12);
  EXPECT_EQ(record[0], 1);
  EXPECT_EQ(record[1], EDGE_PROP_BUTT);
  // The buffer is shared, so the loaded record is dropped before anything else uses it.
  edbuf_clear();
  obj_destroy_list(&w_.attached);
}

// A cut is applied to the panel contour under kind 1 and to items flagged for cutting, and only
// where one piece remains.
TEST_F(EdgeContoursTest, ItemCutsReplaceOnlyWhatTheyCutIntoOnePiece) {
  auto rect = [](double x0, double y0, double x1, double y1) {
    CONTOUR c{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    EXPECT_NE(o.take(&c), nullptr);
    return c;
  };
  CONTOUR panel = rect(0, 0, 100, 60);
  std::vector<EDGE_ITEM> items(2);
  // Two equal squares that differ only in the flag, so a difference in area afterwards can come
  // from nothing else.
  items[0].outline = rect(0, 0, 10, 10), items[0].flags = EDGE_FLAG_CUT_ITEM;
  items[1].outline = rect(0, 0, 10, 10), items[1].flags = 0;
  std::vector<CONTOUR> cuts = {rect(-5, -5, 5, 5)};
  // The cut overlaps the corner by 5 by 5. The panel and the flagged item each lose 25, which
  // makes the count 2, and the item without the flag keeps its 100.
  EXPECT_EQ(ApplyItemCuts(&panel, &items, cuts, 1), 2);
  EXPECT_NEAR(cnt_area(&panel), 6000 - 25, 1e-6);
  EXPECT_NEAR(cnt_area(&items[0].outline), 75, 1e-6);
  EXPECT_NEAR(cnt_area(&items[1].outline), 100, 1e-6);
  // Kind 2 leaves the contour; a cut through the middle (two pieces) keeps the item.
  std::vector<CONTOUR> across = {rect(4, -1, 6, 11)};
  // The flagged item is now an L without its lower left 5 by 5. The strip from x 4 to x 6 runs
  // through its full height and would part it, so its area stays 75 and nothing is counted.
  EXPECT_EQ(ApplyItemCuts(&panel, &items, across, 2), 0);
  EXPECT_NEAR(cnt_area(&items[0].outline), 75, 1e-6);
  cnt_free_points(&panel);
  for (EDGE_ITEM& i : items) cnt_free_points(&i.outline);
  for (CONTOUR& c : cuts) cnt_free_points(&c);
  for (CONTOUR& c : across) cnt_free_points(&c);
}

// Gathering merges neighbouring lines that touch and keep the same direction; bends, gaps, arcs
// and lines turning back are left alone.
TEST_F(EdgeContoursTest, GatheringJoinsOnlyLinesRunningStraightOn) {
  auto line = [](double x1, double y1, double x2, double y2) {
    EDGE_ELEMENT e;
    seg2d_set_line(&e.prim, x1, y1, x2, y2);
    return e;
  };
  auto arc = [](double x1, double y1, double mx, double my, double x2, double y2) {
    EDGE_ELEMENT e;
    seg2d_set_arc(&e.prim, x1, y1, x2, y2, mx, my);
    return e;
  };
  // A square whose bottom is split at x 5, starting in the middle of it.
  const std::vector<EDGE_ELEMENT> square = {line(5, 0, 10, 0), line(10, 0, 10, 10), line(10, 10, 0, 10),
                                            line(0, 10, 0, 0), line(0, 0, 5, 0)};
  // In the closed square the last element (0, 0) to (5, 0) runs on into the first one, (5, 0) to
  // (10, 0). They become one side at the end of the list, so the run now starts and ends at (10,
  // 0). Taken as open, the same five elements stay five.
  struct Case {
    const char* what;
    std::vector<EDGE_ELEMENT> in;
    int closed;
    std::size_t count;
    D_POINT first, last;  // the first element's start, the last one's end
  } const cases[] = {
      {"two pieces straight on", {line(0, 0, 4, 0), line(4, 0, 10, 0)}, 0, 1, {0, 0, 0}, {10, 0, 0}},
      {"three pieces, one code each", {line(0, 0, 1, 1), line(1, 1, 2, 2), line(2, 2, 5, 5)}, 0, 1, {}, {5, 5, 0}},
      {"a bend stays", {line(0, 0, 4, 0), line(4, 0, 4, 10)}, 0, 2, {0, 0, 0}, {4, 10, 0}},
      {"turning back stays", {line(0, 0, 10, 0), line(10, 0, 5, 0)}, 0, 2, {0, 0, 0}, {5, 0, 0}},
      {"a gap stays", {line(0, 0, 4, 0), line(4.5, 0, 10, 0)}, 0, 2, {0, 0, 0}, {10, 0, 0}},
      {"an arc between", {line(-5, 0, 0, 0), arc(0, 0, 5, 5, 10, 0), line(10, 0, 15, 0)}, 0, 3, {-5, 0, 0}, {15, 0, 0}},
      {"closed: the split side joined across the start", square, 1, 4, {10, 0, 0}, {10, 0, 0}},
      {"open: the ends stay apart", square, 0, 5, {5, 0, 0}, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<EDGE_ELEMENT> v = c.in;
    // Every piece gets its own code, 100 and up, so the result shows which one a merged line kept.
    for (std::size_t i = 0; i < v.size(); ++i) v[i].code = static_cast<std::uint32_t>(100 + i);
    edge_elements_gather(&v, c.closed);
    ASSERT_EQ(v.size(), c.count);
    D_POINT s{}, t{}, u{}, z{};
    seg2d_end_points(&v.front().prim, &s, &t);
    seg2d_end_points(&v.back().prim, &u, &z);
    EXPECT_NEAR(s.x, c.first.x, 1e-9);
    EXPECT_NEAR(s.y, c.first.y, 1e-9);
    EXPECT_NEAR(z.x, c.last.x, 1e-9);
    EXPECT_NEAR(z.y, c.last.y, 1e-9);
    // A merged line keeps the code of its first piece: 100, 101 and 102 become 100.
    if (c.count == 1) {
      EXPECT_EQ(v.front().code, 100u);
    }
  }
  std::vector<EDGE_ELEMENT> none;
  edge_elements_gather(&none, 1);
  EXPECT_TRUE(none.empty());
}

// Gathering must not change the shape of a butt, only the pieces it is built from, so both rounds
// expect the same volume and box.
TEST_F(EdgeContoursTest, AGatheredButtRoundASplitSideIsTheSameBody) {
  // The bottom has a point in its middle: two pieces of one side.
  base({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
  // The outline builder has to leave the middle point in; with four elements there would be
  // nothing to gather.
  ASSERT_EQ(edge_elements_of(&outline_, 0).size(), 5u);
  // Assigned to the whole item, so both halves of the bottom carry the same butt as the other
  // sides.
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, item_, -1, edge("butt", EDGE_PROP_BUTT, 2, 0)), 0);
  for (int gather : {0, 1}) {
    SCOPED_TRACE(gather);
    obj_destroy_list(&bodies_);
    lst_init(&bodies_);
    ASSERT_EQ(BuildEdgeBodies(&w_, &outline_, 0, EDGE_PROP_BUTT, 16, nullptr, &bodies_, gather), 1);
    EXPECT_NEAR(volume(bodies_.first), (104 * 64 - 6000) * 16, 1e-3);
    D_POINT lo{}, hi{};
    ASSERT_EQ(obj_extents(bodies_.first, &lo, &hi), 1);
    EXPECT_NEAR(lo.x, -2, 1e-6);
    EXPECT_NEAR(lo.y, -2, 1e-6);
    EXPECT_NEAR(hi.x, 102, 1e-6);
    EXPECT_NEAR(hi.y, 62, 1e-6);
  }
}

// An item that crosses or touches the panel outline gets band bodies round its own rectangle,
// besides those along the outline. One lying clear of the outline, inside or outside, gets none.
TEST_F(EdgeContoursTest, ItemsMeetingTheOutlineGetBodiesAlongTheirOwnOutline) {
  // A band of 2 round the 40 by 20 item covers 44 * 24 - 800 = 256, made of four bodies. The item
  // copy is expected only where bodies are made, so the copy flag on an item lying apart adds
  // nothing.
  struct Case {
    const char* what;
    double x, y;  // where the item's 40 x 20 rectangle is placed
    std::int32_t flags;
    int from_top;
    std::int32_t bodies;  // beyond those of the panel outline
    double area;          // of the ring they cover
    std::int32_t record_flags = 0;  // of the item's band
    bool copied = false;            // the item's outline follows its bodies
  } const cases[] = {
      {"crossing the right side", 80, 20, 0, 0, 4, 44 * 24 - 800},
      {"touching the top from inside", 30, 40, 0, 0, 4, 44 * 24 - 800},
      {"placed from the other face", 80, 20, 0, 1, 4, 44 * 24 - 800},
      {"inside, apart", 30, 20, 0, 0, 0, 0},
      {"outside, apart", 200, 0, 0, 0, 0, 0},
      {"a cut: in the outline already", 80, 20, PNL_CUT, 0, 0, 0},
      {"a band that copies its item", 80, 20, 0, 0, 4, 44 * 24 - 800, EDGE_FLAG_COPY_ITEM, true},
      {"copying, but the item apart", 30, 20, 0, 0, 0, 0, EDGE_FLAG_COPY_ITEM, false},
      {"copying from the other face", 80, 20, 0, 1, 4, 44 * 24 - 800, EDGE_FLAG_COPY_ITEM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pnl_work_release(&w_);
    pnl_work_init(&w_);
    w_.thickness = 16;
    base({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}});
    CONTOUR r{};
    OutlineSteps o(geo_tolerance, 0, 0);
    o.polygon({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}});
    ASSERT_NE(o.take(&r), nullptr);
    PNL_PLACE p{};
    p.mode = 9;
    // The first two values place the item on the panel; the fourth says from which face.
    p.a[0] = c.x, p.a[1] = c.y, p.a[3] = c.from_top ? 1 : 0;
    p.normal = {0, 0, 1};
    p.flags = c.flags;
    const std::int32_t item = pnl_op_add_from_params(&w_, 1, 0, &r, &p);
    cnt_free_points(&r);
    ASSERT_GT(item, 0);
    ASSERT_GT(pnl_assign_add_by_treatment(&w_, item, -1, edge(c.record_flags ? "item band copied" : "item band", EDGE_PROP_BAND, 2, c.record_flags)), 0);
    cnt_free_points(&outline_);
    outline_ = CONTOUR{};
    ASSERT_EQ(pnl_outline_build_simple(&w_, &outline_), 1);
    ENT_LIST own{};
    lst_init(&own);
    // Built only to count the bodies along the panel outline, so the case can name just the extra
    // ones; the list is thrown away.
    const std::int32_t along_outline = BuildEdgeBodies(&w_, &outline_, 0, EDGE_PROP_BAND, 16, nullptr, &own);
    obj_destroy_list(&own);
    obj_destroy_list(&bodies_);
    lst_init(&bodies_);
    // The builder below leaves the flag at 1 once it has made something, so the round before has
    // to be undone first.
    edge_bodies_reentry = 0;
    const std::int32_t made = BuildEdgeBodiesAll(&w_, &outline_, EDGE_PROP_BAND, nullptr, &bodies_);
    edbuf_clear();
    EXPECT_EQ(made, along_outline + c.bodies);
    // The copied outline is in the list but not in the returned count.
    ASSERT_EQ(bodies_.count, made + (c.copied ? 1 : 0));
    EXPECT_EQ(edge_bodies_reentry, made > 0 ? 1 : 0);
    if (c.copied) {
      // The item's own outline, last, where the item lies on the panel.
      ENT_HEADER* copy = bodies_.last;
      ASSERT_EQ(copy->type, OT_POLYLINE);
      D_POINT l{}, h{};
      ASSERT_EQ(obj_extents(copy, &l, &h), 1);
      EXPECT_NEAR(l.x, c.x, 1e-6);
      EXPECT_NEAR(h.x, c.x + 40, 1e-6);
      EXPECT_NEAR(l.y, c.y, 1e-6);
      EXPECT_NEAR(h.y, c.y + 20, 1e-6);
    }
    // Without bodies of its own the item has nothing more to measure.
    if (!c.bodies) continue;
    // The item's bodies come after the outline's, round the item's rectangle.
    ENT_HEADER* b = bodies_.first;
    // Steps over the bodies along the outline; the item's own start right after them.
    for (std::int32_t i = 0; i < along_outline; ++i) b = b->links[0].next;
    double sum = 0;
    D_POINT lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    for (std::int32_t i = 0; i < c.bodies; ++i, b = b->links[0].next) {
      sum += volume(b);
      D_POINT l{}, h{};
      ASSERT_EQ(obj_extents(b, &l, &h), 1);
      // Only x and y are compared here, so z is held at 0.
      lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), 0};
      hi = {std::max(hi.x, h.x), std::max(hi.y, h.y), 0};
    }
    EXPECT_NEAR(sum, c.area * 16, 1e-3);
    // The band stands out 2 on every side: an item placed at x 80 has to reach from 78 to 122.
    EXPECT_NEAR(lo.x, c.x - 2, 1e-6);
    EXPECT_NEAR(hi.x, c.x + 42, 1e-6);
    EXPECT_NEAR(lo.y, c.y - 2, 1e-6);  // from either face the item covers the same place
    EXPECT_NEAR(hi.y, c.y + 22, 1e-6);
  }
}

}  // namespace
