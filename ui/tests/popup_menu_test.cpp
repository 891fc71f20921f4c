// The prompt's option menus over the command-line reader: what the menu
// holds for the lists a read offers, and what a choice answers, while the
// read that built the menu waits and after it.
#include "ui/prompts/popup_menu.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/app/app_record.h"
#include "frame/panels/pending_cmd.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/ui_headless.h"
#include "ui/cmdline/cmdline.h"
#include "ui/scene/scene_view.h"
#include "ui/cmdwnd/cmdwnd.h"

namespace {

constexpr std::int32_t kPmOn = 17031, kPmOff = 17032, kPmSwitch = 17033;

int g_popup_window;
std::deque<std::function<void()>> g_popup_actions;
int popup_wait(const char*, unsigned) {
  if (g_popup_actions.empty()) return CMDLINE_WAIT_QUIT;
  const auto action = std::move(g_popup_actions.front());
  g_popup_actions.pop_front();
  action();
  return CMDLINE_WAIT_GO_ON;
}

class PopupMenuTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    own_records_ = !ui_record;
    app_records_alloc();
    cmdwnd_wnd_proc(&g_popup_window, CMDWND_WM_CREATE, 0, 0);
    cmdwnd_wnd_proc(&g_popup_window, plat::WM_SIZE, 0, 400 | (100 << 16));
    cmdline_wait = &popup_wait;
    cmdline_seams = {};
    g_popup_actions.clear();
    popup_set_submenu_flag(0);
    ui_record->pending_flag = 0, ui_record->deferred_kind = 0;
    plat::headless_ui().clear_scripts();
  }
  void TearDown() override {
    cmdline_wait = &cmdline_wait_default;
    popup_set_submenu_flag(0);
    popup_release();
    cmdwnd_wnd_proc(&g_popup_window, CMDWND_WM_NCDESTROY, 0, 0);
    plat::headless_ui().clear_scripts();
    if (own_records_) app_records_free();
    MacroTest::TearDown();
  }
  // The menu a read offers (value entry: the Enter entry), as the ids of its
  // items in order: 0 a separator, -1 a submenu.
  static std::vector<int> ids(const std::vector<plat::UiMenuItem>& items) {
    std::vector<int> out;
    for (const plat::UiMenuItem& i : items) out.push_back(i.separator ? 0 : !i.submenu.empty() ? -1 : i.command);
    return out;
  }
  static std::vector<plat::UiMenuItem> offered(bool enter, const std::int32_t* options, const std::int32_t* extra) {
    std::vector<plat::UiMenuItem> items;
    g_popup_actions.emplace_back([&] { items = popup_full_items(); });
    cmdline_read("P>", options, extra, nullptr, nullptr, enter ? unsigned{CMDLINE_VALUE_ENTRY} : 0U);
    return items;
  }
  // A read where the user right-clicks and chooses `choice`; its result.
  static int read_choosing(int choice, unsigned flags, const std::int32_t* options, const char* default_text) {
    g_popup_actions.emplace_back([choice] {
      plat::headless_ui().push_menu_choices({choice});
      popup_show_full(100, 100);
    });
    return cmdline_read("P>", options, nullptr, default_text, nullptr, flags);
  }
  bool own_records_ = false;
};

TEST_F(PopupMenuTest, TheMenuHoldsTheEnterEntryTheOptionsAndTheExtraListByTheirIds) {
  const std::int32_t options[] = {kPmOn, -kPmOff, IDLIST_SEPARATOR, kPmSwitch, IDLIST_END};
  const std::int32_t extra[] = {kPmOff, kPmOn, IDLIST_END};
  struct Case {
    const char* what;
    bool enter, submenu;
    const std::int32_t *options, *extra;
    std::vector<int> ids;
  };
  const std::vector<Case> cases = {
      {"all three", true, false, options, extra, {900, 0, 901, 902, 0, 904, 0, 950, 951}},
      {"options alone", false, false, options, nullptr, {901, 902, 0, 904}},
      // An extra list alone has no separators.
      {"extra alone", false, false, nullptr, extra, {950, 951}},
      {"enter alone", true, false, nullptr, nullptr, {900}},
      {"nothing", false, false, nullptr, nullptr, {}},
      // With the submenu flag the extra list goes under one entry before the options.
      {"submenu", true, true, options, extra, {900, -1, 0, 901, 902, 0, 904}},
      {"submenu, no options", false, true, nullptr, extra, {-1}},
  };
  for (const Case& c : cases) {
    popup_set_submenu_flag(c.submenu);
    const std::vector<plat::UiMenuItem> items = offered(c.enter, c.options, c.extra);
    EXPECT_EQ(ids(items), c.ids) << c.what;
    if (c.submenu && c.extra) {
      const plat::UiMenuItem& sub = items[c.enter ? 1 : 0];
      EXPECT_EQ(ids(sub.submenu), (std::vector<int>{950, 951})) << c.what;
      EXPECT_EQ(sub.text, txt_load(4175)) << c.what;
    }
  }
  // Texts as the language gives them, with their hot letters; a negative id greyed.
  popup_set_submenu_flag(0);
  const std::vector<plat::UiMenuItem> items = offered(false, options, nullptr);
  EXPECT_EQ(items[0].text, txt_load(kPmOn));
  EXPECT_FALSE(items[0].greyed);
  EXPECT_EQ(items[1].text, txt_load(kPmOff));
  EXPECT_TRUE(items[1].greyed);
}

