// The panel registry: placement rules, sizes, the layout of a window kind's
// dock list into the bands and the floating row, and showing and hiding.
#include "frame/panels/panel_hooks.h"
#include "frame/panels/panel_registry.h"

#include <gtest/gtest.h>

#include "core/app/app_state.h"
#include "core/app/modal.h"
#include "frame/menus/menuid_tables.h"
#include "frame/tests/panels/panel_fixture.h"
#include "platform/ui/raster.h"
#include "frame/window/frame_events.h"

namespace {

using panel_test::PanelFixture;

TEST(BandRows, RowsWrapAtTheBandLengthAndTheFirstOfARowOwnsTheTailBefore) {
  // L = 100 with lengths 60, 50, 30: row 0 holds the first, row 1 the others,
  // and the second entry also covers the 40 pixels left in row 0.
  const struct {
    int band;
    plat::UiRect second;  // the second entry's first rectangle
    plat::UiRect tail;    // its rectangle over row 0's free tail
  } cases[] = {
      {0, {0, 20, 50, 32}, {60, 0, 100, 20}},
      {1, {0, 0, 50, 12}, {60, 12, 100, 32}},  // rows stack upward from the bottom edge
      {2, {20, 0, 32, 50}, {0, 60, 20, 100}},
      {3, {0, 0, 12, 50}, {12, 60, 32, 100}},
  };
  for (const auto& c : cases) {
    DOCK_ROW_ENTRY e[DOCK_ROW_MAX] = {};
    std::int16_t count = 0;
    ASSERT_TRUE(band_row_insert(e, &count, 0, 1, 60, 20));
    ASSERT_TRUE(band_row_insert(e, &count, 1, 2, 50, 12));
    ASSERT_TRUE(band_row_insert(e, &count, 2, 3, 30, 8));
    EXPECT_EQ(band_thickness(c.band, e, count, 100), 32) << c.band;
    EXPECT_EQ(e[0].row, 0);
    EXPECT_EQ(e[1].row, 1);
    EXPECT_EQ(e[2].row, 1);
    EXPECT_EQ(e[2].position, 50);
    EXPECT_EQ(e[0].rects, 1);
    EXPECT_EQ(e[2].rects, 1);
    ASSERT_EQ(e[1].rects, 2);
    const plat::UiRect first{e[1].left, e[1].top, e[1].right, e[1].bottom};
    const plat::UiRect tail = e[1].second;
    EXPECT_EQ(std::tie(first.left, first.top, first.right, first.bottom),
              std::tie(c.second.left, c.second.top, c.second.right, c.second.bottom)) << c.band;
    EXPECT_EQ(std::tie(tail.left, tail.top, tail.right, tail.bottom),
              std::tie(c.tail.left, c.tail.top, c.tail.right, c.tail.bottom)) << c.band;
  }
}

TEST(BandRows, AFullRowRefusesAndRemovalClosesTheGap) {
  DOCK_ROW_ENTRY e[DOCK_ROW_MAX] = {};
  std::int16_t count = 0;
  for (int n = 0; n < DOCK_ROW_MAX; ++n) ASSERT_TRUE(band_row_insert(e, &count, 0, n + 1, 10, 10));
  EXPECT_FALSE(band_row_insert(e, &count, 5, 99, 10, 10));
  EXPECT_EQ(count, DOCK_ROW_MAX);
  EXPECT_EQ(e[0].dock, 30);
  band_row_remove(e, &count, 0);
  EXPECT_EQ(count, DOCK_ROW_MAX - 1);
  EXPECT_EQ(e[0].dock, 29);
  band_row_remove(e, &count, count);
  EXPECT_EQ(count, DOCK_ROW_MAX - 1);
}

TEST(PanelRules, PlacementsAllowedByTheStyle) {
  const struct {
    int placement;
    std::uint16_t style;
    int valid;
  } cases[] = {
      {0, 0, 1}, {0, 0x0010, 0}, {1, 0x0010, 1}, {4, 0x0100, 0}, {3, 0x0080, 0},
      {7, 0x0010, 1},          // 5..15 pass
      {0x2D1, 0x0020, 0},      // only the low four bits are the placement
      {9, 0x01F0, 0},          // all five forbidden: nothing is valid
  };
  for (const auto& c : cases) EXPECT_EQ(panel_flags_valid(c.placement, c.style), c.valid) << c.placement;
}

TEST_F(PanelFixture, HomeBandAndAllowedPlacement) {
  const std::int32_t left = handler_panel(2, 10, 10);
  const std::int32_t floating = handler_panel(4, 10, 10, 0x0030);  // no top, no bottom
  const std::int32_t nowhere = handler_panel(4, 10, 10, 0x00F0);   // only floating
  EXPECT_EQ(panel_home_band(left, 4), 2);
  EXPECT_EQ(panel_home_band(floating, 4), 2);
  EXPECT_EQ(panel_home_band(nowhere, 4), 4);
  EXPECT_EQ(panel_home_band(nowhere, 1), 1);  // other placements as they are
  DOCK_ENTRY entry{};
  entry.placement = 3;
  EXPECT_EQ(panel_allowed_placement(floating, &entry, 0), 3);
  EXPECT_EQ(panel_allowed_placement(floating, &entry, 2), 2);
  EXPECT_EQ(panel_allowed_placement(nowhere, &entry, 4), 4);
  EXPECT_EQ(panel_allowed_placement(floating, &entry, 9), 9);
}

TEST_F(PanelFixture, OuterSizesAddTheBordersOfThePlacement) {
  const struct {
    std::uint16_t style;
    int placement, w, h;
  } cases[] = {
      {0, 0, 40 + 10, 20 + 2},       {0x0C00, 1, 40 + 15, 20 + 8}, {0, 2, 40 + 2, 20 + 10},
      {0x0C00, 3, 40 + 8, 20 + 14},
      {0, 4, 40 + 2 * PANEL_FRAME_BORDER, 20 + 2 * PANEL_FRAME_BORDER + PANEL_SMALL_CAPTION},
  };
  for (const auto& c : cases) {
    const std::int32_t p = handler_panel(c.placement, 40, 20, c.style);
    int w = 0, h = 0;
    ASSERT_TRUE(panel_size(p, panel(p), c.placement, &w, &h));
    EXPECT_EQ(w, c.w) << c.style << " " << c.placement;
    EXPECT_EQ(h, c.h) << c.style << " " << c.placement;
  }
}

TEST_F(PanelFixture, RebuildPlacesTheDockListInBandsAndRowOrder) {
  const std::int32_t a = handler_panel(0, 300, 20), b = handler_panel(0, 300, 20), c = handler_panel(2, 30, 100);
  dock(a, 0);
  dock(b, 0);
  dock(c, 2);
  ASSERT_TRUE(panels_rebuild_all());
  ASSERT_EQ(row(0).count, 2);
  EXPECT_EQ(row(0).thickness, 22);
  EXPECT_EQ(row(2).thickness, 32);
  EXPECT_EQ(row(0).entries[1].left, 310);
  // Each panel's container sits at its entry's rectangle and is shown.
  for (std::int32_t p : {a, b, c}) {
    EXPECT_TRUE(plat::wnd_visible(panel(p)->window)) << p;
    EXPECT_EQ(panel(p)->placement & PANEL_UNPLACED, 0) << p;
  }
  EXPECT_EQ(plat::wnd_rect(panel(b)->window2).left, 310);
  EXPECT_EQ(plat::wnd_rect(panel(c)->window2).bottom, 110);
}

TEST_F(PanelFixture, TheThirtyFirstEntryOfABandStaysUnplacedAndHidden) {
  std::int32_t last = 0;
  for (int n = 0; n <= DOCK_ROW_MAX; ++n) dock(last = handler_panel(0, 20, 20), 0);
  ASSERT_TRUE(panels_rebuild_all());
  EXPECT_EQ(row(0).count, DOCK_ROW_MAX);
  EXPECT_TRUE(panel(last)->placement & PANEL_UNPLACED);
  ASSERT_NE(panel(last)->window, nullptr);
  EXPECT_FALSE(plat::wnd_visible(panel(last)->window));
}

TEST_F(PanelFixture, HiddenEntriesAreSkippedAndAFailingWindowFailsTheRebuild) {
  int created = 0;
  static int* counter;
  counter = &created;
  const std::int32_t hidden = ui_register_handler_panel(0, 0, [](std::int32_t, int request, std::intptr_t, std::intptr_t) {
    if (request == PANEL_REQ_CREATE) ++*counter;
    return std::intptr_t{0};
  });
  const std::int32_t entry = dock(hidden, 0);
  panel_rec<DOCK_ENTRY>(entry)->flags |= DOCK_HIDDEN;
  EXPECT_TRUE(panels_rebuild_all());
  EXPECT_EQ(created, 0);
  panel_rec<DOCK_ENTRY>(entry)->flags = 0;
  EXPECT_FALSE(panels_rebuild_all());
  EXPECT_EQ(created, 1);
}

TEST_F(PanelFixture, FloatingPanelsWithoutAPositionOpenDownTheDiagonal) {
  const struct {
    std::vector<plat::UiRect> taken;
    int at;
  } cases[] = {{{}, 80}, {{{90, 95, 90, 95}}, 120}, {{{200, 60, 200, 60}}, 80}, {{{200, 70, 200, 70}}, 100}, {{{80, 300, 80, 300}}, 100}};
  for (const auto& c : cases) {
    int x = 0, y = 0;
    panel_float_start(c.taken.data(), static_cast<int>(c.taken.size()), &x, &y);
    EXPECT_EQ(x, c.at);
    EXPECT_EQ(y, c.at);
  }
  // Through a rebuild: two without a position of their own beside one at (90, 95).
  const std::int32_t first = handler_panel(4, 50, 30), second = handler_panel(4, 50, 30);
  const std::int32_t own = handler_panel(4, 50, 30);
  panel(own)->x = 90, panel(own)->y = 95;
  panel(own)->placement |= PANEL_OWN_FLOAT;
  for (std::int32_t p : {first, second, own}) dock(p, 4);
  ASSERT_TRUE(panels_rebuild_all());
  for (std::int32_t p : {first, second}) {
    const plat::UiRect r = plat::wnd_screen_rect(panel(p)->frame);
    EXPECT_EQ(r.left, 120) << p;
    EXPECT_EQ(r.top, 120) << p;
  }
  EXPECT_EQ(plat::wnd_screen_rect(panel(own)->frame).left, 90);
}

TEST_F(PanelFixture, ReplacingAPanelRemovesItsDockEntriesInEveryKind) {
  const std::int32_t old = panel_create("Tools", "SceneToolsMenu", nullptr, 0x0080, 0, 0);
  ASSERT_NE(old, 0);
  dock(old, 0);
  dock(old, 2, other_kind_);
  char name[PANEL_TEXT_BUFFER];
  ASSERT_TRUE(panel_name(old, panel(old), name, sizeof name));
  EXPECT_STREQ(name, "Tools");
  const std::int32_t made = panel_create("TOOLS", "SceneToolsMenu", "", 0x0081, 0, 0);
  ASSERT_NE(made, 0);
  EXPECT_EQ(panel_find_by_text("tools"), made);
  EXPECT_EQ(panel_rec<WINDOW_KIND>(kind_)->docks.count, 0);
  EXPECT_EQ(panel_rec<WINDOW_KIND>(other_kind_)->docks.count, 0);
  EXPECT_EQ(panel_list(PANEL_LIST_PANELS)->count, 1);
  // Refusals: no name, an empty resource name, a placement the style forbids.
  EXPECT_EQ(panel_create(nullptr, "SceneToolsMenu", nullptr, 0, 0, 0), 0);
  EXPECT_EQ(panel_create("X", "", nullptr, 0, 0, 0), 0);
  EXPECT_EQ(panel_create("Y", "SceneToolsMenu", nullptr, 0, 0x0010, 0), 0);
}

TEST_F(PanelFixture, ADockEntryNamingAGonePanelIsSkipped) {
  const std::int32_t live = handler_panel(0, 20, 20), gone = handler_panel(0, 20, 20);
  dock(live, 0);
  // The entry names a record that is no panel (a window kind), as after a
  // panel's record was released and reused.
  panel_rec<DOCK_ENTRY>(dock(gone, 0))->panel = other_kind_;
  int visits = 0;
  current_kind_walk_docks([](std::int32_t, DOCK_ENTRY*, std::int32_t, PANEL*, void*, void* user) {
    ++*static_cast<int*>(user);
    return 1;
  }, &visits);
  EXPECT_EQ(visits, 1);
  ASSERT_TRUE(panels_rebuild_all());
  EXPECT_EQ(row(0).count, 1);
}

TEST_F(PanelFixture, ShowingAndHidingMarkedPanels) {
  const std::int32_t a = handler_panel(0, 20, 20), b = handler_panel(3, 20, 20, 0x0010);
  dock(a, 0);
  ASSERT_TRUE(panels_rebuild_all());
  // b has no entry in the kind: one is appended at a placement it allows.
  ASSERT_TRUE(panel_show_at(b, 0));
  const DOCK_ENTRY* added = panel_dock_entry(b, nullptr);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->placement, 3);
  EXPECT_EQ(row(3).count, 1);
  EXPECT_EQ(panel(b)->placement & PANEL_MARKED, 0);
  // Hiding: the entry stays, hidden; the window goes.
  panel_open_default(a);
  ASSERT_TRUE(panels_apply_menus());
  EXPECT_TRUE(panel_dock_entry(a, nullptr)->flags & DOCK_HIDDEN);
  EXPECT_EQ(panel_item_hwnd(a), nullptr);
  EXPECT_FALSE(plat::wnd_visible(panel(a)->window));
  panels_set_bits(PANEL_MARKED, 1);
  ASSERT_TRUE(panel_show_at(a, 2));
  EXPECT_EQ(panel_dock_entry(a, nullptr)->flags & DOCK_HIDDEN, 0);
  EXPECT_EQ(panel_dock_entry(a, nullptr)->placement, 2);
  EXPECT_NE(panel_item_hwnd(a), nullptr);
}

