/*
 * Keeps the records of dialog controls in one linked list of the panel store; each lookup walks
 * that list from its head. While the store is not made, lookups and adds give null and a free does
 * nothing.
 */
#include "ui/dialogs/calcfield.h"

#include "frame/panels/panel_store.h"

static_assert(sizeof(CALC_FIELD) <= PANEL_REC_SIZE, "a field's record fits the store's records");

namespace {

BLIST_HEAD* fields() { return panel_store ? panel_list(PANEL_LIST_CALC_EDITS) : nullptr; }

}  // namespace

CALC_FIELD* calc_field_at(std::int32_t handle) {
  BLIST_HEAD* head = fields();
  if (!head || handle <= 0) return nullptr;
  // Links are 1-based, so 0 ends the walk; the count ends it too, even if the links should form a
  // ring.
  for (std::int32_t i = head->first, n = 0; i > 0 && n < head->count; ++n) {
    auto* f = static_cast<CALC_FIELD*>(panel_item_at(i));
    if (!f) break;
    if (i == handle) return f->kind ? f : nullptr;
    i = f->next;
  }
  return nullptr;
}

CALC_FIELD* calc_field_find(plat::TmplDialog* dialog, int id) {
  BLIST_HEAD* head = fields();
  if (!head || !dialog) return nullptr;
  for (std::int32_t i = head->first, n = 0; i > 0 && n < head->count; ++n) {
    auto* f = static_cast<CALC_FIELD*>(panel_item_at(i));
    if (!f) break;
    if (f->dialog == dialog && f->id == id && f->kind) return f;
    i = f->next;
  }
  return nullptr;
}

CALC_FIELD* calc_field_add(plat::TmplDialog* dialog, int id, std::int32_t kind, std::int32_t* handle) {
  BLIST_HEAD* head = fields();
  if (!head) return nullptr;
  auto* f = static_cast<CALC_FIELD*>(panel_item_add(head, 0, handle));
  if (!f) return nullptr;
  f->dialog = dialog, f->id = id, f->kind = kind;
  return f;
}

void calc_field_free(std::int32_t handle) {
  BLIST_HEAD* head = fields();
  if (!head || !calc_field_at(handle)) return;
  // Both lookups treat a record of kind 0 as absent, so the kind is cleared before the slot goes
  // back to the store. An unknown handle never gets this far.
  static_cast<CALC_FIELD*>(panel_item_at(handle))->kind = 0;
  panel_item_free(head, handle);
}
