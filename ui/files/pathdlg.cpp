/*
 * Lets the user choose a folder and creates it, after a question, when it does not exist yet. The
 * plain functions at the end wrap CPathDialog: path_dialog_browse calls path_dialog_run, whose
 * dialog hands the backend a callback that checks the typed path. That callback first goes over
 * the whole path without touching the disk and makes folders in a second pass, so a bad name near
 * the end leaves no half-made path behind. The callers' buffers are written after acceptance.
 */
#include "ui/files/pathdlg.h"

#include <cstdio>
#include <cstring>

#include "core/app/product.h"
#include "core/msg/lang_text.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace {

constexpr int kAskCreate = 9003;
constexpr int kInvalidPath = 9004;
constexpr int kNotCreated = 9005;
// The longest path the chooser hands on, as its callers' buffers hold it.
constexpr std::size_t kFolderPathMax = PATH_BUFFER_SIZE - 1;

// The beep takes the icon bits of type alone, so the sound goes with the icon shown.
int box(plat::WindowHandle owner, int id, const char* path, unsigned type) {
  char text[2 * PATH_BUFFER_SIZE + 256];
  plat::c_snprintf(text, sizeof text, txt_load(id), path);
  plat::UiBackend& ui = plat::ui();
  ui.beep(type & plat::MB_ICONMASK);
  return ui.message_box(owner ? owner : ui.main_window(), text, app_window_title(), type);
}

bool folder_there(const std::string& path) { return plat::folder_exists(plat::cp1251_to_utf8(path)); }

}  // namespace

CPathDialog::CPathDialog(const char* caption, const char* title, const char* initial, plat::WindowHandle parent)
    : caption_(caption ? caption : ""),
      title_(title ? title : ""),
      chosen_(initial ? initial : ""),
      owner_(parent ? parent : plat::ui().main_window()),
      has_caption_(caption != nullptr) {
  // A start path over 259 bytes is dropped whole, since a cut one would name another folder.
  if (chosen_.size() > kFolderPathMax) chosen_.clear();
}

int CPathDialog::Run() {
  // The backend works on a copy, so chosen_ keeps its old value when the dialog is cancelled.
  std::string path = chosen_;
  const plat::WindowHandle owner = owner_;
  const bool accepted = plat::ui().choose_folder(
      owner_, has_caption_ ? caption_.c_str() : nullptr, title_.c_str(), path,
      [owner](const std::string& typed) { return ConfirmAndCreatePath(typed.c_str(), owner) == 0; });
  if (!accepted) return -1;
  chosen_ = path;
  return 1;
}

bool CPathDialog::ValidateFolderName(const std::string& name) {
  if (name.empty()) return false;
  const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '.'; };
  if (edge(name.front()) || edge(name.back())) return false;
  return name.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

int CPathDialog::CheckOrCreatePath(const char* path, bool check_only) {
  if (!path) return 1;
  const std::string p = path;
  if (p.empty() || p.size() > kFolderPathMax || p[0] != '/') return 1;
  // The root holds no folder name; the loop below would find an empty one and call it invalid.
  if (p.size() == 1) return check_only || folder_there(p) ? 0 : 2;
  std::size_t start = 1;
  // "/a/b" takes two steps: name "a" with the path "/a", then name "b" with "/a/b", so a parent
  // exists before its child is made.
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (!ValidateFolderName(p.substr(start, end - start))) return 1;
    if (!check_only) {
      const std::string upto = plat::cp1251_to_utf8(p.substr(0, end));
      if (!plat::folder_exists(upto) && !plat::make_folders(upto)) return 2;
      if (!plat::folder_exists(upto)) return 2;
    }
    // A separator after the last name leaves an empty name, which is invalid.
    start = end + 1;
  }
  return 0;
}

int CPathDialog::ConfirmAndCreatePath(const char* path, plat::WindowHandle owner) {
  int result = CheckOrCreatePath(path, true);
  // A null path has already given 1 here, so folder_there gets a real string.
  if (result == 0 && !folder_there(path)) {
    if (box(owner, kAskCreate, path, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) return -1;
    result = CheckOrCreatePath(path, false);
  }
  if (result != 0) box(owner, result == 1 ? kInvalidPath : kNotCreated, path ? path : "", plat::MB_ICONWARNING);
  return result;
}

int path_dialog_run(const char* caption, const char* title, char* path) {
  CPathDialog dialog(caption, title, path, nullptr);
  if (dialog.Run() != 1) return -1;
  std::strncpy(path, dialog.GetChosenPath(), PATH_BUFFER_SIZE - 1);
  // strncpy writes no terminator when the text fills the count.
  path[PATH_BUFFER_SIZE - 1] = '\0';
  return 1;
}

int path_dialog_browse(char* folder, char* text) {
  char path[PATH_BUFFER_SIZE];
  std::snprintf(path, sizeof path, "%s", folder ? folder : "");
  if (path_dialog_run(nullptr, nullptr, path) != 1) return -1;
  std::size_t n = std::strlen(path);
  if (n == 0 || path[n - 1] != '/') {
    // A folder that leaves no room for its separator is refused, never cut.
    if (n + 1 >= sizeof path) return -1;
    path[n++] = '/';
    path[n] = '\0';
  }
  // The callers' fields hold 260 and 256 bytes: a longer path is refused too.
  if ((folder && n >= 260) || (text && n >= 256)) return -1;
  // Both buffers are written after every refusal, so on -1 neither has changed; n + 1 takes the
  // terminating zero along.
  if (folder) std::memcpy(folder, path, n + 1);
  if (text) std::memcpy(text, path, n + 1);
  return 1;
}
