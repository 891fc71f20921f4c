/*
 * Stacks child dialogs in one frame of a host and shows one at a time. AddPage makes each page
 * hidden, SelectPage swaps the visible one, and DestroyPages drops them all. Messages of a page's
 * window reach the static proc, which finds the page through the context pointer and forwards them
 * to its virtual handlers. The derived host must set dialog_ before adding pages.
 */
#include "libs/texvault/page_host.h"

namespace texvault {

std::intptr_t CHostedPage::proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                void* context) {
  auto* self = static_cast<CHostedPage*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: return 0;
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      // lparam carries the id of the scroll bar; with zero there is no control to name, so nothing
      // is forwarded.
      if (lparam != 0) self->OnSlider(static_cast<int>(lparam));
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK || id == plat::IDCANCEL) return 1;
      (void)d;
      self->OnCommand(id, plat::hi_word(wparam));
      return 1;
    }
    default: return 0;
  }
}

bool CPageHostDlg::AddPage(int template_id) {
  if (!dialog_) return false;
  std::unique_ptr<CHostedPage> page = CreatePage(template_id);
  if (!page) return false;
  const plat::UiRect frame = dialog_->rect(frame_id_);
  const std::string name = "#" + std::to_string(template_id);
  // Set before the window is made, so a message handled during its making already finds the host.
  page->host_ = this;
  // The window keeps the raw page pointer as its context. It stays valid when the owning pointer
  // moves into the entry or the vector grows.
  plat::TmplDialog* window = dialog_->child_make(name.c_str(), frame.left, frame.top, &CHostedPage::proc, page.get(), 0);
  if (!window) return false;
  page->window_ = window;
  window->show(0, false);
  Entry entry;
  entry.id = template_id;
  entry.created = true;
  entry.page = std::move(page);
  entries_.push_back(std::move(entry));
  return true;
}

void CPageHostDlg::SelectPage(int template_id) {
  // The old page is hidden first, so choosing the page already shown runs its hide and show
  // handlers again and reloads its controls.
  for (Entry& e : entries_) {
    if (!e.shown) continue;
    e.page->OnHidePage();
    e.page->window_->show(0, false);
    e.shown = false;
    OnPageShown(e.id, false);
    break;
  }
  for (Entry& e : entries_) {
    if (e.id != template_id || !e.created) continue;
    e.page->window_->show(0, true);
    e.page->window_->invalidate();
    e.page->OnShowPage();
    e.shown = true;
    OnPageShown(e.id, true);
    break;
  }
}

CHostedPage* CPageHostDlg::page(int template_id) const {
  for (const Entry& e : entries_)
    if (e.id == template_id && e.created) return e.page.get();
  return nullptr;
}

int CPageHostDlg::shown_page() const {
  for (const Entry& e : entries_)
    if (e.shown) return e.id;
  return 0;
}

void CPageHostDlg::DestroyPages() {
  for (Entry& e : entries_) {
    if (!e.created) continue;
    // Cleared before the handler runs, so page() already answers null for this page.
    e.created = false;
    e.page->OnHidePage();
  }
  entries_.clear();
  dialog_ = nullptr;
}

}  // namespace texvault
