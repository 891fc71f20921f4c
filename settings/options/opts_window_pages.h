// The environment pages of the options dialog for the program's windows: the
// command window's font and line styles with the macro message switches
// (10037), the working views' timings, thresholds and display modes (10038)
// and how dialogs behave (10054). Each loads once and stores on OK after it
// was shown, writing only what differs.
#pragma once

#include <cstdint>
#include <memory>

#include "settings/options/opts_dlg.h"

// What the command window page edits: the font, its colour and the four
// kinds of line (a copy, written back on OK when any of it differs).
struct OPTS_CMD_LOOK;

class COptsCmdWindowPage final : public COptsPage {
 public:
  explicit COptsCmdWindowPage(COptsStackedDlg* owner);
  ~COptsCmdWindowPage() override;
  bool OnInitDialog() override;
  bool ApplyPage() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  void show_kind();
  void keep_checks();
  void paint_preview();

  std::unique_ptr<OPTS_CMD_LOOK> look_;
  int kind_ = 0;
};

class COptsWorkWindowPage final : public COptsPage {
 public:
  explicit COptsWorkWindowPage(COptsStackedDlg* owner) : COptsPage(10038, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  int highlight_colour_ = 15;
};

class COptsDialogBoxPage final : public COptsPage {
 public:
  explicit COptsDialogBoxPage(COptsStackedDlg* owner) : COptsPage(10054, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};
