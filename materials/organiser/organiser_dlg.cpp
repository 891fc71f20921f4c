/*
 * Runs the material organiser: a library tree beside a pattern page and a render page, with
 * commands to create, rename, delete, find, check and list materials. A new selection goes through
 * SelectionChanged, which loads the item's record and parameter rows into current_, set_,
 * look_name_ and folder_ and then refreshes the page in front. The pages call back through
 * Command, Render, EditSelectedLabel and Close. Tree items are numbered from 1, the root first,
 * and the numbers hold only until the next FillTree, so code that changes the library keeps node
 * pointers and calls Refill. The free functions at the top load and save one material's rows and
 * work without the dialog.
 */
#include "materials/organiser/organiser_dlg.h"

#include <algorithm>
#include <cstring>

#include "core/app/app_state.h"
#include "core/params/uniptab.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/help.h"
#include "frame/helpers/wnd_helpers.h"
#include "furniture/util/module_utils.h"
#include "materials/dialogs/mappers_dlg.h"
#include "materials/manager/looks.h"
#include "materials/manager/manager.h"
#include "materials/organiser/organiser_entry.h"
#include "platform/text/numfmt.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/fastfind.h"

namespace {

constexpr int kOrgTexts = 13954, kOrgMenu = 13955, kOrgChoosingMenu = 13987, kOrgCheckTexts = 13956;
constexpr int kOrgPatternCaption = 5327, kOrgRenderCaption = 5328, kOrgRenameTexts = 38850;
constexpr int kOrgFindSet = 3021;
constexpr const char* kOrgSetCriteria = "MatOrginizer.Find.Criteria";
constexpr const char* kOrgSetPart = "MatOrginizer.Find.Part";
constexpr const char* kOrgSetLastBranch = "MatOrginizer.LastBranch";
constexpr const char* kOrgSetOnlyMat = "MatOrginizer.OnlyMat";
constexpr const char* kOrgSetSorted = "MatOrginizer.Sorted";
constexpr unsigned kOrgKeyF2 = 0x71, kOrgKeyF3 = 0x72, kOrgKeyF4 = 0x73;

// A missing text field gives an empty string, so the result can go straight into a format or a
// message.
std::string org_text(int id, int n) {
  const char* t = txt_res_field(id, n);
  return t ? t : "";
}

int org_box(plat::TmplDialog* d, const std::string& text, unsigned type) {
  return ui_message_box(d ? d->handle() : plat::ui().main_window(), text.c_str(), "", type, 1);
}

// The parameter store of one material.
struct OrgMaterialParams {
  explicit OrgMaterialParams(std::int32_t id)
      : table(UNIPAR_KEY0_NUMBER, app_state.app_db_connection, MATORG_TABLE_NUM, MATORG_TABLE_STR, nullptr) {
    table.key0_id = id != 0 ? id : -1;
    table.key1 = 0;
  }
  CUniParTable table;
};

// What a material made after a look is called: the look's shown text, else
// its name (the last part of its dotted path).
std::string org_look_item_name(const char* look_name) {
  const std::int32_t look = look_name && *look_name ? MatLibFindLookByName(look_name) : 0;
  const LOOK_ENTRY* entry = look > 0 ? MatLibValidEntry(look) : nullptr;
  MatLibManager* manager = matlib_manager();
  if (entry && entry->item && manager) {
    std::string name, shown;
    manager->GetItemTexts(entry->item->own_index, &name, nullptr, &shown);
    if (!shown.empty() || !name.empty()) return shown.empty() ? name : shown;
  }
  const std::string dotted = look_name ? look_name : "";
  const std::size_t dot = dotted.rfind('.');
  return dot == std::string::npos ? dotted : dotted.substr(dot + 1);
}

}  // namespace

// Loads a material's rows into `set`, which must be initialised already because it is reset, not
// created. Returns 0 when the look of the first text row is in the library, 1 when there is no
// text row, and 2 when that look is not found or has no item. CheckLinks and Listing build their
// reports on these three values.
int matorg_load_params(std::int32_t id, MAPSET* set, std::string* look_name) {
  OrgMaterialParams p(id);
  p.table.Load();
  const CUniParTable& t = p.table;
  // Mapper 1 is the default, the first number row overrides it, and the first text row overrides
  // both.
  int code = 1;
  if (t.num_list.GetSize() > 0) code = t.num_list[0].Key2;
  if (t.str_list.GetSize() > 0) code = t.str_list[0].Key2;
  mapset_reset(set, code);
  if (look_name) look_name->clear();
  // Without a text row the number rows are not applied either, so the set stays as the reset left
  // it.
  if (t.str_list.GetSize() == 0) return 1;
  for (const _NumUniPar& r : t.num_list) mapset_set_value(set, r.Key3, r.ParCode, static_cast<float>(r.Value));
  std::int32_t first_look = 0;
  for (int i = 0; i < t.str_list.GetSize(); ++i) {
    const _StrUniPar& r = t.str_list[i];
    const std::int32_t look = MatLibFindLookByName(r.Text);
    // The name is handed back even when the look is not found, so that a result of 2 can still say
    // which look is missing.
    if (i == 0) {
      first_look = look;
      if (look_name) *look_name = r.Text;
    }
    if (r.ParCode == 1 && look > 0) mapset_set_value(set, r.Key3, 1, static_cast<float>(look));
  }
  const LOOK_ENTRY* entry = first_look > 0 ? MatLibValidEntry(first_look) : nullptr;
  return entry && entry->item ? 0 : 2;
}

