// The customisation's actions over the menu-command tables: user actions
// imported from a file, a key taken from the other actions of its group, and
// the chooser's lists by group and tab.
#include "settings/dialogs/customise_actions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "frame/menus/menufile.h"
#include "frame/registration/menucmd_tables.h"
#include "frame/tests/frame_test_env.h"
#include "platform/ui/keys.h"
#include "testing/temp_folder.h"

namespace {

// Exercises the user-action functions against a menu-command index that the fixture loads with
// tables 6002 and 6003 before a test and frees after it. Import data goes through a temporary
// user.ini, is split into values and then turned into actions whose numbers, captions and commands
// are checked. Edits take another path: an action is copied into a MENU_ACTION, changed there and
// stored back over its item, and the test then looks at that item and its neighbours.
class CustomiseActions : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    msg_reset();
    menufile_state_reset();
    // The order counts: the results 1 and 2 expected here are the values the tests later pass to
    // add() as masks.
    ASSERT_EQ(menucmd_add_table(6002), 1u);
    ASSERT_EQ(menucmd_add_table(6003), 2u);
  }
  void TearDown() override {
    menucmd_free_index();
    msg_reset();
    StoreTest::TearDown();
  }
  static MENUCMD_ITEM* add(std::uint32_t mask, std::int32_t id, std::uint16_t key, std::uint16_t flags2 = 0) {
    MENUCMD_ITEM* item = menucmd_add_item(mask, id, key, MC_TEXT, flags2, 0, nullptr, nullptr, nullptr);
    menucmd_bind_text(item, "line");
    return item;
  }
  std::string write_file(const std::string& text) {
    const std::string path = dir_.str() + "user.ini";
    // The temporary stream closes at the end of the statement, so the text can be read as soon as
    // the path is returned. A second call replaces the same user.ini.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ordel_test::TempFolder dir_{"customise_actions"};
};

TEST_F(CustomiseActions, ImportedValuesBecomeUserActionsOfTheUserGroup) {
  const std::string path =
      write_file("[UserMenu]\r\nCount=4\r\nItem0=Cap#cmd 1\r\nItem1=Cap\r\nItem2=#cmd2\r\nItem3=\r\nItem4=Last#x\r\n");
  const std::vector<std::string> values = menu_import_values(path);
  // Item3 is empty and yields no value, while Item4 is still read although Count says 4, so five
  // lines give four values.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(menu_import_add(values), 4);
  const std::vector<MENUCMD_ITEM*> users = menu_group_actions(MENU_USER_GROUP, true);
  ASSERT_EQ(users.size(), 4u);
  // Numbers run on from 18000 with no gap for the skipped Item3, so Item4 becomes 18003. A value
  // without # is all caption and gets the command ";".
  const struct {
    std::int32_t number;
    const char* caption;
    const char* command;
    bool own_caption;
  } expected[] = {{18000, "Cap", "cmd 1", true},
                  {18001, "Cap", ";", true},
                  {18002, "", "cmd2", false},  // the caption is its command number's text
                  {18003, "Last", "x", true}};
  for (std::size_t i = 0; i < users.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(users[i]->menu_id, expected[i].number);
    EXPECT_EQ(menu_action_caption(users[i]), expected[i].caption);
    EXPECT_EQ(menu_action_command(users[i]), expected[i].command);
    EXPECT_EQ((users[i]->flags2 & MC2_STATUS_REF) != 0, expected[i].own_caption);
    if (!expected[i].own_caption) {
      EXPECT_EQ(users[i]->status, users[i]->menu_id);
    }
    EXPECT_EQ(users[i]->key, 0);
    EXPECT_EQ(users[i]->image1, -1);
  }
  EXPECT_EQ(menufile_next_user_id_value(), 18004);
  EXPECT_EQ(menucmd_lookup(0xFFFFFFFFu, 18003), users[3]);  // the index knows them
  EXPECT_TRUE(menu_group_actions(MENU_USER_GROUP, false).empty());
}

TEST_F(CustomiseActions, AStatedCountNeverReadsPastTheFile) {
  // A huge count stops at the two items present, a negative one gives nothing, and a section of
  // another name is not read.
  const struct {
    const char* text;
    std::size_t values;
  } cases[] = {
      {"[UserMenu]\nCount=2000000000\nItem0=a\nItem1=b\n", 2},
      {"[UserMenu]\nCount=-5\nItem0=a\n", 0},
      {"[Other]\nCount=3\nItem0=a\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(menu_import_values(write_file(c.text)).size(), c.values) << c.text;
  EXPECT_TRUE(menu_import_values(dir_.str() + "missing.ini").empty());
}

TEST_F(CustomiseActions, AKeyGivenToAnActionLeavesTheOthersOfItsGroupAndGroupZero) {
  const std::uint16_t ctrl_s = plat::KEY_CTRL | 'S';
  // Storing Ctrl+S in 1401 of group 1 must clear 1300 in group 0 and 1400 in group 1, but leave
  // 1500 in group 2 alone.
  MENUCMD_ITEM* general = add(0, 1300, ctrl_s);
  MENUCMD_ITEM* neighbour = add(1, 1400, ctrl_s);
  MENUCMD_ITEM* other_group = add(2, 1500, ctrl_s);
  MENUCMD_ITEM* edited = add(1, 1401, 0);
  menucmd_build_accel();
  MENU_ACTION copy = menu_action_copy(edited);
  EXPECT_EQ(copy.group, 1);
  copy.key = ctrl_s;
  ASSERT_EQ(menu_action_store(copy, edited), edited);
  EXPECT_EQ(edited->key, ctrl_s);
  EXPECT_TRUE(edited->flags2 & MC2_USER_KEY);
  EXPECT_EQ(general->key, 0);
  EXPECT_EQ(neighbour->key, 0);
  // The neighbour lost its key through the store, and that loss carries the user-key flag too.
  EXPECT_TRUE(neighbour->flags2 & MC2_USER_KEY);
  EXPECT_EQ(other_group->key, ctrl_s);
  EXPECT_EQ(menu_action_key_text(edited->key), "Ctrl+S");
}

TEST_F(CustomiseActions, AnEmptyCaptionGivesBackTheCaptionId) {
  MENUCMD_ITEM* a = add(1, 1402, 0);
  menucmd_build_accel();
  MENU_ACTION copy = menu_action_copy(a);
  copy.caption = "Своё";
  menu_action_store(copy, a);
  EXPECT_EQ(menu_action_caption(a), "Своё");
  copy.caption.clear();
  menu_action_store(copy, a);
  // Emptying the caption drops the flag and puts status back to the action's own number.
  EXPECT_FALSE(a->flags2 & MC2_STATUS_REF);
  EXPECT_EQ(a->status, 1402);
}

}  // namespace
