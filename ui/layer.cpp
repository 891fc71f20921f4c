#include "ui/layer.h"

#include "frame/panels/pending_cmd.h"
#include "macro/cmdloop.h"
#include "platform/ui/ui.h"
#include "ui/cmdline/cmdline.h"
#include "ui/prompts/popup_menu.h"
#include "ui/scene/scene_wnd.h"

void ui_layer_init() {
  if (plat::ui().headless()) cmdline_headless_window_create();
  scene_wnd_install();
  popup_menus_install();
  // A pressed panel button is released whenever a command ends; the
  // command prompt's repeat switch may start one still pressed again.
  cmd_neighbours.panel_release_pending = &panel_release_pending_cmd;
  cmdline_seams.panel_release_pending_cmd = &panel_release_pending_cmd;
  cmdline_seams.panel_repeat_pending_cmd = &panel_repeat_pending_cmd;
}
