// The warning box on its template: the answers' buttons by index, Enter, Esc
// and the close box, help, the layout in a row and stacked, and a control
// that cannot be made.
#include "ui/dialogs/zwarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "platform/libraries/boundary.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

std::vector<int> g_help_calls;

// The core's vocabulary registered, as the buttons are its keywords.
class ZWarnTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_keyword_index());
    tmpl_language_finder_install();
    g_help_calls.clear();
    frame_seams.help.html_call = [](void*, const char*, int, std::intptr_t data) {
      g_help_calls.push_back(static_cast<int>(data));
      return 1;
    };
  }
  void TearDown() override {
    frame_seams.help.html_call = nullptr;
    plat::fault_clear();
    plat::tmpl_set_finder(nullptr);
    cmdreg_free();
    StoreTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  static Step step(Step::Kind kind, int id = 0) {
    Step s;
    s.kind = kind, s.id = id;
    return s;
  }
};

TEST_F(ZWarnTest, TheDefaultQuestionAnswersByIndex) {
  ui().push_button_choices({1, plat::BOX_NOT_SHOWN});
  EXPECT_EQ(zwarn_ask_default(nullptr), 1);
  EXPECT_EQ(zwarn_ask_default(nullptr), 2);  // "button cancel": Esc
  EXPECT_EQ(zwarn_ask_default(nullptr), 0);  // nobody answers: Enter, yes
  EXPECT_EQ(zwarn_last_layout().captions, (std::vector<std::string>{"&Да", "&Нет", "&Отмена"}));
  ui().push_dialog_steps({step(Step::Esc)});
  EXPECT_EQ(zwarn_ask_default(nullptr), 2);
  ui().push_dialog_steps({step(Step::Close)});
  EXPECT_EQ(zwarn_ask_default(nullptr), 2);
  ui().push_dialog_steps({step(Step::Press, 501)});
  EXPECT_EQ(zwarn_ask_default(nullptr), 1);
  // The box cannot run: cancel, so no change is thrown away.
  plat::tmpl_set_finder(nullptr);
  EXPECT_EQ(zwarn_ask_default(nullptr), 2);
}

TEST_F(ZWarnTest, HelpKeepsTheBoxAndANegativeCancelMakesEscAndCloseDoNothing) {
  const std::int32_t options[] = {17105, 17106, 17001, IDLIST_END};
  std::int16_t chosen = -1;
  ui().push_dialog_steps({step(Step::Press, 502), step(Step::Esc), step(Step::Close), step(Step::Press, 501)});
  EXPECT_EQ(zwarn_run(nullptr, "c", "t", 1, options, 0, -1, 2, 12004, &chosen, 0, 0, 0), 1);
  EXPECT_EQ(chosen, 1);
  ASSERT_EQ(g_help_calls.size(), 1u);
  EXPECT_EQ(g_help_calls[0], 12004);

  // Neither Enter nor Esc nor the close box leads anywhere: the box stays.
  ui().push_dialog_steps({step(Step::Enter), step(Step::Esc), step(Step::Close), step(Step::Press, 500)});
  chosen = -1;
  EXPECT_EQ(zwarn_ask(nullptr, "c", "t", options, -1, -1, -1, 0, &chosen), 1);
  EXPECT_EQ(chosen, 0);
}

TEST_F(ZWarnTest, LayoutInARowStackedAndOnANarrowScreen) {
  const std::int32_t options[] = {17105, 17106, 17001, IDLIST_END};
  const int digit_height = 16, icon = 32;  // the headless font's cells and icons
  std::int16_t chosen = 0;

  // No text, no icon: the buttons start 20 units down.
  ASSERT_EQ(zwarn_run(nullptr, nullptr, nullptr, 0, options, 0, 2, -1, 0, &chosen, 0, 0, 0), 1);
  const ZWARN_LAYOUT row = zwarn_last_layout();
  ASSERT_EQ(row.buttons.size(), 3u);
  const int bw = 6 * 8 + 20;  // "Отмена" and 20
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(row.buttons[i].top, 20) << i;
    EXPECT_EQ(row.buttons[i].right - row.buttons[i].left, bw);
    EXPECT_EQ(row.buttons[i].bottom - row.buttons[i].top, digit_height + 10);
    EXPECT_EQ(row.buttons[i].left, 10 + i * (bw + 20));
  }
  EXPECT_EQ(row.width, 3 * (bw + 20) - 20 + 20);
  EXPECT_EQ(row.height, digit_height + 40);

  // A text of two lines beside an icon, the buttons stacked.
  ASSERT_EQ(zwarn_run(nullptr, "c", "one\nlonger line", 1, options, 0, 2, -1, 0, &chosen, 1, 3, 0), 1);
  const ZWARN_LAYOUT stacked = zwarn_last_layout();
  EXPECT_EQ(stacked.icon.left, 5);
  EXPECT_EQ(stacked.icon.right - stacked.icon.left, icon);
  const int text_width = 11 * 8, content = text_width + icon + 5;
  EXPECT_EQ(stacked.width, content + 20);
  EXPECT_EQ(stacked.text.left, (content - text_width - (icon + 5)) / 2 + icon + 5 + 10);
  EXPECT_EQ(stacked.text.bottom - stacked.text.top, 2 * digit_height);
  const int top = std::max(2 * digit_height, icon + 5) + 20;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stacked.buttons[i].top, top + i * (digit_height + 20)) << i;
    EXPECT_EQ(stacked.buttons[i].left, (content - bw) / 2 + 10) << i;
  }
  EXPECT_EQ(stacked.height, top + 3 * (digit_height + 20));

  // Five long answers: each button and the whole at most the screen less 40.
  const std::string long_caption(300, 'W');
  for (std::int32_t id : {17105, 17106, 17001, 17002, 17003}) keyword_set_text(id, long_caption.c_str(), 0, -1, -1);
  const std::int32_t five[] = {17105, 17106, 17001, 17002, 17003, IDLIST_END};
  ASSERT_EQ(zwarn_ask(nullptr, "c", "t", five, 0, 4, -1, 0, &chosen), 1);
  const ZWARN_LAYOUT wide = zwarn_last_layout();
  const int room = plat::ui().display_caps().width - 40;
  ASSERT_EQ(wide.buttons.size(), 5u);
  EXPECT_EQ(wide.buttons[0].right - wide.buttons[0].left, room);
  EXPECT_EQ(wide.width, room + 20);
}

TEST_F(ZWarnTest, AControlThatCannotBeMadeEndsTheBoxWithNoAnswer) {
  const std::int32_t options[] = {17105, 17106, IDLIST_END};
  for (int skip = 0; skip < 3; ++skip) {  // the text, then each button
    plat::fault_arm("zwarn.control", E_FAIL, skip);
    std::int16_t chosen = -7;
    ui().push_dialog_steps({step(Step::Press, 500)});
    EXPECT_EQ(zwarn_run(nullptr, "c", "t", 0, options, 0, 1, -1, 0, &chosen, 0, 0, 0), 0) << skip;
    EXPECT_EQ(chosen, -7);
    EXPECT_FALSE(plat::fault_pending());
    ui().clear_scripts();
  }
}

}  // namespace
