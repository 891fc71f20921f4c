/*
 * Moves a material's look and texture placement between the organiser's parameter tables and a
 * MAPSET, and runs the dialogs in which a material is picked from a library tree. A choice in the
 * tree reaches COrgPickDialog::proc, which finds the node through COrgPicker and hands it to the
 * derived dialog's OnLibraryChoice; ShowPreview draws the look of the picker's current record.
 * COrgPicker relies on nodes_ having the order of the tree's items, so Init must run before a path
 * is selected or a node looked up. The table readers treat a closed database or a failed query as
 * having no rows.
 */
#include "materials/organiser/org_picker.h"

#include <algorithm>
#include <memory>

#include "core/alloc/alloc.h"
#include "core/app/app_state.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/params/mapper.h"
#include "core/text/resfield.h"
#include "materials/dialogs/selectmat_page.h"
#include "materials/manager/looks.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/trees/mat_tree.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kLookKind = 1;
// Where the sphere goes beside the look's picture.
constexpr int kSphereGap = 6;

// Null unless the connection exists, is open and a recordset can be made, so each_row needs one
// test for running without a database.
CADODataBase* organiser_db() {
  CADODataBase* db = app_state.app_db_connection;
  return db && db->IsOpen() && dbb.NewADO_Recordset ? db : nullptr;
}

// Id 0 is stored under key -1 and other ids as they are: 0 gives -1, 17 gives 17.
// matorg_material_of_look turns the key back.
std::int32_t key0_of(std::int32_t id) { return id == 0 ? -1 : id; }

// The rows of a statement, each handed to `row` until it answers false.
template <class Row>
void each_row(const std::string& statement, const std::vector<DB_VALUE>& values, Row row) {
  CADODataBase* db = organiser_db();
  if (!db) return;
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs) return;
  // Errors stay silent: a statement that fails yields no rows, and the callers keep their
  // defaults.
  rs->SetShowErrors(0);
  if (!db_open_rows(rs.get(), db, statement.c_str(), values)) return;
  // A count not above 0 skips MoveFirst; IsEOF then decides whether there is a row to read.
  if (rs->GetRecordCount() > 0 && !rs->MoveFirst()) return;
  for (; !rs->IsEOF(); rs->MoveNext())
    if (!row(rs.get())) return;
}

// One table row on its way into a set. Rows are gathered first because the set cannot be
// initialised before the mapper code is known, nor filled before the rows are sorted.
struct StoredValue {
  std::int32_t code, element, kind;
  double value;
};

}  // namespace

std::int32_t matorg_material_of_look(const char* look_name) {
  if (!look_name || !*look_name) return -1;
  std::int32_t id = -1;
  each_row("SELECT Key0 FROM " + db_name(MATORG_TABLE_STR) + " WHERE ParCode = ? AND ParValue = ?",
           {kLookKind, look_name}, [&](CADORecordset* rs) {
             std::int32_t key0 = 0;
             // A row whose key cannot be read is passed over and the next one tried.
             if (!rs_get_int_or_zero(rs, "Key0", &key0)) return true;
             // Key -1 becomes id 0, which leaves -1 free to mean that no row was found.
             id = key0 == -1 ? 0 : key0;
             return false;
           });
  return id;
}

// Takes the first row of kind 1 and stops. The statement sets no order, so among several such rows
// the database decides.
std::string matorg_look_name(std::int32_t id) {
  std::string name;
  each_row("SELECT ParValue FROM " + db_name(MATORG_TABLE_STR) + " WHERE Key0 = ? AND ParCode = ?",
           {key0_of(id), kLookKind}, [&](CADORecordset* rs) {
             name = rs_field_text(rs, "ParValue");
             return false;
           });
  return name;
}

