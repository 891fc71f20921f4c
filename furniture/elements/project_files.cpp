/*
 * Builds paths in the module's root folder and uses them to save the scene and to run reports. The
 * root comes from the module folder hook or else from the current scene's path, and the other path
 * functions append a file name to it. Paths travel as Windows-1251 and are converted to UTF-8 just
 * for the platform's file calls. Path functions empty their destination first, so a failure leaves
 * an empty string.
 */
#include "furniture/elements/project_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/attributes/report_commands.h"
#include "commands/save_update.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "furniture/elements/module_folders.h"
#include "furniture/elements/seams.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "geom/model/o_slots.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

// The scene (or the selection) saved to path, in the user frame when the
// save command saves there; a half-written file is removed.
int save_scene_as(const char* path, int all_objects) {
  file_delete(path);
  const void* to_ucs = nullptr;
  const void* from_ucs = nullptr;
  // When the hook declines, both matrices go back to null, so a half-filled pair is not used and
  // the scene is saved without them.
  if (save_seams.save_ucs_matrices && !save_seams.save_ucs_matrices(&to_ucs, &from_ucs)) to_ucs = from_ucs = nullptr;
  std::int32_t count = 0;
  if (slot_save_scene(path, all_objects ? 0 : 1, &count, nullptr, const_cast<void*>(to_ucs),
                      const_cast<void*>(from_ucs)))
    return 1;
  file_delete(path);
  return 0;
}

// Swaps the arguments: the core's slot passes the stream first, WriteLineCRLF takes the text
// first.
int line_writer(BFS* stream, const char* text) { return WriteLineCRLF(text, stream); }

}  // namespace

std::string ArtExportRootFolder() {
  if (catalogue_seams.module_path) {
    const char* folder = catalogue_seams.module_path();
    if (folder && *folder) return plat::utf8_to_cp1251(folder);
  }
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  if (!info || !info->path[0]) return std::string();
  // The length is bounded by the array, so a path that fills it without a NUL is still read
  // correctly.
  const std::string scene(info->path, strnlen(info->path, sizeof info->path));
  return plat::utf8_to_cp1251(plat::path_folder(plat::cp1251_to_utf8(scene)));
}


int MakeModulePath(char* destination, const char* file_name) {
  destination[0] = '\0';
  const std::string root = ArtExportRootFolder();
  const std::string path = root + (file_name ? file_name : "");
  // The NUL needs the last byte: 259 characters fit, 260 are refused. A null file name gives the
  // root folder itself.
  if (root.empty() || path.size() >= MODULE_PATH_SIZE) return 0;
  std::memcpy(destination, path.c_str(), path.size() + 1);
  return 1;
}

int ModuleReportPath(char* destination, const char* report_name) {
  destination[0] = '\0';
  if (!report_name || !*report_name) return 0;
  if (MakeModulePath(destination, report_name) && plat::file_exists(plat::cp1251_to_utf8(destination))) return 1;
  const std::string installed = plat::utf8_to_cp1251(ModuleDataFolder()) + report_name;
  if (installed.size() >= MODULE_PATH_SIZE || !plat::file_exists(plat::cp1251_to_utf8(installed))) {
    // MakeModulePath may have left the path of a project report that does not exist, so it is
    // cleared before failing.
    destination[0] = '\0';
    return 0;
  }
  std::memcpy(destination, installed.c_str(), installed.size() + 1);
  return 1;
}

int WriteLineCRLF(const char* text, BFS* stream) {
  const std::size_t n = std::strlen(text);
  // An empty text skips this write and produces just the line end.
  if (n && !bfs_write(stream, static_cast<std::uint32_t>(n), text)) return 0;
  return bfs_write(stream, 2, "\r\n") ? 1 : 0;
}

int WriteCustomScene(char* path, int all_objects) {
  // path stays filled in when the save itself fails; it is empty only when no path could be made.
  if (!MakeModulePath(path, "CUSTOM.J7")) return 0;
  return save_scene_as(path, all_objects);
}

int RunModuleReport(const char* output, const char* report_name, int all_objects) {
  char report[MODULE_PATH_SIZE];
  if (!ModuleReportPath(report, report_name)) return 0;
  return report_run_table_file(report, output, all_objects);
}

void ReleaseMatLibManager() {
  if (furn_elem_seams.matlib.release) furn_elem_seams.matlib.release();
}

void project_files_install() { app_seams.WriteLineCRLF = &line_writer; }
