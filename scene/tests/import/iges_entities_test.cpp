// IGES entities made scene objects: referenced data (matrices, colours,
// properties, planes), lines, circular arcs, composite curves and vertex
// lists, read through the tests' IGES reader.
#include "scene/import/iges_entities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "geom/surface/surf_builder.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/tests/import/iges_test_reader.h"

namespace {

using model_test::ModelTest;
// Feeds small IGES files to the importer and checks the objects or the data each entity leaves. A
// test adds entities to reader_ as parameter text, keeps the directory number add() returns, and
// calls run(), which gives one result per entity in directory order: 1 for converted, 0 for
// refused. Directory numbers run 1, 3, 5 and so on, and entities name one another by them. A
// referenced entity must therefore be added before its user, and several tests break that order on
// purpose to see the user refused.
constexpr double kIgesPi = 3.14159265358979323846;

class IgesEntityTest : public ModelTest {
 protected:
  void TearDown() override {
    // Frees the objects while the model is still up; reader_ itself outlives TearDown, being a
    // member.
    obj_destroy_list(reader_.list());
    ModelTest::TearDown();
  }
  std::vector<ENT_HEADER*> objects() {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = reader_.list()->first; e; e = e->links[0].next) v.push_back(e);
    return v;
  }
  // Whether field n of 12687 was shown (its text up to the first number).
  bool shown_field(int n) const {
    // The message shown has its numbers filled in, so only the text before the first % can be
    // looked for. With no % in the field, find gives npos and substr keeps the whole text.
    std::string head = txt_res_field(12687, n);
    head = head.substr(0, head.find('%'));
    for (const std::string& l : lines())
      if (l.find(head) != std::string::npos) return true;
    return false;
  }
  iges_test::Reader reader_;
};

TEST_F(IgesEntityTest, ColourDefinitionsTakeTheNearestPaletteColour) {
  // The palette hook is a global, so it is saved here and restored at the end for the tests that
  // follow.
  const APP_SEAMS saved = app_seams;
  // A palette of greys but entry 12 pure red (0x00BBGGRR) and 10 pure green.
  app_seams.pal_index_to_rgb = [](int i) -> std::uint32_t {
    if (i == 12) return 0x0000FF;
    if (i == 10) return 0x00FF00;
    const std::uint32_t g = static_cast<std::uint32_t>(i);
    return g | g << 8 | g << 16;
  };
  const std::int32_t red = reader_.add(314, 0, "314,100.,0.,0.,3HRED;");
  const std::int32_t dark = reader_.add(314, 0, "314,0.,0.,0.;");
  const std::int32_t white = reader_.add(314, 0, "314,100.,100.,100.;");
  // The last argument is the entity's colour. A negative one points to a colour definition by its
  // directory number, here the red one.
  const std::int32_t line = reader_.add(110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, -red);
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(*static_cast<std::int32_t*>(reader_.entry(red)->data), 12);
  EXPECT_EQ(*static_cast<std::int32_t*>(reader_.entry(dark)->data), 0);
  // In this palette entry 255 would match white exactly, so 239 shows that the search does not go
  // past that entry.
  EXPECT_EQ(*static_cast<std::int32_t*>(reader_.entry(white)->data), 239);  // 100 % is 255
  EXPECT_EQ(reader_.entry(line)->object->colour, 12);
  app_seams = saved;
}

