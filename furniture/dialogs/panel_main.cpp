#include "furniture/dialogs/panel_main.h"

std::unique_ptr<COrdelPanelPage> MakePanelMainPage() { return std::make_unique<COrdelPanelPage>(6053, PANEL_PAGE_MAIN); }
