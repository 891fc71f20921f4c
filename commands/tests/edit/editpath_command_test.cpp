// editpath through the command loop on a rectangle Path: every corner
// filleted and taken back by one undo, a vertex filleted by its coordinates,
// breaks, an inserted vertex, reversing, finishing at once and discarding.
#include "commands/edit/editpath_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "geom/model/path_joints.h"
#include "ui/prompts/path_vertex_prompt.h"

namespace {

// Runs editpath on a fresh rectangle named r and inspects the Path left in the scene. The typed
// lines go through the command loop, after which the tests look the Path up again with scene_of,
// because an edit that is kept puts a new object in place of rect_. Comparing the result with
// rect_ therefore tells an applied edit from an undone or discarded one. Member counts and end
// points then show which corners or lines changed. The prompt state and arc mode are globals, so
// they are put back after each test.
class EditpathTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    pathed_prompt_state = PATHED_PROMPT_STATE{};
    rect_ = rectangle();
  }
  void TearDown() override {
    pathed_prompt_state = PATHED_PROMPT_STATE{};
    editpath_arc_mode = 0;
    EditTest::TearDown();
  }
  // A closed 20 x 10 rectangle of Lines from (0, 0), counter-clockwise.
  static ENT_HEADER* rectangle() {
    // The first point is repeated at the end, so five points give four Lines and the last one
    // closes the contour.
    const std::vector<D_POINT> pts{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    ENT_HEADER* p = obj_alloc(OT_PATH);
    auto* pd = ent_data_as<PATH_DATA>(p);
    mat4_identity(&pd->placement);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      ENT_HEADER* l = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(l) = LINE_DATA{pts[i], pts[i + 1]};
      // A member needs both its owner set and its place in the Path's list; the contour is checked
      // once the four are linked.
      l->owner = p;
      lst_append_in_slot(0, &pd->members, l);
    }
    EXPECT_EQ(path_check_contour(p), 1);
    return named(p, "r");
  }
  static int members(ENT_HEADER* p) { return ent_data_as<PATH_DATA>(p)->members.count; }
  static D_POINT first_start(ENT_HEADER* p) {
    ENT_HEADER* m = ent_data_as<PATH_DATA>(p)->members.first;
    // A Path may begin with an Arc after an edit, so the start is read according to the type.
    // Anything other than a Line is taken to be an Arc.
    return m->type == OT_LINE ? ent_data_as<LINE_DATA>(m)->start : ent_data_as<ARC_DATA>(m)->start;
  }
  ENT_HEADER* rect_ = nullptr;
};

TEST_F(EditpathTest, EveryCornerFilletedAndTakenBackByOneUndo) {
  shown();
  type({"editpath r fillet all", "2", ""});
  EXPECT_TRUE(has(shown(), 12703));
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(paths[0], rect_);
  // Four shortened Lines and four Arcs. The Path must still be closed, as the corner where it
  // starts is filleted too.
  EXPECT_EQ(members(paths[0]), 8);
  EXPECT_NE(paths[0]->flags2 & ENT2_PATH_CLOSED, 0);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1066);
  ASSERT_EQ(undo_steps_back(1), 1);
  ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
  // Undo brings back the original object itself, at the same address and with its four Lines, and
  // not an equal copy.
  EXPECT_EQ(scene_of(OT_PATH)[0], rect_);
  EXPECT_EQ(members(rect_), 4);
}

TEST_F(EditpathTest, OneVertexFilletedByItsCoordinates) {
  // The entries are the vertex, the radius, and two Enters that leave the vertex prompt and then
  // the command. One corner adds one Arc to the four Lines.
  type({"editpath r fillet bycoord", "20,0,0", "2", "", ""});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(members(paths[0]), 5);
}

TEST_F(EditpathTest, ADiameterOfTenGivesARadiusOfFive) {
  type({"editpath r fillet bycoord", "20,0,0", "diameter 10", "", ""});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  // The corner at (20, 0) lies between the first and second Lines, so its Arc is the second
  // member. The prompt must remember the radius of 5, not the diameter that was typed.
  ENT_HEADER* m = ent_data_as<PATH_DATA>(paths[0])->members.first->links[0].next;
  ASSERT_EQ(m->type, OT_ARC);
  EXPECT_NEAR(ent_data_as<ARC_DATA>(m)->radius, 5, 1e-9);
  EXPECT_EQ(pathed_prompt_state.last_radius, 5);
}

