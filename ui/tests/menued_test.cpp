// The menu editor on the real panel store and the headless hosts: its
// working copy, commands and their states, the item form, closing, and the
// menu file it saves read back.
#include "ui/menued/menued.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/menus/menufile.h"
#include "frame/panels/image_list.h"
#include "frame/panels/reg_gate.h"
#include "frame/tests/panels/panel_fixture.h"
#include "platform/files/paths.h"
#include "platform/ui/raster.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/menued/menued_window.h"

namespace {

// Answers for the name and caption question, each a name followed by a caption, taken from the
// front.
std::deque<std::pair<std::string, std::string>> g_params;
int g_params_asked = 0;

// An empty queue answers 0, as a cancelled dialog would, so asking again after a refused name
// cannot go on forever. The count rises even then.
int answer_params(plat::WindowHandle, std::string& name, std::string& caption) {
  ++g_params_asked;
  if (g_params.empty()) return 0;
  name = g_params.front().first;
  caption = g_params.front().second;
  g_params.pop_front();
  return 1;
}

class MenuEditorTest : public panel_test::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    if (HasFatalFailure()) return;
    // Set before the menu file's state is reset, so that a folder looked up through this variable
    // is the test's own.
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    tmpl_language_finder_install();
    menufile_state_reset();
    // Copied before menued_install and before the tests put in their own hooks; TearDown puts the
    // copies back.
    saved_view_ = paned_view_seams;
    saved_window_ = menued_window_seams;
    saved_menued_ = menued_seams;
    saved_child_command_ = frame_window_seams.kind_child_command;
    ui_register_window_kind({"MenuEditorMDI", 0x0003, nullptr, 20, true, true, nullptr}, 6028);
    // Three sources for the editor: the tool panel Tools, the menu Extra holding the sub-menu
    // "&Sub" with the command "Inner", and the menu Empty without items.
    tools_ = panel_rec<PANEL>(item_panel("Tools", 2))->root;
    extra_ = optional_menu("Extra");
    std::int32_t sub = 0;
    PANEL_ITEM* s = panel_item_add_child(extra_, &sub);
    s->flags = PI_SUBMENU;
    panel_text_set(&s->label, "&Sub");
    PANEL_ITEM* inner = panel_item_add_child(sub, nullptr);
    inner->flags = PI_COMMAND;
    panel_text_set(&inner->label, "Inner");
    empty_ = optional_menu("Empty");
    menued_install();
    // Cleared after the install, so that no other hook of this set stays filled and the name
    // question goes to the queue.
    menued_seams = {};
    menued_seams.panel_params = &answer_params;
    g_params.clear();
    g_params_asked = 0;
  }
  void TearDown() override {
    // The editor goes first, while the hooks and texts it was opened with are still in place.
    menued_drop();
    paned_view_seams = saved_view_;
    menued_window_seams = saved_window_;
    menued_seams = saved_menued_;
    frame_window_seams.kind_child_command = saved_child_command_;
    plat::tmpl_set_finder(nullptr);
    menufile_set_path("");
    menufile_state_reset();
    PanelFixture::TearDown();
  }
  static std::int32_t optional_menu(const char* name) {
    const std::int32_t root = panel_item_add_root(name, name, 0);
    panel_item(root)->flags |= PI_PRESSED;
    return root;
  }
  // The check does not end the test, so a failed opening hands the caller a null pointer.
  MENUED_STATE* open() {
    menued_open();
    MENUED_STATE* s = menued_current();
    EXPECT_NE(s, nullptr);
    return s;
  }
  // The editor's copy of a panel.
  static std::int32_t copy_of(MENUED_STATE* s, const char* name) {
    // The search starts at the editor's own root. The same name also exists in the live list,
    // which is searched with 0 as the parent.
    return panel_find_child_by_text(name, s->root);
  }
  static void pick(MENUED_STATE* s, const char* name) {
    // Selecting the row does not yet open the panel; command 1520 does, and s->panel then names
    // the copy.
    paned_list_select(s->view, copy_of(s, name));
    ASSERT_EQ(menued_on_command(s, 1520), 1);
    ASSERT_EQ(s->panel, copy_of(s, name));
  }
  static bool on(std::int32_t id) {
    std::uint16_t state = 0;
    // The hook returns 1 when it has answered for the id, whether on or off; a state of 0 means
    // enabled.
    EXPECT_EQ(menued_state_hook(0, id, &state), 1);
    return state == 0;
  }
  static std::string label(std::int32_t item) {
    char buf[PANEL_TEXT_BUFFER] = "";
    panel_item_text(panel_item(item)->label, buf, sizeof buf);
    return buf;
  }
  static std::string title(MENUED_STATE* s) { return headless_frame_host().child_title(s->window); }
  static void type(MENUED_STATE* s, int id, const char* text) {
    s->form->set_text(id, text);
    // The form learns of typed text from EN_CHANGE, so the notification is sent as typing would
    // send it.
    s->form->send(plat::WM_COMMAND, plat::make_wparam(unsigned(id), plat::EN_CHANGE), 0);
  }

  ordel_test::TempFolder config_{"menued_config"};
  ordel_test::HeadlessBoxes boxes_;
  std::int32_t tools_ = 0, extra_ = 0, empty_ = 0;
  PANED_VIEW_SEAMS saved_view_{};
  MENUED_WINDOW_SEAMS saved_window_{};
  MENUED_SEAMS saved_menued_{};
  decltype(frame_window_seams.kind_child_command) saved_child_command_ = nullptr;
};

