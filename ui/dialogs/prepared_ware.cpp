/*
 * Lets the user pick a scene file by its preview, from a folder or from a folder inside a ZIP
 * library, and returns its path in the caller's buffer. init gets the folder list through
 * dlg_entry_seams, and refill rebuilds the strip for the current one: prepared_ware_split tells
 * folder from library, list_folder or list_library fills wares_, and ware_from_info adds title and
 * picture from the scene header. Strip positions index wares_, so the two must be filled together
 * and in the same order. ok joins the picked name to at_, and GiveBack copies the path out after
 * Run.
 */
#include "ui/dialogs/prepared_ware.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/filelib/ziplib.h"
#include "core/text/ftype.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/raster.h"
#include "platform/ui/titled_pics.h"
#include "render/preview/preview.h"
#include "scene/file/scene_info.h"
#include "squeza/workzipentryinfo.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kWareTemplate = "#10030";
constexpr int kWareFolders = 231, kWareTitle = 475, kWarePath = 474, kWareTree = 701, kWarePlace = 472,
              kWareStrip = 777;
constexpr int kWareCellW = 106, kWareCellH = 120, kWarePicW = 104, kWarePicH = 88, kWareSceneKind = 1,
              kWareZipKind = 45;
constexpr unsigned kWareBorder = 0x00800000;  // WS_BORDER
constexpr std::uint32_t kWarePlain = 0x00FFFFFF, kWareEdge = 0x00A0A0A0;

struct WareRecord {
  J7_TITLE ware;
  plat::StripPicture picture;
};

// The picture of a scene without a preview: a plain cell with a frame and a
// smaller one inside, as the stand-in resource 8503 of the language library
// would show.
plat::StripPicture ware_stand_in() {
  plat::RasterSurface s(kWarePicW, kWarePicH, kWarePlain);
  for (int inset : {0, 20}) {
    // With the 104 by 88 picture, inset 0 frames the whole cell and inset 20 gives the box from
    // 20,20 to 84,68, which is 64 by 48. Right and bottom are exclusive, hence the -1 on those two
    // edges.
    const plat::UiRect r{inset, inset, kWarePicW - inset, kWarePicH - inset};
    s.fill_rect({r.left, r.top, r.right, r.top + 1}, kWareEdge);
    s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, kWareEdge);
    s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, kWareEdge);
    s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, kWareEdge);
  }
  plat::StripPicture out;
  out.width = kWarePicW, out.height = kWarePicH;
  s.read_pixels(out.pixels);
  return out;
}

// Title and picture from the scene header; false when it cannot be read.
bool ware_from_info(SCENE_INFO* info, WareRecord& out) {
  if (!info) return false;
  const char* title = scene_info_title(info);
  out.ware.title = title && *title ? title : "?";
  if (info->preview_kind) {
    plat::RasterSurface s(kWarePicW, kWarePicH, kWarePlain);
    preview_draw(info, &s, {0, 0, kWarePicW, kWarePicH});
    out.picture.width = kWarePicW, out.picture.height = kWarePicH;
    s.read_pixels(out.picture.pixels);
  } else {
    out.picture = ware_stand_in();
  }
  vfree_if_set(info);
  return true;
}

