// What the frame window's units ask of the units that fill in their parts
// later: the panels, the report preview and the Scene window's views. One
// slot each, set when the filling unit starts; an empty slot does as its
// line says.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"
#include "platform/ui/window.h"

struct FRAME_WINDOW_SEAMS {
  // The flag word of a row entry's panel (PANEL_FULL_LENGTH); 0 when its dock
  // entry or panel is gone. A test may install its own. Empty: the panel's
  // own flags.
  std::uint16_t (*dock_item_flags)(std::int32_t dock);
  // Moves the docked panels into their row entries. Empty: nothing to move.
  void (*dockbars_move_panels)();
  // Called after a kind became current: the panels of the new kind. Empty: nothing.
  void (*kind_activated_hook)(std::int32_t kind);
  // A command forwarded to an MDI child (its menu's ids): 1 when the child's
  // window handled it. Empty: none is.
  int (*kind_child_command)(plat::WindowHandle child, std::uint32_t id);
  // The answer script's editor steps (typed text, a key) for the active text
  // editor window: 1 when one took it. The text editor fills it. Empty: none does.
  int (*editor_step)(const plat::FrameStep& step);
  // Called after an MDI child was activated (its kind made current). The text
  // editor fills it (a file changed on disk is offered again). Empty: nothing.
  void (*child_activated)(plat::WindowHandle child);
  // Called when the current kind is not the scene kind: pending view redraws. Empty: nothing.
  void (*kind_views_redraw_hook)();
  // The Scene window's procedure (the views' code sets it): the hosts' Scene
  // client windows hand it every message first. Empty: they answer alone.
  plat::WndProc scene_window_procedure;
  // An MDI child's close box (not the program's own close of it): 0 keeps the
  // window, as when its save question was cancelled. Empty: it closes.
  int (*child_query_close)(plat::WindowHandle child);
};
extern FRAME_WINDOW_SEAMS frame_window_seams;
