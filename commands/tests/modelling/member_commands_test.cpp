// delobjing, replobjing and border through the command loop: members deleted
// or replaced inside groups without leaving empty groups, and the free edges
// of a surface chained into paths.
#include "commands/modelling/member_commands.h"

#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"

namespace {

// Keeps the layer table alive around each test and adds builders for objects that live outside the
// scene. A test assembles nested groups from bare lines, binds the member it wants to a macro
// variable so that a typed command can name it, and only then puts the outermost group into the
// scene.
class MemberCommandsTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // layer table would be reset on a half-built environment.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(layer_table_reset());
  }
  void TearDown() override {
    layer_table_free();
    EditTest::TearDown();
  }
  // Unlike line(), this leaves the object without a scene entry, a variable or an owner, which is
  // what group_of() needs.
  static ENT_HEADER* bare_line(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return e;
  }
  // Makes the named variable the output target and stores the object there, without touching any
  // list. That lets a group member, or an object already in the scene, be named; named() would
  // append it to the scene as well.
  static ENT_HEADER* remember(ENT_HEADER* e, const char* name) {
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  // Members are linked through slot 0, the same links the scene list uses, so an object passed
  // here must not already be in the scene or in another group.
  static ENT_HEADER* group_of(std::initializer_list<ENT_HEADER*> members) {
    ENT_HEADER* group = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<GROUP_DATA>(group)->placement);
    for (ENT_HEADER* m : members) {
      // The list entry leads from group to member and the owner leads back; both are set so that a
      // member found through its variable can be traced to its group.
      m->owner = group;
      lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(group)->members, m);
    }
    return group;
  }
  // Reads through COMPOSITE_DATA, so the same helper serves groups and the paths that border
  // makes.
  static const ENT_LIST& members(ENT_HEADER* g) { return ent_data_as<COMPOSITE_DATA>(g)->members; }
};

TEST_F(MemberCommandsTest, DelobjingLeavesNoEmptyGroupBehind) {
  // The only member of a group that is the only member of a group: the outer
  // group's member holding it goes.
  ENT_HEADER* deep = remember(bare_line({0, 0, 0}, {1, 0, 0}), "deep");
  // Outer holds two members: the inner group around deep, and a line. Deleting deep empties the
  // inner group, so the outer one should be left with the line alone.
  ENT_HEADER* outer = group_of({group_of({deep}), bare_line({0, 5, 0}, {1, 5, 0})});
  obj_add_to_scene(outer);
  type({"delobjing deep"});
  ASSERT_EQ(scene_count(), 1);
  // Taken from the scene list again, so the test does not depend on outer still being the object
  // that stands there.
  ENT_HEADER* rebuilt = scene_state.scene_objects.first;
  ASSERT_EQ(rebuilt->type, OT_GROUP);
  ASSERT_EQ(members(rebuilt).count, 1);
  EXPECT_EQ(members(rebuilt).first->type, OT_LINE);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1080);
  ASSERT_EQ(undo_steps_back(1), 1);
  ASSERT_EQ(scene_count(), 1);
  EXPECT_EQ(members(scene_state.scene_objects.first).count, 2);
}

// With its only member gone the group itself must go, taking the scene from two objects to one.
// That no group remains shows that the survivor is the other line.
TEST_F(MemberCommandsTest, DelobjingOfAnOnlyMemberOfATopLevelGroupDeletesTheGroup) {
  ENT_HEADER* only = remember(bare_line({0, 0, 0}, {1, 0, 0}), "only");
  obj_add_to_scene(group_of({only}));
  line("other", {0, 3, 0}, {1, 3, 0});
  type({"delobjing only"});
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(scene_of(OT_GROUP).size(), 0u);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 2);
}

// The member has one line and its replacement two, so the count found inside the top group tells
// which of them is there. The replacement also leaves the top level, so the scene drops from two
// objects to one, and a single undo step restores both.
TEST_F(MemberCommandsTest, ReplobjingPutsTheReplacementInTheMembersPlace) {
  ENT_HEADER* inner = remember(group_of({bare_line({0, 0, 0}, {1, 0, 0})}), "inner");
  obj_add_to_scene(group_of({inner, bare_line({0, 5, 0}, {1, 5, 0})}));
  ENT_HEADER* by = remember(group_of({bare_line({7, 0, 0}, {9, 0, 0}), bare_line({7, 1, 0}, {9, 1, 0})}), "by");
  obj_add_to_scene(by);
  type({"replobjing inner by"});
  ASSERT_EQ(scene_count(), 1);
  ENT_HEADER* top = scene_state.scene_objects.first;
  ASSERT_EQ(members(top).count, 2);
  // Stays 0 if no group is found among the members, so a replacement that got lost fails the check
  // below.
  int inner_members = 0;
  for (ENT_HEADER* m = members(top).first; m; m = m->links[0].next)
    if (m->type == OT_GROUP) inner_members = members(m).count;
  EXPECT_EQ(inner_members, 2);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 1081);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 2);
}

