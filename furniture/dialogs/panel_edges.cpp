#include "furniture/dialogs/panel_edges.h"

// Plain pages until the edge pages are written.
std::unique_ptr<COrdelPanelPage> MakePanelAnglesPage() {
  return std::make_unique<COrdelPanelPage>(6054, PANEL_PAGE_ANGLES);
}
std::unique_ptr<COrdelPanelPage> MakePanelIncutPage() {
  return std::make_unique<COrdelPanelPage>(6055, PANEL_PAGE_INCUTS);
}
std::unique_ptr<COrdelPanelPage> MakePanelEdgingPage() {
  return std::make_unique<COrdelPanelPage>(6056, PANEL_PAGE_EDGING);
}
