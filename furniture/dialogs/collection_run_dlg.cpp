/*
 * Runs the modal dialogs in which the user picks a cutting or an incut from a collection. The
 * dialog procedure stores the dialog in d_ and OnInit builds the strip and the folder tree; after
 * that a tree selection refills the strip, and a strip selection fills the info line and enables
 * OK. The strip and Items share one index, which is how a picked picture leads back to its record.
 * The template holds this common flow, and the derived classes at the end supply loading, texts
 * and the result.
 */
#include "furniture/dialogs/collection_run_dlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/alloc/alloc.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "frame/panels/resources.h"
#include "platform/ui/messages.h"
#include "platform/ui/raster.h"
#include "platform/ui/titled_pics.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/library_tree_pics.h"

namespace {

enum : int {
  RUN_ID_STRIP_PLACE = 471,
  RUN_ID_INFO = 101,
  RUN_ID_PROGRESS = 361,
  RUN_ID_TREE = 701,
};

constexpr unsigned kRunBorder = 0x00800000;  // WS_BORDER
constexpr int kRunCellWidth = 106, kRunCellHeight = 120;
constexpr int kRunPictureWidth = 104, kRunPictureHeight = 88;
constexpr int kRunInfoText = 29355, kIncutInfoText = 29365, kIncutKindNames = 29367;
constexpr std::size_t kRunNameOnEdge = 63;

std::string run_text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// The format takes two string arguments, a then b. A result over 1023 bytes is cut there, since
// snprintf keeps the buffer's last byte for the terminator.
std::string run_format2(const std::string& format, const std::string& a, const std::string& b) {
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), a.c_str(), b.c_str());
  return text;
}

}  // namespace

plat::RasterSurface StripCellGround() {
  plat::RasterSurface surface(kRunPictureWidth, kRunPictureHeight, 0x00FFFFFF);
  const void* data = nullptr;
  int length = 0;
  PICTURE ground;
  if (res_find(res_language_module(), "8503", LANG_RES_BITMAP, &data, &length) &&
      picture_from_png(data, std::size_t(length), &ground))
    surface.draw_image(ground.pixels.data(), ground.width, ground.height,
                       plat::UiRect{0, 0, kRunPictureWidth, kRunPictureHeight}, -1);
  return surface;
}

plat::StripPicture CollectionCellPicture(const std::string& name) {
  plat::RasterSurface surface = StripCellGround();
  CCollectionRecords::DrawPicture(name, &surface, plat::UiRect{0, 0, kRunPictureWidth, kRunPictureHeight});
  plat::StripPicture out;
  out.width = kRunPictureWidth;
  out.height = kRunPictureHeight;
  surface.read_pixels(out.pixels);
  return out;
}

// Keeps the key pointer itself and not a copy, so the text must live until WM_DESTROY; place_key
// hands in literals. The anchors are taken first because the restore is given their width and
// height.
void CCollectionPlace::Start(plat::TmplDialog& d, const char* key, const std::vector<DLG_ANCHOR>& anchors) {
  key_ = key;
  anchors_.take(d, anchors);
  dlg_placement_restore(d, key, anchors_.width(), anchors_.height());
}

// Does nothing while key_ is null, that is before Start and after WM_DESTROY. WM_DESTROY saves the
// place but returns false, so the dialog's own procedure still sees it.
bool CCollectionPlace::Message(plat::TmplDialog& d, unsigned message, std::intptr_t lparam) {
  if (!key_) return false;
  switch (message) {
    case plat::WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      if (!mm || anchors_.width() <= 0) return false;
      mm->min_width = anchors_.width(), mm->min_height = anchors_.height();
      return true;
    }
    case plat::WM_SIZE:
      if (anchors_.width() <= 0) return false;
      anchors_.apply(d, int(plat::lo_word(std::uintptr_t(lparam))), int(plat::hi_word(std::uintptr_t(lparam))));
      return true;
    case plat::WM_DESTROY:
      dlg_placement_save(d, key_);
      key_ = nullptr;
      return false;
    default: return false;
  }
}

// --- Tree items ---

void CTreeItems::Reset(plat::TmplDialog& d, int tree_id) {
  d.tree_reset(tree_id);
  parents_.clear();
  pictures_ = library_tree_load_pictures(d, tree_id);
}

// Item numbers count from 1 and 0 stands for no parent, so item 3 added under item 1 is kept as
// parents_[2] = 1. A result of 0 or less is returned without being recorded.
int CTreeItems::Add(plat::TmplDialog& d, int tree_id, int parent, const char* text, std::intptr_t data, int picture) {
  const int item = d.tree_add(tree_id, parent, text, data);
  if (item > 0) {
    if (parents_.size() < std::size_t(item)) parents_.resize(std::size_t(item), 0);
    parents_[std::size_t(item - 1)] = parent;
    if (pictures_) library_tree_set_picture(d, tree_id, item, picture);
  }
  return item;
}

