/*
 * Renders every drawable item of a compound library into memory, shows them as a strip in a modal
 * dialog and hands back the path of the one picked. pic_choose_from_library opens the library,
 * piclib_collect walks its tree and piclib_item_picture draws each item; the library is closed
 * before PicLibraryChooser runs, so the dialog works from the collected items alone. A strip
 * position is also the index into items_, which is what ties a selection to its path.
 */
#include "ui/dialogs/pic_library_choice.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/filelib/compound.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/raster.h"
#include "platform/ui/titled_pics.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kPicLibTemplate = "PIC_LIBRARY";
constexpr int kPicLibPlace = 472, kPicLibName = 475, kPicLibStrip = 777;
constexpr int kPicLibCellW = 106, kPicLibCellH = 120, kPicLibPicW = 104, kPicLibPicH = 88;
constexpr int kPicLibKind = 3;
constexpr int kPicLibTexts = 5409, kPicLibOpenFailed = 13;  // "Не удалось открыть "%s""
constexpr unsigned kPicLibBorder = 0x00800000;            // WS_BORDER
constexpr char kPicLibSeparator = '|';

struct PicLibItem {
  std::string path;
  plat::StripPicture picture;
};

// The item drawn into a cell-sized picture; false when it is no picture.
bool piclib_item_picture(CCompoundLibVrt& lib, const std::string& path, plat::StripPicture& out) {
  // A type without a draw routine is turned away before the item is opened, so only candidates are
  // read.
  const FILETYPE_REC* type = filetype_of_path(path.c_str());
  if (!type || !type->draw || !lib.OpenItem(path.c_str())) return false;
  // A size of zero or less leaves the buffer empty and skips Read; a short read also counts as
  // failure. The item is closed before either outcome is acted on, so no return leaves it open.
  const std::int32_t size = lib.GetLength();
  std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
  const bool read = size > 0 && lib.Read(bytes.data(), size) == size;
  lib.CloseItem();
  if (!read) return false;
  plat::RasterSurface s(kPicLibPicW, kPicLibPicH);
  const plat::UiRect rect{0, 0, kPicLibPicW, kPicLibPicH};
  // `out` is filled only after drawing succeeded.
  if (!picture_draw_mem(bytes.data(), size, ftype_of_name(path.c_str()), &s, &rect)) return false;
  out.width = kPicLibPicW, out.height = kPicLibPicH;
  s.read_pixels(out.pixels);
  return true;
}

// Every picture below the node, folders walked in their order.
void piclib_collect(CCompoundLibVrt& lib, VRT_NODE* folder, std::vector<PicLibItem>& items) {
  // Depth first: a folder's pictures take the folder's own place in the order. A root holding a,
  // folder F with b, then c gives a, b, c.
  for (VRT_NODE* c = lib.GetFirstChild(folder); c; c = lib.GetNextSibling(c)) {
    if (!lib.IsFile(c)) {
      piclib_collect(lib, c, items);
      continue;
    }
    PicLibItem item;
    lib.GetNodePath(c, item.path);
    // Items that don't draw are left out here, so no strip position is ever spent on them.
    if (piclib_item_picture(lib, item.path, item.picture)) items.push_back(std::move(item));
  }
}

// Owns the items but keeps only a reference to the name, so the caller's string must outlive Run.
class PicLibraryChooser {
 public:
  PicLibraryChooser(const char* title, std::vector<PicLibItem> items, std::string& name)
      : title_(title ? title : ""), items_(std::move(items)), name_(name) {}

  int Run() { return dlg_run_template(kPicLibTemplate, nullptr, &proc, this, 1) == plat::IDOK ? 1 : 0; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
    auto* self = static_cast<PicLibraryChooser*>(context);
    // Refreshed before any handler runs, as all of them reach the dialog through d_.
    self->d_ = &d;
    switch (message) {
      case plat::WM_INITDIALOG: self->init(); return 1;
      case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
      case plat::WM_COMMAND: {
        const int id = static_cast<int>(plat::lo_word(wparam));
        const unsigned code = plat::hi_word(wparam);
        if (id == kPicLibStrip) {
          if (code == plat::TPN_SELCHANGE) self->picked();
          // Posted, not called, so the dialog ends after the strip's notification has returned; it
          // then passes through the same check in ok.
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

  void init() {
    if (!title_.empty()) d_->set_caption(title_.c_str());
    plat::TmplControl strip;
    strip.id = kPicLibStrip;
    strip.cls = plat::TmplClass::Pictures;
    strip.style = unsigned(plat::WS_VISIBLE) | unsigned(plat::WS_TABSTOP) | kPicLibBorder;
    strip.rect = d_->rect(kPicLibPlace);
    d_->add_control(strip);
    plat::CTitledPicsWnd* pics = d_->pictures(kPicLibStrip);
    int chosen = -1;
    if (pics) {
      pics->SetDisplayOption(1);
      pics->SetCellSize(kPicLibCellW, kPicLibCellH);
      for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& path = items_[i].path;
        // The title is the part after the last separator: "a|b|c.bmp" shows as "c.bmp", and a path
        // without one is shown whole.
        const std::size_t bar = path.rfind(kPicLibSeparator);
        pics->AddPicture(items_[i].picture, bar == std::string::npos ? path : path.substr(bar + 1));
        // The first match wins, and letter case is ignored under Windows-1251.
        if (chosen < 0 && plat::cp1251_equal_nocase(path, name_)) chosen = static_cast<int>(i);
      }
      if (chosen >= 0) pics->Select(chosen);
    }
    // Called directly so that the path text and the OK button are right from the start, also when
    // nothing was selected.
    picked();
  }

  int selected() const {
    const plat::CTitledPicsWnd* pics = d_->pictures(kPicLibStrip);
    const int i = pics ? pics->selected() : -1;
    return i >= 0 && i < static_cast<int>(items_.size()) ? i : -1;
  }

  void picked() {
    const int i = selected();
    d_->set_text(kPicLibName, i >= 0 ? items_[static_cast<std::size_t>(i)].path.c_str() : "");
    d_->enable(plat::IDOK, i >= 0);
  }

  void ok() {
    const int i = selected();
    // Without a valid selection OK does nothing and the dialog stays open.
    if (i < 0) return;
    name_ = items_[static_cast<std::size_t>(i)].path;
    d_->end(plat::IDOK);
  }

  plat::TmplDialog* d_ = nullptr;
  std::string title_;
  std::vector<PicLibItem> items_;
  std::string& name_;
};

}  // namespace

int pic_choose_from_library(const char* title, const char* library, std::string& name, int kind) {
  if (kind != kPicLibKind || !library || !*library) return 0;
  std::vector<PicLibItem> items;
  {
    // The block ends the library object's life before the dialog starts.
    CCompoundLibVrt lib;
    if (!lib.Open(library, "", "*.*", kPicLibSeparator)) {
      const char* format = txt_res_field(kPicLibTexts, kPicLibOpenFailed);
      char text[1024];
      std::snprintf(text, sizeof text, format ? format : "%s", library);
      ui_message_box(plat::ui().main_window(), text, title ? title : "", plat::MB_OK | plat::MB_ICONWARNING, 1);
      return 0;
    }
    piclib_collect(lib, lib.GetLibraryRoot(), items);
    lib.Close();
  }
  // The dialog writes to a copy, which keeps `name` unchanged on Cancel.
  std::string chosen = name;
  if (!PicLibraryChooser(title, std::move(items), chosen).Run()) return 0;
  name = chosen;
  return 1;
}
