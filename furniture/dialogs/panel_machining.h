// The panel sheet's machining pages: slots (kind 4, template 6058), butt
// machining (kind 5, 6059), fixings (kind 6, 6060), decorations (kind 7,
// 6073) and mills (kind 8, 6057).
#pragma once

#include <memory>

#include "furniture/dialogs/panel_sheet.h"

std::unique_ptr<COrdelPanelPage> MakePanelSlotPage();
std::unique_ptr<COrdelPanelPage> MakePanelButtPage();
std::unique_ptr<COrdelPanelPage> MakePanelFixingPage();
std::unique_ptr<COrdelPanelPage> MakePanelDecoratePage();
std::unique_ptr<COrdelPanelPage> MakePanelMillPage();