// `path` is what gets opened, `name` is only stored for display and for the result. When the
// header can't be read, `out` already holds name, size and date, so callers must drop it on false.
bool ware_read_file(const std::string& path, const std::string& name, WareRecord& out) {
  struct stat st {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // fstat needs the open descriptor, so its result is kept and tested only after the file is
  // closed; a failed stat then leaks nothing.
  const bool stated = fstat(fileno(f), &st) == 0;
  std::fclose(f);
  if (!stated) return false;
  out.ware.file_name = name;
  out.ware.size = out.ware.read = static_cast<std::int64_t>(st.st_size);
  out.ware.date = prepared_ware_date(st.st_mtime);
  return ware_from_info(scene_file_read_info(path.c_str()), out);
}

std::string ware_lower(std::string text) {
  // Through unsigned char because std::tolower is undefined for negative values, which bytes above
  // 127 can be where char is signed.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The entry table's object for this picker. TakeValues must come before Run and GiveBack after it;
// Destroy deletes the object, so it has to be made with new.
class CPreparedWareAddDlg final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override { out_ = count > 0 ? static_cast<char*>(values[0]) : nullptr; }
  int Run() override { return dlg_run_template(kWareTemplate, nullptr, &proc, this, 1); }
  void GiveBack(void* const*, int) override {
    if (!out_) return;
    // strncpy adds no terminator when the text fills the count, so the last byte is set by hand;
    // the caller's buffer must hold 256 bytes. After Cancel result_ is still empty and the buffer
    // becomes an empty string.
    std::strncpy(out_, result_.c_str(), 255);
    out_[255] = '\0';
  }
  void Destroy() override { delete this; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context) {
    auto* self = static_cast<CPreparedWareAddDlg*>(context);
    self->d_ = &d;
    (void)lparam;
    switch (message) {
      case plat::WM_INITDIALOG: self->init(); return 1;
      // Pictures and library go with the window, but result_ stays, since GiveBack reads it later.
      case plat::WM_DESTROY:
        self->wares_.clear();
        if (self->library_) self->library_->Close();
        self->library_.reset();
        return 0;
      case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
      case plat::WM_COMMAND: {
        const int id = static_cast<int>(plat::lo_word(wparam));
        const unsigned code = plat::hi_word(wparam);
        if (id == kWareFolders && code == plat::CBN_SELCHANGE) {
          self->current_ = d.list_selection(kWareFolders);
          // The choice is passed to the owner of the list as well, when it has set the hook.
          if (dlg_entry_seams.prepared_ware_set_current) dlg_entry_seams.prepared_ware_set_current(self->current_);
          self->list_.current = self->current_;
          self->refill();
          return 1;
        }
        if (id == kWareStrip) {
          if (code == plat::TPN_SELCHANGE) self->picked();
          if (code == plat::TPN_DBLCLK) d.post(plat::WM_COMMAND, plat::IDOK, 0);
          return 1;
        }
        if (id == plat::IDOK) {
          self->ok();
          return 1;
        }
        if (id == plat::IDCANCEL) {
          d.end(plat::IDCANCEL);
          return 1;
        }
        return 0;
      }
      default: return 0;
    }
  }

  std::string current_path() const {
    // An index outside the list, such as -1 for no choice, gives an empty path.
    return current_ >= 0 && current_ < static_cast<int>(list_.paths.size()) ? list_.paths[static_cast<std::size_t>(current_)] : "";
  }

  void init() {
    // Made before the refill below, because list_library uses it without a null test.
    library_ = std::make_unique<CZipFileLibVrt>();
    if (dlg_entry_seams.prepared_ware_list) dlg_entry_seams.prepared_ware_list(&list_);
    current_ = list_.current;
    d_->list_reset(kWareFolders);
    for (const std::string& name : list_.names) d_->list_add(kWareFolders, name.c_str());
    if (current_ >= 0) d_->list_select(kWareFolders, current_);
    d_->set_text(kWarePath, current_path().c_str());
    plat::TmplControl strip;
    strip.id = kWareStrip;
    strip.cls = plat::TmplClass::Pictures;
    strip.style = unsigned(plat::WS_VISIBLE) | unsigned(plat::WS_TABSTOP) | kWareBorder;
    // The template's static 472 only supplies the rectangle; the strip itself is added at run
    // time.
    strip.rect = d_->rect(kWarePlace);
    d_->add_control(strip);
    if (plat::CTitledPicsWnd* pics = d_->pictures(kWareStrip)) {
      pics->SetDisplayOption(1);
      pics->SetCellSize(kWareCellW, kWareCellH);
    }
    d_->show(kWareTree, false);
    // Comes last, as it fills the strip created above.
    refill();
  }

  void refill() {
    if (current_ < 0) return;
    const std::string path = current_path();
    d_->set_text(kWarePath, path.c_str());
    d_->set_text(kWareTitle, "");
    plat::UiBackend& ui = plat::ui();
    // The previous cursor is kept and put back at the end. list_library may return early, but it
    // returns to here, so the wait cursor doesn't stay.
    const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
    plat::CTitledPicsWnd* pics = d_->pictures(kWareStrip);
    if (pics && pics->count() > 0) {
      // The strip is emptied before the records, so it never shows pictures whose records are
      // gone.
      pics->RemoveAll();
      d_->invalidate();
    }
    wares_.clear();
    d_->enable(plat::IDOK, false);
    at_ = prepared_ware_split(path);
    if (at_.is_library) list_library();
    else list_folder();
    if (pics) {
      // One picture per record, in the order of wares_: picked and ok rely on this to use the
      // strip's selection as an index.
      for (WareRecord& w : wares_) pics->AddPicture(w.picture, w.ware.file_name);
    }
    d_->invalidate();
    ui.set_cursor(kept);
    d_->enable(plat::IDOK, pics && pics->selected() >= 0);
  }

  // The scene files of the folder, in the order of their names.
  void list_folder() {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code forms don't throw: a folder that can't be read gives an empty list, and an
    // error on the way ends the walk with the names found so far.
    for (std::filesystem::directory_iterator it(at_.folder, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      // The file test after the type test keeps out a subfolder that merely has a scene file's
      // extension.
      if (ftype_of_name(name.c_str()) == kWareSceneKind && it->is_regular_file(error)) names.push_back(name);
    }
    // Directory order is unspecified, so it is set here. The comparison is by bytes: "B.j7" comes
    // before "a.j7".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      WareRecord w;
      // at_.folder ends in a separator, which prepared_ware_split sees to, so the name can simply
      // be appended. Files that fail to read are left out.
      if (ware_read_file(at_.folder + name, name, w)) wares_.push_back(std::move(w));
    }
  }

  // The library's folder the inner path names (component by component; a
  // first one missing: the top; a later one: the deepest found), its items.
  void list_library() {
    // The same library object serves every refill, so the one opened last is closed first. If
    // opening fails, wares_ stays empty.
    library_->Close();
    if (!library_->Open(at_.library_file.c_str(), "", ftype_ext_list(mask_, ',', kWareSceneKind, -1).c_str(), '|'))
      return;
    VRT_NODE* folder = library_->GetLibraryRoot();
    std::vector<std::string> parts;
    CFileLibVRT::SplitPath(at_.inner.c_str(), library_->separator, parts);
    for (const std::string& part : parts) {
      VRT_NODE* match = nullptr;
      // Names must match exactly, case included. The scan goes on after a hit, so of two folders
      // with the same name the later one is taken.
      for (VRT_NODE* c = library_->GetFirstChild(folder); c; c = library_->GetNextSibling(c))
        if (!library_->IsFile(c) && c->data.name == part) match = c;
      if (!match) break;
      folder = match;
    }
    for (VRT_NODE* c = library_->GetFirstChild(folder); c; c = library_->GetNextSibling(c)) {
      // Only this one level is listed; folders below it are not entered.
      if (!library_->IsFile(c)) continue;
      std::string item;
      library_->GetNodePath(c, item);
      std::int32_t size = 0;
      WorkZipEntryInfo info{};
      // The block belongs to this loop and must be given to VFree on every path once it is not
      // null.
      void* block = library_->ReadWhole(item.c_str(), &size, &info);
      if (!block) continue;
      WareRecord w;
      w.ware.file_name = c->data.name;
      w.ware.size = info.uncompressed_size;
      w.ware.read = size;
      w.ware.date = zip_date(info.mod_date, info.mod_time);
      // The outcome is kept in `made` so the block is freed both for a good scene and for a bad
      // one.
      const bool made = ware_from_info(scene_file_read_info_mem(block, size), w);
      VFree(block);
      if (made) wares_.push_back(std::move(w));
    }
  }

  // Unpacks the MS-DOS date and time words of a ZIP entry: years count from 1980 and seconds are
  // stored in steps of two. A time of 29637 gives 14:30:10, as 29637 >> 11 is 14, the next six
  // bits are 30 and the low five are 5, doubled to 10.
  static std::string zip_date(std::uint16_t date, std::uint16_t time) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%d  %02d:%02d:%02d", date & 31, (date >> 5) & 15, 1980 + (date >> 9),
                  time >> 11, (time >> 5) & 63, (time & 31) * 2);
    return text;
  }

  void picked() {
    const plat::CTitledPicsWnd* pics = d_->pictures(kWareStrip);
    const int i = pics ? pics->selected() : -1;
    // Checked against wares_ as well as -1; with no valid ware the title is cleared and OK goes
    // off.
    const bool valid = i >= 0 && i < static_cast<int>(wares_.size());
    d_->set_text(kWareTitle, valid ? wares_[static_cast<std::size_t>(i)].ware.title.c_str() : "");
    d_->enable(plat::IDOK, valid);
  }

  void ok() {
    const plat::CTitledPicsWnd* pics = d_->pictures(kWareStrip);
    const int i = pics ? pics->selected() : -1;
    // Repeats picked's check because a double click posts OK without looking at the button's
    // state.
    if (i < 0 || i >= static_cast<int>(wares_.size())) return;
    result_ = prepared_ware_result(at_, wares_[static_cast<std::size_t>(i)].ware.file_name);
    d_->end(plat::IDOK);
  }

  plat::TmplDialog* d_ = nullptr;
  char* out_ = nullptr;
  std::string result_, mask_;
  PREPARED_WARE_LIST list_;
  int current_ = -1;
  // The split path that wares_ was listed from; ok needs the two to belong together.
  WARE_PATH at_;
  std::vector<WareRecord> wares_;
  std::unique_ptr<CZipFileLibVrt> library_;
};

}  // namespace

