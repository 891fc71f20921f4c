/*
 * Asks for a scene file or a member of a ZIP object archive and inserts its objects into the
 * current scene as one undoable step. The question loop in cmd_append settles a path, typed or
 * picked in the file dialog, and insert_file_or_archive_object sends it either to the ordinary
 * file loader or through the cached archive into a memory buffer. One APPEND_STATE carries the
 * open archive, folder and member from one run to the next. Object count and last object are noted
 * before the insertion, since they are what tells new objects from old afterwards.
 */
#include "commands/program/append_command.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/app/hooks.h"
#include "core/binding/libbind.h"
#include "core/filelib/ziplib.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "scene/layers/layers.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "render/views/view_coords.h"
#include "scene/blocks/block_insert.h"
#include "scene/file/scene_file_seams.h"
#include "scene/file/scene_info.h"
#include "scene/file/scene_open.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/objfromzip.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"

namespace {

constexpr std::int32_t kAppendCommand = 1032, kCurrentLayer = 17356, kOwnLayer = 17357;
constexpr int kPrompt = 15834, kDialogTitle = 15592, kMsgMissing = 12529, kMsgArchive = 13007, kReport = 13001;
constexpr int kLoaded = 12570, kObjects = 12573, kNewLayers = 12575, kNewHidden = 12648;
constexpr std::uint32_t kFlags = 9568;
constexpr int kSceneKind = 1, kObjectKind = 44;
// The insertion's two switches as the file dialog's check boxes.
constexpr int kCheckLayer = 433, kCheckApply = 434, kTextLayer = 15833, kTextApply = 15849;
constexpr char kSeparator = '|';
// Longest path accepted, without its closing null; the dialog's buffer below is one longer.
constexpr std::size_t kPathMax = 259;

// Gives the extension with its dot. A dot counts only after the last slash, so "dir/part.zip"
// gives ".zip" while "lib.old/part" gives an empty string.
std::string extension_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

// Keeps the closing slash, so a file name can be appended directly; a path without a slash gives
// an empty string.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_zip(const std::string& path) { return text_cmp_nocase(extension_of(path).c_str(), ".zip") == 0; }

// The folder a typed name without one is taken from: the last appended, or
// the scene's.
std::string base_folder() {
  if (!append_state().last_folder.empty()) return append_state().last_folder;
  const SCENE_INFO* info = scene_file_state.scene_info_current;
  return info ? folder_of(scene_info_path(info)) : std::string();
}

// The archive kept open for that path; null after message 13007.
CZipFileLibVrt* archive_for(const std::string& path) {
  APPEND_STATE& s = append_state();
  // The path text is compared exactly, so another spelling of the same file closes this archive
  // and opens it again.
  if (s.archive && s.archive_path == path) return s.archive.get();
  // Object and path are cleared together before anything can fail, so a failed open leaves no path
  // that would match on the next call.
  s.archive.reset();
  s.archive_path.clear();
  if (!pack_library_loaded() && !zip_bind_library()) {
    msg_show(kMsgArchive, path.c_str(), 0);
    return nullptr;
  }
  // Held locally until the open has succeeded and the title is settled; an early return destroys
  // it and the state stays empty.
  auto lib = std::make_unique<CZipFileLibVrt>();
  const std::string masks = std::string("*") + ftype_ext(kObjectKind) + ",*" + ftype_ext(kSceneKind);
  if (lib->Open(path.c_str(), "", masks.c_str(), kSeparator) != 1) {
    msg_show(kMsgArchive, path.c_str(), 0);
    return nullptr;
  }
  ++s.archive_opens;
  // The information member's first line names the archive.
  std::vector<std::uint8_t> info;
  if (lib->OpenEntry("LibInfo.txt")) {
    std::int32_t length = lib->GetLength();
    if (length > 0) {
      info.resize(static_cast<std::size_t>(length));
      // A short read drops the text, and the archive then keeps the title it had after opening.
      if (lib->Read(info.data(), length) != length) info.clear();
    }
    lib->CloseItem();
  }
  if (!info.empty()) {
    std::string first(info.begin(), info.end());
    // Cut at the first CR or LF: "Bolts\r\nmetric" gives "Bolts". Without a line break the whole
    // text is taken.
    first = first.substr(0, first.find_first_of("\r\n"));
    if (!first.empty()) lib->title = first;
  }
  s.archive = std::move(lib);
  s.archive_path = path;
  return s.archive.get();
}

// The member's bytes read as a scene held in memory, named "archive|member"
// in the loader's messages (no temporary file, no name of one shown).
int load_member_bytes(std::vector<std::uint8_t>& bytes, const std::string& shown, const MAT4* placement) {
  // The loader takes the length as a signed 32-bit number, so a larger buffer is refused before
  // the cast.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return 0;
  int r = scene_read_into(shown.c_str(), nullptr, placement, 0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // The loader can return 3 with its failure flag set; that is reported as 0.
  if (r == 3 && scene_file_state.scene_load_failed) r = 0;
  return r;
}

}  // namespace

APPEND_STATE& append_state() {
  // Never destroyed: the archive object must not outlive the archive library,
  // which is released before the program's statics go.
  static APPEND_STATE* state = new APPEND_STATE;
  return *state;
}

void append_state_reset() {
  APPEND_STATE& s = append_state();
  s.archive.reset();
  s.archive_path.clear();
  s.last_folder.clear();
  s.last_member.clear();
  s.archive_opens = 0;
}

// Splits the name at slashes, backslashes and '|' and refuses a part that is exactly "..":
// "a/../b" fails, "a..b/c" passes. A leading slash or a colon anywhere fails before the split.
bool append_member_name_safe(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  std::size_t start = 0;
  // After a trailing separator start equals the length; the last part is then empty and the loop
  // ends there.
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of("/\\|", start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

// The text before the first '|' decides the route by its extension. When the picker is used, path
// itself is rewritten to "archive|member", which cmd_append later reports and cuts again to get
// the folder.
int insert_file_or_archive_object(std::string& path, const MAT4* placement, char* separator) {
  const std::size_t bar = path.find(kSeparator);
  const std::string file = path.substr(0, bar);
  if (!is_zip(file)) {
    int r = maclib_load_info(path.c_str(), 0, placement, 0, nullptr);
    if (r == 3 && scene_file_state.scene_load_failed) r = 0;
    return r;
  }
  CZipFileLibVrt* lib = archive_for(file);
  if (!lib) return 0;
  // Written as soon as the archive is open, so the caller can find it set even when the result is
  // 0.
  if (separator) *separator = kSeparator;
  std::string member;
  if (bar != std::string::npos) {
    member = path.substr(bar + 1);
  } else {
    member = append_state().last_member;
    if (!SelectObjectFromZipLibrary(lib, member, OBJ_PREVIEW_WMF)) return 0;
    // Measured before path is changed, so a refusal leaves the caller's path as it was.
    if (file.size() + 1 + member.size() > kPathMax) return 0;
    path = file + kSeparator + member;
  }
  std::vector<std::uint8_t> bytes;
  // Typed and picked members both pass here. The name is tested first, so a refused one is not
  // read; a member without bytes counts as unreadable.
  if (!append_member_name_safe(member) || !vrt_read_whole(*lib, member, bytes) || bytes.empty()) {
    msg_show(kMsgArchive, member.c_str(), 0);
    return 0;
  }
  // Remembered once its bytes are read, even if the loader then rejects them.
  append_state().last_member = member;
  return load_member_bytes(bytes, file + kSeparator + member, placement);
}

int cmd_append() {
  static std::int32_t options[3] = {kCurrentLayer, kOwnLayer, IDLIST_END};
  std::string path;
  for (;;) {
    // Of the two options only the one that changes the mode is offered.
    const std::int32_t offered[2] = {insert_options.to_current_layer ? kOwnLayer : kCurrentLayer, IDLIST_END};
    req_reset();
    req_set_prompt(txt_load(kPrompt));
    req_set_option_list(offered);
    // Both words are accepted though only one is shown; typing the mode already set simply keeps
    // it.
    req_set_keyword_list(options);
    req_set_flags(kFlags);
    const int r = req_run();
    // The offered list lives only for this pass of the loop, so the request must not keep a
    // pointer to it.
    req_set_option_list(nullptr);
    req_set_keyword_list(nullptr);
    if (r == REQ_KEYWORD) {
      insert_options.to_current_layer = inp_answer.chosen_id == kCurrentLayer;
      continue;
    }
    if (r == REQ_STRING) {
      std::string typed = req_answer_text();
      const std::size_t bar = typed.find(kSeparator);
      std::string file = typed.substr(0, bar);
      // Only a name without any slash gets the base folder; a path with a folder in it is used as
      // typed.
      if (file.find_first_of("/\\") == std::string::npos) file = base_folder() + file;
      if (extension_of(file).empty()) file += ftype_ext(kSceneKind);
      if (!file_exists(file.c_str(), 0)) {
        msg_show(kMsgMissing, file.c_str(), 0);
        if (cmd_check_break()) return 0;
        continue;
      }
      // The file test saw only the part before '|'; the member is joined back here together with
      // its separator.
      path = bar == std::string::npos ? file : file + typed.substr(bar);
      break;
    }
    if (r == REQ_EMPTY || r == 3) {
      char chosen[kPathMax + 1];
      std::snprintf(chosen, sizeof chosen, "%s", base_folder().c_str());
      const std::string own = std::string("*") + ftype_ext(kSceneKind) + ";*.zip|*" + ftype_ext(kSceneKind) + ";*.zip|";
      // The switches change only when the dialog is confirmed.
      int to_layer = insert_options.to_current_layer, apply = insert_options.apply_configuration;
      // Copied to strings because the check boxes need both texts at once, while loaded texts
      // share a buffer.
      const std::string layer_text = txt_load(kTextLayer), apply_text = txt_load(kTextApply);
      const FileDialogChecksScope checks({{kCheckLayer, layer_text.c_str(), &to_layer},
                                          {kCheckApply, apply_text.c_str(), &apply}});
      if (!file_dialog_filtered(own.c_str(), 1, chosen, txt_load(kDialogTitle), 0)) return 2;
      insert_options.to_current_layer = to_layer;
      insert_options.apply_configuration = apply;
      path = chosen;
      break;
    }
    return r;
  }
  // A typed path may have grown by a folder and an extension. Refusing it here comes before the
  // scene or the undo step is touched.
  if (path.size() > kPathMax) return 0;

  std::int32_t visible0 = 0, hidden0 = 0, visible1 = 0, hidden1 = 0;
  scene_layer_counts(&visible0, &hidden0);
  const std::int32_t count0 = scene_state.scene_objects.count;
  undo_begin_step(kAppendCommand);
  const MAT4 placed = view_coords_state.ucs_pair[1];
  // Marks where the new objects will begin; null when the scene is still empty.
  ENT_HEADER* last = scene_state.scene_objects.last;
  int r = insert_file_or_archive_object(path, &placed, nullptr);
  const std::int32_t added = scene_state.scene_objects.count - count0;
  // A result of 3 without a new object also cancels the step, so no empty undo step remains.
  if (r != 3 || added <= 0) {
    undo_cancel_step();
    return r;
  }
  // The hook gets the object before the first new one, or null, and a 0 from it cancels the whole
  // append.
  if (auto hook = hook_get<int (*)(ENT_HEADER*)>(HOOK_AFTER_SCENE_APPEND); hook && !hook(last)) {
    undo_cancel_step();
    return 0;
  }
  append_state().last_folder = folder_of(path.substr(0, path.find(kSeparator)));
  if (insert_options.to_current_layer) {
    const int layer = layer_current();
    // Starts behind the old last object, so earlier objects keep their layers: with 5 old and 3
    // added it begins at the sixth.
    for (ENT_HEADER* e = last ? last->links[0].next : scene_state.scene_objects.first; e; e = e->links[0].next)
      if (layer >= 0 && layer < LAYER_NONE) e->layer = static_cast<std::uint8_t>(layer);
  }
  sel_select_list(last);
  undo_commit_step();
  scene_layer_counts(&visible1, &hidden1);
  // One text at a time: the texts share their buffer.
  std::string report = txt_load(kLoaded);
  report += " " + path + ", ";
  report += txt_load(kObjects);
  report += " " + std::to_string(added);
  // A layer count is reported only when it changed; going from 4 visible layers to 6 adds the
  // number 2.
  if (visible1 != visible0) {
    report += ", ";
    report += txt_load(kNewLayers);
    report += " " + std::to_string(visible1 - visible0);
  }
  if (hidden1 != hidden0) {
    report += ", ";
    report += txt_load(kNewHidden);
    report += " " + std::to_string(hidden1 - hidden0);
  }
  msg_show(kReport, report.c_str(), 2);
  return 3;
}

void append_command_set_handler() { cmd_set_handler(kAppendCommand, &cmd_append); }
