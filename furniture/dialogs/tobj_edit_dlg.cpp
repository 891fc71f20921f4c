/*
 * Runs a modeless editor for a parametric object: a tree of the object and its parts, a grid with
 * the selected node's parameters, and a picture. FillTree walks the object into nodes_, prunes
 * nodes with nothing to edit and selects the last used one; LoadNodeParams then reads that node
 * into tobj_state->own, from which the grid is filled. Leaving a node or confirming writes the
 * grid back, checks it and applies it to the object. TObjRunEditor owns the outer loop: it opens a
 * dialog, waits for its answer, rebuilds the object and, after Apply, opens a new dialog on the
 * result.
 */
#include "furniture/dialogs/tobj_edit_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/post_input.h"
#include "core/app/seams.h"
#include "core/files/filetest.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/tobj/tobj_create.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_mark.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_set.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_record.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "macro/value.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/text/numfmt.h"
#include "platform/ui/tree_pics.h"
#include "render/draw/draw.h"
#include "scene/attr/attr_defs.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kTObjEditTemplate = "#11526";
constexpr int kEdTree = 701, kEdGrid = 531, kEdPicture = 471, kEdStatus = 472, kEdOnlyLocked = 431;
constexpr int kEdArea = 1023, kEdOk = 201, kEdApply = 202;
// Commands the dialog posts to itself, so that they run after the message in hand is finished.
constexpr int kEdNoNode = 900, kEdRestoreRow = 901, kEdEditEnded = 902;
// A menu choice arrives as base + field index + 1: the second tree entry is 1002, the fourth grid
// entry 1104.
constexpr int kEdTreeMenuBase = 1000, kEdGridMenuBase = 1100;
constexpr int kEdFieldTexts = 5990, kEdStopTexts = 5966, kEdTreeMenu = 5991, kEdGridMenu = 5992;
constexpr int kEdFinishFirst = 35500;
constexpr unsigned kEdVkApps = 0x5D;
constexpr const char* kEdPlaceKey = "CTObjEditDlg.Form";
constexpr std::uint32_t kEdPictureMask = 0x00FF00FF;

// The walk's hook gets no dialog pointer, so VisitHook finds the open editor here.
CTObjEditDlg* g_tobj_edit_dialog = nullptr;

// Gives an empty string both when the attribute is not defined and when the object does not carry
// it; callers treat the two alike.
std::string ed_attr_text(const char* name, const ENT_HEADER* object) {
  const std::int32_t definition = blk_find_by_name(name);
  if (!definition) return {};
  std::vector<char> value(ATTR_VALUE_MAX + 1, '\0');
  return obj_get_attr(definition, object, value.data()) ? std::string(value.data()) : std::string();
}

}  // namespace

// Prefers the article, then the product row's name, then the number, as in "#57". Returns 1 with
// the text set, or 4 with the text untouched when there is no object or its description cannot be
// read.
int TObjObjectLabel(ENT_HEADER* object, int kind, std::string* text) {
  (void)kind;
  std::string bytes;
  TObjDescrHead head;
  int error = 0;
  if (!object || !tobj_object_description(object, &bytes) || !tobj_descr_parse_head(bytes.data(), &head, &error))
    return 4;
  if (!head.article.empty()) {
    *text = head.article;
  } else if (const TObjProductRow* row = tobj_product_row(head.product); row && row->name && row->name[0]) {
    *text = row->name;
  } else {
    *text = "#" + std::to_string(head.product);
  }
  return 1;
}

CTObjEditDlg* tobj_edit_dialog() { return g_tobj_edit_dialog; }

// The dialog sees each key first; the grid's own handling gets just those GridKey does not claim.
void CTObjEditGridCtrl::OnKeyDown(unsigned vk, unsigned mods) {
  if (owner_ && owner_->GridKey(vk, (mods & gridkit::MOD_CTRL) != 0, (mods & gridkit::MOD_SHIFT) != 0)) return;
  CGridCtrl::OnKeyDown(vk, mods);
}

CTObjEditDlg::CTObjEditDlg(ENT_HEADER* object) : object_(object), grid_(this) {
  g_tobj_edit_dialog = this;
  grid_.SetColumnCount(TOBJ_COLUMNS);
  grid_.SetColumnWidth(TOBJ_COL_PROMPT, 170);
  grid_.SetColumnWidth(TOBJ_COL_VALUE, 110);
  for (int c = TOBJ_COL_BY_MANUAL; c < TOBJ_COLUMNS; ++c) grid_.SetColumnWidth(c, 22);
}

