#include "furniture/dialogs/panel_sheets_install.h"

#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/dialogs/panel_main.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/profile_sheet.h"

void panel_sheets_install() {
  // The incut, butt, fixing and mill pages are not written yet: without a
  // maker their tabs are left out rather than shown without a template.
  COrdelPanelDlg::Makers = {
      &MakePanelMainPage, &MakePanelAnglesPage, nullptr, &MakePanelEdgingPage, &MakePanelSlotPage,
      nullptr,            nullptr,              &MakePanelDecoratePage, nullptr,
  };
  panel_sheet_install();
  profile_sheet_install();
}
