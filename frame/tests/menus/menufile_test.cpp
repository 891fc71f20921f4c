/*
 * Runs menu files through the program's own tables: each test puts bytes in a temporary config
 * folder, loads them, and looks at the items, panels, picture lists and queued notices that
 * result. Loading has two steps, menufile_load for everything before the panels and
 * menufile_load_panels from the offset it returns. Saving collects the tables back into bytes,
 * which the round-trip tests compare with the file. A restart is played by calling TearDown and
 * SetUp inside a test; the tables start afresh while the folder and its file stay.
 */
#include "frame/menus/menufile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/menus/menucmd.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/tests/frame_test_env.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "frame/tests/menus/menufile_bytes.h"

namespace {

using menufile_test::every_field_file;
using menufile_test::FileBytes;
std::string bitmap(int width, int height = 15) { return menufile_test::strip_bitmap(width, height); }

// Only its address matters: a test checks that hook id 6017 in the file resolves to this function.
int hook_6017(int, std::int32_t, std::uint16_t*, std::intptr_t, std::intptr_t) { return 0; }

class MenuFileTest : public frame_test::StoreTest {
 protected:
  // The config variable is set first so that paths resolve into the temporary folder, and the
  // built-in tables are built last, on top of the reset state. Tests also call this by hand after
  // TearDown to play a second start.
  void SetUp() override {
    StoreTest::SetUp();
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    msg_reset();
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    menufile_state_reset();
    reg_settings.reg_hk_single_char = 0;
    build_tables();
  }
  // Clears armed faults too, so a failure set up by one test can't reach the next one's file
  // writes.
  void TearDown() override {
    plat::fault_clear();
    msg_reset();
    image_list_destroy();
    StoreTest::TearDown();
  }

  // What start-up registers before the file is read: tables of masks 0, 1
  // and 2, built-in items, a hook entry, the list "Tools" of six pictures, the
  // built-in panel "MyPanel" with its window link.
  void build_tables() {
    // The returned numbers are the masks by which the file names a table. Table 0 is there without
    // being added. A failed ASSERT leaves only this helper, not the test.
    ASSERT_EQ(menucmd_add_table(6002), 1u);
    ASSERT_EQ(menucmd_add_table(6003), 2u);
    for (auto [mask, id] : {std::pair{0u, 1300}, {0u, 1332}, {2u, 1500}, {2u, 1597}}) {
      auto* item = static_cast<MENUCMD_ITEM*>(panel_item_add(&menucmd_table_by_mask(mask)->items, 0, nullptr));
      item->mask = mask;
      item->menu_id = id;
      item->flags = MC_TEXT;
      item->action = "quit;";
      item->status = id;
      item->image1 = item->image2 = -1;
    }
    ui_register_hook_entry(6017, &hook_6017);
    PICTURE tools;
    tools.width = 96, tools.height = 15;
    // 96 pixels make six pictures of 16. The hand-made file uses position 5 of "Tools", the last
    // of them.
    tools.pixels.assign(96 * 15, 0x00C0C0C0);
    std::int32_t count = 0;
    const std::int32_t first = image_list_add_strip(tools, &count);
    auto* list = static_cast<PANEL_IMAGE*>(panel_item_add(panel_list(PANEL_LIST_IMAGES), 0, nullptr));
    list->name = "Tools";
    list->first = first;
    list->count = count;
    std::int32_t panel = 0;
    auto* p = static_cast<PANEL*>(panel_item_add(panel_list(PANEL_LIST_PANELS), 0, &panel));
    my_panel_ = panel_item_add_root("MyPanel", "Built-in", 0);
    // The link runs both ways: the root item holds the panel's index and the panel holds its root.
    // Loading a record of the same name has to move both ends to the new root.
    panel_item(my_panel_)->panel = panel;
    p->root = my_panel_;
    panel_ = panel;
  }