TEST_F(MenuEditorTest, OpensOverACopyOfTheMenusAndPanelsAndOnlyOnce) {
  MENUED_STATE* s = open();
  ASSERT_TRUE(s && s->form);
  // The optional menus first, then the tool panels; the list shows them all.
  const PANEL_ITEM* root = panel_item(s->root);
  // The copy's order is Extra, Empty, Tools, while the live list has Tools first. The sources
  // table leads from each copy back to its live item.
  ASSERT_EQ(root->children.count, 3);
  EXPECT_EQ(s->sources[root->children.first], extra_);
  EXPECT_EQ(s->sources[root->children.last], tools_);
  EXPECT_EQ(s->form->list_count(MENUED_LIST), 3);
  // The bare title, without the " *" of a changed editor.
  EXPECT_EQ(title(s), txt_load(6028));
  // Opening again keeps the one editor.
  menued_open();
  EXPECT_EQ(menued_current(), s);
  EXPECT_EQ(headless_frame_host().children().size(), 1u);
  // Ids of the editor go to it through the frame's forwarding.
  pick(s, "Empty");
  // Goes through the frame's hook instead of calling menued_on_command; the new child shows that
  // the command arrived.
  EXPECT_EQ(frame_window_seams.kind_child_command(s->window, 1500), 1);
  EXPECT_EQ(panel_item(copy_of(s, "Empty"))->children.count, 1);
}

