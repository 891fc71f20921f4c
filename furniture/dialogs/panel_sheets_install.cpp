#include "furniture/dialogs/panel_sheets_install.h"

#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/dialogs/panel_main.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/profile_sheet.h"

void panel_sheets_install() {
  // The incut page is not written yet: without a maker its tab is left out
  // rather than shown without a template.
  COrdelPanelDlg::Makers = {
      &MakePanelMainPage,   &MakePanelAnglesPage, nullptr,
      &MakePanelEdgingPage, &MakePanelSlotPage,   &MakePanelButtPage,
      &MakePanelFixingPage, &MakePanelDecoratePage, &MakePanelMillPage,
  };
  panel_sheet_install();
  profile_sheet_install();
}
