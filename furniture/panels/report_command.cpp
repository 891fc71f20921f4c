/*
 * Runs one command in a straight line: the dialog opens on the scene's folder, the chosen path
 * goes to a runner that lives only for this call, and a cancelled dialog or failed load returns 0
 * before anything is printed.
 */
#include "furniture/panels/report_command.h"

#include <cstdio>

#include "core/app/app_record.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "frame/commands/cmdreg.h"
#include "furniture/reports/run_fr.h"
#include "platform/text/numfmt.h"
#include "ui/files/filedlg.h"

namespace {

constexpr int kNotLoaded = 29403, kFilePrompt = 15566, kFilterText = 5308;

}  // namespace

int LoadFRCommand() {
  char filter[300];
  std::snprintf(filter, sizeof filter, txt_load(kFilterText), "*.fp3", "*.fp3");
  char path[PATH_BUFFER_SIZE] = "";
  // Without an application record the path stays empty, so the dialog is given no starting folder.
  if (app_record) std::snprintf(path, sizeof path, "%s", app_record->scene_folder);
  if (!file_dialog_filtered(filter, 1, path, txt_load(kFilePrompt), 0)) return 0;
  CRunFR run;
  if (!run.LoadTemplate(path)) {
    msg_show(TXT_ID_BARE, plat::c_format(txt_load(kNotLoaded), path).c_str(), 0);
    return 0;
  }
  // Shows what the last load made ready.
  run.Print(0, 1);
  return 3;
}

void report_command_install() { cmd_set_handler(LOAD_FR_COMMAND, &LoadFRCommand); }
