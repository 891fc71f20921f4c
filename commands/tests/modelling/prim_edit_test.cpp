// pedit through the command loop and its dialogs: an arc turned into a circle,
// a box of negative sizes, the pick filter's owners and refusals, the kept and
// dropped flag bits, the polygon's sides and sizes, a cancelled dialog.
#include "commands/modelling/prim_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "commands/modelling/prim_edit_dialogs.h"
#include "commands/tests/modelling/modelling_env.h"
#include "geom/model/o_attr.h"
#include "geom/surface/prim_make.h"
#include "platform/ui/ui_headless.h"
#include "render/views/local_frames.h"
#include "testing/headless_boxes.h"

namespace {

using modelling_test::ModellingTest;

// Runs pedit on named entities while a prepared script answers its dialog, then checks the entity
// that takes the old one's place. The script has to be loaded before the command is typed. Because
// an edit can replace the entity, the tests fetch the result again from the scene through only
// instead of keeping the old pointer.
class PrimEditTest : public ModellingTest {
 protected:
  void TearDown() override {
    // Steps left over from one test would otherwise still be loaded when the next one opens a
    // dialog.
    plat::headless_ui().clear_scripts();
    ModellingTest::TearDown();
  }
  static void answer(const std::string& steps) { plat::headless_ui().load_answer_script("dialog\n" + steps); }
  // Any count other than one is reported as a failure and gives null, so callers check the pointer
  // before using it.
  static ENT_HEADER* only(int type) {
    const auto all = scene_of(type);
    EXPECT_EQ(all.size(), 1u) << type;
    return all.size() == 1 ? all[0] : nullptr;
  }
};

TEST_F(PrimEditTest, AnArcOfAFullTurnComesBackAsACircleWithItsAttributesAndBits) {
  ENT_HEADER* a = obj_alloc(OT_ARC);
  ARC_DATA arc{};
  arc.radius = 5, arc.normal = {0, 0, 1}, arc.centre = {0, 0, 0};
  // A quarter circle of radius 5, from (5, 0, 0) to (0, 5, 0).
  arc.start = {5, 0, 0}, arc.end = {0, 5, 0}, arc.start_angle = 0, arc.sweep = M_PI / 2;
  *ent_data_as<ARC_DATA>(a) = arc;
  a->colour = 7, a->layer = 3;
  // Two bits that must survive the edit and two that must not, set together so one edit shows
  // both.
  a->flags2 |= ENT2_KEEP | ENT2_REVERSED | ENT2_SELECTED | ENT2_MARKER;
  named(a, "a1");
  // Read before the edit, since the Arc is no longer in the scene afterwards.
  const std::int32_t set = obj_attr_set_id(a);
  answer("set 115 360\npress 1\n");
  type({"pedit a1"});
  ASSERT_TRUE(scene_of(OT_ARC).empty());
  ENT_HEADER* c = only(OT_CIRCLE);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->colour, 7);
  EXPECT_EQ(c->layer, 3);
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(c)->radius, 5);
  EXPECT_EQ(c->flags2 & (ENT2_KEEP | ENT2_REVERSED), ENT2_KEEP | ENT2_REVERSED);
  EXPECT_EQ(c->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
  EXPECT_EQ(obj_attr_set_id(c), set);
  // Removing the Arc and adding the Circle count as one undo step.
  EXPECT_EQ(undo_count(), 1);
  // Cancelled: nothing changes and no step is left.
  ASSERT_TRUE(mac_set_output_target(mac_lookup_var("c1", 0, 0)));
  // Stores the circle in the variable c1, so that the next pedit can pick it by name.
  ASSERT_EQ(obj_store_output(c), 1);
  // A radius of 9 is entered, but button 2 cancels the dialog, so the radius stays 5.
  answer("set 101 9\npress 2\n");
  type({"pedit c1"});
  EXPECT_EQ(ent_data_as<CIRCLE_DATA>(only(OT_CIRCLE))->radius, 5);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(PrimEditTest, ABoxOfNegativeSizeKeepsItsExtent) {
  const double dims[3] = {10, 20, 5};
  ENT_HEADER* b = prim_create_body(1, dims, nullptr);
  ASSERT_NE(b, nullptr);
  named(b, "b1");
  // The x size goes from 10 to -10: the box then spans -10 to 0 in x.
  answer("set 10000 -10\npress 10004\n");
  type({"pedit b1"});
  ENT_HEADER* n = only(OT_BREP);
  ASSERT_NE(n, nullptr);
  D_POINT lo, hi;
  world_box(n, &lo, &hi);
  EXPECT_NEAR(lo.x, -10, 1e-9);
  EXPECT_NEAR(hi.x, 0, 1e-9);
  EXPECT_NEAR(hi.y - lo.y, 20, 1e-9);
  const std::uint8_t* blob = prim_body_blob(n);
  double x = 0;
  // The size starts at byte 2 of the record, so it is copied out instead of read through a double
  // pointer. It is stored as a positive 10; the sign shows only in the box's position.
  std::memcpy(&x, blob + 2, sizeof x);
  EXPECT_EQ(x, 10);
}

TEST_F(PrimEditTest, ThePickTakesTheOwnerOfARecordAndRefusesPlainPaths) {
  type({"#r rectangle 0,0,0 100,50,0"});
  ENT_HEADER* rect = only(OT_PATH);
  ASSERT_NE(rect, nullptr);
  ENT_HEADER* member = ent_data_as<PATH_DATA>(rect)->members.first;
  EXPECT_EQ(pedit_pick_filter(member), rect);
  // The same path without its record is no primitive any more.
  std::uint8_t* big = nullptr;
  std::uint8_t data[32];
  // A rectangle's record answers with 400; the polygon's further down gives 401.
  ASSERT_EQ(path_build_record_get(rect, &big, data, sizeof data), 400);
  // The members' layer carries over to the rebuilt ones; the defaults stay the user's.
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(rect)->members.first; m; m = m->links[0].next) m->layer = 4;
  const std::uint8_t default_layer = scene_state.ent_defaults.layer;
  answer("set 101 30\nset 102 40\npress 1\n");
  type({"pedit r"});
  ENT_HEADER* edited = only(OT_PATH);
  ASSERT_NE(edited, nullptr);
  ASSERT_EQ(path_build_record_get(edited, &big, data, sizeof data), 400);
  double sizes[2];
  std::memcpy(sizes, data, sizeof sizes);
  EXPECT_EQ(sizes[0], 30);
  EXPECT_EQ(sizes[1], 40);
  // The box starts inside out, so the first point sets both corners.
  D_POINT lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (ENT_HEADER* m = ent_data_as<PATH_DATA>(edited)->members.first; m; m = m->links[0].next) {
    ASSERT_EQ(m->type, OT_LINE);
    vec3_bbox_extend(&ent_data_as<LINE_DATA>(m)->start, &lo, &hi);
    vec3_bbox_extend(&ent_data_as<LINE_DATA>(m)->end, &lo, &hi);
  }
  // 30 * 40 = 1200; the product holds whichever side lies along x.
  EXPECT_NEAR((hi.x - lo.x) * (hi.y - lo.y), 1200, 1e-6);
  EXPECT_NEAR(lo.x, 0, 1e-9);
  EXPECT_EQ(ent_data_as<PATH_DATA>(edited)->members.first->layer, 4);
  EXPECT_EQ(scene_state.ent_defaults.layer, default_layer);
  ENT_HEADER* plain = line("l1", {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(pedit_pick_filter(plain), nullptr);
}

TEST_F(PrimEditTest, PolygonSidesAreCheckedAndASideGivesTheRadii) {
  // For a hexagon of circumradius 10 the inradius is 10 * cos 30 degrees = 8.66, and its side
  // equals the circumradius.
  EXPECT_NEAR(poly_inradius(6, 10), 8.660254037844386, 1e-12);
  EXPECT_NEAR(poly_circumradius_from_side(6, 10), 10, 1e-12);
  EXPECT_NEAR(poly_side(4, 10), 10 * std::sqrt(2.0), 1e-12);
  type({"#p polygon 0,0,0 5,0,0"});
  ordel_test::HeadlessBoxes boxes;
  // 1025 sides are refused and the dialog stays open; the same script then enters 6 sides and a
  // side length of 10, which gives a radius of 10.
  answer("set 101 1025\npress 1\nset 101 6\ncheck 503 1\nset 104 10\nfocus 101\npress 1\n");
  type({"pedit p"});
  bool refused = false;
  for (const auto& b : boxes.shown()) refused |= b.text == txt_load(12669);
  EXPECT_TRUE(refused);
  ENT_HEADER* p = only(OT_PATH);
  ASSERT_NE(p, nullptr);
  std::uint8_t* big = nullptr;
  std::uint8_t data[32];
  ASSERT_EQ(path_build_record_get(p, &big, data, sizeof data), 401);
  std::int16_t sides = 0;
  double radius = 0;
  // The record holds a two-byte side count followed directly by the radius at byte 2, hence the
  // copies.
  std::memcpy(&sides, data, 2);
  std::memcpy(&radius, data + 2, 8);
  EXPECT_EQ(sides, 6);
  EXPECT_NEAR(radius, 10, 1e-9);
}

}  // namespace
