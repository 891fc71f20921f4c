/*
 * Runs a tabbed sheet whose page windows are created when first shown and from then on only hidden
 * and shown. A page without a window has not been visited, so applying and cancelling pass it
 * over. Leaving a page by a tab, OK or Apply first asks its OnKillActive, and OK and Apply then go
 * through OnApply of the visited pages. The sheet keeps plain pointers to its pages, so they must
 * outlive DoModal, and they must be added before it because the tabs are made during
 * WM_INITDIALOG.
 */
#include "ui/dialogs/tmplsheet.h"

#include <algorithm>

#include "platform/ui/messages.h"

namespace uitmpl {

namespace {

// A page's tab label: its template's caption.
std::string page_caption(int template_id) {
  std::string xml;
  plat::TmplDialogDesc desc;
  const std::string name = "#" + std::to_string(template_id);
  // A template that is not found or cannot be parsed gives an empty label; the tab is still added,
  // so tab and page indexes stay equal.
  return plat::tmpl_find(name.c_str(), xml) && plat::tmpl_parse_ui(xml, desc) ? desc.caption : std::string();
}

}  // namespace

std::intptr_t TmplSheetPage::OnMessage(unsigned, std::uintptr_t, std::intptr_t) { return 0; }

void TmplSheetPage::SetModified(bool changed) {
  modified_ = changed;
  // Before AddPage there is no sheet, and the flag is only recorded.
  if (sheet_) sheet_->UpdateApply();
}

std::intptr_t TmplSheetPage::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                  void* context) {
  auto* self = static_cast<TmplSheetPage*>(context);
  if (message == plat::WM_INITDIALOG) {
    // Set before OnInitDialog so that the page can already reach its controls there.
    self->wnd_ = &d;
    return self->OnInitDialog() ? 1 : 0;
  }
  if (message == plat::WM_DESTROY) {
    // The page sees WM_DESTROY while wnd_ is still valid; it is cleared only afterwards.
    const std::intptr_t r = self->OnMessage(message, wparam, lparam);
    self->wnd_ = nullptr;
    return r;
  }
  return self->OnMessage(message, wparam, lparam);
}

void TmplSheet::AddPage(TmplSheetPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
}

TmplSheetPage* TmplSheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[std::size_t(index)] : nullptr;
}

int TmplSheet::DoModal(plat::WindowHandle parent) {
  failed_ = false;
  const int code = plat::tmpl_host().run_modal(parent, "PropertySheet", &proc, this, 0);
  wnd_ = nullptr;
  active_ = -1;
  // With the windows forgotten, the same sheet can be run again and Show creates its pages anew.
  for (TmplSheetPage* p : pages_) p->wnd_ = nullptr, p->modified_ = false;
  return failed_ ? -1 : code;
}

bool TmplSheet::Show(int index) {
  TmplSheetPage* page = GetPage(index);
  if (!page || !wnd_) return false;
  if (!page->wnd_) {
    const std::string name = "#" + std::to_string(page->template_id_);
    // Creating the page runs TmplSheetPage::proc, whose WM_INITDIALOG sets page->wnd_ for the
    // lines below.
    if (!wnd_->tab_make_page(kTabId, index, name.c_str(), &TmplSheetPage::proc, page, 0)) {
      failed_ = true;
      wnd_->end(-1);
      return false;
    }
  }
  page->OnSetActive();
  for (int i = 0; i < GetPageCount(); ++i)
    if (i != index && pages_[std::size_t(i)]->wnd_) pages_[std::size_t(i)]->wnd_->show(0, false);
  page->wnd_->show(0, true);
  active_ = index;
  // After a click on a tab the selection is already right; only a change made by the program has
  // to move it.
  if (wnd_->tab_selection(kTabId) != index) wnd_->tab_select(kTabId, index);
  return true;
}

bool TmplSheet::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  if (index == active_) return true;
  // Before the first page is shown active_ is -1, GetPage gives null and nobody is asked.
  if (TmplSheetPage* shown = GetPage(active_); shown && !shown->OnKillActive()) return false;
  return Show(index);
}

bool TmplSheet::ApplyAll() {
  for (int i = 0; i < GetPageCount(); ++i) {
    TmplSheetPage* page = pages_[std::size_t(i)];
    if (!page->wnd_) continue;
    if (!page->OnApply()) {
      // The page that refused is brought to the front. Pages before it have already been applied
      // and stay so.
      if (i != active_) Show(i);
      return false;
    }
    page->modified_ = false;
  }
  UpdateApply();
  return true;
}

void TmplSheet::UpdateApply() {
  if (!wnd_) return;
  const bool any = std::any_of(pages_.begin(), pages_.end(), [](const TmplSheetPage* p) { return p->modified_; });
  wnd_->enable(kApplyId, any);
}

void TmplSheet::Cancel() {
  for (TmplSheetPage* page : pages_)
    if (page->wnd_) page->OnCancel();
  wnd_->end(plat::IDCANCEL);
}

std::intptr_t TmplSheet::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                              void* context) {
  auto* self = static_cast<TmplSheet*>(context);
  // OnMessage comes first, and a result other than 0 ends the handling here. WM_INITDIALOG is held
  // back because wnd_ is not set yet.
  if (message != plat::WM_INITDIALOG && self->wnd_)
    if (const std::intptr_t r = self->OnMessage(message, wparam, lparam)) return r;
  switch (message) {
    case plat::WM_INITDIALOG: {
      self->wnd_ = &d;
      d.set_caption(self->caption_.c_str());
      for (TmplSheetPage* page : self->pages_) d.tab_add(kTabId, page_caption(page->template_id_).c_str());
      d.enable(kApplyId, false);
      // Without pages the upper limit of the clamp below would be -1, under its lower limit, which
      // std::clamp does not allow.
      if (self->pages_.empty()) return 1;
      self->Show(std::clamp(self->start_, 0, self->GetPageCount() - 1));
      return self->OnInitDialog() ? 1 : 0;
    }
    case plat::WM_NOTIFY: {
      const auto* h = reinterpret_cast<const plat::NotifyHeader*>(lparam);
      if (!h || int(wparam) != kTabId) return 0;
      if (h->code == plat::TCN_SELCHANGING) {
        TmplSheetPage* shown = self->GetPage(self->active_);
        // Returning 1 refuses the tab change. active_ still names the old page, since Show moves
        // it only on TCN_SELCHANGE.
        return shown && !shown->OnKillActive() ? 1 : 0;
      }
      if (h->code == plat::TCN_SELCHANGE) self->Show(d.tab_selection(kTabId));
      return 0;
    }
    case plat::WM_COMMAND:
      switch (int(plat::lo_word(wparam))) {
        case plat::IDOK: {
          TmplSheetPage* shown = self->GetPage(self->active_);
          if (shown && !shown->OnKillActive()) return 1;
          // The sheet stays open when a page refuses, with that page in front.
          if (self->ApplyAll()) d.end(plat::IDOK);
          return 1;
        }
        case kApplyId: {
          TmplSheetPage* shown = self->GetPage(self->active_);
          if (shown && !shown->OnKillActive()) return 1;
          self->ApplyAll();
          return 1;
        }
        case plat::IDCANCEL: self->Cancel(); return 1;
        default: return 0;
      }
    case plat::WM_CLOSE: self->Cancel(); return 1;
    default: return 0;
  }
}

}  // namespace uitmpl