CTObjEditDlg::~CTObjEditDlg() {
  // The window's Proc and hooks hold this object as their context, so the window must not outlive
  // it.
  if (dialog_) plat::tmpl_host().destroy_modeless(dialog_);
  // Cleared only while it still points here, so that a dialog made later keeps its entry.
  if (g_tobj_edit_dialog == this) g_tobj_edit_dialog = nullptr;
}

plat::TmplDialog* CTObjEditDlg::Create() {
  return plat::tmpl_host().create_modeless(nullptr, kTObjEditTemplate, &CTObjEditDlg::Proc, this, 0);
}

std::string CTObjEditDlg::Status() const { return status_; }

std::string CTObjEditDlg::StackPath(bool leave_out_details) const {
  std::string path;
  if (tobj_state) TObjFormatCalcStack(&path, leave_out_details);
  return path;
}

std::intptr_t CTObjEditDlg::Proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context) {
  auto* self = static_cast<CTObjEditDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // InitDialog and what it calls work through dialog_, so it is set first.
      self->dialog_ = &d;
      self->InitDialog();
      return 0;
    case plat::WM_COMMAND:
      return self->Command(static_cast<int>(plat::lo_word(wparam)), plat::hi_word(wparam)) ? 1 : 0;
    case plat::WM_NOTIFY: return self->Notify(reinterpret_cast<const plat::NotifyHeader*>(lparam));
    case plat::WM_PAINT:
      if (lparam) self->PaintPicture(reinterpret_cast<plat::Surface2D*>(lparam));
      return 0;
    case plat::WM_SIZE:
      // The new width is in the low word and the height in the high word: 0x012C01A4 is 420 by
      // 300. The anchors go first because Layout divides the area control they have just resized.
      self->anchors_.apply(d, static_cast<int>(lparam & 0xFFFF), static_cast<int>((lparam >> 16) & 0xFFFF));
      self->Layout();
      return 1;
    case plat::WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<plat::MinMaxInfo*>(lparam);
      info->min_width = 420;
      info->min_height = 300;
      return 1;
    }
    case plat::WM_CLOSE: self->Cancel(); return 1;
    case plat::WM_DESTROY:
      // The placement is saved while the dialog can still be asked; clearing dialog_ afterwards
      // turns later calls such as Layout or ShowStatus into no-ops on the window.
      dlg_placement_save(d, kEdPlaceKey);
      self->dialog_ = nullptr;
      return 0;
    default: return 0;
  }
}

void CTObjEditDlg::InitDialog() {
  plat::TmplDialog& d = *dialog_;
  const std::string article = ed_attr_text("Article", object_);
  title_ = article.empty() ? txt_res_field(kEdFieldTexts, 12) : txt_res_field(kEdFieldTexts, 11) + article;
  if (blk_find_by_name("CatIDT")) {
    const std::string cat = ed_attr_text("CatIDT", object_);
    if (!cat.empty()) title_ += " - (" + cat + ")";
  }
  d.set_caption(title_.c_str());
  d.show(kEdStatus, false);
  d.show(kEdOnlyLocked, true);
  d.show(kEdArea, false);
  // Must precede the placement's restore, which takes the width and height the anchors recorded.
  anchors_.take(d, {{kEdApply, 100, 100, 100, 100},
                    {kEdOk, 100, 100, 100, 100},
                    {plat::IDCANCEL, 100, 100, 100, 100},
                    {kEdArea, 0, 0, 100, 100},
                    {kEdStatus, 0, 100, 100, 100},
                    {kEdOnlyLocked, 0, 100, 0, 100}});
  dlg_placement_restore(d, kEdPlaceKey, anchors_.width(), anchors_.height());
  only_locked_ = opt_get_int("TObjEditDlg.OnlyLock", 0) != 0;
  d.set_check(kEdOnlyLocked, only_locked_ ? 1 : 0);
  gorz_pos_ = opt_get_int("TObjEditDlg.GorizPos", 127);
  vert_pos_ = opt_get_int("TObjEditDlg.VertPos", 217);
  d.enable(kEdApply, modified_);
  d.set_hook(kEdTree, &CTObjEditDlg::TreeHook, this);
  d.set_hook(kEdGrid, &CTObjEditDlg::GridHook, this);
  grid_.SetOwner([this](const gridkit::NM_GRIDVIEW& n) -> std::intptr_t { return GridNotify(n) ? 0 : 0; });
  Layout();
  gridkit::tmpl_grid_show(d, kEdGrid, grid_);
  // An empty tree ends the editor with a message, but not while the filter is on: then the user
  // can still untick it to see the other nodes.
  if (!FillTree(true) && !only_locked_) d.post(plat::WM_COMMAND, kEdNoNode, 0);
  d.post(plat::WM_COMMAND, kEdRestoreRow, 0);
}

