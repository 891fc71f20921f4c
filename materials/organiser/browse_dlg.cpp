/*
 * Browses folders for scene files with the .j7 extension and lets the user choose or delete one.
 * Tree selections reach proc as WM_NOTIFY and go to OnFolder, which lists the subfolders and
 * rebuilds the file list; strip selections arrive as WM_COMMAND and refresh only the details and
 * the buttons. Two numberings must stay in step: item_paths_ and item_filled_ are indexed by tree
 * item minus one, and records_ by the picture's position in the strip. Working in the dialog
 * overwrites folder and path, so Run puts the given values back unless it ended with IDOK.
 */
#include "materials/organiser/browse_dlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "core/msg/lang_text.h"
#include "core/text/strtools.h"
#include "frame/help.h"
#include "frame/language.h"
#include "furniture/dialogs/collection_run_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "platform/text/codepage.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui.h"
#include "render/preview/preview.h"
#include "scene/file/scene_info.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kTextDeleteQuestion = 13964;
constexpr int kTextHome = 38900;
constexpr int kTextNotDeleted = 38901;
constexpr unsigned kBorder = 0x00800000;  // WS_BORDER
constexpr int kCellWidth = 106, kCellHeight = 120;
constexpr int kPreviewWidth = 104, kPreviewHeight = 88;

// Adds the '/' only where one is needed: "/" and "a" give "/a", "/a" and "b" give "/a/b". An empty
// folder gives the bare name.
std::string joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The extension must be exactly three bytes, dot included, and case is ignored: "room.J7" passes,
// "room.j7x" does not. A file named just ".j7" has no extension for std::filesystem and is left
// out.
bool is_scene_file(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext.size() == 3 && plat::cp1251_equal_nocase(ext, ".j7");
}

// The loaded text is used as the printf format, so it must hold no conversion but a single %s. A
// null or empty text falls back to the bare value, and a result over 1023 bytes is cut.
std::string formatted(int id, const std::string& value) {
  const char* format = txt_load(id);
  char text[1024];
  std::snprintf(text, sizeof text, format && *format ? format : "%s", value.c_str());
  return text;
}

}  // namespace

// Size and date are filled in before the scene's header is read, so a false return can leave the
// record partly written; FillFromFolder drops such a record.
bool CBrowseDlg::ReadTitle(const std::string& path, J7_TITLE& record) {
  const std::string native = plat::cp1251_to_utf8(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The field has 32 bits: a file of 5,000,000,000 bytes is recorded as 4294967295 instead of
  // wrapping to a small number.
  record.size = static_cast<std::uint32_t>(std::min<long long>(st.st_size, 0xFFFFFFFFll));
  std::tm local{};
  const std::time_t changed = st.st_mtime;
  localtime_r(&changed, &local);
  char date[48];
  std::snprintf(date, sizeof date, "%02d.%02d.%d  %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                local.tm_hour, local.tm_min);
  record.date = date;
  // The deleter frees the header block on every return below.
  std::unique_ptr<SCENE_INFO, void (*)(void*)> info(scene_file_read_info(native.c_str()), &vfree_if_set);
  if (!info) return false;
  record.title = scene_info_title(info.get());
  // The cell ground is made first and the preview drawn over it, so a scene without a preview
  // still gets a picture: the plain ground.
  plat::RasterSurface surface = StripCellGround();
  if (info->preview_kind != 0)
    preview_draw(info.get(), &surface, plat::UiRect{0, 0, kPreviewWidth, kPreviewHeight});
  record.preview.width = kPreviewWidth;
  record.preview.height = kPreviewHeight;
  surface.read_pixels(record.preview.pixels);
  return true;
}

plat::CTitledPicsWnd* CBrowseDlg::strip() { return d_ ? d_->pictures(ID_STRIP) : nullptr; }

// Lists the subfolders at most once for each item. The filled flag is set before reading, so a
// folder that cannot be read is not tried again, and folders created later do not appear until
// OnInit resets the tree. Names that start with a dot are left out.
void CBrowseDlg::FillFolder(int item) {
  if (item < 1 || item > int(item_paths_.size()) || item_filled_[std::size_t(item - 1)]) return;
  item_filled_[std::size_t(item - 1)] = true;
  // A copy, not a reference: the push_back below may move the vector's strings.
  const std::string parent = item_paths_[std::size_t(item - 1)];
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (!name.empty() && name[0] != '.' && it->is_directory(type_ec)) names.push_back(name);
  }
  // The file system gives no order worth showing.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The path is stored before its tree item is added, so the new size is the item's number. This
    // holds only while the tree numbers its items from 1 in the order they are added and each
    // tree_add has its own entry in both vectors.
    item_paths_.push_back(joined(parent, name));
    item_filled_.push_back(false);
    d_->tree_add(ID_TREE, item, plat::utf8_to_cp1251(name).c_str(), std::intptr_t(item_paths_.size()));
  }
}

