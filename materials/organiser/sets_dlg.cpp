/*
 * Dresses one material record with a library material turned by an angle, in a modal dialog.
 * Choices in the tree, the angle box and the history end in matorg_apply_material, which rewrites
 * the record in place; WriteStates then puts the per-element flags back and Redraw shows the
 * objects with the result. While updating_ is set, notifications from controls being filled are
 * not taken for choices. Cancel undoes nothing in the record here, so the caller must pass a
 * working copy, and the history reaches the settings only on OK.
 */
#include "materials/organiser/sets_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/app/app_state.h"
#include "core/params/mapset.h"
#include "core/params/uniptab.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "materials/dialogs/mappers_dlg.h"
#include "materials/dialogs/selectmat_page.h"
#include "materials/manager/draw_looks.h"
#include "materials/manager/looks.h"
#include "geom/model/o_list.h"
#include "render/screen/screen_maps.h"
#include "materials/organiser/organiser_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/trees/mat_tree.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kSetsMenu = 13957, kSetsAngleStep = 15;
constexpr double kSetsAngleNear = 0.01;
constexpr const char* kSetsTotal = "RivEdedaduzo.Set.Total";
constexpr plat::UiRect kSetsSpherePlace{396, 150, 176, 150};

double sets_clamp_angle(double a) { return std::clamp(a, 0.0, 360.0); }

// Rounds for display only: 22.5 shows as 23 while the angle in use keeps its fraction.
std::string sets_angle_text(double a) { return plat::c_format("%d", static_cast<int>(std::lround(a))); }

bool sets_same_text(const std::string& a, const std::string& b) { return text_cmp_nocase(a.c_str(), b.c_str()) == 0; }

}  // namespace

std::string matorg_history_text(const ORG_HISTORY_ENTRY& e) {
  // The degree sign is the single byte B0, not its two-byte UTF-8 form.
  return plat::c_format("%s (%s\xB0)", e.path.c_str(), sets_angle_text(e.angle).c_str());
}

void matorg_history_add(std::vector<ORG_HISTORY_ENTRY>& history, const ORG_HISTORY_ENTRY& entry) {
  const std::string text = matorg_history_text(entry);
  // Entries are compared by their shown text, so 22.6 and 23.4 of the same path are both 23 and
  // count as one choice.
  const auto same = std::find_if(history.begin(), history.end(),
                                 [&](const ORG_HISTORY_ENTRY& e) { return sets_same_text(matorg_history_text(e), text); });
  // Removing the equal entry already frees a place, so the oldest goes only when a really new
  // choice meets a full list.
  if (same != history.end()) history.erase(same);
  else if (history.size() >= static_cast<std::size_t>(MATORG_HISTORY_MAX)) history.erase(history.begin());
  history.push_back(entry);
}

std::vector<double> matorg_angle_list(double angle, int* selected) {
  std::vector<double> list;
  for (int a = 0; a <= 360; a += kSetsAngleStep) list.push_back(a);
  // 45.005 lies within 0.01 of 45, so place 3 is selected and nothing is inserted.
  const auto near = std::find_if(list.begin(), list.end(), [&](double v) { return std::fabs(v - angle) <= kSetsAngleNear; });
  std::size_t at;
  if (near != list.end()) {
    at = static_cast<std::size_t>(near - list.begin());
  } else {
    // For 50 the first greater value is 60 at place 4; 50 goes in there and the list grows from 25
    // to 26 values, still in order.
    at = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), angle) - list.begin());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), angle);
  }
  if (selected) *selected = static_cast<int>(at);
  return list;
}