TEST_F(IgesEntityTest, MatricesOfOtherFormsAndLaterOnesAreRefused) {
  // The values are a plain identity, so it is the form number alone that gets this matrix refused,
  // and the line using it fails with it.
  const std::int32_t form1 = reader_.add(124, 1, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;");
  reader_.add(110, 0, "110,0.,0.,0.,1.,0.,0.;", form1);
  // Matrix 9 is the fifth entity, added two entries further on; the check on good confirms the
  // number.
  const std::int32_t later_user = reader_.add(110, 0, "110,0.,0.,0.,1.,0.,0.;", 9);
  reader_.add(100, 0, "100,0.,0.,0.,1.,0.,1.,0.;", 99);
  const std::int32_t good = reader_.add(124, 0, "124,1.,0.,0.,5.,0.,1.,0.,6.,0.,0.,1.,7.;");
  EXPECT_EQ(good, 9);
  EXPECT_EQ(reader_.run(), (std::vector<int>{0, 0, 0, 0, 1}));
  EXPECT_TRUE(shown_field(3));  // a 124 of form 1, and one later in the directory
  EXPECT_TRUE(shown_field(2));  // a pointer outside the directory
  EXPECT_EQ(reader_.entry(later_user)->object, nullptr);
  EXPECT_TRUE(objects().empty());
}

TEST_F(IgesEntityTest, LinesAndArcsTakeTheirMatrixWithItsTranslationInDrawingUnits) {
  // The entity's own matrix works in file units and the scale comes after it, so its shift of 5
  // must come out as 10.
  mat4_scale_uniform(&reader_.ctx()->import_matrix, 2);  // file unit = 2 drawing units
  // A quarter turn about z and a shift of (5, 0, 0) file units.
  const std::int32_t m = reader_.add(124, 0, "124,0.,-1.,0.,5.,1.,0.,0.,0.,0.,0.,1.,0.;");
  const std::int32_t line = reader_.add(110, 0, "110,1.,0.,0.,2.,0.,0.;", m);
  const std::int32_t arc = reader_.add(100, 0, "100,0.,0.,0.,1.,0.,0.,1.;", m);
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 1}));
  // (1, 0, 0) turns to (0, 1, 0), shifts to (5, 1, 0) and doubles to (10, 2, 0). The end (2, 0, 0)
  // goes to (10, 4, 0) in the same way.
  const auto* l = ent_data_as<LINE_DATA>(reader_.entry(line)->object);
  EXPECT_NEAR(l->start.x, 10, 1e-9);
  EXPECT_NEAR(l->start.y, 2, 1e-9);
  EXPECT_NEAR(l->end.y, 4, 1e-9);
  // The centre goes from (0, 0) to (5, 0) and then (10, 0). The end (0, 1) turns to (-1, 0),
  // shifts to (4, 0) and doubles to (8, 0).
  const auto* a = ent_data_as<ARC_DATA>(reader_.entry(arc)->object);
  EXPECT_NEAR(a->centre.x, 10, 1e-9);
  EXPECT_NEAR(a->radius, 2, 1e-9);
  EXPECT_NEAR(a->start.y, 2, 1e-9);
  EXPECT_NEAR(a->end.x, 8, 1e-9);
  EXPECT_NEAR(std::fabs(a->sweep), kIgesPi / 2, 1e-9);
}

