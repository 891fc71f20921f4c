/*
 * Checks where a curve starts and ends once reversed bits, nested paths and closed shapes are
 * taken into account, and what builds on that: turning path members end to end, directions at the
 * ends, reversing curve data and the global end pair. Most tests make objects by hand and read
 * them through end_of() and kind_of(), which start from marker values so that an output left
 * untouched can be told from a result. Splines and polylines point into vectors of the test body,
 * so the fixture has to detach those arrays before it destroys the objects.
 */
#include "geom/model/curve_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;

// Keeps two lists: owned_ for the objects to destroy, and borrowed_ for those among them whose
// point array belongs to a test.
class CurveEndsTest : public model_test::ModelTest {
 protected:
  // Runs after the test body, when its vectors are already gone. The first loop therefore just
  // drops the pointers and reads nothing through them; it has to finish before the second loop
  // destroys the objects.
  void TearDown() override {
    // The borrowed point arrays are not the allocator's.
    for (ENT_HEADER* e : borrowed_) {
      if (e->type == OT_SPLINE) *ent_data_as<SPLINE_DATA>(e) = SPLINE_DATA{};
      if (e->type == OT_POLYLINE) ent_data_as<CONTOUR>(e)->points = nullptr;
    }
    for (ENT_HEADER* e : owned_) obj_destroy(e, nullptr);
    ModelTest::TearDown();
  }
  ENT_HEADER* own(ENT_HEADER* e) {
    owned_.push_back(e);
    return e;
  }
  // Does not register the line with the fixture, because it mostly becomes a member of a path.
  // Used alone it has to be wrapped in own().
  ENT_HEADER* seg(D_POINT a, D_POINT b, bool reversed = false) {
    ENT_HEADER* e = line(a, b);
    if (reversed) curve_toggle_reversed(e);
    return e;
  }
  // Pass top = false for a path that goes into another one: the outermost path alone is registered
  // for destruction.
  ENT_HEADER* path(std::initializer_list<ENT_HEADER*> members, bool top = true) {
    ENT_HEADER* p = composite(OT_PATH);
    for (ENT_HEADER* m : members) add(p, m);
    return top ? own(p) : p;
  }
  // Sets no angles, as the tests that use this helper need just the two end points.
  ENT_HEADER* arc(D_POINT start, D_POINT end) {
    ENT_HEADER* e = own(obj_alloc(OT_ARC));
    auto* d = ent_data_as<ARC_DATA>(e);
    d->radius = 1;
    d->normal = {0, 0, 1};
    d->start = start;
    d->end = end;
    return e;
  }
  // Stores a pointer into the caller's vector. The vector must outlive the reads made through the
  // object and must not grow meanwhile, as that could move its elements.
  ENT_HEADER* spline(std::vector<D_POINT>& points, std::int16_t kind = 0) {
    ENT_HEADER* e = own(obj_alloc(OT_SPLINE));
    auto* d = ent_data_as<SPLINE_DATA>(e);
    d->kind = kind;
    d->points = points.data();
    d->point_count = static_cast<std::int16_t>(points.size());
    borrowed_.push_back(e);
    return e;
  }
  // A PolyLine over the points (x, y, flags) placed 5 up.
  ENT_HEADER* polyline(std::vector<CNT_PT>& points, std::uint16_t flags) {
    ENT_HEADER* e = own(obj_alloc(OT_POLYLINE));
    auto* c = ent_data_as<CONTOUR>(e);
    c->placement = model_test::shifted(0, 0, 5);
    c->flags = flags;
    c->point_count = static_cast<std::int32_t>(points.size());
    c->contour_count = 1;
    c->points = points.data();
    borrowed_.push_back(e);
    return e;
  }
  // The point starts at -99 in each coordinate. Getting that back means that the curve has no such
  // end and that the call left the output alone.
  static D_POINT end_of(ENT_HEADER* e, int which) {
    D_POINT p{-99, -99, -99};
    geo_curve_end_point(e, &p, which);
    return p;
  }
  // Starts from 0xffff so that a kind of 0 is known to have been written, and requires the call to
  // accept the type.
  static std::uint16_t kind_of(ENT_HEADER* e) {
    std::uint16_t k = 0xffff;
    EXPECT_EQ(geo_curve_endpoints(e, &k), 1);
    return k;
  }

 private:
  std::vector<ENT_HEADER*> owned_, borrowed_;
};

