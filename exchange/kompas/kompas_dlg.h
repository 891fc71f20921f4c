// The drawing export dialog: the drawing program's view control filling the
// dialog (template 10013), its menu button, the export button and OK. The
// entry table's slot makes it; the caller's callback gets the document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exchange/kompas/cdw_doc.h"
#include "platform/ui/ui.h"

namespace plat {
class TmplDialog;
}

// Menu fields (text 13943) give commands 1001 + field; the hidden combo box
// 231 runs the command of its selection's index.
enum : int {
  KOMPAS_DLG_TEMPLATE = 10013,
  KOMPAS_ID_EXPORT = 201,
  KOMPAS_ID_MENU = 202,
  KOMPAS_ID_COMBO = 231,
  KOMPAS_ID_CONTROL = 1016,
  KOMPAS_MENU_TEXT = 13943,
  KOMPAS_FIRST_COMMAND = 1000,
};

class CKompasDraftDlg {
 public:
  // title: null or empty keeps the template's; callback: null or a DrawingExportCallback.
  CKompasDraftDlg(const char* title, void* callback);
  // The end code: 1 OK, 2 Cancel, -1 when the dialog or its document could not be made.
  int Run();
  // Command a of the menu (1 .. 13); then the focus goes back to the control.
  void Command(plat::TmplDialog& dialog, int a);
  const CDW_EXPORT& export_object() const { return export_; }
  // The dialog procedure; context: the CKompasDraftDlg.
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void layout(plat::TmplDialog& d);
  void save_proposed(plat::TmplDialog& d);

  std::string title_;
  void* callback_;
  CVGAX control_;
  CDW_EXPORT export_;
  // The client area and the anchored controls' rectangles at the start.
  struct Anchor {
    int id;
    plat::UiRect rect;
  };
  plat::UiRect client_{};
  std::vector<Anchor> anchors_;
};

// Runs the dialog for the entry table: 1 when it ended with OK.
int kompas_dialog_run(const char* title, void* callback);
// Fills the entry table's slot and the document calls of the furniture drawings.
void kompas_install();
