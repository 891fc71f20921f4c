/*
 * Runs the dialog on the kept frame record and applies it to the view when that returns 3.
 */
#include "commands/views/reper_command.h"

#include "ui/dialogs/reper_dlg.h"

VIEW_CAMERA reper_frame_record{};

int cmd_newreper() {
  if (reper_dialog_run(&reper_frame_record, ReperRecord::frame) != 3) return 0;
  reper_apply_to_view(&reper_frame_record);
  return 3;
}