// Scans the whole list, so children come back in item-number order: with parents {0, 1, 1, 2},
// Children(1) gives 2 and 3.
std::vector<int> CTreeItems::Children(int item) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < parents_.size(); ++i)
    if (parents_[i] == item) out.push_back(int(i + 1));
  return out;
}

int CTreeItems::Parent(int item) const {
  return item >= 1 && std::size_t(item) <= parents_.size() ? parents_[std::size_t(item - 1)] : 0;
}

int ExpandTreeBranch(plat::TmplDialog& dialog, int tree_id, const CTreeItems& items, int item, int action) {
  dialog.tree_expand(tree_id, item, action == 2);
  for (int child : items.Children(item)) ExpandTreeBranch(dialog, tree_id, items, child, action);
  return 1;
}

// --- The apply dialogs ---

template <class Item>
int CCollectionRunDlg<Item>::DoModal() {
  // The object travels as the context that proc casts back. d_ points to a live dialog only from
  // WM_INITDIALOG until this call returns, hence the reset.
  const int code = dlg_run_template(templ_, plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

template <class Item>
void CCollectionRunDlg<Item>::OnInit() {
  // The strip takes the place of its static.
  plat::TmplControl strip;
  strip.id = strip_id_;
  strip.cls = plat::TmplClass::Pictures;
  strip.style = (strip_tab_stop_ ? unsigned(plat::WS_TABSTOP) : 0u) | unsigned(plat::WS_VISIBLE) | kRunBorder;
  strip.rect = d_->rect(RUN_ID_STRIP_PLACE);
  if (strip_tab_stop_) d_->show(RUN_ID_STRIP_PLACE, false);
  d_->add_control(strip);
  if (plat::CTitledPicsWnd* pics = d_->pictures(strip_id_)) {
    pics->SetDisplayOption(1);
    pics->SetCellSize(kRunCellWidth, kRunCellHeight);
  }
  d_->show(RUN_ID_PROGRESS, false);
  // The tree grows downwards, the strip both ways; the line, the bar and the buttons follow the bottom.
  place_.Start(*d_, place_key(),
               {{RUN_ID_TREE, 0, 0, 0, 100},
                {strip_id_, 0, 0, 100, 100},
                {RUN_ID_STRIP_PLACE, 0, 0, 100, 100},
                {RUN_ID_INFO, 0, 100, 100, 100},
                {RUN_ID_PROGRESS, 0, 100, 0, 100},
                {80, 100, 100, 100, 100},
                {plat::IDOK, 100, 100, 100, 100},
                {plat::IDCANCEL, 100, 100, 100, 100}});
  d_->set_hook(RUN_ID_TREE, &tree_hook, this);
  BuildTree();
  // FillStrip does nothing until ready_ is set, so selection changes reported while BuildTree
  // works load no folder. The explicit call then fills the strip once for the folder finally
  // selected, and OK stays off until a picture is picked.
  ready_ = true;
  FillStrip();
  d_->enable(plat::IDOK, false);
}

// The folders from the collection node down, then the remembered folder selected.
template <class Item>
void CCollectionRunDlg<Item>::BuildTree() {
  tree_.Reset(*d_, RUN_ID_TREE);
  if (!Library || !Library->GetLibraryRoot()) return;
  VRT_NODE* top = Library->GetLibraryRoot();
  const int top_item =
      tree_.Add(*d_, RUN_ID_TREE, 0, Library->title.c_str(), reinterpret_cast<std::intptr_t>(top), LIBRARY_TREE_FOLDER);
  struct Walk {
    // Depth first, with files left out. Each tree item carries its VRT_NODE pointer, which
    // FillStrip and OnAccept cast back, so the nodes must stay in place while the dialog runs.
    static void folders(CCollectionRunDlg& self, VRT_NODE* node, int item) {
      for (VRT_NODE* c = self.Library->GetFirstChild(node); c; c = self.Library->GetNextSibling(c)) {
        if (self.Library->IsFile(c)) continue;
        const int child = self.tree_.Add(*self.d_, RUN_ID_TREE, item, c->data.name.c_str(),
                                         reinterpret_cast<std::intptr_t>(c), LIBRARY_TREE_FOLDER);
        folders(self, c, child);
      }
    }
  };
  Walk::folders(*this, top, top_item);
  std::vector<std::string> parts;
  CFileLibVRT::SplitPath(FolderPath.c_str(), Library->separator, parts);
  int at = top_item;
  // The collection node is shown open, so that its folders can be reached.
  d_->tree_expand(RUN_ID_TREE, top_item, true);
  // Follows the remembered path one level at a time and stops at the first name that is not found,
  // leaving the deepest folder reached selected. For the path A, B, C where B has no folder C,
  // that is B; an empty path selects the collection node.
  for (const std::string& part : parts) {
    d_->tree_expand(RUN_ID_TREE, at, true);
    int found = 0;
    for (int child : tree_.Children(at))
      if (d_->tree_text(RUN_ID_TREE, child) == part) found = child;
    if (!found) break;
    at = found;
  }
  d_->tree_select(RUN_ID_TREE, at);
}

// Reloads Items and the strip from the selected folder. Both are emptied before the folder is
// checked, so without a folder there is nothing to pick. An unreadable row is skipped before Items
// grows, and the pictures are added from Items at the end, which keeps the two indexes equal.
template <class Item>
void CCollectionRunDlg<Item>::FillStrip() {
  if (!ready_) return;
  plat::CTitledPicsWnd* pics = d_->pictures(strip_id_);
  if (pics && pics->count() > 0) {
    pics->RemoveAll();
    d_->invalidate();
  }
  Items.clear();
  auto* folder = reinterpret_cast<VRT_NODE*>(d_->tree_data(RUN_ID_TREE, d_->tree_selection(RUN_ID_TREE)));
  if (!Library || !folder || Library->IsFile(folder)) return;
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  const auto start = std::chrono::steady_clock::now();
  int n = 0;
  for (VRT_NODE* c = Library->GetFirstChild(folder); c; c = Library->GetNextSibling(c)) n += Library->IsFile(c);
  bool progress = false;
  int i = 0;
  for (VRT_NODE* c = Library->GetFirstChild(folder); c; c = Library->GetNextSibling(c), ++i) {
    if (!Library->IsFile(c)) continue;
    // The bar appears once loading has taken over half a second; the clock is looked at between
    // items.
    if (!progress && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
      progress = true;
      d_->set_range(RUN_ID_PROGRESS, 0, n);
      d_->show(RUN_ID_PROGRESS, true);
    }
    // i counts subfolders too while n counts files alone, so i can pass n. With 6 folders ahead of
    // 10 files the last file has i = 15, and the bar is set to 10.
    if (progress && i % 5 == 0) d_->set_pos(RUN_ID_PROGRESS, std::min(i, n));
    std::int32_t size = 0;
    void* block = Library->ReadItemByPath(Library->RowPath(c).c_str(), &size);
    if (!block) continue;
    CC_ROW row;
    cc_row_from_bytes(block, row);
    VFree(block);
    Item item;
    LoadRecord(row, item);
    item.Bitmap = std::make_shared<const plat::StripPicture>(CollectionCellPicture(Picture(item)));
    Items.push_back(std::move(item));
  }
  if (progress) d_->show(RUN_ID_PROGRESS, false);
  ui.set_cursor(kept);
  if (pics) {
    for (const Item& item : Items) pics->AddPicture(*item.Bitmap, Title(item));
  }
  d_->invalidate();
}

template <class Item>
void CCollectionRunDlg<Item>::OnPicked() {
  const plat::CTitledPicsWnd* pics = d_->pictures(strip_id_);
  const int i = pics ? pics->selected() : -1;
  if (i < 0 || i >= int(Items.size())) return;
  d_->set_text(RUN_ID_INFO, InfoLine(Items[std::size_t(i)]).c_str());
  d_->enable(plat::IDOK, true);
}

// A double click comes here as well as OK, so the selection is checked again; without one the
// dialog stays open. Result and FolderPath are both set before the dialog ends, and Cancel changes
// neither.
template <class Item>
void CCollectionRunDlg<Item>::OnAccept() {
  const plat::CTitledPicsWnd* pics = d_->pictures(strip_id_);
  const int i = pics ? pics->selected() : -1;
  if (i < 0 || i >= int(Items.size())) return;
  Accept(Items[std::size_t(i)]);
  auto* folder = reinterpret_cast<VRT_NODE*>(d_->tree_data(RUN_ID_TREE, d_->tree_selection(RUN_ID_TREE)));
  if (Library && folder) FolderPath = Library->RowPath(folder);
  d_->end(plat::IDOK);
}

// The folder tree's menu: expand or collapse the selected folder (1001, 1003)
// or it and its siblings (1002, 1004), each with everything below.
template <class Item>
void CCollectionRunDlg<Item>::OnContextMenu() {
  // Field i becomes command 1001 + i, so the order of the texts in the resource decides what each
  // entry does in OnMenu.
  std::vector<plat::UiMenuItem> menu;
  for (int i = 0, n = txt_res_field_count(menu_text_); i < n; ++i)
    menu.push_back({1001 + i, run_text_field(menu_text_, i), false, false, false});
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::ui().popup_menu_to(d_->handle(), menu, x, y, [this](int command) { OnMenu(command); });
}

// Commands 1001 and 1002 expand (action 2), 1003 and 1004 collapse (action 1), and the even ones
// take the whole level. With 1004 on a folder whose parent has three children, all three branches
// collapse. The collection node has parent 0 and is therefore handled alone.
template <class Item>
void CCollectionRunDlg<Item>::OnMenu(int command) {
  const int item = d_->tree_selection(RUN_ID_TREE);
  if (!item || command < 1001 || command > 1004) return;
  const int parent = tree_.Parent(item);
  const bool level = command == 1002 || command == 1004;
  const int action = command <= 1002 ? 2 : 1;
  for (int one : level && parent ? tree_.Children(parent) : std::vector<int>{item})
    ExpandTreeBranch(*d_, RUN_ID_TREE, tree_, one, action);
}

template <class Item>
std::intptr_t CCollectionRunDlg<Item>::tree_hook(plat::TmplDialog&, unsigned message, std::uintptr_t, std::intptr_t,
                                                 void* context) {
  if (message != plat::WM_RBUTTONUP) return 0;
  static_cast<CCollectionRunDlg*>(context)->OnContextMenu();
  return 1;
}

template <class Item>
std::intptr_t CCollectionRunDlg<Item>::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                            std::intptr_t lparam, void* context) {
  auto* self = static_cast<CCollectionRunDlg*>(context);
  // The placement sees messages first, and what it handles does not reach the switch.
  // WM_INITDIALOG gets through because Start has not run yet.
  if (self->place_.Message(d, message, lparam)) return 1;
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(lparam);
      if (int(wparam) == RUN_ID_TREE && n && n->hdr.code == plat::TVN_SELCHANGED) {
        d.enable(plat::IDOK, false);
        d.set_text(RUN_ID_INFO, "");
        self->FillStrip();
      }
      return 0;
    }
    case plat::WM_CLOSE:
      d.end(plat::IDCANCEL);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == self->strip_id_) {
        if (code == plat::TPN_SELCHANGE) self->OnPicked();
        if (code == plat::TPN_DBLCLK) self->OnAccept();
        return 1;
      }
      if (id == plat::IDOK) self->OnAccept();
      else if (id == plat::IDCANCEL) d.end(plat::IDCANCEL);
      else return 0;
      return 1;
    }
    default: return 0;
  }
}