int matorg_apply_material(std::int32_t id, EXT_WORK* record, int element, double* angle, bool explicit_angle) {
  CUniParTable t(UNIPAR_KEY0_NUMBER, app_state.app_db_connection, MATORG_TABLE_NUM, MATORG_TABLE_STR, nullptr);
  // The no-material command passes 0, which is looked up as -1; when no text rows load for it, the
  // record is emptied below.
  t.key0_id = id != 0 ? id : -1;
  t.key1 = 0;
  t.Load();
  const int parts = record->part_count;
  // Only the text rows decide: a material with numbers alone also counts as having no look. The
  // caller's angle is left untouched on this path.
  if (t.str_list.GetSize() == 0) {
    // No look: the record keeps its type and element count and nothing else.
    const std::int16_t style = record->style;
    *record = EXT_WORK{};
    record->style = style;
    record->part_count = parts;
    return 0;
  }
  if (explicit_angle) {
    // The angle joins the loaded numbers as code 6, so the loop below carries it into the set like
    // a stored value. It borrows the keys of the first text row, which must exist because the
    // empty case has returned.
    const _StrUniPar& first = t.str_list[0];
    t.AddNumValues(first.Key1, first.Key2, first.Key3, 6, sets_clamp_angle(*angle));
  } else {
    _NumUniPar stored{};
    *angle = t.FindNum(&stored, 6) ? sets_clamp_angle(stored.Value) : 0.0;
  }
  MAPSET set{};
  mapset_init(&set, record->style);
  // std::clamp needs its bounds in order, so the upper one is held at 0 for a set without
  // variants. With 4 variants, element 7 becomes 3.
  const int v = std::clamp(element, 0, std::max(set.variant_count - 1, 0));
  for (const _NumUniPar& r : t.num_list) mapset_set_value(&set, v, r.ParCode, static_cast<float>(r.Value));
  // Code 1 holds the look's name, which is turned into its number here. This runs after the
  // numbers so that the named look wins over a numeric code 1; a name that is not found is skipped
  // and the result is still 1.
  for (const _StrUniPar& r : t.str_list) {
    const std::int32_t look = r.ParCode == 1 ? MatLibFindLookByName(r.Text) : 0;
    if (look > 0) mapset_set_value(&set, v, 1, static_cast<float>(look));
  }
  // The set must reach the record before mapset_free releases it.
  unipar_set_to_record(set, record);
  mapset_free(&set);
  return 1;
}

CRivEdedaduzoSetDlg::CRivEdedaduzoSetDlg(CAnyStrLibVrt* library, EXT_WORK* record, void* list, int count, void* object)
    : library_(library), record_(record) {
  if (const auto* l = static_cast<const ENT_LIST*>(list))
    for (ENT_HEADER* e = l->first; e && static_cast<int>(objects_.size()) < count; e = e->links[1].next)
      objects_.push_back(e);
  // The single object counts only when the list gave none.
  if (objects_.empty() && object) objects_.push_back(static_cast<ENT_HEADER*>(object));
  for (int i = 0; record && i < std::clamp(record->part_count, 0, EXT_PARTS); ++i) {
    // Bit 0x8000 marks an element as stored. Clear gives state 3 whatever own says; set gives 2
    // with own and 1 without. WriteStates does the reverse.
    const auto mask = static_cast<std::uint32_t>(record->third[i]);
    states_.push_back(!(mask & 0x8000u) ? 3 : record->own[i] ? 2 : 1);
  }
}

