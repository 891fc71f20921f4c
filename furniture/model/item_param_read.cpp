/*
 * Answers the element builders' named item parameters from the materials table and hooks itself
 * into their seam.
 */
#include "furniture/model/item_param_read.h"

#include "furniture/elements/item_params.h"
#include "furniture/elements/seams.h"
#include "furniture/model/cut_rules.h"

namespace item_param_read_work {
// The kind MaterialTableLookup gives for a text field.
constexpr int kTableText = 6;
}  // namespace item_param_read_work

int ItemParamRead(std::int32_t item, const char* name, int* kind, double* number, std::string* text) {
  if (!name || !name[0]) return 0;
  double value = 0;
  std::string words;
  int table_kind = 0;
  // Looked up into locals, so the caller's kind, number and text stay untouched on failure.
  if (!MaterialTableLookup(item, name, &value, &words, &table_kind)) return 0;
  if (table_kind == item_param_read_work::kTableText) {
    *kind = ITEM_PARAM_TEXT;
    *text = words;
  } else {
    *kind = ITEM_PARAM_NUMBER;
    *number = value;
  }
  return 1;
}

void item_param_read_install() { furn_elem_seams.items.item_param = &ItemParamRead; }
