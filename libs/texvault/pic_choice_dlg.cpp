/*
 * Shows a folder tree and a strip of JPEG thumbnails, and adds the chosen picture to the open
 * library. DoModal runs the template, and proc turns its messages into calls on the dialog object.
 * Selecting a folder goes through OnFolder to ShowPage, which lists the files and decodes one page
 * into thumbs_ and the strip; OnChosen then notes an index into thumbs_ for OnOK to use. Paths are
 * held in UTF-8 and converted to code page 1251 for the controls. Tree item n belongs to entry n -
 * 1 of item_paths_ and item_filled_, so both vectors must grow with the tree.
 */
#include "libs/texvault/pic_choice_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "libs/texvault/state.h"
#include "libs/texvault/texts.h"
#include "libs/texvault/tiles.h"
#include "platform/image/image_read.h"
#include "platform/text/codepage.h"
#include "platform/ui/titled_pics.h"

namespace texvault {

namespace {

enum : int {
  ID_NAME = 202,
  ID_SIZE = 203,
  ID_REMOVE = 207,
  ID_FIRST = 208,
  ID_LAST = 209,
  ID_MIRRORED = 223,
  ID_TREE = 226,
  ID_PREVIOUS = 227,
  ID_NEXT = 228,
  ID_RANGE = 230,
  ID_STRIP = 1234,
};

// Leaves a small margin inside the 84 by 100 cells that OnInit gives the strip.
constexpr int kThumbSide = 80;

// A picture shrunk to fit a thumbnail cell (nearest pixels), never enlarged.
plat::StripPicture thumbnail_of(const plat::DecodedImage& picture) {
  const int longer = std::max(picture.width, picture.height);
  // The longer side decides, so the proportions stay: 320 x 160 gives scale 0.25 and a thumbnail
  // of 80 x 40. A picture of 80 or less keeps scale 1.
  const double scale = longer > kThumbSide ? double(kThumbSide) / longer : 1.0;
  plat::StripPicture out;
  // A very narrow picture would be cut to nothing: 1000 x 5 has scale 0.08 and a height of 0.4,
  // which becomes 0 and is raised to 1.
  out.width = std::max(1, int(picture.width * scale));
  out.height = std::max(1, int(picture.height * scale));
  out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Each target pixel is mapped back to its source pixel; the upper limit keeps a rounding
      // error in the division from reading past the last column or row.
      const int sx = std::min(picture.width - 1, int(x / scale)), sy = std::min(picture.height - 1, int(y / scale));
      out.pixels[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] =
          picture.pixels[std::size_t(sy) * std::size_t(picture.width) + std::size_t(sx)];
    }
  return out;
}

bool is_jpg(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  // The comparison ignores case, so ".JPG" passes, but ".jpeg" has five characters and does not.
  return ext.size() == 4 && plat::cp1251_equal_nocase(ext, ".jpg");
}

// Null while no library is open. The pointer is borrowed: module_state() keeps ownership.
CMatLibrary* library() { return module_state().library.get(); }

}  // namespace