// Turns the record into a set and the set into table rows, then saves them. The table is not
// loaded first, so it holds just the rows emitted here.
int matorg_save_params(std::int32_t id, const EXT_WORK& record) {
  MAPSET set{};
  mapset_init(&set, record.style);
  unipar_set_from_record(record, &set);
  OrgMaterialParams p(id);
  mapset_emit(
      &set,
      [](int code, int variant, int type, float value, void* table) {
        auto* t = static_cast<CUniParTable*>(table);
        // Kind 1 is the look: the set holds its number, but the row stores its name, which
        // matorg_load_params looks up again. Other kinds are written as numbers.
        if (type == 1) {
          // A look without a name is not written.
          const char* name = value > 0 ? MatLibLookName(static_cast<std::int32_t>(value)) : nullptr;
          if (name && *name) t->AddStrValues(t->key1, code, variant, 1, name, 0);
          return;
        }
        t->AddNumValues(t->key1, code, variant, type, value);
      },
      &p.table);
  mapset_free(&set);
  return p.table.Save();
}

// Items.

std::vector<int> CRivEdedaduzoDlg::Items::children(int item) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i] == item) out.push_back(static_cast<int>(i + 1));
  return out;
}

// 0 for the root and for a number outside the tree, which is what ends the climb in SelectItem.
int CRivEdedaduzoDlg::Items::parent(int item) const {
  return item >= 1 && static_cast<std::size_t>(item) <= parents.size() ? parents[static_cast<std::size_t>(item - 1)] : 0;
}

// The dialog.

CRivEdedaduzoDlg::CRivEdedaduzoDlg(CAnyStrLibVrt* library, const std::string& path, int mode, const char* filter,
                                   const char* title)
    : library_(library), path_(path), filter_(filter ? filter : ""), title_(title ? title : ""), mode_(mode) {
  // set_ must exist before the first selection, since matorg_load_params resets it; the destructor
  // frees it.
  mapset_init(&set_, 1);
  muster_.SetHost(this);
  render_.SetHost(this, mode);
}

CRivEdedaduzoDlg::~CRivEdedaduzoDlg() { mapset_free(&set_); }