TEST_F(CurveEndsTest, ReversedLinesAndNestedPaths) {
  ENT_HEADER* l = own(seg({0, 0, 0}, {1, 0, 0}, true));
  EXPECT_TRUE(near(end_of(l, 0), {1, 0, 0}));
  EXPECT_TRUE(near(end_of(l, 32), {0, 0, 0}));
  EXPECT_TRUE(near(end_of(l, 1), {0, 0, 0}));  // any nonzero selector is the end

  // A reversed first member starts at its data end.
  ENT_HEADER* p = path({seg({1, 0, 0}, {0, 0, 0}, true), seg({1, 0, 0}, {2, 0, 0})});
  EXPECT_TRUE(near(end_of(p, 0), {0, 0, 0}));
  EXPECT_TRUE(near(end_of(p, 32), {2, 0, 0}));

  // Nesting: each level's reversed bit turns the end round.
  ENT_HEADER* inner = path({seg({0, 0, 0}, {1, 0, 0}), seg({1, 0, 0}, {1, 1, 0})}, false);
  // Walked forwards the path runs (0,0,0), (1,0,0), (1,1,0), (5,5,0), the first three points being
  // the inner path's.
  ENT_HEADER* outer = path({inner, seg({1, 1, 0}, {5, 5, 0})});
  EXPECT_TRUE(near(end_of(outer, 0), {0, 0, 0}));
  EXPECT_TRUE(near(end_of(outer, 32), {5, 5, 0}));
  curve_toggle_reversed(outer);  // now walked from (5, 5)
  EXPECT_TRUE(near(end_of(outer, 0), {5, 5, 0}));
  EXPECT_TRUE(near(end_of(outer, 32), {0, 0, 0}));
  // Two reversals cancel, so the inner path, walked last, again runs from (0,0,0) to (1,1,0). The
  // members no longer join up, but the walk ends at (1,1,0).
  curve_toggle_reversed(inner);  // the inner path's data start now ends the outer path
  EXPECT_TRUE(near(end_of(outer, 32), {1, 1, 0}));
  // The selector goes in as the end of the whole path and comes back as the end of the member
  // found, with the reversed bits on the way already counted in.
  int which = 32;
  EXPECT_EQ(path_end_member(outer, &which), ent_data_as<PATH_DATA>(inner)->members.last);
  EXPECT_EQ(which, 32);  // read at that member's own end

  // A plain curve is its own end member.
  which = 0;
  EXPECT_EQ(path_end_member(l, &which), l);
  // The start was asked for, but the line is reversed, so its data end is the one to read and the
  // selector comes back as 32.
  EXPECT_EQ(which, 32);
}

TEST_F(CurveEndsTest, EmptyAndTooDeepPathsHaveNoEnds) {
  ENT_HEADER* empty = path({});
  int which = 0;
  EXPECT_EQ(path_end_member(empty, &which), nullptr);
  EXPECT_TRUE(near(end_of(empty, 0), {-99, -99, -99}));
  // Bits that are set on an empty path do not make it a closed or usable curve: its kind is still
  // 0.
  empty->flags2 = 0x1018;
  EXPECT_EQ(kind_of(empty), 0);

  ENT_HEADER* deep = composite(OT_PATH);
  add(deep, line({0, 0, 0}, {1, 0, 0}));
  // The loop wraps the first path PATH_NEST_MAX times, which makes PATH_NEST_MAX + 1 levels, one
  // too many. The outermost path's member has exactly the permitted number and is still read.
  for (int i = 0; i < PATH_NEST_MAX; ++i) {
    ENT_HEADER* up = composite(OT_PATH);
    add(up, deep);
    deep = up;
  }
  own(deep);
  EXPECT_TRUE(near(end_of(deep, 0), {-99, -99, -99}));
  ENT_HEADER* member = ent_data_as<PATH_DATA>(deep)->members.first;
  EXPECT_TRUE(near(end_of(member, 0), {0, 0, 0}));  // one level less is still read
}

