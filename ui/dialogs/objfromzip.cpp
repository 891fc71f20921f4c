/*
 * Shows a file library as a tree in a modal dialog and returns the full path of the file chosen.
 * Opening fills the tree and records the node behind each item number, which later lookups rely
 * on. A selection change reads the size and the preview bytes into preview_ and paints them; later
 * paint messages draw from those kept bytes without reading the library again. The library is used
 * with one item open at a time, so an item is closed before vrt_read_whole opens the next.
 */
#include "ui/dialogs/objfromzip.h"

#include <cstring>
#include <new>

#include "core/text/ftype.h"
#include "core/text/pathname.h"
#include "core/text/strtools.h"
#include "platform/ui/messages.h"
#include "render/pictures/pictures.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/metafile.h"

namespace {

constexpr const char* kZipTemplate = "#11500";
constexpr int kZipTree = 701, kZipFrame = 471, kZipSize = 102, kZipBitmap = 11501, kZipWmfKind = 38;

}  // namespace

// On failure out is left empty. A file of length 0 succeeds with an empty out, so the result has
// to be tested, not the size.
bool vrt_read_whole(CFileLibVRT& library, const std::string& path, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!library.OpenItem(path.c_str())) return false;
  const std::int32_t length = library.GetLength();
  bool ok = length >= 0;
  if (ok) {
    // The length comes from the library, so a huge value that cannot be allocated is turned into a
    // failed read and the item still gets closed.
    try {
      out.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  std::size_t done = 0;
  // Read may deliver less than asked, so it is repeated from where it stopped. Getting nothing
  // before the end counts as failure, which also keeps the loop from running forever.
  while (ok && done < out.size()) {
    const std::int32_t got = library.Read(out.data() + done, static_cast<std::int32_t>(out.size() - done));
    if (got <= 0) ok = false;
    else done += static_cast<std::size_t>(got);
  }
  library.CloseItem();
  if (!ok) out.clear();
  return ok;
}

int CObjectFromZipDlg::DoModal() {
  if (!library) return 0;
  const int r = dlg_run_template(kZipTemplate, plat::ui().main_window(), &proc, this, 1);
  return r < 0 ? -1 : r == plat::IDOK ? 1 : 0;
}

// Item 0, which stands for no selection, gives null, as does a number past the last item.
VRT_NODE* CObjectFromZipDlg::NodeOf(int item) const {
  return item >= 1 && static_cast<std::size_t>(item) <= nodes_.size() ? nodes_[static_cast<std::size_t>(item - 1)]
                                                                      : nullptr;
}

int CObjectFromZipDlg::ItemOf(VRT_NODE* node) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i] == node) return static_cast<int>(i + 1);
  return 0;
}

void CObjectFromZipDlg::OnInitDialog() {
  separator_ = library->separator;
  library->LoadImageList(kZipBitmap);
  library->FillTreeCtrl(*d_, kZipTree, 0);
  // Items are numbered from 1 in the order they were added.
  nodes_.clear();
  // Stops at the first item without data, so all items must carry their node pointer. nodes_ has
  // to be complete before SelectName, which translates between nodes and items.
  for (int item = 1;; ++item) {
    auto* node = reinterpret_cast<VRT_NODE*>(d_->tree_data(kZipTree, item));
    if (!node) break;
    nodes_.push_back(node);
  }
  if (!object_name.empty()) SelectName();
}

// Walks down from the first tree item, matching one path part per level among the children. It
// stops at the first part it cannot find and leaves the deepest match selected: for parts A, B, C
// with no C under B, B is selected.
void CObjectFromZipDlg::SelectName() {
  std::vector<std::string> parts;
  CFileLibVRT::SplitPath(object_name.c_str(), separator_, parts);
  int current = d_->tree_visible_item(kZipTree, 0);
  for (const std::string& part : parts) {
    VRT_NODE* node = NodeOf(current);
    if (!node || !library->HasChildren(node)) break;
    d_->tree_expand(kZipTree, current, true);
    VRT_NODE* match = library->GetFirstChild(node);
    while (match && match->data.name != part) match = library->GetNextSibling(match);
    if (!match) break;
    current = ItemOf(match);
    d_->tree_select(kZipTree, current);
  }
  SelectionChanged();
}

