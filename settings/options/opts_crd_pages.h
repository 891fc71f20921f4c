// The coordinate input page of the options dialog (10049): the input
// switches, snap and grid, and the grid, snap and angle steps. It loads once
// and stores on OK after it was shown; the steps alone do not mark it changed.
#pragma once

#include "settings/options/opts_dlg.h"

class COptsCrdPage final : public COptsPage {
 public:
  explicit COptsCrdPage(COptsStackedDlg* owner) : COptsPage(10049, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};

// Fills a step combo with its list and selects the current value: the last
// entry within the tolerance, else the value added at the end.
void opts_fill_step_combo(plat::TmplDialog& w, int id, const double* list, int count, double current,
                          double tolerance);

// The object snap page (10051, node 15): which snap modes are on (a list with
// check marks), the marker and its label, its size (3..20) and colour. The
// marker values take effect at once and come back when the dialog is cancelled.
class COptsAutoSnapPage final : public COptsPage {
 public:
  explicit COptsAutoSnapPage(COptsStackedDlg* owner) : COptsPage(10051, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void OnPageClose() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

 private:
  void show_colour();

  bool applied_ = false;
  std::int32_t kept_marker_ = 1;
  std::uint8_t kept_colour_ = 15;
  std::int16_t kept_size_ = 9;
};
