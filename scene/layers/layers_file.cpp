// Layer files: export of a table and import from a layer file, a scene file or
// a configuration file, with the file dialogs when no path is given.

#include <cstring>
#include <string>

#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "core/text/textutil.h"
#include "platform/ui/ui.h"
#include "scene/layers/layers.h"
#include "scene/layers/layers_internal.h"

namespace {

constexpr char kLayerFileMark[8] = {'J', '7', 'L', 'a', 'y', 'e', 'r', 's'};
constexpr int kLayerPathSize = 260;

// Holds the path of the last successful import or export and is where the next file dialog starts;
// an empty first byte means there is none.
char g_layer_last_path[kLayerPathSize];

// The file dialog: the path chosen (with ".lrs" when the name has no
// extension), or false when cancelled.
bool ask_layer_path(int title, int filter, bool save, char path[kLayerPathSize]) {
  plat::UiFileDialog dialog;
  dialog.title = txt_load(title);
  dialog.filter = txt_load2(filter);
  dialog.save = save;
  char start[kLayerPathSize];
  if (g_layer_last_path[0])
    std::strcpy(start, g_layer_last_path);
  else
    path_in_program_folder(start, "");
  dialog.path = start;
  if (!plat::ui().choose_file(ui_record ? ui_record->main_window : nullptr, dialog)) return false;
  std::string chosen = dialog.path;
  char ext[kLayerPathSize];
  // A chosen "walls" becomes "walls.lrs", while "walls.cfg" keeps its extension, which later
  // decides how an import reads the file.
  if (!chosen.empty() && !path_get_ext(chosen.c_str(), ext)) chosen += ".lrs";
  // Tested after the extension is added, since that can lengthen the path by four characters; 259
  // plus the terminator just fit.
  if (chosen.empty() || chosen.size() >= kLayerPathSize) return false;
  std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return true;
}

void layer_failure_box(int text) {
  const std::string caption = txt_load2(6063);
  plat::ui().message_box(ui_record ? ui_record->main_window : nullptr, txt_load(text), caption.c_str(),
                         plat::MB_OK | plat::MB_ICONERROR);
}

int write_layer_file(BARR* table, const char* path) {
  BFS s{};
  if (!bfs_open_replace(&s, path)) return 0;
  // Low byte first: 13638 is 0x3546, so the file holds 0x46, then 0x35.
  const std::uint8_t version[2] = {LAYER_FILE_VERSION & 0xFF, LAYER_FILE_VERSION >> 8};
  if (!bfs_write(&s, sizeof kLayerFileMark, kLayerFileMark) || !bfs_write(&s, 2, version) || !layer_table_write(table, &s)) {
    // A failed write abandons the stream instead of closing it, so that a partial file does not
    // replace the existing one.
    bfs_abandon(&s);
    return 0;
  }
  // Closing can fail too, so its result decides whether the export succeeded.
  return bfs_close(&s);
}

// Positions the stream at the layer section of a layer file.
int seek_layer_file_section(BFS* s) {
  // Eight bytes of mark and two of version; the layer section follows directly.
  std::uint8_t head[10];
  if (!bfs_read_exact(s, sizeof head, head) || std::memcmp(head, kLayerFileMark, sizeof kLayerFileMark) != 0) return 0;
  const int version = head[8] | head[9] << 8;
  return version >= LAYER_FILE_VERSION_MIN && version <= LAYER_FILE_VERSION;
}

// The extension alone selects how the section is found, without regard to case; anything other
// than a scene or configuration file must begin with the layer file mark.
int read_layers_from_file(BARR* table, const char* path) {
  BFS s{};
  if (!bfs_open(&s, path, 1)) return 0;
  char ext[kLayerPathSize] = "";
  path_get_ext(path, ext);
  int at = 0;
  if (text_cmp_nocase(ext, ".j7") == 0)
    at = layer_seek_scene_section(&s);
  else if (text_cmp_nocase(ext, ".cfg") == 0)
    at = layer_seek_config_section(&s);
  else
    at = seek_layer_file_section(&s);
  // Existing layers keep their attributes, and layers that find the table full are dropped without
  // a message. Layers merged before a failed read stay in the table although the result is 0.
  const int ok = at && layer_table_read(&s, table, 1, 0);
  // The index map serves objects read along with their layers; an import brings none, so it is
  // released at once.
  layer_read_map_free();
  const int closed = bfs_close(&s);
  return ok && closed;
}

void remember_layer_file(const char* path) { text_copy_term(g_layer_last_path, path, kLayerPathSize); }

}  // namespace

int layer_file_export(BARR* table, const char* path) {
  char full[kLayerPathSize];
  // The failure box appears only if the user picked the file; a caller that passed a path gets
  // just the 0 when writing fails.
  const bool asked = !path;
  if (path) {
    if (!path_full(path, full)) {
      msg_show(13323, path, 0);
      return 0;
    }
  } else if (!ask_layer_path(6127, 6199, true, full)) {
    // Cancelling counts as done, and the remembered path stays as it was.
    return 1;
  }
  if (!write_layer_file(table, full)) {
    if (asked) layer_failure_box(6200);
    return 0;
  }
  remember_layer_file(full);
  return 1;
}

int layer_file_import(BARR* table, const char* path) {
  char full[kLayerPathSize];
  const bool asked = !path;
  if (path) {
    // A negative size means the file cannot be found, which is reported before any reading starts.
    if (!path_full(path, full) || file_size_of_name(full) < 0) {
      msg_show(12529, path, 0);
      return 0;
    }
  } else if (!ask_layer_path(6123, 6202, false, full)) {
    return 1;
  }
  if (!read_layers_from_file(table, full)) {
    if (asked) layer_failure_box(6201);
    return 0;
  }
  remember_layer_file(full);
  return 1;
}

const char* layer_file_last_path() { return g_layer_last_path; }

void layer_file_forget() { g_layer_last_path[0] = '\0'; }