// The panel menu's routines act on the panel whose menu opened last: 1352..1356
// open it at that placement, 1357 rebuilds its toolbar.
TEST_F(PanelFixture, PanelMenuRoutinesPlaceThePanelAndRebuildItsToolbar) {
  const std::int32_t p = item_panel("Strip", 2);
  panel(p)->placement = 0;
  dock(p, 0);
  ASSERT_TRUE(panels_rebuild_all());
  EXPECT_EQ(row(0).count, 1);
  menuid_set_context_panel(p);
  menuid_panel_view_routine(1354);
  EXPECT_EQ(panel_dock_entry(p, nullptr)->placement, 2);
  EXPECT_EQ(row(0).count, 0);
  EXPECT_EQ(row(2).count, 1);
  // A button added to the panel's items shows once the toolbar is built again.
  ASSERT_NE(toolbar_control(panel(p)->window), nullptr);
  EXPECT_EQ(toolbar_control(panel(p)->window)->button_count(), 2);
  std::int32_t index = 0;
  PANEL_ITEM* item = panel_item_add_child(panel(p)->root, &index);
  item->flags = PI_COMMAND;
  item->command = 102;
  menuid_set_context_panel(p);
  menuid_panel_view_routine(1357);
  EXPECT_TRUE(panel(p)->placement & 0x0010);
  ASSERT_NE(toolbar_control(panel(p)->window), nullptr);
  EXPECT_EQ(toolbar_control(panel(p)->window)->button_count(), 3);
  EXPECT_TRUE(plat::wnd_visible(panel(p)->window));
}

