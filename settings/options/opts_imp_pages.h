// The exchange pages of the imports: the settings of the readers of every
// kind but IGES (10055, its controls enabled by the kind shown) and the
// IGES page (10056), both over the process-wide import settings.
#pragma once

#include "settings/options/opts_dlg.h"

class COptsImpDXFPage final : public COptsPage {
 public:
  explicit COptsImpDXFPage(COptsStackedDlg* owner) : COptsPage(10055, owner) {}
  void OnPageShowArg(int kind) override { m_nKind = kind; }
  void PageShow() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;

  int kind() const { return m_nKind; }

 private:
  int m_nKind = 0;
};

// Loads once when made and stores on OK (after it was shown).
class COptsImpIGSPage final : public COptsPage {
 public:
  explicit COptsImpIGSPage(COptsStackedDlg* owner) : COptsPage(10056, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
  void PageHide() override;
  std::intptr_t OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
};

// Which of the import page's controls a file kind enables (a kind not listed
// counts as ".dxf"): bits in the order group, edge angle, x, y, z scale,
// rounding, decimals, ignore layers.
unsigned opts_import_controls(int kind);
