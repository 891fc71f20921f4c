// Window placement, the modeless dialog list with its submenu, hiding an item
// while closing the gap, and the palette.
#include "ui/dialogs/wndplace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/panels/menu_tree.h"
#include "frame/panels/panel_hooks.h"
#include "frame/panels/panel_store.h"
#include "frame/seams.h"
#include "frame/window/frame_commands.h"
#include "frame/window/frame_state.h"
#include "render/views/view_rec.h"
#include "testing/window_ui.h"
#include "ui/dialogs/modeless.h"
#include "ui/dialogs/palette.h"
#include "ui/scene/scene_wnd.h"

namespace {

using ordel_test::WindowUi;

// The top-left corner a w x h window gets with its anchor at (x, y), before
// it is kept inside the screen.
UI_POINT corner(int anchor, int x, int y, int w, int h) {
  // Each entry counts half sizes to step back from the point: 0 none, 1 half, 2 the whole. Anchors
  // 0 to 3 are the corners top-left, bottom-left, bottom-right and top-right; 4 to 7 are the
  // middles of the left, bottom, right and top sides; 8 is the centre. Anchor 5 at (500, 300) with
  // 200 x 100 gives (500 - 100, 300 - 100), so (400, 200).
  const int ax[9] = {0, 0, 2, 2, 0, 1, 2, 1, 1}, ay[9] = {0, 2, 2, 0, 1, 2, 1, 0, 1};
  return {x - ax[anchor] * w / 2, y - ay[anchor] * h / 2};
}

TEST(WndPlace, AtAPointByAnchorKeptInsideTheWorkArea) {
  WindowUi ui;  // 1920 x 1080, work area to 1040
  // Each window starts at 7, 7, so the two rows with an anchor outside 0..8 expect result 0 and a
  // window that has not moved. The clamped rows follow from the limits: 1920 - 200 is 1720, 1040 -
  // 100 is 940, and 1080 - 100 is 980 when embedded.
  struct Case {
    int w, h, anchor, x, y;
    int embedded;
    int result, left, top;
  } cases[] = {
      {200, 100, 2, 50, 30, 0, 1, 0, 0},         // near the top-left: ends at 0, 0
      {200, 100, 0, 100, 100, 0, 1, 100, 100},
      {200, 100, 1, 100, 300, 0, 1, 100, 200},
      {200, 100, 3, 500, 300, 0, 1, 300, 300},
      {200, 100, 4, 500, 300, 0, 1, 500, 250},
      {200, 100, 5, 500, 300, 0, 1, 400, 200},
      {200, 100, 6, 500, 300, 0, 1, 300, 250},
      {200, 100, 7, 500, 300, 0, 1, 400, 300},
      {200, 100, 8, 500, 500, 0, 1, 400, 450},
      {200, 100, 0, 1900, 1000, 0, 1, 1720, 940},  // the task bar's strip stays free
      {200, 100, 0, 1900, 1000, 1, 1, 1720, 980},  // embedded: the whole screen
      {2500, 1200, 0, 10, 10, 0, 1, 0, 0},         // larger than the screen: top-left inside
      {200, 100, 9, 500, 500, 0, 0, 7, 7},
      {200, 100, -1, 500, 500, 0, 0, 7, 7},
  };
  for (const Case& c : cases) {
    plat::WindowHandle w = ui.make({7, 7, 7 + c.w, 7 + c.h});
    // The mode is global and stays set between calls, so each case sets its own and it goes back
    // to 0 after the loop.
    wnd_set_embedding_mode(c.embedded);
    const UI_POINT at{c.x, c.y};
    EXPECT_EQ(wnd_place_at_point(w, &at, c.anchor), c.result) << c.anchor;
    const plat::UiRect r = ui.at(w).rect;
    EXPECT_EQ(r.left, c.left) << c.anchor << " " << c.x;
    EXPECT_EQ(r.top, c.top) << c.anchor << " " << c.x;
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
  }
  wnd_set_embedding_mode(0);
  // Odd sizes show that the halves are cut down: 301 / 2 is 150 and 101 / 2 is 50. The centre is
  // that of the whole screen, 540 down, not the work area's 520.
  plat::WindowHandle w = ui.make({0, 0, 301, 101});
  wnd_center_on_desktop(w);
  EXPECT_EQ(ui.at(w).rect.left, 960 - 150);
  EXPECT_EQ(ui.at(w).rect.top, 540 - 50);
}

// The stand-in current view: the screen rectangle (right and bottom exclusive).
int g_layout = 0, g_view = 0;
// Layout and view come from globals because the seam takes a plain function, which cannot carry
// the loop's values itself.
int stand_in_view(plat::UiRect* rect, int* layout, int* view) {
  *rect = {400, 300, 801, 601};  // L 400, T 300, R 800, B 600
  *layout = g_layout;
  *view = g_view;
  return 1;
}

TEST(WndPlace, BesideTheCurrentViewByLayoutAndView) {
  WindowUi ui;
  plat::WindowHandle w = ui.make({0, 0, 100, 40});
  // This has to run before the seam is set, as it checks the answer when there is no current view.
  EXPECT_EQ(wnd_fit_to_view_corner(w), 0);  // no views
  wndplace_seams.wnd_current_view = &stand_in_view;
  // anchor and point per view; x: L, R or C(x); y: T, B or C(y); 0: no place.
  struct Place {
    int anchor;
    char x, y;
  };
  // Rows are layouts 1 to 9 and columns are views 0 to 3. Layout 1, view 0 puts the middle of the
  // window's top side at (600, 600), so a 100 x 40 window lands at left 550, top 600. An empty
  // entry leaves x at zero, which the loop reads as no place.
  const Place table[9][4] = {
      {{7, 'C', 'B'}, {5, 'C', 'T'}, {}, {}},
      {{4, 'R', 'C'}, {6, 'L', 'C'}, {}, {}},
      {{7, 'C', 'B'}, {7, 'C', 'B'}, {5, 'C', 'T'}, {}},
      {{4, 'R', 'C'}, {4, 'R', 'C'}, {6, 'L', 'C'}, {}},
      {{7, 'C', 'B'}, {1, 'R', 'T'}, {2, 'L', 'T'}, {}},
      {{0, 'R', 'B'}, {3, 'L', 'B'}, {5, 'C', 'T'}, {}},
      {{4, 'R', 'C'}, {3, 'L', 'B'}, {2, 'L', 'T'}, {}},
      {{0, 'R', 'B'}, {6, 'L', 'C'}, {1, 'R', 'T'}, {}},
      {{0, 'R', 'B'}, {3, 'L', 'B'}, {1, 'R', 'T'}, {2, 'L', 'T'}},
  };
  for (g_layout = 1; g_layout <= 9; ++g_layout) {
    for (g_view = 0; g_view < 4; ++g_view) {
      const Place p = table[g_layout - 1][g_view];
      // Back to the origin each time, so that a window left alone can be told from one still
      // standing where the previous view put it.
      ui.at(w).rect = {0, 0, 100, 40};
      EXPECT_EQ(wnd_fit_to_view_corner(w), p.x ? 1 : 0) << g_layout << "/" << g_view;
      if (!p.x) {
        EXPECT_EQ(ui.at(w).rect.left, 0);
        continue;
      }
      const int x = p.x == 'L' ? 400 : p.x == 'R' ? 800 : 600;
      const int y = p.y == 'T' ? 300 : p.y == 'B' ? 600 : 450;
      // The unclamped corner is enough here: the furthest places reach from 300 to 900 across and
      // 260 to 640 down, well inside the work area.
      const UI_POINT c = corner(p.anchor, x, y, 100, 40);
      EXPECT_EQ(ui.at(w).rect.left, c.x) << g_layout << "/" << g_view;
      EXPECT_EQ(ui.at(w).rect.top, c.y) << g_layout << "/" << g_view;
    }
  }
  g_layout = 12;  // any other layout: the screen's top-right corner
  // The loop leaves g_view at 4, which is no view of the table, so it is set again.
  g_view = 0;
  EXPECT_EQ(wnd_fit_to_view_corner(w), 1);
  EXPECT_EQ(ui.at(w).rect.left, 1820);
  EXPECT_EQ(ui.at(w).rect.top, 0);
  wndplace_seams.wnd_current_view = nullptr;
}

TEST(WndPlace, TheCurrentViewIsTheScenesViewRectangleMadeExclusive) {
  WindowUi ui;
  plat::UiRect rect{};
  int layout = 0, view = 0;
  frame_state.scene_window = nullptr;
  EXPECT_EQ(current_view_on_screen(&rect, &layout, &view), 0);
  frame_state.scene_window = ui.make({0, 0, 800, 600});
  // The view state is global; the whole record is copied so the test can overwrite one view and
  // then put everything back.
  const VIEWS_STATE kept = views_state;
  views_state.view_current_index = 2;
  // Left, top, right and bottom, with the last two inclusive: 109 and 219 come back as 110 and
  // 220. The scene window stands at 0, 0, so no window offset enters the numbers.
  const std::int16_t r[4] = {10, 20, 109, 219};
  std::memcpy(views_state.view_screen_rects[2], r, sizeof r);
  views_state.view_layout_current = 9;
  ASSERT_EQ(current_view_on_screen(&rect, &layout, &view), 1);
  EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}), std::vector<int>({10, 20, 110, 220}));
  EXPECT_EQ(layout, 9);
  EXPECT_EQ(view, 2);
  views_state = kept;
  frame_state.scene_window = nullptr;
}

