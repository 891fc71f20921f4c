// The text command over a small scene with the test font: typed lines, the
// anchor number and the placement, in one undo step.
#include "commands/text/text_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "macro/tests/macro_scene_env.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/tests/drafting/draft_fixture.h"

namespace {

using macro_test::Feed;

class TextCommandTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    drafting_install();
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    font_ = draft_test::test_font();
    draft_test::draft_setup(font_);
    int n = 0;
    const UNDO_KIND_ROW* rows = undo_core_kinds(&n);
    for (int k = 0; k < n; ++k) undo_kind_add(rows[k].code, rows[k].size, rows[k].redraw_flags, rows[k].handler);
  }
  void TearDown() override {
    text_seams = {};
    undo_kinds_clear();
    MacroSceneTest::TearDown();
    draft_info_free();
    omod_clear_cell_providers();
  }
  static int run(std::initializer_list<std::string> typed) {
    Feed feed(typed);
    return cmd_text();
  }
  static std::string value_of(const ENT_HEADER* e) {
    std::int32_t n = 0;
    std::uint8_t* b = draft_block_copy(ent_data_as<TEXT_REC>(e)->text, &n);
    std::string s(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
    std::free(b);
    return s;
  }
  std::vector<std::uint8_t> font_;
};

TEST_F(TextCommandTest, TwoTypedLinesPlacedByTheirAnchorInOneStep) {
  const int before = undo_count();
  ASSERT_EQ(run({"\"A\"", "\"B\"", "", "snap", "10", "5", "100,50", ""}), 3);
  const std::vector<std::string> messages = shown();
  EXPECT_NE(std::find(messages.begin(), messages.end(), macro_test::said(13276)), messages.end());
  ASSERT_EQ(scene_state.scene_objects.count, 1);
  ENT_HEADER* e = scene_state.scene_objects.first;
  ASSERT_EQ(e->type, OT_TEXT);
  EXPECT_EQ(value_of(e), std::string("\x01" "A\0B\0\x01", 6));
  // Anchor 5 is the top right corner of the box: it lands on the point.
  const TEXT_REC& t = *ent_data_as<TEXT_REC>(e);
  const D_POINT top_right = t.box[1];
  const MAT4 m = t.placement;
  D_POINT corner;
  mat4_xform_point(&m, &top_right, &corner);
  EXPECT_NEAR(corner.x, 100, 1e-9);
  EXPECT_NEAR(corner.y, 50, 1e-9);
  EXPECT_EQ(undo_count(), before + 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
}

TEST_F(TextCommandTest, OneLineStoredPlainAndEnterAtTheNumberAsksTheDialog) {
  static int seen = -1;
  text_seams.snap_dialog = [](int* anchor) {
    seen = *anchor;
    *anchor = 0;
    return 3;
  };
  ASSERT_EQ(run({"\"Hi\"", "", "snap", "7", "0,0", ""}), 3);
  ASSERT_EQ(run({"\"Hi\"", "", "snap", "", "0,0", ""}), 3);
  EXPECT_EQ(seen, 6);  // the current anchor, 7, as index 6
  ASSERT_EQ(scene_state.scene_objects.count, 2);
  EXPECT_EQ(value_of(scene_state.scene_objects.first), std::string("Hi\0", 3));
}

TEST_F(TextCommandTest, NothingTypedCreatesNothing) {
  EXPECT_EQ(run({""}), 2);
  EXPECT_EQ(scene_state.scene_objects.count, 0);
}

}  // namespace