// Floating panels hide while the program is not the active one and show
// again when it is; at the end their frames are destroyed.
TEST_F(PanelFixture, FloatingPanelsFollowTheProgramsActivationAndCloseAtTheEnd) {
  const std::int32_t p = handler_panel(4, 50, 30);
  dock(p, 4);
  ASSERT_TRUE(panels_rebuild_all());
  plat::WindowHandle frame = panel(p)->frame;
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(plat::wnd_visible(frame));
  frame_on_activate_app(0);
  EXPECT_FALSE(plat::wnd_visible(frame));
  frame_on_activate_app(1);
  EXPECT_TRUE(plat::wnd_visible(frame));
  ASSERT_NE(frame_seams.panels.close_frames, nullptr);
  frame_seams.panels.close_frames();
  EXPECT_FALSE(plat::wnd_exists(frame));
  EXPECT_EQ(panel(p)->frame, nullptr);
}

// Leaving the outermost modal section refreshes the panels (their states may
// have changed under the dialog).
TEST_F(PanelFixture, LeavingAModalSectionRefreshesThePanels) {
  static int refreshed = 0;
  refreshed = 0;
  const std::int32_t p = ui_register_handler_panel(0, 0, [](std::int32_t panel, int request, std::intptr_t a,
                                                             std::intptr_t b) -> std::intptr_t {
    if (request == PANEL_REQ_REFRESH) return ++refreshed;
    return panel_test::sized_handler(panel, request, a, b);
  });
  panel_test::sizes()[p] = {20, 20};
  dock(p, 0);
  ASSERT_TRUE(panels_rebuild_all());
  const std::int32_t idle = app_state.views_idle_processing;
  app_state.views_idle_processing = 1;
  refreshed = 0;
  ui_enter_modal(0);
  ui_enter_modal(0);
  ui_leave_modal();
  EXPECT_EQ(refreshed, 0);
  ui_leave_modal();
  EXPECT_EQ(refreshed, 1);
  app_state.views_idle_processing = idle;
}

