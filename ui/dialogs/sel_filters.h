// The selection filter dialogs: object types, parametric classes, layers and
// the attribute expression. Each shows and changes the filters of the
// selection request (input/select/sel_req.h); the lock check box 431 keeps a
// filter over the request's resets. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

// Control ids the four templates share.
enum : int {
  SELF_LIST = 401,         // list box, several rows may be chosen
  SELF_COUNT = 101,        // the number of rows chosen
  SELF_LOCK = 431,         // keep the filter over resets
  SELF_ALL = 201,          // choose every row
  SELF_NONE = 203,         // choose none
  SELF_FROM_SELECTION = 202,  // object filter: the types of the current selection
  SELF_EXPR_EDIT = 1001,   // the expression dialog's edit
  SELF_EXPR_HELP = 1100,
};
constexpr int SEL_EXPR_MAX = 256;      // characters of an attribute expression
constexpr int SEL_EXPR_HELP_TOPIC = 12026;

// "ObjectFilter": the types the request allows, those of filter_types chosen.
// plat::IDOK or plat::IDCANCEL; -1 when the template is missing.
int uses_ObjectFilter();
// "ParamsObjectFilter": the parametric classes, those of class_set chosen.
int uses_ParamsObjectFilter();
// "LayersFilter": the layers that are not internal; every one chosen stores
// no layer filter (layer_count 0).
int uses_LayersFilter();
// "AttrExpressionString": the text (a buffer of SEL_EXPR_MAX + 1 characters)
// edited; OK closes only on a text that passes the syntax check. 3 with the
// text copied back, 2 cancelled (or the template missing).
int uses_AttrExpressionString(char* text);

// The number of rows chosen in a list box of a dialog.
int sel_count_list_selection(plat::TmplDialog& dialog, int list_id);

// Runs the filter dialog of a prompt option: 17608 object types, 17353
// classes, 17349 layers, 17465 colours (through the seam below; empty,
// message 5367 and the colour filter stays as it is). The dialog's result;
// 0 for another option.
int dlg_sel_filter_run(std::int32_t option);

// The colour filter dialog lives with the catalogue grids; it is reached here.
struct SEL_FILTER_SEAMS {
  int (*RunSelectByColorFilterDialog)() = nullptr;
};
extern SEL_FILTER_SEAMS sel_filter_seams;
