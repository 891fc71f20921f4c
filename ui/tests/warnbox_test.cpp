// The warning box with two texts, the block name list and the insert options.
#include "ui/dialogs/warnbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/tests/frame_test_env.h"
#include "geom/model/scene_state.h"
#include "scene/blocks/block_insert.h"
#include "ui/dialogs/insert_options.h"
#include "ui/tests/zwarn_record.h"

namespace {

// Shows message boxes, pick lists and dialogs on the headless host, with the answers queued
// beforehand, and checks both what was shown and what came back. Answers must be pushed before the
// call that uses them, since the call returns only when the box is done. The vocabulary is
// registered before the keyword index is built from it. The block table is global, so each test
// starts with an empty one and leaves an empty one behind.
class WarnBoxTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_keyword_index());
    barr_free(&scene_state.block_table);
    barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
  }
  void TearDown() override {
    barr_free(&scene_state.block_table);
    barr_init(&scene_state.block_table, sizeof(BLOCK_DEF));
    cmdreg_free();
    StoreTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }
  static void add_block(const std::string& name, std::uint8_t state, std::uint8_t flags = 0) {
    BLOCK_DEF def{};
    // A name too long for the field is cut to fit; the list test relies on this.
    std::snprintf(def.name, sizeof def.name, "%s", name.c_str());
    def.state = state;
    def.flags = flags;
    barr_append(&scene_state.block_table, &def);
  }
};

// The answers' text ids, closed by IDLIST_END. The index counts from 0, so 2 is the last of the
// three.
constexpr std::int32_t kYesNoCancel[] = {17105, 17106, 17001, IDLIST_END};

TEST_F(WarnBoxTest, TheTextJoinsTheGivenPartsAndTheIndexChangesOnlyWhenAnswered) {
  struct Case {
    const char* first;
    const char* second;
    const char* text;
  };
  // A null part is left out together with the blank line between the parts. With both null the box
  // still appears, with an empty text.
  for (const Case& c : {Case{nullptr, "second", "second"}, Case{"first", nullptr, "first"},
                        Case{"first", "second", "first\r\n\r\nsecond"}, Case{nullptr, nullptr, ""}}) {
    // A new record for each case, so the count below is 1 each time.
    ordel_test::ZwarnRecord boxes;
    ui().push_button_choices({1});
    std::int32_t index = 0x10002;  // the low half offers "cancel"
    EXPECT_NE(warn_dialog_two_texts("title", c.first, c.second, kYesNoCancel, &index), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.showed(0, "title", c.text)) << boxes.line(0);
    // The answer replaces the whole number, so nothing of the upper half remains.
    EXPECT_EQ(index, 1);
  }
  // Nobody answers: the answer offered first comes back.
  ordel_test::ZwarnRecord boxes;
  std::int32_t index = 2;
  EXPECT_NE(warn_dialog_two_texts("t", "a", nullptr, kYesNoCancel, &index), 0);
  EXPECT_EQ(index, 2);
  // Esc takes the last answer.
  ui().push_button_choices({plat::BOX_NOT_SHOWN});
  EXPECT_NE(warn_dialog_two_texts("t", "a", nullptr, kYesNoCancel, &index), 0);
  EXPECT_EQ(index, 2);
  // A box that answers 0 (none to show) leaves the caller's value.
  const std::int32_t none[] = {IDLIST_END};
  index = 7;
  // The list holds nothing but its end mark, so there is no answer to offer.
  EXPECT_EQ(warn_dialog_two_texts("t", "a", "b", none, &index), 0);
  EXPECT_EQ(index, 7);
}

TEST_F(WarnBoxTest, TheNameListOffersCountedDefinitionsInUseAndGivesTheChosenName) {
  // 40 definitions, 5 of them free; two more left out as hidden and uncounted.
  for (int i = 0; i < 40; ++i) add_block("block" + std::to_string(i), i % 8 == 3 ? BLOCK_FREE : BLOCK_IN_USE);
  add_block("hidden", BLOCK_HIDDEN);
  add_block("uncounted", BLOCK_IN_USE, BLOCK_UNCOUNTED);
  // Cut on storing, yet still listed.
  add_block(std::string(100, 'n'), BLOCK_IN_USE);

  // The buffer works both ways: the name in it is selected when the list opens, and the chosen
  // name is written over it.
  char name[BLOCK_NAME_BUFFER] = "block9";
  ui().push_list_choices({35});
  EXPECT_EQ(block_name_pick("prompt", name, 0), 1);
  ASSERT_EQ(ui().lists().size(), 1u);
  const auto& shown = ui().lists()[0];
  // The free ones are 3, 11, 19, 27 and 35, which leaves 35 of the 40; the long name makes 36.
  // Choice 35 is therefore the last entry.
  EXPECT_EQ(shown.items.size(), 36u);
  EXPECT_EQ(shown.rows, BLOCK_NAME_ROWS);
  EXPECT_EQ(shown.message, "prompt");
  EXPECT_EQ(shown.items[shown.selected], "block9");
  EXPECT_EQ(std::string(name), std::string(79, 'n'));  // cut to 79 characters

  // Cancelled: the name stays; a short table asks for fewer rows.
  barr_truncate(&scene_state.block_table, 4);
  std::strcpy(name, "kept");
  ui().push_list_choices({plat::LIST_CANCELLED});
  EXPECT_EQ(block_name_pick("prompt", name, 0), 0);
  EXPECT_STREQ(name, "kept");
  // Four definitions remain, block0 to block3, and block3 is free, so three rows are enough.
  EXPECT_EQ(ui().lists().back().rows, 3);
}

}  // namespace

namespace {

using Step = plat::HeadlessUi::DialogStep;

TEST_F(WarnBoxTest, TheInsertOptionsAreStoredOnlyWhenConfirmed) {
  // The starting values are the opposite of what the steps tick, so a change that got through on
  // Esc would show.
  insert_options = INSERT_OPTIONS{0, 1};
  ui().push_dialog_steps({Step{Step::Check, 101, 1, {}}, Step{Step::Check, 102, 0, {}}, Step{Step::Esc, 0, 0, {}}});
  EXPECT_EQ(insert_options_dialog(), 0);
  EXPECT_EQ(insert_options.to_current_layer, 0);
  EXPECT_EQ(insert_options.apply_configuration, 1);
  // The same ticks again, now confirmed with button 1 in place of Esc.
  ui().push_dialog_steps({Step{Step::Check, 101, 1, {}}, Step{Step::Check, 102, 0, {}}, Step{Step::Press, 1, 0, {}}});
  EXPECT_EQ(insert_options_dialog(), 1);
  EXPECT_EQ(insert_options.to_current_layer, 1);
  EXPECT_EQ(insert_options.apply_configuration, 0);
  // The options are global and TearDown does not touch them, so the defaults are put back here.
  insert_options = INSERT_OPTIONS{};
}

}  // namespace