TEST_F(IgesEntityTest, ArcsOfEqualEndsAreCirclesAndEndsOffTheCircleAreMovedOnto) {
  // The parameters are z, then centre, start and end as x, y pairs. Start and end are both (4, 1)
  // about (1, 1), so the radius is 3 at height z = 2.
  const std::int32_t circle = reader_.add(100, 0, "100,2.,1.,1.,4.,1.,4.,1.;");
  // The start fixes the radius at 2. The end (0, 2.5) gives only a direction and is pulled in to
  // (0, 2).
  const std::int32_t arc = reader_.add(100, 0, "100,0.,0.,0.,2.,0.,0.,2.5;");
  // An end on the centre has no direction to move along, so the arc is refused.
  const std::int32_t at_centre = reader_.add(100, 0, "100,0.,0.,0.,2.,0.,0.,0.;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 0}));
  ENT_HEADER* c = reader_.entry(circle)->object;
  ASSERT_EQ(c->type, OT_CIRCLE);
  EXPECT_NEAR(ent_data_as<CIRCLE_DATA>(c)->radius, 3, 1e-12);
  EXPECT_NEAR(ent_data_as<CIRCLE_DATA>(c)->centre.z, 2, 1e-12);
  const auto* a = ent_data_as<ARC_DATA>(reader_.entry(arc)->object);
  EXPECT_NEAR(a->end.y, 2, 1e-12);
  EXPECT_NEAR(a->sweep, kIgesPi / 2, 1e-12);
  EXPECT_EQ(reader_.entry(at_centre)->object, nullptr);
}

TEST_F(IgesEntityTest, CompositeCurvesTurnTheirMembersToChain) {
  // The chain wanted is (0, 0), (1, 0), (1, 1), (0, 1). As stored, the first and third lines run
  // the other way, so these two get the reversed flag and the middle one does not.
  const std::int32_t a = reader_.add(110, 0, "110,1.,0.,0.,0.,0.,0.;");  // runs towards the join
  const std::int32_t b = reader_.add(110, 0, "110,1.,0.,0.,1.,1.,0.;");
  const std::int32_t c = reader_.add(110, 0, "110,0.,1.,0.,1.,1.,0.;");  // runs against the chain
  const std::int32_t path = reader_.add(102, 0, "102,3," + std::to_string(a) + "," + std::to_string(b) + "," +
                                                      std::to_string(c) + ";");
  reader_.add(102, 0, "102,1,13;");  // names an entity later in the directory
  reader_.add(502, 1, "502,0;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
  ENT_HEADER* p = reader_.entry(path)->object;
  ASSERT_EQ(p->type, OT_PATH);
  const ENT_LIST& members = ent_data_as<PATH_DATA>(p)->members;
  ASSERT_EQ(members.count, 3);
  EXPECT_NE(members.first->flags2 & ENT2_REVERSED_PATH, 0);
  EXPECT_EQ(members.first->links[0].next->flags2 & ENT2_REVERSED_PATH, 0);
  EXPECT_NE(members.last->flags2 & ENT2_REVERSED_PATH, 0);
  D_POINT s{}, e{};
  // The path's ends must honour the reversed flags: unflipped, the first line would start at (1,
  // 0) and the last would end at (1, 1).
  geo_curve_end_point(p, &s, 0);
  geo_curve_end_point(p, &e, 1);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(e.x, 0, 1e-12);
  EXPECT_NEAR(e.y, 1, 1e-12);
  EXPECT_EQ(objects().size(), 4u);  // the members stay as entities of their own
}

TEST_F(IgesEntityTest, VertexListsPropertiesAndPlanes) {
  // Two points with colour 2 in the directory entry; their objects come out with palette colour
  // 12.
  const std::int32_t pts = reader_.add(502, 1, "502,2,1.,2.,3.,4.,5.,6.;", 0, 2);
  const std::int32_t name = reader_.add(406, 15, "406,1,4HWALL;");
  // A name property must announce one value; this one announces two and is refused.
  reader_.add(406, 15, "406,2,4HWALL,3;");
  const std::int32_t level = reader_.add(406, 3, "406,2,7,5HFLOOR;");
  const std::int32_t plane = reader_.add(108, 0, "108,0.,0.,1.,5.,0,1.,2.,3.,10.;");
  // Differs from the plane above only in the fifth value, 3 in place of 0, and that is enough to
  // refuse it.
  reader_.add(108, 0, "108,0.,0.,1.,5.,3,1.,2.,3.,10.;");
  const std::int32_t empty = reader_.add(502, 1, "502,0;");  // no point: not converted
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 0, 1, 1, 0, 0}));
  EXPECT_EQ(reader_.entry(empty)->object, nullptr);
  ENT_HEADER* g = reader_.entry(pts)->object;
  ASSERT_EQ(g->type, OT_GROUP);
  const auto* gd = ent_data_as<GROUP_DATA>(g);
  ASSERT_EQ(gd->members.count, 2);
  EXPECT_EQ(gd->members.first->colour, 12);
  EXPECT_DOUBLE_EQ(gd->box[1].z, 6);
  // The text starts 4 bytes into the data, as it does for the level below, which keeps its number
  // in those first 4 bytes.
  EXPECT_STREQ(static_cast<const char*>(reader_.entry(name)->data) + 4, "WALL");
  EXPECT_EQ(*static_cast<const std::int32_t*>(reader_.entry(level)->data), 7);
  EXPECT_STREQ(static_cast<const char*>(reader_.entry(level)->data) + 4, "FLOOR");
  // The data is an array of doubles: the four coefficients at 0 to 3, then the point at 4 to 6.
  // The whole number between them in the parameters is not kept, so v[6] is the point's z, 3.
  const auto* v = static_cast<const double*>(reader_.entry(plane)->data);
  EXPECT_DOUBLE_EQ(v[3], 5);
  EXPECT_DOUBLE_EQ(v[6], 3);
  // Matches the four entities with result 1, not the three scene objects of the vertex list (two
  // points and their group).
  EXPECT_EQ(reader_.ctx()->created, 4);
}