// Walks down one path part at a time, filling each folder so that the next part can be looked up
// among the known paths. With home "/home/u" and the folder "/home/u/a/b" it starts at item 2 and
// looks for "/home/u/a", then "/home/u/a/b". An empty folder means home, if there is an item for
// it, else the root. A part that is missing, or hidden by its leading dot, ends the walk at its
// parent.
void CBrowseDlg::TunnelToPath(const std::string& folder_cp1251) {
  std::filesystem::path wanted = plat::cp1251_to_utf8(folder_cp1251);
  std::error_code ec;
  if (!wanted.empty()) wanted = std::filesystem::absolute(wanted, ec).lexically_normal();
  // Under the home folder the walk starts at its item, else at the root's.
  int item = 1;
  std::filesystem::path at = "/";
  if (item_paths_.size() > 1) {
    const std::filesystem::path home = std::filesystem::path(item_paths_[1]).lexically_normal();
    const std::filesystem::path rest = wanted.lexically_relative(home);
    // A relative path that begins with ".." leads out of home, so such a folder is reached from
    // the root.
    if (wanted.empty() || (!rest.empty() && *rest.begin() != "..")) item = 2, at = home;
  }
  const std::filesystem::path rest = wanted.empty() ? std::filesystem::path() : wanted.lexically_relative(at);
  for (const auto& part : rest) {
    // The relative path is "." when the wanted folder is the starting one; nothing is left to open
    // then.
    if (part.empty() || part == "." || part == "/") continue;
    FillFolder(item);
    const std::string next = joined(item_paths_[std::size_t(item - 1)], part.string());
    const auto found = std::find(item_paths_.begin(), item_paths_.end(), next);
    if (found == item_paths_.end()) break;  // as far as it exists
    d_->tree_expand(ID_TREE, item, true);
    item = int(found - item_paths_.begin()) + 1;
  }
  d_->tree_select(ID_TREE, item);
  // Called directly, so that filling the strip does not depend on a notification from the tree.
  OnFolder(item);
}

void CBrowseDlg::OnInit() {
  d_->tree_reset(ID_TREE);
  // Item 1 is the root and item 2, if present, is home; TunnelToPath counts on both places. The
  // two vectors are reset along with the tree.
  item_paths_ = {"/"};
  item_filled_ = {false};
  d_->tree_add(ID_TREE, 0, "/", 1);
  const char* home = std::getenv("HOME");
  if (home && *home && std::string(home) != "/") {
    item_paths_.push_back(home);
    item_filled_.push_back(false);
    d_->tree_add(ID_TREE, 0, txt_load(kTextHome), 2);
  }
  // The strip takes the place of its static.
  plat::TmplControl control;
  control.id = ID_STRIP;
  control.cls = plat::TmplClass::Pictures;
  control.style = unsigned(plat::WS_TABSTOP) | unsigned(plat::WS_VISIBLE) | kBorder;
  control.rect = d_->rect(ID_PLACE);
  d_->show(ID_PLACE, false);
  d_->add_control(control);
  if (plat::CTitledPicsWnd* pics = strip()) {
    pics->SetDisplayOption(1);
    pics->SetCellSize(kCellWidth, kCellHeight);
  }
  EnableButtons(0);
  // Comes last, because it fills the strip that has just been added.
  TunnelToPath(folder);
}