// The template's member bodies are in this source file, so each item type needs its instantiation
// here for the derived classes to link.
template class CCollectionRunDlg<_CC_ITEM>;
template class CCollectionRunDlg<_IC_ITEM>;

void CCutCollectionRunDlg::LoadRecord(const CC_ROW& row, _CC_ITEM& out) {
  CCollectionRecords::LoadCutting(out.Rec, row.who, row.id);
}

// Field 0 is the format and field 1 stands in for an empty name. Kind is held to 0..7 before the
// lookup, so a stored 9 is shown as kind 7.
std::string CCutCollectionRunDlg::InfoLine(const _CC_ITEM& item) const {
  const std::string name = item.Rec.Name.empty() ? run_text_field(kRunInfoText, 1) : item.Rec.Name;
  const std::int32_t kind = std::clamp(item.Rec.Kind, 0, 7);
  return run_format2(run_text_field(kRunInfoText, 0), name, CCollectionRecords::CutKindName(kind));
}

// Only the result is shortened: a name of 70 bytes becomes 63 in Result, while the item keeps all
// 70.
void CCutCollectionRunDlg::Accept(const _CC_ITEM& item) {
  Result = item.Rec;
  if (Result.Name.size() > kRunNameOnEdge) Result.Name.resize(kRunNameOnEdge);
}

void CIncutCollectionRunDlg::LoadRecord(const CC_ROW& row, _IC_ITEM& out) {
  CCollectionRecords::LoadIncut(out.Rec, row.who, row.id);
}

// The shape takes two steps: its index picks an entry of kIncutShapes, and that entry is the text
// resource whose field 1 is shown.
std::string CIncutCollectionRunDlg::InfoLine(const _IC_ITEM& item) const {
  const int shape = CCollectionRecords::IncutShapeIndex(item.Rec.Shape);
  return run_format2(run_text_field(kIncutInfoText, 0),
                     run_text_field(kIncutKindNames, CCollectionRecords::IncutKindIndex(item.Rec.Kind)),
                     run_text_field(CCollectionRecords::kIncutShapes[shape], 1));
}

void CIncutCollectionRunDlg::Accept(const _IC_ITEM& item) { Result = item.Rec; }