TEST_F(IgesEntityTest, ParametersRunOverSeveralLines) {
  std::string params = "110";
  for (int i = 0; i < 6; ++i) params += ",             " + std::to_string(i) + ".";
  params += ";";
  // Guards the test itself: a shorter text would fit on one line and prove nothing.
  ASSERT_GT(params.size(), 64u);
  const std::int32_t line = reader_.add(110, 0, params);
  reader_.add(110, 0, "110,0.,0.,0.,0.,0.,1.;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1}));
  const auto* l = ent_data_as<LINE_DATA>(reader_.entry(line)->object);
  // The six numbers are 0 to 5 in order, so end.z is the last one and comes from a later line than
  // the start.
  EXPECT_DOUBLE_EQ(l->end.z, 5);
}

}  // namespace

namespace {

TEST_F(IgesEntityTest, BSplinesOfDegreeOneAreLinesAndOthersSplines) {
  // The first count is the highest point index, the second the degree: 3 and 1 mean four points,
  // and so three straight members in a path. With two points, as in the next entity, a single line
  // is made instead of a path.
  const std::int32_t polygon = reader_.add(
      126, 0, "126,3,1,0,0,1,0,0.,0.,1.,2.,3.,3.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,1.,1.,0.,0.,1.,0.,0.,1.,0.,0.,1.;");
  const std::int32_t one = reader_.add(126, 0, "126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,2.,0.,0.,0.,1.;");
  // A quadratic arc of three points, closed flag set.
  const std::int32_t quad = reader_.add(
      126, 0, "126,2,2,0,1,0,0,0.,0.,0.,4.,4.,4.,1.,0.7071067811865476,1.,1.,0.,0.,1.,1.,0.,0.,1.,0.,0.,4.,0.,0.,1.;");
  reader_.add(126, 0, "126,40000,2,0,0,0,0,0.,0.;");   // counts past a spline
  // A highest index of 5 with degree 2 needs nine knots before any weight or point, but only four
  // numbers follow.
  reader_.add(126, 0, "126,5,2,0,0,0,0,0.,0.,0.,1.;");  // counts the parameters do not back
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 1, 0, 0}));
  ENT_HEADER* p = reader_.entry(polygon)->object;
  ASSERT_EQ(p->type, OT_PATH);
  EXPECT_EQ(ent_data_as<PATH_DATA>(p)->members.count, 3);
  EXPECT_EQ(reader_.entry(one)->object->type, OT_LINE);
  ENT_HEADER* s = reader_.entry(quad)->object;
  ASSERT_EQ(s->type, OT_SPLINE);
  const auto* d = ent_data_as<SPLINE_DATA>(s);
  EXPECT_EQ(d->degree, 2);
  EXPECT_EQ(d->point_count, 3);
  EXPECT_NE(d->kind & SPL_DATA_CLOSED, 0);
  ASSERT_EQ(d->knot_count, 6);
  // The file's knots run from 0 to 4 and are brought to the range 0 to 1, so the last one reads 1.
  EXPECT_DOUBLE_EQ(d->knots[5], 1.0);
  // extra[i].v.y holds the weight of point i.
  EXPECT_NEAR(d->extra[1].v.y, 0.7071067811865476, 1e-15);
}

}  // namespace

namespace {

TEST_F(IgesEntityTest, TabulatedCylindersRuleTheirDirectrixToItsMovedCopy) {
  const std::int32_t arc = reader_.add(100, 0, "100,0.,0.,0.,2.,0.,0.,2.;");
  // The three numbers are where the directrix's start point ends up, not a shift. From (2, 0, 0)
  // to (2, 0, 5) the move is (0, 0, 5), so x stays within 2; taken as a shift it would reach 4.
  const std::int32_t wall = reader_.add(122, 0, "122," + std::to_string(arc) + ",2.,0.,5.;");
  // Directory number 7 is the line added next. It converts well by itself, but is not there yet
  // when this entity is read.
  reader_.add(122, 0, "122,7,0.,0.,1.;");  // its directrix comes later
  reader_.add(110, 0, "110,0.,0.,0.,1.,0.,0.;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 0, 1}));
  ENT_HEADER* b = reader_.entry(wall)->object;
  ASSERT_NE(b, nullptr);
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(b, &lo, &hi));
  EXPECT_NEAR(lo.z, 0, 1e-9);
  EXPECT_NEAR(hi.z, 5, 1e-9);
  EXPECT_NEAR(hi.x, 2, 1e-6);
  EXPECT_NEAR(hi.y, 2, 1e-6);
}

}  // namespace