void CBrowseDlg::OnFolder(int item) {
  for (int id : {ID_TITLE, ID_SIZE, ID_DATE, ID_POSITION}) d_->set_text(id, "");
  if (item < 1 || item > int(item_paths_.size())) return;
  FillFolder(item);
  d_->tree_expand(ID_TREE, item, true);
  // Set before the files are read: ShowInfo, called from FillFromFolder, builds the file's path
  // from this member.
  folder = plat::utf8_to_cp1251(item_paths_[std::size_t(item - 1)]);
  FillFromFolder(folder);
  // FillFromFolder has just put the first file's full path into this field through ShowInfo; the
  // folder alone replaces it here.
  d_->set_text(ID_PATH, folder.c_str());
}

// Collects and sorts the names, reads a record for each, and only then fills the strip. Files that
// ReadTitle refuses enter neither list, which keeps a picture's position equal to its index in
// records_. With no readable scene the details are cleared and the buttons disabled.
bool CBrowseDlg::FillFromFolder(const std::string& folder_cp1251) {
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  plat::CTitledPicsWnd* pics = strip();
  if (pics) pics->RemoveAll();
  records_.clear();
  const std::string native = plat::cp1251_to_utf8(folder_cp1251);
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (is_scene_file(it->path()) && it->is_regular_file(type_ec))
      names.push_back(plat::utf8_to_cp1251(it->path().filename().string()));
  }
  // By name, as the user reads them, whatever order the file system gives.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // The names are already Windows-1251 here. The cast to unsigned char keeps letters above 127
    // from turning into negative codes where char is signed.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return plat::cp1251_to_lower(static_cast<unsigned char>(x)) < plat::cp1251_to_lower(static_cast<unsigned char>(y));
    });
  });
  for (const std::string& name : names) {
    J7_TITLE record;
    record.file_name = name;
    if (ReadTitle(joined(folder_cp1251, name), record)) records_.push_back(std::move(record));
  }
  // The preview is moved out, so from here on the strip holds the pixels and the record only its
  // texts.
  for (J7_TITLE& record : records_)
    if (pics) pics->AddPicture(std::move(record.preview), record.file_name);
  if (pics && !records_.empty()) pics->Select(0);
  ShowInfo(pics && !records_.empty() ? 0 : -1);
  // Must follow Select, as EnableButtons asks the strip for its selection.
  EnableButtons(int(records_.size()));
  d_->invalidate();
  ui.set_cursor(kept);
  return !records_.empty();
}

// An index outside records_, such as the strip's -1 for no selection, clears the four fields but
// leaves ID_PATH as it is. The position counts from 1: index 2 of 10 files reads "3 / 10".
void CBrowseDlg::ShowInfo(int index) {
  if (index < 0 || index >= int(records_.size())) {
    for (int id : {ID_POSITION, ID_SIZE, ID_DATE, ID_TITLE}) d_->set_text(id, "");
    return;
  }
  const J7_TITLE& r = records_[std::size_t(index)];
  d_->set_text(ID_TITLE, r.title.c_str());
  std::string size = std::to_string(r.size);
  if (app_is_mode_25()) text_group_digits(size, ' ');
  d_->set_text(ID_SIZE, size.c_str());
  d_->set_text(ID_DATE, r.date.c_str());
  d_->set_text(ID_PATH, joined(folder, r.file_name).c_str());
  char position[48];
  std::snprintf(position, sizeof position, "%d / %u", index + 1, unsigned(records_.size()));
  d_->set_text(ID_POSITION, position);
}

// A count above zero is not enough: a picture must also be selected, since all three buttons act
// on the selected file.
void CBrowseDlg::EnableButtons(int count) {
  const plat::CTitledPicsWnd* pics = strip();
  const bool on = count != 0 && pics && pics->selected() >= 0;
  for (int id : {ID_OPEN, ID_OPEN_OTHER, ID_DELETE}) d_->enable(id, on);
}

std::string CBrowseDlg::SelectedFolder() {
  const int item = d_->tree_selection(ID_TREE);
  if (item < 1 || item > int(item_paths_.size())) return {};
  return plat::utf8_to_cp1251(item_paths_[std::size_t(item - 1)]);
}

// Both checks come before the first write, so a false return leaves folder and path untouched.
// Delete uses it too, so path may name a deleted file until Run restores it or another file is
// chosen.
bool CBrowseDlg::MakeChosenPath() {
  const plat::CTitledPicsWnd* pics = strip();
  const int chosen = pics ? pics->selected() : -1;
  if (chosen < 0 || chosen >= int(records_.size())) return false;
  const std::string current = SelectedFolder();
  if (current.empty()) return false;
  folder = current;
  path = joined(current, records_[std::size_t(chosen)].file_name);
  return true;
}

