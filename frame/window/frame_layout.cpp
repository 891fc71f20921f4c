/*
 * Splits the frame's client area between the bars and the MDI client, recording both stages in
 * frame_state.
 */
#include "frame/window/frame_layout.h"

#include "frame/seams.h"
#include "frame/window/dock_bars.h"
#include "frame/window/frame_host.h"
#include "frame/window/frame_state.h"

void frame_layout() {
  plat::UiRect rect = frame_host().client_rect();
  rect.top += 1;
  // Edges become sizes here: a 1920x1000 client area gives {0, 1, 1920, 999}.
  frame_state.client_area = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  // Takes the bars' share out of rect, so document_area and the MDI client must follow it.
  dockbars_layout(&rect);
  dockbars_show();
  frame_state.document_area = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  frame_host().move_mdi_client(rect);
  if (frame_seams.panels.menu_current && frame_seams.panels.menu_current()) frame_host().focus_command_window();
  for (plat::WindowHandle child : frame_host().children()) frame_host().invalidate_child(child);
}
