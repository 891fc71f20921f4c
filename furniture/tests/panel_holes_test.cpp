/*
 * Checks CollectSectionHoles, FindHoleFace and ExtendBoxByObjects on a section record built by
 * hand instead of cut from a model. The fixture puts one face into rec_, each test adds the holes
 * and further faces it needs, and collect() turns them into drafting entities on rec_.objects. The
 * tests then pick entities out of that list by type and compare counts, line styles, extents and
 * label text. The arrays must be initialised before a face or hole is appended, and the entity
 * list has to be emptied before a second collect() in the same test.
 */
#include "furniture/drawing/panel_holes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom/tests/model/model_fixture.h"
#include "geom/model/o_extents.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_seams.h"
#include "scene/drafting/drafting.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using model_test::ModelTest;

// One face box 100 by 50, 16 deep below the section plane (its top at z = 0).
class PanelHolesTest : public ModelTest {
 protected:
  void SetUp() override {
    drafting_install();
    ModelTest::SetUp();
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    draft_seams = DRAFT_SEAMS{};
    barr_init(&rec_.faces, sizeof(SECTION_FACE));
    barr_init(&rec_.holes, sizeof(SECTION_HOLE));
    mat4_identity(&rec_.matrix);
    lst_init(&rec_.objects);
    face({0, 0, -16, 100, 50, 0});
  }
  // rec_.objects and the two arrays are owned by the fixture, so they are released by hand. The
  // global draft_seams is reset to keep one test's state from reaching the next.
  void TearDown() override {
    obj_destroy_list(&rec_.objects);
    barr_free(&rec_.faces);
    barr_free(&rec_.holes);
    draft_info_free();
    draft_seams = DRAFT_SEAMS{};
    ModelTest::TearDown();
    omod_clear_cell_providers();
  }
  // The numbers are the low corner x, y, z and then the high corner. The copy takes as many as are
  // passed, so a list must not be longer than f.box.
  void face(std::initializer_list<double> box) {
    SECTION_FACE f{};
    std::copy(box.begin(), box.end(), f.box);
    barr_append(&rec_.faces, &f);
  }
  void hole(std::int16_t kind, D_POINT start, D_POINT end, double radius) {
    const SECTION_HOLE h{kind, start, end, radius};
    barr_append(&rec_.holes, &h);
  }
  // A through hole at (x, y).
  void through(std::int16_t kind, double x, double y, double radius = 2.5) {
    // From z = -16 to 0 the hole spans the whole depth of the fixture's face.
    hole(kind, {x, y, -16}, {x, y, 0}, radius);
  }
  std::vector<ENT_HEADER*> of_type(int type) const {
    std::vector<ENT_HEADER*> v;
    for (ENT_HEADER* e = rec_.objects.first; e; e = e->links[0].next)
      if (e->type == type) v.push_back(e);
    return v;
  }
  // Gives the first line of the group's first text member, or an empty string when there is no
  // text or it has no lines.
  static std::string label_of(ENT_HEADER* group) {
    for (ENT_HEADER* e = ent_data_as<GROUP_DATA>(group)->members.first; e; e = e->links[0].next)
      if (e->type == OT_TEXT) {
        const std::vector<std::string> lines = draft_text_lines(ent_data_as<TEXT_REC>(e)->text);
        return lines.empty() ? "" : lines[0];
      }
    return "";
  }
  int collect() { return CollectSectionHoles(&rec_, &settings_); }

  std::vector<std::uint8_t> font_;
  SECTION_DATA rec_{};
  HOLE_DRAW_SETTINGS settings_{1, 0.5, 0.25, 2, 7, {5, 3}};
};

TEST_F(PanelHolesTest, NoHolesStillDrawsAndAnswersOne) {
  EXPECT_EQ(collect(), 1);
  EXPECT_EQ(rec_.objects.count, 0);
}

TEST_F(PanelHolesTest, FourEqualHolesGetOneLabelAndChainsAboveOneUnit) {
  // The gaps along x are 30, 30 and 0.8, and the shared y leaves nothing to dimension in the other
  // direction.
  for (double x : {10.0, 40.0, 70.0, 70.8}) through(3, x, 20);
  ASSERT_EQ(collect(), 1);
  EXPECT_EQ(of_type(OT_CIRCLE).size(), 4u);
  for (ENT_HEADER* c : of_type(OT_CIRCLE)) {
    EXPECT_EQ(c->line_type, 0);
    EXPECT_EQ(c->line_width, 5);
    EXPECT_EQ(c->colour, 7);
  }
  EXPECT_EQ(of_type(OT_LINE).size(), 8u);  // two centre lines each
  // Along x: 30 and 30 dimensioned, 0.8 not; along y all share one value.
  EXPECT_EQ(of_type(OT_DIM).size(), 2u);
  const std::vector<ENT_HEADER*> labels = of_type(OT_GROUP);
  ASSERT_EQ(labels.size(), 1u);
  // The diameter 5 is twice the default radius 2.5, and 4 is the number of equal holes. The full
  // stop also ends the last hex escape, which would swallow a following hex digit.
  EXPECT_EQ(label_of(labels[0]), "%%c5 4\xEE\xF2\xE2.");
}