TEST_F(MenuEditorTest, AnEmptyPanelTakesItsFirstItemThenInsertsAfterIt) {
  MENUED_STATE* s = open();
  pick(s, "Empty");
  // Without a current item 1500 and 1502 can both place a first one, while 1501 and 1503 have
  // nothing to refer to.
  EXPECT_TRUE(on(1500));
  EXPECT_TRUE(on(1502));
  EXPECT_FALSE(on(1501));
  EXPECT_FALSE(on(1503));
  ASSERT_EQ(menued_on_command(s, 1500), 1);
  const PANEL_ITEM* panel = panel_item(s->panel);
  ASSERT_EQ(panel->children.count, 1);
  const std::int32_t first = panel->children.first;
  // A new item becomes the current one, so the next 1502 inserts after it.
  EXPECT_EQ(s->item, first);
  EXPECT_EQ(panel_item(first)->flags & PI_KIND_MASK, PI_COMMAND);
  EXPECT_EQ(label(first), txt_load(6057));
  ASSERT_EQ(menued_on_command(s, 1502), 1);
  ASSERT_EQ(panel->children.count, 2);
  EXPECT_EQ(panel_item(first)->next, s->item);
  // Row 0 of the tree is the panel itself, so its second item is in row 2.
  EXPECT_EQ(s->form->tree_text(MENUED_TREE, 2), txt_load(6057));
  // The change shows in the title and the panel's row.
  EXPECT_EQ(title(s).substr(title(s).size() - 2), " *");
  EXPECT_EQ(panel->flags & MENUED_CHANGED, MENUED_CHANGED);
  // Row 1 is Empty, the second of the copied panels.
  EXPECT_EQ(s->form->list_text(MENUED_LIST, 1).substr(0, 1), "*");
  // Disabled ids are never carried out.
  EXPECT_EQ(menued_on_command(s, 1515), 0);
}

TEST_F(MenuEditorTest, LeavingASubMenuWithItemsAsksFirst) {
  MENUED_STATE* s = open();
  pick(s, "Extra");
  const std::int32_t sub = panel_item(s->panel)->children.first;
  menued_select_item(s, sub);
  // Answers are queued before the command, because the box opens and closes inside it.
  boxes_.ui().push_answers({plat::IDNO});
  ASSERT_EQ(menued_on_command(s, 1507), 1);
  // No leaves the item and its child alone although the command returns 1: that value says the id
  // was handled, not that anything changed.
  EXPECT_EQ(panel_item(sub)->flags & PI_KIND_MASK, PI_SUBMENU);
  EXPECT_EQ(panel_item(sub)->children.count, 1);
  // The kind list must go back to row 1, the sub-menu, or the form would show a kind the item does
  // not have.
  EXPECT_EQ(s->form->list_selection(MENUED_KIND), 1);
  boxes_.ui().push_answers({plat::IDYES});
  ASSERT_EQ(menued_on_command(s, 1507), 1);
  EXPECT_EQ(panel_item(sub)->flags & PI_KIND_MASK, PI_COMMAND);
  // Yes removes the children along with the kind, since a command has none.
  EXPECT_EQ(panel_item(sub)->children.count, 0);
  // A separator drops its actions and images; a new sub-menu gets a first item.
  ASSERT_EQ(menued_on_command(s, 1509), 1);
  EXPECT_EQ(panel_item(sub)->image, -1);
  // The tree shows 19 dashes for a separator in place of its caption.
  EXPECT_EQ(s->form->tree_text(MENUED_TREE, 1), std::string(19, '-'));
  ASSERT_EQ(menued_on_command(s, 1508), 1);
  ASSERT_EQ(panel_item(sub)->children.count, 1);
  EXPECT_EQ(label(panel_item(sub)->children.first), txt_load(6057));
  // Only the two attempts on the filled sub-menu asked; the later changes had no children to lose.
  EXPECT_EQ(boxes_.count(), 2u);
}

TEST_F(MenuEditorTest, SubMenusTakeUserIdsThatAreNeverGivenTwice) {
  MENUED_STATE* s = open();
  pick(s, "Empty");
  ASSERT_EQ(menued_on_command(s, 1500), 1);
  const std::int32_t a = s->item;
  // A new item starts as a command, so it is made a sub-menu before its caption is typed.
  ASSERT_EQ(menued_on_command(s, 1508), 1);
  type(s, MENUED_CAPTION, "A");
  ASSERT_EQ(menued_on_command(s, 1502), 1);  // commits A
  const std::int32_t b = s->item;
  ASSERT_EQ(menued_on_command(s, 1508), 1);
  type(s, MENUED_CAPTION, "B");
  menued_select_item(s, a);  // commits B
  EXPECT_GE(panel_item(a)->command, MENUFILE_USER_ID_FIRST);
  EXPECT_GE(panel_item(b)->command, MENUFILE_USER_ID_FIRST);
  EXPECT_NE(panel_item(a)->command, panel_item(b)->command);
  // The counter stands one past the higher id: if A and B hold N and N + 1, the next is N + 2.
  EXPECT_EQ(menufile_next_user_id_value(), std::max(panel_item(a)->command, panel_item(b)->command) + 1);
}

