// A grid of the kit in a template dialog: the answer script's grid steps
// (TMPL_GRID_*, platform/ui/dlg_template.h), which reach the grid control's
// hook, played on the grid as the user would play them.
#pragma once

#include <cstdint>

namespace gridkit {

class CGridCtrl;

// Plays one TMPL_GRID_* message: true when the grid took it (the cell or
// rows exist, the key or text reached it).
bool tmpl_grid_play(CGridCtrl& grid, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

}  // namespace gridkit
