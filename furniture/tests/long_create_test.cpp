// "longcreate" over typed points: the element laid from the second point
// towards the first, the template keeping its new length, coincident points
// refused, and a panel template's outline of its own kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/panels/long_create.h"
#include "furniture/state/long_state.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"
#include "input/point_state.h"

namespace long_create_test {

// Counts calls of the stub profile builder set in SetUp. It sits at namespace scope because the
// builder slot takes a lambda without captures, which could not reach a fixture member.
int g_built = 0;

// Runs the create command against the macro scene with typed points, with a stub in place of the
// real profile builder, so that the tests see only the placement, the template and the undo steps.
class LongCreateTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // set-up would go on over a half-made scene.
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
    // The builder table is global; it is copied before the profile slot is replaced, and TearDown
    // puts the copy back for later tests.
    saved_ = elem_builders;
    elem_builders.profile = [](ElemDesc*) {
      ++g_built;
      ENT_LIST one;
      lst_init(&one);
      lst_append(&one, macro_test::line(0));
      return omod_group_take(&one);
    };
    g_built = 0;
    // The current kind picks the template the command works on, which is why the tests read and
    // change templates[3].
    furn_long_state.current_kind = 3;
    furn_long_state.templates[3].kind = ELEM_PROFILE;
    furn_long_state.templates[3].sub_kind = 3;
  }
  void TearDown() override {
    elem_builders = saved_;
    furn_long_state_reset();
    inp_point_state_reset();
    views_free();
    MacroSceneTest::TearDown();
  }
  static int objects() {
    int n = 0;
    for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) ++n;
    return n;
  }
  // Walks to the tail of the scene list, where the newest object is expected. The list must not be
  // empty, since its first entry is followed unchecked; the caller asserts the object count
  // beforehand.
  static const MAT4& last_placement() {
    ENT_HEADER* e = scene_state.scene_objects.first;
    while (e->links[0].next) e = e->links[0].next;
    return ent_data_as<PLACED_DATA>(e)->placement;
  }
  ElemBuilders saved_{};
};

// Second case: from 0,0,0 to 300,400,0 the length is sqrt(90000 + 160000) = 500. The origin is the
// second point, and the x axis is (0 - 300, 0 - 400) / 500 = (-0.6, -0.8).
TEST_F(LongCreateTest, LaidFromTheSecondPointTowardsTheFirst) {
  struct Case {
    std::vector<std::string> lines;
    double length;
    std::vector<double> frame;  // x axis (m0, m4, m8), origin (m3, m7, m11)
  } cases[] = {
      {{"1000,0,0", "0,0,0"}, 1000, {1, 0, 0, 0, 0, 0}},
      {{"0,0,0", "300,400,0"}, 500, {-0.6, -0.8, 0, 300, 400, 0}},
      {{"0,0,0", "0,0,800"}, 800, {1, 0, 0, 0, 0, 800}},  // vertical: a plain move
  };
  // The scene is not cleared between the cases, so objects and undo steps add up and both are
  // compared with this running count.
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " " + c.lines[1]);
    macro_test::Feed feed({c.lines[0], c.lines[1]});
    ASSERT_EQ(LongCreateCommand(), 3);
    ASSERT_EQ(objects(), ++made);
    EXPECT_EQ(undo_count(), made);  // one step each
    EXPECT_EQ(furn_long_state.templates[3].profile.length, c.length);  // kept for the next run
    const MAT4& m = last_placement();
    const std::vector<double> got{m[0], m[4], m[8], m[3], m[7], m[11]};
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.frame[i], 1e-9) << i;
  }
}

TEST_F(LongCreateTest, CoincidentPointsAreRefusedAndABreakBuildsNothing) {
  shown();
  // The second entry repeats the first point and is refused; the escape then ends the command,
  // which returns 0.
  macro_test::Feed feed({"5,5,5", "5,5,5", "<esc>"});
  EXPECT_EQ(LongCreateCommand(), 0);
  EXPECT_EQ(g_built, 0);
  EXPECT_EQ(objects(), 0);
  EXPECT_EQ(undo_count(), 0);
  const std::vector<std::string> told = shown();
  EXPECT_NE(std::find(told.begin(), told.end(), std::string(txt_load(12625))), told.end());
}

TEST_F(LongCreateTest, APanelTemplateKeepsAnOutlineOfItsOwn) {
  // No panel builder: nothing is made, but the template is prepared first.
  ElemDesc& t = furn_long_state.templates[3];
  t.kind = ELEM_PANEL;
  t.panel_part.set_size(700, 450);
  // A non-zero handle marks the outline as the template's own: the first run puts the length 900
  // into sizes[0] but leaves the part 700 wide.
  t.panel_part.outline_item = 1;
  {
    macro_test::Feed feed({"0,0,0", "900,0,0"});
    EXPECT_EQ(LongCreateCommand(), 0);
  }
  EXPECT_EQ(t.panel.sizes[0], 900);
  EXPECT_EQ(t.panel_part.width(), 700);
  EXPECT_EQ(t.panel_part.outline_item, 0);  // the handle is given back after the build
  {
    // With the handle now 0 the same template counts as having no outline of its own, so this run
    // sets the part to 1000 by 1000 by 16 while sizes[0] takes the new length 600.
    macro_test::Feed feed({"0,0,0", "600,0,0"});
    EXPECT_EQ(LongCreateCommand(), 0);
  }
  EXPECT_EQ(t.panel.sizes[0], 600);
  EXPECT_EQ(std::vector<double>({t.panel_part.width(), t.panel_part.height(), t.panel_part.thickness}),
            std::vector<double>({1000, 1000, 16}));
}

}  // namespace long_create_test