TEST_F(MenuEditorTest, OnlyUserPanelsAreRenamedOrDeleted) {
  MENUED_STATE* s = open();
  // Tools comes from the program and not from the user, so both deleting (1513) and renaming
  // (1514) are off, and the command itself refuses too.
  pick(s, "Tools");
  EXPECT_FALSE(on(1513));
  EXPECT_FALSE(on(1514));
  EXPECT_EQ(menued_on_command(s, 1513), 0);
  // A new menu: a name in use is refused with a box and asked again.
  g_params = {{"extra", "X"}, {"Mine", "My menu"}};
  // "extra" clashes with Extra although the case differs. That costs one box and a second
  // question, which "Mine" then answers.
  ASSERT_EQ(menued_on_command(s, 1512), 1);
  EXPECT_EQ(g_params_asked, 2);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), txt_load(6051));
  const std::int32_t mine = copy_of(s, "Mine");
  ASSERT_NE(mine, 0);
  EXPECT_EQ(s->panel, mine);
  EXPECT_EQ(panel_item(mine)->flags & (MENUED_USER | MENUED_CHANGED), MENUED_USER | MENUED_CHANGED);
  EXPECT_EQ(s->form->list_count(MENUED_LIST), 4);
  EXPECT_TRUE(on(1513));
  // Renaming follows the same rule; the panel keeps its own name.
  g_params = {{"Mine", "Still mine"}};
  // The name "Mine" is found in use, but by the panel being renamed, so no box appears and only
  // the caption changes.
  ASSERT_EQ(menued_on_command(s, 1514), 1);
  EXPECT_EQ(copy_of(s, "Mine"), mine);
  EXPECT_EQ(label(mine), "Still mine");
  g_params = {{"TOOLS", "x"}, {"Ours", "Our menu"}};
  // "TOOLS" clashes with Tools, which brings the second box. "Ours" is then accepted, and the item
  // keeps its index through the renaming.
  ASSERT_EQ(menued_on_command(s, 1514), 1);
  EXPECT_EQ(copy_of(s, "Ours"), mine);
  EXPECT_EQ(boxes_.count(), 2u);
  // Answering No keeps it; Yes takes it off the list.
  boxes_.ui().push_answers({plat::IDNO, plat::IDYES});
  ASSERT_EQ(menued_on_command(s, 1513), 1);
  EXPECT_EQ(s->form->list_count(MENUED_LIST), 4);
  ASSERT_EQ(menued_on_command(s, 1513), 1);
  EXPECT_EQ(s->form->list_count(MENUED_LIST), 3);
  // Deleting only marks the copy and hides its row; the item still exists and can be read here. No
  // panel is open afterwards.
  EXPECT_EQ(panel_item(mine)->flags & MENUED_DELETED, MENUED_DELETED);
  EXPECT_EQ(s->panel, 0);
}

