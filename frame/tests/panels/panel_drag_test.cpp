// Docking and dragging: the docking drag between bands and out of them, the
// size drag of a band edge, and the row drag of a floating toolbar, each run
// by its capture loop over queued mouse events.
#include "frame/panels/panel_drag.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/tests/panels/panel_fixture.h"

namespace {

using panel_test::PanelFixture;
using panel_test::placings;

plat::UiRect screen(plat::WindowHandle w) { return plat::wnd_screen_rect(w); }

TEST_F(PanelFixture, APanelDraggedFromTheTopBandDocksInTheLeftBand) {
  const std::int32_t a = handler_panel(0, 100, 20), b = handler_panel(0, 100, 20);
  dock(a, 0);
  const std::int32_t entry_b = dock(b, 0);
  ASSERT_TRUE(panels_rebuild_all());
  const plat::UiRect from = screen(panel(b)->window2);
  queue({move(300, 300), move(5, 400), up(5, 400)});
  const int grab[2] = {-2, -2};
  ASSERT_TRUE(panel_drag_dock(b, panel(b)->window2, from.left + 2, from.top + 2, grab));
  EXPECT_EQ(panel_rec<DOCK_ENTRY>(entry_b)->placement, 2);
  EXPECT_EQ(row(0).count, 1);
  ASSERT_EQ(row(2).count, 1);
  EXPECT_EQ(row(2).entries[0].dock, entry_b);
  EXPECT_EQ(row(2).thickness, 100 + 2);  // across the left band: the panel's width and border
  EXPECT_FALSE(plat::headless_windows().outline_visible());
  EXPECT_EQ(plat::wnd_capture(), nullptr);
  EXPECT_GT(plat::headless_windows().outline_moves(), 0);
}

TEST_F(PanelFixture, ADropOnItsOwnPlaceOrACancelChangesNothing) {
  const std::int32_t a = handler_panel(0, 100, 20), b = handler_panel(0, 100, 20);
  const std::int32_t entry_a = dock(a, 0);
  dock(b, 0);
  ASSERT_TRUE(panels_rebuild_all());
  const int placed = placings();
  const plat::UiRect r = screen(panel(a)->window2);
  const struct {
    std::vector<plat::WndEvent> events;
    int result;
  } cases[] = {
      {{move(5, 400), up(r.left + 5, r.top + 5)}, 1},  // dropped back where it is
      {{move(5, 400), right_down(5, 400)}, 0},  // a right press cancels
      {{move(5, 400)}, 0},                               // the capture lost
  };
  for (const auto& c : cases) {
    for (const plat::WndEvent& e : c.events) plat::headless_windows().queue_event(e);
    EXPECT_EQ(panel_drag_dock(a, panel(a)->window2, r.left + 5, r.top + 5, nullptr), c.result);
    EXPECT_EQ(plat::headless_windows().queued_events(), 0u);
    EXPECT_EQ(placings(), placed);  // no rebuild
    EXPECT_EQ(panel_rec<DOCK_ENTRY>(entry_a)->placement, 0);
    EXPECT_EQ(row(0).entries[0].dock, entry_a);
    EXPECT_FALSE(plat::headless_windows().outline_visible());
  }
}

TEST_F(PanelFixture, ADropPastTheEndOfAnotherBandRowGoesLastAndAFloatingDropOnlyMovesTheFrame) {
  const std::int32_t a = handler_panel(0, 100, 20), b = handler_panel(0, 100, 20);
  const std::int32_t f = handler_panel(4, 60, 40);
  const std::int32_t entry_a = dock(a, 0), entry_b = dock(b, 0);
  dock(f, 4);
  ASSERT_TRUE(panels_rebuild_all());
  // a goes behind b: a drop in the band past its last entry.
  ASSERT_TRUE(panel_dock_at(a, 900, 5, 0, 0));
  EXPECT_EQ(row(0).entries[0].dock, entry_b);
  EXPECT_EQ(row(0).entries[1].dock, entry_a);
  const int placed = placings();
  ASSERT_TRUE(panel_dock_at(f, 500, 450, -10, -5));
  EXPECT_EQ(placings(), placed);
  EXPECT_EQ(screen(panel(f)->frame).left, 490);
  EXPECT_EQ(screen(panel(f)->frame).top, 445);
  // A docked panel dropped outside the bands floats at the point and grab.
  ASSERT_TRUE(panel_dock_at(b, 400, 300, -3, -4));
  EXPECT_EQ(panel_rec<DOCK_ENTRY>(entry_b)->placement, 4);
  EXPECT_EQ(screen(panel(b)->frame).left, 397);
  EXPECT_TRUE(panel(b)->placement & PANEL_OWN_FLOAT);
}

TEST_F(PanelFixture, TheDockingOutlineShowsWhereTheDropWouldGo) {
  const std::int32_t a = handler_panel(0, 100, 20), b = handler_panel(0, 100, 20);
  dock(a, 0);
  const std::int32_t entry_b = dock(b, 0);
  ASSERT_TRUE(panels_rebuild_all());
  DRAG_STATE state{};
  state.panel = b;
  state.entry = entry_b;
  drag_state_set(&state);
  plat::UiRect frame{};
  // Over the first entry: b would go before a.
  ASSERT_TRUE(dock_tracker(10, 10, &frame));
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.right, 110);
  // Into the empty bottom band, which grows inward from the client's bottom edge.
  const int bottom = row(1).origin_y;
  ASSERT_TRUE(dock_tracker(500, bottom - 5, &frame));
  EXPECT_EQ(frame.top, bottom - 22);
  EXPECT_EQ(frame.bottom, bottom);
  drag_state_set(nullptr);
}

