// The UserSubMenus word through the command loop on a user menu of the store:
// items made with a new macro command go back into the menu and the menu file,
// command numbers are checked, panel numbers too, and Esc changes nothing.
#include "commands/program/user_submenus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands/service.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/resfield.h"
#include "frame/menus/menucmd.h"
#include "frame/menus/menufile.h"
#include "frame/panels/panel_items.h"
#include "frame/registration/ui_register.h"
#include "macro/tests/macro_test_env.h"
#include "platform/files/paths.h"
#include "testing/temp_folder.h"
#include "ui/menued/menued.h"

namespace {

using macro_test::Feed;

// Stands behind both hook entries and does nothing; the tests need their numbers, not their work.
int test_hook(int, std::int32_t, std::uint16_t*, std::intptr_t, std::intptr_t) { return 0; }

// Field n of text 13976, whose fields are parted by a tilde. A missing field gives an empty
// string, since a std::string must not be built from a null pointer.
std::string field(int n) {
  const char* f = txt_res_field(13976, n, '~');
  return f ? f : "";
}

// Sets up one user menu, two hook panels and one built-in command, with the configuration folder
// in a temporary place, so the menu file can be read or found absent without touching the user's
// own.
class UserSubMenusTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    commands_set_handlers();
    // Set ahead of everything that looks for the menu file.
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    menufile_state_reset();
    ui_registration_open = 1;
    menu_ = ui_register_menu_optional("UserTools", 6036);
    ui_register_hook_entry(6017, &test_hook);
    hook2_ = ui_register_hook_entry(6018, &test_hook);
    ui_registration_open = 0;
    // The tests type these panel numbers: 2 has to be the second hook entry, and 3 has to be
    // unused so that it can be refused.
    ASSERT_EQ(panel_by_number(2), hook2_);
    ASSERT_EQ(panel_by_number(3), 0);
    auto* builtin = static_cast<MENUCMD_ITEM*>(panel_item_add(&menucmd_table_at(0)->items, 0, nullptr));
    builtin->menu_id = 1300;
    builtin->flags = MC_TEXT;
    builtin->action = "quit;";
    builtin->status = 1300;
    builtin->image1 = builtin->image2 = -1;
    // Run after the item is filled in, so that 1300 is found as a known command.
    menucmd_build_accel();
  }

  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }
  static int run(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    return cmd_usersubmenus();
  }
  // The user menu's items: label and command.
  std::vector<std::pair<std::string, std::int32_t>> items(std::int32_t parent) const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (std::int32_t c = panel_item(parent)->children.first; c; c = panel_item(c)->next) {
      char label[PANEL_TEXT_BUFFER];
      panel_item_text(panel_item(c)->label, label, sizeof label);
      out.emplace_back(label, panel_item(c)->command);
    }
    return out;
  }
  // Empty when the file cannot be read, which the tests take as nothing having been written.
  std::optional<std::string> menu_file() const {
    return plat::read_file(plat::user_config_folder("Ordel") + "Ordel.jmn");
  }

  ordel_test::TempFolder config_{"usersub_config"};
  std::int32_t menu_ = 0, hook2_ = 0;
};

TEST_F(UserSubMenusTest, AMacroCommandItemIsSavedToTheMenuFileAndReadBack) {
  // One line answers every question: save, the menu, the item's label, its macro command, its
  // status text and panel 2. The first done closes the menu and the second the run, and #n
  // receives the new command's number.
  type({"#n UserSubMenus yes \"UserTools\" MenuItem \"Hello\" \"*hello\" \"Greeting\" 2 done done"});
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(macro_test::value_text("n"), "18000");
  EXPECT_EQ(items(menu_), (std::vector<std::pair<std::string, std::int32_t>>{{"Hello", 18000}}));
  EXPECT_TRUE(panel_item(menu_)->flags & MENUED_SAVED);
  // The detached list has to be empty again when the run is over.
  EXPECT_EQ(panel_list(PANEL_LIST_DETACHED)->first, 0);
  // The new command is in the index at once.
  const MENUCMD_ITEM* made = menucmd_lookup(static_cast<std::uint32_t>(-1), 18000);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->hook_entry, hook2_);
  // 18000 has been given out, so the next new command gets 18001.
  EXPECT_EQ(menufile_next_user_id_value(), 18001);

  const std::optional<std::string> bytes = menu_file();
  ASSERT_TRUE(bytes);
  MF_CONTENTS c;
  std::size_t panels_at = 0;
  // The head parser also reports where the panels begin, and the second parse has to start from
  // that offset.
  ASSERT_EQ(menufile_parse_head(*bytes, c, &panels_at), MF_OK);
  ASSERT_EQ(c.users.size(), 1u);
  EXPECT_EQ(c.users[0].menu_id, 18000);
  EXPECT_EQ(c.users[0].command, "*hello");
  EXPECT_EQ(c.users[0].status, "Greeting");
  std::vector<MF_PANEL_RECORD> panels;
  ASSERT_TRUE(menufile_parse_panels(*bytes, panels_at, c.version, panels));
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].name, "UserTools");
  ASSERT_EQ(panels[0].children.size(), 1u);
  EXPECT_EQ(panels[0].children[0].caption, "Hello");
  // The item refers to its command by number, the same 18000 as the user command read above.
  EXPECT_EQ(panels[0].children[0].value_a, 18000);
}

