// Two small environment pages of the options dialog over the registered
// settings: the mouse wheel's zoom (10042) and automatic saving (10041).
// Each loads once and stores on OK after it was shown.
#pragma once

#include "settings/options/opts_dlg.h"

class COptsMousePage final : public COptsPage {
 public:
  explicit COptsMousePage(COptsStackedDlg* owner) : COptsPage(10042, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};

// The interval takes effect the next time the auto-save service sets its
// timer (never for 0).
class COptsAutosavePage final : public COptsPage {
 public:
  explicit COptsAutosavePage(COptsStackedDlg* owner) : COptsPage(10041, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageHide() override { HideTip(101); }
};
