/*
 * Reads a tool panel's visibility from its dock entry, and changes it by opening the panel and
 * reapplying a layout.
 */
#include "frame/panels/panel_views.h"

#include "frame/panels/panel_registry.h"
#include "frame/panels/panel_store.h"

int panel_is_visible(std::int32_t panel) {
  const DOCK_ENTRY* entry = panel_dock_entry(panel, nullptr);
  return entry && !(entry->flags & DOCK_HIDDEN) ? 1 : 0;
}

void panel_set_visible(std::int32_t panel, int show) {
  // An index that names no record changes nothing.
  if (!panel_rec<PANEL>(panel)) return;
  panel_open_default(panel);
  if (show)
    panels_apply_layout(-1);
  else
    panels_apply_menus();
  panels_refresh_all();
}