int CRivEdedaduzoDlg::Run() {
  if (!library_) return DLG_END_FAILED;
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

// The item's data is the node address that AddItems stored. Null before the dialog is running and
// for item 0.
VRT_NODE* CRivEdedaduzoDlg::NodeOf(int item) const {
  return item && d_ ? reinterpret_cast<VRT_NODE*>(d_->tree_data(ID_TREE, item)) : nullptr;
}

VRT_NODE* CRivEdedaduzoDlg::SelectedNode() const { return d_ ? NodeOf(d_->tree_selection(ID_TREE)) : nullptr; }

// Compares addresses without following the pointer, item by item. 0 when the node is null or not
// in the tree.
int CRivEdedaduzoDlg::ItemOf(const VRT_NODE* node) const {
  for (std::size_t i = 0; node && i < items_.parents.size(); ++i)
    if (NodeOf(static_cast<int>(i + 1)) == node) return static_cast<int>(i + 1);
  return 0;
}

std::string CRivEdedaduzoDlg::NodePath(const VRT_NODE* node) const {
  std::string p;
  library_->GetNodePath(node, p);
  return p;
}

bool CRivEdedaduzoDlg::SelectedIsRoot() {
  const VRT_NODE* node = SelectedNode();
  return !node || node == library_->GetLibraryRoot();
}

// Answers from folder_, as the last ShowSelected left it, without asking the tree again.
bool CRivEdedaduzoDlg::SelectedIsFolder() { return folder_ != 0; }

// Adds the node and then its contents, depth first, recording each item's parent. If the tree
// refuses an item, its branch is left out.
int CRivEdedaduzoDlg::AddItems(int parent, VRT_NODE* node) {
  const bool root = node == library_->GetLibraryRoot();
  const std::string text = root ? library_->title : node->data.name;
  const int item = d_->tree_add(ID_TREE, parent, text.c_str(), reinterpret_cast<std::intptr_t>(node));
  if (item <= 0) return 0;
  if (items_.parents.size() < static_cast<std::size_t>(item)) items_.parents.resize(static_cast<std::size_t>(item), 0);
  items_.parents[static_cast<std::size_t>(item - 1)] = parent;
  if (!library_->IsFile(node))
    for (VRT_NODE* c = library_->GetFirstChild(node); c; c = library_->GetNextSibling(c)) AddItems(item, c);
  return item;
}

// Gives every item a new number. The root is added first and so is item 1, on which SelectPath,
// Refill and the label edit rely.
void CRivEdedaduzoDlg::FillTree() {
  d_->tree_reset(ID_TREE);
  items_.parents.clear();
  if (VRT_NODE* root = library_->GetLibraryRoot()) AddItems(0, root);
}

// Opens the item's ancestors so that it can be seen, selects it and runs SelectionChanged
// directly. Item 0 changes nothing.
void CRivEdedaduzoDlg::SelectItem(int item) {
  if (!item) return;
  for (int p = items_.parent(item); p; p = items_.parent(p)) d_->tree_expand(ID_TREE, p, true);
  d_->tree_select(ID_TREE, item);
  SelectionChanged();
}

// Follows a path from the root by the texts in the tree and selects the last part found, or the
// root when the first part has no match. "Wood|Gone" without a Gone selects Wood.
void CRivEdedaduzoDlg::SelectPath(const std::string& path) {
  const int root = items_.parents.empty() ? 0 : 1;
  if (!root) return;
  const char separator = library_->separator;
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = path.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(path.substr(from, at - from));
  // A folder's path ends with the separator: "Wood|Oak|" splits into "Wood", "Oak" and "", and the
  // empty part ends the search at Oak.
  parts.push_back(path.substr(from));
  int current = 0;
  int below = root;
  d_->tree_expand(ID_TREE, root, true);
  for (const std::string& part : parts) {
    if (part.empty()) break;
    int match = 0;
    for (int c : items_.children(below))
      if (d_->tree_text(ID_TREE, c) == part) {
        match = c;
        break;
      }
    if (!match) break;
    current = match;
    below = match;
    d_->tree_expand(ID_TREE, match, true);
  }
  if (current) {
    // A material's own item stays collapsed (it has no children anyway).
    SelectItem(current);
  } else {
    SelectItem(root);
  }
}

// Reads a node's stored record. `out` keeps its old content when the node is null or the read
// comes up short.
bool CRivEdedaduzoDlg::ReadItem(const VRT_NODE* node, ORG_ITEM* out) const {
  if (!node) return false;
  // The root is not read from the library; it gets an empty record, id 0, that carries the
  // library's title as its name.
  if (node == library_->GetLibraryRoot()) {
    *out = ORG_ITEM{};
    std::strncpy(out->name, library_->title.c_str(), sizeof out->name - 1);
    return true;
  }
  if (!library_->OpenItemById(node->data.tag)) return false;
  unsigned char bytes[STR_ITEM_SIZE];
  const bool read = library_->Read(bytes, STR_ITEM_SIZE) == STR_ITEM_SIZE;
  library_->CloseItem();
  if (read) str_item_from_bytes(bytes, *out);
  return read;
}

// Loads the selected item into the members that the pages work from. If the record cannot be read
// they all keep their former values, which is why it goes into a scratch record first.
void CRivEdedaduzoDlg::ShowSelected() {
  VRT_NODE* node = SelectedNode();
  ORG_ITEM scratch{};
  if (!node || !ReadItem(node, &scratch)) return;
  folder_ = library_->IsFile(node) ? 0 : 1;
  matorg_load_params(scratch.id, &set_, &look_name_);
  if (folder_) {
    muster_.Show("", scratch);
  } else {
    // current_ changes only for a material, so it still names the last one while a folder is
    // selected.
    current_ = scratch;
    muster_.Show(look_name_.c_str(), current_);
  }
  d_->set_text(ID_LOOK, folder_ ? "" : look_name_.c_str());
}

// Refreshes only the page in front; the tab change calls this again for a page that comes forward
// later.
void CRivEdedaduzoDlg::UpdatePage() {
  if (page_ == 1)
    render_.Update(current_, set_);
  else
    muster_.Show(folder_ ? "" : look_name_.c_str(), muster_.item());
}

// Decides whether OK may take the node. Outside the choosing modes everything passes.
// MODE_MATERIAL alone refuses folders, MODE_FOLDER alone refuses materials, both together take
// either, and the root is refused in each case.
bool CRivEdedaduzoDlg::Accepts(const VRT_NODE* node) const {
  if (!(mode_ & (MODE_MATERIAL | MODE_FOLDER))) return true;
  if (!node || node == library_->GetLibraryRoot()) return false;
  const bool folder = !library_->IsFile(node);
  if (mode_ & MODE_MATERIAL) {
    if (!(mode_ & MODE_FOLDER) && folder) return false;
  } else if (!folder) {
    return false;
  }
  // The path must begin with the filter: "Wood|" lets "Wood|Oak" through but not "Woods|Oak".
  if (mode_ & MODE_PREFIX) {
    const std::string p = NodePath(node);
    if (p.size() < filter_.size() || p.compare(0, filter_.size(), filter_) != 0) return false;
  }
  return true;
}

bool CRivEdedaduzoDlg::OkAllowed() { return Accepts(SelectedNode()); }

// ShowSelected must come first, because UpdatePage shows the members it has just loaded.
void CRivEdedaduzoDlg::SelectionChanged() {
  ShowSelected();
  UpdatePage();
  d_->enable(plat::IDOK, OkAllowed());
  const VRT_NODE* node = SelectedNode();
  d_->set_text(ID_PATH, node ? NodePath(node).c_str() : "");
}

void CRivEdedaduzoDlg::Init() {
  criterion_ = opt_get_int(kOrgSetCriteria, 0);
  part_ = opt_get_int(kOrgSetPart, 0);
  only_materials_ = opt_get_int(kOrgSetOnlyMat, 1);
  sorted_ = opt_get_int(kOrgSetSorted, 1);
  opt_get_string(&last_branch_, kOrgSetLastBranch, "");
  help_set_current_topic(kHelpTopic);
  d_->set_hook(ID_TREE, &tree_hook, this);
  d_->show(ID_PROGRESS, false);
  current_ = ORG_ITEM{};
  page_ = 0;
  dlg_tab_add_page(*d_, ID_TAB, kOrgPatternCaption, -1, 1, &CRivEdedaduzoMusterDlg::proc, "#3022", &muster_);
  // The render page is left out when the organiser only chooses an item, unless MODE_RENDER asks
  // for it.
  if (!(mode_ & (MODE_MATERIAL | MODE_FOLDER)) || (mode_ & MODE_RENDER))
    render_tab_ = dlg_tab_add_page(*d_, ID_TAB, kOrgRenderCaption, -1, 0, &CRivEdedaduzoRenderDlg::proc, "#3023", &render_);
  // The saved branch replaces the caller's path, so it must have been read from the settings
  // before this.
  if (mode_ & MODE_LAST) path_ = last_branch_;
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  FillTree();
  ui.set_cursor(kept);
  // Comes after the tree is filled, since it searches the items, and after the pages are added,
  // since the selection is shown on them.
  SelectPath(path_);
  d_->set_focus(ID_TREE);
  if (!title_.empty()) d_->set_caption(title_.c_str());
}

// OK, Cancel and the window's close all end here, so the render page's records are freed before
// the dialog goes.
void CRivEdedaduzoDlg::End(int code) {
  render_.FreeRecords();
  d_->end(code);
}

void CRivEdedaduzoDlg::Ok() {
  VRT_NODE* node = SelectedNode();
  // Tested again because Enter on a page comes here through Close, without the OK button that
  // SelectionChanged disables.
  if (!Accepts(node)) return;
  path_ = NodePath(node);
  // The find options and the last branch are saved on OK alone; Cancel drops changes made to them.
  opt_set_int(kOrgSetCriteria, criterion_);
  opt_set_int(kOrgSetPart, part_);
  opt_set_int(kOrgSetOnlyMat, only_materials_);
  opt_set_int(kOrgSetSorted, sorted_);
  opt_set_text(kOrgSetLastBranch, path_.c_str());
  End(plat::IDOK);
}

void CRivEdedaduzoDlg::Close(int ok) {
  if (ok)
    Ok();
  else
    End(plat::IDCANCEL);
}

void CRivEdedaduzoDlg::Expand(int item, bool on) {
  d_->tree_expand(ID_TREE, item, on);
  for (int c : items_.children(item)) Expand(c, on);
}

// Rebuilds the tree after the library has changed and selects the node under its new number. A
// node that is no longer there gives the root, and an empty tree selects nothing.
void CRivEdedaduzoDlg::Refill(VRT_NODE* select) {
  FillTree();
  const int item = ItemOf(select);
  SelectItem(item ? item : (items_.parents.empty() ? 0 : 1));
  if (item) d_->tree_expand(ID_TREE, item, true);
}

// Label edits.

int CRivEdedaduzoDlg::EndLabelEdit(int item, const char* text) {
  VRT_NODE* node = NodeOf(item);
  if (!text || !node || node == library_->GetLibraryRoot()) return 0;
  std::string name = text;
  // The label's editor takes no more than this.
  if (name.size() > static_cast<std::size_t>(kLabelMax)) name.resize(kLabelMax);
  if (name == old_label_) return 0;
  // The check gets the name by address and may alter it, so the code below uses `name` and not
  // `text`. A result of 2 means refused.
  if (CheckLibraryEntryName(library_, node, &name, 0, 1) == 2) {
    d_->tree_set_text(ID_TREE, item, old_label_.c_str());
    return 0;
  }
  if (name != node->data.name && !library_->RenameNode(node, name.c_str())) {
    d_->tree_set_text(ID_TREE, item, old_label_.c_str());
    return 0;
  }
  d_->tree_set_text(ID_TREE, item, name.c_str());
  // The path shown contains the name, so a renamed selection has to be shown again.
  if (item == d_->tree_selection(ID_TREE)) SelectionChanged();
  return 0;  // the label is set here
}

// Asks for the name in a small dialog and passes it to EndLabelEdit. Returns 1 once the user
// confirms, even if the name is then refused.
int CRivEdedaduzoDlg::EditSelectedLabel() {
  const int item = d_ ? d_->tree_selection(ID_TREE) : 0;
  VRT_NODE* node = NodeOf(item);
  if (!node || node == library_->GetLibraryRoot()) return 0;
  old_label_ = node->data.name;
  char text[256] = {};
  std::strncpy(text, old_label_.c_str(), kLabelMax);
  if (RunGetSmbdDialog(org_text(kOrgRenameTexts, 0).c_str(), org_text(kOrgRenameTexts, 1).c_str(), text, -1) != 1)
    return 0;
  EndLabelEdit(item, text);
  return 1;
}

// New items and deleting.

int CRivEdedaduzoDlg::NewItem(bool folder, int parent_flag) {
  VRT_NODE* node = SelectedNode();
  if (!node) return 0;
  // A material cannot hold items, so the new one goes beside it, into the same folder.
  VRT_NODE* parent = library_->IsFile(node) ? library_->GetParent(node) : node;
  std::string name;
  for (;;) {
    const std::string format = org_text(kOrgTexts, folder ? 5 : 6);
    char text[256] = {};
    // The angle brackets mark a name that was only proposed: Render's kind 3 later replaces a name
    // beginning with "<" by the look's name.
    const std::string proposal = "<" + plat::c_format(format.c_str(), library_->GetNextId() + 1) + ">";
    std::strncpy(text, proposal.c_str(), sizeof text - 1);
    if (RunGetSmbdDialog(org_text(kOrgTexts, folder ? 7 : 9).c_str(), org_text(kOrgTexts, folder ? 8 : 10).c_str(), text,
                         -1) != 1)
      return 0;
    name = text;
    if (name.size() > static_cast<std::size_t>(kNewNameMax)) name.resize(kNewNameMax);
    if (CheckLibraryEntryName(library_, parent, &name, 1, 1) != 2) break;
  }
  VRT_NODE* made = folder ? library_->NewFolder(parent, name.c_str(), 1) : library_->NewItem(parent, name.c_str(), 1);
  if (!made) return 0;
  Refill(parent_flag ? parent : made);
  return 1;
}

int CRivEdedaduzoDlg::Delete() {
  VRT_NODE* node = SelectedNode();
  if (!node || node == library_->GetLibraryRoot()) return 0;
  // The parent and the id are taken while the node still exists; DeleteNode comes next and the
  // node must not be read after it.
  VRT_NODE* parent = library_->GetParent(node);
  const std::int32_t id = node->data.tag;
  if (!library_->DeleteNode(node, 1)) return 0;
  // The parameter rows go only after the library has removed the node, so a refused deletion keeps
  // them.
  if (id > 0) OrgMaterialParams(id).table.Delete();
  Refill(parent);
  return 1;
}

int CRivEdedaduzoDlg::Command(int kind, int delete_flag, int parent_flag) {
  (void)delete_flag;  // a folder always goes with its contents
  switch (kind) {
    case 4: return Delete();
    case 5: return NewItem(true, parent_flag);
    case 6: return NewItem(false, parent_flag);
    default: return 0;
  }
}

// Storing from the render page.

void CRivEdedaduzoDlg::Store(const EXT_WORK& record) {
  matorg_save_params(current_.id, record);
  ShowSelected();
}

// Creates a material named after the look and reads its record into current_, so that the caller
// can save parameters under the new id. Null when the look gives no name.
VRT_NODE* CRivEdedaduzoDlg::MaterialAfterLook(VRT_NODE* folder, const char* look_name) {
  const std::string name = org_look_item_name(look_name);
  VRT_NODE* made = name.empty() ? nullptr : library_->NewItem(folder, name.c_str(), 1);
  if (!made || !ReadItem(made, &current_)) return nullptr;
  return made;
}

// Carries out the render page's request. On a folder, kinds 1 to 3 all make a new material there.
// On a material, kind 1 is refused, while 2 and 3 may rename it and then store the record.
int CRivEdedaduzoDlg::Render(int kind, const EXT_WORK& record, const char* look_name) {
  VRT_NODE* node = SelectedNode();
  if (!node || node == library_->GetLibraryRoot() || kind < 0 || kind > 3) return 0;
  const bool folder = !library_->IsFile(node);
  if (kind == 0) {
    if (folder) return 0;
    Store(record);
    return 1;
  }
  if (folder) {
    if (!MaterialAfterLook(node, look_name)) return 0;
    muster_.Show(look_name, current_);
    matorg_save_params(current_.id, record);
    // The folder stays selected, so current_ goes on naming the new material.
    Refill(node);
    return 1;
  }
  if (kind == 1) return 0;
  const std::string name = org_look_item_name(look_name);
  // Kind 3 renames "<Material 12>" but leaves "Oak" alone, so a name the user typed is kept.
  const bool rename = kind == 2 || node->data.name.compare(0, 1, "<") == 0;
  // A rename that is skipped or fails does not stop the record from being stored below.
  if (rename && !name.empty() && name != node->data.name && library_->RenameNode(node, name.c_str())) {
    // The label and the path are corrected in place, which spares a refill and keeps the item
    // numbers.
    d_->tree_set_text(ID_TREE, d_->tree_selection(ID_TREE), name.c_str());
    d_->set_text(ID_PATH, NodePath(node).c_str());
  }
  Store(record);
  return 1;
}

// The context menu.

void CRivEdedaduzoDlg::Popup() {
  const bool choosing = (mode_ & (MODE_MATERIAL | MODE_FOLDER)) != 0;
  const int text = choosing ? kOrgChoosingMenu : kOrgMenu;
  // The choosing menu stops after the expand and collapse commands, so it offers nothing that
  // changes the library.
  const int last = choosing ? CMD_COLLAPSE_LEVEL : CMD_DELETE;
  const VRT_NODE* node = SelectedNode();
  const bool material = node && library_->IsFile(node);
  std::vector<plat::UiMenuItem> menu;
  for (int id = CMD_EXPAND; id <= last; ++id) {
    if (id == CMD_SEPARATOR_A || id == CMD_SEPARATOR_B) {
      menu.push_back({0, {}, true, false, false});
      continue;
    }
    // On a material the commands that need a folder are greyed. Deleting is greyed only at the
    // root.
    bool greyed = material && (id <= CMD_COLLAPSE_LEVEL || id == CMD_CHECK || id == CMD_LISTING ||
                               id == CMD_NEW_FOLDER || id == CMD_NEW_MATERIAL);
    if (id == CMD_DELETE) greyed = SelectedIsRoot();
    // The text field is the distance from CMD_EXPAND. Separators use up a number as well, so the
    // texts after them stay in step.
    menu.push_back({id, org_text(text, id - CMD_EXPAND), false, greyed, false});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::TmplDialog* d = d_;
  plat::ui().popup_menu_to(d->handle(), menu, x, y,
                           [d](int command) { d->post(plat::WM_COMMAND, static_cast<std::uintptr_t>(command), 0); });
}

bool CRivEdedaduzoDlg::CommandMenu(int id) {
  const int item = d_->tree_selection(ID_TREE);
  if (!item) return false;
  const int parent = items_.parent(item);
  // The level is the item with its siblings; the root has no parent and forms a level of its own.
  const std::vector<int> level = parent ? items_.children(parent) : std::vector<int>{item};
  switch (id) {
    case CMD_EXPAND:
    case CMD_COLLAPSE: Expand(item, id == CMD_EXPAND); return true;
    case CMD_EXPAND_LEVEL:
    case CMD_COLLAPSE_LEVEL:
      for (int sibling : level) Expand(sibling, id == CMD_EXPAND_LEVEL);
      return true;
    case CMD_CHECK: CheckLinks(); return true;
    case CMD_LISTING: Listing(); return true;
    // The last argument is parent_flag: after creating from the menu the parent folder is
    // selected, not the new item.
    case CMD_NEW_FOLDER: Command(5, 1, 1); return true;
    case CMD_NEW_MATERIAL: Command(6, 1, 1); return true;
    case CMD_DELETE: Command(4, 1, 1); return true;
    default: return false;
  }
}

// Walks, the check of links and the listing.

template <class Visit>
void CRivEdedaduzoDlg::Walk(VRT_NODE* node, Visit visit) {
  if (!node) return;
  visit(node);
  if (!library_->IsFile(node))
    for (VRT_NODE* c = library_->GetFirstChild(node); c; c = library_->GetNextSibling(c)) Walk(c, visit);
}

// The bar takes the place of the status and look texts, which come back when it is hidden. The
// range is at least 1, so an empty branch still gets a valid one.
void CRivEdedaduzoDlg::Progress(bool on, int range) {
  d_->show(ID_STATUS, !on);
  d_->show(ID_LOOK, !on);
  d_->show(ID_PROGRESS, on);
  if (on) {
    d_->set_range(ID_PROGRESS, 0, std::max(range, 1));
    d_->set_pos(ID_PROGRESS, 0);
  }
}

// Checks that each material below the selection has a look that can be found, reports the counts
// and selects the first material that fails.
void CRivEdedaduzoDlg::CheckLinks() {
  VRT_NODE* branch = SelectedNode();
  if (!branch) return;
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  int materials = 0, folders = 0, without = 0, missing = 0, step = 0;
  // This first walk only counts the materials, to give the progress bar its range; the second one
  // does the checking.
  Walk(branch, [&](VRT_NODE* n) { materials += library_->IsFile(n); });
  Progress(true, materials);
  materials = 0;
  VRT_NODE* first = nullptr;
  MAPSET scratch{};
  mapset_init(&scratch, 1);
  Walk(branch, [&](VRT_NODE* n) {
    if (!library_->IsFile(n)) {
      // The selected folder counts too: a folder with two subfolders reports three.
      ++folders;
      return;
    }
    ++materials;
    // The same scratch set serves every material, because matorg_load_params resets it each time.
    const int status = matorg_load_params(n->data.tag, &scratch, nullptr);
    d_->set_pos(ID_PROGRESS, ++step);
    without += status == 1;
    missing += status == 2;
    // Walk goes in tree order, so this keeps the topmost failing material.
    if (status && !first) first = n;
  });
  mapset_free(&scratch);
  ui.set_cursor(kept);
  std::string text = plat::c_format(org_text(kOrgCheckTexts, 2).c_str(), folders, materials);
  if (first) {
    SelectItem(ItemOf(first));
    text += "\n" + plat::c_format(org_text(kOrgCheckTexts, 0).c_str(), without, missing);
    org_box(d_, text, plat::MB_OK | plat::MB_ICONWARNING);
  } else {
    text += "\n" + org_text(kOrgCheckTexts, 1);
    org_box(d_, text, plat::MB_OK | plat::MB_ICONINFORMATION);
  }
  Progress(false, 0);
}

// Writes the selected folder's contents as indented lines, with each material's look, and shows
// them in a list dialog. A material has no listing.
void CRivEdedaduzoDlg::Listing() {
  VRT_NODE* folder = SelectedNode();
  if (!folder || library_->IsFile(folder)) return;
  int folders = 0, materials = 0;
  // Adds 1 for every node except the starting folder, which the listing names in its heading.
  Walk(folder, [&](VRT_NODE* n) { (library_->IsFile(n) ? materials : folders) += n != folder; });
  Progress(true, folders + materials + 1);
  std::string head = NodePath(folder);
  // The separator at the end of a folder's path is dropped for the heading; the root shows the
  // library's title instead.
  if (!head.empty() && head.back() == library_->separator) head.pop_back();
  if (folder == library_->GetLibraryRoot()) head = library_->title;
  std::vector<std::string> lines{plat::c_format(org_text(kOrgTexts, 12).c_str(), head.c_str()), ""};
  MAPSET scratch{};
  mapset_init(&scratch, 1);
  int step = 0;
  Walk(folder, [&](VRT_NODE* n) {
    if (n == folder) return;
    int depth = 0;
    // Counts the folders between the node and the start: a direct child gets no tab, an item
    // inside a subfolder gets one.
    for (VRT_NODE* p = library_->GetParent(n); p && p != folder; p = library_->GetParent(p)) ++depth;
    const std::string tabs(static_cast<std::size_t>(depth), '\t');
    d_->set_pos(ID_PROGRESS, ++step);
    if (!library_->IsFile(n)) {
      lines.push_back(plat::c_format("%s[%s]", tabs.c_str(), n->data.name.c_str()));
      return;
    }
    std::string look;
    const int status = matorg_load_params(n->data.tag, &scratch, &look);
    const std::string said = status == 1 ? org_text(kOrgTexts, 14)
                             : status == 2 ? plat::c_format(org_text(kOrgTexts, 15).c_str(), look.c_str())
                                           : plat::c_format("%s, %d", look.c_str(), n->data.tag);
    lines.push_back(plat::c_format("%s%s (%s)", tabs.c_str(), n->data.name.c_str(), said.c_str()));
  });
  mapset_free(&scratch);
  lines.push_back("");
  lines.push_back(plat::c_format(org_text(kOrgTexts, 13).c_str(), folders, materials));
  Progress(false, 0);
  RunStackedListDialog(org_text(kOrgTexts, 11).c_str(), &lines, "", "<<hide>>");
}

// Finding.

void CRivEdedaduzoDlg::FindOptions() {
  // The dialog asks for whole matches while part_ means the opposite, so the value is inverted
  // here and again below. Working on copies leaves the options alone when the user cancels.
  int choice = criterion_, whole = part_ ? 0 : 1, only = only_materials_, sorted = sorted_;
  if (RunMatFindOptsDialog(&choice, &only, &whole, &sorted) != 1) return;
  criterion_ = std::clamp(choice, 0, 2);
  only_materials_ = only;
  part_ = whole ? 0 : 1;
  sorted_ = sorted;
}

// Builds the entries for the search list. By path, only the tree is walked; by look (criterion 2),
// the parameter rows of every material are read, hence the wait cursor.
std::vector<FAST_FIND_ENTRY> CRivEdedaduzoDlg::FindList() {
  std::vector<FAST_FIND_ENTRY> entries;
  VRT_NODE* root = library_->GetLibraryRoot();
  if (!root) return entries;
  if (criterion_ != 2) {
    Walk(root, [&](VRT_NODE* n) {
      if (n != root && (library_->IsFile(n) || !only_materials_)) entries.push_back({NodePath(n), ""});
    });
    return entries;
  }
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle kept = ui.set_cursor(ui.wait_cursor());
  MAPSET scratch{};
  mapset_init(&scratch, 1);
  Walk(root, [&](VRT_NODE* n) {
    if (n == root) return;
    if (!library_->IsFile(n)) {
      if (!only_materials_) entries.push_back({org_text(kOrgTexts, 18), NodePath(n)});
      return;
    }
    std::string look;
    const int status = matorg_load_params(n->data.tag, &scratch, &look);
    // A look that is no longer in the library stays listed under its stored name, so its materials
    // can still be found by it.
    entries.push_back({status == 1 ? org_text(kOrgTexts, 14) : look, NodePath(n)});
  });
  mapset_free(&scratch);
  ui.set_cursor(kept);
  return entries;
}

// Criterion 1 searches for an id directly; the other two let the user pick from the entries of
// FindList. Either way the result is a path for SelectPath.
void CRivEdedaduzoDlg::Find() {
  VRT_NODE* root = library_->GetLibraryRoot();
  if (!root) return;
  if (criterion_ == 1) {
    char text[256] = {};
    std::snprintf(text, sizeof text, "%d", current_.id);
    if (RunGetSmbdDialog(org_text(kOrgTexts, 16).c_str(), org_text(kOrgTexts, 17).c_str(), text, -1) != 1) return;
    text[kIdTextMax] = '\0';
    // strtol gives 0 for text that is not a number.
    const std::int32_t wanted = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
    VRT_NODE* found = nullptr;
    ORG_ITEM r{};
    Walk(root, [&](VRT_NODE* n) {
      // The root is skipped because ReadItem gives it id 0, which would match a wanted 0. Once
      // something is found, the rest of the walk reads no more records.
      if (!found && n != root && ReadItem(n, &r) && r.id == wanted) found = n;
    });
    if (found) SelectPath(NodePath(found));
    return;
  }
  std::vector<FAST_FIND_ENTRY> entries = FindList();
  int options = (part_ ? FAST_FIND_ANYWHERE : 0) | (sorted_ ? FAST_FIND_SORTED : 0);
  std::string result;
  // The search starts from the selected item: its look when searching by look, else its path.
  if (criterion_ == 2) {
    options |= FAST_FIND_TWO_COLUMNS | FAST_FIND_SECOND;
    result = folder_ ? "" : look_name_;
  } else {
    const VRT_NODE* selected = SelectedNode();
    result = selected ? NodePath(selected) : "";
  }
  if (entries.empty() || fast_find_run(entries, &result, options, kOrgFindSet) != 1) return;
  SelectPath(result);
}

// Window procedures.

std::intptr_t CRivEdedaduzoDlg::tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                          std::intptr_t lparam, void* context) {
  auto* self = static_cast<CRivEdedaduzoDlg*>(context);
  if (message == plat::WM_KEYDOWN) {
    switch (wparam) {
      // The host opens the label in place; never the root's.
      case kOrgKeyF2: return self->SelectedIsRoot() ? 1 : 0;
      case kOrgKeyF3: d.post(plat::WM_COMMAND, plat::make_wparam(ID_FIND, plat::BN_CLICKED), 0); return 1;
      case kOrgKeyF4: d.post(plat::WM_COMMAND, plat::make_wparam(ID_FIND_OPTIONS, plat::BN_CLICKED), 0); return 1;
      default: return 0;
    }
  }
  if (message == plat::WM_RBUTTONDOWN) {
    const int item = d.tree_item_at(ID_TREE, static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam))),
                                    static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam))));
    // Selecting the clicked item first makes the menu's greying and commands apply to it. A click
    // beside the items keeps the selection.
    if (item && item != d.tree_selection(ID_TREE)) self->SelectItem(item);
    if (self->library_->open && d.tree_selection(ID_TREE)) self->Popup();
    return 1;
  }
  return 0;
}

