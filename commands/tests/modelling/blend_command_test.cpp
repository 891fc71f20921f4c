// blend through the command loop: sections named by macro variables, the
// end faces offered only for closed planar end sections, Enter after one
// section, a section with another element count, and version.
#include "commands/modelling/blend_command.h"

#include "commands/tests/modelling/modelling_env.h"
#include "core/app/app_record.h"
#include "geom/kernel/elem_data.h"

namespace {

using macro_test::Feed;

using modelling_test::ModellingTest;

class BlendTest : public ModellingTest {
 protected:
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, {0, 0, 1}, centre};
    return named(e, name);
  }
  static bool asked(int id) {
    const std::string text = txt_load(id);
    for (const std::string& p : macro_test::g_prompts)
      if (p.find(text) != std::string::npos) return true;
    return false;
  }
  static void no_highlight() {
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next)
      EXPECT_EQ(e->flags2 & ENT2_SELECTED, 0);
  }
};

TEST_F(BlendTest, EnterAfterOneSectionBuildsNothing) {
  circle("s1", {0, 0, 0}, 10);
  const int live = scene_state.obj_live_count;
  type({"blend s1", ""});
  EXPECT_EQ(scene_of(OT_BREP).size(), 0u);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(scene_state.obj_live_count, live);
  no_highlight();
}

TEST_F(BlendTest, ClosedPlanarEndsAreOfferedEndFaces) {
  circle("s1", {0, 0, 0}, 10);
  circle("s2", {0, 0, 20}, 10);
  // Asked, and answered yes: a closed body, about the cylinder's volume.
  {
    Feed feed{"blend s1 s2", "", "yes"};
    mac_cmd_loop();
    EXPECT_TRUE(asked(15565));
  }
  auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), M_PI * 100 * 20, 0.05 * M_PI * 100 * 20);
  EXPECT_EQ(undo_count(), 1);
  no_highlight();
}

TEST_F(BlendTest, OpenSectionsAreNotOfferedEndFaces) {
  line("s1", {0, 0, 0}, {10, 0, 0});
  line("s2", {0, 10, 5}, {10, 10, 5});
  {
    Feed feed{"blend s1 s2", ""};
    mac_cmd_loop();
    EXPECT_FALSE(asked(15565));
  }
  EXPECT_EQ(scene_of(OT_BREP).size() + scene_of(OT_GROUP).size(), 1u);
}

TEST_F(BlendTest, ASectionWithAnotherElementCountIsRefusedAndUndoDropsTheLast) {
  circle("s1", {0, 0, 0}, 10);
  ENT_HEADER* path = obj_alloc(OT_PATH);
  mat4_identity(&ent_data_as<PATH_DATA>(path)->placement);
  named(path, "p1");  // an empty path: no element to match
  circle("s2", {0, 0, 20}, 10);
  circle("s3", {0, 0, 40}, 5);
  shown();
  type({"blend s1 p1", "s3 undo s2", "", "no"});
  EXPECT_TRUE(has(shown(), 5138));
  const auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size() + scene_of(OT_GROUP).size(), 1u);
  no_highlight();
}

TEST_F(BlendTest, TurnedSectionsGetTheirDirectionBackUnlessABodyIsMade) {
  ENT_HEADER* s1 = line("s1", {0, 0, 0}, {10, 0, 0});
  ENT_HEADER* s2 = line("s2", {0, 10, 5}, {10, 10, 5});
  const std::uint16_t was1 = s1->flags2 & ENT2_REVERSED_PATH, was2 = s2->flags2 & ENT2_REVERSED_PATH;
  const auto same = [&] {
    EXPECT_EQ(s1->flags2 & ENT2_REVERSED_PATH, was1);
    EXPECT_EQ(s2->flags2 & ENT2_REVERSED_PATH, was2);
  };
  // Cancelled, Enter after one section, and a turned section taken back.
  type({"blend s1 pereor s2 pereor cancel"});
  same();
  type({"blend s1 pereor", ""});
  same();
  type({"blend s1 s2 pereor undo cancel"});
  same();
  EXPECT_EQ(scene_of(OT_BREP).size() + scene_of(OT_GROUP).size(), 0u);
  no_highlight();
  // Made: the body was built along the turned section, which stays turned.
  type({"blend s1 s2 pereor", ""});
  EXPECT_EQ(scene_of(OT_BREP).size() + scene_of(OT_GROUP).size(), 1u);
  EXPECT_EQ(s1->flags2 & ENT2_REVERSED_PATH, was1);
  EXPECT_NE(s2->flags2 & ENT2_REVERSED_PATH, was2);
}

TEST_F(BlendTest, VersionShowsTheVersionLine) {
  ASSERT_EQ(app_record, nullptr);
  app_records_alloc();
  std::snprintf(app_record->title_line, APP_PATH_SIZE, "%s", "Ordel 6.4.270  16.02.2010");
  shown();
  type({"version"});
  EXPECT_EQ(shown(), std::vector<std::string>{"Ordel 6.4.270  16.02.2010"});
  app_records_free();
}

}  // namespace
