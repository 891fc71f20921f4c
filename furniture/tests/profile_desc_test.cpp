// Profile descriptions: the tag-62 blob read at its older lengths, the three
// path generators with their trims and refusals, the step editing's
// prompts, and a rebuild that cannot build keeping the old object.
#include "furniture/elements/profile_desc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "furniture/panels/profile_command.h"
#include "furniture/tests/elem_desc_fixture.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"

namespace {

constexpr double kHalf = std::numbers::pi;

using ProfileBlobTest = furn_test::ElemTest;

TEST_F(ProfileBlobTest, OlderLengthsReadWithTheirMissingFieldsZero) {
  ProfileDesc d;
  d.material = -3, d.path_kind = 2, d.path[4] = 1, d.texture_along = 1, d.developed = 1125;
  d.finish.mitre = 2, d.finish.angle = 0.5;
  ENT_HEADER* e = keep(composite(OT_GROUP));
  ASSERT_EQ(ProfileDescToBlob(e, &d), 1);
  EXPECT_EQ(blob_length(e), 194);
  ProfileDesc back;
  ASSERT_EQ(ObjBlob62Read(e, &back), 1);
  EXPECT_EQ(back.developed, 1125);
  EXPECT_EQ(back.finish, d.finish);

  const std::uint8_t* whole = e->blob;
  for (const auto& [length, along, developed] : {std::tuple{186, 1, 0.0}, {182, 0, 0.0}}) {
    ENT_HEADER* cut = keep(composite(OT_GROUP));
    cut->blob = cut_blob(whole, length);
    ASSERT_EQ(ObjBlob62Read(cut, &back), 1) << length;
    EXPECT_EQ(back.texture_along, along) << length;
    EXPECT_EQ(back.developed, developed) << length;
    EXPECT_EQ(back.material, -3);
    EXPECT_EQ(back.finish, d.finish);
  }
  ENT_HEADER* short_one = keep(composite(OT_GROUP));
  short_one->blob = cut_blob(whole, 181);
  EXPECT_EQ(ObjBlob62Read(short_one, &back), 0);
  EXPECT_EQ(back.material, 0);
  EXPECT_EQ(FindObjWithBlob62(short_one), short_one);
}

D_POINT last(const RailPath& p) { return p.points.back(); }

TEST(ProfilePaths, ArcByChordAndRise) {
  RailPath p;
  double length = 0;
  // A half circle of radius 50: rise equal to half the chord.
  const double half[4] = {100, 50, 0, 0};
  ASSERT_EQ(ProfilePathArcChord(sizeof half, half, &p, &length), 1);
  EXPECT_NEAR(length, 50 * kHalf, 1e-9);
  EXPECT_NEAR(p.points.front().x, 0, 1e-9);
  EXPECT_NEAR(last(p).x, 100, 1e-9);
  double top = 0;
  for (const D_POINT& q : p.points) top = std::max(top, q.y);
  EXPECT_NEAR(top, 50, 1e-9);
  // Trims take their lengths off along the arc: a quarter off the start
  // starts it at the top.
  const double trimmed[4] = {100, 50, 25 * kHalf, 10};
  ASSERT_EQ(ProfilePathArcChord(sizeof trimmed, trimmed, &p, &length), 1);
  EXPECT_NEAR(length, 25 * kHalf - 10, 1e-9);
  EXPECT_NEAR(p.points.front().x, 50, 1e-9);
  EXPECT_NEAR(p.points.front().y, 50, 1e-9);
  // A rise below: the arc below the chord.
  const double below[4] = {100, -20, 0, 0};
  ASSERT_EQ(ProfilePathArcChord(sizeof below, below, &p, &length), 1);
  for (const D_POINT& q : p.points) EXPECT_LE(q.y, 1e-9);
  for (const auto& v : {std::vector<double>{0, 50, 0, 0}, {100, 0, 0, 0}, {100, 50, 80, 80}, {100, 50, 0}}) {
    EXPECT_EQ(ProfilePathArcChord(static_cast<std::int32_t>(v.size() * sizeof(double)), v.data(), &p, &length), 0) << v.size();
  }
}

TEST(ProfilePaths, ArcByRadiusAndAngles) {
  RailPath p;
  double length = 0;
  const double v[5] = {200, 0, kHalf / 2, 0, 0};
  ASSERT_EQ(ProfilePathArcRadius(sizeof v, v, &p, &length), 1);
  EXPECT_NEAR(length, 100 * kHalf, 1e-9);
  EXPECT_NEAR(p.points.front().x, 200, 1e-9);
  EXPECT_NEAR(last(p).y, 200, 1e-9);
  // Through the mean angle the other way round.
  const double back[5] = {200, kHalf / 2, 0, 0, 50};
  ASSERT_EQ(ProfilePathArcRadius(sizeof back, back, &p, &length), 1);
  EXPECT_NEAR(length, 100 * kHalf - 50, 1e-9);
  EXPECT_NEAR(p.points.front().y, 200, 1e-9);
  const double none[5] = {0, 0, 1, 0, 0};
  EXPECT_EQ(ProfilePathArcRadius(sizeof none, none, &p, &length), 0);
  EXPECT_EQ(ProfilePathArcRadius(4 * sizeof(double), v, &p, &length), 0);
}

TEST(ProfilePaths, StraightBendStraight) {
  RailPath p;
  double length = 0;
  // 300 along x, a left quarter turn of radius 100, 200 along y.
  const double v[7] = {300, 200, kHalf / 2, 100, 0, 0, 0};
  ASSERT_EQ(ProfilePathBent(sizeof v, v, &p, &length), 1);
  EXPECT_NEAR(length, 500 + 50 * kHalf, 1e-9);
  EXPECT_NEAR(last(p).x, 400, 1e-9);
  EXPECT_NEAR(last(p).y, 300, 1e-9);
  // Three quarters of a turn left is a quarter turn right.
  const double right[7] = {300, 200, 1.5 * kHalf, 100, 0, 0, 0};
  ASSERT_EQ(ProfilePathBent(sizeof right, right, &p, &length), 1);
  EXPECT_NEAR(last(p).y, -300, 1e-9);
  // A trim longer than the first line takes the arc's start; a negative
  // one lengthens the end.
  const double trims[7] = {300, 200, kHalf / 2, 100, 0, 300 + 25 * kHalf, -40};
  ASSERT_EQ(ProfilePathBent(sizeof trims, trims, &p, &length), 1);
  EXPECT_NEAR(length, 25 * kHalf + 240, 1e-9);
  EXPECT_NEAR(last(p).y, 340, 1e-9);
  // Without a second length a single line.
  const double single[7] = {300, 0, kHalf / 2, 100, 0, 10, 20};
  ASSERT_EQ(ProfilePathBent(sizeof single, single, &p, &length), 1);
  EXPECT_EQ(p.points.size(), 2u);
  EXPECT_NEAR(length, 270, 1e-9);
  const double none[7] = {0, 200, 0, 0, 0, 0, 0};
  EXPECT_EQ(ProfilePathBent(sizeof none, none, &p, &length), 0);
  EXPECT_EQ(ProfilePathBent(6 * sizeof(double), v, &p, &length), 0);
}

TEST(ProfilePaths, ByKindWithTheEndsInPathOrder) {
  ProfileDesc d;
  d.start.mitre = 1, d.finish.mitre = 2;
  d.path[0] = 1200, d.trim_start = 50, d.trim_end = 25;
  RailPath p;
  double length = 0;
  const ElemEnd *a = nullptr, *b = nullptr;
  ASSERT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 1);
  EXPECT_EQ(length, 1125);
  EXPECT_EQ(p.points.front().x, 50);
  EXPECT_EQ(last(p).x, 1175);
  EXPECT_EQ(a, &d.start);
  // Kind 2: value 5 set exchanges the ends.
  d.path_kind = 2, d.path[1] = 300, d.path[2] = kHalf / 2, d.path[3] = 100, d.trim_start = d.trim_end = 0;
  ASSERT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 1);
  EXPECT_EQ(a, &d.start);
  d.path[4] = 1;
  ASSERT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 1);
  EXPECT_EQ(a, &d.finish);
  EXPECT_EQ(b, &d.start);
  // Kinds 1 and 3 from their first values; refusals give no path.
  d.path_kind = 1, d.path[0] = 100, d.path[1] = 50;
  ASSERT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 1);
  EXPECT_NEAR(length, 50 * kHalf, 1e-9);
  d.path_kind = 3, d.path[0] = 200, d.path[1] = 0, d.path[2] = kHalf / 2;
  ASSERT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 1);
  EXPECT_NEAR(length, 100 * kHalf, 1e-9);
  d.path[0] = 0;
  EXPECT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 0);
  d.path_kind = 0, d.path[0] = 75, d.trim_start = 50, d.trim_end = 25;
  EXPECT_EQ(ProfileDescPath(&d, &p, &length, &a, &b), 0);
}

