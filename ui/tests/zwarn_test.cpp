#include "ui/dialogs/zwarn.h"

#include <gtest/gtest.h>

#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/tests/frame_test_env.h"

namespace {

// The core's vocabulary registered, as the buttons are its keywords.
class ZWarnTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_keyword_index());
  }
  void TearDown() override {
    cmdreg_free();
    StoreTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
};

TEST_F(ZWarnTest, TheDefaultQuestionAnswersByIndex) {
  ui().push_button_choices({1, plat::BOX_NOT_SHOWN});
  EXPECT_EQ(zwarn_ask_default(nullptr), 1);
  EXPECT_EQ(zwarn_ask_default(nullptr), 2);  // Esc: cancel
  EXPECT_EQ(zwarn_ask_default(nullptr), 0);  // nobody answers: Enter, yes
  const auto& shown = ui().button_boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, txt_load(15680));
  EXPECT_EQ(shown[0].text, txt_load(16202));
  EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"&Да", "&Нет", "&Отмена"}));
}

TEST_F(ZWarnTest, HelpAsksAgainAndOptionsOutsideTheListAreNone) {
  const std::int32_t options[] = {17105, 17106, 17001, IDLIST_END};
  std::int16_t chosen = -1;
  ui().push_button_choices({2, 1});
  EXPECT_EQ(zwarn_run(nullptr, "c", "t", 1, options, 0, -1, 2, 12004, &chosen, 1, 9, 7), 1);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(ui().button_boxes().size(), 2u);  // help, then the answer
  EXPECT_EQ(ordel_test::HeadlessBoxes::ui().beeps(), 1);

  // Enter and Esc lead nowhere: the first button that is not help.
  ui().reset_record();
  EXPECT_EQ(zwarn_ask(nullptr, "c", "t", options, 5, 7, 0, 0, &chosen), 1);
  EXPECT_EQ(chosen, 1);

  const std::int32_t none[] = {IDLIST_END};
  EXPECT_EQ(zwarn_ask(nullptr, "c", "t", none, 0, 0, -1, 0, &chosen), 0);
}

}  // namespace
