// The page list of stacked option dialogs, one rule for the dialogs on Qt
// widgets (ui/qt/stacked_dlg.h) and on the template host
// (ui/dialogs/stacked_tmpl.h): records in the order the pages were added, at
// most one shown, and the order of the notifications.
//
// When page B replaces page A: A's OnPageHide (data), A's OnPageDeactivate,
// A's window hidden, the dialog's OnPageShown (A, false); B's window shown,
// B's OnPageShow (data), B's OnPageActivate, OnPageShown (B, true). Showing
// the shown page hides and shows it again; an id no page has only hides.
// Destroying deactivates and destroys every created page in the order they
// were added, shown or not.
#pragma once

#include <list>

namespace stacked {

template <class Dialog, class Page>
struct PageInfo {
  int nUser1 = 0, nUser2 = 0, nUser3 = 0;  // kept for the derived dialog
  bool bCreated = false;
  bool bShown = false;
  int nId = 0;
  Page* pPage = nullptr;  // owned by the dialog
  Dialog* pOwner = nullptr;
  Page* GetPage() const { return pPage; }
};

// Step 1 of adding a page: its record appended, not created, owned by `owner`.
template <class Info, class Dialog>
Info& append_record(std::list<Info>& pages, Dialog* owner, int id, int user1, int user2, int user3) {
  Info& info = pages.emplace_back();
  info.nUser1 = user1, info.nUser2 = user2, info.nUser3 = user3;
  info.nId = id;
  info.pOwner = owner;
  return info;
}

template <class Info>
Info* find_page(std::list<Info>& pages, int id) {
  for (Info& info : pages)
    if (info.nId == id) return &info;
  return nullptr;
}

template <class Info>
Info* current_page(std::list<Info>& pages) {
  for (Info& info : pages)
    if (info.bShown) return &info;
  return nullptr;
}

// `show_window` (page, on) shows or hides a page's window.
template <class Info, class ShowWindow>
void hide_page(Info& info, int data, ShowWindow show_window) {
  info.pPage->OnPageHide(data);
  info.pPage->OnPageDeactivate();
  show_window(info.pPage, false);
  info.bShown = false;
  info.pOwner->OnPageShown(info.nId, false);
}

template <class Info, class ShowWindow>
void show_page(std::list<Info>& pages, int id, int data, ShowWindow show_window) {
  Info* target = find_page(pages, id);
  if (Info* current = current_page(pages)) hide_page(*current, data, show_window);
  if (!target || !target->pPage) return;
  show_window(target->pPage, true);
  target->pPage->OnPageShow(data);
  target->pPage->OnPageActivate();
  target->bShown = true;
  target->pOwner->OnPageShown(id, true);
}

template <class Info, class ShowWindow>
void hide_current_page(std::list<Info>& pages, ShowWindow show_window) {
  if (Info* current = current_page(pages)) hide_page(*current, 0, show_window);
}

// Every created page deactivated, told, deleted; the list emptied.
template <class Info>
void destroy_pages(std::list<Info>& pages) {
  for (Info& info : pages) {
    if (info.bCreated && info.pPage) {
      info.pPage->OnPageDeactivate();
      info.pPage->OnPageDestroy();
    }
    delete info.pPage;
    info.pPage = nullptr;
  }
  pages.clear();
}

}  // namespace stacked