// The picture above the tree, the tree below it and the grid to the right,
// split at the two kept positions inside the area the template gives them.
void CTObjEditDlg::Layout() {
  if (!dialog_) return;
  plat::TmplDialog& d = *dialog_;
  const plat::UiRect a = d.rect(kEdArea);
  const int w = a.right - a.left, h = a.bottom - a.top;
  // With an area 500 wide and vert_pos_ 217 the split lies 217 from the left: picture and tree end
  // at 215, the grid starts at 219. The inner max keeps the upper bound from falling below 10 in a
  // tiny area, since std::clamp needs ordered bounds.
  const int x = a.left + std::clamp(vert_pos_, 10, std::max(10, w - 10));
  const int y = a.top + std::clamp(gorz_pos_, 10, std::max(10, h - 10));
  d.move(kEdPicture, {a.left, a.top, x - 2, y - 2});
  d.move(kEdTree, {a.left, y + 2, x - 2, a.bottom});
  d.move(kEdGrid, {x + 2, a.top, a.right, a.bottom});
  const plat::UiRect g = d.rect(kEdGrid);
  // The scroll position is kept, and the viewport stays at least one pixel each way even when the
  // control has collapsed.
  grid_.SetViewport(grid_.ScrollX(), grid_.ScrollY(), std::max(g.right - g.left, 1), std::max(g.bottom - g.top, 1));
}

void CTObjEditDlg::PaintPicture(plat::Surface2D* surface) {
  if (!dialog_ || !tobj_state) return;
  const plat::UiRect r = dialog_->rect(kEdPicture);
  const char* draw = tobj_state->product_draw;
  if (!draw[0]) return;
  std::string file = tobj_pictures_folder() + draw;
  // A picture missing from the first folder is looked for in the default one; if neither has it,
  // nothing is drawn.
  if (!file_exists(file.c_str(), 0)) file = tobj_default_pictures_folder() + draw;
  if (!file_exists(file.c_str(), 0)) return;
  const plat::UiRect inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  if (app_seams.picture_file_draw) app_seams.picture_file_draw(surface, file.c_str(), &inner);
}

// The status line and the filter's check box take turns on the screen, so showing one hides the
// other; HideStatus reverses it. The text is kept in status_ even without a window.
void CTObjEditDlg::ShowStatus(const std::string& text) {
  status_ = text;
  if (!dialog_) return;
  dialog_->show(kEdOnlyLocked, false);
  dialog_->set_text(kEdStatus, text.c_str());
  dialog_->show(kEdStatus, true);
}

void CTObjEditDlg::HideStatus() {
  status_.clear();
  if (!dialog_) return;
  dialog_->show(kEdStatus, false);
  dialog_->show(kEdOnlyLocked, true);
}

// --- The tree ---

int CTObjEditDlg::NodeOfObject(const ENT_HEADER* object) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].object == object) return static_cast<int>(i);
  return -1;
}

int CTObjEditDlg::NodeOfItem(int item) const {
  if (!item) return -1;
  // Removed nodes are skipped because they never receive a tree item; item 0 means no selection.
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (!nodes_[i].removed && nodes_[i].item == item) return static_cast<int>(i);
  return -1;
}

ENT_HEADER* CTObjEditDlg::SelectedObject() {
  if (!dialog_) return nullptr;
  const int node = NodeOfItem(dialog_->tree_selection(kEdTree));
  return node < 0 ? nullptr : nodes_[static_cast<std::size_t>(node)].object;
}

int CTObjEditDlg::VisitHook(ENT_HEADER* object, OMOD_WALK*) {
  return g_tobj_edit_dialog ? g_tobj_edit_dialog->VisitNode(object) : 3;
}

// Records one walked object as a node and answers 1, or answers 3 when it has no label. The parent
// is looked up among the nodes already recorded, so a parent's index is lower than its child's,
// which FillTree relies on.
int CTObjEditDlg::VisitNode(ENT_HEADER* object) {
  Node node;
  if (TObjObjectLabel(object, 0, &node.label) != 1) return 3;
  node.object = object;
  node.parent = object->owner ? NodeOfObject(object->owner) : -1;
  TObjOwnParams table{};
  const bool read = TObjReadObjectParams(object, &table) != 0;
  node.path = StackPath(true);
  if (read && tobj_state && !tobj_state->product_no_edit) {
    const int user = tobj_user_level();
    for (int i = 0; i < table.count && !node.editable; ++i)
      node.editable = only_locked_ ? (table.flags[i] & TOBJ_FLAG_LOCAL) != 0 : table.levels[i] >= user;
  }
  tobj_own_free(&table);
  nodes_.push_back(std::move(node));
  return 1;
}