void CBrowseDlg::Delete() {
  if (!MakeChosenPath()) return;
  if (ui_message_box(d_->handle(), formatted(kTextDeleteQuestion, path).c_str(), d_->caption().c_str(),
                     plat::MB_YESNO | plat::MB_ICONQUESTION, 1) == plat::IDNO)
    return;
  std::error_code ec;
  if (!std::filesystem::remove(plat::cp1251_to_utf8(path), ec)) {
    // The file is still there: say so and keep its picture.
    ui_message_box(d_->handle(), formatted(kTextNotDeleted, path).c_str(), d_->caption().c_str(),
                   plat::MB_OK | plat::MB_ICONWARNING, 1);
    return;
  }
  plat::CTitledPicsWnd* pics = strip();
  // MakeChosenPath succeeded, so the strip exists and its selection is a valid index of records_.
  // The record and the picture are removed at the same index to keep the two lists in step.
  const int index = pics->selected();
  records_.erase(records_.begin() + index);
  pics->RemoveAt(index, 1);
  // The next file moves into the gap and is selected. Deleting index 4 of 5 gives min(4, 3) = 3,
  // the new last file; deleting the only one gives -1, which clears the details.
  const int shown = std::min(index, int(records_.size()) - 1);
  pics->Select(shown);
  d_->invalidate();
  ShowInfo(shown);
  EnableButtons(int(records_.size()));
}

void CBrowseDlg::OnCommand(int id, unsigned code) {
  switch (id) {
    case ID_STRIP:
      if (code == plat::TPN_SELCHANGE) {
        const plat::CTitledPicsWnd* pics = strip();
        ShowInfo(pics ? pics->selected() : -1);
        EnableButtons(int(records_.size()));
      } else if (code == plat::TPN_DBLCLK) {
        // A double-click takes the same way as the open button, including its check for a chosen
        // file.
        OnCommand(ID_OPEN, plat::BN_CLICKED);
      }
      return;
    case ID_OPEN:
    case ID_OPEN_OTHER:
      if (code == plat::BN_CLICKED && MakeChosenPath()) {
        result = id == ID_OPEN ? kByOpen : kByOther;
        d_->end(plat::IDOK);
      }
      return;
    case ID_DELETE:
      if (code == plat::BN_CLICKED) Delete();
      return;
    case ID_HELP:
      if (code == plat::BN_CLICKED) help_show_topic(kHelpTopic);
      return;
    case plat::IDCANCEL:
      result = kCancelled;
      d_->end(plat::IDCANCEL);
      return;
    default: return;
  }
}

std::intptr_t CBrowseDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                               void* context) {
  auto* self = static_cast<CBrowseDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // Set before anything else, because OnInit and every method it calls reach the controls
      // through d_.
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      if (wparam == ID_TREE && n && n->hdr.code == plat::TVN_SELCHANGED) self->OnFolder(n->new_item);
      return 0;
    }
    case plat::WM_COMMAND:
      self->OnCommand(int(plat::lo_word(wparam)), plat::hi_word(wparam));
      return 1;
    default: return 0;
  }
}

// Only the two open commands end the dialog with IDOK, and they set result first. Any other end
// code, also one from a dialog that could not run, becomes kCancelled. d_ is cleared because the
// dialog it points to is over.
int CBrowseDlg::Run() {
  // The dialog works on its own copies: a cancelled run leaves both as given.
  const std::string given_folder = folder, given_path = path;
  result = kCancelled;
  const int code = plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
  d_ = nullptr;
  if (code != plat::IDOK) {
    result = kCancelled;
    folder = given_folder, path = given_path;
  }
  return result;
}

void browse_dialog_install() {
  // Both pointers are read at once and must not be null. The caller's strings are written only
  // when a file was chosen.
  matorg_seams.browse_dialog = [](std::string* folder, std::string* path) {
    CBrowseDlg dialog;
    dialog.folder = *folder;
    dialog.path = *path;
    const int result = dialog.Run();
    if (result != CBrowseDlg::kCancelled) *folder = dialog.folder, *path = dialog.path;
    return result;
  };
}