TEST_F(EditpathTest, AnArcAboutAVertexCutsTheCorner) {
  type({"editpath r archwise bycoord", "20,0,0", "2", "", ""});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(members(paths[0]), 5);
  // The arc about (20, 0) from (18, 0) to (20, 2), a quarter turn inside.
  ENT_HEADER* m = ent_data_as<PATH_DATA>(paths[0])->members.first->links[0].next;
  ASSERT_EQ(m->type, OT_ARC);
  const auto* a = ent_data_as<ARC_DATA>(m);
  // The centre is the vertex itself; a fillet of radius 2 at this corner would have its centre at
  // (18, 2).
  EXPECT_TRUE(at(a->centre, 20, 0));
  EXPECT_TRUE(at(a->start, 18, 0));
  EXPECT_TRUE(at(a->end, 20, 2));
  // The sign of the sweep depends on the direction of the Arc, so just its size is compared.
  EXPECT_NEAR(std::fabs(a->sweep), GEO_PI / 2, 1e-9);
}

TEST_F(EditpathTest, BreaksAndInsertedVertices) {
  const struct {
    const char* what;
    std::vector<std::string> feed;
    std::size_t paths;
    int first_members;
    D_POINT start;
  } cases[] = {
      // Its ends still meet where it was broken.
      {"a closed path broken at one vertex starts there", {"editpath r break", "20,10,0", ""}, 1, 4, {20, 10, 0}},
      {"broken at two points: two paths", {"editpath r break", "10,0,0", "10,10,0", ""}, 2, 3, {10, 0, 0}},
      {"a vertex inserted on a line", {"editpath r addnode", "10,0,0", "", ""}, 1, 5, {0, 0, 0}},
  };
  // Breaking at (10, 0) and (10, 10) halves the bottom and top Lines, so each Path gets two halves
  // and one whole side, three members. Inserting a vertex splits one Line and leaves the start
  // where it was.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    macro_test::Feed feed({});
    macro_test::g_feed.assign(k.feed.begin(), k.feed.end());
    mac_cmd_loop();
    const auto paths = scene_of(OT_PATH);
    ASSERT_EQ(paths.size(), k.paths);
    EXPECT_EQ(members(paths[0]), k.first_members);
    EXPECT_TRUE(at(first_start(paths[0]), k.start.x, k.start.y));
    // The Paths are destroyed before the next case so that the name r and the counts refer to the
    // new rectangle alone. The history goes with them, as its steps concern objects that no longer
    // exist.
    for (ENT_HEADER* p : paths) obj_destroy(p, &scene_state.scene_objects);
    undo_clear_history();
    rect_ = rectangle();
  }
}

// A moved vertex carries the ends of both lines meeting there; a vertex
// given beside the path is refused and asked again.
TEST_F(EditpathTest, AMovedVertexCarriesBothLines) {
  shown();
  // The point (5, 5) is inside the rectangle and on none of its vertices, so it draws the message.
  // The next entry picks (20, 0) and the one after it is the new position.
  type({"editpath r move bycoord", "5,5,0", "20,0,0", "25,-5,0", "", ""});
  EXPECT_TRUE(has(shown(), 13001));
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(members(paths[0]), 4);
  ENT_HEADER* first = ent_data_as<PATH_DATA>(paths[0])->members.first;
  EXPECT_TRUE(at(ent_data_as<LINE_DATA>(first)->end, 25, -5));
  EXPECT_TRUE(at(ent_data_as<LINE_DATA>(first->links[0].next)->start, 25, -5));
}

TEST_F(EditpathTest, ReversingMarksTheNewPath) {
  type({"editpath r reorient", ""});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NE(paths[0], rect_);
  EXPECT_NE(paths[0]->flags2 & ENT2_REVERSED_PATH, 0);
}

// Nothing changes and no step is left: finishing at once (Enter or done, which
// the scanner reads as Enter) and cancelling after an edit.
TEST_F(EditpathTest, FinishingAtOnceOrDiscardingLeavesThePath) {
  // The three feeds can share one rectangle because each must leave it untouched. The last one
  // makes a real edit first, so it shows that cancel drops the working result.
  for (const char* feed : {"editpath r", "editpath r done", "editpath r reorient cancel"}) {
    SCOPED_TRACE(feed);
    type({feed, ""});
    ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
    EXPECT_EQ(scene_of(OT_PATH)[0], rect_);
    EXPECT_EQ(undo_count(), 0);
  }
}

}  // namespace