// Adds the direct sub-folders only; deeper levels are read when their own item is opened. An item
// out of range or already filled is left alone.
void CPictureChoiceDlg::FillFolder(int item) {
  if (item < 1 || item > int(item_paths_.size()) || item_filled_[std::size_t(item - 1)]) return;
  // Marked before reading, so a folder that cannot be read is not tried again on later visits.
  item_filled_[std::size_t(item - 1)] = true;
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms do not throw: a folder that fails to open or to advance ends the loop,
  // and the names found so far are still used.
  for (std::filesystem::directory_iterator it(item_paths_[std::size_t(item - 1)], ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    // Names starting with a dot are left out, and so is an entry whose type cannot be read.
    if (!name.empty() && name[0] != '.' && it->is_directory(type_ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // This must be a copy: push_back below may reallocate item_paths_ and leave a reference into it
  // dangling.
  const std::string parent = item_paths_[std::size_t(item - 1)];
  for (const std::string& name : names) {
    item_paths_.push_back(parent.ends_with('/') ? parent + name : parent + "/" + name);
    item_filled_.push_back(false);
    // The size after the push is the new item's number, which is also handed to the tree as the
    // item's value.
    d_->tree_add(ID_TREE, item, plat::utf8_to_cp1251(name).c_str(), std::intptr_t(item_paths_.size()));
  }
}

// Walks down from item 1, filling each level before searching it, because a sub-folder has no item
// until its parent has been read. For "/a/b" it fills "/", finds "/a", fills that and finds
// "/a/b".
bool CPictureChoiceDlg::TunnelToPath(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return false;
  int item = 1;  // "/"
  std::string at = "/";
  for (const auto& part : std::filesystem::path(path).relative_path()) {
    if (part.empty()) continue;
    FillFolder(item);
    d_->tree_expand(ID_TREE, item, true);
    const std::string wanted = (at.ends_with('/') ? at : at + "/") + part.string();
    int found = 0;
    // The lowest matching item wins, so a home or current folder already listed at the top level
    // is taken before the same folder deeper in the tree. Zero means not found, as items start at
    // 1.
    for (std::size_t i = 0; i < item_paths_.size() && !found; ++i)
      if (item_paths_[i] == wanted) found = int(i + 1);
    // A folder on the way that FillFolder leaves out, such as one starting with a dot, ends the
    // walk here.
    if (!found) return false;
    item = found, at = wanted;
  }
  d_->tree_select(ID_TREE, item);
  OnFolder(item);
  return true;
}

void CPictureChoiceDlg::OnInit() {
  d_->show(ID_REMOVE, false);
  d_->tree_reset(ID_TREE);
  // The root has to be item 1, since TunnelToPath starts from that number.
  item_paths_ = {"/"};
  item_filled_ = {false};
  d_->tree_add(ID_TREE, 0, "/", 1);
  // Then the home folder and the current folder, each once.
  std::error_code ec;
  const std::string current = std::filesystem::current_path(ec).string();
  const char* home = std::getenv("HOME");
  // An unset HOME or an unreadable current folder becomes an empty string, which the loop skips.
  for (const std::string& root : {std::string(home ? home : ""), ec ? std::string() : current}) {
    if (root.empty() || std::find(item_paths_.begin(), item_paths_.end(), root) != item_paths_.end()) continue;
    item_paths_.push_back(root);
    item_filled_.push_back(false);
    d_->tree_add(ID_TREE, 0, plat::utf8_to_cp1251(root).c_str(), std::intptr_t(item_paths_.size()));
  }
  if (plat::CTitledPicsWnd* strip = d_->pictures(ID_STRIP)) {
    strip->SetDisplayOption(1);
    strip->SetCellSize(84, 100);
  }
  // This comes before the last folder is opened, because ShowPage may turn the buttons on again
  // for it.
  enable_paging(false, false, false, false);
  const std::string last = module_state().last_picture_folder;
  if (!last.empty() && !TunnelToPath(plat::cp1251_to_utf8(last)))
    plat::ui().message_box(d_->handle(), plat::utf8_to_cp1251(last).c_str(), "Folder not found", plat::MB_OK);
}

void CPictureChoiceDlg::enable_paging(bool first, bool previous, bool next, bool last) {
  d_->enable(ID_FIRST, first);
  d_->enable(ID_PREVIOUS, previous);
  d_->enable(ID_NEXT, next);
  d_->enable(ID_LAST, last);
}

void CPictureChoiceDlg::OnFolder(int item) {
  files_.clear();
  // Paging restarts here, before ShowPage uses page_ to find the first file.
  page_ = 0;
  if (item < 1 || item > int(item_paths_.size())) return;
  FillFolder(item);
  d_->tree_expand(ID_TREE, item, true);
  folder_ = item_paths_[std::size_t(item - 1)];
  ShowPage();
  // ShowRange needs the file count, so it follows ShowPage, which fills files_.
  ShowRange();
}

void CPictureChoiceDlg::ShowRange() {
  const int count = int(files_.size());
  char range[64];
  // With 20 files the second page (page_ 1) reads 10 - 18 and the third 19 - 20, where the count
  // replaces the full page's end of 27.
  std::snprintf(range, sizeof range, "(%d - %d) \xE8\xE7 %d", kPageSize * page_ + 1,
                std::min(count, kPageSize * (page_ + 1)), count);
  d_->set_text(ID_RANGE, range);
}

void CPictureChoiceDlg::ShowPage() {
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  plat::CTitledPicsWnd* strip = d_->pictures(ID_STRIP);
  if (strip) strip->RemoveAll();
  thumbs_.clear();
  // The strip is emptied, so an index chosen on the former page would point at another picture or
  // at none.
  chosen_ = -1;
  // The folder is read again for every page shown, so files added or removed meanwhile are
  // noticed.
  files_.clear();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (is_jpg(it->path()) && it->is_regular_file(type_ec)) files_.push_back(it->path().filename().string());
  }
  // The file system's order is no order at all here: by name.
  std::sort(files_.begin(), files_.end());
  const int count = int(files_.size());
  if (count < kPageSize) enable_paging(false, false, false, false);
  else {
    d_->enable(ID_NEXT, true);
    d_->enable(ID_LAST, true);
  }
  for (std::size_t i = std::size_t(kPageSize) * std::size_t(page_); i < files_.size() && thumbs_.size() < kPageSize;
       ++i) {
    const std::string path = folder_ + "/" + files_[i];
    std::error_code size_ec;
    const std::uintmax_t size = std::filesystem::file_size(path, size_ec);
    plat::DecodedImage picture;
    // A file that cannot be measured or decoded gets no thumbnail, and the loop goes on to the
    // next one.
    if (size_ec || !plat::image_decode_file(plat::IMAGE_JPEG, path, 0, size, picture)) continue;
    // The strip gets its picture in the same step, so its index and the index in thumbs_ mean the
    // same file; OnChosen depends on that.
    thumbs_.push_back({files_[i], picture.width, picture.height});
    if (strip) strip->AddPicture(thumbnail_of(picture), plat::utf8_to_cp1251(files_[i]));
  }
  d_->invalidate();
  ui.set_cursor(kept);
}

void CPictureChoiceDlg::OnPaging(int id) {
  const int count = int(files_.size());
  switch (id) {
    case ID_FIRST:
      enable_paging(false, false, true, true);
      page_ = 0;
      ShowPage();
      break;
    case ID_LAST:
      page_ = count / kPageSize;
      ShowPage();
      // Set after ShowPage, which turns Next and Last on again for a folder of nine pictures or
      // more.
      enable_paging(true, true, false, false);
      break;
    case ID_PREVIOUS:
      if (page_ > 0) --page_;
      if (page_ == 0) d_->enable(ID_PREVIOUS, false);
      d_->enable(ID_NEXT, true);
      d_->enable(ID_LAST, true);
      ShowPage();
      break;
    case ID_NEXT:
      ++page_;
      ShowPage();
      if (count % kPageSize + kPageSize * page_ >= count) {
        d_->enable(ID_NEXT, false);
        d_->enable(ID_LAST, false);
      }
      d_->enable(ID_PREVIOUS, true);
      d_->enable(ID_FIRST, true);
      break;
    default: return;
  }
  ShowRange();
}

void CPictureChoiceDlg::OnChosen() {
  const plat::CTitledPicsWnd* strip = d_->pictures(ID_STRIP);
  const int i = strip ? strip->selected() : -1;
  // An empty selection, or a dialog without a strip, leaves the former choice and its texts as
  // they were.
  if (i < 0 || i >= int(thumbs_.size())) return;
  chosen_ = i;
  const Thumb& t = thumbs_[std::size_t(i)];
  d_->set_text(ID_NAME, plat::utf8_to_cp1251(picture_name_of(t.file)).c_str());
  char size[48];
  std::snprintf(size, sizeof size, "%d x %d", t.width, t.height);
  d_->set_text(ID_SIZE, size);
}

void CPictureChoiceDlg::OnOK() {
  if (chosen_ < 0) return;
  const Thumb& t = thumbs_[std::size_t(chosen_)];
  if (!texture_size_ok(t.width, t.height)) {
    show_message(text(TXT_IMAGE_TOO_LARGE), plat::MB_ICONWARNING);
    return;
  }
  CMatLibrary* lib = library();
  if (!lib) return;
  const std::string path = folder_ + "/" + t.file;
  // Remembered before the name is checked or the picture added, so the folder is kept even when
  // this attempt fails.
  module_state().last_picture_folder = plat::utf8_to_cp1251(folder_);
  // Names longer than the picture record's field are cut.
  const std::string name = d_->text(ID_NAME).substr(0, kNameLength);
  if (name.empty()) return;
  bool added = false;
  if (d_->check(ID_MIRRORED) == 1) {
    const auto tile = MakeMirroredTile(path);
    if (!tile) {
      show_message(text(TXT_JPG_UNSUPPORTED), plat::MB_ICONWARNING);
      return;
    }
    added = lib->AddPicture(*tile, name);
    std::error_code ec;
    // The tile file is only needed until AddPicture returns; it is removed whether or not the
    // picture was added, and a failure to remove it is ignored.
    std::filesystem::remove(*tile, ec);
  } else {
    added = lib->AddPicture(path, name);
  }
  // When the library refuses the picture the dialog stays open, and another name or picture can be
  // tried.
  if (added) d_->end(plat::IDOK);
}

std::intptr_t CPictureChoiceDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                      std::intptr_t lparam, void* context) {
  auto* self = static_cast<CPictureChoiceDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // The methods reach the controls through d_, so it is set before OnInit runs.
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      if (wparam == ID_TREE && n && n->hdr.code == plat::TVN_SELCHANGED) self->OnFolder(n->new_item);
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case ID_STRIP:
          if (code == plat::TPN_SELCHANGE) self->OnChosen();
          return 1;
        case ID_FIRST:
        case ID_PREVIOUS:
        case ID_NEXT:
        case ID_LAST: self->OnPaging(id); return 1;
        case plat::IDOK: self->OnOK(); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

int CPictureChoiceDlg::DoModal(plat::WindowHandle owner) {
  if (!library()) return plat::IDCANCEL;
  const int code = run_template(owner, "#216", &proc, this);
  // The template dialog is gone once run_template returns, so the pointer to it is dropped.
  d_ = nullptr;
  return code == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}

int run_picture_choice(plat::WindowHandle owner) {
  CPictureChoiceDlg dialog;
  return dialog.DoModal(owner);
}

namespace {
// The texture page runs the dialog through its slot from the library's load on.
[[maybe_unused]] const bool g_slot_filled = (editor_slots().picture_choice = &run_picture_choice, true);
}  // namespace

}  // namespace texvault
