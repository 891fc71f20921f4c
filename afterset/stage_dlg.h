// The progress window (template 102) that runs the stages, and the about box
// (template 100) of its context menu.
#pragma once

#include <cstdint>

#include "afterset/core/driver.h"
#include "platform/ui/dlg_template.h"

namespace afterset {

enum : int {
  IDC_STAGE = 1002,
  IDC_PRODUCT = 1003,
  IDC_PROGRESS = 1004,
  ID_RUN = 1999,       // posted at the start: the run
  ID_ABOUT = 16,       // the context menu's about item (16 to 31 open the box)
};

class CStageDlg : public Progress {
 public:
  CStageDlg(const Dabrix& dabrix, CIniFile& setup, RunLog& log) : dabrix_(dabrix), setup_(setup), log_(log) {}

  // Runs the window modally; the run's exit code (1 when the window cannot be made).
  int DoModal();

  // A menu command the backend sends to a window: 16 to 31 to the live
  // progress window open the about box. False when it was not for it.
  static bool MenuCommand(plat::WindowHandle owner, int command);

  void StageText(const std::string& text) override;
  void Range(int low, int high) override;
  void Position(int pos) override;

 private:
  static std::intptr_t Proc(plat::TmplDialog& dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void Pump();

  const Dabrix& dabrix_;
  CIniFile& setup_;
  RunLog& log_;
  plat::TmplDialog* dialog_ = nullptr;
  int code_ = 1;
  bool running_ = false;
};

class CAboutDlg {
 public:
  static int DoModal(plat::WindowHandle owner);
};

}  // namespace afterset