// Removes leaves with nothing to edit and carries the removal upwards. In a chain root, A, B with
// neither A nor B editable, B goes first, then A, now a leaf itself; the root stays because it has
// no parent.
void CTObjEditDlg::PruneLockedLeaves(int node, bool from_child) {
  std::vector<int> children;
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (!nodes_[i].removed && nodes_[i].parent == node) children.push_back(static_cast<int>(i));
  if (!children.empty()) {
    // Called from a removed child while siblings remain: the node is still a branch, and the
    // caller's loop visits those siblings itself.
    if (from_child) return;
    for (int child : children) PruneLockedLeaves(child, false);
    return;
  }
  Node& n = nodes_[static_cast<std::size_t>(node)];
  if (n.editable || n.parent < 0) return;
  n.removed = true;
  PruneLockedLeaves(n.parent, true);
}

// Searches the whole subtree without stopping at a match, so among nodes with the same path the
// last one visited stays selected. path_restored_ tells OnCommand901 that the stored row belongs
// to this node.
void CTObjEditDlg::SelectNodeByPath(int node, const std::string& path) {
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  if (n.path == path) {
    dialog_->tree_select(kEdTree, n.item);
    path_restored_ = true;
  }
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (!nodes_[i].removed && nodes_[i].parent == node) SelectNodeByPath(static_cast<int>(i), path);
}

// Builds the tree anew; false means the walk recorded no node. On the first call only the pictures
// are set, on later ones the old contents are saved and cleared beforehand.
bool CTObjEditDlg::FillTree(bool first) {
  plat::TmplDialog& d = *dialog_;
  if (only_locked_) extra_columns_ = true;
  if (first) {
    plat::TreePictures pictures;
    if (plat::tree_pictures_from_bitmap("ObjTree16c24", 16, kEdPictureMask, pictures))
      plat::tmpl_tree_set_pictures(d, kEdTree, pictures);
  } else {
    TObjFreeQueryTables();
    d.tree_reset(kEdTree);
    if (grid_.GetRowCount() > 2) ShowExtraColumns(true);
    // Has to come before DeleteAllItems, because SaveSettings stores the main column widths only
    // while the grid has more than two rows.
    SaveSettings();
    grid_.DeleteAllItems();
    grid_.Invalidate();
    first_fill_ = true;
  }
  nodes_.clear();
  if (object_) {
    OMOD_WALK walk;
    omod_walk_init(&walk);
    walk.mode = 0;
    walk.pre = &CTObjEditDlg::VisitHook;
    omod_walk_object(object_, &walk);
  }
  TObjFreeQueryTables();
  if (nodes_.empty()) {
    FillGrid();
    return false;
  }
  // Node 0 is the walk's first object; it has no parent and therefore survives the pruning, so it
  // can be selected below.
  PruneLockedLeaves(0, false);
  for (Node& n : nodes_) {
    if (n.removed) continue;
    // The parent's item already exists: parents precede children in nodes_, and a node is pruned
    // only once it has no children left.
    const int parent = n.parent >= 0 ? nodes_[static_cast<std::size_t>(n.parent)].item : 0;
    n.item = d.tree_add(kEdTree, parent, n.label.c_str(), reinterpret_cast<std::intptr_t>(n.object));
    plat::tmpl_tree_set_item_pictures(d, kEdTree, n.item, n.editable ? 0 : 2, n.editable ? 1 : 3);
  }
  // A second pass, so that every item has its children by the time it is expanded.
  for (const Node& n : nodes_)
    if (!n.removed) d.tree_expand(kEdTree, n.item, true);
  std::string path;
  opt_get_string(&path, "TObjEditDlg.CurrPath", "");
  // The root is the fallback; SelectNodeByPath moves the selection when the stored path is found.
  d.tree_select(kEdTree, nodes_[0].item);
  SelectNodeByPath(0, path);
  // The program's selection tells nothing: the node is taken up here.
  if (ENT_HEADER* chosen = SelectedObject()) obj_highlight(chosen);
  LoadNodeParams(false);
  return true;
}

