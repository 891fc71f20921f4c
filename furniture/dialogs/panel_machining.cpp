#include "furniture/dialogs/panel_machining.h"

// Plain pages until the machining pages are written.
std::unique_ptr<COrdelPanelPage> MakePanelSlotPage() { return std::make_unique<COrdelPanelPage>(6058, PANEL_PAGE_SLOTS); }
std::unique_ptr<COrdelPanelPage> MakePanelButtPage() { return std::make_unique<COrdelPanelPage>(6059, PANEL_PAGE_BUTTS); }
std::unique_ptr<COrdelPanelPage> MakePanelFixingPage() {
  return std::make_unique<COrdelPanelPage>(6060, PANEL_PAGE_FIXINGS);
}
std::unique_ptr<COrdelPanelPage> MakePanelDecoratePage() {
  return std::make_unique<COrdelPanelPage>(6073, PANEL_PAGE_DECORATIONS);
}
std::unique_ptr<COrdelPanelPage> MakePanelMillPage() { return std::make_unique<COrdelPanelPage>(6057, PANEL_PAGE_MILLS); }
