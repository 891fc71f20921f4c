#include "settings/layer.h"

#include "commands/statements.h"
#include "frame/seams.h"
#include "settings/dialogs/intinfo.h"
#include "settings/dialogs/status_sheet.h"
#include "settings/dialogs/wait_boxes.h"

void settings_layer_init() {
  statement_neighbours.wait_run = &wait_process_run_args;
  frame_seams.commands.set_settings_handlers = &status_set_handlers;
  frame_seams.menuid.internal_info = &intinfo_show;
  status_install();
}