// Reads the selected node's parameters into tobj_state->own. With reload_only the grid is left as
// it is, which callers use after a failed check to replace the rejected values with the object's
// own.
bool CTObjEditDlg::LoadNodeParams(bool reload_only) {
  if (reload_only) TObjFreeQueryTables();
  bool loaded = false;
  if (ENT_HEADER* chosen = SelectedObject(); chosen && tobj_state) {
    mac_mark_value_stack();
    TObjOwnParams table{};
    loaded = TObjReadObjectParams(chosen, &table) != 0;
    if (loaded) {
      tobj_own_free(&tobj_state->own);
      // Ownership of the arrays passes to tobj_state by this plain copy, so the local table must
      // not be freed here; the previous one was freed just above.
      tobj_state->own = table;
      TObjOwnParams& own = tobj_state->own;
      if (tobj_seams.assign_dependence_types)
        loaded = tobj_seams.assign_dependence_types(own.count, own.names, own.types, own.values,
                                                    own.dependence_ids, own.dependence_names) != 0;
    }
    mac_release_value_stack();
  }
  if (!loaded) TObjFreeQueryTables();
  if (!reload_only) {
    if (dialog_) dialog_->invalidate();
    if (extra_columns_) SaveExtraColumnWidths();
    FillGrid();
  }
  return loaded;
}

// Called while the old node is still selected. False means the grid's values could not be taken or
// did not pass the check, and the node must not be left; an unchanged grid skips both the check
// and the apply.
bool CTObjEditDlg::LeaveNode() {
  ENT_HEADER* old = SelectedObject();
  bool changed = false;
  if (!ApplyGridToTable(&changed)) return false;
  if (changed) {
    rebuild_ = true;
    // The check stands before TObjApplyParams, so values that fail it never reach the object.
    if (!CheckValids()) {
      LoadNodeParams(true);
      return false;
    }
    if (old) TObjApplyParams(old);
  }
  TObjFreeQueryTables();
  return true;
}

std::intptr_t CTObjEditDlg::Notify(const plat::NotifyHeader* header) {
  if (!header || header->id != kEdTree) return 0;
  const auto* n = reinterpret_cast<const plat::TreeViewNotify*>(header);
  if (header->code == plat::TVN_SELCHANGING) {
    if (editing_) {
      ShowStatus(txt_load(kEdFinishFirst));
      // Answering 1 to TVN_SELCHANGING refuses the change; it happens while a cell is being edited
      // and when LeaveNode fails.
      return 1;
    }
    return LeaveNode() ? 0 : 1;
  }
  if (header->code == plat::TVN_SELCHANGED) {
    // The items' data are the object pointers FillTree gave to tree_add; 0 stands for no item.
    if (n->old_data) obj_redraw_plain(reinterpret_cast<ENT_HEADER*>(n->old_data));
    if (n->new_data) obj_highlight(reinterpret_cast<ENT_HEADER*>(n->new_data));
    LoadNodeParams(false);
    return 1;
  }
  return 0;
}

// --- Commands ---

void CTObjEditDlg::StoreCurrentPlace() {
  opt_set_text("TObjEditDlg.CurrPath", StackPath(true).c_str());
  opt_set_int("TObjEditDlg.CurrRow", grid_.GetFocusCell().row);
}

// Takes the grid's values, checks and applies them, and sets answer 1, which ends the dialog for
// both OK and Apply; after Apply the runner opens a new one. A failed write or check leaves it
// open.
void CTObjEditDlg::ApplyAndClose() {
  if (answer_) return;
  bool changed = false;
  const int written = ApplyGridToTable(&changed);
  if (apply_) {
    if (written && (changed || modified_)) {
      rebuild_ = true;
    } else {
      // Apply with nothing changed is no reason to rebuild: the flag is dropped and the user
      // returns to the grid.
      apply_ = false;
      FocusGrid();
      return;
    }
  } else if (changed || modified_) {
    rebuild_ = true;
  }
  if (!written) return;
  if (changed) {
    if (!CheckValids()) {
      LoadNodeParams(true);
      return;
    }
    if (ENT_HEADER* chosen = SelectedObject()) TObjApplyParams(chosen);
  }
  StoreCurrentPlace();
  SaveSettings();
  TObjFreeQueryTables();
  answer_ = 1;
  txtparam_set_value(1);
}

// The runner rebuilds only for answer 1, so after answer 2 a rebuild_ flag set earlier by leaving
// a changed node has no effect.
void CTObjEditDlg::Cancel() {
  if (answer_) return;
  cancelling_ = true;
  TObjFreeQueryTables();
  answer_ = 2;
  txtparam_set_value(2);
}