TEST_F(UserSubMenusTest, CommandNumbersMustBeKnownOrMadeInThisRun) {
  // 12345 is refused and asked again; 1300 is a built-in command; a number
  // made earlier in the same run is taken before the index knows it.
  EXPECT_EQ(run({"no \"UserTools\" MenuItem \"A\" 12345", "1300 SubMenu \"Sub\" MenuItem \"M\" \"*m\" done done",
                 "\"UserTools\" MenuItem \"B\" 18001 done done"}),
            3);
  // One message only, for 12345; the number 18001 raised none.
  EXPECT_EQ(shown(), (std::vector<std::string>{field(10)}));
  const auto top = items(menu_);
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0], (std::pair<std::string, std::int32_t>{"A", 1300}));
  EXPECT_EQ(top[1].first, "Sub");
  EXPECT_EQ(top[1].second, 18000);  // the submenu's own user id
  EXPECT_EQ(top[2], (std::pair<std::string, std::int32_t>{"B", 18001}));
  // Sub is the second child of the menu, so it is reached as the item after the first.
  EXPECT_EQ(items(panel_item(panel_item(menu_)->children.first)->next),
            (std::vector<std::pair<std::string, std::int32_t>>{{"M", 18001}}));
  // "no": kept for the run, no file written.
  EXPECT_FALSE(menu_file());
}

TEST_F(UserSubMenusTest, RefusalsAndEscLeaveTheMenusAsTheyWere) {
  struct Case {
    std::vector<std::string> lines;
    int result;
    std::vector<std::string> messages;
  };
  // The cases run on the same menu, so each must leave it empty for the next. Giving up before a
  // menu is chosen returns 2, and Esc once inside one returns 0, even after an item was added.
  const Case cases[] = {
      {{"yes", ""}, 2, {}},
      {{"yes", "\"Nothing\"", ""}, 2, {field(2)}},
      {{"yes", "\"UserTools\"", "MenuItem \"A\" \"*a\" 3", "<esc>"}, 0, {field(8)}},
      {{"yes", "\"UserTools\"", "Separator", "<esc>"}, 0, {}},
  };
  for (const Case& c : cases) {
    Feed feed({});
    // The lines are a vector here, so they are put into the feed's queue directly instead of
    // through its constructor.
    macro_test::g_feed.assign(c.lines.begin(), c.lines.end());
    EXPECT_EQ(cmd_usersubmenus(), c.result) << c.lines[1];
    EXPECT_EQ(shown(), c.messages) << c.lines[1];
    EXPECT_TRUE(items(menu_).empty());
    EXPECT_EQ(panel_list(PANEL_LIST_DETACHED)->first, 0);
    EXPECT_FALSE(menu_file());
  }
}

TEST_F(UserSubMenusTest, AnOpenMenuEditorRefusesTheWordBeforeAnyQuestion) {
  ui_registration_open = 1;
  ui_register_window_kind({"MenuEditorMDI", 0x0003, nullptr, 20, true, true, nullptr}, 6028);
  ui_registration_open = 0;
  // The template finder is needed while the editor window is made, and it is removed once the
  // window is open.
  tmpl_language_finder_install();
  menued_install();
  menued_open();
  plat::tmpl_set_finder(nullptr);
  // Without an open editor the refusal below would have no cause, so the test stops here.
  ASSERT_NE(menued_current(), nullptr);
  // Nothing is asked: the fed answer stays unread.
  Feed feed({"yes"});
  EXPECT_EQ(cmd_usersubmenus(), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{field(11)});
  // The one answer is still queued, so the command returned before it read anything.
  EXPECT_EQ(macro_test::g_feed.size(), 1u);
  // The editor is dropped before the menu and the file are looked at.
  menued_drop();
  EXPECT_TRUE(items(menu_).empty());
  EXPECT_FALSE(menu_file());
}

}  // namespace
