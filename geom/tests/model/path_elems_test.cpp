// The element list of a Path (members in path order, reversed ones turned
// round, placements applied) and the corner fillets made on it: the plain
// corner, a short middle element swallowed, an element used up, and the
// corners that cannot be filleted.
#include "geom/model/path_elems.h"

#include <cmath>
#include <vector>

#include "geom/model/o_types.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;

class PathElemsTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The list needs its element size before the first append, and a test may collect into it
    // without calling lines().
    barr_init(&list_, sizeof(PATH_ELEM));
  }
  void TearDown() override {
    barr_free(&list_);
    ModelTest::TearDown();
  }
  // A list of lines through the points; flags on the first and last for an open one.
  void lines(const std::vector<D_POINT>& pts, bool open) {
    // Drops what SetUp or an earlier call left, so the list holds the new points alone.
    barr_free(&list_);
    barr_init(&list_, sizeof(PATH_ELEM));
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      PATH_ELEM e{};
      e.kind = OT_LINE;
      e.p0 = pts[i];
      e.p1 = pts[i + 1];
      e.data.line = LINE_DATA{pts[i], pts[i + 1]};
      barr_append(&list_, &e);
    }
    // Without these flags the last element is taken to join the first, which makes a corner there
    // too.
    if (open) {
      elem(0)->flags |= PATHED_STARTS;
      elem(list_.count - 1)->flags |= PATHED_ENDS;
    }
  }
  PATH_ELEM* elem(std::int32_t i) { return static_cast<PATH_ELEM*>(barr_at(&list_, i)); }
  BARR list_{};
};

TEST_F(PathElemsTest, MembersComeInPathOrderTurnedAndPlaced) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  auto* pd = ent_data_as<PATH_DATA>(path);
  pd->placement = model_test::shifted(0, 0, 5);
  ENT_HEADER* l = line({0, 0, 0}, {10, 0, 0});
  ENT_HEADER* arc = obj_alloc(OT_ARC);
  // Drawn from (10, 10) back to (10, 0) about (10, 5), traversed the other way.
  *ent_data_as<ARC_DATA>(arc) = ARC_DATA{{5, {0, 0, 1}, {10, 5, 0}}, {10, 10, 0}, {10, 0, 0}, GEO_PI / 2, GEO_PI};
  // The half circle starts at 90° and runs through (5, 5) to (10, 0). Turned round it begins at
  // (10, 0), where the line ends.
  arc->flags2 |= ENT2_REVERSED_PATH;
  for (ENT_HEADER* m : {l, arc}) {
    lst_append_in_slot(0, &pd->members, m);
    m->owner = path;
  }
  ASSERT_EQ(path_elem_collect(path, &list_), 1);
  ASSERT_EQ(list_.count, 2);
  EXPECT_TRUE(near(elem(0)->p1, {10, 0, 5}));
  EXPECT_TRUE(near(elem(1)->p0, {10, 0, 5}));
  EXPECT_TRUE(near(elem(1)->p1, {10, 10, 5}));
  // Swapping the ends without negating the sweep would describe the other half of the circle.
  EXPECT_NEAR(elem(1)->data.arc.sweep, -GEO_PI, 1e-12);
  EXPECT_EQ(elem(1)->source, arc);
  // The element is already turned round, so the flag must be gone or a reader of the list would
  // turn it a second time.
  EXPECT_EQ(elem(1)->hflags & ENT2_REVERSED_PATH, 0);
  // A spline member stops the walk with 2.
  lst_append_in_slot(0, &pd->members, obj_alloc(OT_SPLINE));
  // Empties the list but leaves it initialised for the second collection.
  barr_truncate(&list_, 0);
  EXPECT_EQ(path_elem_collect(path, &list_), 2);
  obj_destroy(path, nullptr);
}