void CTObjEditDlg::ToggleOnlyLocked() {
  if (!dialog_) return;
  // The check box is the source of the state, so the Ctrl+E handlers flip it before calling this.
  only_locked_ = dialog_->check(kEdOnlyLocked) != 0;
  StoreCurrentPlace();
  FillTree(false);
  dialog_->post(plat::WM_COMMAND, kEdRestoreRow, 0);
}

void CTObjEditDlg::OnCommand901() {
  plat::TmplDialog& d = *dialog_;
  if (!path_restored_) {
    d.set_focus(kEdTree);
    return;
  }
  // Good for one restore only; a later refill must find its path again before the row is used.
  path_restored_ = false;
  const int row = opt_get_int("TObjEditDlg.CurrRow", -1);
  // Row 0 is not accepted, nor are rows past the end or hidden ones, whose height is 0; the
  // default -1 ends here too.
  if (row < 1 || row >= grid_.GetRowCount() || grid_.GetRowHeight(row) == 0) return;
  grid_.SetFocusCell(row, TOBJ_COL_VALUE);
  SelectRowColumns(row);
  grid_.EnsureVisible(row, TOBJ_COL_VALUE);
  d.set_focus(kEdGrid);
}

// Starts at the focused row, or at row 1 when there is none, and goes down past hidden rows: with
// rows 1 and 2 at height 0 it lands on row 3. If no visible row follows, the focus stays where it
// was.
void CTObjEditDlg::FocusGrid() {
  if (!dialog_) return;
  const gridkit::CCellID focus = grid_.GetFocusCell();
  const int rows = grid_.GetRowCount();
  int row = focus.row >= 1 && focus.row < rows ? focus.row : 1;
  const int col = focus.col >= 1 ? focus.col : 1;
  while (row < rows && grid_.GetRowHeight(row) == 0) ++row;
  if (row >= rows) return;
  grid_.SetFocusCell(row, col);
  SelectRowColumns(row);
  dialog_->set_focus(kEdGrid);
}

bool CTObjEditDlg::Command(int id, unsigned code) {
  switch (id) {
    case kEdOk:
      ApplyAndClose();
      return true;
    case kEdApply:
      apply_ = true;
      ApplyAndClose();
      return true;
    case plat::IDCANCEL: Cancel(); return true;
    case plat::IDOK: return true;  // Enter never closes the editor
    case kEdOnlyLocked:
      if (code == plat::BN_CLICKED) ToggleOnlyLocked();
      return true;
    case kEdNoNode:
      msg_show(13001, txt_res_field(kEdStopTexts, 5), 0);
      Cancel();
      return true;
    case kEdRestoreRow: OnCommand901(); return true;
    case kEdEditEnded: OnValueEditEnded(); return true;
    case kEdTreeMenuBase + 1: FocusGrid(); return true;
    case kEdTreeMenuBase + 2:
    case kEdGridMenuBase + 2: ApplyAndClose(); return true;
    case kEdGridMenuBase + 1: dialog_->set_focus(kEdTree); return true;
    case kEdGridMenuBase + 4:
      extra_columns_ = !extra_columns_;
      ShowExtraColumns(true);
      grid_.Invalidate();
      return true;
    default: return false;
  }
}

