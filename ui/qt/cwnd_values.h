// Number fields and value-list combos on the controls of the class-library
// dialogs: the same fields as the template dialogs have (ui/dialogs/calcedit.h,
// ui/dialogs/pvalcombo.h), addressed by the control's widget. A control is
// known by its ctlId property and belongs to the nearest dialog, sheet or page
// above it (else its top window); that window is seen as a template dialog
// (cwnd_controls), so the getters by id serve it too.
#pragma once

#include "platform/ui/dlg_template.h"

class QComboBox;
class QLineEdit;
class QWidget;
class PVAL_LIST;

namespace uiqt {

// The controls of `window` as a template dialog; made on first use, it lives
// as long as the window (its fields' records go with it). Null for null.
plat::TmplDialog* cwnd_controls(QWidget* window);

}  // namespace uiqt

// 1, or 0 when the widget is null, has no ctlId or is no plain single-line edit.
int cwnd_make_calc(QWidget* edit, const double* step, const double* value);
int edit_set_double(QLineEdit* edit, double step, double value);
int edit_set_int(QLineEdit* edit, int value);  // step -1: whole numbers
// The combo filled from the list with the item of the 32-bit integer chosen;
// 0 when the combo has no ctlId or the value does not convert.
int combo_fill_pval_list(QComboBox* box, PVAL_LIST* list, int value);
// A dialog's own owner-draw handler hands the combo's item to its list; 0
// when the combo has no list or the item is not the combo's.
int combo_drawitem_pval(QComboBox* box, const plat::DrawItem* item);