TEST_F(CurveEndsTest, PolylineEnds) {
  // The last-point mark is on the third of four elements, so the end is (4,3) and not (9,9), the
  // element that follows the marked loop.
  std::vector<CNT_PT> pts = {{0, 0, 0, CNT_PT_VERTEX | CNT_PT_FIRST, 0, 0},
                             {4, 0, 0, CNT_PT_VERTEX, 0, 0},
                             {4, 3, 0, CNT_PT_VERTEX | CNT_PT_LAST, 0, 0},
                             {9, 9, 0, CNT_PT_VERTEX, 0, 0}};
  ENT_HEADER* open = polyline(pts, 0);
  EXPECT_TRUE(near(end_of(open, 0), {0, 0, 5}));
  EXPECT_TRUE(near(end_of(open, 32), {4, 3, 5}));  // the element that ends the first loop
  curve_toggle_reversed(open);
  EXPECT_TRUE(near(end_of(open, 0), {4, 3, 5}));
  EXPECT_TRUE(near(end_of(open, 32), {0, 0, 5}));
  EXPECT_EQ(kind_of(open), 0x0008);
  open->flags2 |= 0x1000;
  EXPECT_EQ(kind_of(open), 0x1008);

  std::vector<CNT_PT> ring = pts;
  // A closed polyline ends where it starts, and its kind gains 0x0010 over the 0x0008 of the open
  // one.
  ENT_HEADER* closed = polyline(ring, CNT_CLOSED);
  EXPECT_TRUE(near(end_of(closed, 32), {0, 0, 5}));
  EXPECT_EQ(kind_of(closed), 0x0018);
  ENT_HEADER* lines_only = polyline(ring, CNT_LINES_ONLY);  // not the closed bit
  EXPECT_EQ(kind_of(lines_only), 0x0008);

  // No loop-end mark: the last element, nothing read past the array.
  std::vector<CNT_PT> unmarked = {{0, 0, 0, CNT_PT_VERTEX, 0, 0}, {2, 0, 0, CNT_PT_VERTEX, 0, 0}};
  EXPECT_TRUE(near(end_of(polyline(unmarked, 0), 32), {2, 0, 5}));
}

TEST_F(CurveEndsTest, KindsByType) {
  ENT_HEADER* c = own(obj_alloc(OT_CIRCLE));
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{3, {0, 0, 1}, {1, 2, 0}};
  EXPECT_EQ(kind_of(c), 0x1018);
  // Both ends are the point one radius from the centre along x: 1 + 3 = 4.
  EXPECT_TRUE(near(end_of(c, 0), {4, 2, 0}));
  EXPECT_TRUE(near(end_of(c, 32), {4, 2, 0}));

  // The ends differ by 1e-9, which counts as meeting, so the arc gets the closed bit 0x0010 that
  // the quarter arc below lacks.
  ENT_HEADER* full = arc({1, 0, 0}, {1, 0, 1e-9});
  EXPECT_EQ(kind_of(full), 0x1018);
  ENT_HEADER* part = arc({1, 0, 0}, {0, 1, 0});
  EXPECT_EQ(kind_of(part), 0x1008);
  EXPECT_TRUE(near(end_of(part, 32), {0, 1, 0}));

  std::vector<D_POINT> loop = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 0}};
  ENT_HEADER* s = spline(loop);
  EXPECT_EQ(kind_of(s), 0x0010);  // no closed bit, but its ends meet
  // The bits 0x1008 pass from the object into the kind, the selected bit does not, and 0x0010 is
  // added because the ends meet: 0x1018 in total.
  s->flags2 |= 0x1008 | ENT2_SELECTED;
  EXPECT_EQ(kind_of(s), 0x1018);
  std::vector<D_POINT> open = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  ENT_HEADER* os = spline(open);
  EXPECT_EQ(kind_of(os), 0);
  EXPECT_TRUE(near(end_of(os, 32), {2, 0, 0}));
  // The spline's own closed mark is enough, although its first and last points, (0,0,0) and
  // (2,0,0), lie apart.
  ent_data_as<SPLINE_DATA>(os)->kind = SPL_DATA_CLOSED;
  EXPECT_EQ(kind_of(os), 0x0010);
  std::vector<D_POINT> none;
  EXPECT_EQ(kind_of(spline(none)), 0);  // no points: not closed, nothing read

  ENT_HEADER* p = path({seg({0, 0, 0}, {1, 0, 0})});
  p->flags2 = 0x1018 | ENT2_SELECTED | ENT2_REVERSED_PATH;
  EXPECT_EQ(kind_of(p), 0x1018);

  for (const int type : {OT_TEXT, OT_POINT}) {
    // Emptied so that the single message counted below is the one from this call; it has to name
    // the type refused.
    lines().clear();
    ENT_HEADER* e = own(obj_alloc(type));
    std::uint16_t k = 0xffff;
    EXPECT_EQ(geo_curve_endpoints(e, &k), 0);
    EXPECT_EQ(k, 0);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find(std::to_string(type)), std::string::npos) << lines()[0];
    EXPECT_TRUE(near(end_of(e, 0), {-99, -99, -99}));
  }
}

