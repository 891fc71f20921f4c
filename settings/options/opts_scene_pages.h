// Scene pages of the options dialog: the standard display values (10047),
// the approximation of curves and round bodies (10046), the camera (10045)
// and three further switches (10043). The first three store on OK after
// they were shown; the last stores on every OK.
#pragma once

#include "settings/options/opts_dlg.h"

class COptsStDisplayPage final : public COptsPage {
 public:
  explicit COptsStDisplayPage(COptsStackedDlg* owner) : COptsPage(10047, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
};

class COptsApproximationPage final : public COptsPage {
 public:
  explicit COptsApproximationPage(COptsStackedDlg* owner) : COptsPage(10046, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
};

class COptsCameraPage final : public COptsPage {
 public:
  explicit COptsCameraPage(COptsStackedDlg* owner) : COptsPage(10045, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageHide() override { HideTip(101); }
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
};

class COptsTrickPage final : public COptsPage {
 public:
  explicit COptsTrickPage(COptsStackedDlg* owner) : COptsPage(10043, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};