TEST_F(PopupMenuTest, AChoiceAnswersWithItsKeywordAndAGreyedOneIsNoAnswer) {
  const std::int32_t options[] = {kPmOn, -kPmOff, kPmSwitch, IDLIST_END};
  EXPECT_EQ(read_choosing(901, 0, options, nullptr), 3);
  EXPECT_STREQ(cmd_line.line, keyword_find(kPmOn)->keyword);
  EXPECT_EQ(read_choosing(903, 0, options, nullptr), 3);
  EXPECT_STREQ(cmd_line.line, keyword_find(kPmSwitch)->keyword);
  // The greyed entry chooses nothing: the read goes on waiting (and the input ends).
  EXPECT_EQ(read_choosing(902, 0, options, nullptr), REQ_END);
  EXPECT_EQ(ui_record->pending_flag, 0);
  // Its id arriving all the same (as a stray command would) answers nothing either.
  const std::int32_t with_separator[] = {kPmOn, -kPmOff, IDLIST_SEPARATOR, kPmSwitch, IDLIST_END};
  for (int id : {902, 903}) {
    int taken = -1;
    g_popup_actions.emplace_back([&taken, id] {
      popup_show_full(100, 100);
      taken = popup_on_command(id);
    });
    EXPECT_EQ(cmdline_read("P>", with_separator, nullptr, nullptr, nullptr, 0), REQ_END) << id;
    EXPECT_EQ(taken, 0) << id;
    EXPECT_EQ(ui_record->pending_flag, 0) << id;
    EXPECT_STREQ(cmd_line.line, "") << id;
  }
}

// A menu pick of a prompt-menu id reaches the frame as a command: the
// frame hands it to the menu before any command table.
TEST_F(PopupMenuTest, APromptMenuIdPickedAsAFrameCommandAnswersLikeTheMenusChoice) {
  const FRAME_SEAMS frame_saved = frame_seams;
  const SCENE_VIEW_SEAMS scene_saved = scene_view_seams;
  const auto release_saved = ui_resource_seams.prompt_menus_release;
  popup_menus_install();
  const std::int32_t options[] = {kPmOn, kPmSwitch, IDLIST_END};
  g_popup_actions.emplace_back([] {
    popup_show_full(100, 100);
    frame_on_command(POPUP_ID_OPTION + 1, nullptr);
  });
  EXPECT_EQ(cmdline_read("P>", options, nullptr, nullptr, nullptr, 0), 3);
  EXPECT_STREQ(cmd_line.line, keyword_find(kPmSwitch)->keyword);
  // Outside the range the frame's own tables take the id.
  EXPECT_EQ(frame_seams.commands.recent_history(899), 0);
  EXPECT_EQ(frame_seams.commands.recent_history(1000), 0);
  frame_seams = frame_saved;
  scene_view_seams = scene_saved;
  ui_resource_seams.prompt_menus_release = release_saved;
  cmdline_seams = {};
}

TEST_F(PopupMenuTest, TheEnterEntryGivesTheEmptyAnswerOverTheDefaultShown) {
  const std::int32_t options[] = {kPmOn, IDLIST_END};
  EXPECT_EQ(read_choosing(900, CMDLINE_VALUE_ENTRY, options, "25"), REQ_DONE);
  EXPECT_STREQ(cmd_line.line, "");
  // Without an empty answer allowed there is no Enter entry to choose.
  EXPECT_EQ(read_choosing(900, 0, options, "25"), REQ_END);
}

TEST_F(PopupMenuTest, AChoiceArrivingAfterItsReadEndedIsIgnored) {
  const std::int32_t first[] = {kPmOn, kPmOff, IDLIST_END};
  const std::int32_t second[] = {kPmSwitch, IDLIST_END};
  g_popup_actions.emplace_back([] { popup_show_full(10, 10); });  // shown, nothing chosen yet
  g_popup_actions.emplace_back([] { cmdwnd_type_text("x\r"); });
  ASSERT_EQ(cmdline_read("P>", first, nullptr, nullptr, nullptr, 0), 3);
  // The choice comes while the next read waits with other lists.
  int late = -1;
  g_popup_actions.emplace_back([&late] { late = popup_on_command(POPUP_ID_OPTION + 1); });
  EXPECT_EQ(cmdline_read("P>", second, nullptr, nullptr, nullptr, 0), REQ_END);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(ui_record->pending_flag, 0);
  // Ids of the read's own menu outside its lists are not its own.
  g_popup_actions.emplace_back([&late] {
    popup_show_full(10, 10);
    late = popup_on_command(POPUP_ID_OPTION + 1) + popup_on_command(POPUP_ID_EXTRA) + popup_on_command(899);
  });
  EXPECT_EQ(cmdline_read("P>", second, nullptr, nullptr, nullptr, 0), REQ_END);
  EXPECT_EQ(late, 0);
}

}  // namespace