// ---- Step editing over the macro request

std::vector<std::string> g_answers, g_defaults;
int answer_line(const char*, const std::int32_t*, const std::int32_t*, const char* shown, ReqLineFn, int) {
  g_defaults.push_back(shown ? shown : "");
  if (g_answers.empty()) return REQ_END;
  std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", g_answers.front().c_str());
  g_answers.erase(g_answers.begin());
  cmd_line.pc = 0;
  return 3;
}

class ProfileStepsTest : public furn_test::FurnMacroTest {
 protected:
  void SetUp() override {
    FurnMacroTest::SetUp();
    saved_ = macro_seams.read_line;
    macro_seams.read_line = &answer_line;
  }
  void TearDown() override {
    macro_seams.read_line = saved_;
    g_answers.clear(), g_defaults.clear();
    FurnMacroTest::TearDown();
  }
  decltype(macro_seams.read_line) saved_ = nullptr;
};

TEST_F(ProfileStepsTest, StepsRefuseOutOfRangeAndTurnBackAfterTheLast) {
  ProfileDesc d;
  g_answers = {"27", "26", "5", "", "4", "1500", "0"};
  shown();
  EXPECT_EQ(ProfileDescPromptEdit(&d), 3);
  double v = 0;
  std::memcpy(&v, d.finish.rest.data() + 16, sizeof v);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(d.path[0], 1500);
  // Asked: step (1), again after 27, its value, step (25 proposed; an
  // empty answer asks again), step 4's value, then step 3 proposed: the
  // steps go down until step 1 turns them up again.
  ASSERT_EQ(g_defaults.size(), 7u);
  EXPECT_EQ(g_defaults[0], "1");
  EXPECT_EQ(g_defaults[1], "1");
  EXPECT_EQ(g_defaults[3], "25");
  EXPECT_EQ(g_defaults.back(), "3");
  bool refused = false;
  for (const std::string& line : shown()) refused = refused || line.find("от 1 до 26") != std::string::npos;
  EXPECT_TRUE(refused);
}

TEST_F(ProfileStepsTest, RebuildWithoutASectionKeepsTheOldObject) {
  ENT_HEADER* old = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(old)->placement);
  lst_append_in_slot(0, &scene_state.scene_objects, old);
  ObjBlob62Init(&CurProfileDesc);
  CurProfileDesc.path[0] = 1000;
  EXPECT_EQ(ProfileRebuild(old), 0);
  EXPECT_EQ(scene_state.scene_objects.first, old);
  EXPECT_EQ(scene_state.scene_objects.count, 1);
  ObjBlob62Init(&CurProfileDesc);
}

}  // namespace
