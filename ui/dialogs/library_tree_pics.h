// The pictures of the trees that show a file library (the compound library
// dialog, the collection dialogs): the language resources' strip
// "Tree16c24", 16-pixel pictures on the strips' clear colour (magenta).
#pragma once

#include "platform/ui/dlg_template.h"

enum : int { LIBRARY_TREE_FOLDER = 0, LIBRARY_TREE_ITEM = 1 };

// The tree's picture list made anew from the strip; false, and no pictures,
// when the strip is missing.
bool library_tree_load_pictures(plat::TmplDialog& dialog, int tree_id);
// An item's picture for both states (nothing without a list).
void library_tree_set_picture(plat::TmplDialog& dialog, int tree_id, int item, int picture);