TEST_F(PanelFixture, ABandEdgeDraggedToNothingHidesThePanel) {
  const std::int32_t a = handler_panel(0, 100, 20);
  const std::int32_t entry = dock(a, 0);
  ASSERT_TRUE(panels_rebuild_all());
  const plat::UiRect r = screen(panel(a)->window2);
  // Upward by a little: the panel stays.
  queue({move(50, r.bottom - 5), up(50, r.bottom - 5)});
  ASSERT_TRUE(panel_drag_band_edge(a, panel(a)->window2, 0, 50, r.bottom - 1));
  EXPECT_EQ(panel_rec<DOCK_ENTRY>(entry)->flags & DOCK_HIDDEN, 0);
  // Up past the panel's top: no client height left.
  queue({move(50, r.top), up(50, r.top - 1)});
  panel_drag_band_edge(a, panel(a)->window2, 0, 50, r.bottom - 1);
  EXPECT_TRUE(panel_rec<DOCK_ENTRY>(entry)->flags & DOCK_HIDDEN);
  EXPECT_FALSE(plat::wnd_visible(panel(a)->window));
  EXPECT_EQ(panel(a)->placement & PANEL_MARKED, 0);
}

TEST_F(PanelFixture, FifteenPixelsOverAFloatingEdgeChangeTheRowsByOne) {
  const struct {
    int edge;
    int rows;
    std::vector<std::pair<int, int>> moves;
    int expected;
  } cases[] = {
      {EDGE_BOTTOM, 1, {{0, 14}}, 1},
      {EDGE_BOTTOM, 1, {{0, 15}}, 2},
      {EDGE_BOTTOM, 1, {{0, 15}, {0, 29}}, 2},  // the grab point moved to the first step
      {EDGE_BOTTOM, 1, {{0, 15}, {0, 30}}, 3},
      {EDGE_BOTTOM, 1, {{0, -15}}, 1},           // never below one row
      {EDGE_TOP, 1, {{0, -15}}, 2},
      {EDGE_RIGHT, 1, {{-14, 0}}, 1},
      {EDGE_RIGHT, 1, {{-15, 0}}, 2},
      {EDGE_LEFT, 1, {{15, 0}}, 2},
      {EDGE_BOTTOM, 6, {{0, 15}}, 6},            // never above the limit
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::int32_t p = item_panel(("Strip" + std::to_string(n++)).c_str(), 6);
    dock(p, 4);
    ASSERT_TRUE(panels_rebuild_all());
    ASSERT_NE(panel(p)->frame, nullptr);
    const plat::UiRect frame = screen(panel(p)->frame);
    const int x0 = frame.left + 20, y0 = frame.bottom - 1;
    for (const auto& [dx, dy] : c.moves) plat::headless_windows().queue_event(move(x0 + dx, y0 + dy));
    queue({up(x0, y0)});
    panel_drag_rows(p, panel(p)->frame, c.edge, c.rows, 6, frame, x0, y0);
    EXPECT_EQ(panel(p)->rows, c.expected) << n;
    if (c.expected != c.rows) {
      // The frame keeps its centre (within half a pixel a step) and holds
      // the toolbar wrapped that way.
      const plat::UiRect after = screen(panel(p)->frame);
      EXPECT_LE(std::abs((after.left + after.right) - (frame.left + frame.right)), static_cast<int>(c.moves.size()))
          << n;
      EXPECT_EQ(toolbar_control(panel(p)->window)->rows(), c.expected) << n;
    }
  }
}

}  // namespace