std::intptr_t CRivEdedaduzoDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                     std::intptr_t lparam, void* context) {
  auto* self = static_cast<CRivEdedaduzoDlg*>(context);
  // Set on every message, so that d_ is valid in the methods called from here, Init included.
  self->d_ = &d;
  switch (message) {
    case plat::WM_INITDIALOG: self->Init(); return 1;
    case plat::WM_CLOSE: self->End(plat::IDCANCEL); return 1;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (h->id == ID_TAB && h->code == plat::TCN_SELCHANGE) {
        // page_ must be set before UpdatePage, which refreshes the page it names.
        self->page_ = d.tab_selection(ID_TAB) == self->render_tab_ ? 1 : 0;
        dlg_tab_show_current(d, ID_TAB, d.tab_selection(ID_TAB));
        self->UpdatePage();
        if (self->page_ == 1) self->render_.ShowCurrentPage();
        return 1;
      }
      if (h->id != ID_TREE) return 0;
      switch (h->code) {
        case plat::TVN_SELCHANGED: self->SelectionChanged(); return 1;
        case plat::TVN_BEGINLABELEDIT: {
          const auto* n = reinterpret_cast<const plat::TreeLabelNotify*>(lparam);
          if (n->item == 1) return 1;  // the root keeps its name
          // EndLabelEdit compares with this text and restores it, so it is kept when the edit
          // opens.
          self->old_label_ = d.tree_text(ID_TREE, n->item);
          return 0;
        }
        case plat::TVN_ENDLABELEDIT: {
          const auto* n = reinterpret_cast<const plat::TreeLabelNotify*>(lparam);
          return self->EndLabelEdit(n->item, n->text);
        }
        case plat::NM_DBLCLK:
          // A double click confirms only when the organiser was opened to choose an item;
          // otherwise it does nothing more.
          if ((self->mode_ & (MODE_MATERIAL | MODE_FOLDER)) && self->OkAllowed()) self->Ok();
          return 1;
        default: return 0;
      }
    }
    case plat::WM_KEYDOWN:
      switch (wparam) {
        case kOrgKeyF2: self->muster_.EditLabel(); return 1;
        case kOrgKeyF3: self->Find(); return 1;
        case kOrgKeyF4: self->FindOptions(); return 1;
        default: return 0;
      }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      // The menu's commands are one run of numbers, sorted out here before the buttons.
      if (id >= CMD_EXPAND && id <= CMD_DELETE) return self->CommandMenu(id) ? 1 : 0;
      switch (id) {
        case ID_FIND: self->Find(); return 1;
        case ID_FIND_OPTIONS: self->FindOptions(); return 1;
        case ID_HELP: help_show_topic(kHelpTopic); return 1;
        case plat::IDOK: self->Ok(); return 1;
        case plat::IDCANCEL: self->End(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

namespace {
CRivEdedaduzoDlg* g_org_running = nullptr;  // the organiser while it runs
}  // namespace

// Returns 1 while an organiser is running with its library open, else 0.
int CRivEdedaduzoDlg::CheckLibrarySelection() {
  return g_org_running && g_org_running->library_ && g_org_running->library_->open ? 1 : 0;
}

int RunOrganizerDialog(CAnyStrLibVrt* library, std::string* path, int mode, int mode2, const char* filter) {
  (void)mode2;
  if (!library || !path) return 0;
  CRivEdedaduzoDlg dialog(library, *path, mode, filter, nullptr);
  // The previous pointer is put back afterwards, so an organiser opened from within another leaves
  // the outer one registered.
  CRivEdedaduzoDlg* outer = g_org_running;
  g_org_running = &dialog;
  const int end = dialog.Run();
  g_org_running = outer;
  // The caller's path is replaced on OK only; after Cancel or a failed start it stays as it was.
  if (end != plat::IDOK) return 0;
  *path = dialog.path();
  return 1;
}

// Puts the organiser behind the function pointers through which other modules reach it, so it has
// to run before they are used for that.
void organizer_dialog_install() {
  matorg_seams.organizer_dialog = &RunOrganizerDialog;
  dlg_entry_seams.CheckLibrarySelection = &CRivEdedaduzoDlg::CheckLibrarySelection;
}
