// The status sheet over a real scene: the lines of an empty scene, values
// grouped by thousands, blocks and inserts counted apart, the system
// variables 62 and 63, and the sheet run by an answer script.
#include "settings/dialogs/status_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app/seams.h"
#include "core/msg/tmpl_lookup.h"
#include "geom/kernel/mat4.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/blocks/blockdefs.h"
#include "testing/headless_boxes.h"

namespace {

class StatusSheet : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    saved_sysvars_ = sysvar_neighbours;
  }
  void TearDown() override {
    sysvar_neighbours = saved_sysvars_;
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static std::uint64_t line(int n) { return status_table.lines[n]; }
  SYSVAR_NEIGHBOURS saved_sysvars_{};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(StatusSheet, AnEmptySceneShowsZerosAndBareLabels) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nenter\ndialog\nesc\n").empty());
  EXPECT_EQ(cmd_status(), 3);
  // The sheet took its own steps and left the next dialog's.
  const auto next = plat::headless_ui().take_dialog_steps();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].kind, plat::HeadlessUi::DialogStep::Esc);
  for (int n : {0, 5, 8, 16, 21}) EXPECT_EQ(line(n), STATUS_NONE) << n;
  for (int n : {9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 22, 23}) EXPECT_EQ(line(n), 0u) << n;
  EXPECT_GT(line(1), 0u);
  EXPECT_GE(line(3), line(1));  // physical and swap together
  const std::vector<std::string> rows = status_sheet_rows();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(STATUS_LINES));
  EXPECT_EQ(rows[0], status_label_text(0) + "\t");
  EXPECT_EQ(rows[9], status_label_text(9) + "\t0");
  EXPECT_FALSE(status_label_text(5).empty());  // the product's name
}

TEST_F(StatusSheet, ValuesAreGroupedByThousands) {
  const struct {
    std::uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},   {1000, "1 000"}, {1234567, "1 234 567"},
               {5000000000ull, "5 000 000 000"}, {STATUS_NONE, ""}};
  for (const auto& c : cases) EXPECT_EQ(status_value_text(c.value), c.text) << c.value;
}

TEST_F(StatusSheet, AnInsertCountsOnceAndItsBlockApart) {
  ENT_LIST members{};
  lst_append_in_slot(0, &members, macro_test::line(0));
  lst_append_in_slot(0, &members, macro_test::line(2));
  MAT4 base;
  mat4_identity(&base);
  std::int32_t index = -1;
  ASSERT_TRUE(blockdef_create(&members, "Door", &base, 0, &index));
  ENT_HEADER* insert = blockdef_make_insert(index, &base);
  ASSERT_NE(insert, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, insert);
  macro_test::scene_line(5)->flags |= 0x100 | 0x1000;
  macro_test::scene_line(7)->flags |= 0x2000;
  status_scene_count();
  EXPECT_EQ(line(15), 3u);  // the insert once, two lines
  EXPECT_EQ(line(11), 1u);
  EXPECT_EQ(line(12), 1u);
  EXPECT_EQ(line(13), 1u);
  EXPECT_EQ(line(17), 1u);
  EXPECT_EQ(line(18), 0u);
  EXPECT_EQ(line(19), 2u);
  EXPECT_EQ(line(20), 2u);

  // The same counts answer the macro's system variables; others pass on.
  sysvar_neighbours.number = [](int variable, double* value) {
    *value = variable == 30 ? 7 : -1;
    return variable == 30 ? 1 : 0;
  };
  status_install();
  status_install();
  double value = 0;
  ASSERT_EQ(sysvar_neighbours.number(62, &value), 1);
  EXPECT_EQ(value, 3);
  ASSERT_EQ(sysvar_neighbours.number(63, &value), 1);
  EXPECT_EQ(value, static_cast<double>(line(10)));
  ASSERT_EQ(sysvar_neighbours.number(30, &value), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(sysvar_neighbours.number(52, &value), 0);
  // The dimension settings' numbers answer through the same slot.
  EXPECT_EQ(sysvar_neighbours.number(75, &value), 1);
}

}  // namespace