int CRivEdedaduzoSetDlg::Run() {
  // Past this check the other methods use library_ and record_ without testing them. The
  // constructor runs earlier, so it tests the record itself.
  if (!library_ || !record_) return DLG_END_FAILED;
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

// Each tree item carries its node pointer as item data; item 0 means no item and gives null.
VRT_NODE* CRivEdedaduzoSetDlg::NodeOf(int item) const {
  return item && d_ ? reinterpret_cast<VRT_NODE*>(d_->tree_data(ID_TREE, item)) : nullptr;
}

// Adds the node and then its children, depth first. Item numbers start at 1, so the parent of item
// n is kept in parents_[n - 1], and a parent of 0 marks the top.
void CRivEdedaduzoSetDlg::FillTree(int parent, VRT_NODE* node) {
  const std::string text = node == library_->GetLibraryRoot() ? library_->title : node->data.name;
  const int item = d_->tree_add(ID_TREE, parent, text.c_str(), reinterpret_cast<std::intptr_t>(node));
  // An item that could not be added takes its whole branch with it, since the children would have
  // no parent.
  if (item <= 0) return;
  if (parents_.size() < static_cast<std::size_t>(item)) parents_.resize(static_cast<std::size_t>(item), 0);
  parents_[static_cast<std::size_t>(item - 1)] = parent;
  if (!library_->IsFile(node))
    for (VRT_NODE* c = library_->GetFirstChild(node); c; c = library_->GetNextSibling(c)) FillTree(item, c);
}

void CRivEdedaduzoSetDlg::SelectPath(const std::string& path) {
  // An empty or unknown path falls back to item 1, the first one added; an empty tree selects
  // nothing.
  int item = parents_.empty() ? 0 : 1;
  for (std::size_t i = 0; !path.empty() && i < parents_.size(); ++i) {
    std::string p;
    library_->GetNodePath(NodeOf(static_cast<int>(i + 1)), p);
    if (p == path) {
      item = static_cast<int>(i + 1);
      break;
    }
  }
  if (!item) return;
  // Climbs through the parents up to 0 and opens each, so that the selected item is in view.
  for (int p = parents_[static_cast<std::size_t>(item - 1)]; p; p = parents_[static_cast<std::size_t>(p - 1)])
    d_->tree_expand(ID_TREE, p, true);
  d_->tree_select(ID_TREE, item);
}

void CRivEdedaduzoSetDlg::LoadHistory() {
  history_.clear();
  const int total = std::min<int>(opt_get_int(kSetsTotal, 0), MATORG_HISTORY_MAX);
  for (int n = 1; n <= total; ++n) {
    ORG_HISTORY_ENTRY e;
    opt_get_string(&e.path, plat::c_format("RivEdedaduzo.Set.N%d", n).c_str(), "");
    e.angle = opt_get_double(plat::c_format("RivEdedaduzo.Set.A%d", n).c_str(), 0);
    // A path that is no longer in the library is dropped, so a history choice starts out with a
    // node behind it.
    if (e.path.empty() || !library_->FindNode(e.path.c_str())) continue;
    const bool known = std::any_of(history_.begin(), history_.end(), [&](const ORG_HISTORY_ENTRY& h) {
      return sets_same_text(h.path, e.path) && std::fabs(h.angle - e.angle) <= kSetsAngleNear;
    });
    if (!known) history_.push_back(e);
  }
  // The newest choice is the one the dialog starts with.
  if (!history_.empty()) path_ = history_.back().path, angle_ = history_.back().angle;
}

void CRivEdedaduzoSetDlg::SaveHistory() const {
  // Numbering starts again at 1. When the list shrinks from 5 to 3, the old entries 4 and 5 may
  // stay in the settings, but LoadHistory stops at the total and does not read them.
  opt_set_int(kSetsTotal, static_cast<int>(history_.size()));
  for (std::size_t i = 0; i < history_.size(); ++i) {
    opt_set_text(plat::c_format("RivEdedaduzo.Set.N%d", static_cast<int>(i + 1)).c_str(), history_[i].path.c_str());
    opt_set_double(plat::c_format("RivEdedaduzo.Set.A%d", static_cast<int>(i + 1)).c_str(), history_[i].angle);
  }
}

void CRivEdedaduzoSetDlg::FillHistory() {
  // Init calls this with updating_ already set, so the former value is put back instead of 0;
  // clearing it would let the rest of the filling count as choices.
  const int was = updating_;
  updating_ = 1;
  d_->list_reset(ID_HISTORY);
  // Shown newest first, the reverse of the stored order; HistoryChosen turns the line number back.
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) d_->list_add(ID_HISTORY, matorg_history_text(*it).c_str());
  if (!history_.empty()) d_->list_select(ID_HISTORY, 0);
  updating_ = was;
}

void CRivEdedaduzoSetDlg::FillAngles() {
  const int was = updating_;
  updating_ = 1;
  int selected = 0;
  const std::vector<double> list = matorg_angle_list(angle_, &selected);
  d_->list_reset(ID_ANGLE);
  for (double a : list) d_->list_add(ID_ANGLE, sets_angle_text(a).c_str());
  d_->list_select(ID_ANGLE, selected);
  d_->set_text(ID_ANGLE, sets_angle_text(angle_).c_str());
  updating_ = was;
}

void CRivEdedaduzoSetDlg::WriteStates() {
  // Needed after each matorg_apply_material, which may have emptied the record and the flags with
  // it. State 3 clears the stored bit and leaves own as it is.
  for (std::size_t i = 0; i < states_.size() && i < static_cast<std::size_t>(record_->part_count); ++i) {
    auto mask = static_cast<std::uint32_t>(record_->third[i]);
    if (states_[i] == 3) {
      mask &= ~0x8000u;
    } else {
      mask |= 0x8000u;
      record_->own[i] = states_[i] == 2 ? 1 : 0;
    }
    record_->third[i] = static_cast<std::int32_t>(mask);
  }
}

void CRivEdedaduzoSetDlg::Redraw() {
  if (updating_ || objects_.empty()) return;
  WriteStates();
  // The preview takes one record per object, so the same working record is repeated for all of
  // them.
  std::vector<const EXT_WORK*> records(objects_.size(), record_);
  matlib_preview_set(objects_.data(), records.data(), static_cast<int>(objects_.size()));
  view_refresh_all();
  matlib_preview_clear();
}