WARE_PATH prepared_ware_split(const std::string& path) {
  WARE_PATH at;
  // Searched for anywhere in the path, not just at its end, since an inner path may follow the
  // library's name.
  at.is_library = ware_lower(path).find(ftype_ext(kWareZipKind)) != std::string::npos;
  if (!at.is_library) {
    at.folder = path;
    if (at.folder.empty() || (at.folder.back() != '/' && at.folder.back() != '\\')) at.folder += '/';
    return at;
  }
  const std::size_t bar = path.find('|');
  // Without a bar substr takes the whole path and the inner part is empty. "D:/w/set.zip|doors"
  // splits into "D:/w/set.zip" and "doors".
  at.library_file = path.substr(0, bar);
  at.inner = bar == std::string::npos ? "" : path.substr(bar + 1);
  return at;
}

std::string prepared_ware_result(const WARE_PATH& at, const std::string& file_name) {
  if (!at.is_library) return at.folder + file_name;
  // The inner folder is kept, so that the path names the ware itself.
  std::string inner = at.inner;
  // Adds the bar only where it is missing: inner "a|b" with x.j7 gives "set.zip|a|b|x.j7", and an
  // empty inner part gives "set.zip|x.j7".
  if (!inner.empty() && inner.back() != '|') inner += '|';
  return at.library_file + "|" + inner + file_name;
}

std::string prepared_ware_date(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  char text[48];
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
  std::snprintf(text, sizeof text, "%02d.%02d.%d  %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                t.tm_min, t.tm_sec);
  return text;
}

int prepared_ware_read_file(const std::string& path, J7_TITLE* out) {
  WareRecord w;
  const std::size_t slash = path.find_last_of("/\\");
  // Runs the same reader as the strip, so the picture is drawn too and then dropped. `out` may be
  // null when only the answer matters.
  if (!ware_read_file(path, slash == std::string::npos ? path : path.substr(slash + 1), w)) return 0;
  if (out) *out = w.ware;
  return 1;
}

void prepared_ware_install() {
  dlg_entry_seams.CPreparedWareAddDlg = [](int) -> DlgEntryObject* { return new CPreparedWareAddDlg; };
}
