// Combo boxes that show a value list: the items are the list's display texts,
// drawn and measured by the list (the combo's owner-drawn items reach it
// through the control's hook), and the chosen item's value is read back in
// the caller's type. A combo is addressed by its dialog and control id.
#pragma once

#include "platform/ui/dlg_template.h"

class PVAL_LIST;

// Binds the list (once the combo's hook is set), fills the combo and selects
// the item whose value equals *value (none when value is null or not listed).
// 0 when the combo does not exist.
int combo_fill_pval(plat::TmplDialog* dialog, int id, PVAL_LIST* list, const double* value);
int combo_fill_pval_nosel(plat::TmplDialog* dialog, int id, PVAL_LIST* list);
// The value given as a 32-bit integer; 0 when it does not convert to the list's type.
int combo_fill_pval_int(plat::TmplDialog* dialog, int id, PVAL_LIST* list, int value);
// Only the selection changes.
int combo_select_value(plat::TmplDialog* dialog, int id, const double* value);
int combo_select_int(plat::TmplDialog* dialog, int id, int value);
// The bound list, or null.
PVAL_LIST* combo_pval_list_of_item(int id, plat::TmplDialog* dialog);

// The chosen item's value converted to vartype (the value types of the
// lists) into *out; with out null only whether an item is chosen. report,
// focus and empty as the number fields' getters have them.
int combo_get_pval(plat::TmplDialog* dialog, int id, void* out, int vartype, int report, int focus, int* empty);
int dlg_get_floats3(plat::TmplDialog* dialog, int id, void* out, int report, int focus, int* empty);  // int32
int combo_get_pval_double(plat::TmplDialog* dialog, int id, double* out, int report, int focus, int* empty);

// A dialog's own owner-draw handler hands a combo's item to its list; 0 when
// the combo has no list or the item is not of that combo.
int dlg_drawitem_pval(plat::TmplDialog* dialog, int id, const plat::DrawItem* item);
