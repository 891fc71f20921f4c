// The drawing attribute words typed at the command prompt: what each leaves in
// the object defaults, the undo step it records and what undo brings back.
#include "commands/construct/attr_commands.h"

#include <string>
#include <vector>

#include "commands/service.h"
#include "geom/model/scene_state.h"
#include "macro/tests/macro_scene_env.h"
#include "scene/params/colours.h"
#include "scene/undo/undo.h"

namespace {

using macro_test::Feed;

// Gives each test the same starting defaults and a working undo, so that a typed word's effect can
// be read from scene_state.ent_defaults and undo_count().
class AttrWordsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is checked again
    // here.
    if (HasFatalFailure()) return;
    commands_set_handlers();
    int count = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&count);
    for (int i = 0; i < count; ++i)
      if (rows[i].handler) undo_kind_add(rows[i].code, rows[i].size, rows[i].redraw_flags, rows[i].handler);
    ENT_DEFAULTS& d = scene_state.ent_defaults;
    // The expectations after undo repeat these values, so a change here must be carried into the
    // tests.
    d.colour = 7, d.line_type = 0, d.line_width = 2, d.line_scale = 1, d.value_coeff = 1;
    // The view colour is global and outlives the fixture, so TearDown puts it back.
    saved_background_ = core_colours.clr_curr_vp;
  }
  void TearDown() override {
    core_colours.clr_curr_vp = saved_background_;
    undo_kinds_clear();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  std::uint8_t saved_background_ = 0;
};

TEST_F(AttrWordsTest, EachWordSetsItsDefaultInOneStepThatUndoTakesBack) {
  struct Case {
    std::vector<std::string> typed;
    std::uint8_t colour, line_type, line_width;
    double line_scale, value_coeff;
  };
  // Each row lists all five defaults, so a word that also changes a neighbour fails. A width of
  // 0.26 is stored as 3, while valcoeff 4 becomes 1/4 = 0.25.
  const std::vector<Case> cases = {
      {{"color 5"}, 5, 0, 2, 1, 1},
      {{"lwidth 0.26"}, 7, 0, 3, 1, 1},
      {{"grfcoeff 2"}, 7, 0, 2, 2, 1},
      // the scale 4 is kept as its reciprocal.
      {{"valcoeff 4"}, 7, 0, 2, 1, 0.25},
  };
  for (const Case& c : cases) {
    Feed feed(std::initializer_list<std::string>{});
    // The lines come from a vector, which cannot become an initializer list, so the feed is made
    // empty and filled afterwards.
    macro_test::g_feed = c.typed;
    mac_cmd_loop();
    const ENT_DEFAULTS& d = scene_state.ent_defaults;
    EXPECT_EQ(d.colour, c.colour) << c.typed[0];
    EXPECT_EQ(d.line_type, c.line_type) << c.typed[0];
    EXPECT_EQ(d.line_width, c.line_width) << c.typed[0];
    EXPECT_DOUBLE_EQ(d.line_scale, c.line_scale) << c.typed[0];
    EXPECT_DOUBLE_EQ(d.value_coeff, c.value_coeff) << c.typed[0];
    EXPECT_EQ(undo_count(), 1) << c.typed[0];
    ASSERT_TRUE(undo_steps_back(1));
    EXPECT_EQ(d.colour, 7) << c.typed[0];
    EXPECT_EQ(d.line_width, 2) << c.typed[0];
    EXPECT_DOUBLE_EQ(d.line_scale, 1) << c.typed[0];
    EXPECT_DOUBLE_EQ(d.value_coeff, 1) << c.typed[0];
    // Emptied so that the next row's count of 1 covers its own step alone.
    undo_clear_history();
  }
}

TEST_F(AttrWordsTest, AnUnchangedOrRefusedValueRecordsNothing) {
  // The first three repeat the values already set (0.2 is width 2); 300 is refused as a colour.
  for (const char* line : {"lwidth 0.2", "color 7", "grfcoeff 1", "color 300"}) {
    type({line});
    EXPECT_EQ(undo_count(), 0) << line;
    EXPECT_EQ(scene_state.ent_defaults.colour, 7) << line;
    EXPECT_EQ(scene_state.ent_defaults.line_width, 2) << line;
  }
}

TEST_F(AttrWordsTest, BackgroundColourChangesTheCurrentViewWithoutAStep) {
  core_colours.clr_curr_vp = 7;
  type({"bgcolor 12"});
  EXPECT_EQ(core_colours.clr_curr_vp, 12);
  EXPECT_EQ(undo_count(), 0);
}

}  // namespace
