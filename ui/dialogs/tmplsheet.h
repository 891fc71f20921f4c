// Property sheets on the template host: a tab control over pages, each page a
// template dialog of its own made when its tab is first shown, with the page
// rules of the class library: OnSetActive when a page is shown; OnKillActive
// when it is left (false keeps it, and the tab does not change); OnApply,
// whose default runs OnOK; OnCancel; SetModified enabling Apply. OK leaves the
// active page, then applies every page made so far in order, and a page that
// answers false keeps the sheet open on it. Headless the answer script plays
// it: `select 12320 N` clicks a tab, steps on a page's controls reach the
// shown page, `press 1`, `press 2`, `press 12321`.
//
// The sheet is the template "PropertySheet" (tab control 12320, OK 1, Cancel
// 2, Apply 12321, Help 9); each page is template "#<id>", whose caption is its
// tab's label. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

namespace uitmpl {

class TmplSheet;

class TmplSheetPage {
 public:
  explicit TmplSheetPage(int template_id) : template_id_(template_id) {}
  virtual ~TmplSheetPage() = default;
  TmplSheetPage(const TmplSheetPage&) = delete;
  TmplSheetPage& operator=(const TmplSheetPage&) = delete;

  // The page's window has been made; true.
  virtual bool OnInitDialog() { return true; }
  // The page's other messages; nonzero when handled.
  virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
  // The page is about to be shown.
  virtual bool OnSetActive() { return true; }
  // The page is being left; false keeps it shown.
  virtual bool OnKillActive() { return true; }
  // The sheet's OK or Apply; false keeps the sheet open on this page.
  virtual bool OnApply() {
    OnOK();
    return true;
  }
  virtual void OnOK() {}
  virtual void OnCancel() {}
  // Marks the page changed (Apply enabled) or not.
  void SetModified(bool changed = true);

  int template_id() const { return template_id_; }
  plat::TmplDialog* window() const { return wnd_; }
  TmplSheet* sheet() const { return sheet_; }

 private:
  friend class TmplSheet;
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

  int template_id_;
  TmplSheet* sheet_ = nullptr;
  plat::TmplDialog* wnd_ = nullptr;
  bool modified_ = false;
};

class TmplSheet {
 public:
  static constexpr int kTabId = 12320, kApplyId = 12321, kHelpId = 9;

  TmplSheet(std::string caption, int start_page) : caption_(std::move(caption)), start_(start_page) {}
  virtual ~TmplSheet() = default;
  TmplSheet(const TmplSheet&) = delete;
  TmplSheet& operator=(const TmplSheet&) = delete;

  // Pages in tab order; the sheet does not own them.
  void AddPage(TmplSheetPage* page);
  int GetPageCount() const { return int(pages_.size()); }
  TmplSheetPage* GetPage(int index) const;
  // The page shown (-1 before the sheet is made).
  int GetActiveIndex() const { return active_; }
  // The page the sheet opens on (held to the pages it has).
  void SetStartPage(int index) { start_ = index; }
  // Leaves the shown page (which may refuse) and shows another; false when it stays.
  bool SetActivePage(int index);

  // Runs the sheet modally: 1 OK, 2 Cancel, -1 when a template is missing.
  int DoModal(plat::WindowHandle parent = nullptr);
  plat::TmplDialog* window() const { return wnd_; }

  // The sheet's window has been made and its start page shown; true.
  virtual bool OnInitDialog() { return true; }
  // The sheet's messages before its own handling; nonzero when handled.
  virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    (void)message, (void)wparam, (void)lparam;
    return 0;
  }

 private:
  friend class TmplSheetPage;
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  bool Show(int index);
  bool ApplyAll();
  void UpdateApply();
  void Cancel();

  std::string caption_;
  int start_;
  int active_ = -1;
  std::vector<TmplSheetPage*> pages_;
  plat::TmplDialog* wnd_ = nullptr;
  bool failed_ = false;
};

}  // namespace uitmpl
