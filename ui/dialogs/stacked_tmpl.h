// Stacked option dialogs on the template host: the same page machinery as the
// dialogs on Qt widgets (ui/qt/stacked_dlg.h, the order of
// ui/dialogs/stacked_pages.h), run from the language library's templates by
// whichever host serves, so that headless the answer script plays them: its
// `select ID N` on the dialog's tree chooses a page as a click would, and its
// steps on a page's controls reach the shown page.
//
// The dialog is template "#<template_id>"; each page is template "#<id>",
// made by AddPage as a child dialog at the top-left corner of the frame
// control, hidden until ShowPage. A derived dialog adds its pages and builds
// its tree in OnInitDialog, hides the current page when the tree's selection
// is about to change (TVN_SELCHANGING) and shows the new item's page when it
// has (TVN_SELCHANGED), and reads its pages in OnOK before the dialog ends.
// Inside a page Enter closes nothing (it moves the focus on, or presses a
// focused push button) and Esc reaches the dialog as its Cancel.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "platform/ui/dlg_template.h"
#include "ui/dialogs/stacked_pages.h"

namespace uitmpl {

class TStackedDialog;

class TStackedPage {
 public:
  explicit TStackedPage(int template_id);
  virtual ~TStackedPage();
  TStackedPage(const TStackedPage&) = delete;
  TStackedPage& operator=(const TStackedPage&) = delete;

  // The page's window has been made (its WM_INITDIALOG); TRUE.
  virtual bool OnInitDialog();
  // The page's other messages (its controls' commands and notifications);
  // nonzero when handled.
  virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

  virtual void OnPageActivate();
  virtual void OnPageDeactivate();
  virtual void OnPageCreated();
  virtual void OnPageDestroy();
  virtual void OnPageShow(int data);
  virtual void OnPageHide(int data);

  // The page's window; null before it is made and after the dialog ended.
  plat::TmplDialog* window() const { return m_pWnd; }

  int m_nTemplateId;
  TStackedDialog* m_pOwner = nullptr;
  int m_nFlags = 0;  // bit 2 shown, bit 4 changed, by the options dialogs' rule
  plat::TmplDialog* m_pWnd = nullptr;
};

using TStackedPageInfo = stacked::PageInfo<TStackedDialog, TStackedPage>;

class TStackedDialog {
 public:
  TStackedDialog(int frame_id, int template_id);
  virtual ~TStackedDialog();
  TStackedDialog(const TStackedDialog&) = delete;
  TStackedDialog& operator=(const TStackedDialog&) = delete;

  // Runs the dialog modally on the template host: its end code (1 OK, 2
  // Cancel), -1 when its template is missing.
  int DoModal(plat::WindowHandle parent = nullptr);

  // The dialog's window has been made; TRUE lets the host focus its first control.
  virtual bool OnInitDialog();
  // A new page object for the id (its template is "#<id>"), owner set; a
  // null one leaves the record not created, never shown.
  virtual TStackedPage* CreatePage(int id) = 0;
  virtual void OnPageShown(int id, bool shown);
  // The dialog's other messages (the tree's notifications, its commands);
  // nonzero when handled.
  virtual std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
  // OK and Cancel (Enter and Esc too): end the dialog with 1 and 2.
  virtual void OnOK();
  virtual void OnCancel();

  TStackedPageInfo* AddPage(int id, int user1 = 0, int user2 = 0, int user3 = 0);
  TStackedPageInfo* FindPage(int id);
  void ShowPage(int id, int data);
  void HideCurrentPage();
  // Every page deactivated and destroyed (the dialog's end runs it too).
  void OnDestroy();
  TStackedPageInfo* CurrentPage();

  plat::TmplDialog* window() const { return m_pWnd; }

  int m_nFrameId;
  int m_nTemplateId;
  std::list<TStackedPageInfo> m_Pages;
  plat::TmplDialog* m_pWnd = nullptr;

 private:
  static std::intptr_t dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                   std::intptr_t lparam, void* context);
  static std::intptr_t page_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  // The page whose window this is (the page being made while AddPage makes it).
  TStackedPage* page_of(const plat::TmplDialog& window);

  TStackedPage* making_ = nullptr;
};

// The template name of a numbered template: "#<id>".
std::string numbered_template(int id);

}  // namespace uitmpl