TEST_F(PathElemsTest, PerpendicularLinesGetAQuarterArcTwoFromTheCorner) {
  // At a right angle the arc touches both lines one radius from the corner: radius 2 at (10, 0)
  // gives (8, 0) and (10, 2), with the centre at (8, 2).
  lines({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true);
  std::int32_t a = 0, b = 1;
  PATHED_FILLET f;
  ASSERT_EQ(pathed_fillet(&list_, &a, 2, &b, &f), 0);
  EXPECT_TRUE(near(f.arc.centre, {8, 2, 0}));
  EXPECT_TRUE(near(f.arc.start, {8, 0, 0}));
  EXPECT_TRUE(near(f.arc.end, {10, 2, 0}));
  EXPECT_NEAR(std::fabs(f.arc.sweep), GEO_PI / 2, 1e-12);
  EXPECT_TRUE(near(f.a.p1, {8, 0, 0}));
  EXPECT_TRUE(near(f.b.p0, {10, 2, 0}));
  // f carries the arc and the two trimmed neighbours; applying it trims both lines in the list and
  // puts the arc between them, so two elements become three.
  EXPECT_EQ(pathed_fillet_apply(&list_, a, b, &f), 1);
  ASSERT_EQ(list_.count, 3);
  EXPECT_EQ(elem(1)->kind, OT_ARC);
  EXPECT_TRUE(near(elem(2)->data.line.start, {10, 2, 0}));
}

TEST_F(PathElemsTest, AShortMiddleElementIsSwallowed) {
  // The middle line is 1.41 long, but a radius of 5 on its 45° turn would need 5 tan 22.5° = 2.07
  // of it. The fillet therefore goes between the outer lines, which would meet at (11, 0), and has
  // its centre 5 from each at (6, 5).
  lines({{0, 0, 0}, {10, 0, 0}, {11, 1, 0}, {11, 10, 0}}, true);
  std::int32_t a = 0, b = 1;
  PATHED_FILLET f;
  ASSERT_EQ(pathed_fillet(&list_, &a, 5, &b, &f), 0);
  EXPECT_EQ(a, 0);
  // The indices go in by address because the call can move them; b now names the line after the
  // swallowed one, and applying needs these moved values.
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(near(f.arc.centre, {6, 5, 0}));
  pathed_fillet_apply(&list_, a, b, &f);
  ASSERT_EQ(list_.count, 3);
  EXPECT_TRUE(near(elem(0)->p1, {6, 0, 0}));
  EXPECT_EQ(elem(1)->kind, OT_ARC);
  EXPECT_TRUE(near(elem(2)->p0, {11, 5, 0}));
  EXPECT_TRUE(near(elem(2)->p1, {11, 10, 0}));
}

TEST_F(PathElemsTest, ALineUsedUpGivesItsPlaceToTheArc) {
  // The first line is 2 long and a radius of 2 at a right angle takes 2 from it, so nothing
  // remains. The second has 8 left of its 10.
  lines({{0, 0, 0}, {2, 0, 0}, {2, 10, 0}}, true);
  std::int32_t a = 0, b = 1;
  PATHED_FILLET f;
  ASSERT_EQ(pathed_fillet(&list_, &a, 2, &b, &f), 0);
  EXPECT_TRUE(f.a_vanishes);
  EXPECT_FALSE(f.b_vanishes);
  pathed_fillet_apply(&list_, a, b, &f);
  ASSERT_EQ(list_.count, 2);
  EXPECT_EQ(elem(0)->kind, OT_ARC);
  EXPECT_EQ(elem(0)->flags & PATHED_STARTS, PATHED_STARTS);  // the piece still starts there
}

TEST_F(PathElemsTest, CornersThatCannotBeFilleted) {
  // A line running on tangentially into an arc.
  lines({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, true);
  PATH_ELEM* arc = elem(1);
  arc->kind = OT_ARC;
  // The arc about (10, 5) starts at 270°, which is (10, 0), and heads along +x there, the
  // direction in which the line arrives.
  arc->data.arc = ARC_DATA{{5, {0, 0, 1}, {10, 5, 0}}, {10, 0, 0}, {15, 5, 0}, 3 * GEO_PI / 2, GEO_PI / 2};
  arc->p1 = {15, 5, 0};
  const struct {
    const char* what;
    std::int32_t a, b;
    double r;
    int code;
  } cases[] = {
      {"tangent", 0, 1, 1, PATHED_FILLET_NOT_PLANAR},
      {"at the open end", 1, 0, 1, PATHED_FILLET_NO_CORNER},
      {"a radius below the tolerance", 0, 1, 1e-9, PATHED_FILLET_ARGS},
      {"a radius that is no number", 0, 1, std::nan(""), PATHED_FILLET_ARGS},
      {"an index outside", 0, 5, 1, PATHED_FILLET_ARGS},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Fresh copies, since the call takes the indices by address and the table is const.
    std::int32_t a = k.a, b = k.b;
    PATHED_FILLET f;
    EXPECT_EQ(pathed_fillet(&list_, &a, k.r, &b, &f), k.code);
  }
}

TEST_F(PathElemsTest, APointLocatesItsElementAndTheNearerVertex) {
  lines({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, true);
  PATH_ELEM* arc = elem(1);
  arc->kind = OT_ARC;
  // A quarter circle of radius 10 about the origin, from (10, 0) to (0, 10), so vertices 1, 2 and
  // 3 are the origin, (10, 0) and (0, 10).
  arc->data.arc = ARC_DATA{{10, {0, 0, 1}, {0, 0, 0}}, {10, 0, 0}, {0, 10, 0}, 0, GEO_PI / 2};
  arc->p1 = {0, 10, 0};
  const struct {
    const char* what;
    D_POINT p;
    int found;
    std::int32_t element, vertex;
  } cases[] = {
      {"on the line, nearer its start", {2, 0, 0}, 1, 1, 1},
      {"on the arc near its end: the vertex after it", {10 * std::cos(1.4), 10 * std::sin(1.4), 0}, 1, 2, 3},
      {"on the arc near its start", {10 * std::cos(0.2), 10 * std::sin(0.2), 0}, 1, 2, 2},
      {"off the path", {5, 5, 0}, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::int32_t element = 0, vertex = 0;
    ASSERT_EQ(pathed_find_vertex_at_point(&element, &k.p, &list_, list_.count, &vertex), k.found);
    if (!k.found) continue;
    EXPECT_EQ(element, k.element);
    EXPECT_EQ(vertex, k.vertex);
  }
}

TEST_F(PathElemsTest, EveryCornerOfAClosedRectangle) {
  // Passed as closed, so the joint at the origin is filleted like the other three: four lines and
  // four arcs. Each side loses 2 at both ends, leaving 16 and 6, so no element is used up.
  lines({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}}, false);
  EXPECT_EQ(pathed_fillet_every(&list_, 2, 1), 4);
  ASSERT_EQ(list_.count, 8);
  for (std::int32_t i = 0; i < 8; ++i) {
    const PATH_ELEM* e = elem(i);
    // The modulo takes the last element back to the first and so tests the closing joint as well.
    const PATH_ELEM* next = elem((i + 1) % 8);
    EXPECT_TRUE(near(e->p1, next->p0)) << i;  // still joined all round
    EXPECT_EQ(e->kind, i % 2 ? OT_ARC : OT_LINE) << i;
  }
}

}  // namespace