// The first member has no predecessor, so the second decides its direction; each later one is
// turned to start where the walk stands. In "first backwards" the second line touches (1,0,0), the
// first one's start, so the first is reversed. The third ends at (1,1,0), where the second stops,
// and is reversed too.
TEST_F(CurveEndsTest, PathMembersOrientedEndToEnd) {
  struct Case {
    const char* name;
    std::vector<LINE_DATA> members;
    std::vector<bool> reversed;
  } cases[] = {
      {"in order", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}}, {false, false, false}},
      {"second backwards", {{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 1, 0}}}, {false, true, false}},
      // The first two meet only at the first one's start.
      {"first backwards", {{{1, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{0, 1, 0}, {1, 1, 0}}}, {true, false, true}},
      {"both backwards", {{{1, 0, 0}, {0, 0, 0}}, {{1, 1, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 1, 0}}}, {true, true, false}},
      // A gap: the third member is turned all the same and the walk goes on from its start.
      {"gap", {{{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{5, 5, 0}, {6, 6, 0}}, {{5, 5, 0}, {7, 7, 0}}},
       {false, false, true, false}},
  };
  for (const Case& c : cases) {
    ENT_HEADER* p = composite(OT_PATH);
    for (const LINE_DATA& l : c.members) add(p, line(l.start, l.end));
    path_orient_members(p);
    int i = 0;
    for (ENT_HEADER* m = ent_data_as<PATH_DATA>(p)->members.first; m; m = m->links[0].next, ++i)
      EXPECT_EQ((m->flags2 & ENT2_REVERSED_PATH) != 0, c.reversed[static_cast<std::size_t>(i)]) << c.name << " " << i;
    obj_destroy(p, nullptr);
  }
  // One member: left alone.
  ENT_HEADER* single = path({seg({1, 0, 0}, {0, 0, 0})});
  path_orient_members(single);
  EXPECT_EQ(ent_data_as<PATH_DATA>(single)->members.first->flags2 & ENT2_REVERSED_PATH, 0);
}

TEST_F(CurveEndsTest, EndsAndDirectionsByType) {
  D_POINT p[2], t[2];
  const LINE_DATA l = {{1, 2, 0}, {4, 6, 0}};
  ASSERT_EQ(get_geo_endpoints_and_vectors(OT_LINE, &l, p, t), 1);
  EXPECT_TRUE(near(p[1], l.end));
  // Directions are not unit vectors: a line gives its whole chord, here of length 5, and the
  // circle below a tangent as long as its radius, 2.
  EXPECT_TRUE(near(t[0], {3, 4, 0}));  // the whole chord
  EXPECT_TRUE(near(t[1], {3, 4, 0}));

  const CIRCLE_DATA c = {2, {0, 0, 1}, {1, 1, 0}};
  ASSERT_EQ(get_geo_endpoints_and_vectors(OT_CIRCLE, &c, p, t), 1);
  EXPECT_TRUE(near(p[0], {3, 1, 0}));
  EXPECT_TRUE(near(p[0], p[1], 0));
  EXPECT_TRUE(near(t[0], {0, 2, 0}));
  EXPECT_TRUE(near(t[0], t[1], 0));

  ARC_DATA a = {};
  a.radius = 1;
  a.normal = {0, 0, 1};
  a.start = {1, 0, 0};
  a.end = {0, 1, 0};
  a.start_angle = 0;
  a.sweep = GEO_HALF_PI;
  D_POINT q[2], u[2];
  ASSERT_EQ(get_geo_endpoints_and_vectors(OT_ARC, &a, p, t), 1);
  EXPECT_TRUE(near(t[0], {0, 1, 0}));
  EXPECT_TRUE(near(t[1], {-1, 0, 0}));
  // Just the sign of the sweep changes while start and end stay as they are. Both directions must
  // turn round exactly; the points in q are not compared.
  a.sweep = -a.sweep;
  ASSERT_EQ(get_geo_endpoints_and_vectors(OT_ARC, &a, q, u), 1);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(near(u[i], {-t[i].x, -t[i].y, -t[i].z}, 0));

  // A PolyLine of one line element: the moved chord at both ends.
  std::vector<CNT_PT> pts = {{0, 0, 0, CNT_PT_VERTEX | CNT_PT_LINE | CNT_PT_FIRST, 0, 0},
                             {3, 4, 0, CNT_PT_VERTEX | CNT_PT_LAST, 0, 0}};
  ENT_HEADER* pl = polyline(pts, 0);
  std::int32_t starts[1] = {0};
  // starts is a local array that TearDown does not detach. It is taken off again before the result
  // is asserted, because a failing ASSERT would leave it in an object about to be destroyed.
  ent_data_as<CONTOUR>(pl)->starts = starts;
  const int ok = get_geo_endpoints_and_vectors(OT_POLYLINE, ent_data(pl), p, t);
  ent_data_as<CONTOUR>(pl)->starts = nullptr;
  ASSERT_EQ(ok, 1);
  EXPECT_TRUE(near(p[0], {0, 0, 5}));
  EXPECT_TRUE(near(p[1], {3, 4, 5}));
  // The placement moves the points up by 5 but leaves the direction's z at 0: a shift acts on
  // positions and not on directions.
  EXPECT_TRUE(near(t[0], {3, 4, 0}));
  EXPECT_TRUE(near(t[1], {3, 4, 0}));

  EXPECT_EQ(get_geo_endpoints_and_vectors(OT_PATH, &l, p, t), 0);  // not a path-like type
}

