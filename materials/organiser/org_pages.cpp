/*
 * Two pages that show the organiser's selected item and report to a host object. The pattern page
 * keeps a look name and an item and draws them again on each paint. The render page turns a
 * parameter set into one editable record shown on its sub-pages, with a backup for Revert; a
 * change on a sub-page is stored into the record, and Call passes the record and the look's name
 * to the host. Both pages pass OK and Cancel on to the host as 1 and 0.
 */
#include "materials/organiser/org_pages.h"

#include "frame/helpers/wnd_helpers.h"
#include "materials/dialogs/mappers_dlg.h"
#include "materials/dialogs/selectmat_page.h"
#include "materials/manager/looks.h"
#include "materials/trees/mat_tree.h"
#include "platform/ui/ui.h"

namespace {

constexpr plat::UiRect kMusterSpherePlace{316, 8, 176, 150};

}  // namespace

// The pattern page.

void CRivEdedaduzoMusterDlg::Show(const char* look_name, const ORG_ITEM& item) {
  // Name and item are kept even while there is no window; WM_INITDIALOG then shows them.
  look_name_ = look_name ? look_name : "";
  item_ = item;
  ShowKept(nullptr, false);
}

void CRivEdedaduzoMusterDlg::ShowKept(plat::Surface2D* surface, bool painting) {
  if (!window_) return;
  MatShowWindows w;
  w.dialog = window_;
  w.path = ID_PATH;
  w.shown = ID_SHOWN;
  w.file = ID_FILE;
  w.size = ID_SIZE;
  // A paint message that brings no surface refreshes the texts but leaves out the picture.
  w.preview = painting && !surface ? 0 : ID_PICTURE;
  w.surface = surface;
  w.background = plat::ui().system_color(plat::COLOR_BTNFACE);
  // The function captures nothing; it reaches the page through colours_data, which must therefore
  // be set to this page.
  w.colours = [](const MaterialColors* colours, int none, void* self) {
    CSelectMatDlg::SetPreviewColours(colours, none, &static_cast<CRivEdedaduzoMusterDlg*>(self)->sphere_);
  };
  w.colours_data = this;
  // The look is searched by name at each drawing, so no look number is kept between calls. An
  // empty or unknown name shows look 0.
  const std::int32_t look = look_name_.empty() ? 0 : MatLibFindLookByName(look_name_.c_str());
  mat_show_look(look > 0 ? look : 0, w);
  window_->set_int(ID_ID, item_.id);
}

// The library's root cannot be renamed; for it, and without a host, the result is 0.
int CRivEdedaduzoMusterDlg::EditLabel() {
  if (!host_ || host_->SelectedIsRoot()) return 0;
  return host_->EditSelectedLabel();
}

std::intptr_t CRivEdedaduzoMusterDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                           std::intptr_t lparam, void* context) {
  auto* self = static_cast<CRivEdedaduzoMusterDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      self->window_ = &d;
      // The sphere must exist before ShowKept, whose colour function draws on it.
      self->sphere_.Create(d, ID_SPHERE, kMusterSpherePlace);
      self->ShowKept(nullptr, false);
      return 1;
    case plat::WM_PAINT: self->ShowKept(reinterpret_cast<plat::Surface2D*>(lparam), true); return 0;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (plat::hi_word(wparam) == plat::BN_CLICKED && (id == plat::IDOK || id == plat::IDCANCEL)) {
        if (self->host_) self->host_->Close(id == plat::IDOK ? 1 : 0);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

// The render page.

CRivEdedaduzoRenderDlg::CRivEdedaduzoRenderDlg() {
  // The sub-pages' callbacks capture nothing and get this page as their data pointer, so the page
  // must stay at the same address as long as its sub-pages live.
  const auto change = [](int, void* self) { static_cast<CRivEdedaduzoRenderDlg*>(self)->Changed(); };
  const auto close = [](int ok, void* self) {
    auto* page = static_cast<CRivEdedaduzoRenderDlg*>(self);
    if (page->host_) page->host_->Close(ok);
  };
  pages_.look.SetCallbacks(
      change, close, [](int, void* self) { static_cast<CRivEdedaduzoRenderDlg*>(self)->Call(2); },
      [](int, void* self) { static_cast<CRivEdedaduzoRenderDlg*>(self)->Call(3); }, this);
  pages_.place.SetCallbacks(change, close, this);
  pages_.rend.SetCallbacks(change, close, this);
}

void CRivEdedaduzoRenderDlg::FreeRecords() {
  pages_.records.clear();
  backup_.reset();
  // The selection is reset along with the records, so it never points at one that is gone.
  pages_.sel_record = pages_.sel_part = -1;
}

// Replaces whatever was there with a single record. The backup is copied before the own flags are
// set, which is why Revert has to set them again.
void CRivEdedaduzoRenderDlg::MakeRecords(const MAPSET& set) {
  FreeRecords();
  auto record = std::make_unique<EXT_WORK>();
  unipar_set_to_record(set, record.get());
  backup_ = std::make_unique<EXT_WORK>(*record);
  // Element 0 carries the material; the others follow it.
  for (int i = 0; i < EXT_PARTS; ++i) record->own[i] = i == 0 ? 1 : 0;
  pages_.records.push_back(std::move(record));
  pages_.sel_record = pages_.sel_part = 0;
}

void CRivEdedaduzoRenderDlg::ShowRecord() {
  if (pages_.records.empty() || pages_.records[0]->part_count <= 0) return;
  pages_.sel_record = pages_.sel_part = 0;
  pages_.ShowSelection();
}

// Returns 0 while the look page has no window, when its mask says it holds no look, or when the
// number is not positive. Callers can therefore test for > 0 alone.
std::int32_t CRivEdedaduzoRenderDlg::ChosenLook() {
  if (!pages_.look.window()) return 0;
  std::int32_t mask = 0, look = 0;
  pages_.look.Read(&mask, &look);
  return (mask & CSelectMatDlg::kHasLook) && look > 0 ? look : 0;
}

// On a folder only ID_NEW can be enabled, on a material only ID_REVERT and ID_STORE; without a
// chosen look all three are off.
void CRivEdedaduzoRenderDlg::EnableButtons(bool chosen) {
  if (!window_) return;
  window_->enable(ID_REVERT, !folder_ && chosen);
  window_->enable(ID_STORE, !folder_ && chosen);
  window_->enable(ID_NEW, folder_ && chosen);
}

void CRivEdedaduzoRenderDlg::Update(const ORG_ITEM&, const MAPSET& set) {
  // Set first, because EnableButtons and the tab code below depend on it. For a folder the
  // previous record stays in place and only the tab is hidden.
  folder_ = host_ && host_->SelectedIsFolder() ? 1 : 0;
  if (!folder_) {
    MakeRecords(set);
    ShowRecord();
  }
  EnableButtons(ChosenLook() > 0);
  if (!window_) return;
  window_->show(ID_TAB, !folder_);
  // Page -1 hides every sub-page; a material shows the page of the selected tab again.
  dlg_tab_show_current(*window_, ID_TAB, folder_ ? -1 : window_->tab_selection(ID_TAB));
  window_->show(ID_REVERT, !folder_ && !(mode_ & 3));
  // Revert waits for the first change on a sub-page.
  window_->enable(ID_REVERT, false);
}

void CRivEdedaduzoRenderDlg::ShowCurrentPage() {
  if (window_ && !folder_) dlg_tab_show_current(*window_, ID_TAB, window_->tab_selection(ID_TAB));
}

void CRivEdedaduzoRenderDlg::Changed() {
  // While Init fills the sub-pages their change callbacks are ignored; otherwise half-filled pages
  // would be stored into the record.
  if (pages_.busy) return;
  if (!pages_.records.empty()) pages_.StorePages();
  EnableButtons(ChosenLook() > 0);
}

// Kind 0 comes from ID_STORE and Revert, 1 from ID_NEW, 2 and 3 from the look page. The sub-pages
// are stored first, so the host gets the values on screen. Without a look or a record the host is
// not called.
void CRivEdedaduzoRenderDlg::Call(int kind) {
  if (pages_.busy || !host_) return;
  const std::int32_t look = ChosenLook();
  if (look <= 0) return;
  if (!pages_.records.empty()) pages_.StorePages();
  const EXT_WORK* r = record();
  if (!r) return;
  const char* name = MatLibLookName(look);
  host_->Render(kind, *r, name ? name : "");
}

void CRivEdedaduzoRenderDlg::Revert() {
  if (pages_.records.empty() || !backup_) return;
  *pages_.records[0] = *backup_;
  for (int i = 0; i < EXT_PARTS; ++i) pages_.records[0]->own[i] = i == 0 ? 1 : 0;
  // Must come before Call, which stores the sub-pages into the record: pages still showing the
  // edited values would overwrite the restored ones.
  ShowRecord();
  Call(0);
}

void CRivEdedaduzoRenderDlg::Init(plat::TmplDialog& d) {
  window_ = &d;
  pages_.busy = 1;
  pages_.AddPages(d, ID_TAB);
  // An empty set provides the first record, so the sub-pages have something to show before Update
  // brings a real item.
  MAPSET empty{};
  mapset_init(&empty, 1);
  MakeRecords(empty);
  mapset_free(&empty);
  ShowRecord();
  pages_.busy = 0;
  // Either of the two low mode bits takes away the three buttons; Update applies the same test
  // before it shows ID_REVERT again.
  if (mode_ & 3)
    for (int id : {ID_NEW, ID_REVERT, ID_STORE}) d.show(id, false);
}

std::intptr_t CRivEdedaduzoRenderDlg::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                           std::intptr_t lparam, void* context) {
  auto* self = static_cast<CRivEdedaduzoRenderDlg*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: self->Init(d); return 1;
    case plat::WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (hdr->id == ID_TAB && hdr->code == plat::TCN_SELCHANGE) {
        dlg_tab_show_current(d, ID_TAB, d.tab_selection(ID_TAB));
        return 1;
      }
      return 0;
    }
    case plat::WM_COMMAND: {
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      switch (static_cast<int>(plat::lo_word(wparam))) {
        case ID_STORE: self->Call(0); return 1;
        case ID_NEW: self->Call(1); return 1;
        case ID_REVERT: self->Revert(); return 1;
        case plat::IDOK:
        case plat::IDCANCEL:
          if (self->host_) self->host_->Close(plat::lo_word(wparam) == plat::IDOK ? 1 : 0);
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}