// Gathers the number rows and then the text rows, settles the mapper code and writes the values
// into a fresh set. `out` is initialised before either result, so the caller frees it after false
// as well.
bool matorg_load_set(std::int32_t id, int code, MAPSET* out) {
  std::vector<StoredValue> values;
  auto read = [&](CADORecordset* rs, bool text) {
    StoredValue v{};
    rs_get_int_or_zero(rs, "Key2", &v.code);
    rs_get_int_or_zero(rs, "Key3", &v.element);
    rs_get_int_or_zero(rs, "ParCode", &v.kind);
    if (text) {
      if (v.kind != kLookKind) return true;
      // The table keeps the look's name while the set holds its number, so the name is looked up
      // here. Text rows of other kinds are dropped.
      v.value = MatLibFindLookByName(rs_field_text(rs, "ParValue").c_str());
    } else if (!rs_get_double_or_zero(rs, "ParValue", &v.value)) {
      return true;
    }
    values.push_back(v);
    return true;
  };
  const std::vector<DB_VALUE> key{key0_of(id)};
  each_row("SELECT * FROM " + db_name(MATORG_TABLE_NUM) + " WHERE Key0 = ?", key,
           [&](CADORecordset* rs) { return read(rs, false); });
  each_row("SELECT * FROM " + db_name(MATORG_TABLE_STR) + " WHERE Key0 = ?", key,
           [&](CADORecordset* rs) { return read(rs, true); });
  // Number rows were read first, so the code comes from a text row only when no number row was
  // kept. A code that mapper_find does not know gives way to the caller's.
  const int stored = values.empty() ? 0 : values.front().code;
  mapset_init(out, stored > 0 && mapper_find(stored) ? stored : code);
  if (values.empty()) return false;
  // Values of element 0 go to every element: they come first, so that an
  // element's own values stay over them.
  std::stable_sort(values.begin(), values.end(),
                   [](const StoredValue& a, const StoredValue& b) { return (a.element != 0) < (b.element != 0); });
  // An element beyond the set goes to the nearest one: with variant_count 3, element 5 becomes 2
  // and -1 becomes 0. The max keeps the upper bound from falling below 0 in a set without
  // variants.
  for (const StoredValue& v : values)
    mapset_set_value(out, std::clamp(v.element, 0, std::max(0, out->variant_count - 1)), v.kind,
                     static_cast<float>(v.value));
  return true;
}

// The rows go through a temporary set, freed whether or not there were rows. The mapper code of
// `set` is the fallback for rows whose own code is not usable.
bool matorg_apply(std::int32_t id, MAPSET* set, int element, bool header) {
  if (!set || element < 0 || element >= set->variant_count) return false;
  MAPSET loaded{};
  const bool has_rows = matorg_load_set(id, set->mapper_code, &loaded);
  bool changed = true;
  if (has_rows) {
    changed = mapset_copy_variant(set, element, &loaded, 1, header ? 1 : 0) != 0;
  } else {
    MAPSET_ENTRY& e = set->entries[element];
    e.set = 0;
    e.material = 0;
    e.mapping = tex_map_default();
  }
  mapset_free(&loaded);
  return changed;
}

// --- The tree ---

void COrgPicker::Init(plat::TmplDialog& d, CAnyStrLibVrt* library, int menu_text) {
  d_ = &d;
  library_ = library;
  menu_text_ = menu_text;
  nodes_.clear();
  if (library_) {
    library_->FillTreeCtrl(d, ID_TREE, 0);
    // Items are numbered from 1 in the order they were added.
    for (int item = 1;; ++item) {
      // The tree keeps the node's address as the item's data; the first number without one ends
      // the list. Item 1 lands in nodes_[0].
      auto* node = reinterpret_cast<VRT_NODE*>(d.tree_data(ID_TREE, item));
      if (!node) break;
      nodes_.push_back(node);
    }
  }
  // The sphere gets the picture's width and height, below it: a picture from 10 to 110 puts the
  // sphere from 116 to 216.
  const plat::UiRect picture = d.rect(ID_PICTURE);
  sphere_.Create(d, ID_SPHERE,
                 plat::UiRect{picture.left, picture.bottom + kSphereGap, picture.right,
                              picture.bottom + kSphereGap + (picture.bottom - picture.top)});
  d.set_hook(ID_TREE, &tree_hook, this);
}

// Item 0 (no selection) and numbers past the end give null, so a tree selection can be passed in
// untested.
VRT_NODE* COrgPicker::NodeOf(int item) const {
  return item >= 1 && std::size_t(item) <= nodes_.size() ? nodes_[std::size_t(item - 1)] : nullptr;
}

VRT_NODE* COrgPicker::SelectedNode() const { return d_ ? NodeOf(d_->tree_selection(ID_TREE)) : nullptr; }

