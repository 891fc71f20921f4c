// A window kind with its four bands on the headless window layer, and panels
// made on the spot: handler panels of a given size, and item panels whose
// buttons are command items. Commands sent to the frame are recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/menus/menucmd.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/panel_hooks.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/toolbar_window.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_layout.h"
#include "frame/window/frame_state.h"
#include "frame/window/mdi_kinds.h"
#include "frame/window/window_seams.h"
#include "scene/params/config_file.h"
#include "platform/ui/window_headless.h"

namespace panel_test {

// Client sizes of the handler panels, by panel index, for every placement.
inline std::map<std::int32_t, std::pair<int, int>>& sizes() {
  static std::map<std::int32_t, std::pair<int, int>> all;
  return all;
}
// Request 10 answers: one per panel a rebuild places.
inline int& placings() {
  static int count = 0;
  return count;
}
inline std::vector<std::uint32_t>& sent() {
  static std::vector<std::uint32_t> all;
  return all;
}

inline std::intptr_t plain_proc(plat::WindowHandle, unsigned, std::uintptr_t, std::intptr_t) { return 0; }

inline std::intptr_t sized_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  switch (request) {
    case PANEL_REQ_CREATE: {
      auto* rec = reinterpret_cast<PANEL_CREATE_REC*>(a);
      rec->window = plat::wnd_create("TestPanel", rec->parent, {0, 0, 0, 0}, rec->child_id);
      return rec->window != nullptr;
    }
    case PANEL_REQ_NAME:
      std::snprintf(reinterpret_cast<char*>(a), static_cast<std::size_t>(b), "H%d", panel);
      return 1;
    case PANEL_REQ_SIZE_BAND_H:
    case PANEL_REQ_SIZE_BAND_V:
    case PANEL_REQ_SIZE_FLOAT:
      *reinterpret_cast<int*>(a) = sizes()[panel].first;
      *reinterpret_cast<int*>(b) = sizes()[panel].second;
      return 1;
    case PANEL_REQ_PLACING: ++placings(); return 1;
    default: return 0;
  }
}

class PanelFixture : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    saved_ = frame_seams;
    panel_hooks_install();
    frame_seams.menucmd.dispatch = [](std::uint32_t, void*, std::uint32_t id, void*) { sent().push_back(id); };
    sent().clear();
    sizes().clear();
    placings() = 0;
    plat::headless_windows().reset();
    plat::wnd_register_class("TestPanel", &plain_proc);
    headless_frame_host().reset();
    kind_ = ui_register_window_kind({"Scene", 0, nullptr, 0, false, true, nullptr}, 6002);
    other_kind_ = ui_register_window_kind({"Other", 0, nullptr, 0, false, true, nullptr}, 6028);
    frame_state.kind_active = kind_;
    // The bands as the frame lays them out empty, around the headless client area.
    frame_layout();
  }
  void TearDown() override {
    frame_state.kind_active = 0;
    plat::headless_windows().reset();
    menucmd_free_index();
    frame_seams = saved_;
    frame_window_seams.dockbars_move_panels = nullptr;
    frame_window_seams.kind_activated_hook = nullptr;
    config_seams.panels_rebuild_all = nullptr;
    StoreTest::TearDown();
  }

  std::int32_t handler_panel(int placement, int w, int h, std::uint16_t style = 0) {
    const std::int32_t p = ui_register_handler_panel(placement, style, &sized_handler);
    sizes()[p] = {w, h};
    return p;
  }
  std::int32_t dock(std::int32_t panel, int placement, std::int32_t kind = 0) {
    return ui_register_dock_entry(kind ? kind : kind_, panel, placement);
  }
  // An item panel of command buttons 100, 101, ...; each with a tip, the
  // first also with a right-button command 900.
  std::int32_t item_panel(const char* name, int buttons) {
    const std::int32_t root = panel_item_add_root(name, name, 0);
    for (int n = 0; n < buttons; ++n) {
      std::int32_t index = 0;
      PANEL_ITEM* item = panel_item_add_child(root, &index);
      item->flags = PI_COMMAND;
      item->command = 100 + n;
      item->command2 = n == 0 ? 900 : 0;
      panel_text_set(&item->label, ("B" + std::to_string(n)).c_str());
      panel_text_set(&item->tip, ("Tip " + std::to_string(n)).c_str());
    }
    return panel_add_for_item(root);
  }
  // Mouse events for the next capture loop.
  static void queue(std::initializer_list<plat::WndEvent> events) {
    for (const plat::WndEvent& e : events) plat::headless_windows().queue_event(e);
  }
  static plat::WndEvent move(int x, int y) { return {plat::WndEvent::Move, plat::WndEvent::Left, x, y, 0}; }
  static plat::WndEvent up(int x, int y) { return {plat::WndEvent::ButtonUp, plat::WndEvent::Left, x, y, 0}; }
  static plat::WndEvent right_down(int x, int y) {
    return {plat::WndEvent::ButtonDown, plat::WndEvent::Right, x, y, 0};
  }
  static PANEL* panel(std::int32_t index) { return panel_rec<PANEL>(index); }
  static const DOCK_ROW& row(int band) { return panel_store->docks[band]; }

  FRAME_SEAMS saved_{};
  std::int32_t kind_ = 0, other_kind_ = 0;
};

}  // namespace panel_test
