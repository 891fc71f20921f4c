// The module's own services handed to the slots that ask for them: the
// production export gets the position number lists and the project's views,
// the annotation commands get the note editor, the objects tree and the
// panel information dialog.
#pragma once

#include <cstdint>
#include <vector>

#include "furniture/elements/position_numbers.h"

struct MODEL_EXPORT_VIEW;

// The key lists the export holds between collect_keys and release_keys
// (standing furniture, hanging furniture, long elements).
struct ProjectKeyLists {
  PositionKeyList standing, hanging, longs;
};
extern ProjectKeyLists project_key_lists;

// The module's view list as the export sees it: name, macro, objects, tick
// and id of every entry, in list order.
std::vector<MODEL_EXPORT_VIEW>* ProjectExportViews();

// The note editor over the note's stored form (byte 1, lines ended by NUL,
// byte 1; null: none): 3 with the edited note in that form, 2 when it was
// saved empty (the note goes), 0 when the editor was left without saving.
int EditNoteText(const char* given, char** value, std::int32_t* length);

// The module's view list in the program's settings ("ProjectViews."): the
// count, the current entry and each entry's fields under "V<n>.". Loading
// replaces the list (an absent count: empty); saving writes every entry.
void LoadProjectViewList();
void SaveProjectViewList();

// furn_model_seams.exports: collect_keys, release_keys, views, ask_views, write_view_pictures.
void project_exports_install();
// furn_elem_seams.notes: edit_note, objects_tree, panel_info.
void annotation_dialogs_install();
void project_links_install();
