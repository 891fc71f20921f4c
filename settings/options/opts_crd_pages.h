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