void CRivEdedaduzoSetDlg::ShowLook(plat::Surface2D* surface, bool painting) {
  if (!d_) return;
  MatShowWindows w;
  w.dialog = d_;
  w.preview = painting && !surface ? 0 : ID_PICTURE;
  w.surface = surface;
  w.background = plat::ui().system_color(plat::COLOR_BTNFACE);
  const std::int32_t look = look_name_.empty() ? 0 : MatLibFindLookByName(look_name_.c_str());
  // Without a look there is nothing to turn, so the angle is passed as 0.
  w.angle = look > 0 ? angle_ : 0;
  // The callback captures nothing and reaches the dialog through colours_data, which must
  // therefore be set along with it.
  w.colours = [](const MaterialColors* colours, int none, void* self) {
    CSelectMatDlg::SetPreviewColours(colours, none, &static_cast<CRivEdedaduzoSetDlg*>(self)->sphere_);
  };
  w.colours_data = this;
  mat_show_look(look > 0 ? look : 0, w);
}

void CRivEdedaduzoSetDlg::Apply(bool explicit_angle) {
  VRT_NODE* node = NodeOf(d_->tree_selection(ID_TREE));
  // A folder clears only the picture; the record keeps the material applied last.
  if (!node || !library_->IsFile(node)) {
    look_name_.clear();
    ShowLook(nullptr, false);
    return;
  }
  matorg_apply_material(node->data.tag, record_, 0, &angle_, explicit_angle);
  // Only the look's name is wanted from this call, so the mapping values go into a scratch set
  // that is thrown away.
  MAPSET scratch{};
  mapset_init(&scratch, 1);
  matorg_load_params(node->data.tag, &scratch, &look_name_);
  mapset_free(&scratch);
  // Must follow the apply, which may have replaced angle_ with the material's stored angle.
  FillAngles();
  ShowLook(nullptr, false);
  WriteStates();
  Redraw();
  if (recording_) {
    library_->GetNodePath(node, path_);
    matorg_history_add(history_, {path_, angle_});
    FillHistory();
  }
}

void CRivEdedaduzoSetDlg::AngleChosen(double angle) {
  angle_ = angle;
  VRT_NODE* node = NodeOf(d_->tree_selection(ID_TREE));
  if (node && library_->IsFile(node)) matorg_apply_material(node->data.tag, record_, 0, &angle_, true);
  WriteStates();
  Redraw();
  // Changes the newest entry instead of adding one, so trying several angles on a material does
  // not push older choices out.
  if (!history_.empty()) {
    history_.back().angle = angle_;
    FillHistory();
  }
  FillAngles();
  ShowLook(nullptr, false);
}

void CRivEdedaduzoSetDlg::HistoryChosen(int line) {
  const int n = static_cast<int>(history_.size()) - 1 - line;
  if (n < 0 || n >= static_cast<int>(history_.size())) return;
  path_ = history_[static_cast<std::size_t>(n)].path;
  angle_ = history_[static_cast<std::size_t>(n)].angle;
  // Without this, selecting the tree item could run Apply(false) and replace the chosen angle with
  // the material's stored one.
  updating_ = 1;
  SelectPath(path_);
  FillAngles();
  updating_ = 0;
  Apply(true);
}

void CRivEdedaduzoSetDlg::Expand(int item, bool on) {
  d_->tree_expand(ID_TREE, item, on);
  // Children are found by scanning the whole parent table, and the recursion covers every level
  // below the item.
  for (std::size_t i = 0; i < parents_.size(); ++i)
    if (parents_[i] == item) Expand(static_cast<int>(i + 1), on);
}

void CRivEdedaduzoSetDlg::Popup() {
  std::vector<plat::UiMenuItem> menu;
  for (int id = CMD_EXPAND; id <= CMD_CLEAR_HISTORY; ++id) {
    // Commands 1001 to 1008 take fields 0 to 7 of the menu text, so 1004 shows field 3; a field of
    // "-" becomes a separator.
    const char* t = txt_res_field(kSetsMenu, id - CMD_EXPAND);
    const std::string text = t ? t : "";
    if (text == "-") menu.push_back({0, {}, true, false, false});
    else menu.push_back({id, text, false, false, false});
  }
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  plat::TmplDialog* d = d_;
  plat::ui().popup_menu_to(d->handle(), menu, x, y,
                           [d](int command) { d->post(plat::WM_COMMAND, static_cast<std::uintptr_t>(command), 0); });
}

void CRivEdedaduzoSetDlg::Init() {
  d_->set_hook(ID_TREE, &tree_hook, this);
  sphere_.Create(*d_, ID_SPHERE, kSetsSpherePlace);
  updating_ = 1;
  d_->show(ID_ELEMENTS, false);
  d_->tree_reset(ID_TREE);
  parents_.clear();
  if (VRT_NODE* root = library_->GetLibraryRoot()) FillTree(0, root);
  LoadHistory();
  FillHistory();
  // Needs both the filled tree and the path_ that LoadHistory took from the newest entry.
  SelectPath(path_);
  FillAngles();
  updating_ = 0;
  // Set before the first Apply, so the starting material is recorded too; the explicit apply keeps
  // the angle from the history.
  recording_ = 1;
  Apply(true);
}

