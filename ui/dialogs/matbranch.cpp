/*
 * Starts the organiser at the stored branch and saves the branch it hands back only on a non-zero
 * result, so otherwise the old setting stays.
 */
#include "ui/dialogs/matbranch.h"

#include <string>

#include "core/msg/msg.h"
#include "core/settings/opt.h"
#include "frame/seams.h"

int cmd_mat_organizer_branch() {
  if (!frame_seams.matlib.run_organizer) {
    msg_show(5367, "matorganizer", 0);
    return 0;
  }
  std::string branch;
  opt_get_string(&branch, MATORG_BRANCH_SETTING, "");
  char out[260] = "";
  const int result = frame_seams.matlib.run_organizer(branch.c_str(), out, sizeof out);
  if (result) opt_set_text(MATORG_BRANCH_SETTING, out);
  return result;
}
