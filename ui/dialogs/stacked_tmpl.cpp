/*
 * Runs a modal dialog whose pages are child template windows, and routes the messages of both. The
 * dialog's window pointer is set at WM_INITDIALOG, so pages get their windows when AddPage is
 * called from OnInitDialog or later. Showing, hiding and destroying go through the shared stacked
 * functions, which call the pages' virtual hooks. Both window procedures receive the dialog as
 * context; a page's messages find their page by its window.
 */
#include "ui/dialogs/stacked_tmpl.h"

namespace uitmpl {

std::string numbered_template(int id) { return "#" + std::to_string(id); }

TStackedPage::TStackedPage(int template_id) : m_nTemplateId(template_id) {}
TStackedPage::~TStackedPage() = default;

bool TStackedPage::OnInitDialog() { return true; }
std::intptr_t TStackedPage::OnMessage(unsigned, std::uintptr_t, std::intptr_t) { return 0; }
void TStackedPage::OnPageActivate() {}
void TStackedPage::OnPageDeactivate() {}
void TStackedPage::OnPageCreated() {}
void TStackedPage::OnPageDestroy() {}
void TStackedPage::OnPageShow(int) {}
void TStackedPage::OnPageHide(int) {}

TStackedDialog::TStackedDialog(int frame_id, int template_id) : m_nFrameId(frame_id), m_nTemplateId(template_id) {}

// After a normal run WM_DESTROY has already emptied the list, and this second call does nothing.
TStackedDialog::~TStackedDialog() { OnDestroy(); }

int TStackedDialog::DoModal(plat::WindowHandle parent) {
  return plat::tmpl_host().run_modal(parent, numbered_template(m_nTemplateId).c_str(), &dialog_proc, this, 0);
}

bool TStackedDialog::OnInitDialog() { return true; }
void TStackedDialog::OnPageShown(int, bool) {}
std::intptr_t TStackedDialog::OnMessage(unsigned, std::uintptr_t, std::intptr_t) { return 0; }

void TStackedDialog::OnOK() {
  if (m_pWnd) m_pWnd->end(plat::IDOK);
}

void TStackedDialog::OnCancel() {
  if (m_pWnd) m_pWnd->end(plat::IDCANCEL);
}

TStackedPageInfo* TStackedDialog::AddPage(int id, int user1, int user2, int user3) {
  // The records live in a std::list, so this reference and the returned pointer stay valid as more
  // pages are added.
  TStackedPageInfo& info = stacked::append_record(m_Pages, this, id, user1, user2, user3);
  info.pPage = CreatePage(id);
  TStackedPage* page = info.pPage;
  if (!page || !m_pWnd) return &info;  // not created: never shown
  const plat::UiRect frame = m_pWnd->rect(m_nFrameId);
  // child_make sends messages before it returns the window, when no page can yet be found by its
  // window; until then page_of answers with making_.
  making_ = page;
  page->m_pWnd = m_pWnd->child_make(numbered_template(id).c_str(), frame.left, frame.top, &page_proc, this, 0);
  making_ = nullptr;
  if (!page->m_pWnd) return &info;  // no template: the record stays not created
  page->m_pWnd->show(0, false);
  page->OnPageCreated();
  // Set last: destroy_pages calls the deactivate and destroy hooks only for records with this
  // mark, though it deletes every page object.
  info.bCreated = true;
  return &info;
}

TStackedPageInfo* TStackedDialog::FindPage(int id) { return stacked::find_page(m_Pages, id); }

TStackedPageInfo* TStackedDialog::CurrentPage() { return stacked::current_page(m_Pages); }

namespace {

void show_page_window(TStackedPage* page, bool on) {
  // show_page checks for a page object, not for its window, so the window may be null here.
  if (page->m_pWnd) page->m_pWnd->show(0, on);
  if (on && page->m_pWnd) page->m_pWnd->invalidate();
}

}  // namespace

void TStackedDialog::ShowPage(int id, int data) { stacked::show_page(m_Pages, id, data, show_page_window); }

void TStackedDialog::HideCurrentPage() { stacked::hide_current_page(m_Pages, show_page_window); }

void TStackedDialog::OnDestroy() { stacked::destroy_pages(m_Pages); }

TStackedPage* TStackedDialog::page_of(const plat::TmplDialog& window) {
  if (making_) return making_;
  for (TStackedPageInfo& info : m_Pages)
    if (info.pPage && info.pPage->m_pWnd == &window) return info.pPage;
  return nullptr;
}

std::intptr_t TStackedDialog::dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                          std::intptr_t lparam, void* context) {
  auto& self = *static_cast<TStackedDialog*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      // Stored before OnInitDialog, because AddPage makes no window while this is null.
      self.m_pWnd = &d;
      return self.OnInitDialog() ? 1 : 0;
    case plat::WM_DESTROY:
      // The host has ended the pages' windows with the dialog's.
      self.OnDestroy();
      // Cleared after OnDestroy, so the pages' last hooks can still reach the dialog's window;
      // from here OnOK and OnCancel do nothing.
      self.m_pWnd = nullptr;
      return 0;
    case plat::WM_COMMAND:
      if (plat::hi_word(wparam) == plat::BN_CLICKED && plat::lo_word(wparam) == plat::IDOK) return self.OnOK(), 1;
      if (plat::hi_word(wparam) == plat::BN_CLICKED && plat::lo_word(wparam) == plat::IDCANCEL)
        return self.OnCancel(), 1;
      break;
    default: break;
  }
  return self.OnMessage(message, wparam, lparam);
}

std::intptr_t TStackedDialog::page_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t lparam, void* context) {
  auto& self = *static_cast<TStackedDialog*>(context);
  TStackedPage* page = self.page_of(d);
  if (!page) return 0;
  // Messages can come while the page is being made, before its WM_INITDIALOG.
  page->m_pWnd = &d;
  switch (message) {
    case plat::WM_INITDIALOG:
      return page->OnInitDialog() ? 1 : 0;
    // The page object is not told here; its OnPageDestroy comes from the dialog's OnDestroy.
    case plat::WM_DESTROY: return 0;
    case plat::WM_COMMAND:
      // Enter never closes a page: it presses a focused push button and moves
      // on from any other control. Esc is the dialog's Cancel.
      if (plat::hi_word(wparam) == plat::BN_CLICKED && plat::lo_word(wparam) == plat::IDOK) {
        plat::TmplControl focused;
        // A focused push button with id 1005 reaches the page as an ordinary click on 1005. IDOK
        // itself is excluded, so the page never gets it as a click from here.
        if (d.control(d.focus(), focused) && plat::tmpl_is_push_button(focused) && focused.id != plat::IDOK)
          return page->OnMessage(plat::WM_COMMAND, plat::make_wparam(unsigned(focused.id), plat::BN_CLICKED), 0);
        d.focus_next(false);
        return 1;
      }
      if (plat::hi_word(wparam) == plat::BN_CLICKED && plat::lo_word(wparam) == plat::IDCANCEL)
        return self.OnCancel(), 1;
      break;
    default: break;
  }
  return page->OnMessage(message, wparam, lparam);
}

}  // namespace uitmpl