TEST_F(PanelHolesTest, TiltedHoleLeftOutAndBackBlindHoleDashed) {
  // The axis moves from x = 10 to x = 12, so it is not square to the section plane.
  hole(1, {10, 10, -16}, {12, 10, 0}, 2);  // tilted
  // Ten deep from the bottom at -16, it stops at -6 and never reaches the top at 0, hence the
  // different circle line type below.
  hole(2, {50, 25, -16}, {50, 25, -6}, 4);  // blind from the back
  ASSERT_EQ(collect(), 1);
  const std::vector<ENT_HEADER*> circles = of_type(OT_CIRCLE);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0]->line_type, 3);
  for (ENT_HEADER* l : of_type(OT_LINE)) EXPECT_EQ(l->line_type, 5);
  const std::vector<ENT_HEADER*> labels = of_type(OT_GROUP);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(label_of(labels[0]), "%%c8 1\xEE\xF2\xE2.");
}

TEST_F(PanelHolesTest, HoleOutsideEveryFaceIsLeftOut) {
  through(1, 130, 20);
  through(1, 50, 20);
  ASSERT_EQ(collect(), 1);
  ASSERT_EQ(of_type(OT_CIRCLE).size(), 1u);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(of_type(OT_CIRCLE)[0], &lo, &hi), 1);
  // The middle of the circle's extents tells which hole survived: the one at x = 50, not the one
  // at 130, past the box's edge at 100.
  EXPECT_NEAR((lo.x + hi.x) / 2, 50, 1e-9);
}

TEST_F(PanelHolesTest, FirstFaceMetWinsAndPointsStayAsGiven) {
  face({40, 0, -16, 140, 50, 0});
  struct Case {
    D_POINT start, end;
    std::int32_t face;
  };
  const std::vector<Case> cases = {
      {{50, 20, -16}, {50, 20, 0}, 0},    // in both boxes: the first
      {{120, 20, -16}, {120, 20, 0}, 1},  // only in the second
      {{120, 20, 0}, {120, 20, -16}, 1},  // start above end: end is the low point
      {{50, 20, 5}, {50, 20, 10}, -1},    // above every face
  };
  for (const Case& c : cases) {
    BARR items{};
    barr_init(&items, sizeof(HOLE_ITEM));
    HOLE_ITEM item{1, 2, c.start, c.end, 0, -1};
    // The answer is 1 even when no face matches; only the count of items tells a found hole from a
    // dropped one.
    ASSERT_EQ(FindHoleFace(&item, &items, &rec_), 1);
    if (c.face < 0) {
      EXPECT_EQ(items.count, 0);
    } else {
      ASSERT_EQ(items.count, 1);
      const auto* got = static_cast<const HOLE_ITEM*>(barr_at(&items, 0));
      EXPECT_EQ(got->face, c.face);
      // The reversed case must keep its start at 0 and end at -16: the search works out the low
      // point without swapping the stored ones.
      EXPECT_EQ(got->start.z, c.start.z);
      EXPECT_EQ(got->end.z, c.end.z);
    }
    barr_free(&items);
  }
}

TEST_F(PanelHolesTest, DrawingDoesNotDependOnFaceOrder) {
  face({40, 0, -16, 140, 50, 0});
  through(1, 120, 20);
  ASSERT_EQ(collect(), 1);
  D_POINT lo1, hi1;
  ASSERT_EQ(obj_extents(of_type(OT_CIRCLE).at(0), &lo1, &hi1), 1);
  // Without this the first run's circle would still head the list, and the second comparison would
  // measure it again.
  obj_destroy_list(&rec_.objects);
  // The hole at x = 120 lies only in the second box, so the swap changes its face index from 1 to
  // 0 while the drawing must stay the same.
  std::swap(*static_cast<SECTION_FACE*>(barr_at(&rec_.faces, 0)), *static_cast<SECTION_FACE*>(barr_at(&rec_.faces, 1)));
  ASSERT_EQ(collect(), 1);
  D_POINT lo2, hi2;
  ASSERT_EQ(obj_extents(of_type(OT_CIRCLE).at(0), &lo2, &hi2), 1);
  EXPECT_TRUE(geo_test::near(lo1, lo2));
  EXPECT_TRUE(geo_test::near(hi1, hi2));
}

TEST_F(PanelHolesTest, ExtendBoxKeepsWhatItHad) {
  ENT_LIST list;
  lst_init(&list);
  const D_POINT a{1, 2, 0}, b{3, 4, 0};
  lst_append(&list, obj_new_line(&a, &b));
  D_POINT lo{0, 3, 0}, hi{2, 3, 0};
  // The line runs from (1, 2) to (3, 4). Low x stays 0 and low y drops from 3 to 2; high x grows
  // from 2 to 3 and high y from 3 to 4.
  ExtendBoxByObjects(&list, &lo, &hi);
  EXPECT_TRUE(geo_test::near(lo, {0, 2, 0}));
  EXPECT_TRUE(geo_test::near(hi, {3, 4, 0}));
  obj_destroy_list(&list);
}

}  // namespace