// The fixture builds a small menu tree and hangs it in the frame's global state, where the code
// under test finds the window submenu by position. Item order in SetUp therefore matters.
class ModelessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The bar's second submenu holds the window menu at position 4, whose
    // first five items are the frame's own.
    bar_ = menu_create();
    menu_append_popup(bar_, menu_create(), "File");
    HMENU view = menu_create();
    for (int i = 0; i < 4; ++i) menu_append_string(view, 900 + i, "item", 0);
    window_menu_ = menu_create();
    // Two more items than the frame keeps: the rebuild must drop 1206 and 1207 and put the dialogs
    // in their place.
    for (int i = 0; i < 7; ++i) menu_append_string(window_menu_, 1201 + i, "own", 0);
    menu_append_popup(view, window_menu_, "Windows");
    menu_append_popup(bar_, view, "View");
    frame_state.main_menu = bar_;
    modeless_seams_install();
  }
  void TearDown() override {
    modeless_list().clear();
    // Cleared before the tree is destroyed, so the frame never points at a freed menu.
    frame_state.main_menu = nullptr;
    menu_destroy(bar_);
    frame_seams.dialogs = {};
  }
  // Reads through the pointer kept from SetUp, so the rebuild has to change this submenu in place;
  // replacing it with a new one would break these checks.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const MENU_NODE& n : window_menu_->items) out.push_back(n.text);
    return out;
  }
  HMENU bar_ = nullptr;
  HMENU window_menu_ = nullptr;
};

