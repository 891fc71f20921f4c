/*
 * Runs the modal editor for a library tree of incuts: the tree picks an item, and its title,
 * picture, kind, shape, parameters and flags are edited in controls and a property list. Selecting
 * a node loads its record into cur_ and builds rows_, whose entries point straight at the members
 * being edited; reading back goes through those same rows. Leaving an item or pressing OK stores
 * it under row_, the identity of the item last loaded. A change of shape goes round through a
 * posted command, because it alters which rows the list has. no_item_ marks that no item is on
 * show, and it blocks both reading the controls and saving.
 */
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/resfield.h"
#include "frame/language.h"
#include "furniture/dialogs/collection_make_dlg.h"
#include "platform/text/codepage.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlgrun.h"

namespace {

enum : int {
  INCUT_ID_TITLE = 105,
  INCUT_ID_PICTURE = 108,
  INCUT_ID_CHOOSE_PICTURE = 201,
  INCUT_ID_PROGRESS = 361,
  INCUT_ID_TREE = 701,
  INCUT_ID_PROPERTIES = 999,
};
// Switch to the shape whose index is the command's parameter.
constexpr int kShapeCommand = 1026;

// Fields of kRowCaptions: 0 captions the kind, 1 the shape, 2 to 5 the four flags. Fields 0 to 3
// of kRowCategories head the kind, shape, parameter and flag rows in the same way.
constexpr int kIncutMenuText = 29362, kIncutCheckText = 29363, kKindNames = 29367;
constexpr int kRowCategories = 29368, kRowCaptions = 29369, kPictureTexts = 29355, kPictureKind = 3;
constexpr int kNewItemNameField = 6;

// A missing field becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string incut_text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// Counts the node itself plus everything below it, and 0 for null: a root with two folders, one of
// them holding an item, gives 1 + (1 + 1) + 1 = 4.
int count_nodes(CCutCollectionLibVrt& lib, VRT_NODE* node) {
  int n = node ? 1 : 0;
  for (VRT_NODE* c = node ? lib.GetFirstChild(node) : nullptr; c; c = lib.GetNextSibling(c)) n += count_nodes(lib, c);
  return n;
}

}  // namespace