namespace {

// A bilinear patch 128 entity over the 2 x 2 points, first index fastest.
std::string patch(const std::vector<D_POINT>& pts) {
  // Highest indices 1 and 1 and degrees 1 and 1 come first, then five flags, two knot rows of 0,
  // 0, 1, 1 and four weights of 1.
  std::string s = "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.";
  // std::to_string writes six decimals, so coordinates should need no more than that.
  for (const D_POINT& p : pts) s += "," + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
  return s + ",0.,1.,0.,1.;";
}

TEST_F(IgesEntityTest, SplineSurfacesBecomeBodiesAndCollapsedRowsSwapTheDirections) {
  const std::int32_t flat = reader_.add(128, 0, patch({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0}}));
  // The first row (i = 0) collapses to one point: a triangle.
  const std::int32_t fan = reader_.add(128, 0, patch({{0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {4, 3, 0}}));
  reader_.add(128, 0, "128,40000,1,1,1,0,0,0,0,0;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 0}));
  for (std::int32_t de : {flat, fan}) {
    ENT_HEADER* b = reader_.entry(de)->object;
    ASSERT_NE(b, nullptr);
    D_POINT lo, hi;
    ASSERT_TRUE(obj_extents(b, &lo, &hi));
    // Both shapes fill the same 4 x 3 box, so the extents cannot tell whether the directions were
    // swapped; the loop below does.
    EXPECT_NEAR(hi.x, 4, 1e-9);
    EXPECT_NEAR(hi.y, 3, 1e-9);
  }
  // The second stored point: along the first direction unswapped, across it swapped.
  for (auto [de, x] : {std::pair{flat, 4.0}, std::pair{fan, 0.0}}) {
    SURF_DEF def{};
    ASSERT_TRUE(surf_body_definition(reader_.entry(de)->object, &def));
    EXPECT_NEAR(def.points[1].x, x, 1e-12);
    // The definition filled in belongs to the caller and is freed on each round.
    surf_definition_free(&def);
  }
}

}  // namespace

namespace {

TEST_F(IgesEntityTest, AHalfEllipseBecomesTwoSegmentsWeightedByARootOfAHalf) {
  // x^2/16 + y^2/4 = 1 from (4, 0) to (-4, 0): parallel end tangents.
  const std::int32_t half = reader_.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,0.,4.,0.,-4.,0.;");
  const std::int32_t quarter = reader_.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,0.,4.,0.,0.,2.;");
  reader_.add(104, 2, "104,0.0625,0.,0.25,0.,0.,-1.,0.,4.,0.,-4.,0.;");  // form 2 is refused
  // These coefficients give x^2 - y^2 = 0, a pair of crossing lines and no ellipse.
  reader_.add(104, 1, "104,1.,0.,-1.,0.,0.,0.,0.,1.,1.,2.,2.;");          // degenerate
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 0, 0}));
  const auto* d = ent_data_as<SPLINE_DATA>(reader_.entry(half)->object);
  // Two quadratic segments share their joint: 3 + 3 - 1 = 5 points. The even ones lie on the
  // ellipse, and points 1 and 3 are the corners that carry the weight.
  ASSERT_EQ(d->point_count, 5);
  EXPECT_NEAR(d->extra[1].v.y, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(d->extra[3].v.y, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(d->points[2].x, 0, 1e-12);
  EXPECT_NEAR(d->points[2].y, 2, 1e-12);
  EXPECT_NEAR(d->points[1].x, 4, 1e-12);
  EXPECT_NEAR(d->points[1].y, 2, 1e-12);
  // A quarter: the tangents meet at (4, 2) turning clockwise, so two
  // segments; the split point lies on the ellipse.
  const auto* q = ent_data_as<SPLINE_DATA>(reader_.entry(quarter)->object);
  ASSERT_EQ(q->point_count, 5);
  const D_POINT m = q->points[2];
  EXPECT_NEAR(m.x * m.x / 16 + m.y * m.y / 4, 1, 1e-12);
  // The ellipse equation alone would also hold for a split point on the far side; the signs place
  // it between (4, 0) and (0, 2).
  EXPECT_GT(m.x, 0);
  EXPECT_GT(m.y, 0);
}

TEST_F(IgesEntityTest, ConicArcsBelowTheAxisStayOnTheirEllipse) {
  // Counter-clockwise from (0, 2) round by (-4, 0) and (0, -2) to (4, 0), and
  // from the first quadrant to the third: the shoulders lie below the axis.
  const std::int32_t long_way = reader_.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,0.,0.,2.,4.,0.;");
  // On this ellipse the start (4 cos 30, 2 sin 30) lies at 30 degrees and the end (-2, -1.732) at
  // 240, a run of 210 degrees, more than half a turn.
  const std::int32_t down =
      reader_.add(104, 1, "104,0.0625,0.,0.25,0.,0.,-1.,0.,3.464101615137754,1.,-2.,-1.732050807568877;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1}));
  for (const std::int32_t at : {long_way, down}) {
    SPLINE sp;
    ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(reader_.entry(at)->object), &sp), 1);
    double lowest = 0;
    // 17 samples with both ends included; testing points between the control points shows that the
    // weights are right too.
    for (int i = 0; i <= 16; ++i) {
      double p[3];
      ASSERT_EQ(curve_point_at(&sp, i / 16.0, p, 0), 1);
      EXPECT_NEAR(p[0] * p[0] / 16 + p[1] * p[1] / 4, 1, 1e-12) << at << " " << i;
      lowest = std::min(lowest, p[1]);
    }
    spline_free(&sp);
    // A shoulder put on the wrong side would keep the curve high. The long way passes (0, -2), and
    // the other arc ends at y = -1.732, just under this bound.
    EXPECT_LT(lowest, -1.7) << at;
  }
}

}  // namespace

