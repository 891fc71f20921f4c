// The panel sheet's main page (kind 0, template 6053): the outline shape and
// its sizes, the two groups of side values, the material and the texture
// direction, with a picture of the shape and a swatch of the material.
#pragma once

#include <memory>

#include "furniture/dialogs/panel_sheet.h"

std::unique_ptr<COrdelPanelPage> MakePanelMainPage();
