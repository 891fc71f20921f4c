/*
 * Edits private copies of material records in a dialog, modal or modeless, with a tree of parts
 * and three shared pages. Selecting a node moves the pages to its part; a change on a page or to a
 * node's state image leads to Apply, which stores the pages, reads the states and previews the
 * result on the selected objects. The callers' records are written only by CopyBack, so Cancel
 * just has to drop the copies and the preview. While the dialog is in use, each record's user
 * slots hold the tree handles of its parts, with 0 for a part without a node.
 */
#include "materials/dialogs/objmat_dlg.h"

#include "core/app/post_input.h"
#include "core/msg/lang_text.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "materials/manager/draw_looks.h"
#include "platform/ui/keys.h"
#include "core/params/mapper.h"
#include "frame/helpers/wnd_helpers.h"
#include "render/draw/draw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/wndplace.h"

namespace {

constexpr int kObjMatFirstPartName = 32450, kObjMatNamedParts = 15;
constexpr std::uint32_t kObjMatNamedList = 0x20000;

// A part stored as following its object takes the object's look and
// placement; true when it did.
bool objmat_follow_object(EXT_WORK* r, int part) {
  // Part 0 is the object itself, a part with its own material keeps it, and a part without the
  // stored bit follows nothing.
  if (part <= 0 || r->own[part] || !(r->third[part] & EXT_PART_STORED)) return false;
  // The stored bit is put back after copying the object's mask; without it the part would turn
  // from following into having no state.
  r->third[part] = r->third[0] | EXT_PART_STORED;
  r->material[part] = r->material[0];
  r->mapping[part] = r->mapping[0];
  return true;
}

}  // namespace

// A nonzero number puts the part index in front, and part0 reduces part 0 to that prefix alone.
// The mapper's name is preferred when the state bit is set and the style is neither 0 nor -1. If
// the lookup fails, parts 0 to 14 use the texts from 32450 on and later ones show their index, so
// a numbered part 20 reads "20. 20".
std::string ObjMatPartName(const EXT_WORK& record, int number, int part0, int part) {
  std::string name = number ? std::to_string(part) + ". " : std::string();
  if (part == 0 && part0) return name;
  const auto state = static_cast<std::uint32_t>(record.state);
  char text[TXT_BUFFER_SIZE];
  if ((state & kObjMatNamedList) && record.style != 0 && record.style != -1) {
    char listed[MAPPER_NAME_SIZE];
    if (mapper_variant_name(record.style, part, listed)) return name + listed;
  }
  if (part >= 0 && part < kObjMatNamedParts) {
    txt_lang_string(kObjMatFirstPartName + part, text, sizeof text);
    return name + text;
  }
  return name + std::to_string(part);
}

CSetObjMatDlg::CSetObjMatDlg(EXT_WORK* const* records, int count, void* sel_list, int sel_count, void* sel_data)
    : sel_list_(sel_list), sel_count_(sel_count), sel_data_(sel_data) {
  for (int r = 0; records && r < count; ++r) {
    // Null records are skipped in both lists together, so callers_[r] always belongs to
    // records[r], as CopyBack requires.
    if (!records[r]) continue;
    pages_.records.push_back(std::make_unique<EXT_WORK>(*records[r]));
    callers_.push_back(records[r]);
  }
  // Objects are paired with records by their order in the list, and the loop stops when the
  // records run out, so Preview never has an object without a record.
  if (const auto* list = static_cast<const ENT_LIST*>(sel_list))
    for (ENT_HEADER* e = list->first; e && preview_objects_.size() < pages_.records.size(); e = e->links[1].next)
      preview_objects_.push_back(e);
  // A change on any of the three pages is previewed at once through Apply, and a close request
  // from a page goes to End.
  pages_.look.SetCallbacks([](int, void* self) { static_cast<CSetObjMatDlg*>(self)->Apply(0); },
                     [](int ok, void* self) {
                       static_cast<CSetObjMatDlg*>(self)->End(ok);
                     },
                     nullptr, nullptr, this);
  pages_.place.SetCallbacks([](int, void* self) { static_cast<CSetObjMatDlg*>(self)->Apply(0); },
                      [](int ok, void* self) {
                        static_cast<CSetObjMatDlg*>(self)->End(ok);
                      },
                      this);
  pages_.rend.SetCallbacks([](int, void* self) { static_cast<CSetObjMatDlg*>(self)->Apply(0); },
                     [](int ok, void* self) {
                       static_cast<CSetObjMatDlg*>(self)->End(ok);
                     },
                     this);
}