TEST_F(MenuEditorTest, ItemsMoveAmongTheirSiblingsAndSubMenus) {
  MENUED_STATE* s = open();
  pick(s, "Extra");
  const std::int32_t sub = panel_item(s->panel)->children.first;
  const std::int32_t inner = panel_item(sub)->children.first;
  // Inner is the only child of Sub: it can move out, but there is no sibling before it to move
  // past.
  menued_select_item(s, inner);
  EXPECT_TRUE(on(1505));
  EXPECT_FALSE(on(1503));
  ASSERT_EQ(menued_on_command(s, 1505), 1);  // out, after the sub-menu
  EXPECT_EQ(panel_item(inner)->parent, s->panel);
  // The panel now holds Sub, then Inner. That makes 1503 possible, and 1506 too, because the item
  // just before Inner is a sub-menu.
  EXPECT_EQ(panel_item(sub)->next, inner);
  EXPECT_TRUE(on(1503));
  EXPECT_TRUE(on(1506));
  // The order becomes Inner, Sub. Inner must go back behind Sub before 1506 can put it inside.
  ASSERT_EQ(menued_on_command(s, 1503), 1);  // before the sub-menu
  EXPECT_EQ(panel_item(s->panel)->children.first, inner);
  ASSERT_EQ(menued_on_command(s, 1504), 1);  // back after it
  ASSERT_EQ(menued_on_command(s, 1506), 1);  // into it again
  EXPECT_EQ(panel_item(inner)->parent, sub);
  // The moves relink the same item, so its index stays valid and it stays current.
  EXPECT_EQ(s->item, inner);
}

TEST_F(MenuEditorTest, CancelAtClosingKeepsTheEditorAndItsMark) {
  MENUED_STATE* s = open();
  pick(s, "Empty");
  ASSERT_EQ(menued_on_command(s, 1500), 1);
  boxes_.ui().push_answers({plat::IDCANCEL});
  // Closing returns 1 even when it is cancelled, so the result does not tell whether the editor is
  // still there.
  ASSERT_EQ(menued_on_command(s, 1519), 1);
  // An assertion that stops the test, since s is used again below and would dangle if the editor
  // had gone.
  ASSERT_EQ(menued_current(), s);
  EXPECT_EQ(title(s).substr(title(s).size() - 2), " *");
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), txt_load(6072));
  // No closes without saving: the panel list never saw the item.
  boxes_.ui().push_answers({plat::IDNO});
  ASSERT_EQ(menued_on_command(s, 1519), 1);
  // From here on s must not be used; the checks go through the editor's accessor, the host and the
  // live panels.
  EXPECT_EQ(menued_current(), nullptr);
  EXPECT_TRUE(headless_frame_host().children().empty());
  EXPECT_EQ(panel_item(empty_)->children.count, 0);
  // Nothing of the editor's working copy may be left behind among the detached items.
  EXPECT_EQ(panel_list(PANEL_LIST_DETACHED)->count, 0);
  // With no editor every id is off.
  EXPECT_FALSE(on(1511));
}

TEST_F(MenuEditorTest, SavingReplacesThePanelsAndTheMenuFileReadsBack) {
  MENUED_STATE* s = open();
  pick(s, "Extra");
  menued_select_item(s, panel_item(s->panel)->children.first);
  ASSERT_EQ(menued_on_command(s, 1500), 1);  // at the end of the panel
  type(s, MENUED_CAPTION, "&Report");
  type(s, MENUED_LINE1, "report;");
  // The tree follows the typing before anything is committed, and drops the ampersand. The rows
  // are the panel, Sub, Inner and Report.
  EXPECT_EQ(s->form->tree_text(MENUED_TREE, 3), "Report");
  // No other item is selected first, so saving itself has to commit what was just typed.
  ASSERT_EQ(menued_on_command(s, 1517), 1);
  EXPECT_EQ(s->modified, 0);
  EXPECT_EQ(title(s), txt_load(6028));
  // The saved panel took the old one's place in the panel list.
  const std::int32_t extra = panel_find_child_by_text("Extra", 0);
  // Found by name in the live list, because saving puts a new panel there and extra_ may no longer
  // stand for it.
  ASSERT_NE(extra, 0);
  EXPECT_EQ(panel_item(extra)->children.count, 2);
  EXPECT_EQ(label(panel_item(extra)->children.last), "&Report");
  EXPECT_EQ(panel_item(extra)->flags & MENUED_SAVED, MENUED_SAVED);
  // The order Tools, Extra, Empty is the one the live list had before saving.
  EXPECT_EQ(panel_item(tools_)->next, extra);
  EXPECT_EQ(panel_item(extra)->next, empty_);
  // The editor is closed before the live panel is altered, so the reading below rests on the file
  // alone.
  menued_drop();
  // The live panel loses the item; the file gives it back.
  panel_item_delete(panel_item(extra)->children.last);
  // Raised for both load calls and put back afterwards, so that later tests find the value they
  // expect.
  const std::int32_t open_before = ui_registration_open;
  ui_registration_open = 1;
  // A positive result is needed: it is handed on to menufile_load_panels to read the panels.
  const int at = menufile_load();
  ASSERT_GT(at, 0);
  EXPECT_EQ(menufile_load_panels(at), 1);
  ui_registration_open = open_before;
  const std::int32_t read = panel_find_child_by_text("Extra", 0);
  // One child was left after the delete. Two means that Report came back and Sub was not doubled.
  ASSERT_EQ(panel_item(read)->children.count, 2);
  const std::int32_t last = panel_item(read)->children.last;
  EXPECT_EQ(label(last), "&Report");
  char command[PANEL_TEXT_BUFFER] = "";
  // The command typed into MENUED_LINE1 is kept in the item's tip text, not in its label.
  panel_item_text(panel_item(last)->tip, command, sizeof command);
  EXPECT_STREQ(command, "report;");
}