  std::string path() const { return plat::user_config_folder("Ordel") + "Ordel.jmn"; }
  // Also checks that the program looks for its file where the tests put it; otherwise a load would
  // miss the bytes written here.
  void write(const std::string& bytes) {
    std::string p;
    ASSERT_TRUE(menufile_path(0, &p));
    ASSERT_EQ(p, path());
    ASSERT_TRUE(plat::write_file_atomic(p, bytes));
  }
  std::vector<std::string> notices() {
    int n = 0;
    const _PENDING_MSG* items = msg_pending_items(&n);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(items[i].text);
    return out;
  }
  // Records are chained by index, and index 0 ends the chain. An unknown mask starts at 0 and so
  // gives nullptr, like an id that isn't found.
  MENUCMD_ITEM* item(std::uint32_t mask, std::int32_t id) {
    MENUCMD_TABLE* t = menucmd_table_by_mask(mask);
    for (std::int32_t i = t ? t->items.first : 0; i; i = panel_rec<MENUCMD_ITEM>(i)->next)
      if (panel_rec<MENUCMD_ITEM>(i)->menu_id == id) return panel_rec<MENUCMD_ITEM>(i);
    return nullptr;
  }
  // Returns the offset of the panels, or -1 if either step fails. The panels are tried only after
  // the head was read, because their offset comes from it.
  int load_all() {
    const int at = menufile_load();
    return at > 0 && menufile_load_panels(at) ? at : -1;
  }

  // Belongs to the fixture object, so it outlives a TearDown and SetUp made inside a test, and the
  // file saved before them can be read after.
  ordel_test::TempFolder config_{"menufile_config"};
  std::int32_t my_panel_ = 0, panel_ = 0;
};

TEST_F(MenuFileTest, HandMadeFileReadsIntoTheTablesAndWritesBackByteForByte) {
  const std::string file = every_field_file();
  write(file);
  ASSERT_GT(load_all(), 0);
  EXPECT_TRUE(notices().empty());

  // The user items joined their tables, the changes their built-in items.
  MENUCMD_ITEM* user = item(0, 18000);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->flags2 & MC2_USER, MC2_USER);
  EXPECT_EQ(user->key, 0x0851);
  EXPECT_EQ(panel_rec<HOOK_ENTRY>(user->hook_entry)->hook, &hook_6017);
  ASSERT_NE(item(1, 18001), nullptr);
  const std::int32_t file_list = image_list_of_index(user->image1);
  EXPECT_EQ(image_list_file_id(file_list), 1);
  // The file stores a picture as a list and a position, the item as one running index. Item 18000
  // has list 1, position 1, which becomes that list's first index plus 1.
  EXPECT_EQ(user->image1, panel_rec<PANEL_IMAGE>(file_list)->first + 1);
  EXPECT_EQ(item(1, 18001)->image1, panel_rec<PANEL_IMAGE>(panel_list(PANEL_LIST_IMAGES)->first)->first + 5);
  EXPECT_EQ(item(0, 1332)->key, 0x0370);
  // A list number of 0 in the file means no picture and becomes -1 in the item.
  EXPECT_EQ(item(2, 1500)->image1, -1);
  // Submenus take ids from the same range: the user items end at 18001, but the submenu "sub"
  // holds 18002, so 18003 is the next free one.
  EXPECT_EQ(menufile_next_user_id_value(), 18003);
  // The record took the built-in panel's place and its window link.
  const std::int32_t mine = panel_find_child_by_text("MyPanel", 0);
  ASSERT_NE(mine, 0);
  EXPECT_NE(mine, my_panel_);
  EXPECT_EQ(panel_item(mine)->panel, panel_);
  EXPECT_EQ(panel_rec<PANEL>(panel_)->root, mine);
  EXPECT_NE(panel_find_child_by_text("Other", 0), 0);

  EXPECT_EQ(menufile_serialize(menufile_collect()), file);
  ASSERT_TRUE(menufile_save());
  EXPECT_EQ(plat::read_file(path()), file);
}

TEST_F(MenuFileTest, WrittenFileReadsBackAndWritesTheSameBytes) {
  // Changes made in the tables, a list added, then saved twice.
  const std::int32_t list = menufile_add_image_list(bitmap(48), 0);
  ASSERT_NE(list, 0);
  const std::int32_t first = panel_rec<PANEL_IMAGE>(list)->first;
  MENUCMD_ITEM* quit = item(0, 1300);
  quit->key = 0x0251;
  quit->image1 = static_cast<std::int16_t>(first + 2);
  // In the file an item's flags decide which optional fields follow it, so the new key and picture
  // have to be marked as changed along with the values.
  quit->flags2 |= MC2_USER_KEY | MC2_USER_IMAGES;
  ASSERT_TRUE(menufile_save());
  const auto once = plat::read_file(path());
  ASSERT_TRUE(once);
  ASSERT_TRUE(menufile_save());
  EXPECT_EQ(plat::read_file(path()), once) << "two saves without changes";

  // A fresh start reads it and writes it again unchanged.
  TearDown();
  SetUp();
  ASSERT_GT(menufile_load(), 0);
  EXPECT_EQ(item(0, 1300)->key, 0x0251);
  ASSERT_TRUE(menufile_save());
  EXPECT_EQ(plat::read_file(path()), once);
}