// The preview is cleared here, before the records it was given are destroyed.
CSetObjMatDlg::~CSetObjMatDlg() { EndPreview(); }

void CSetObjMatDlg::EndPreview() {
  // Clearing the list makes a second call do nothing, so both CleanUp and the destructor may call
  // this.
  if (!preview_objects_.empty()) matlib_preview_clear();
  preview_objects_.clear();
}

int CSetObjMatDlg::Run() {
  if (pages_.records.empty()) return DLG_END_FAILED;
  return plat::tmpl_host().run_modal(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

plat::TmplDialog* CSetObjMatDlg::CreateModeless() {
  if (pages_.records.empty()) return nullptr;
  // Tells the window procedure to answer OK and Cancel with a parameter value instead of ending a
  // modal run. It is set before the window exists, so it holds from the first message.
  modeless_ = true;
  return plat::tmpl_host().create_modeless(nullptr, ("#" + std::to_string(kTemplate)).c_str(), &proc, this, 0);
}

void CSetObjMatDlg::End(int ok) {
  // Goes through the dialog's own command handler, so closing from a page stores the pages and
  // states just as the OK button does. Before Init there is no window and nothing happens.
  if (window_) window_->send(plat::WM_COMMAND, plat::make_wparam(ok ? plat::IDOK : plat::IDCANCEL, plat::BN_CLICKED), 0);
}

void CSetObjMatDlg::Preview() {
  if (preview_objects_.empty()) return;
  std::vector<const EXT_WORK*> records;
  for (const auto& r : pages_.records) records.push_back(r.get());
  matlib_preview_set(preview_objects_.data(), records.data(), static_cast<int>(preview_objects_.size()));
}

void CSetObjMatDlg::CopyBack() {
  // Whole records are copied over the caller's, so the pointers given to the constructor must
  // still be valid at this point.
  for (std::size_t r = 0; r < pages_.records.size(); ++r) {
    *callers_[r] = *pages_.records[r];
    // The tree's handles were the dialog's; the caller's slots keep none.
    for (int i = 0; i < EXT_PARTS; ++i) callers_[r]->user[i] = 0;
  }
}

// The stored bit is tested first: without it the own flag has no meaning for the state.
int CSetObjMatDlg::PartState(const EXT_WORK& r, int part) {
  const auto mask = static_cast<std::uint32_t>(r.third[part]);
  if (!(mask & EXT_PART_STORED)) return kStateNone;
  return r.own[part] ? kStateOwn : kStateFollows;
}

void CSetObjMatDlg::SetPartState(EXT_WORK* r, int part, int state) {
  if (state == kStateNone) {
    // Only the stored bit goes. The material and mapping stay in the record, so a part set back to
    // its own state finds them again.
    r->third[part] &= ~EXT_PART_STORED;
    return;
  }
  r->third[part] |= EXT_PART_STORED;
  r->own[part] = state == kStateOwn ? 1 : 0;
}

int CSetObjMatDlg::NodeOf(int r, int part) const {
  // Gives 0, which stands for no node, when the record or part is out of range.
  if (r < 0 || r >= static_cast<int>(pages_.records.size()) || part < 0 || part >= EXT_PARTS) return 0;
  return pages_.records[static_cast<std::size_t>(r)]->user[part];
}

void CSetObjMatDlg::FillTree() {
  plat::TmplDialog& d = *window_;
  d.tree_reset(ID_TREE);
  for (std::size_t r = 0; r < pages_.records.size(); ++r) {
    EXT_WORK& rec = *pages_.records[r];
    // The copies may bring values in these slots from the caller, and a nonzero one would later be
    // taken for a node of this tree.
    for (int& handle : rec.user) handle = 0;
    // The node data is the record index times kPartsPerRecord plus the part, which StateChanged
    // takes apart again.
    const auto base = static_cast<std::intptr_t>(r) * CMatRecordPages::kPartsPerRecord;
    const int top = d.tree_add(ID_TREE, 0, ObjMatPartName(rec, 1, 0, 0).c_str(), base);
    rec.user[0] = top;
    d.tree_set_state(ID_TREE, top, kStateOwn);
    for (int i = 1; i < rec.part_count && i < EXT_PARTS; ++i) {
      // A part that is not listed gets no node; its slot stays 0 and SyncStates passes over it.
      if (!rec.list1[i]) continue;
      const int node = d.tree_add(ID_TREE, top, ObjMatPartName(rec, 1, 0, i).c_str(), base + i);
      rec.user[i] = node;
      d.tree_set_state(ID_TREE, node, PartState(rec, i));
    }
  }
  const int first = NodeOf(0, 0);
  d.tree_expand(ID_TREE, first, true);
  d.tree_select(ID_TREE, first);
  pages_.sel_record = 0, pages_.sel_part = 0;
}

void CSetObjMatDlg::Init(plat::TmplDialog& d) {
  window_ = &d;
  // Filling the tree and pages raises the same events as the user does. Select and Apply ignore
  // them until the dialog is complete.
  pages_.busy = 1;
  d.set_font(ID_TAB, plat::ui().dialog_font());
  d.set_font(ID_TREE, plat::ui().dialog_font());
  FillTree();
  pages_.AddPages(d, ID_TAB);
  // The space bar on the tree changes the selected node's state, as a click on its image.
  d.set_hook(
      ID_TREE,
      [](plat::TmplDialog& w, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) -> std::intptr_t {
        if (message != plat::WM_KEYDOWN || wparam != plat::VK_SPACE) return 0;
        if (const int node = w.tree_selection(ID_TREE)) static_cast<CSetObjMatDlg*>(context)->StateClicked(node);
        return 1;
      },
      this);
  d.set_focus(ID_TREE);
  pages_.ShowSelection();
  // Called directly, since Apply would return at once while busy is set.
  Preview();
  pages_.busy = 0;
  wnd_fit_to_view_corner(d.handle());
}

void CSetObjMatDlg::Select(int node) {
  if (pages_.busy || !window_) return;
  if (!pages_.MoveTo(window_->tree_data(ID_TREE, node))) return;
  // Done before the pages are filled, so a following part shows the object's present look instead
  // of the values it held earlier.
  objmat_follow_object(pages_.records[static_cast<std::size_t>(pages_.sel_record)].get(), pages_.sel_part);
  pages_.ShowSelection();
}

// Takes the part states from the tree images. Apply and the OK command call it after StorePages,
// so the images have the last word on the stored and own flags.
void CSetObjMatDlg::SyncStates() {
  if (!window_) return;
  for (auto& rec : pages_.records)
    for (int i = 1; i < rec->part_count && i < EXT_PARTS; ++i)
      if (rec->user[i]) SetPartState(rec.get(), i, window_->tree_state(ID_TREE, rec->user[i]));
}

void CSetObjMatDlg::StateClicked(int node) {
  const int state = window_->tree_state(ID_TREE, node);
  // State 0 means the node has no state image to change.
  if (!state) return;
  // Steps round the three images: 1 goes to 2, 2 to 3 and 3 back to 1.
  window_->tree_set_state(ID_TREE, node, state % 3 + 1);
  // Posted instead of called, so the record is updated after the click or key message has been
  // dealt with. The node data travels along to name the record and part.
  window_->post(plat::WM_COMMAND, CMD_STATE, window_->tree_data(ID_TREE, node));
}

void CSetObjMatDlg::StateChanged(std::intptr_t data) {
  constexpr std::intptr_t kParts = CMatRecordPages::kPartsPerRecord;
  // Undoes the packing of FillTree: kParts + 4 is record 1, part 4.
  const int r = static_cast<int>(data / kParts), i = static_cast<int>(data % kParts);
  const int node = NodeOf(r, i);
  if (!node) return;
  EXT_WORK& rec = *pages_.records[static_cast<std::size_t>(r)];
  const int state = window_->tree_state(ID_TREE, node);
  if (i == 0) {
    // The object's own node shows its own material and nothing else.
    if (state != kStateOwn) window_->tree_set_state(ID_TREE, node, kStateOwn);
    return;
  }
  // Several clicks can come before the first posted command is handled. The first one then takes
  // over the final state, and the rest find nothing to do.
  if (state == PartState(rec, i)) return;
  // Must come before Select, because objmat_follow_object decides by the flags written here.
  SetPartState(&rec, i, state);
  if (r != pages_.sel_record || i != pages_.sel_part) {
    // Changing the state of another part also selects it. Select is called outright, so the pages
    // follow whatever notification the tree sends.
    window_->tree_select(ID_TREE, node);
    Select(node);
  } else if (objmat_follow_object(&rec, i)) {
    pages_.ShowSelection();
  }
  Apply(0);
}

void CSetObjMatDlg::Apply(int full) {
  // Without a selection list or preview data there is nothing to preview on, and the pages are
  // stored when the selection moves or on OK.
  if (pages_.busy || (!sel_list_ && !sel_data_)) return;
  // The order matters: page values and then tree states must be in the records before Preview
  // passes them on.
  pages_.StorePages();
  SyncStates();
  Preview();
  if (full) {
    views_changed_ = 2;
    view_mark_all_for_redraw();
    return;
  }
  // Records that the views were touched, for the redraw flag, without lowering a 2 left by a full
  // redraw to 1.
  views_changed_ = views_changed_ ? views_changed_ : 1;
  view_refresh_all();
}

std::intptr_t CSetObjMatDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                  void* context) {
  auto* self = static_cast<CSetObjMatDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->Init(d);
      return 1;
    case plat::WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->id == ID_TAB && hdr->code == plat::TCN_SELCHANGE) {
        dlg_tab_show_current(d, ID_TAB, d.tab_selection(ID_TAB));
        return 1;
      }
      if (hdr->id != ID_TREE) return 0;
      if (hdr->code == plat::TVN_SELCHANGED) {
        self->Select(reinterpret_cast<const plat::TreeViewNotify*>(lparam)->new_item);
        return 1;
      }
      if (hdr->code == plat::NM_CLICK) {
        const auto* click = reinterpret_cast<const plat::TreeClickNotify*>(lparam);
        // Only a click on the state image changes the state; a click elsewhere on a node merely
        // selects it.
        if (click->on_state && click->item) self->StateClicked(click->item);
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      // Tested ahead of the button check, because this command is posted by StateClicked and is
      // not a button click.
      if (id == CMD_STATE) {
        self->StateChanged(lparam);
        return 1;
      }
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      if (id == plat::IDOK) {
        // The callers read the records after the dialog has closed, so both the pages and the
        // states are stored before the answer is given.
        self->pages_.StorePages();
        self->SyncStates();
        // The modeless window waits to be destroyed by the command it answers.
        if (self->modeless_) txtparam_set_value(1);
        else d.end(DLG_END_OK);
        return 1;
      }
      // Nothing is stored here, and the callers' records still hold what they held before.
      if (id == plat::IDCANCEL) {
        if (self->modeless_) txtparam_set_value(2);
        else d.end(DLG_END_CANCEL);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

namespace {

// Values: the record array, its count, the preview list, its count, the
// preview data, the modeless flag.
class ObjMatEntry final : public DlgEntryObject {
 public:
  // All six values must be there, with a record array and a positive count; otherwise no dialog is
  // made and Run reports failure. A missing preview count is taken as 0.
  void TakeValues(void* const* values, int count) override {
    if (count < 6 || !values[0] || !values[1]) return;
    const int n = *static_cast<int*>(values[1]);
    if (n <= 0) return;
    dialog_ = new CSetObjMatDlg(static_cast<EXT_WORK* const*>(values[0]), n, values[2],
                                values[3] ? *static_cast<int*>(values[3]) : 0, values[4]);
  }
  int Run() override { return dialog_ ? dialog_->Run() : DLG_END_FAILED; }
  void* CreateModeless(int) override {
    plat::TmplDialog* d = dialog_ ? dialog_->CreateModeless() : nullptr;
    // A null handle tells the caller that no window was made, whether for want of a dialog, its
    // records or its template.
    return d ? d->handle() : nullptr;
  }
  void GiveBack(void* const*, int) override {}
  int Store() override {
    if (dialog_) dialog_->CopyBack();
    return 1;
  }
  int Flag(int which) override {
    if (which == DLG_VALUE_RESULT) return dialog_ ? 1 : 0;
    // Reports a redraw only if Apply touched the views, so a dialog closed without any change asks
    // for none.
    if (which == DLG_FLAG_REDRAW) return dialog_ && dialog_->views_changed() ? 1 : 0;
    return 0;
  }
  // Takes the preview off the objects while the dialog object still exists; the destructor's later
  // call then finds no objects left.
  void CleanUp() override {
    if (dialog_) dialog_->EndPreview();
  }
  void Destroy() override { delete this; }

 private:
  // The entry owns the dialog, and deleting a null pointer is harmless when TakeValues made none.
  ~ObjMatEntry() { delete dialog_; }
  CSetObjMatDlg* dialog_ = nullptr;
};

}  // namespace

void objmat_dialog_install() {
  dlg_entry_seams.CSetObjMatDlg = [](int) -> DlgEntryObject* { return new ObjMatEntry(); };
}
