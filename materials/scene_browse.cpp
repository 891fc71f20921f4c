#include "materials/scene_browse.h"

#include <cstdio>
#include <string>

#include "materials/organiser/organiser_entry.h"
#include "ui/dialogs/sel_by_name.h"

namespace {

// The path buffer (as big as the remembered browse folder) in and out. The
// browser opens at the path's folder: it walks the path as far as folders
// exist, so a scene file's path opens where the file lies.
int library_browse(char* path) {
  if (!path) return 0;
  std::string folder = path, chosen = path;
  const int answer = RunBrowseDialog(&folder, &chosen);
  if (answer) std::snprintf(path, sizeof browse_folder, "%s", chosen.c_str());
  return answer;
}

}  // namespace

void scene_browse_install() { browse_seams.library_browse = &library_browse; }
void scene_browse_uninstall() { browse_seams.library_browse = nullptr; }
