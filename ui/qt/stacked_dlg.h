// Option dialogs of many pages: one page at a time shown in a fixed area of
// the dialog (the top-left corner of its frame control), chosen in a tree
// beside it. The dialog adds its pages in OnInitDialog (each created hidden,
// from the template of its id), shows one with ShowPage when the tree's
// selection changes, reads them in its OK handler, and destroys them with
// itself. Pages are child dialogs: Enter moves on inside a page and never
// closes it, Esc reaches the dialog.
//
// Order of the notifications when page B replaces page A: A's OnPageHide
// (data), A's OnPageDeactivate, the dialog's OnPageShown (A, false), B's
// OnPageShow (data), B's OnPageActivate, OnPageShown (B, true). Showing the
// shown page hides and shows it again; an id no page has only hides.
// Destroying the dialog deactivates and destroys every created page in the
// order they were added, shown or not.
#pragma once

#include <list>

#include "ui/qt/dlg_bases.h"

namespace uiqt {

class TStackedDialog;
class TStackedPage;

struct TStackedPageInfo {
  int nUser1 = 0, nUser2 = 0, nUser3 = 0;  // kept for the derived dialog
  bool bCreated = false;
  bool bShown = false;
  int nId = 0;
  TStackedPage* pPage = nullptr;  // owned by the dialog
  TStackedDialog* pOwner = nullptr;
  TStackedPage* GetPage() const { return pPage; }
};

class TStackedDialog : public CDialogJ7 {
 public:
  TStackedDialog(int frame_id, int template_id, QWidget* parent = nullptr);
  ~TStackedDialog() override;

  bool OnInitDialog() override;
  // A new page object for the id (its template is the id), owner set; the
  // base does not check for null, so a dialog answers every id it adds.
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

 private:
  void hide_page(TStackedPageInfo& info, int data);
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