// A version 2 submenu ends after its flags, while version 3 adds a string and two 32-bit numbers.
// For the one submenu here that is 2 bytes for the empty string (length and NUL) plus 8, so the
// saved file is 10 bytes longer.
TEST_F(MenuFileTest, VersionTwoIsWrittenAsVersionThreeThenStaysStable) {
  FileBytes b;
  b.head("2\0\0").i32(0).i32(0).i32(0).i32(0);
  b.str("P").str("").u16(0x0410).u8(0)
      .str("sub").str("S").u16(0x0002)
          .str("c").str("C").u16(0x0001).str("x;").i32(1301).i32(0)
          .u8(0)
      .u8(0)
      .u8(0);
  write(b.s);
  ASSERT_GT(load_all(), 0);
  ASSERT_TRUE(menufile_save());
  const auto v3 = plat::read_file(path());
  ASSERT_TRUE(v3);
  // The length is passed because a string built from the literal alone would stop at the first
  // NUL.
  EXPECT_EQ(v3->substr(12, 3), std::string("3\0\0", 3));
  EXPECT_EQ(v3->size(), b.s.size() + 2 + 8);

  TearDown();
  SetUp();
  ASSERT_GT(load_all(), 0);
  ASSERT_TRUE(menufile_save());
  EXPECT_EQ(plat::read_file(path()), v3);
}

TEST_F(MenuFileTest, RefusedFilesQueueTheirNoticeAndKeepWhatWasReadBefore) {
  const std::string bad_bitmap = bitmap(16, 16);
  // The field picks the text of notice 13994: 1 for a damaged file, 2 for an unsupported version.
  // In the last case 18005 is complete and 18006 breaks at its first string, so only 18005 is in
  // the table.
  const struct {
    const char* name;
    std::string file;
    int field;
    bool user_item_read;
  } cases[] = {
      {"version 4", FileBytes().head("4\0\0").i32(0).i32(0).i32(0).i32(0).u8(0).s, 2, false},
      {"third version byte", FileBytes().head("3\0\1").i32(0).i32(0).i32(0).i32(0).u8(0).s, 1, false},
      {"16-pixel-high bitmap",
       FileBytes().head("3\0\0").i32(1).i32(std::int64_t(bad_bitmap.size())).raw(bad_bitmap).i32(0).s, 1, false},
      {"zero-length string after a user item",
       FileBytes().head("3\0\0").i32(0).i32(0)
           .i32(18005).i32(0).str("").str("a;").u16(0).i32(0).i32(0).i32(0)
           .i32(18006).i32(0).u8(0).s,
       1, true},
  };
  for (const auto& c : cases) {
    // Starting afresh for each case keeps notices and items of the case before out of the counts
    // below.
    TearDown();
    SetUp();
    write(c.file);
    EXPECT_EQ(menufile_load(), -1) << c.name;
    const std::vector<std::string> got = notices();
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(got[0], text_format_strings(txt_res_field(13994, c.field), {"Ordel.jmn"})) << c.name;
    EXPECT_EQ(item(0, 18005) != nullptr, c.user_item_read) << c.name;
  }

  // No file: nothing read, nothing said.
  TearDown();
  SetUp();
  // The last case's file is still in the folder, which a restart doesn't empty.
  std::remove(path().c_str());
  EXPECT_EQ(menufile_load(), -1);
  EXPECT_TRUE(notices().empty());

  // A user id outside the user range does not move the next one.
  write(FileBytes().head("3\0\0").i32(0).i32(0).i32(25000).i32(0).str("").str("").u16(0).i32(0).i32(0).i32(0)
            .i32(18007).i32(0).str("").str("").u16(0).i32(0).i32(0).i32(0).i32(0).i32(0).u8(0).s);
  EXPECT_GT(menufile_load(), 0);
  EXPECT_EQ(menufile_next_user_id_value(), 18008);
}

