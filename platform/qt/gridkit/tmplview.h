// Kit grids in template dialogs on Qt: the view maker of
// gridkit::tmpl_grid_show, a CGridView filling the grid's placeholder.
#pragma once

namespace plat::qtui {

// Installs the maker; the program calls it once Qt runs.
void tmpl_grid_views_install();

}  // namespace plat::qtui
