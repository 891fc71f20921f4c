// Where straight profiles meet a cut or each other: the end extensions, the
// trim to a line and the straight joint (sizes given, and from the demo
// catalogue's profiles).
#include "furniture/panels/end_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "geom/curves/seg2d.h"
#include "geom/kernel/vec.h"

namespace {

constexpr double kPi = std::numbers::pi;
const OID kArch = furn_test::demo_oid("{A0000000-0000-0000-0000-000000000010}");  // inner 25, offset 5

ElemDesc straight(double length, const OID& profile = OID{}) {
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  d.profile.profile = obj_id_of(profile);
  d.profile.length = length;
  return d;
}

// The placement of an element starting at (x, y, z) turned by angle about z.
MAT4 placed(double x, double y, double angle, double z = 0) {
  MAT4 m;
  mat4_identity(&m);
  const double c = std::cos(angle), s = std::sin(angle);
  m.m[0] = c, m.m[1] = -s, m.m[4] = s, m.m[5] = c;
  m.m[3] = x, m.m[7] = y, m.m[11] = z;
  return m;
}

TEST(EndGeometry, ExtensionsBySizes) {
  struct Case {
    double angle;
    int at_start;
    double mitre, end;  // MitreExtension of the angle as a turn, EndExtension as a cut
  } const cases[] = {
      {0, 1, 0, 0},
      {0, 0, 0, 0},
      {kPi / 2, 1, 36, 0},    // a right turn: both ends reach out on the w1 side
      {kPi / 2, 0, 36, 0},
      {-kPi / 2, 1, 18, 0},   // a left turn: on the w2 side
      {-kPi / 2, 0, 18, 0},
      {kPi / 4, 1, 36 * std::tan(kPi / 8), 36},
      {-kPi / 4, 0, 18 * std::tan(kPi / 8), 36},
      {-kPi / 4, 1, 18 * std::tan(kPi / 8), 18},
  };
  for (const Case& c : cases) {
    double e = -1, half = -1;
    ASSERT_EQ(MitreExtensionBySizes(c.angle, 36, 18, c.at_start, &e, &half), 1);
    EXPECT_NEAR(e, c.mitre, 1e-9) << c.angle << " " << c.at_start;
    EXPECT_DOUBLE_EQ(half, c.at_start ? c.angle / 2 : -c.angle / 2);
    if (std::fabs(c.angle) < kPi / 2) {
      ASSERT_EQ(EndExtensionBySizes(c.angle, 36, 18, c.at_start, &e), 1);
      EXPECT_NEAR(e, c.end, 1e-9) << c.angle << " " << c.at_start;
    }
  }
  // A cut along the axis has no finite extension.
  double e = 7;
  for (double a : {kPi / 2, -kPi / 2, kPi / 2 - 1e-9}) {
    EXPECT_EQ(EndExtensionBySizes(a, 36, 18, 1, &e), 0);
    EXPECT_DOUBLE_EQ(e, 7);
  }
  // Balusters grow only where a profile would take w2, by their one size.
  const std::array<double, 1> rail{30};
  double half = 0;
  for (int at_start : {0, 1}) {
    ASSERT_EQ(BalusterMitreExtension(kPi / 2, rail.data(), at_start, &e, &half), 1);
    EXPECT_DOUBLE_EQ(e, 0);
    ASSERT_EQ(BalusterMitreExtension(-kPi / 2, rail.data(), at_start, &e, &half), 1);
    EXPECT_NEAR(e, 30, 1e-9);
  }
}

TEST(EndGeometry, AxisEndsAtCorner) {
  struct Case {
    D_POINT bs, be;
    double x, y;
    int fa, fb;
  } const cases[] = {
      {{1000, 0, 0}, {1000, 500, 0}, 1000, 0, 0, 1},     // B leaves A's end
      {{0, 500, 0}, {0, 0, 0}, 0, 0, 1, 0},              // B arrives at A's start from above
      {{1500, -200, 0}, {1500, 300, 0}, 1500, 0, 0, 1},  // beyond A's end
      {{-300, 400, 0}, {-300, 100, 0}, -300, 0, 1, 0},   // before A's start, B towards it
  };
  const D_POINT as{0, 0, 0}, ae{1000, 0, 0};
  for (const Case& c : cases) {
    D_POINT x{};
    int f[2] = {-1, -1};
    ASSERT_EQ(AxisEndsAtCorner(&c.bs, &x, &c.be, &as, &ae, f), 1);
    EXPECT_NEAR(x.x, c.x, 1e-9);
    EXPECT_NEAR(x.y, c.y, 1e-9);
    EXPECT_EQ(f[0], c.fa) << c.bs.x;
    EXPECT_EQ(f[1], c.fb) << c.bs.x;
  }
  const D_POINT bs{0, 10, 0}, be{500, 10, 0};
  D_POINT x{};
  int f[2];
  EXPECT_EQ(AxisEndsAtCorner(&bs, &x, &be, &as, &ae, f), 0);
}

TEST(EndGeometry, JoinAtRightAngles) {
  // A along x to 1000, B from A's end to the left (+y) or right; each end
  // grows by tan 45 times the size on the corner's outer side.
  struct Case {
    double turn;  // B's direction
    double grow;
  } const cases[] = {{kPi / 2, 18}, {-kPi / 2, 36}};
  const JoinSizes sizes{36, 18, 100, 6000};
  for (const Case& c : cases) {
    ElemDesc a = straight(1000), b = straight(800);
    const MAT4 pa = placed(0, 0, 0), pb = placed(1000, 0, c.turn);
    double sa = -1, sb = -1;
    ASSERT_EQ(JoinStraightElemsSized(&a, &b, &pa, &pb, sizes, &sa, &sb, 0), 1);
    EXPECT_NEAR(a.profile.length, 1000 + c.grow, 1e-9);
    EXPECT_NEAR(b.profile.length, 800 + c.grow, 1e-9);
    EXPECT_EQ(a.profile.finish.mitre, 1);
    EXPECT_EQ(b.profile.start.mitre, 1);
    EXPECT_NEAR(std::fabs(a.profile.finish.angle), kPi / 4, 1e-9);
    EXPECT_DOUBLE_EQ(sa, 0);
    EXPECT_NEAR(sb, c.grow, 1e-9);
  }
  // B ending where A starts: A's start is mitred and its origin moves back.
  ElemDesc a = straight(1000), b = straight(800);
  const MAT4 pa = placed(0, 0, 0), pb = placed(0, 800, -kPi / 2);
  double sa = 0, sb = 0;
  ASSERT_EQ(JoinStraightElemsSized(&a, &b, &pa, &pb, sizes, &sa, &sb, 0), 1);
  EXPECT_EQ(a.profile.start.mitre, 1);
  EXPECT_EQ(b.profile.finish.mitre, 1);
  EXPECT_NEAR(a.profile.length - 1000, sa, 1e-9);
  EXPECT_GT(sa, 0);
  EXPECT_NEAR(b.profile.length - 800, sa, 1e-9);
}

TEST(EndGeometry, CollinearAndRefusedJoins) {
  const JoinSizes sizes{36, 18, 100, 3000};
  const MAT4 pa = placed(0, 0, 0);
  struct Case {
    double b_start, b_length;
    double a_length, b_after;
  } const cases[] = {
      {1200, 800, 2000, 0},     // a gap, merged into A
      {2500, 800, 2500, 800},   // past the stock length: A reaches B's start
  };
  for (const Case& c : cases) {
    ElemDesc a = straight(1000), b = straight(c.b_length);
    const MAT4 pb = placed(c.b_start, 0, 0);
    double sa = -1, sb = -1;
    ASSERT_EQ(JoinStraightElemsSized(&a, &b, &pa, &pb, sizes, &sa, &sb, 0), 1);
    EXPECT_DOUBLE_EQ(a.profile.length, c.a_length);
    EXPECT_DOUBLE_EQ(b.profile.length, c.b_after);
    EXPECT_DOUBLE_EQ(sa, 0);
  }
  // B lying before A: A grows back to B's start and its origin moves there.
  ElemDesc a = straight(1000), b = straight(500);
  const MAT4 before = placed(-700, 0, 0);
  double sa = 0, sb = 0;
  ASSERT_EQ(JoinStraightElemsSized(&a, &b, &pa, &before, sizes, &sa, &sb, 0), 1);
  EXPECT_DOUBLE_EQ(a.profile.length, 1700);
  EXPECT_DOUBLE_EQ(b.profile.length, 0);
  EXPECT_DOUBLE_EQ(sa, 700);

  // Opposite directions and a height beyond the section's 100 are not
  // joined, nothing changes; a height within it still meets at the corner.
  const struct {
    MAT4 pb;
    int joined;
  } others[] = {
      {placed(1500, 0, kPi), 0},
      {placed(1000, 0, kPi / 2, 150), 0},
      {placed(1000, 0, kPi / 2, -101), 0},
      {placed(1000, 0, kPi / 2, -60), 1},
  };
  for (const auto& o : others) {
    ElemDesc a2 = straight(1000), b2 = straight(800);
    EXPECT_EQ(JoinStraightElemsSized(&a2, &b2, &pa, &o.pb, sizes, &sa, &sb, 0), o.joined) << o.pb.m[11];
    EXPECT_NEAR(a2.profile.length, o.joined ? 1018 : 1000, 1e-9) << o.pb.m[11];
    EXPECT_NEAR(b2.profile.length, o.joined ? 818 : 800, 1e-9) << o.pb.m[11];
  }
}

TEST(EndGeometry, ButtJointOfAKindFiveElement) {
  const JoinSizes sizes{36, 18, 100, 6000};
  ElemDesc a = straight(1000), b = straight(800);
  a.sub_kind = 5;
  const MAT4 pa = placed(0, 0, 0), pb = placed(1000, 0, -kPi / 2);
  double sa = 0, sb = 0;
  ASSERT_EQ(JoinStraightElemsSized(&a, &b, &pa, &pb, sizes, &sa, &sb, JOIN_OPTION_BUTT), 1);
  EXPECT_EQ(a.profile.finish.mitre, 0);
  EXPECT_EQ(b.profile.start.mitre, 0);
  EXPECT_NEAR(a.profile.length + b.profile.length, 1800 + 36, 1e-9);  // only one of them overlaps the corner
}

TEST(EndGeometry, AxisEndsByKind) {
  struct Case {
    int kind;
    double length, w, h, r;
    int ok;
    D_POINT start, end;
  } const cases[] = {
      {ELEM_PROFILE, 750, 0, 0, 0, 1, {0, 0, 0}, {750, 0, 0}},
      {ELEM_BENT_PROFILE, 0, 500, 300, 50, 1, {0, 0, 0}, {500, -300, 0}},
      {ELEM_BALUSTRADE, 750, 0, 0, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    ElemDesc d = straight(c.length);
    d.kind = c.kind;
    d.profile.arc[0] = c.w, d.profile.arc[1] = c.h, d.profile.arc[2] = c.r;
    D_POINT s{}, e{};
    ASSERT_EQ(ElemAxisEnds(&d, &s, &e), c.ok) << c.kind;
    if (!c.ok) continue;
    EXPECT_NEAR(s.x, c.start.x, 1e-9) << c.kind;
    EXPECT_NEAR(s.y, c.start.y, 1e-9) << c.kind;
    EXPECT_NEAR(e.x, c.end.x, 1e-9) << c.kind;
    EXPECT_NEAR(e.y, c.end.y, 1e-9) << c.kind;
  }
}

class EndGeometryCatalogue : public furn_test::DemoCatalogueOver<furn_test::ElemTest> {};

TEST_F(EndGeometryCatalogue, TrimToALine) {
  struct Case {
    D_POINT p, q;
    int at_end;
    double length, shift;
    int mitre;
  } const cases[] = {
      {{600, -100, 0}, {600, 100, 0}, 1, 600, 0, 0},        // square cut at the end
      {{300, 100, 0}, {300, -100, 0}, 0, 700, -300, 0},     // square cut at the start
      {{500, 0, 0}, {600, 100, 0}, 1, 525, 0, 1},            // 45 degrees, reaching w1 = 25 on +y
      {{500, 0, 0}, {600, -100, 0}, 1, 505, 0, 1},           // the other way, w2 = 5
      {{500, 0, 0}, {600, 100, 0}, 0, 505, -495, 1},
  };
  for (const Case& c : cases) {
    ElemDesc d = straight(1000, kArch);
    ElemEnd& end = c.at_end ? d.profile.finish : d.profile.start;
    end.mitre = 1, end.angle = 0.3;  // an earlier mitre: a square cut takes it away
    double shift = 1, second = 1, turn = 1;
    ASSERT_EQ(TrimElemToLine(&c.p, &d, &c.q, c.at_end, &shift, &second, &turn), 1);
    EXPECT_NEAR(d.profile.length, c.length, 1e-9) << c.p.x << " " << c.q.y << " " << c.at_end;
    EXPECT_NEAR(shift, c.shift, 1e-9);
    EXPECT_EQ(end.mitre, c.mitre);
    EXPECT_NEAR(std::fabs(end.angle), c.mitre ? kPi / 4 : 0, 1e-9);
    double start_extra = 0, finish_extra = 0;
    ProfileEndExtensions(&d.profile, &start_extra, &finish_extra);
    EXPECT_NEAR(c.at_end ? finish_extra : start_extra, c.mitre ? c.length - 500 : 0, 1e-9);
  }
  // A line along the axis misses it; one all but along it is refused.
  for (double dy : {0.0, 1e-9}) {
    ElemDesc d = straight(1000, kArch);
    const D_POINT p{0, 5, 0}, q{1000, 5 + dy, 0};
    double shift = 0;
    EXPECT_EQ(TrimElemToLine(&p, &d, &q, 1, &shift, nullptr, nullptr), dy == 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(d.profile.length, 1000);
    EXPECT_EQ(d.profile.finish.mitre, 0);
  }
  double e = 0;
  const ObjId arch = obj_id_of(kArch);
  EXPECT_EQ(EndCutExtension(kPi / 2, &arch, 1, &e), 0);
  ASSERT_EQ(EndCutExtension(kPi / 4, &arch, 1, &e), 1);
  EXPECT_NEAR(e, 25, 1e-9);
}

ElemDesc bent(double w, double h, double r) {
  ElemDesc d = straight(0, kArch);
  d.kind = ELEM_BENT_PROFILE;
  d.profile.arc[0] = w, d.profile.arc[1] = h, d.profile.arc[2] = r;
  return d;
}

TEST_F(EndGeometryCatalogue, TrimABentProfile) {
  // 500 across and 300 down with a corner of 50: r > 0 runs across first,
  // r < 0 down first. Sizes w1 = 25 (left of the path), w2 = 5.
  struct Case {
    const char* name;
    double r;
    D_POINT p, q;
    int at_end;
    double w, h, shift, second;
    double angle;  // of the cut end's mitre, 0 for none
  } const cases[] = {
      {"across first, end square", 50, {400, -200, 0}, {600, -200, 0}, 1, 500, 200, 0, 0, 0},
      {"across first, end lengthened", 50, {400, -400, 0}, {600, -400, 0}, 1, 500, 400, 0, 0, 0},
      {"across first, start square", 50, {100, 100, 0}, {100, -100, 0}, 0, 400, 300, -100, 0, 0},
      {"across first, start at 45 degrees", 50, {100, 0, 0}, {200, 100, 0}, 0, 405, 300, -95, 0, -kPi / 4},
      {"down first, end square", -50, {400, -200, 0}, {400, -400, 0}, 1, 400, 300, 0, 0, 0},
      {"down first, start square", -50, {-100, -100, 0}, {100, -100, 0}, 0, 500, 200, 0, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElemDesc d = bent(500, 300, c.r);
    double shift = 1, second = 1, turn = 1;
    ASSERT_EQ(TrimElemToLine(&c.p, &d, &c.q, c.at_end, &shift, &second, &turn), 1);
    EXPECT_NEAR(d.profile.arc[0], c.w, 1e-9);
    EXPECT_NEAR(d.profile.arc[1], c.h, 1e-9);
    EXPECT_NEAR(d.profile.arc[2], c.r, 1e-9);
    EXPECT_NEAR(shift, c.shift, 1e-9);
    EXPECT_NEAR(second, c.second, 1e-9);
    EXPECT_EQ(turn, 0);
    const ElemEnd& end = c.at_end ? d.profile.finish : d.profile.start;
    EXPECT_EQ(end.mitre, c.angle != 0 ? 1 : 0);
    EXPECT_NEAR(end.angle, c.angle, 1e-9);
  }
  // Refused, nothing changed: a cut meeting only the corner, one along the
  // end's leg, one beyond the stock length.
  const D_POINT refused[][2] = {
      {{400, -20, 0}, {600, -20, 0}},
      {{500, 0, 0}, {500, -400, 0}},
      {{0, -7000, 0}, {600, -7000, 0}},
  };
  for (const auto& line : refused) {
    ElemDesc d = bent(500, 300, 50);
    double shift = 1, second = 1;
    EXPECT_EQ(TrimElemToLine(&line[0], &d, &line[1], 1, &shift, &second, nullptr), 0) << line[0].y;
    EXPECT_EQ(d.profile.arc[1], 300);
    EXPECT_EQ(d.profile.finish.mitre, 0);
    EXPECT_EQ(shift, 0);
    EXPECT_EQ(second, 0);
  }
}

TEST_F(EndGeometryCatalogue, JoinAStraightProfileIntoABentOne) {
  // B comes down the y axis and stops 100 short of A, which starts across
  // from the origin: the mitre runs through (25, 25) and (-5, -5), where the
  // sides cross. A grows back by 5 at its start, B by 105 to its end.
  const MAT4 ap = placed(0, 0, 0), bp = placed(0, 1000, -kPi / 2);
  ElemDesc a = bent(500, 300, 50), b = straight(900, kArch);
  ElemMove am, bm;
  am.shift = bm.shift = 7;
  ASSERT_EQ(JoinBentElems(&a, &b, &ap, &bp, &am, &bm), 1);
  EXPECT_NEAR(a.profile.arc[0], 505, 1e-9);
  EXPECT_NEAR(am.shift, 5, 1e-9);
  EXPECT_EQ(am.second_shift, 0);
  EXPECT_EQ(a.profile.start.mitre, 1);
  EXPECT_NEAR(a.profile.start.angle, -kPi / 4, 1e-9);
  EXPECT_NEAR(b.profile.length, 1005, 1e-9);
  EXPECT_EQ(bm.shift, 0);
  EXPECT_EQ(b.profile.finish.mitre, 1);
  EXPECT_NEAR(b.profile.finish.angle, kPi / 4, 1e-9);
  // Through the straight joint's entry: the same, with the shifts along x.
  ElemDesc a2 = bent(500, 300, 50), b2 = straight(900, kArch);
  double as = 0, bs = 0;
  ASSERT_EQ(JoinStraightElems(&a2, &b2, &ap, &bp, &as, &bs, 0), 1);
  EXPECT_NEAR(as, 5, 1e-9);
  EXPECT_NEAR(b2.profile.length, 1005, 1e-9);
  // Side by side the sides never cross: no join, nothing changed.
  const MAT4 beside = placed(0, 1000, 0);
  ElemDesc a3 = bent(500, 300, 50), b3 = straight(900, kArch);
  EXPECT_EQ(JoinBentElems(&a3, &b3, &ap, &beside, &am, &bm), 0);
  EXPECT_EQ(a3.profile.arc[0], 500);
  EXPECT_EQ(b3.profile.length, 900);
}

TEST_F(EndGeometryCatalogue, OutlineOfAStraightProfile) {
  const ElemDesc d = straight(1000, kArch);
  const MAT4 m = placed(100, 200, kPi / 2);
  std::vector<CNT_PRIM> left, right, axis;
  int count = 0;
  ASSERT_EQ(ElemOutline(&d, &m, &left, &right, &axis, &count), 1);
  ASSERT_EQ(count, 1);
  // Turned to +y: the left side (+y of the frame) lies at -x.
  D_POINT s{}, e{};
  ASSERT_EQ(seg2d_end_points(&left[0], &s, &e), 1);
  EXPECT_NEAR(s.x, 75, 1e-9);
  ASSERT_EQ(seg2d_end_points(&right[0], &s, &e), 1);
  EXPECT_NEAR(e.x, 105, 1e-9);
  ASSERT_EQ(seg2d_end_points(&axis[0], &s, &e), 1);
  EXPECT_NEAR(e.y, 1200, 1e-9);
  EXPECT_NEAR(s.y, 200, 1e-9);
  ElemDesc panel;
  panel.kind = ELEM_PANEL;
  EXPECT_EQ(ElemOutline(&panel, &m, &left, &right, &axis, &count), 0);

  // A bent profile: its path lengthened to 6000 on both legs, the sides
  // following each piece; the first leg's left side lies 25 above it.
  ElemDesc bent = straight(0, kArch);
  bent.kind = ELEM_BENT_PROFILE;
  bent.profile.arc[0] = 500, bent.profile.arc[1] = 300, bent.profile.arc[2] = 50;
  MAT4 id;
  mat4_identity(&id);
  ASSERT_EQ(ElemOutline(&bent, &id, &left, &right, &axis, &count), 1);
  ASSERT_EQ(count, 3);  // across, the corner arc, down
  ASSERT_EQ(seg2d_end_points(&axis[0], &s, &e), 1);
  EXPECT_NEAR(s.x, 0, 1e-9);
  EXPECT_NEAR(e.x, 6000 - 50, 1e-6);
  ASSERT_EQ(seg2d_end_points(&left[0], &s, &e), 1);
  EXPECT_NEAR(s.y, 25, 1e-9);
  ASSERT_EQ(seg2d_end_points(&right[2], &s, &e), 1);
  EXPECT_NEAR(s.x, 6000 - 5, 1e-6);  // right of the down leg: -x, by w2
  ASSERT_EQ(seg2d_end_points(&axis[2], &s, &e), 1);
  EXPECT_NEAR(e.y, -6000, 1e-6);
}

}  // namespace