// A menu of the text's fields, its choice posted to the dialog as a command.
static void ed_popup(plat::TmplDialog& d, int text_id, int count, int base, int greyed, int checked) {
  // Commands are derived from field positions, so a text with another number of fields gives no
  // menu rather than wrong commands.
  if (txt_res_field_count(text_id) != count) return;
  std::vector<plat::UiMenuItem> items;
  for (int i = 0; i < count; ++i) {
    const std::string text = txt_res_field(text_id, i);
    if (!text.empty() && text[0] == '-') {
      // A separator still uses up its number: with a dash as third of four fields, the last choice
      // is base + 4.
      items.push_back({0, {}, true, false, false});
      continue;
    }
    items.push_back({base + i + 1, text, false, i == greyed, i == checked});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::TmplDialog* dialog = &d;
  plat::ui().popup_menu_to(d.handle(), items, x, y, [dialog](int command) {
    if (command > 0) dialog->post(plat::WM_COMMAND, static_cast<std::uintptr_t>(command), 0);
  });
}

void CTObjEditDlg::TreeMenu() {
  // The first entry leads to the grid, so it is greyed while the grid has no visible rows.
  if (dialog_) ed_popup(*dialog_, kEdTreeMenu, 2, kEdTreeMenuBase, visible_rows_ == 0 ? 0 : -1, -1);
}

void CTObjEditDlg::GridMenu() {
  if (dialog_) ed_popup(*dialog_, kEdGridMenu, 4, kEdGridMenuBase, -1, extra_columns_ ? 3 : -1);
}

// True means the key is used up and must not reach the grid. Ctrl+A is swallowed without any
// action.
bool CTObjEditDlg::GridKey(unsigned vk, bool ctrl, bool shift) {
  if (vk == gridkit::VK_RETURN && ctrl) {
    ApplyAndClose();
    return true;
  }
  if (vk == gridkit::VK_ESCAPE && !ctrl && !shift) {
    Cancel();
    return true;
  }
  if (ctrl && vk == 'A') return true;
  if (ctrl && vk == 'E') {
    if (dialog_) {
      dialog_->set_check(kEdOnlyLocked, dialog_->check(kEdOnlyLocked) ? 0 : 1);
      ToggleOnlyLocked();
    }
    return true;
  }
  if (ctrl && vk == 'T') {
    if (dialog_) dialog_->set_focus(kEdTree);
    return true;
  }
  return vk == kEdVkApps;
}

std::intptr_t CTObjEditDlg::TreeHook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam, void* context) {
  auto* self = static_cast<CTObjEditDlg*>(context);
  if (message == plat::WM_KEYDOWN) {
    const bool ctrl = (lparam & plat::KEYMOD_CTRL) != 0, shift = (lparam & plat::KEYMOD_SHIFT) != 0;
    const unsigned vk = static_cast<unsigned>(wparam);
    if (vk == gridkit::VK_RETURN) {
      if (ctrl) self->ApplyAndClose();
      return 1;  // Enter alone stays in the tree
    }
    if (vk == gridkit::VK_ESCAPE && !ctrl && !shift) {
      self->Cancel();
      return 1;
    }
    if (ctrl && vk == 'E') {
      d.set_check(kEdOnlyLocked, d.check(kEdOnlyLocked) ? 0 : 1);
      self->ToggleOnlyLocked();
      return 1;
    }
    if (ctrl && vk == 'T') {
      if (self->visible_rows_ > 0) self->FocusGrid();
      return 1;
    }
    if (vk == kEdVkApps) {
      self->TreeMenu();
      return 1;
    }
    return 0;
  }
  if (message == plat::WM_RBUTTONDOWN) {
    // The casts through int16 keep the sign, so a coordinate word of 0xFFFF is read as -1, not
    // 65535.
    const int x = static_cast<std::int16_t>(lparam & 0xFFFF), y = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
    const int item = d.tree_item_at(kEdTree, x, y);
    if (!item) return 1;
    const int old_item = d.tree_selection(kEdTree);
    if (item != old_item) {
      // tree_select from code sends no notifications, so both are made by hand in the tree's own
      // order: SELCHANGING may refuse, then the item is selected, then SELCHANGED loads the node.
      // The menu opens only if the change went through.
      plat::TreeViewNotify n{{kEdTree, plat::TVN_SELCHANGING}, old_item, item, d.tree_data(kEdTree, old_item),
                             d.tree_data(kEdTree, item)};
      if (self->Notify(&n.hdr)) return 1;
      d.tree_select(kEdTree, item);
      n.hdr.code = plat::TVN_SELCHANGED;
      self->Notify(&n.hdr);
    }
    self->TreeMenu();
    return 1;
  }
  return 0;
}

std::intptr_t CTObjEditDlg::GridHook(plat::TmplDialog&, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam, void* context) {
  auto* self = static_cast<CTObjEditDlg*>(context);
  // The grid control's own message range is played into grid_; keys and the right button are
  // handled below.
  if (message >= plat::TMPL_GRID_CLICK && message <= plat::TMPL_GRID_ROWS)
    return gridkit::tmpl_grid_play(self->grid_, message, wparam, lparam) ? 1 : 0;
  if (message == plat::WM_KEYDOWN) {
    const unsigned mods = ((lparam & plat::KEYMOD_CTRL) ? gridkit::MOD_CTRL : 0u) |
                          ((lparam & plat::KEYMOD_SHIFT) ? gridkit::MOD_SHIFT : 0u);
    if (static_cast<unsigned>(wparam) == gridkit::VK_RETURN && !mods) return 1;  // never closes
    self->grid_.OnKeyDown(static_cast<unsigned>(wparam), mods);
    return 1;
  }
  if (message == plat::WM_RBUTTONDOWN) {
    self->GridMenu();
    return 1;
  }
  return 0;
}