// Keeps the real hook for the wrapping lambda, which captures nothing. It is filled in the test,
// after SetUp has installed the editor.
bool (*g_real_make_client)(plat::WindowHandle, std::intptr_t) = nullptr;

TEST_F(MenuEditorTest, StatesAskedWhileTheWindowIsMadeKeepTheEditor) {
  // A host that activates the new child asks the editor's states before its
  // client exists; the editor must live on through that.
  g_real_make_client = menued_window_seams.make_client;
  menued_window_seams.make_client = [](plat::WindowHandle child, std::intptr_t param) {
    std::uint16_t state = 0;
    // The answer is ignored; what matters is that asking this early does not make the editor drop
    // itself.
    menued_state_hook(0, 1511, &state);
    return g_real_make_client(child, param);
  };
  MENUED_STATE* s = open();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->form, nullptr);
  // Its kind is current, so the frame passes its menu ids on.
  EXPECT_EQ(frame_state.kind_active, kind_by_class_name("MenuEditorMDI"));
  EXPECT_TRUE(on(1511));
}

TEST_F(MenuEditorTest, ANewToolPanelGetsItsPanelWhenSavedAndADeletedOneGoes) {
  MENUED_STATE* s = open();
  g_params = {{"Mine", "My panel"}};
  // 1511 makes a tool panel, where 1512 made a menu. Only the former needs a PANEL record when
  // saved.
  ASSERT_EQ(menued_on_command(s, 1511), 1);
  ASSERT_EQ(menued_on_command(s, 1500), 1);
  ASSERT_EQ(menued_on_command(s, 1517), 1);
  const std::int32_t mine = panel_find_child_by_text("Mine", 0);
  ASSERT_NE(mine, 0);
  const PANEL* p = panel_rec<PANEL>(panel_item(mine)->panel);
  ASSERT_NE(p, nullptr);
  // The links must agree both ways: the root item names the record and the record names the item.
  EXPECT_EQ(p->root, mine);
  EXPECT_EQ(panel_item(mine)->children.count, 1);
  // Deleted in the editor and saved, the panel and its record go.
  paned_list_select(s->view, copy_of(s, "Mine"));
  ASSERT_EQ(menued_on_command(s, 1520), 1);
  boxes_.ui().push_answers({plat::IDYES});
  ASSERT_EQ(menued_on_command(s, 1513), 1);
  // Read after the delete command and before the save: the record goes only with the save, so the
  // count falls by one there.
  const std::int32_t panels_before = panel_list(PANEL_LIST_PANELS)->count;
  ASSERT_EQ(menued_on_command(s, 1517), 1);
  EXPECT_EQ(panel_find_child_by_text("Mine", 0), 0);
  EXPECT_EQ(panel_list(PANEL_LIST_PANELS)->count, panels_before - 1);
  EXPECT_EQ(copy_of(s, "Mine"), 0);
}


