// The list of stored views: choose one, rename it in place, delete it, or
// import the stored views of another scene file.
#pragma once

// Runs the dialog over the frame window with the entry `preselected`
// (1-based; another number: the first) selected. The chosen entry's number,
// or 0 when cancelled or nothing was chosen.
int stored_view_dialog(int preselected);
// Appends the stored views of the scene file at path (Windows-1251). 1, or 0
// when it cannot be opened, is no scene file or its views cannot be read.
int stored_views_import_file(const char* path);
// Restores the view chosen in the dialog into the current view, when that is
// in use and not set aside.
void stored_view_dialog_restore();
