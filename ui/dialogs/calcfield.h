// The records of subclassed dialog controls (number fields and value-list
// combos) in the panel item store: a record is found by its 1-based handle,
// which the control's hook keeps, or by its dialog and control id.
#pragma once

#include <cstdint>

#include "platform/ui/dlg_template.h"

class PVAL_LIST;

enum : std::int32_t { CALC_FIELD_EDIT = 1, CALC_FIELD_COMBO = 2 };

struct CALC_FIELD {
  std::int32_t next, prev;  // the store's links
  plat::TmplDialog* dialog;
  std::int32_t id;
  std::int32_t kind;
  double step;              // 0: no rounding; negative: whole numbers
  double value;
  std::int32_t has_value;
  std::int32_t modified;    // set when the program put a history text in
  PVAL_LIST* list;          // a combo's list
  char shown[64];           // the text the program showed last
};

CALC_FIELD* calc_field_find(plat::TmplDialog* dialog, int id);
// Null when the handle names no record.
CALC_FIELD* calc_field_at(std::int32_t handle);
// A zeroed record; null when the store is not made.
CALC_FIELD* calc_field_add(plat::TmplDialog* dialog, int id, std::int32_t kind, std::int32_t* handle);
void calc_field_free(std::int32_t handle);