// The index of the test's picture, global because the choosing hook below captures nothing.
int g_image = 0;

TEST_F(MenuEditorTest, TheFormShowsTheItemsPicturesAndFollowsItsWidth) {
  // One picture: green inside a white border, white being transparent.
  PICTURE strip;
  strip.width = IMAGE_WIDTH, strip.height = IMAGE_HEIGHT;
  strip.pixels.assign(std::size_t(IMAGE_WIDTH) * IMAGE_HEIGHT, 0x00FFFFFF);
  // Both loops leave out the first and last pixel, which keeps a white border one pixel wide
  // around the green.
  for (int y = 1; y < IMAGE_HEIGHT - 1; ++y)
    for (int x = 1; x < IMAGE_WIDTH - 1; ++x) strip.pixels[std::size_t(y) * IMAGE_WIDTH + x] = 0x0000A000;
  std::int32_t count = 0;
  g_image = image_list_add_strip(strip, &count);
  ASSERT_GE(g_image, 0);
  // Stands in for the picture dialog: it fills in the index and returns 1 for a confirmed choice.
  menued_seams.choose_image = [](plat::WindowHandle, int* image) {
    *image = g_image;
    return 1;
  };
  MENUED_STATE* s = open();
  pick(s, "Extra");
  menued_select_item(s, panel_item(s->panel)->children.first);
  // A click on the second picture's button, which may set only that field; the first picture stays
  // empty for the comparison below.
  s->form->send(plat::WM_COMMAND, plat::make_wparam(unsigned(MENUED_IMAGE2_CHOOSE), plat::BN_CLICKED), 0);
  ASSERT_EQ(s->fields.image2, g_image);
  const plat::UiRect whole = s->form->rect(0);
  // The surface starts grey, so a spot that nothing was painted on can be told from green and from
  // white.
  plat::RasterSurface surface(whole.right, whole.bottom, 0x00C0C0C0);
  menued_form_paint_images(*s, *s->form, surface);
  const plat::UiRect first = s->form->rect(MENUED_IMAGE1), second = s->form->rect(MENUED_IMAGE2);
  EXPECT_EQ(surface.pixel((second.left + second.right) / 2, (second.top + second.bottom) / 2), 0x0000A000u);
  // The first place has no picture, so its centre must keep the grey.
  EXPECT_EQ(surface.pixel((first.left + first.right) / 2, (first.top + first.bottom) / 2), 0x00C0C0C0u);

  // Twice as wide: the columns share the width, the pictures keep theirs.
  ASSERT_FALSE(s->form_places.empty());
  const plat::UiRect caption = s->form->rect(MENUED_CAPTION);
  s->form->move(0, {0, 0, 2 * whole.right, whole.bottom});
  const plat::UiRect wide = s->form->rect(MENUED_CAPTION), picture = s->form->rect(MENUED_IMAGE2);
  // Scaled places are whole pixels, hence the tolerance of one.
  EXPECT_NEAR(wide.left, 2 * caption.left, 1);
  EXPECT_NEAR(wide.right, 2 * caption.right, 1);
  EXPECT_EQ(wide.top, caption.top);
  // A picture moves with its column, its left edge doubling, but it is not stretched.
  EXPECT_EQ(picture.right - picture.left, second.right - second.left);
  EXPECT_NEAR(picture.left, 2 * second.left, 1);
  // Back to the width it was made with: every control where it was.
  s->form->move(0, whole);
  // Exact this time: the rounding of the wide layout must not carry over, which it would if places
  // were scaled from the last ones and not from the recorded ones.
  EXPECT_EQ(s->form->rect(MENUED_CAPTION).left, caption.left);
  EXPECT_EQ(s->form->rect(MENUED_CAPTION).right, caption.right);
}

}  // namespace
