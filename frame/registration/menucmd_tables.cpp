/*
 * Hands out menu-command tables from the panel store's fixed array and finds them again by mask.
 */
#include "frame/registration/menucmd_tables.h"

#include "core/alloc/alloc.h"
#include "frame/panels/reg_gate.h"

std::uint32_t menucmd_add_table(std::int32_t name_id) {
  if (!ui_registration_open || !panel_store) return 0;
  if (panel_store->table_count >= MENUCMD_MAX_TABLES) sys_fatal_error(FATAL_REGISTRATION, nullptr);
  const std::int32_t n = panel_store->table_count++;
  MENUCMD_TABLE& table = panel_store->tables[n];
  table = MENUCMD_TABLE{};
  // Each slot after 0 has its own bit: slot 1 gets 1, slot 4 gets 8.
  table.mask = n == 0 ? 0u : 1u << (n - 1);
  table.name_id = name_id;
  return table.mask;
}

MENUCMD_TABLE* menucmd_table_by_mask(std::uint32_t mask) {
  if (!panel_store) return nullptr;
  for (std::int32_t i = 0; i < panel_store->table_count; ++i)
    if (panel_store->tables[i].mask == mask) return &panel_store->tables[i];
  return nullptr;
}
