// The toolbars word through the command loop on panels of the headless frame:
// Esc first changes nothing, a caption then an action docks or shows it, an
// unknown caption is refused.
#include "commands/program/toolbar_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/service.h"
#include "frame/panels/panel_hooks.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_registry.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"
#include "frame/window/mdi_kinds.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/window_headless.h"

namespace {

using macro_test::Feed;
using macro_test::said;

// Answers every message with 0; it is there so the TestPanel window class has a procedure.
std::intptr_t toolbars_panel_proc(plat::WindowHandle, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

// Builds a headless frame with one active window kind and two panels, Tools and Views, both docked
// at the top. That common start is what the tests measure a move against.
class ToolbarsTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    commands_set_handlers();
    // A copy of the whole set, taken before the panel hooks are installed, so TearDown can put
    // back what was there.
    saved_ = frame_seams;
    ui_registration_open = 1;
    panel_hooks_install();
    plat::headless_windows().reset();
    plat::wnd_register_class("TestPanel", &toolbars_panel_proc);
    headless_frame_host().reset();
    frame_state.kind_active = ui_register_window_kind({"Scene", 0, nullptr, 0, false, true, nullptr}, 6002);
    frame_layout();
    tools_ = item_panel("Tools");
    views_ = item_panel("Views");
    ui_register_dock_entry(frame_state.kind_active, tools_, BAND_TOP);
    ui_register_dock_entry(frame_state.kind_active, views_, BAND_TOP);
    // Registration is open only while the kind, the panels and their dock entries are added, and
    // is closed before the panels are built.
    ui_registration_open = 0;
    ASSERT_TRUE(panels_rebuild_all());
  }
  void TearDown() override {
    frame_state.kind_active = 0;
    plat::headless_windows().reset();
    frame_seams = saved_;
    MacroTest::TearDown();
  }
  // Makes a root item with a single command button and a panel for that root; the result is the
  // panel's number.
  static std::int32_t item_panel(const char* name) {
    const std::int32_t root = panel_item_add_root(name, name, 0);
    std::int32_t index = 0;
    PANEL_ITEM* item = panel_item_add_child(root, &index);
    item->flags = PI_COMMAND;
    item->command = 100;
    panel_text_set(&item->label, "B");
    return panel_add_for_item(root);
  }
  // Gives -1 for a panel without a dock entry, so it cannot pass for a docked one.
  static int placement(std::int32_t panel) {
    const DOCK_ENTRY* entry = panel_dock_entry(panel, nullptr);
    return entry ? entry->placement : -1;
  }
  // A missing entry counts as hidden, so a false result also proves that the entry exists.
  static bool hidden(std::int32_t panel) {
    const DOCK_ENTRY* entry = panel_dock_entry(panel, nullptr);
    return !entry || (entry->flags & DOCK_HIDDEN) != 0;
  }
  static bool any_marked() {
    // Numbers that have no panel record are passed over.
    for (std::int32_t p : {1, 2, 3})
      if (const PANEL* rec = panel_rec<PANEL>(p); rec && (rec->placement & PANEL_MARKED)) return true;
    return false;
  }
  // The command run on the lines as its answers; its result.
  static int run(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    return cmd_toolbars();
  }
  static void type(std::initializer_list<std::string> lines) {
    Feed feed(lines);
    mac_cmd_loop();
  }

  FRAME_SEAMS saved_{};
  std::int32_t tools_ = 0, views_ = 0;
};

TEST_F(ToolbarsTest, EscFirstChangesNothingACaptionThenLeftDocksIt) {
  EXPECT_EQ(run({""}), 2);
  EXPECT_EQ(placement(tools_), BAND_TOP);
  // The empty answer ends the list of captions, and the next one is the action.
  EXPECT_EQ(run({"\"Tools\"", "", "Left"}), 3);
  EXPECT_EQ(placement(tools_), BAND_LEFT);
  EXPECT_EQ(placement(views_), BAND_TOP);
  EXPECT_FALSE(any_marked());
  EXPECT_TRUE(shown().empty());
}

TEST_F(ToolbarsTest, HideThenShowPutsThePanelBackWhereItWas) {
  type({"toolbars \"Views\" \"Tools\" Right"});
  EXPECT_EQ(placement(views_), BAND_RIGHT);
  type({"toolbars \"Views\" Hide"});
  EXPECT_TRUE(hidden(views_));
  type({"toolbars \"Views\" Show"});
  EXPECT_FALSE(hidden(views_));
  // Hiding keeps the place: the panel returns to the right, where it was last docked, not to the
  // top where it was registered.
  EXPECT_EQ(placement(views_), BAND_RIGHT);
  EXPECT_FALSE(any_marked());
}

TEST_F(ToolbarsTest, AnUnknownCaptionIsRefusedAndClearsTheMarks) {
  // Tools is accepted before the refusal, so its mark has to be taken off again and the panel left
  // where it is.
  type({"toolbars \"Tools\" \"Nothing\""});
  EXPECT_EQ(shown(), (std::vector<std::string>{said(13400, "Nothing")}));
  EXPECT_FALSE(any_marked());
  EXPECT_EQ(placement(tools_), BAND_TOP);
}

}  // namespace
