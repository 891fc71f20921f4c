// The switch page of the options dialog (10048, node 16): one check box per
// switch of the switch command word, captioned with its keyword's name.
#pragma once

#include "settings/options/opts_dlg.h"

class COptsSwitchPage final : public COptsPage {
 public:
  explicit COptsSwitchPage(COptsStackedDlg* owner) : COptsPage(10048, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};

struct OPTS_SWITCH_BOX {
  int control;
  int keyword;
};
constexpr int OPTS_SWITCH_BOXES = 21;
extern const OPTS_SWITCH_BOX opts_switch_boxes[OPTS_SWITCH_BOXES];