TEST_F(PanelFixture, PanelViewStatesFollowTheContextPanel) {
  const std::int32_t p = item_panel("Strip", 2);
  panel(p)->style = PANEL_HAS_LABEL | 0x0020;  // labels; the bottom band forbidden
  panel(p)->placement = 0 | PANEL_CAPTIONS | PANEL_LOCKED;
  menuid_set_context_panel(p);
  const struct {
    int id;
    std::uint16_t state;
  } cases[] = {
      {1351, MENU_STATE_CHECKED}, {1352, MENU_STATE_CHECKED}, {1353, MENU_STATE_DISABLED}, {1354, 0},
      {1358, MENU_STATE_DISABLED}, {1361, MENU_STATE_CHECKED}, {1360, 0}, {1362, MENU_STATE_DISABLED},
  };
  for (const auto& c : cases) {
    std::uint16_t state = 0xFFFF;
    ASSERT_TRUE(panel_view_state_hook(MENU_QUERY_STATE, c.id, &state, 0, 0)) << c.id;
    EXPECT_EQ(state, c.state) << c.id;
  }
  std::uint16_t state = 0;
  EXPECT_FALSE(panel_view_state_hook(MENU_QUERY_STATE, 1350, &state, 0, 0));
  panel(p)->placement = 4;
  ASSERT_TRUE(panel_view_state_hook(MENU_QUERY_STATE, 1351, &state, 0, 0));
  EXPECT_EQ(state, MENU_STATE_DISABLED);
  menuid_set_context_panel(0);
  EXPECT_FALSE(panel_view_state_hook(MENU_QUERY_STATE, 1351, &state, 0, 0));
}