// The steps build on each other: the register filled here is listed, activated, hidden, restored
// and closed in turn, so moving a step changes what later ones see.
TEST_F(ModelessTest, TheSubmenuNumbersTheShownDialogs) {
  WindowUi ui;
  // The frame's items over the open dialogs (1201..1205) are greyed while none is open.
  auto greyed = [](std::int32_t id) {
    // State starts at 0, so a set disabled bit can only have come from the hook.
    std::uint16_t state = 0;
    EXPECT_EQ(window_list_state_hook(0, id, &state, 0, 0), 1);
    return (state & MENU_STATE_DISABLED) != 0;
  };
  EXPECT_TRUE(greyed(1201));
  std::vector<plat::WindowHandle> windows;
  for (int i = 0; i < 12; ++i) {
    windows.push_back(ui.make());
    // The fourth entry is hidden: no item, and the others' numbering goes on.
    modeless_add(1, ("d" + std::to_string(i)).c_str(), windows.back(), i == 3);
  }
  ASSERT_EQ(modeless_menu_rebuild(), 1);
  // The key is the character '1' plus the position, which makes the tenth ':'; from the eleventh
  // on it runs from 'A'. Hidden d3 uses up no key, so d4 gets 4.
  const std::vector<std::string> expected = {"own", "own", "own", "own", "own", "&1) d0", "&2) d1", "&3) d2",
                                             "&4) d4", "&5) d5", "&6) d6", "&7) d7", "&8) d8", "&9) d9",
                                             "&:) d10", "&A) d11"};
  EXPECT_EQ(texts(), expected);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(window_menu_->items[5 + k].id, 1020 + k);
  EXPECT_EQ(modeless_count(), 11);
  EXPECT_FALSE(greyed(1203));
  // The items route to the entries, past the tenth too.
  EXPECT_EQ(frame_window_command(1030), 1);
  // Command 1030 is position 10 counted from 1020. With d3 skipped, positions 3 to 10 are d4 to
  // d11, so the window is number 11.
  EXPECT_EQ(ui.active, windows[11]);
  EXPECT_EQ(modeless_active(), windows[11]);
  ui.active = windows[3];
  EXPECT_EQ(modeless_active(), nullptr);  // hidden entries do not count
  // Only shown entries are minimised: window 0 goes to state 2 while the hidden entry's window
  // keeps state 1.
  modeless_hide_all();
  EXPECT_EQ(ui.at(windows[0]).show_state, 2);
  EXPECT_EQ(ui.at(windows[3]).show_state, 1);
  EXPECT_EQ(frame_window_command(1203), 1);  // restore all
  EXPECT_EQ(ui.at(windows[0]).show_state, 1);
  // The window goes away while its entry is still listed, so activating position 0 must fail
  // instead of raising a dead window.
  ui.window_destroy(windows[0]);
  EXPECT_EQ(modeless_activate_nth(0), 0);
  // Eleven shown dialogs take positions 0 to 10, so 11 is past the end although twelve were added.
  EXPECT_EQ(modeless_activate_nth(11), 0);
  EXPECT_EQ(frame_window_command(1201), 1);  // close all
  EXPECT_TRUE(modeless_list().empty());
  EXPECT_TRUE(ui.window_exists(windows[3]));  // a hidden entry's window is left
  EXPECT_FALSE(ui.window_exists(windows[5]));
  // No rebuild is called here: closing all has to bring the submenu back to the frame's five items
  // by itself.
  EXPECT_EQ(texts().size(), 5u);
}