TEST_F(MemberCommandsTest, BorderChainsLinesEndToEndReversingWhereTheyMeetStartToStart) {
  struct Case {
    const char* name;
    std::vector<LINE_DATA> lines;
    int paths;
    std::vector<bool> reversed;  // of the first path's members in order
  };
  // In the first case both lines start at the origin, so the first is reversed and the path runs
  // 1,0 to 0,0 to 0,1. In the second they share the end 1,0, so the second line is reversed and
  // the path goes on to 2,2. The square lists its top edge before the right one, yet all four
  // sides must join one path with none reversed.
  const Case cases[] = {
      {"start to start", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}}, 1, {true, false}},
      {"end to end", {{{0, 0, 0}, {1, 0, 0}}, {{2, 2, 0}, {1, 0, 0}}}, 1, {false, true}},
      {"apart", {{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {6, 5, 0}}}, 2, {false}},
      {"square out of order", {{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}},
                               {{0, 1, 0}, {0, 0, 0}}}, 1, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The group starts empty and is filled by the loop, as group_of() takes an initializer list
    // and the case holds a vector.
    ENT_HEADER* g = group_of({});
    for (const LINE_DATA& l : c.lines) {
      ENT_HEADER* e = bare_line(l.start, l.end);
      e->owner = g;
      lst_append_in_slot(0, &ent_data_as<GROUP_DATA>(g)->members, e);
    }
    // Works in place: the group goes in holding lines and comes out holding paths, which in turn
    // hold the lines.
    ASSERT_EQ(border_chain_lines(g), 1);
    ASSERT_EQ(members(g).count, c.paths);
    ENT_HEADER* path = members(g).first;
    EXPECT_EQ(path->type, OT_PATH);
    std::vector<bool> reversed;
    for (ENT_HEADER* m = members(path).first; m; m = m->links[0].next)
      reversed.push_back((m->flags2 & ENT2_REVERSED_PATH) != 0);
    EXPECT_EQ(reversed, c.reversed);
    // The group was never put into the scene, so there is no list to take it out of.
    obj_destroy(g, nullptr);
  }
}

// None of the square's four sides is shared with another face, so all four are free edges and
// chain into one closed path. The number after the text shown is the count of paths.
TEST_F(MemberCommandsTest, BorderOfOneOpenFaceIsOneClosedPathOfItsEdges) {
  ENT_HEADER* p = square_polyline(0, 0, 10);
  named(p, "outline");
  type({"face outline", ""});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  remember(scene_of(OT_BREP)[0], "f");
  shown();
  type({"border f yes"});
  const auto groups = scene_of(OT_GROUP);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(members(groups[0]).count, 1);
  ENT_HEADER* path = members(groups[0]).first;
  EXPECT_EQ(members(path).count, 4);
  EXPECT_TRUE(path->flags2 & CURVE_CLOSED);
  EXPECT_TRUE(has_text(shown(), txt_load(5901) + std::string(": 1")));
  ASSERT_EQ(undo_history_record(undo_count() - 1)->code, 1073);
  // Answered no, nothing is added.
  type({"border f no"});
  EXPECT_EQ(scene_of(OT_GROUP).size(), 1u);
}

// A closed surface has no free edges: an empty group, reported as 0 paths.
// The preview shows each border line once.
TEST_F(MemberCommandsTest, BorderOfAClosedSurfaceIsAGroupWithoutPaths) {
  type({"box 0,0,0 10,20,5"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  ENT_HEADER* body = scene_of(OT_BREP)[0];
  ent_data_as<BREP_DATA>(body)->open = 1;  // the closed box taken as a surface
  // The box command has already put the body into the scene, so only the variable is missing.
  remember(body, "s");
  ENT_HEADER* group = nullptr;
  // A result without paths still returns 3 and hands back a group, the same value as for the face
  // below. The group is not in the scene, and the test destroys it.
  ASSERT_EQ(border_build(body, &group), 3);
  EXPECT_EQ(members(group).count, 0);
  EXPECT_EQ(border_preview(group), 0);
  obj_destroy(group, nullptr);
  shown();
  type({"border s yes"});
  EXPECT_TRUE(has_text(shown(), txt_load(5901) + std::string(": 0")));
  const auto groups = scene_of(OT_GROUP);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(members(groups[0]).count, 0);

  ENT_HEADER* p = square_polyline(0, 30, 10);
  named(p, "outline");
  type({"face outline", ""});
  ENT_HEADER* face = nullptr;
  // The box is still in the scene beside the new face, so the face is found as the Brep that is
  // not the box.
  for (ENT_HEADER* b : scene_of(OT_BREP))
    if (b != body) face = b;
  ASSERT_NE(face, nullptr);
  ASSERT_EQ(border_build(face, &group), 3);
  const int drawn = border_preview(group);
  // Each border line is drawn once, as one segment.
  EXPECT_EQ(drawn, 4);
  obj_destroy(group, nullptr);
}

}  // namespace