int COrgPicker::SelectPath(const std::string& path) {
  if (!d_ || !library_) return 0;
  const int root = d_->tree_visible_item(ID_TREE, 0);
  // The root is folded first, and a part that is found opens its parent again; a path without a
  // match leaves the tree closed.
  d_->tree_expand(ID_TREE, root, false);
  std::vector<std::string> parts;
  CFileLibVRT::SplitPath(path.c_str(), library_->separator, parts);
  int current = root, found = 0;
  for (const std::string& part : parts) {
    VRT_NODE* node = NodeOf(current);
    if (!node) break;
    VRT_NODE* match = library_->GetFirstChild(node);
    while (match && match->data.name != part) match = library_->GetNextSibling(match);
    if (!match) break;
    d_->tree_expand(ID_TREE, current, true);
    const auto at = std::find(nodes_.begin(), nodes_.end(), match);
    if (at == nodes_.end()) break;
    // `current` is where the next part is searched, while `found` stays 0 until a part matches, so
    // the root is not reported as a match. With "Wood|Oak|Old" and no Old, Oak is selected.
    current = found = int(at - nodes_.begin()) + 1;
  }
  // None found: no selection, the root shown.
  d_->tree_select(ID_TREE, found);
  return found;
}

bool COrgPicker::ReadById(std::int32_t id, STR_ITEM& out) const {
  if (!library_) return false;
  std::int32_t size = 0;
  void* bytes = library_->ReadWholeById(id, &size);
  library_->CloseItem();
  if (!bytes) return false;
  // str_item_from_bytes is given no size, so the length must be checked before it. The bytes are
  // freed here whether they were long enough or not.
  const bool ok = size >= STR_ITEM_SIZE;
  if (ok) str_item_from_bytes(bytes, out);
  VFree(bytes);
  return ok;
}

bool COrgPicker::ReadMaterial(VRT_NODE* node, STR_ITEM& out) const {
  if (!node || !library_ || !library_->IsFile(node)) return false;
  return ReadById(node->data.tag, out);
}

void COrgPicker::ShowLabel(VRT_NODE* node) {
  if (!d_) return;
  std::string path;
  if (node && library_) library_->GetNodePath(node, path);
  d_->set_text(ID_LABEL, path.c_str());
}

void COrgPicker::ShowPreview(plat::Surface2D* surface, bool painting) {
  if (!d_) return;
  MatShowWindows w;
  w.dialog = d_;
  // A paint without a surface passes 0 in place of the picture control instead of asking for it to
  // be drawn again.
  w.preview = painting && !surface ? 0 : ID_PICTURE;
  w.surface = surface;
  w.background = plat::ui().system_color(plat::COLOR_BTNFACE);
  // The callback captures nothing, so the sphere travels through colours_data and is cast back to
  // the type stored there.
  w.colours = [](const MaterialColors* colours, int no_colours, void* sphere) {
    CSelectMatDlg::SetPreviewColours(colours, no_colours, static_cast<CNvxViewCtrl*>(sphere));
  };
  w.colours_data = &sphere_;
  const std::int32_t look = current.id > 0 && !preview_cleared ? MatLibFindLookByName(matorg_look_name(current.id).c_str()) : 0;
  if (look > 0) mat_show_look(look, w);
  else mat_show_item(0, w);
}

// --- Expanding and collapsing ---

void COrgPicker::expand_below(int item, bool on) {
  VRT_NODE* node = NodeOf(item);
  if (!node || !library_->HasChildren(node)) return;
  d_->tree_expand(ID_TREE, item, on);
  for (VRT_NODE* c = library_->GetFirstChild(node); c; c = library_->GetNextSibling(c)) {
    const auto at = std::find(nodes_.begin(), nodes_.end(), c);
    if (at != nodes_.end()) expand_below(int(at - nodes_.begin()) + 1, on);
  }
}

// The item itself is among the results. The root has no parent to list from, so the loop starts at
// the node itself.
std::vector<int> COrgPicker::siblings_of(int item) const {
  VRT_NODE* node = NodeOf(item);
  VRT_NODE* parent = node ? library_->GetParent(node) : nullptr;
  std::vector<int> out;
  for (VRT_NODE* c = parent ? library_->GetFirstChild(parent) : node; c; c = library_->GetNextSibling(c)) {
    const auto at = std::find(nodes_.begin(), nodes_.end(), c);
    if (at != nodes_.end()) out.push_back(int(at - nodes_.begin()) + 1);
  }
  return out;
}

bool COrgPicker::Expand(int command) {
  if (!d_ || !library_ || command < CMD_EXPAND || command > CMD_COLLAPSE_LEVEL) return false;
  const int item = d_->tree_selection(ID_TREE);
  // With nothing selected the command still counts as handled, so no other handler tries it.
  if (!item) return true;
  const bool on = command == CMD_EXPAND || command == CMD_EXPAND_LEVEL;
  if (command == CMD_EXPAND || command == CMD_COLLAPSE) expand_below(item, on);
  else
    for (int sibling : siblings_of(item)) expand_below(sibling, on);
  return true;
}

