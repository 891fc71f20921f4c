#include "frame/window/dock_bars.h"

#include "frame/seams.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kBandClass = "DockBar";
plat::WindowHandle g_parent = nullptr;

std::intptr_t band_proc(plat::WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  (void)window;
  if (message == plat::WM_PAINT) {
    auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
    surface->fill_rect({0, 0, surface->width(), surface->height()}, plat::ui().system_color(plat::COLOR_BTNFACE));
  }
  return 0;
}

}  // namespace

int dockbars_create(plat::WindowHandle parent) {
  dockbars_destroy();
  if (!panel_store) return 0;
  plat::wnd_register_class(kBandClass, band_proc);
  g_parent = parent;
  for (int band = 0; band < 4; ++band) {
    DOCK_ROW& row = panel_store->docks[band];
    row = DOCK_ROW{};
    row.window = plat::wnd_create(kBandClass, parent, {0, 0, 0, 0}, band);
    if (!row.window) return 0;
  }
  return 1;
}

void dockbars_destroy() {
  if (!panel_store) return;
  for (int band = 0; band < 4; ++band) {
    DOCK_ROW& row = panel_store->docks[band];
    if (row.window) plat::wnd_destroy(row.window);
    row.window = nullptr;
  }
}

void dockbars_layout(plat::UiRect* client) {
  // Without the frame's bands there is nothing to place.
  if (!panel_store || !panel_store->docks[DOCK_BAR_TOP].window) return;
  static constexpr int kOrder[] = {DOCK_BAR_TOP, DOCK_BAR_RIGHT, DOCK_BAR_BOTTOM, DOCK_BAR_LEFT};
  plat::UiRect left{};
  for (int pass = 0;; ++pass) {
    left = *client;
    for (int band : kOrder) {
      DOCK_ROW& row = panel_store->docks[band];
      const int t = row.thickness;
      switch (band) {
        case DOCK_BAR_TOP:
          row.rect = {left.left, left.top, left.right, left.top + t};
          left.top += t;
          break;
        case DOCK_BAR_RIGHT:
          row.rect = {left.right - t, left.top, left.right, left.bottom};
          left.right -= t;
          break;
        case DOCK_BAR_BOTTOM:
          row.rect = {left.left, left.bottom - t, left.right, left.bottom};
          left.bottom -= t;
          break;
        default:
          row.rect = {left.left, left.top, left.left + t, left.bottom};
          left.left += t;
          break;
      }
    }
    for (int band : kOrder) {
      DOCK_ROW& row = panel_store->docks[band];
      const int inside = row.thickness > 0;
      const int near = inside ? 0 : DOCK_DROP_EMPTY / 2;
      const int far = inside ? DOCK_DROP_INSIDE : DOCK_DROP_EMPTY / 2;
      switch (band) {
        case DOCK_BAR_TOP:
          row.strip = {left.left, left.top - near, left.right, left.top + far};
          break;
        case DOCK_BAR_BOTTOM:
          row.strip = {left.left, left.bottom - far, left.right, left.bottom + near};
          break;
        case DOCK_BAR_LEFT:
          row.strip = {left.left - near, left.top, left.left + far, left.bottom};
          break;
        default:
          row.strip = {left.right - far, left.top, left.right + near, left.bottom};
          break;
      }
    }
    if (pass == DOCKBARS_MAX_PASSES) break;
    int changed = 0;
    for (int band : kOrder)
      if (panel_store->docks[band].count) band_update(band, &changed);
    if (!changed) break;
  }
  int sx = 0, sy = 0;
  if (g_parent) plat::wnd_client_to_screen(g_parent, &sx, &sy);
  for (int band = 0; band < 4; ++band) {
    DOCK_ROW& row = panel_store->docks[band];
    row.origin_x = sx + row.rect.left;
    row.origin_y = sy + row.rect.top;
  }
  *client = left;
}

void dockbars_show() {
  if (!panel_store) return;
  for (int band = 0; band < 4; ++band) {
    const DOCK_ROW& row = panel_store->docks[band];
    if (!row.window) continue;
    const bool has_area = row.rect.right > row.rect.left && row.rect.bottom > row.rect.top;
    if (has_area) plat::wnd_move(row.window, row.rect);
    plat::wnd_show(row.window, has_area);
  }
}

int dockbars_thickness(int band) {
  return panel_store && band >= 0 && band <= 3 ? panel_store->docks[band].thickness : 0;
}

void dockbars_install_seams() {
  frame_seams.panels.areas_create = [](void* parent) { return dockbars_create(parent); };
  frame_seams.panels.areas_show = &dockbars_show;
  frame_seams.panels.areas_destroy = &dockbars_destroy;
  frame_seams.panels.layout_client = &dockbars_layout;
  frame_seams.panels.area_size = &dockbars_thickness;
}
