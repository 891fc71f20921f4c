/*
 * Runs the modal editor for one panel type's cuttings, and holds the tree, check, menu and paint
 * helpers that it shares with the incut editor. Tree items carry VRT_NODE pointers as their data,
 * so a selection leads to a node, its row path and, through ReadItemByPath, the who and id under
 * which the cutting's values are kept. Leaving an item saves the controls under row_; showing the
 * next one then replaces row_ and cur_, and that order keeps edits with their own cutting.
 * no_item_ blocks saves while no cutting is loaded, and ready_ holds back painting during set-up
 * and type switches. Adding, deleting or switching type rebuilds the whole tree.
 */
#include "furniture/dialogs/collection_make_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/resfield.h"
#include "furniture/state/module_state.h"
#include "platform/text/numfmt.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "render/palette/palette.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/library_tree_pics.h"

// Static storage starts the slot as null, which ChoosePicture tests before calling.
COLLECTION_DIALOG_SEAMS collection_dialog_seams;

namespace {

// Loops address the controls as first id plus index, so 101..104, 105..108 and 471..474 must stay
// consecutive and in this order.
enum : int {
  MAKE_ID_VALUE_FIRST = 101,  // 101..104
  MAKE_ID_TITLE = 105,
  MAKE_ID_NOTE = 106,
  MAKE_ID_NAME = 107,
  MAKE_ID_PICTURE = 108,
  MAKE_ID_CHOOSE_PICTURE = 201,
  MAKE_ID_KIND = 231,
  MAKE_ID_PROGRESS = 361,
  MAKE_ID_CAPTION_FIRST = 471,  // 471..474
  MAKE_ID_PICTURE_FRAME = 475,
  MAKE_ID_HINT = 487,
  MAKE_ID_TREE = 701,
};

constexpr int kMakeMenuText = 29351, kMakeCheckText = 29353, kNameWarnings = 13936, kTypeNames = 29310;
constexpr int kMakePictureTexts = 29355, kPictureLibraryKind = 3;
// The first limit cuts the Name field when the controls are read; the second is the longest row
// path a renamed node may have.
constexpr std::size_t kMakeNameOnEdge = 63, kMakePathMax = 255;

// A missing field becomes an empty string, so callers can pass the result on as a format or a
// label without a null test.
std::string make_text_field(int id, int n) {
  const char* text = txt_res_field(id, n);
  return text ? text : "";
}

// Trims blanks and tabs at both ends; a text of nothing else comes back empty, which
// CollectionLabelEnd later replaces by the old name.
std::string trim_blanks(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

// Fills the tree depth first and then walks the path down from the top item. The items keep raw
// node pointers, so the tree has to be rebuilt after nodes are removed or the library is reopened.
// Without a library or a root the tree is left empty.
void CollectionBuildTree(plat::TmplDialog& d, CTreeItems& tree, CCutCollectionLibVrt* Library, const std::string& path) {
  tree.Reset(d, MAKE_ID_TREE);
  if (!Library || !Library->GetLibraryRoot()) return;
  VRT_NODE* top = Library->GetLibraryRoot();
  const int top_item =
      tree.Add(d, MAKE_ID_TREE, 0, top->data.name.c_str(), reinterpret_cast<std::intptr_t>(top), LIBRARY_TREE_FOLDER);
  // The child is added before the recursion, because its item number is the parent its own
  // children need.
  std::function<void(VRT_NODE*, int)> add = [&](VRT_NODE* node, int item) {
    for (VRT_NODE* c = Library->GetFirstChild(node); c; c = Library->GetNextSibling(c))
      add(c, tree.Add(d, MAKE_ID_TREE, item, c->data.name.c_str(), reinterpret_cast<std::intptr_t>(c),
                      Library->IsFile(c) ? LIBRARY_TREE_ITEM : LIBRARY_TREE_FOLDER));
  };
  add(top, top_item);
  // Each part is matched against the labels one level down. For the parts "A" and "B", a missing
  // "B" ends the walk with "A" selected, so a stale path still lands on the nearest folder that
  // exists.
  std::vector<std::string> parts;
  CFileLibVRT::SplitPath(path.c_str(), Library->separator, parts);
  int at = top_item;
  d.tree_expand(MAKE_ID_TREE, top_item, true);
  for (const std::string& part : parts) {
    d.tree_expand(MAKE_ID_TREE, at, true);
    // Item number 0 stands for no match; among children with equal labels the first one wins.
    int found = 0;
    for (int child : tree.Children(at))
      if (!found && d.tree_text(MAKE_ID_TREE, child) == part) found = child;
    if (!found) break;
    at = found;
  }
  d.tree_select(MAKE_ID_TREE, at);
}

// Repairs the typed name in a fixed order: blanks, separators, length. It answers 0 and sets the
// label itself, so the tree shows the name that was really stored, not the raw typing. A null text
// means the edit was cancelled, and nothing changes.
std::intptr_t CollectionLabelEnd(plat::TmplDialog& d, CCutCollectionLibVrt* Library, const plat::TreeLabelNotify& n,
                                 const std::string& label_start) {
  auto* node = reinterpret_cast<VRT_NODE*>(n.data);
  if (!n.text || !node || !Library || node == Library->GetLibraryRoot()) return 0;
  std::string text = n.text;
  std::vector<std::string> warnings;
  char line[512];
  const std::string trimmed = trim_blanks(text);
  if (trimmed != text) {
    // The first argument numbers the warning by its place in the box: if only the separator was
    // wrong, that warning is number 1. The text resource supplies the format, so its placeholders
    // must match the arguments passed here.
    std::snprintf(line, sizeof line, make_text_field(kNameWarnings, 0).c_str(), int(warnings.size() + 1));
    warnings.push_back(line);
    text = trimmed;
  }
  const char sep = Library->separator;
  // A separator inside a name would make SplitPath see two parts where there is one node. With '|'
  // as separator, "A|B" becomes "A_B".
  if (text.find(sep) != std::string::npos) {
    std::replace(text.begin(), text.end(), sep, '_');
    std::snprintf(line, sizeof line, make_text_field(kNameWarnings, 1).c_str(), int(warnings.size() + 1), sep);
    warnings.push_back(line);
  }
  // A folder's row ends with the separator, which must fit as well.
  const std::size_t parent = Library->RowPath(Library->GetParent(node)).size() + (Library->IsFile(node) ? 0 : 1);
  // The whole path may have 255 characters. With 250 taken by the parent and a name of 10, 260 is
  // too long and the name is cut to 5. When the parent leaves no room, one character is kept and
  // RenameNode decides whether the rows can take it.
  if (parent + text.size() >= kMakePathMax + 1) {
    const std::size_t keep = std::max<std::size_t>(1, kMakePathMax > parent ? kMakePathMax - parent : 1);
    text.resize(std::min(text.size(), keep));
    std::snprintf(line, sizeof line, make_text_field(kNameWarnings, 2).c_str(), int(warnings.size() + 1), int(kMakePathMax));
    warnings.push_back(line);
  }
  // All repairs are reported in one box, before the rename is tried.
  if (!warnings.empty()) {
    std::string all;
    for (const std::string& w : warnings) all += (all.empty() ? "" : "\n") + w;
    plat::ui().message_box(d.handle(), all.c_str(), d.caption().c_str(), plat::MB_OK | plat::MB_ICONWARNING);
  }
  // Nothing was left of the name, so the label from the start of the edit comes back.
  if (text.empty()) text = label_start;
  // A name the rows cannot take (a path below it would grow too long) leaves the old one shown.
  if (text != node->data.name && !Library->RenameNode(node, text.c_str())) text = node->data.name;
  d.tree_set_text(MAKE_ID_TREE, n.item, text.c_str());
  return 0;
}

// Joins the two halves of a selection change: leave runs while the controls still show the old
// item, show runs once the new one is selected. label_start is filled when an edit begins and read
// when it ends, so the caller must keep the same string for both.
std::intptr_t CollectionTreeNotify(plat::TmplDialog& d, int tree, const plat::NotifyHeader& h,
                                   CCutCollectionLibVrt* library, std::string& label_start,
                                   const std::function<void(int)>& leave, const std::function<void()>& show) {
  switch (h.code) {
    case plat::TVN_SELCHANGING:
      // The header is the start of a larger record whose type depends on the code, so each cast
      // belongs inside its own case.
      leave(reinterpret_cast<const plat::TreeViewNotify&>(h).old_item);
      return 0;
    case plat::TVN_SELCHANGED:
      show();
      return 0;
    case plat::TVN_BEGINLABELEDIT: {
      const auto& n = reinterpret_cast<const plat::TreeLabelNotify&>(h);
      // Answering 1 stops the edit before it opens; the root stands for the collection itself.
      if (library && reinterpret_cast<VRT_NODE*>(n.data) == library->GetLibraryRoot()) return 1;
      label_start = d.tree_text(tree, n.item);
      return 0;
    }
    case plat::TVN_ENDLABELEDIT:
      return CollectionLabelEnd(d, library, reinterpret_cast<const plat::TreeLabelNotify&>(h), label_start);
    default: return 0;
  }
}

// Walks the library's nodes, so it has to run before the folder is removed from it.
void CollectionDropRowsBelow(CCutCollectionLibVrt& lib, int text_id, VRT_NODE* folder) {
  // The parameter rows of every item below the folder go with it, so a
  // number given again never meets old values.
  for (VRT_NODE* c = lib.GetFirstChild(folder); c; c = lib.GetNextSibling(c)) {
    // An item's rows are found by the library's who number together with the item's tag.
    if (lib.IsFile(c)) CCollectionRecords::DeleteRows(text_id, lib.GetWho(), c->data.tag);
    else CollectionDropRowsBelow(lib, text_id, c);
  }
}

// Makes two passes, one to count the items for the bar's range and one to check them. The bar is
// left visible for the caller to hide. The result is the first flagged item in tree order, or null
// when no item was flagged.
VRT_NODE* CollectionCheckBelow(plat::TmplDialog& d, CCutCollectionLibVrt& lib, VRT_NODE* node,
                               int (*check)(std::int32_t who, std::int32_t id), int counts[3]) {
  int total = 0;
  std::function<void(VRT_NODE*)> count = [&](VRT_NODE* n) {
    // The cast to void gives both branches of the conditional the same type.
    for (VRT_NODE* c = lib.GetFirstChild(n); c; c = lib.GetNextSibling(c)) lib.IsFile(c) ? void(++total) : count(c);
  };
  count(node);
  d.set_range(MAKE_ID_PROGRESS, 0, total);
  d.set_pos(MAKE_ID_PROGRESS, 0);
  d.show(MAKE_ID_PROGRESS, true);
  counts[0] = counts[1] = counts[2] = 0;
  int position = 0;
  VRT_NODE* first = nullptr;
  std::function<void(VRT_NODE*)> walk = [&](VRT_NODE* n) {
    if (lib.IsFile(n)) {
      std::int32_t size = 0;
      void* block = lib.ReadItemByPath(lib.RowPath(n).c_str(), &size);
      // An item whose row cannot be read is passed over: it adds to no count and does not move the
      // bar.
      if (!block) return;
      CC_ROW r;
      cc_row_from_bytes(block, r);
      // The block belongs to the caller of ReadItemByPath; r has been filled from it by now, so it
      // can be freed.
      VFree(block);
      const int flags = check(r.who, r.id);
      d.set_pos(MAKE_ID_PROGRESS, ++position);
      // Each bit goes to its own counter: flags 5 raises counts[0] and counts[2] and leaves
      // counts[1] alone.
      for (int k = 0; k < 3; ++k) counts[k] += (flags >> k) & 1;
      if (flags && !first) first = n;
      return;
    }
    for (VRT_NODE* c = lib.GetFirstChild(n); c; c = lib.GetNextSibling(c)) walk(c);
  };
  walk(node);
  return first;
}

// The command is tied to the field's index, and a separator uses up an index too. With "-" in
// field 3, field 4 still gives command 1005, so moving a field in the text changes the commands
// after it.
void CollectionPopupMenu(plat::TmplDialog& d, int text_id, const std::vector<int>& greyed,
                         const std::vector<int>& checked, const std::function<void(int)>& run) {
  const int fields = txt_res_field_count(text_id);
  std::vector<plat::UiMenuItem> menu;
  for (int i = 0; i < fields; ++i) {
    const std::string text = make_text_field(text_id, i);
    // The two lists may be shorter than the menu; fields past their end are neither greyed nor
    // checked.
    const auto at = std::size_t(i);
    if (!text.empty() && text[0] == '-') menu.push_back({0, {}, true, false, false});
    else
      menu.push_back({1001 + i, text, false, at < greyed.size() && greyed[at] != 0,
                      at < checked.size() && checked[at] != 0});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::ui().popup_menu_to(d.handle(), menu, x, y, run);
}

// The surface must not be null; the paint handler tests it first. The rectangle is drawn in by one
// pixel on each side, so the frame's own border survives the fill.
void CollectionDrawFrame(plat::TmplDialog& d, plat::Surface2D* surface, bool item) {
  plat::UiRect r = d.rect(MAKE_ID_PICTURE_FRAME);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  surface->fill_rect(r, plat::ui().system_color(plat::COLOR_BTNFACE));
  // The name comes from the control and not from the record, so a newly chosen picture appears
  // before it is saved.
  if (item) CCollectionRecords::DrawPicture(d.text(MAKE_ID_PICTURE), surface, r);
}

bool CollectionStyled() { return furn_module_state.furn_settings.more_colours_db != 0; }

void CollectionStyleInit(plat::TmplDialog& d) {
  const bool styled = CollectionStyled();
  d.show(MAKE_ID_HINT, styled);
  if (styled) d.set_text(301, "");
}

void CollectionStylePaint(plat::TmplDialog& d, plat::Surface2D* surface) {
  if (!surface || !CollectionStyled()) return;
  // Hidden controls are skipped, otherwise their coloured patches would show on the bare dialog.
  if (d.visible(MAKE_ID_HINT)) surface->fill_rect(d.rect(MAKE_ID_HINT), pal_rgb_of_index(215));
  for (int id = 476; id <= 479; ++id)
    if (d.visible(id)) surface->fill_rect(d.rect(id), pal_rgb_of_index(222));
}

const std::vector<DLG_ANCHOR>& CollectionEditorAnchors() {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<DLG_ANCHOR> anchors = {{MAKE_ID_TREE, 0, 0, 0, 100},
                                                  {MAKE_ID_PROGRESS, 0, 100, 0, 100},
                                                  {80, 100, 100, 100, 100},
                                                  {plat::IDOK, 100, 100, 100, 100},
                                                  {plat::IDCANCEL, 100, 100, 100, 100}};
  return anchors;
}

// d_ is set when the dialog initialises and cleared here, so that no pointer to an ended dialog is
// kept between runs. Library and Type must be set beforehand.
int CCutCollectionMakeDlg::DoModal() {
  const int code = dlg_run_template("#6042", plat::ui().main_window(), &proc, this, 1);
  d_ = nullptr;
  return code;
}

// The order matters: the tree comes before the selected cutting is shown, the kinds before
// ShowKind selects one of them, and ready_ last, so that no half-filled dialog is painted.
void CCutCollectionMakeDlg::OnInit() {
  row_ = CC_ROW{};
  CollectionStyleInit(*d_);
  place_.Start(*d_, "Collection.Cutting", CollectionEditorAnchors());
  d_->set_hook(MAKE_ID_TREE, &tree_hook, this);
  BuildTree(Paths[std::clamp(Type, 0, 2)]);
  row_.who = -1;
  CCollectionRecords::LoadCutting(cur_, row_.who, row_.id);
  d_->list_reset(MAKE_ID_KIND);
  // The list is filled in the order of kCutKinds, so a list position serves directly as an index
  // into that array in ShowKind and ReadControls.
  for (int kind : CCollectionRecords::kCutKinds) d_->list_add(MAKE_ID_KIND, CCollectionRecords::CutKindName(kind).c_str());
  d_->list_select(MAKE_ID_KIND, 0);
  ShowSelected();
  // The bare caption is kept, since SetCaption builds from it after each switch; otherwise the
  // type names would pile up.
  caption_ = d_->caption();
  SetCaption();
  d_->show(MAKE_ID_PROGRESS, false);
  ready_ = true;
  d_->invalidate();
}

void CCutCollectionMakeDlg::SetCaption() {
  const std::string caption = caption_ + " (" + make_text_field(kTypeNames, std::clamp(Type, 0, 2)) + ")";
  d_->set_caption(caption.c_str());
}

void CCutCollectionMakeDlg::BuildTree(const std::string& path) { CollectionBuildTree(*d_, tree_, Library, path); }

// Returns the pointer CollectionBuildTree stored with the item; callers test it for null.
VRT_NODE* CCutCollectionMakeDlg::SelectedNode() {
  return reinterpret_cast<VRT_NODE*>(d_->tree_data(MAKE_ID_TREE, d_->tree_selection(MAKE_ID_TREE)));
}

// Sets row_, the key under which the next save goes, together with cur_ and the controls. A
// folder, no selection or an unreadable row all end in the empty state, where no_item_ keeps the
// blank controls from being saved.
void CCutCollectionMakeDlg::ShowSelected() {
  VRT_NODE* node = SelectedNode();
  if (node && Library && Library->IsFile(node)) {
    std::int32_t size = 0;
    void* block = Library->ReadItemByPath(Library->RowPath(node).c_str(), &size);
    if (block) {
      cc_row_from_bytes(block, row_);
      VFree(block);
      CCollectionRecords::LoadCutting(cur_, row_.who, row_.id);
      ShowItem();
      no_item_ = false;
      return;
    }
  }
  ShowNoItem();
  no_item_ = true;
}

void CCutCollectionMakeDlg::ShowItem() {
  // A stored kind that is not in the list has a negative index and is shown as the first kind.
  ShowKind(std::max(CCollectionRecords::CutKindIndex(cur_.Kind), 0));
  // The order must match the control ids 105..108, because the loop adds i to the first id.
  const std::string* texts[] = {&cur_.Title, &cur_.Note, &cur_.Name, &cur_.Picture};
  for (int i = 0; i < 4; ++i) {
    d_->set_text(MAKE_ID_TITLE + i, texts[i]->c_str());
    d_->enable(MAKE_ID_TITLE + i, true);
  }
  d_->enable(MAKE_ID_CHOOSE_PICTURE, true);
  DrawPicture();
}

void CCutCollectionMakeDlg::ShowNoItem() {
  for (int i = 0; i < 4; ++i) {
    d_->set_text(MAKE_ID_TITLE + i, "");
    d_->enable(MAKE_ID_TITLE + i, false);
  }
  d_->list_select(MAKE_ID_KIND, -1);
  d_->enable(MAKE_ID_KIND, false);
  d_->enable(MAKE_ID_CHOOSE_PICTURE, false);
  for (int j = 0; j < 4; ++j) {
    d_->show(MAKE_ID_CAPTION_FIRST + j, false);
    d_->show(MAKE_ID_VALUE_FIRST + j, false);
  }
  DrawPicture();
}

// Fills all four value edits, even those the kind does not use, because ReadControls reads all
// four back; a hidden edit left blank would lose its stored value. Only the edits and captions the
// kind needs are then shown.
void CCutCollectionMakeDlg::ShowKind(int index) {
  // A list without a selection answers -1, which becomes 0 here.
  index = std::clamp(index, 0, 6);
  d_->list_select(MAKE_ID_KIND, index);
  d_->enable(MAKE_ID_KIND, true);
  for (int j = 0; j < 4; ++j) {
    d_->show(MAKE_ID_CAPTION_FIRST + j, false);
    d_->show(MAKE_ID_VALUE_FIRST + j, false);
    // Fifteen significant digits keep typed decimals as typed: 0.1 is shown as 0.1 and not as
    // 0.10000000000000001.
    d_->set_text(MAKE_ID_VALUE_FIRST + j, plat::c_format("%.15g", cur_.Values[j]).c_str());
  }
  const int kind = CCollectionRecords::kCutKinds[index];
  for (int j = 0; j < CCollectionRecords::CutKindValueCount(kind); ++j) {
    d_->set_text(MAKE_ID_CAPTION_FIRST + j, CCollectionRecords::CutKindCaption(kind, j).c_str());
    d_->show(MAKE_ID_CAPTION_FIRST + j, true);
    d_->show(MAKE_ID_VALUE_FIRST + j, true);
  }
}

// Copies the dialog into cur_, which must already belong to the item shown. The name is cut to 63
// characters, and a missing kind selection counts as the first kind.
void CCutCollectionMakeDlg::ReadControls() {
  cur_.Title = d_->text(MAKE_ID_TITLE);
  cur_.Note = d_->text(MAKE_ID_NOTE);
  cur_.Name = d_->text(MAKE_ID_NAME).substr(0, kMakeNameOnEdge);
  cur_.Picture = d_->text(MAKE_ID_PICTURE);
  cur_.Kind = CCollectionRecords::kCutKinds[std::clamp(d_->list_selection(MAKE_ID_KIND), 0, 6)];
  for (int j = 0; j < 4; ++j) cur_.Values[j] = plat::c_atof(d_->text(MAKE_ID_VALUE_FIRST + j).c_str());
}

void CCutCollectionMakeDlg::StoreCutting(int mode) {
  if (mode == 7) {
    // Without a loaded cutting the controls are blank and row_ may name an earlier item, so a save
    // would overwrite that item with nothing.
    if (no_item_) return;
    ReadControls();
    CCollectionRecords::SaveCutting(cur_, row_.who, row_.id);
  } else if (mode == 8) {
    CCollectionRecords::DeleteRows(CC_TEXT_CUTTINGS, row_.who, row_.id);
  }
}

// Only asks for a repaint; the picture itself is drawn in the WM_PAINT case through
// CollectionDrawFrame.
void CCutCollectionMakeDlg::DrawPicture() {
  if (ready_) d_->invalidate();
}

// The item decides whether to save, but the values go under row_. The two agree because
// ShowSelected replaces row_ only after the selection has moved.
void CCutCollectionMakeDlg::OnLeave(int item) {
  auto* node = reinterpret_cast<VRT_NODE*>(d_->tree_data(MAKE_ID_TREE, item));
  if (!node || !Library || !Library->IsFile(node) || no_item_) return;
  StoreCutting(7);
  last_saved_ = cur_;
}

// The menu concerns the selected node. Commands that need a folder are greyed on a cutting, and
// deletion is greyed on the root.
void CCutCollectionMakeDlg::OnContextMenu() {
  if (!Library) return;
  VRT_NODE* node = SelectedNode();
  const bool item = node && Library->IsFile(node);
  // At least 14 entries are needed even if the text has fewer fields, since the highest command
  // written below, 1014, is index 13.
  std::vector<int> greyed(std::size_t(std::max(txt_res_field_count(kMakeMenuText), 14)), 0), checked(greyed.size(), 0);
  checked[std::size_t(std::clamp(Type, 0, 2))] = 1;
  for (int command : {CCM_EXPAND, CCM_EXPAND_LEVEL, CCM_COLLAPSE, CCM_COLLAPSE_LEVEL, CCM_CHECK, CCM_NEW_FOLDER,
                      CCM_NEW_ITEM})
    greyed[std::size_t(command - 1001)] = item ? 1 : 0;
  greyed[std::size_t(CCM_DELETE - 1001)] = node == Library->GetLibraryRoot() ? 1 : 0;
  CollectionPopupMenu(*d_, kMakeMenuText, greyed, checked, [this](int command) { OnCommand(command); });
}

// The selection is read when the command runs, not when the menu opened. Item 0 means that nothing
// is selected.
void CCutCollectionMakeDlg::OnCommand(int command) {
  const int item = d_->tree_selection(MAKE_ID_TREE);
  if (!item || !Library) return;
  const int parent = tree_.Parent(item);
  switch (command) {
    // Command 1002, for example, switches to type 1.
    case 1001: case 1002: case 1003: SwitchType(command - 1001); return;
    case CCM_EXPAND: ExpandTreeBranch(*d_, MAKE_ID_TREE, tree_, item, 2); return;
    case CCM_COLLAPSE: ExpandTreeBranch(*d_, MAKE_ID_TREE, tree_, item, 1); return;
    case CCM_EXPAND_LEVEL:
    case CCM_COLLAPSE_LEVEL:
      // The top item has no parent and therefore no siblings, so a level command there works on
      // that item alone.
      for (int sibling : parent ? tree_.Children(parent) : std::vector<int>{item})
        ExpandTreeBranch(*d_, MAKE_ID_TREE, tree_, sibling, command == CCM_EXPAND_LEVEL ? 2 : 1);
      return;
    case CCM_CHECK: Check(); return;
    case CCM_NEW_FOLDER: NewNode(true); return;
    case CCM_NEW_ITEM: NewNode(false); return;
    case CCM_DELETE: Delete(); return;
    default: return;
  }
}

// The path is taken while the old library is still open, because the node belongs to it. The new
// tree is built only after Open, and ShowSelected then loads the cutting at the path remembered
// for the new type.
void CCutCollectionMakeDlg::SwitchType(int type) {
  // The shown cutting is saved before the tree it belongs to goes.
  StoreCutting(7);
  VRT_NODE* node = SelectedNode();
  Paths[std::clamp(Type, 0, 2)] = node ? Library->RowPath(node) : std::string();
  Type = std::clamp(type, 0, 2);
  Library->Close();
  Library->Open(make_text_field(CC_TEXT_CUTTINGS, 2).c_str(), make_text_field(CC_TEXT_CUTTINGS, 1).c_str(),
                std::to_string(Type).c_str(), '|');
  // While this is off, the repaint requests and the paint handler do nothing, so the old cutting
  // is not drawn against the new tree.
  ready_ = false;
  BuildTree(Paths[Type]);
  row_ = CC_ROW{};
  row_.who = -1;
  CCollectionRecords::LoadCutting(cur_, row_.who, row_.id);
  ready_ = true;
  ShowSelected();
  SetCaption();
}

// The parameter rows go first, while the nodes that lead to them still exist. The parent's path is
// also taken before the removal, to select the parent afterwards.
void CCutCollectionMakeDlg::Delete() {
  VRT_NODE* node = SelectedNode();
  if (!node || node == Library->GetLibraryRoot()) return;
  VRT_NODE* parent = Library->GetParent(node);
  if (Library->IsFile(node)) {
    // Deletes by row_, which ShowSelected loaded for this same node.
    StoreCutting(8);
  } else {
    CollectionDropRowsBelow(*Library, CC_TEXT_CUTTINGS, node);
  }
  const std::string parent_path = Library->RowPath(parent);
  if (!Library->RemoveNode(node, 1)) return;
  // The rebuild can report the old selection as left; without this flag OnLeave could write the
  // deleted cutting's values back.
  no_item_ = true;
  BuildTree(parent_path);
  ShowSelected();
}

// New nodes are made only inside a folder, with an empty name passed to the library. Afterwards
// the folder stays selected, not the new node.
void CCutCollectionMakeDlg::NewNode(bool folder) {
  VRT_NODE* node = SelectedNode();
  if (!node || Library->IsFile(node)) return;
  VRT_NODE* made = folder ? Library->NewFolder(node, "", 1) : Library->NewItem(node, "", 1);
  if (!made) return;
  // BuildTree opens the folders above the last part of the path but not the last one, which is why
  // the folder is expanded separately.
  BuildTree(Library->RowPath(node));
  // The folder is shown open, so that the new node can be seen.
  d_->tree_expand(MAKE_ID_TREE, d_->tree_selection(MAKE_ID_TREE), true);
  ShowSelected();
}

// Runs the check below the selected folder and moves to the first flagged cutting. Without one
// there is no message and the selection stays where it was.
void CCutCollectionMakeDlg::Check() {
  VRT_NODE* node = SelectedNode();
  if (!node || Library->IsFile(node)) return;
  plat::UiBackend& ui = plat::ui();
  // The previous cursor is put back at the end, so a return added in between would leave the wait
  // cursor showing.
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  VRT_NODE* first = CollectionCheckBelow(*d_, *Library, node, &CCollectionRecords::CheckCutting, CheckCounts);
  if (first) {
    // Selected as a click would: the shown cutting is saved first.
    OnLeave(d_->tree_selection(MAKE_ID_TREE));
    BuildTree(Library->RowPath(first));
    ShowSelected();
    char text[512];
    std::snprintf(text, sizeof text, make_text_field(kMakeCheckText, 0).c_str(), CheckCounts[0], CheckCounts[1],
                  CheckCounts[2]);
    ui.message_box(d_->handle(), text, d_->caption().c_str(), plat::MB_OK | plat::MB_ICONWARNING);
  }
  d_->show(MAKE_ID_PROGRESS, false);
  ui.set_cursor(kept);
}

// The chooser gets the current name and may replace it; the edit changes only on a nonzero answer.
// The record takes the new name at the next save.
void CCutCollectionMakeDlg::ChoosePicture() {
  if (!collection_dialog_seams.choose_picture) return;
  std::string name = d_->text(MAKE_ID_PICTURE);
  const std::string library = CCollectionRecords::PictureLibrary();
  if (collection_dialog_seams.choose_picture(make_text_field(kMakePictureTexts, 2).c_str(), library.c_str(), name,
                                             kPictureLibraryKind)) {
    d_->set_text(MAKE_ID_PICTURE, name.c_str());
    DrawPicture();
  }
}

// The shown cutting is saved here because no selection change will do it any more. Cancel and
// close skip both this save and the path.
void CCutCollectionMakeDlg::OnOK() {
  VRT_NODE* node = SelectedNode();
  Paths[std::clamp(Type, 0, 2)] = node && Library ? Library->RowPath(node) : std::string();
  StoreCutting(7);
  d_->end(plat::IDOK);
}

// The context is the dialog object given to set_hook. Answering 1 marks the right click as
// handled; other messages go on to the tree.
std::intptr_t CCutCollectionMakeDlg::tree_hook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam,
                                               std::intptr_t, void* context) {
  auto* self = static_cast<CCutCollectionMakeDlg*>(context);
  if (message == plat::WM_RBUTTONUP) {
    self->OnContextMenu();
    return 1;
  }
  (void)wparam;
  return 0;
}

// The placement helper sees each message first, and one it handles goes no further. d_ is set
// before OnInit, which already uses it.
std::intptr_t CCutCollectionMakeDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                          std::intptr_t lparam, void* context) {
  auto* self = static_cast<CCutCollectionMakeDlg*>(context);
  if (self->place_.Message(d, message, lparam)) return 1;
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      self->OnInit();
      return 1;
    case plat::WM_PAINT: {
      auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
      if (!self->ready_ || !surface) return 0;
      CollectionStylePaint(d, surface);
      CollectionDrawFrame(d, surface, !self->no_item_);
      return 0;
    }
    case plat::WM_NOTIFY: {
      // The notification's record arrives in lparam; those from controls other than the tree are
      // ignored.
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (int(wparam) != MAKE_ID_TREE || !h) return 0;
      return CollectionTreeNotify(d, MAKE_ID_TREE, *h, self->Library, self->label_start_,
                                  [self](int item) { self->OnLeave(item); }, [self] { self->ShowSelected(); });
    }
    case plat::WM_CLOSE:
      d.end(plat::IDCANCEL);
      return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case plat::IDOK: self->OnOK(); return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        case MAKE_ID_CHOOSE_PICTURE: self->ChoosePicture(); return 1;
        case MAKE_ID_KIND:
          // The typed values are taken into cur_ first, because ShowKind rewrites all four edits
          // from it; without this step, changing the kind would undo unsaved numbers.
          if (code == plat::CBN_SELCHANGE) {
            for (int j = 0; j < 4; ++j)
              self->cur_.Values[j] = plat::c_atof(d.text(MAKE_ID_VALUE_FIRST + j).c_str());
            self->ShowKind(d.list_selection(MAKE_ID_KIND));
          }
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}
