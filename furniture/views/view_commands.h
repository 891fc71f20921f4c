// The commands of the view filters and standard views and their dialogs:
// vifilter (7058) edits and applies the visibility table, trfilter (7057) the
// transparency table, stdviews (7059) picks a standard view and has it built.
// Dialogs are record dialogs; each answers 3 on OK and 0 when cancelled.
#pragma once

#include "furniture/views/view_filters.h"

struct ViewModuleData;

// One check row per table row: visibility rows 4..21, transparency rows 5..18.
int VisibilityDialog(ViewSwitches* table, const char* title);
int TransparencyDialog(ViewSwitches* table, const char* title);
// The standard view, the command's number and whether to edit the view's own
// tables (each edit shows the dialog again); 3 with both left clear.
int StandardViewDialog(ViewModuleData* state);

int ViewFilterCommand();
int TransparencyFilterCommand();
int StandardViewsCommand();
