#include "furniture/panels/fixing_tables.h"

#include "furniture/model/ust_furn.h"

FixingTables* fixing_tables() { return nullptr; }
int FixingTablesLoaded() { return 0; }
int LoadFixingTables() { return 1; }
void FreeFixingTables(int) {}
int FixingKindName(std::int32_t, std::string* name) {
  if (name) name->clear();
  return 0;
}
std::vector<FIXING_KIND> FixingKindList() { return {}; }
OBFIX_HOLE* FixingHoleById(std::int32_t) { return nullptr; }
OBFIX_ORDER* FixingOrderById(std::int32_t) { return nullptr; }
std::span<const OBFIX_TABLE> FixingTableRows(std::int32_t) { return {}; }
void FreeHingeFittingTable() { UstFurnFree(); }
int CompareHingeFitting(const _HINGE_USTFURN&, const _HINGE_USTFURN&) { return -1; }
int ForgetHingeObject(ENT_HEADER*, OMOD_WALK*) { return 1; }