TEST_F(ModelessTest, TheSubmenuStopsAtThirtyItems) {
  WindowUi ui;
  for (int i = 0; i < 33; ++i) modeless_add(0, "x", ui.make());
  ASSERT_EQ(modeless_menu_rebuild(), 1);
  // Five own items and 30 dialogs; the last three dialogs get no item. The thirtieth has id 1020 +
  // 29 and the key 'A' + 19, which is 'T'.
  ASSERT_EQ(window_menu_->items.size(), 35u);
  EXPECT_EQ(window_menu_->items.back().id, 1049);
  EXPECT_EQ(window_menu_->items.back().text, "&T) x");
  frame_state.main_menu = nullptr;
  EXPECT_EQ(modeless_menu_rebuild(), 0);
}

// Carries a case into the dialog procedure through its context pointer and the results back out:
// flags and first go in, the rectangles and visibility come back.
struct Shift {
  int flags = 0;
  int first = 10;
  plat::UiRect r11{}, r12{};
  bool first_visible = true;
};
// All the work happens while the dialog initialises, and d.end(1) then closes it, so run_modal
// returns 1 with no user input. The rectangles are read before that, while the controls still
// exist.
std::intptr_t shift_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* context) {
  if (message != plat::WM_INITDIALOG) return 0;
  auto* s = static_cast<Shift*>(context);
  // The ids to shift end with 0. The form has no control 99, so it must be passed over without
  // stopping 12 from moving.
  dlg_item_hide_shift(d, s->first, s->flags, 11, 99, 12, 0);
  s->r11 = d.rect(11);
  s->r12 = d.rect(12);
  // Asks about 10 and not about first, so the case with the absent item 98 can show that nothing
  // was hidden.
  s->first_visible = d.visible(10);
  d.end(1);
  return 1;
}

// The ctlId property holds the number by which the dialog code finds the control; the widget's
// name plays no part in these tests.
std::string button(int id, int x, int y) {
  return "<widget class=\"QPushButton\" name=\"b" + std::to_string(id) +
         "\"><property name=\"geometry\"><rect><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) +
         "</y><width>60</width><height>20</height></rect></property><property name=\"ctlId\" "
         "stdset=\"0\"><number>" +
         std::to_string(id) + "</number></property></widget>";
}

// The dialog name is ignored, so every lookup gets this form. Button 10 spans 200..260 by
// 100..120, 11 spans 100..160 by 60..80, and 12 spans 20..80 by 20..40.
bool shift_form(const char*, std::string& xml) {
  xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><widget class=\"QDialog\" name=\"S\">"
        "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>400</width><height>200</height></rect>"
        "</property>" +
        button(10, 200, 100) + button(11, 100, 60) + button(12, 20, 20) + "</widget></ui>";
  return true;
}

