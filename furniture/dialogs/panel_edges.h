// The panel sheet's pages of the outline's edges: angle cuts (kind 1,
// template 6054), incuts (kind 2, 6055) and edge bands (kind 3, 6056).
#pragma once

#include <memory>

#include "furniture/dialogs/panel_sheet.h"

std::unique_ptr<COrdelPanelPage> MakePanelAnglesPage();
std::unique_ptr<COrdelPanelPage> MakePanelIncutPage();
std::unique_ptr<COrdelPanelPage> MakePanelEdgingPage();
