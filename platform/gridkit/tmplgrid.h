// A grid of the kit in a template dialog: the answer script's grid steps
// (TMPL_GRID_*, platform/ui/dlg_template.h), which reach the grid control's
// hook, played on the grid as the user would play them.
#pragma once

#include <cstdint>

namespace plat {
class TmplDialog;
}

namespace gridkit {

class CGridCtrl;

// Shows a grid on a template's placeholder control (a framed label) as the
// host can: under Qt a view of the grid fills the placeholder, moves, hides
// and is disabled with it and goes with the dialog; headless (no view maker
// installed, or a dialog of the headless host) nothing is shown and the
// answer script's grid steps play the grid alone. Either way the grid's
// viewport takes the placeholder's size. The grid must outlive the dialog.
// True when a view was made.
using TmplGridViewMaker = bool (*)(plat::TmplDialog& dialog, int id, CGridCtrl& grid);
void tmpl_grid_set_view_maker(TmplGridViewMaker maker);
bool tmpl_grid_show(plat::TmplDialog& dialog, int id, CGridCtrl& grid);

// Plays one TMPL_GRID_* message: true when the grid took it (the cell or
// rows exist, the key or text reached it).
bool tmpl_grid_play(CGridCtrl& grid, unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

}  // namespace gridkit