TEST(WndPlace, HidingAnItemClosesItsGap) {
  plat::tmpl_set_finder(&shift_form);
  // Gaps from item 10's right and bottom edges: 100 across, 40 down.
  struct Case {
    // The gap is measured to the nearest follower, 11: 260 - 160 is 100 and 120 - 80 is 40. Flags
    // 2 and 8 take the whole gap across and down, 1 and 4 take half of it, and 10 is 2 and 8
    // together. Item 98 is not on the form, so nothing moves.
    int first, flags, dx, dy;
    bool hidden;
  } cases[] = {{10, 2, 100, 0, true}, {10, 1, 50, 0, true}, {10, 8, 0, 40, true},
               {10, 4, 0, 20, true},  {10, 10, 100, 40, true}, {98, 2, 0, 0, false}};
  for (const Case& c : cases) {
    Shift s;
    s.flags = c.flags;
    s.first = c.first;
    ASSERT_EQ(plat::tmpl_host().run_modal(nullptr, "S", &shift_proc, &s, 0), 1);
    EXPECT_EQ(s.first_visible, !c.hidden) << c.flags;
    EXPECT_EQ(s.r11.left, 100 + c.dx) << c.flags;
    EXPECT_EQ(s.r11.top, 60 + c.dy) << c.flags;
    // Item 12 moves by the same amount as 11, not by its own larger distance, so the spacing
    // between the two is kept.
    EXPECT_EQ(s.r12.left, 20 + c.dx) << c.flags;
    EXPECT_EQ(s.r12.bottom, 40 + c.dy) << c.flags;
  }
  plat::tmpl_set_finder(nullptr);
}

TEST(WndPlace, ThePaletteReadsTheSystemColoursOnce) {
  WindowUi ui;  // system colour n is 0x010101 * n
  ui_palette_init();
  EXPECT_EQ(ui_palette.standard[1], 0x800000u);
  EXPECT_EQ(ui_palette.standard_desc[0], 0xFFFFFFu);
  EXPECT_EQ(ui_palette.standard_desc[15], 0x000000u);
  EXPECT_EQ(ui_palette.standard_pens[9].color, 0xFF0000u);
  EXPECT_EQ(ui_palette.standard_pens[9].width, 1);
  EXPECT_EQ(ui_palette.system[PAL_3D_DARK_SHADOW], 0x151515u);  // index 21
  EXPECT_EQ(ui_palette.system[PAL_WINDOW_TEXT], 0x080808u);
  EXPECT_EQ(ui_palette.system_pens[8].color, 0x080808u);
  EXPECT_EQ(ui_palette.system_pens[8].width, 0);
  EXPECT_EQ(ui_palette.light_pen.color, 0xF0F0F0u);
  ui_palette_free();
  EXPECT_EQ(ui_palette.ready, 0);
}

}  // namespace

// Passes a case in and the outcome back, as Shift does. The anchor starts out as visible, so the
// check that it is hidden fails if the procedure never fills it in.
struct Align {
  int group_x = 0;
  int flags = 0;
  plat::UiRect moved{};
  bool anchor_visible = true;
};
std::intptr_t align_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* context) {
  if (message != plat::WM_INITDIALOG) return 0;
  auto* a = static_cast<Align*>(context);
  plat::UiRect group = d.rect(11);
  // The right edge moves first because it needs the old left: for 220 it becomes 160 + 120, which
  // is 280. With the two lines swapped the difference would be 0 and the width would change.
  group.right += a->group_x - group.left;
  group.left = a->group_x;
  d.move(11, group);
  // The anchor comes first in the list, then the group. The rectangles are read here, after the
  // move, so the gap is measured from the group's new place.
  ctrl_group_align(d, {{10, d.rect(10)}, {11, d.rect(11)}}, a->flags);
  a->moved = d.rect(11);
  a->anchor_visible = d.visible(10);
  d.end(1);
  return 1;
}

TEST(WndPlace, AGroupAlignsOnItsAnchor) {
  plat::tmpl_set_finder(&shift_form);
  // Anchor 10 spans x 200..260; the group control is 60 wide.
  struct Case {
    // The gap is the anchor's right edge less the group's: 260 - 280 is -20 for 220, so flag 2
    // gives 200 and flag 1 gives 210. For 100 it is 260 - 160, and half of that moves the group to
    // 150.
    int group_x, flags, left;
  } cases[] = {
      {200, 2, 200},  // touching the anchor's right edge: no room, no move
      {220, 2, 200},  // past it by 20: moved back by 20
      {220, 1, 210},  // half of a negative gap
      {100, 1, 150},
  };
  for (const Case& c : cases) {
    Align a;
    a.group_x = c.group_x;
    a.flags = c.flags;
    ASSERT_EQ(plat::tmpl_host().run_modal(nullptr, "S", &align_proc, &a, 0), 1);
    EXPECT_EQ(a.moved.left, c.left) << c.group_x << " flags " << c.flags;
    EXPECT_EQ(a.moved.right - a.moved.left, 60);
    // The anchor is hidden in each case, even when the gap is 0 and the group stays put.
    EXPECT_FALSE(a.anchor_visible);
  }
  plat::tmpl_set_finder(nullptr);
}