// The high byte of a key holds the modifiers, 0x02 for Ctrl and 0x01 for Alt, so 0x0051 becomes
// 0x0351. One notice is expected because only one of the three keys changes.
TEST_F(MenuFileTest, TypingKeysOfChangedItemsTakeCtrlAltWithANotice) {
  // 'Q' alone becomes Ctrl+Alt+Q; F1 and Ctrl+Q stay.
  write(FileBytes().head("3\0\0").i32(0).i32(0).i32(0)
            .i32(1300).i32(0).u16(0x0040).u16(0x0051)
            .i32(1332).i32(0).u16(0x0040).u16(0x0070)
            .i32(1500).i32(2).u16(0x0040).u16(0x0251)
            .i32(0).u8(0).s);
  ASSERT_GT(menufile_load(), 0);
  EXPECT_EQ(item(0, 1300)->key, 0x0351);
  EXPECT_EQ(item(0, 1332)->key, 0x0070);
  EXPECT_EQ(item(2, 1500)->key, 0x0251);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_NE(notices()[0].find("Ctrl+Alt+Q"), std::string::npos) << notices()[0];
}

TEST_F(MenuFileTest, FailedSaveKeepsTheOldFile) {
  write("old bytes");
  // Armed after the helper's own write, which has to succeed to put the old file in place.
  plat::fault_arm("file.write", E_FAIL);
  EXPECT_EQ(menufile_save(), 0);
  EXPECT_EQ(plat::read_file(path()), std::string("old bytes"));
}

// The head is intact, so the first step succeeds and only the panels fail, at 70 submenus. Unlike
// user items read before a fault, the "MyPanel" record read before this one isn't kept.
TEST_F(MenuFileTest, DeeplyNestedPanelsAreDamagedAndLeaveTheBuiltInPanels) {
  FileBytes b;
  b.head("3\0\0").i32(0).i32(0).i32(0).i32(0);
  b.str("MyPanel").str("").u16(0x0410).u8(0);
  for (int i = 0; i < 70; ++i) b.str("s").str("").u16(0x0002).str("").i32(0).i32(0);
  write(b.s);
  const int at = menufile_load();
  ASSERT_GT(at, 0);
  EXPECT_EQ(menufile_load_panels(at), 0);
  EXPECT_EQ(panel_find_child_by_text("MyPanel", 0), my_panel_);
  EXPECT_EQ(notices().size(), 1u);
}

}  // namespace

namespace {

// A tool panel the user made comes back at the next start with a panel
// record of its own; a menu of the user's comes back without one.
TEST_F(MenuFileTest, NewToolPanelsOfTheFileGetTheirPanelRecord) {
  // Neither name is built in, so there is no window link to take over. The record's own link
  // decides: 1 gives "Mine" a new panel whose root is the loaded item, 0 leaves "MyMenu" with
  // panel index 0.
  MF_CONTENTS c;
  for (const auto& [name, link] : {std::pair{"Mine", 1}, std::pair{"MyMenu", 0}}) {
    MF_PANEL_RECORD top;
    top.name = name;
    top.caption = name;
    top.flags = MF_PANEL_TOP | 0x0100 | 0x0400;
    top.link = static_cast<std::uint8_t>(link);
    MF_PANEL_RECORD item;
    item.name = "New1";
    item.caption = "Item";
    item.flags = MF_PANEL_COMMAND;
    item.command = "line;";
    top.children.push_back(item);
    c.panels.push_back(top);
  }
  write(menufile_serialize(c));
  ASSERT_GT(load_all(), 0);
  const std::int32_t mine = panel_find_child_by_text("Mine", 0);
  ASSERT_NE(mine, 0);
  const PANEL* p = panel_rec<PANEL>(panel_item(mine)->panel);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->root, mine);
  EXPECT_EQ(panel_item(mine)->children.count, 1);
  const std::int32_t menu = panel_find_child_by_text("MyMenu", 0);
  ASSERT_NE(menu, 0);
  EXPECT_EQ(panel_item(menu)->panel, 0);
}

}  // namespace
