// epath through the command loop: a rectangle offset on its left, the taper
// from the start distance to the end one, a straight line that needs a plane,
// a collapse leaving nothing, a zero distance refused.
#include "commands/edit/epath_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "input/rubber.h"

namespace {

class EpathTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    epath_settings = EPATH_SETTINGS{};
  }
  void TearDown() override {
    epath_settings = EPATH_SETTINGS{};
    EditTest::TearDown();
  }
  // A Path of Lines through the points (closed when the last is the first).
  static ENT_HEADER* path(const char* name, const std::vector<D_POINT>& pts) {
    ENT_HEADER* p = obj_alloc(OT_PATH);
    auto* pd = ent_data_as<PATH_DATA>(p);
    mat4_identity(&pd->placement);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      ENT_HEADER* l = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(l) = LINE_DATA{pts[i], pts[i + 1]};
      l->owner = p;
      lst_append_in_slot(0, &pd->members, l);
    }
    EXPECT_EQ(path_check_contour(p), 1);
    return named(p, name);
  }
  static std::vector<LINE_DATA> members(ENT_HEADER* p) {
    std::vector<LINE_DATA> out;
    for (ENT_HEADER* m = ent_data_as<PATH_DATA>(p)->members.first; m; m = m->links[0].next)
      out.push_back(*ent_data_as<LINE_DATA>(m));
    return out;
  }
  // The paths made: every Path of the scene after the first n.
  static std::vector<ENT_HEADER*> made_after(std::size_t n) {
    auto all = scene_of(OT_PATH);
    return std::vector<ENT_HEADER*>(all.begin() + static_cast<long>(std::min(n, all.size())), all.end());
  }
};

TEST_F(EpathTest, ARectangleOffsetOnItsLeft) {
  path("r", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  type({"epath r", "2"});
  const auto made = made_after(1);
  ASSERT_EQ(made.size(), 1u);
  const auto lines = members(made[0]);
  ASSERT_EQ(lines.size(), 4u);
  const auto* pd = ent_data_as<PATH_DATA>(made[0]);
  // Counter-clockwise seen against its plane's normal the left is inside.
  EXPECT_TRUE(at(pd->box[0], 2, 2));
  EXPECT_TRUE(at(pd->box[1], 18, 8));
  EXPECT_TRUE(at(lines.front().start, lines.back().end.x, lines.back().end.y));  // closed
  EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 1065);
  EXPECT_EQ(epath_settings.start_distance, 2);
}

TEST_F(EpathTest, TwoDistancesTaperAlongTheCurve) {
  path("p", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  type({"epath p", "nregular 1", "3"});
  EXPECT_EQ(epath_settings.one_distance, 0);
  const auto made = made_after(1);
  ASSERT_EQ(made.size(), 1u);
  const auto lines = members(made[0]);
  ASSERT_EQ(lines.size(), 2u);
  // 1 at the start, 2 at the corner (half way along), 3 at the end.
  EXPECT_TRUE(at(lines[0].start, 0, 1) || at(lines[0].start, 0, -1));
  const double side = lines[0].start.y;
  EXPECT_TRUE(at(lines[0].end, 10 - 2 * side, 2 * side));
  EXPECT_TRUE(at(lines[1].end, 10 - 3 * side, 10));
}

TEST_F(EpathTest, AStraightLineTakesItsPlaneFromADirection) {
  line("l", {0, 0, 0}, {10, 0, 0});
  type({"epath l normal", "0,0,1", "2"});
  const auto made = made_after(0);
  ASSERT_EQ(made.size(), 1u);
  const auto lines = members(made[0]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(at(lines[0].start, 0, 2));
  EXPECT_TRUE(at(lines[0].end, 10, 2));
}

TEST_F(EpathTest, ATickPointsAlongTheBisectorOfTheLeftNormals) {
  const D_POINT v{10, 0, 0}, next{10, 10, 0}, d{1, 0, 0}, n{0, 0, 1};
  epath_tick(2, &v, &next, &d, &n);
  const auto& r = rubber_regs_value();
  EXPECT_TRUE(at(r.point1, 10, 0));
  EXPECT_TRUE(at(r.point2, 10 - std::sqrt(2.0), std::sqrt(2.0)));
}

TEST_F(EpathTest, ACollapseLeavesNothingAndAZeroDistanceIsRefused) {
  path("r", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  shown();
  type({"epath r", "0", "6"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 12652));
  EXPECT_TRUE(has(lines, 12651));
  EXPECT_EQ(scene_of(OT_PATH).size(), 1u);
  EXPECT_EQ(undo_count(), 0);
}

}  // namespace
