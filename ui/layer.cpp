#include "ui/layer.h"

#include "platform/ui/ui.h"
#include "ui/cmdline/cmdline.h"
#include "ui/scene/scene_wnd.h"

void ui_layer_init() {
  if (plat::ui().headless()) cmdline_headless_window_create();
  scene_wnd_install();
}
