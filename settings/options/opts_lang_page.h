// The language page of the options dialog (10035): the languages of the
// installation; a new choice becomes the current language number and takes
// effect at the next start (OK writes it for the start-up to find).
#pragma once

#include "settings/options/opts_dlg.h"

class COptsLanguagePage final : public COptsPage {
 public:
  explicit COptsLanguagePage(COptsStackedDlg* owner) : COptsPage(10035, owner) {}
  bool OnInitDialog() override;
  bool ApplyPage() override;
};

// OK's notice and the registry values of a newly chosen language (the
// settings layer puts this into opts_refresh.language_written).
void opts_language_written(int language);