namespace {

TEST_F(IgesEntityTest, SurfacesOfRevolutionSpanFromTheStartToTheEndAngle) {
  const std::int32_t axis = reader_.add(110, 0, "110,0.,0.,0.,0.,0.,1.;");
  const std::int32_t side = reader_.add(110, 0, "110,1.,0.,0.,1.,0.,2.;");
  // This line neither meets the z axis nor runs parallel to it, and the surface made from it below
  // is refused.
  const std::int32_t skew = reader_.add(110, 0, "110,1.,0.,0.,0.,1.,2.;");
  const std::int32_t quarter =
      reader_.add(120, 0, "120," + std::to_string(axis) + "," + std::to_string(side) + ",0.,1.5707963267948966;");
  // Same axis and line as the quarter, turned from 90 to 180 degrees. If the start angle were
  // ignored, x would not stay between -1 and 0.
  const std::int32_t second = reader_.add(
      120, 0, "120," + std::to_string(axis) + "," + std::to_string(side) + ",1.5707963267948966,3.141592653589793;");
  reader_.add(120, 0, "120," + std::to_string(axis) + "," + std::to_string(skew) + ",0.,1.;");
  reader_.add(120, 0, "120," + std::to_string(side) + ",99,0.,1.;");
  EXPECT_EQ(reader_.run(), (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
  struct Want {
    std::int32_t de;
    double x0, x1;
  };
  for (const Want& w : {Want{quarter, 0, 1}, Want{second, -1, 0}}) {
    ENT_HEADER* b = reader_.entry(w.de)->object;
    ASSERT_NE(b, nullptr);
    D_POINT lo, hi;
    ASSERT_TRUE(obj_extents(b, &lo, &hi));
    EXPECT_NEAR(lo.x, w.x0, 1e-6);
    EXPECT_NEAR(hi.x, w.x1, 1e-6);
    // Both quarters lie on the side of positive y, so these bounds are shared and only the x range
    // tells them apart.
    EXPECT_NEAR(lo.y, 0, 1e-6);
    EXPECT_NEAR(hi.y, 1, 1e-6);
    EXPECT_NEAR(hi.z, 2, 1e-9);
  }
}

}  // namespace