void COrgPicker::Menu() {
  if (!d_ || !menu_text_) return;
  std::vector<plat::UiMenuItem> menu;
  const int fields = txt_res_field_count(menu_text_);
  // A separator uses up a field number too, so later commands keep theirs: with "-" as field 4,
  // field 5 is still 1006, CMD_CURRENT.
  for (int i = 0; i < fields; ++i) {
    const char* text = txt_res_field(menu_text_, i);
    if (text && std::string(text) == "-") menu.push_back({0, {}, true, false, false});
    else menu.push_back({CMD_EXPAND + i, text ? text : "", false, false, false});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::TmplDialog* d = d_;
  // The bare command number has a high word of 0, which COrgPickDialog::proc accepts as
  // BN_CLICKED.
  plat::ui().popup_menu_to(d->handle(), menu, x, y,
                           [d](int command) { d->post(plat::WM_COMMAND, std::uintptr_t(command), 0); });
}

std::intptr_t COrgPicker::tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t lparam,
                                    void* context) {
  if (message != plat::WM_RBUTTONDOWN) return 0;
  auto* self = static_cast<COrgPicker*>(context);
  const int item = d.tree_item_at(ID_TREE, int(plat::lo_word(std::uintptr_t(lparam))),
                                  int(plat::hi_word(std::uintptr_t(lparam))));
  // The menu works on the item clicked (a click beside the items: on the
  // selected one), which a click chooses as the user's would.
  const int selected = d.tree_selection(ID_TREE);
  if (item && item != selected) {
    d.tree_select(ID_TREE, item);
    // The notification is sent by hand and handled before the menu opens, so the menu's commands
    // find the clicked item already chosen.
    plat::TreeViewNotify n{{ID_TREE, plat::TVN_SELCHANGED}, selected, item, 0, 0};
    d.send(plat::WM_NOTIFY, ID_TREE, reinterpret_cast<std::intptr_t>(&n));
  }
  self->Menu();
  return 1;
}

// --- The dialogs' frame ---

int COrgPickDialog::Run() {
  const int code =
      plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(template_)).c_str(), &proc, this, 0);
  d_ = nullptr;
  return code;
}

// SelectPath tells nobody, so the choice is passed on here, and only for a material other than the
// current one. Apply follows the choice because it works on the current record.
void COrgPickDialog::Reselect(const std::string& path) {
  VRT_NODE* node = picker_.NodeOf(picker_.SelectPath(path));
  STR_ITEM record{};
  if (picker_.ReadMaterial(node, record) && record.id != picker_.current.id) OnLibraryChoice(node);
  else picker_.ShowLabel(node);
  Apply();
  picker_.ShowPreview();
}

bool COrgPickDialog::SharedCommand(int id) {
  if (picker_.Expand(id)) return true;
  switch (id) {
    case COrgPicker::CMD_CURRENT: Reselect(*path_); return true;
    case COrgPicker::CMD_PREVIOUS: Reselect(std::string(*previous_)); return true;
    case COrgPicker::CMD_NONE:
      picker_.current = STR_ITEM{};
      picker_.preview_cleared = false;
      Apply();
      picker_.ShowPreview();
      return true;
    case plat::IDCANCEL: d_->end(plat::IDCANCEL); return true;
    default: return false;
  }
}

void COrgPickDialog::OnCommand(int id) {
  if (!SharedCommand(id) && id == plat::IDOK) d_->end(plat::IDOK);
}

std::intptr_t COrgPickDialog::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                   void* context) {
  auto* self = static_cast<COrgPickDialog*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->d_ = &d;
      // Filling the trees can raise notifications and paints; while the flag is set they are not
      // taken as the user's choices.
      self->initialising_ = true;
      self->OnInit();
      self->initialising_ = false;
      self->picker_.ShowPreview();
      return 1;
    case plat::WM_PAINT:
      if (!self->initialising_) self->picker_.ShowPreview(reinterpret_cast<plat::Surface2D*>(lparam), true);
      return 0;
    case plat::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!n || self->initialising_) return 0;
      if (n->id == COrgPicker::ID_TREE && n->code == plat::TVN_SELCHANGED)
        self->OnLibraryChoice(self->picker_.NodeOf(reinterpret_cast<const plat::TreeViewNotify*>(lparam)->new_item));
      else
        self->OnNotify(*n, lparam);
      return 0;
    }
    case plat::WM_COMMAND:
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      self->OnCommand(int(plat::lo_word(wparam)));
      return 1;
    default: return 0;
  }
}