// The reversed arc starts where the old one ended: 0.5 + (-1.25) = -0.75, with the sweep negated
// to 1.25. Doing it again gives -0.75 + 1.25 = 0.5. These values are exact in binary, so plain
// equality is enough.
TEST_F(CurveEndsTest, ReversingTwiceRestores) {
  ARC_DATA a = {};
  a.start = {1, 0, 0};
  a.end = {0, 1, 0};
  a.start_angle = 0.5;
  a.sweep = -1.25;
  ARC_DATA r = a;
  geo_reverse_curve(OT_ARC, &r);
  EXPECT_EQ(r.start_angle, -0.75);
  EXPECT_EQ(r.sweep, 1.25);
  EXPECT_TRUE(near(r.start, a.end, 0));
  geo_reverse_curve(OT_ARC, &r);
  EXPECT_EQ(r.start_angle, a.start_angle);
  EXPECT_EQ(r.sweep, a.sweep);
  EXPECT_TRUE(near(r.start, a.start, 0));

  LINE_DATA l = {{1, 2, 3}, {4, 5, 6}};
  geo_reverse_curve(OT_LINE, &l);
  EXPECT_TRUE(near(l.start, {4, 5, 6}, 0));
  CIRCLE_DATA c = {2, {0, 0, 1}, {1, 1, 0}};
  geo_reverse_curve(OT_CIRCLE, &c);  // left as it is
  EXPECT_EQ(c.radius, 2);
}

TEST_F(CurveEndsTest, EndPairTakesTheChosenEndAndItsGuides) {
  const LINE_DATA l = {{1, 0, 0}, {3, 0, 0}};
  // Makes sure the line's bit is set at all: 0 is also the answer for a type without ends, and the
  // next check would then prove nothing.
  ASSERT_NE(omod_bits.omod_bit_line, 0u);
  EXPECT_EQ(path_end_pair_set(OT_LINE, &l, 1), omod_bits.omod_bit_line);
  EXPECT_TRUE(near(path_end_pair.near_end, {1, 0, 0}));
  // Each guide lies one chord beyond its end, away from the curve. The chord is 2 long, so the
  // guides are at 1 - 2 = -1 and 3 + 2 = 5.
  EXPECT_TRUE(near(path_end_pair.near_guide, {-1, 0, 0}));
  EXPECT_TRUE(near(path_end_pair.far_end, {3, 0, 0}));
  EXPECT_TRUE(near(path_end_pair.far_guide, {5, 0, 0}));
  EXPECT_EQ(path_end_pair.type_mask, omod_bits.omod_bit_line);
  // With 0 the line's end becomes the near end, and near and far change places.
  path_end_pair_set(OT_LINE, &l, 0);
  EXPECT_TRUE(near(path_end_pair.near_end, {3, 0, 0}));
  EXPECT_TRUE(near(path_end_pair.near_guide, {5, 0, 0}));
  // A type without ends leaves the pair as it was.
  EXPECT_EQ(path_end_pair_set(OT_PATH, &l, 1), 0u);
  EXPECT_TRUE(near(path_end_pair.near_end, {3, 0, 0}));
  // The pair is global, so it is emptied for whatever runs next.
  path_end_pair = {};
}

}  // namespace