TEST_F(PanelFixture, WindowListStatesCountTheOpenChildren) {
  auto state_of = [](int id) {
    std::uint16_t s = 0xFFFF;
    return window_list_state_hook(MENU_QUERY_STATE, id, &s, 0, 0) ? int{s} : -1;
  };
  EXPECT_EQ(state_of(1320), 0);
  EXPECT_EQ(state_of(1100), MENU_STATE_DISABLED);
  EXPECT_EQ(state_of(1020), MENU_STATE_DISABLED);  // no modeless dialog
  EXPECT_EQ(state_of(1051), MENU_STATE_DISABLED | MENU_STATE_ICON);
  headless_frame_host().add_child("Other", false);
  EXPECT_EQ(state_of(1100), 0);
  EXPECT_EQ(state_of(1050), MENU_STATE_DISABLED);  // one window is not two
  EXPECT_EQ(state_of(1152), MENU_STATE_ICON);      // the second kind has one
  EXPECT_EQ(state_of(1326), MENU_STATE_DISABLED);  // the active child is no scene
  headless_frame_host().add_child("Scene", false);
  EXPECT_EQ(state_of(1050), 0);
  EXPECT_EQ(state_of(1051), MENU_STATE_DISABLED | MENU_STATE_ICON);  // the scene kind is never closed so
  EXPECT_EQ(state_of(1999), -1);
}

// Query 5 for a kind's commands draws the kind's icon, 16 by 16 at the
// rectangle's corner, keeping its see-through pixels out and its black in.
TEST_F(PanelFixture, AWindowKindsCommandsDrawItsIcon) {
  ASSERT_TRUE(ui_register_window_kind({"IconKind", 0, "SceneIcon", 0, false, true, nullptr}, 6002));
  plat::RasterSurface surface(40, 40);
  const plat::UiRect at{10, 5, 30, 25};
  auto draw = [&](int id) {
    std::uint16_t state = 0;
    return window_list_state_hook(MENU_QUERY_ICON, id, &state, reinterpret_cast<std::intptr_t>(&surface),
                                  reinterpret_cast<std::intptr_t>(&at));
  };
  EXPECT_EQ(draw(1051), 0);  // the fixture's kinds have no icon
  ASSERT_EQ(draw(1153), 1);
  int painted = 0, black = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const std::uint32_t c = surface.pixel(x, y);
      if (c == 0x00FFFFFF) continue;
      EXPECT_TRUE(x >= 10 && x < 26 && y >= 5 && y < 21) << x << "," << y;
      ++painted;
      black += c == 0;
    }
  EXPECT_GT(painted, 40);
  EXPECT_LT(painted, 16 * 16);  // the corners show through
  EXPECT_GT(black, 0);
  EXPECT_EQ(surface.pixel(10, 5), 0x00FFFFFFu);
}

}  // namespace
