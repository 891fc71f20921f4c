#include "ui/layer.h"

#include "platform/ui/ui.h"
#include "ui/cmdline/cmdline.h"

void ui_layer_init() {
  if (plat::ui().headless()) cmdline_headless_window_create();
}