void CTObjEditDlg::SaveSettings() {
  static const char* const kWidthNames[3] = {"TObjEditDlg.GC_Prompt", "TObjEditDlg.GC_Value",
                                             "TObjEditDlg.GC_ByManual"};
  if (grid_.GetRowCount() > 2)
    for (int c = 0; c < 3; ++c) opt_set_int(kWidthNames[c], grid_.GetColumnWidth(c));
  if (extra_columns_) SaveExtraColumnWidths();
  opt_set_int("TObjEditDlg.VertPos", vert_pos_);
  opt_set_int("TObjEditDlg.GorizPos", gorz_pos_);
  opt_set_int("TObjEditDlg.OnlyLock", only_locked_ ? 1 : 0);
}

// --- The entry ---

namespace {

// The rebuild of the edited object with the journal off and drawing
// suppressed; the engine's result.
int ed_rebuild(ENT_HEADER* object, ENT_HEADER** new_object) {
  const plat::CursorHandle cursor = plat::ui().set_cursor(plat::ui().wait_cursor());
  // The answer tells whether the journal was running; only then is it started again, so a caller
  // that had stopped it finds it stopped.
  const int journal = undo_stop_journal();
  // The old value is put back rather than 0, so an outer suppression survives the rebuild.
  const int suppressed = draw_state.suppressed;
  draw_state.suppressed = 1;
  TObjCollectParts(object);
  tobj_state->rebuilt = object;
  const int result = TObjRebuildObject(object, new_object);
  tobj_state->rebuilt = nullptr;
  TObjClearPartList();
  if (journal) undo_start_journal();
  draw_state.suppressed = suppressed;
  TObjFreeQueryTables();
  plat::ui().set_cursor(cursor);
  return result;
}

int ed_seam_run(ENT_HEADER** object, ENT_HEADER** out) { return TObjRunEditor(object, out); }

}  // namespace

// Returns 0 for a cancel with nothing applied, 3 for a finished edit, or the wait's own code when
// it ended without an answer. OK without changes gives 3 with *new_object null unless an earlier
// Apply left a result. On 3 with a new object, *object is the one it replaces.
int TObjRunEditor(ENT_HEADER** object, ENT_HEADER** new_object) {
  ENT_HEADER* previous = nullptr;
  int result = 0;
  bool first = true;
  for (;;) {
    *new_object = nullptr;
    // Refused on the first pass, nothing has happened yet; on a later pass the loop ends with the
    // result of the pass before.
    if (!input_post_value(0, 2)) {
      if (first) return 0;
      break;
    }
    first = false;
    CTObjEditDlg dialog(*object);
    plat::TmplDialog* window = dialog.Create();
    if (!window) {
      input_post_clear();
      result = 0;
      break;
    }
    plat::tmpl_host().play_modeless(window, [&dialog] { return dialog.Answer() != 0; });
    const int wait = dlg_wait_modeless(window->handle(), 1);
    std::int32_t answer = 0;
    if (wait == REQ_POSTED) std::memcpy(&answer, inp_answer.data, sizeof answer);
    if (wait != REQ_POSTED || answer != 1) {
      result = wait == REQ_POSTED ? 0 : wait;
      input_post_clear();
      break;
    }
    result = 3;
    bool again = false;
    if (dialog.RebuildFlag() && tobj_state) {
      const int rebuilt = ed_rebuild(*object, new_object);
      if (rebuilt != 3) {
        // A rebuild that did not give 3 opens the editor again on the same object, and *new_object
        // is reset at the top of the loop.
        again = true;
      } else if (dialog.ApplyFlag() && *new_object) {
        tobj_copy_missing_attributes(*object, *new_object);
        obj_redraw_batch_begin();
        obj_erase(*object);
        // One replaced object is kept. If Apply turns A into B and then B into C, A is destroyed
        // at the second step, B waits in previous and the next dialog edits C.
        if (previous) obj_destroy(previous, &scene_state.scene_objects);
        previous = *object;
        *object = *new_object;
        *new_object = nullptr;
        obj_redraw_refresh(*object);
        obj_redraw_batch_end();
        again = true;
      }
    }
    input_post_clear();
    if (!again) break;
  }
  // A cancel after an Apply still has a change to report. In the example the caller gets B in
  // *object and C in *new_object, just as after a single edit.
  if (result == 0) {
    if (!previous) return 0;
    result = 3;
  }
  if (result == 3 && !*new_object && previous) {
    *new_object = *object;
    *object = previous;
    previous = nullptr;
  }
  // Still set when the last OK built a further object or the wait ended otherwise; it was erased
  // from the screen when it was replaced.
  if (previous) obj_destroy(previous, &scene_state.scene_objects);
  return result;
}

// Puts the editor in the slot the marking code offers for it.
void tobj_editor_install() { tobj_mark_seams.editor_run = &ed_seam_run; }
