// Option dialogs of many pages: one page at a time shown in a fixed area of
// the dialog (the top-left corner of its frame control), chosen in a tree
// beside it. The dialog adds its pages in OnInitDialog (each created hidden,
// from the template of its id), shows one with ShowPage when the tree's
// selection changes, reads them in its OK handler, and destroys them with
// itself. Pages are child dialogs: Enter moves on inside a page and never
// closes it, Esc reaches the dialog.
//
// The order of the notifications is the page list's (ui/dialogs/stacked_pages.h).
// The same dialog on the template host, played by the answer script, is
// ui/dialogs/stacked_tmpl.h.
#pragma once

#include <list>

#include "ui/dialogs/stacked_pages.h"
#include "ui/qt/dlg_bases.h"

namespace uiqt {

class TStackedDialog;
class TStackedPage;

using TStackedPageInfo = stacked::PageInfo<TStackedDialog, TStackedPage>;

class TStackedDialog : public CDialogJ7 {
 public:
  TStackedDialog(int frame_id, int template_id, QWidget* parent = nullptr);
  ~TStackedDialog() override;

  bool OnInitDialog() override;
  // A new page object for the id (its template is the id), owner set; a
  // null one leaves the record not created, never shown.
  virtual TStackedPage* CreatePage(int id) = 0;
  virtual void OnPageShown(int id, bool shown);

  TStackedPageInfo* AddPage(int id, int user1 = 0, int user2 = 0, int user3 = 0);
  TStackedPageInfo* FindPage(int id);
  void ShowPage(int id, int data);
  void HideCurrentPage();
  // Every page deactivated and destroyed (the destructor runs it too).
  void OnDestroy();
  // The shown page; null when none.
  TStackedPageInfo* CurrentPage();

  int m_nFrameId;
  std::list<TStackedPageInfo> m_Pages;
};

class TStackedPage : public CDialogJ7 {
 public:
  explicit TStackedPage(int template_id, QWidget* parent = nullptr);
  ~TStackedPage() override;

  bool OnInitDialog() override;
  // Enter and Esc inside a page never close it.
  void accept() override {}
  void reject() override {}
  void done(int) override {}

  virtual void OnPageActivate();
  virtual void OnPageDeactivate();
  virtual void OnPageCreated();
  virtual void OnPageDestroy();
  virtual void OnPageShow(int data);
  virtual void OnPageHide(int data);

  TStackedDialog* m_pOwner = nullptr;
  int m_nFlags = 0;  // bit 2 shown, bit 4 changed, by the options dialogs' rule
};

}  // namespace uiqt
