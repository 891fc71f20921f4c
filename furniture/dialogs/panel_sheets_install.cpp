/*
 * Connects both sheets to the program: the panel sheet gets its page makers, then each sheet
 * registers its entry.
 */
#include "furniture/dialogs/panel_sheets_install.h"

#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_incuts.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/dialogs/panel_main.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/profile_sheet.h"

void panel_sheets_install() {
  // The position is the page kind, so this order must match the PANEL_PAGE constants.
  COrdelPanelDlg::Makers = {
      &MakePanelMainPage,   &MakePanelAnglesPage, &MakePanelIncutPage,
      &MakePanelEdgingPage, &MakePanelSlotPage,   &MakePanelButtPage,
      &MakePanelFixingPage, &MakePanelDecoratePage, &MakePanelMillPage,
  };
  panel_sheet_install();
  profile_sheet_install();
}
