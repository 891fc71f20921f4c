// Panels meeting at a corner: the joint codes, the ends shaped by the plain
// and the euro variant, and the euro joint's refusals (demo catalogue texts).
#include "furniture/panels/corner_joints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/tests/capture.h"
#include "core/text/resfield.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/options/option_records.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/curves/contour.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"

namespace {

constexpr double kPi = std::numbers::pi;

ElemDesc worktop(double length, double width) {
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.panel.sizes[0] = length;
  d.panel.sizes[1] = width;
  return d;
}

MAT4 placed(double x, double y, double angle) {
  MAT4 m;
  mat4_identity(&m);
  const double c = std::cos(angle), s = std::sin(angle);
  m.m[0] = c, m.m[1] = -s, m.m[4] = s, m.m[5] = c;
  m.m[3] = x, m.m[7] = y;
  return m;
}

void expect_cut(const ElemDesc& d, int corner, int type, double dx = 0, double dy = 0) {
  const ElemCornerCut& c = d.panel.corners[corner].cut;
  EXPECT_EQ(c.type, type) << "corner " << corner;
  if (type) {
    EXPECT_NEAR(c.v[0], dx, 1e-9) << "corner " << corner;
    EXPECT_NEAR(c.v[1], dy, 1e-9) << "corner " << corner;
  }
}

TEST(CornerJoints, JointCodeDigits) {
  struct Case {
    int value, digit, at_start, after;
  } const cases[] = {
      {21, 2, 1, 22},  // 21: digit 1 at the start, 2 at the end
      {21, 0, 0, 1},
      {12, 1, 1, 11},
      {12, 0, 0, 2},
      {0, 2, 0, 20},
      {7, 1, 0, 17},
  };
  for (const Case& c : cases) {
    euro_cut_slots[1] = c.value;
    EuroCutSetDigit(1, c.digit, c.at_start);
    EXPECT_EQ(euro_cut_slots[1], c.after) << c.value;
  }
}

TEST(CornerJoints, ShapedEndsOfASquareCorner) {
  // P along x to 1000, 600 deep; S from P's end along +y: the crossings seen
  // from P, and from S in its own frame.
  const D_POINT from_p[4] = {{1000, 0, 0}, {400, 0, 0}, {1000, 600, 0}, {400, 600, 0}};
  const D_POINT from_s[4] = {{0, 0, 0}, {0, 600, 0}, {600, 0, 0}, {600, 600, 0}};
  ElemDesc p = worktop(1000, 600), s = worktop(1000, 600);
  double shift = 1;
  int at_start = -1;
  // Plain: both ends cut on the diagonal.
  CornerJointEnd(&p, from_p, 1, &shift, &at_start);
  EXPECT_EQ(at_start, 0);
  EXPECT_DOUBLE_EQ(p.panel.sizes[0], 1000);
  expect_cut(p, 1, 0);
  expect_cut(p, 2, 1, 600, 600);
  CornerJointEnd(&s, from_s, 0, &shift, &at_start);
  EXPECT_EQ(at_start, 1);
  EXPECT_DOUBLE_EQ(shift, 0);
  expect_cut(s, 0, 0);
  expect_cut(s, 3, 1, 600, 600);
  // Euro: P runs through, S stops at P's back edge; legs of 0 cut nothing.
  p = worktop(1000, 600), s = worktop(1000, 600);
  EuroJointEnd(&p, from_p, 1, &shift, &at_start);
  EXPECT_EQ(at_start, 0);
  EXPECT_DOUBLE_EQ(p.panel.sizes[0], 1000);
  for (int k = 0; k < 4; ++k) expect_cut(p, k, 0);
  EuroJointEnd(&s, from_s, 0, &shift, &at_start);
  EXPECT_EQ(at_start, 1);
  EXPECT_DOUBLE_EQ(shift, -600);
  for (int k = 0; k < 4; ++k) expect_cut(s, k, 0);
}

TEST(CornerJoints, EuroEndOfASkewCorner) {
  struct Case {
    double m2x, m3x;
    double length;
    int corner;
    double dx, dy;
  } const cases[] = {
      {1300, 1200, 1300, 1, 300, 600},  // the far point ahead: the length reaches it
      {1000, 900, 1000, 2, 0, 600},     // a leg of 0: no corner
      {1000 + 1e-9, 900, 1000 + 1e-9, 1, 1e-9, 600},
  };
  for (const Case& c : cases) {
    const D_POINT m[4] = {{1000, 0, 0}, {900, 0, 0}, {c.m2x, 600, 0}, {c.m3x, 600, 0}};
    ElemDesc p = worktop(1000, 600);
    double shift = 1;
    int at_start = -1;
    EuroJointEnd(&p, m, 1, &shift, &at_start);
    EXPECT_EQ(at_start, 0);
    EXPECT_DOUBLE_EQ(shift, 0);
    EXPECT_NEAR(p.panel.sizes[0], c.length, 1e-12);
    expect_cut(p, c.corner, std::fabs(c.dx) > 1e-6 ? 1 : 0, c.dx, c.dy);
  }
}

class CornerJointsCatalogue : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {
 protected:
  static std::string refusal(int field) {
    return std::string(txt_res_field(29406, 1)) + " " + txt_res_field(29406, field);
  }
};

TEST_F(CornerJointsCatalogue, EuroJointOfASquareCorner) {
  const MAT4 pp = placed(0, 0, 0), sp = placed(1000, 0, kPi / 2);
  ElemDesc p = worktop(1000, 600), s = worktop(1000, 600);
  D_POINT m[4];
  ASSERT_EQ(CornerCrossings(&p, &s, &pp, &sp, m), 1);
  const D_POINT want[4] = {{1000, 0, 0}, {400, 0, 0}, {1000, 600, 0}, {400, 600, 0}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(m[k].x, want[k].x, 1e-9) << k;
    EXPECT_NEAR(m[k].y, want[k].y, 1e-9) << k;
  }
  // Shaped and coded: the joined ends' digits go back to 0.
  test_capture::Capture said;
  euro_cut_slots[0] = 22, euro_cut_slots[1] = 22;
  double ps = 1, ss = 1;
  ASSERT_EQ(EuroJoint(&p, &s, &pp, &sp, &ps, &ss, EURO_JOINT_PLAIN), 1);
  EXPECT_TRUE(test_capture::lines().empty());
  EXPECT_DOUBLE_EQ(ps, 0);
  EXPECT_NEAR(ss, -600, 1e-9);
  EXPECT_DOUBLE_EQ(p.panel.sizes[0], 1000);
  EXPECT_EQ(euro_cut_slots[0], 2);
  EXPECT_EQ(euro_cut_slots[1], 20);

  // The codes travel with the objects.
  ENT_HEADER* first = panel_group();
  ENT_HEADER* second = panel_group();
  ASSERT_EQ(EuroCutStore(0, first), 1);
  elem_attr_set_number(second, "EuroCut", 21);
  EuroCutLoad(first, second);
  EXPECT_EQ(euro_cut_slots[0], 2);
  EXPECT_EQ(euro_cut_slots[1], 21);
  EuroCutLoad(panel_group(), nullptr);
  EXPECT_EQ(euro_cut_slots[0], 0);
  EXPECT_EQ(euro_cut_slots[1], 0);
}

TEST_F(CornerJointsCatalogue, SharpCornerTakesThePlainJoint) {
  // At 30 degrees the front-edge overlap exceeds the short diagonal: both
  // ends are cut along that diagonal (length 621) instead.
  const MAT4 pp = placed(0, 0, 0), sp = placed(1000, 0, kPi / 6);
  ElemDesc p = worktop(1000, 600), s = worktop(1000, 600);
  test_capture::Capture said;
  double ps = 1, ss = 1;
  ASSERT_EQ(EuroJoint(&p, &s, &pp, &sp, &ps, &ss, 0), 1);
  EXPECT_TRUE(test_capture::lines().empty());
  EXPECT_DOUBLE_EQ(p.panel.sizes[0], 1000);
  EXPECT_DOUBLE_EQ(ps, 0);
  const ElemCornerCut& pc = p.panel.corners[2].cut;
  ASSERT_EQ(pc.type, 1);
  const double t = std::hypot(pc.v[0], pc.v[1]);
  EXPECT_NEAR(pc.v[1], 600, 1e-9);
  EXPECT_NEAR(t, 2 * 1200 * std::sin(kPi / 12), 1e-6);  // the rhombus' short diagonal
  int cuts = 0;
  for (const ElemCorner& c : s.panel.corners)
    if (c.cut.type == 1) {
      ++cuts;
      EXPECT_NEAR(std::hypot(c.cut.v[0], c.cut.v[1]), t, 1e-6);
    }
  EXPECT_EQ(cuts, 1);
}

TEST_F(CornerJointsCatalogue, EuroJointRefusals) {
  struct Case {
    double p_width, s_length;
    int field;
  } const cases[] = {
      {100, 1000, 2},  // a diagonal beyond four depths
      {600, 650, 4},   // S left shorter than 100 past P's back edge
  };
  const MAT4 pp = placed(0, 0, 0), sp = placed(1000, 0, kPi / 2);
  for (const Case& c : cases) {
    test_capture::Capture said;
    ElemDesc p = worktop(1000, c.p_width), s = worktop(c.s_length, 600);
    double ps = 0, ss = 0;
    EXPECT_EQ(EuroJoint(&p, &s, &pp, &sp, &ps, &ss, EURO_JOINT_PLAIN), 0);
    ASSERT_EQ(test_capture::lines().size(), 1u);
    const std::string& line = test_capture::lines()[0];
    EXPECT_NE(line.find(refusal(c.field)), std::string::npos) << line;
  }
}

// The joint cut-out of the panel's end at that key, as a contour in the
// panel's frame (empty when there is none, or more than one).
CONTOUR joint_cutout(ElemDesc& d, int key) {
  CONTOUR out{};
  PNL_WORK* w = &d.panel_part.section;
  int found = 0;
  for (std::int32_t i = 0; i < w->ops.count; ++i) {
    const PNL_OP* op = pnl_op_at(w, i);
    if (op->place.mode != 9 || op->place.extra != key) continue;
    ++found;
    const PNL_PAIR pair{op->item, op->reference};
    double corners[8];
    cnt_free_points(&out);
    out = CONTOUR{};
    EXPECT_EQ(pnl_ref_build_outline(&pair, &out, corners), 1);
  }
  if (found != 1) {
    ADD_FAILURE() << found << " cut-outs keyed " << key;
    cnt_free_points(&out);
    return CONTOUR{};
  }
  return out;
}

D_POINT into_frame(const MAT4& place, const D_POINT& world) {
  MAT4 back;
  mat4_invert(&place, &back);
  D_POINT out{};
  mat4_xform_point(&back, &world, &out);
  return {out.x, out.y, 0};
}

TEST_F(CornerJointsCatalogue, EuroJointCutsItsCorner) {
  // Two 600 deep panels at a square corner (and one of 100 degrees), the first running through and
  // the second stopping at its back edge and reaching r1 = 20 into it. The
  // joint line starts at the inner corner along the diagonal, turns with
  // r2 = 10 and runs 20 inside the first panel's back edge. Points are given
  // in the world: which side of the line each lies on, for each panel.
  struct Point {
    D_POINT at;
    bool on_s;  // a point of the second panel's material, else of the first's
    bool cut;
  };
  struct Case {
    const char* name;
    MAT4 sp;
    double s_length;
    int p_start, s_start;
    double s_shift, s_new_length;
    std::vector<Point> points;
  } const cases[] = {
      {"second starts at the first's end",
       placed(1000, 0, kPi / 2),
       1000,
       0,
       1,
       -580,
       420,
       {
           {{402, 595, 0}, true, true},    // beyond the mitre at the inner corner
           {{700, 590, 0}, true, false},   // what fills the recess
           {{995, 585, 0}, true, false},
           {{700, 610, 0}, true, false},
           {{700, 590, 0}, false, true},   // the recess
           {{995, 590, 0}, false, true},
           {{402, 595, 0}, false, false},  // the first panel's side of the mitre
           {{700, 570, 0}, false, false},  // deeper than r1
           {{300, 590, 0}, false, false},  // short of the corner
       }},
      {"second ends at the first's start",
       placed(0, 1600, -kPi / 2),
       1600,
       1,
       0,
       0,
       1021,
       {
           {{597, 590, 0}, true, true},
           {{300, 579.5, 0}, true, true},  // the end's one extra is trimmed
           {{300, 590, 0}, true, false},
           {{300, 700, 0}, true, false},
           {{300, 590, 0}, false, true},
           {{5, 590, 0}, false, true},
           {{597, 590, 0}, false, false},
           {{300, 570, 0}, false, false},
           {{700, 590, 0}, false, false},
       }},
      // Front edges meeting at the inner corner: the same seen from below.
      {"front edges inside",
       placed(400, 600, -kPi / 2),
       2000,
       0,
       1,
       -580,
       1420,
       {
           {{402, 5, 0}, true, true},
           {{700, 10, 0}, true, false},
           {{700, -100, 0}, true, false},
           {{700, 10, 0}, false, true},
           {{995, 10, 0}, false, true},
           {{402, 5, 0}, false, false},
           {{700, 30, 0}, false, false},
           {{300, 10, 0}, false, false},
       }},
      // The recess keeps its depth along the slanting second panel.
      {"second turning by 100 degrees",
       placed(1000, 0, kPi * 5 / 9),
       1000,
       0,
       1,
       std::nan(""),
       std::nan(""),
       {
           {{500, 585, 0}, true, false},
           {{800, 585, 0}, true, false},
           {{500, 581, 0}, false, true},
           {{800, 581, 0}, false, true},
           {{500, 579, 0}, false, false},
           {{800, 579, 0}, false, false},
       }},
  };
  const MAT4 pp = placed(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElemDesc p = worktop(1000, 600), s = worktop(c.s_length, 600);
    test_capture::Capture said;
    euro_cut_slots[0] = euro_cut_slots[1] = 0;
    double ps = 1, ss = 1;
    ASSERT_EQ(EuroJointSized(&p, &s, &pp, &c.sp, &ps, &ss, EURO_JOINT_SHAPED, 20, 10), 1);
    EXPECT_TRUE(test_capture::lines().empty());
    EXPECT_NEAR(ps, 0, 1e-9);
    EXPECT_DOUBLE_EQ(p.panel.sizes[0], 1000);
    if (!std::isnan(c.s_shift)) {
      EXPECT_NEAR(ss, c.s_shift, 1e-9);
      EXPECT_NEAR(s.panel.sizes[0] + ss, c.s_new_length, 1e-9);
    }
    // Units digit the start, tens the end: 2 on the cut-out's panel, 1 on the shaped one.
    EXPECT_EQ(euro_cut_slots[0], c.p_start ? 1 : 10);
    EXPECT_EQ(euro_cut_slots[1], c.s_start ? 2 : 20);
    CONTOUR s_cut = joint_cutout(s, JointCutoutKey(c.s_start));
    CONTOUR p_cut = joint_cutout(p, JointCutoutKey(c.p_start));
    ASSERT_GT(s_cut.point_count, 0);
    ASSERT_GT(p_cut.point_count, 0);
    for (const Point& q : c.points) {
      const D_POINT in = into_frame(q.on_s ? c.sp : pp, q.at);
      EXPECT_EQ(cnt_point_in_region_curved(q.on_s ? &s_cut : &p_cut, &in) > 0, q.cut)
          << (q.on_s ? "second " : "first ") << q.at.x << " " << q.at.y;
    }
    cnt_free_points(&s_cut);
    cnt_free_points(&p_cut);
  }
}

TEST_F(CornerJointsCatalogue, EuroJointWithoutItsCutout) {
  // Shaped and coded as a butt, nothing cut: the plain option, and an arc
  // that would lie outside the panel.
  struct Case {
    const char* name;
    MAT4 sp;
    double s_length;
    int option;
    double r1, r2;
    double s_shift;
  } const cases[] = {
      {"plain option", placed(1000, 0, kPi / 2), 1000, EURO_JOINT_PLAIN, 20, 10, -600},
      {"arc beyond the panel", placed(1000, 0, kPi / 2), 1000, EURO_JOINT_SHAPED, -20, 10, -600},
  };
  const MAT4 pp = placed(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElemDesc p = worktop(1000, 600), s = worktop(c.s_length, 600);
    euro_cut_slots[0] = euro_cut_slots[1] = 0;
    double ps = 1, ss = 1;
    ASSERT_EQ(EuroJointSized(&p, &s, &pp, &c.sp, &ps, &ss, c.option, c.r1, c.r2), 1);
    EXPECT_NEAR(ss, c.s_shift, 1e-9);
    EXPECT_EQ(p.panel_part.section.ops.count, 0);
    EXPECT_EQ(s.panel_part.section.ops.count, 0);
    EXPECT_EQ(euro_cut_slots[0], 0);
    EXPECT_EQ(euro_cut_slots[1], 0);
  }
}

TEST_F(CornerJointsCatalogue, RadiiAndDefaultsFromTheWorkOptions) {
  double r1 = 0, r2 = 0;
  EuroJointRadii(&r1, &r2);  // nothing loaded: the built-in values
  EXPECT_EQ(r1, 20);
  EXPECT_EQ(r2, 10);
  const int kinds[] = {0, 1, 5, 2};
  const int built_in[] = {EURO_JOINT_SHAPED, EURO_JOINT_SHAPED, EURO_JOINT_PLAIN, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(JointDefaultOption(kinds[i]), built_in[i]) << kinds[i];

  OptionRecordsLoad();
  WorkOptions& work = furn_options_session_edit()->work;
  work.Set(2, 12, 35);
  work.Set(2, 13, 5);
  work.Set(2, 1, 0);
  work.Set(2, 10, 1);
  const int chosen[] = {EURO_JOINT_PLAIN, EURO_JOINT_PLAIN, EURO_JOINT_SHAPED, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(JointDefaultOption(kinds[i]), chosen[i]) << kinds[i];
  // The second panel reaches r1 = 35 into the first.
  const MAT4 pp = placed(0, 0, 0), sp = placed(1000, 0, kPi / 2);
  ElemDesc p = worktop(1000, 600), s = worktop(1000, 600);
  double ps = 0, ss = 0;
  const int joined = EuroJoint(&p, &s, &pp, &sp, &ps, &ss, EURO_JOINT_SHAPED);
  OptionRecordsFree();
  ASSERT_EQ(joined, 1);
  EXPECT_NEAR(ss, -565, 1e-9);
  EXPECT_EQ(JointCutoutCount(&s, 1), 1);
}

TEST_F(CornerJointsCatalogue, ClearingAJoinedEndTakesItsCutouts) {
  ElemDesc d = worktop(1000, 600);
  const double wh[2] = {50, 50};
  for (int key : {3, 4, 4, 2}) {
    PNL_PLACE place{};
    place.mode = 9;
    place.a[0] = place.a[1] = 1.0;
    place.normal = {0, 0, 1};
    place.flags = PNL_CUT;
    place.extra = key;
    ASSERT_GT(pnl_op_add(&d.panel_part.section, &place, PNL_FROM_PARAMS, 1000, sizeof wh, wh, 0, nullptr), 0);
  }
  EXPECT_EQ(JointCutoutCount(&d, 1), 2);
  euro_cut_slots[0] = 21;
  ClearJointEnd(&d, 0, 1);
  EXPECT_EQ(euro_cut_slots[0], 20);
  EXPECT_EQ(JointCutoutCount(&d, 1), 0);
  EXPECT_EQ(JointCutoutCount(&d, 0), 1);  // the other end's and other items stay
  EXPECT_EQ(d.panel_part.section.ops.count, 2);
}

}  // namespace