// d_ is set by WM_INITDIALOG and valid only while the template runs; it is cleared here so that
// PropertyChanged ignores a report that comes afterwards.
int CIncutCollectionMakeDlg::DoModal() {
  const int code = dlg_run_template("#6045", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

// The order matters: pad_ must be bound before ShowSelected fills it, and the tree must be built
// before its selection is read. ready_ comes last, so the DrawPicture calls on the way do nothing
// and a single invalidate paints the finished dialog.
void CIncutCollectionMakeDlg::OnInit() {
  row_ = CC_ROW{};
  CCollectionRecords::LoadIncut(cur_, row_.who, row_.id);
  // Gives NewNode something to copy when an item is made before any other has been stored.
  last_saved_ = cur_;
  KindSel = CCollectionRecords::IncutKindIndex(cur_.Kind);
  ShapeSel = CCollectionRecords::IncutShapeIndex(cur_.Shape);
  CollectionStyleInit(*d_);
  place_.Start(*d_, "Collection.Incut", CollectionEditorAnchors());
  d_->set_hook(INCUT_ID_TREE, &tree_hook, this);
  if (!pad_.Bind(*d_, INCUT_ID_PROPERTIES)) {
    d_->end(-1);
    return;
  }
  pad_.Advise(this);
  pad_.SetPropLang(app_is_mode_25() ? 0 : 1);
  pad_.SetFirstColumnWidth(50, 0);
  // Path is the node chosen at the last OK, so the tree reopens there.
  CollectionBuildTree(*d_, tree_, Library, Path);
  ShowSelected();
  d_->show(INCUT_ID_PROGRESS, false);
  ready_ = true;
  d_->invalidate();
}

VRT_NODE* CIncutCollectionMakeDlg::SelectedNode() {
  return reinterpret_cast<VRT_NODE*>(d_->tree_data(INCUT_ID_TREE, d_->tree_selection(INCUT_ID_TREE)));
}

// Loads the selected item's record, or blanks the controls for a folder, no selection or an item
// whose block cannot be read. It overwrites row_ and cur_, so edits of the previous item must have
// been stored before it is called.
void CIncutCollectionMakeDlg::ShowSelected() {
  VRT_NODE* node = SelectedNode();
  if (node && Library && Library->IsFile(node)) {
    std::int32_t size = 0;
    void* block = Library->ReadItemByPath(Library->RowPath(node).c_str(), &size);
    if (block) {
      cc_row_from_bytes(block, row_);
      // The block belongs to the caller once read; its contents are taken into row_ first and then
      // it is released.
      VFree(block);
      CCollectionRecords::LoadIncut(cur_, row_.who, row_.id);
      KindSel = CCollectionRecords::IncutKindIndex(cur_.Kind);
      ShapeSel = CCollectionRecords::IncutShapeIndex(cur_.Shape);
      no_item_ = false;
      ShowItem();
      return;
    }
  }
  no_item_ = true;
  ShowNoItem();
}

void CIncutCollectionMakeDlg::ShowItem() {
  d_->set_text(INCUT_ID_TITLE, cur_.Title.c_str());
  d_->set_text(INCUT_ID_PICTURE, cur_.Picture.c_str());
  for (int id : {INCUT_ID_TITLE, INCUT_ID_PICTURE, INCUT_ID_CHOOSE_PICTURE}) d_->enable(id, true);
  RebuildRows();
  DrawPicture();
}

void CIncutCollectionMakeDlg::ShowNoItem() {
  d_->set_text(INCUT_ID_TITLE, "");
  d_->set_text(INCUT_ID_PICTURE, "");
  for (int id : {INCUT_ID_TITLE, INCUT_ID_PICTURE, INCUT_ID_CHOOSE_PICTURE}) d_->enable(id, false);
  rows_.clear();
  pad_.Clear();
  DrawPicture();
}

// Rebuilds the list for the current shape. The rows keep the addresses of KindSel, ShapeSel,
// cur_.Params and cur_.Flags, and of the text in shape_names_, so that text is a member and is
// finished before a row takes its pointer.
void CIncutCollectionMakeDlg::RebuildRows() {
  shape_names_.clear();
  for (int i = 0; i < 4; ++i)
    shape_names_ += (i ? "~" : "") + incut_text_field(CCollectionRecords::kIncutShapes[i], 1);
  // ShapeSel indexes kIncutShapes below, so an index out of range is pulled in first: -1 becomes 0
  // and 7 becomes 3.
  ShapeSel = std::clamp(ShapeSel, 0, 3);
  KindSel = std::clamp(KindSel, 0, 1);
  rows_.clear();
  // One scratch row serves them all, because push_back copies it before the next prop_row_init
  // fills it again.
  PROP_ROW row;
  rows_.push_back(*prop_row_init(&row, PROP_CHOICE32, kKindNames, 0, 0, kRowCaptions, 0, kRowCategories, 0, &KindSel, 0,
                                 0, 0));
  rows_.push_back(*prop_row_init(&row, PROP_LIST32, reinterpret_cast<std::intptr_t>(shape_names_.c_str()), 0, 0,
                                 kRowCaptions, 1, kRowCategories, 1, &ShapeSel, 0, 0, 0));
  const int shape_text = CCollectionRecords::kIncutShapes[ShapeSel];
  // The parameter captions come from the shape's own text, starting at field 3: the second
  // parameter (j = 1) is captioned by field 4.
  for (int j = 0; j < CCollectionRecords::IncutShapeParamCount(ShapeSel); ++j)
    rows_.push_back(*prop_row_init(&row, PROP_DOUBLE, 0, 0, 0, shape_text, 3 + j, kRowCategories, 2, &cur_.Params[j], 0,
                                   0, 0));
  for (int j = 0; j < 4; ++j)
    rows_.push_back(*prop_row_init(&row, PROP_FLAG, 0, 0, 0, kRowCaptions, 2 + j, kRowCategories, 3, &cur_.Flags[j], 0,
                                   0, 0));
  pad_.Clear();
  pad_.SetPropLang(app_is_mode_25() ? 0 : 1);
  FillFieldpadFromTable(pad_, rows_.data(), int(rows_.size()));
}

// Brings cur_ up to date from the dialog. It needs rows_ to be the table the pad was last filled
// from, since the values land through the pointers in those rows.
void CIncutCollectionMakeDlg::ReadControls() {
  cur_.Title = d_->text(INCUT_ID_TITLE);
  cur_.Picture = d_->text(INCUT_ID_PICTURE);
  // What the list does not show is cleared: parameters beyond the shape's count read as 0.
  std::fill(std::begin(cur_.Params), std::end(cur_.Params), 0.0);
  std::fill(std::begin(cur_.Flags), std::end(cur_.Flags), 0);
  ReadFieldpadToTable(pad_, rows_.data(), int(rows_.size()), nullptr);
  KindSel = std::clamp(KindSel, 0, 1);
  ShapeSel = std::clamp(ShapeSel, 0, 3);
  // The list works with indexes while the record holds codes, so both are translated back here,
  // and ParamCount follows the shape.
  cur_.Kind = CCollectionRecords::kIncutKinds[KindSel];
  cur_.Shape = CCollectionRecords::IncutShapeCode(ShapeSel);
  cur_.ParamCount = CCollectionRecords::IncutShapeParamCount(ShapeSel);
}

// Mode 7 stores the item on show, mode 8 deletes its rows; other modes do nothing. Without the
// no_item_ test, mode 7 would write the blanked controls over the record row_ still names.
void CIncutCollectionMakeDlg::StoreIncut(int mode) {
  if (mode == 7) {
    if (no_item_) return;
    ReadControls();
    CCollectionRecords::SaveIncut(cur_, row_.who, row_.id);
  } else if (mode == 8) {
    CCollectionRecords::DeleteRows(CC_TEXT_INCUTS, row_.who, row_.id);
  }
}

void CIncutCollectionMakeDlg::DrawPicture() {
  if (ready_) d_->invalidate();
}

// Reacts to the shape row alone, known by its caption. The chosen text is looked up among the four
// shape names, and its index travels as the command's parameter: the third name posts 2. A text
// that matches none posts nothing.
void CIncutCollectionMakeDlg::PropertyChanged(const std::string&, const std::string& name, const plat::Variant& value) {
  if (!d_ || !plat::cp1251_equal_nocase(name, incut_text_field(kRowCaptions, 1))) return;
  const std::string chosen = fieldpad::CFieldpad::text_of(value);
  for (int i = 0; i < 4; ++i) {
    if (!plat::cp1251_equal_nocase(chosen, incut_text_field(CCollectionRecords::kIncutShapes[i], 1))) continue;
    // The list is rebuilt once the control has finished reporting.
    d_->post(plat::WM_COMMAND, kShapeCommand, i);
    return;
  }
}

// Stores the item being left while row_ and cur_ still describe it, so it has to run before
// ShowSelected loads the next one. Folders and blanked controls are passed over.
void CIncutCollectionMakeDlg::OnLeave(int item) {
  auto* node = reinterpret_cast<VRT_NODE*>(d_->tree_data(INCUT_ID_TREE, item));
  if (!node || !Library || !Library->IsFile(node) || no_item_) return;
  StoreIncut(7);
  last_saved_ = cur_;
}

void CIncutCollectionMakeDlg::OnContextMenu() {
  if (!Library) return;
  VRT_NODE* node = SelectedNode();
  const bool item = node && Library->IsFile(node);
  // Both lists are indexed by command minus 1001, so command 1003 is entry 2. They have at least
  // ten entries even when the menu text has fewer fields or none.
  std::vector<int> greyed(std::size_t(std::max(txt_res_field_count(kIncutMenuText), 10)), 0), checked(greyed.size(), 0);
  // An item has nothing below it to expand, check or add to, so these commands are greyed there;
  // the root cannot be deleted.
  for (int command : {ICM_EXPAND, ICM_COLLAPSE, ICM_CHECK, ICM_NEW_FOLDER, ICM_NEW_ITEM})
    greyed[std::size_t(command - 1001)] = item ? 1 : 0;
  greyed[std::size_t(ICM_DELETE - 1001)] = node == Library->GetLibraryRoot() ? 1 : 0;
  CollectionPopupMenu(*d_, kIncutMenuText, greyed, checked, [this](int command) { OnCommand(command); });
}

// Library and the selection are tested here once; Delete, NewNode and Check then use Library
// without testing it again.
void CIncutCollectionMakeDlg::OnCommand(int command) {
  const int item = d_->tree_selection(INCUT_ID_TREE);
  if (!item || !Library) return;
  const int parent = tree_.Parent(item);
  switch (command) {
    case ICM_EXPAND: ExpandTreeBranch(*d_, INCUT_ID_TREE, tree_, item, 2); return;
    case ICM_COLLAPSE: ExpandTreeBranch(*d_, INCUT_ID_TREE, tree_, item, 1); return;
    case ICM_EXPAND_LEVEL:
    case ICM_COLLAPSE_LEVEL:
      // The level is the selected item with its siblings; an item without a parent forms a level
      // of its own.
      for (int sibling : parent ? tree_.Children(parent) : std::vector<int>{item})
        ExpandTreeBranch(*d_, INCUT_ID_TREE, tree_, sibling, command == ICM_EXPAND_LEVEL ? 2 : 1);
      return;
    case ICM_CHECK: Check(); return;
    case ICM_NEW_FOLDER: NewNode(true); return;
    case ICM_NEW_ITEM: NewNode(false); return;
    case ICM_DELETE: Delete(); return;
    default: return;
  }
}

// Records go before nodes, because the rows below a folder are found by walking its nodes. The
// parent's path is also taken before the removal, to select the parent in the rebuilt tree.
void CIncutCollectionMakeDlg::Delete() {
  VRT_NODE* node = SelectedNode();
  if (!node || node == Library->GetLibraryRoot()) return;
  VRT_NODE* parent = Library->GetParent(node);
  if (Library->IsFile(node)) StoreIncut(8);
  else CollectionDropRowsBelow(*Library, CC_TEXT_INCUTS, node);
  const std::string parent_path = Library->RowPath(parent);
  if (!Library->RemoveNode(node, 1)) return;
  // The deleted item's values are still in the controls; with this set, a leave reported during
  // the rebuild cannot store them again.
  no_item_ = true;
  CollectionBuildTree(*d_, tree_, Library, parent_path);
  ShowSelected();
}

void CIncutCollectionMakeDlg::NewNode(bool folder) {
  VRT_NODE* node = SelectedNode();
  if (!node || Library->IsFile(node)) return;
  VRT_NODE* made = nullptr;
  if (folder) {
    made = Library->NewFolder(node, "", 1);
  } else {
    char name[512];
    // The count is taken before the item exists and includes the root, so in a library with
    // nothing but its root the name is formatted with 1.
    std::snprintf(name, sizeof name, incut_text_field(CC_TEXT_INCUTS, kNewItemNameField).c_str(),
                  count_nodes(*Library, Library->GetLibraryRoot()));
    made = Library->NewItem(node, name, 1);
    // The new incut starts as a copy of the one saved last.
    if (made) CCollectionRecords::SaveIncut(last_saved_, Library->GetWho(), made->data.tag);
  }
  if (!made) return;
  CollectionBuildTree(*d_, tree_, Library, Library->RowPath(made));
  ShowSelected();
}

void CIncutCollectionMakeDlg::Check() {
  VRT_NODE* node = SelectedNode();
  if (!node || Library->IsFile(node)) return;
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  // A null result means there is no node to go to; then neither the tree nor the selection changes
  // and no message appears.
  VRT_NODE* first = CollectionCheckBelow(*d_, *Library, node, &CCollectionRecords::CheckIncut, CheckCounts);
  if (first) {
    OnLeave(d_->tree_selection(INCUT_ID_TREE));
    CollectionBuildTree(*d_, tree_, Library, Library->RowPath(first));
    ShowSelected();
    char text[512];
    std::snprintf(text, sizeof text, incut_text_field(kIncutCheckText, 0).c_str(), CheckCounts[0], CheckCounts[2]);
    ui.message_box(d_->handle(), text, d_->caption().c_str(), plat::MB_OK | plat::MB_ICONWARNING);
  }
  d_->show(INCUT_ID_PROGRESS, false);
  ui.set_cursor(kept);
}

void CIncutCollectionMakeDlg::ChoosePicture() {
  if (!collection_dialog_seams.choose_picture) return;
  std::string name = d_->text(INCUT_ID_PICTURE);
  const std::string library = CCollectionRecords::PictureLibrary();
  // name goes in as the current picture and comes back as the chosen one; when the choice is
  // declined, the text field stays as it was.
  if (collection_dialog_seams.choose_picture(incut_text_field(kPictureTexts, 2).c_str(), library.c_str(), name,
                                             kPictureKind)) {
    d_->set_text(INCUT_ID_PICTURE, name.c_str());
    DrawPicture();
  }
}

void CIncutCollectionMakeDlg::OnOK() {
  VRT_NODE* node = SelectedNode();
  Path = node && Library ? Library->RowPath(node) : std::string();
  StoreIncut(7);
  d_->end(plat::IDOK);
}

// The pad is told to stop reporting to this object before the rows it was filled from are dropped.
void CIncutCollectionMakeDlg::OnEnd() {
  pad_.Advise(nullptr);
  rows_.clear();
}

std::intptr_t CIncutCollectionMakeDlg::tree_hook(plat::TmplDialog&, unsigned message, std::uintptr_t, std::intptr_t,
                                                 void* context) {
  if (message != plat::WM_RBUTTONUP) return 0;
  static_cast<CIncutCollectionMakeDlg*>(context)->OnContextMenu();
  return 1;
}

std::intptr_t CIncutCollectionMakeDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                            std::intptr_t lparam, void* context) {
  auto* self = static_cast<CIncutCollectionMakeDlg*>(context);
  if (self->place_.Message(d, message, lparam)) return 1;
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_DESTROY:
      self->OnEnd();
      return 0;
    case plat::WM_PAINT: {
      auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
      if (self->ready_ && surface) {
        CollectionStylePaint(d, surface);
        CollectionDrawFrame(d, surface, !self->no_item_);
      }
      return 0;
    }
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (int(wparam) != INCUT_ID_TREE || !h) return 0;
      return CollectionTreeNotify(d, INCUT_ID_TREE, *h, self->Library, self->label_start_,
                                  [self](int item) { self->OnLeave(item); }, [self] { self->ShowSelected(); });
    }
    case plat::WM_CLOSE:
      d.end(plat::IDCANCEL);
      return 1;
    case plat::WM_COMMAND:
      switch (int(plat::lo_word(wparam))) {
        case plat::IDOK: self->OnOK(); return 1;
        // Cancel drops just the edits of the item on show: items left earlier, new ones and
        // deletions have already gone to CCollectionRecords.
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case INCUT_ID_CHOOSE_PICTURE: self->ChoosePicture(); return 1;
        // ReadControls runs first, while rows_ still describes the old shape, so values typed for
        // it are kept. The index from the command then overrides the shape, and the list is
        // rebuilt. If the old shape had three parameters and the new one has two, the third stays
        // in cur_ until the next read clears it.
        case kShapeCommand:
          if (self->no_item_) return 1;
          self->ReadControls();
          self->ShapeSel = std::clamp(int(lparam), 0, 3);
          self->cur_.Shape = CCollectionRecords::IncutShapeCode(self->ShapeSel);
          self->cur_.ParamCount = CCollectionRecords::IncutShapeParamCount(self->ShapeSel);
          self->RebuildRows();
          self->DrawPicture();
          return 1;
        default: return 0;
      }
    default: return 0;
  }
}