void CObjectFromZipDlg::SelectionChanged() {
  const int item = d_->tree_selection(kZipTree);
  if (!item) return;
  // The old size and preview are dropped before the new node is looked at, so a folder or an
  // unreadable file shows neither.
  d_->set_text(kZipSize, "");
  preview_.clear();
  preview_shown_ = 0;
  VRT_NODE* node = NodeOf(item);
  library->GetNodePath(node, shown_path);
  shown_size.clear();
  std::string path;
  if (node && library->IsFile(node)) path = shown_path;
  if (!path.empty()) {
    if (library->OpenItem(path.c_str())) {
      std::string size = std::to_string(library->GetLength());
      text_group_digits(size, ' ');
      d_->set_text(kZipSize, size.c_str());
      shown_size = size;
      // Closed before the preview is read, since that opens an item in the same library object.
      library->CloseItem();
    }
    if (preview_kind == OBJ_PREVIEW_WMF) {
      char companion[1024];
      std::snprintf(companion, sizeof companion, "%s", path.c_str());
      // If the companion's name does not fit or it cannot be read, preview_shown_ stays 0 and the
      // area is painted blank; the file itself can still be chosen.
      if (path_replace_ext(companion, static_cast<int>(sizeof companion), ftype_ext(kZipWmfKind)) &&
          vrt_read_whole(*library, companion, preview_))
        preview_shown_ = OBJ_PREVIEW_WMF;
    } else if (preview_kind == OBJ_PREVIEW_PICTURE && vrt_read_whole(*library, path, preview_)) {
      preview_shown_ = OBJ_PREVIEW_PICTURE;
    }
  }
  PaintPreview();
}

void CObjectFromZipDlg::PaintPreview() {
  plat::WindowHandle frame = plat::ui().dialog_item(d_->handle(), kZipFrame);
  plat::Surface2D* s = frame ? plat::ui().window_surface(frame) : nullptr;
  if (!s) return;
  const plat::UiRect all = d_->rect(kZipFrame);
  // Leaves a one-pixel border of the control unpainted: a control of 100 by 80 gives 1, 1, 99, 79.
  const plat::UiRect r{1, 1, all.right - all.left - 1, all.bottom - all.top - 1};
  bool drawn = false;
  if (preview_shown_ == OBJ_PREVIEW_WMF) {
    CMetaFile picture;
    if (picture.LoadWmfBits(preview_.data(), preview_.size())) {
      s->fill_rect(r, plat::ui().system_color(plat::COLOR_WINDOW));
      picture.Draw(s, r);
      drawn = true;
    }
  } else if (preview_shown_ == OBJ_PREVIEW_PICTURE) {
    s->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
    std::string name;
    library->GetNodePath(NodeOf(d_->tree_selection(kZipTree)), name);
    // The bytes carry no name, so the picture's type is taken from the name of the selected node.
    drawn = picture_draw_mem(preview_.data(), static_cast<std::int32_t>(preview_.size()),
                             ftype_of_name(name.c_str()), s, &r) != 0;
  }
  // No preview, a bad metafile and a picture that fails to draw all end here, which wipes what the
  // previous selection left.
  if (!drawn) s->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  shown_preview = drawn;
}

void CObjectFromZipDlg::OnOK() {
  VRT_NODE* node = NodeOf(d_->tree_selection(kZipTree));
  // A folder leaves the dialog open, with object_name still as it was.
  if (!node || !library->IsFile(node)) return;
  library->GetNodePath(node, object_name);
  d_->end(plat::IDOK);
}

std::intptr_t CObjectFromZipDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                      std::intptr_t lparam, void* context) {
  auto* self = static_cast<CObjectFromZipDlg*>(context);
  // Set on each message, before dispatch, because the handlers reach the dialog through d_.
  self->d_ = &d;
  switch (message) {
    case plat::WM_INITDIALOG: self->OnInitDialog(); return 1;
    case plat::WM_PAINT: self->PaintPreview(); return 0;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || h->id != kZipTree) return 0;
      if (h->code == plat::TVN_SELCHANGED) {
        self->SelectionChanged();
        return 1;
      }
      if (h->code == plat::NM_DBLCLK) {
        VRT_NODE* node = self->NodeOf(d.tree_selection(kZipTree));
        // Tested here as well as in OnOK, since OnOK ignores a folder silently and the beep would
        // be missed.
        if (node && self->library->IsFile(node)) self->OnOK();
        else plat::ui().beep(0);
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND:
      if (plat::lo_word(wparam) == plat::IDOK) {
        self->OnOK();
        return 1;
      }
      if (plat::lo_word(wparam) == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
        return 1;
      }
      return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    default: return 0;
  }
}

// The dialog works on a copy of name, so cancelling or a missing template leaves the caller's
// string alone.
int SelectObjectFromZipLibrary(CFileLibVRT* library, std::string& name, int preview_kind) {
  CObjectFromZipDlg dialog;
  dialog.library = library;
  dialog.object_name = name;
  dialog.preview_kind = preview_kind;
  if (dialog.DoModal() != 1) return 0;
  name = dialog.object_name;
  return 1;
}