std::intptr_t CRivEdedaduzoSetDlg::tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t lparam,
                                             void* context) {
  auto* self = static_cast<CRivEdedaduzoSetDlg*>(context);
  if (message != plat::WM_RBUTTONDOWN) return 0;
  const int item = d.tree_item_at(ID_TREE, static_cast<int>(plat::lo_word(static_cast<std::uintptr_t>(lparam))),
                                  static_cast<int>(plat::hi_word(static_cast<std::uintptr_t>(lparam))));
  // The item under the pointer is selected first, because the menu's commands act on the
  // selection.
  if (item && item != d.tree_selection(ID_TREE)) {
    d.tree_select(ID_TREE, item);
    self->Apply(false);
  }
  self->Popup();
  return 1;
}

std::intptr_t CRivEdedaduzoSetDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam, void* context) {
  auto* self = static_cast<CRivEdedaduzoSetDlg*>(context);
  // Set before any handler runs, since Init and the other methods reach the controls through d_.
  self->d_ = &d;
  switch (message) {
    case plat::WM_INITDIALOG: self->Init(); return 1;
    case plat::WM_PAINT: self->ShowLook(reinterpret_cast<plat::Surface2D*>(lparam), true); return 0;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (h->id == ID_TREE && h->code == plat::TVN_SELCHANGED && !self->updating_) {
        self->Apply(false);
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == ID_ANGLE && !self->updating_) {
        if (code == plat::CBN_SELCHANGE) {
          const int at = d.list_selection(ID_ANGLE);
          double a = at >= 0 ? std::atof(d.list_text(ID_ANGLE, at).c_str()) : self->angle_;
          a = sets_clamp_angle(a);
          self->AngleChosen(a >= 360 ? 0 : a);  // the list's 360 is a whole turn
          return 1;
        }
        if (code == plat::CBN_KILLFOCUS) {
          const std::string typed = d.text(ID_ANGLE);
          // Compares with the shown text, so leaving the box untouched at 23 keeps an angle of
          // 22.5. Typed values are clamped, 400 to 360, and text without a number reads as 0.
          if (typed != sets_angle_text(self->angle_)) self->AngleChosen(sets_clamp_angle(std::atof(typed.c_str())));
          return 1;
        }
        return 0;
      }
      if (id == ID_HISTORY && code == plat::CBN_SELCHANGE && !self->updating_) {
        self->HistoryChosen(d.list_selection(ID_HISTORY));
        return 1;
      }
      switch (id) {
        case CMD_EXPAND:
        case CMD_EXPAND + 2: self->Expand(d.tree_selection(ID_TREE), id == CMD_EXPAND); return 1;
        case CMD_EXPAND + 1:
        case CMD_COLLAPSE_LEVEL: {
          const int item = d.tree_selection(ID_TREE);
          // Acts on all items sharing the selected item's parent; without a selection the parent
          // is 0, which means the top of the tree.
          const int parent = item > 0 ? self->parents_[static_cast<std::size_t>(item - 1)] : 0;
          for (std::size_t i = 0; i < self->parents_.size(); ++i)
            if (self->parents_[i] == parent) self->Expand(static_cast<int>(i + 1), id == CMD_EXPAND + 1);
          return 1;
        }
        case CMD_NO_MATERIAL:
          self->angle_ = 0;
          self->FillAngles();
          // The tree keeps its selection, so a later angle choice applies the selected material
          // again.
          matorg_apply_material(0, self->record_, 0, &self->angle_, false);
          self->WriteStates();
          self->Redraw();
          self->look_name_.clear();
          self->ShowLook(nullptr, false);
          return 1;
        case CMD_CLEAR_HISTORY:
          // Clears the list in memory only; Apply then records the current material as its first
          // entry if one is selected.
          self->history_.clear();
          self->SelectPath(self->path_);
          self->Apply(true);
          return 1;
        case ID_HELP: help_show_topic(0); return 1;
        case plat::IDOK:
          // The flags must be in the record before the dialog ends, because the caller copies the
          // record back on OK.
          self->WriteStates();
          self->SaveHistory();
          d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

int RunSetsDialog(CAnyStrLibVrt* library, EXT_WORK* record, void* data, int value, void* object) {
  // The entry's value serves as the largest number of objects taken from the list.
  CRivEdedaduzoSetDlg dialog(library, record, data, value, object);
  return dialog.Run() == plat::IDOK ? 1 : 0;
}

void sets_dialog_install() { matorg_seams.sets_dialog = &RunSetsDialog; }
