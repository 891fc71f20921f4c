/*
 * Fills the catalogue's function table OBdbFunc from one of two backends, lets the event plug-in
 * change it and opens the catalogue session. catalogue_install hangs these functions on the shared
 * seams, through which the rest of the program calls them. BindCatalogueFunctions runs the start
 * in a fixed order, and furn_state->link records whether a session is open.
 */
#include "furniture/catalogue/binding.h"

#include "core/app/appsvc.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/bridge.h"
#include "furniture/catalogue/catdb.h"
#include "furniture/catalogue/catmem.h"
#include "furniture/catalogue/memory/backend.h"
#include "furniture/catalogue/rcd_tables.h"
#include "furniture/catalogue/room_info/room_info.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/neighbours.h"
#include "furniture/options/option_records.h"
#include "furniture/plugins/event_dll.h"
#include "furniture/protocol/protocol.h"
#include "furniture/state/module_life.h"
#include "furniture/state/module_state.h"

CATALOGUE_BIND_SEAMS catalogue_bind_seams{};

namespace {

// The slots the check puts back when the plug-in leaves slot 0 or 1 empty.
constexpr int kRestored[] = {DB_OPEN, DB_CLOSE, DB_PICK_FILES, DB_ORDER, DB_SET_CONNECTED, DB_ART_EXPORT, DB_ENGINE};

// A step nobody has set counts as done; only a step that returns 0 stops the binding.
int done(int (*step)()) { return step ? step() : 1; }
void run(void (*step)()) {
  if (step) step();
}

// The marks belong to table slots, so they are zeroed whenever the table is filled anew.
void clear_marks() {
  if (!furn_module_state.furn_state) return;
  for (std::int32_t& s : furn_module_state.furn_state->served) s = 0;
}

void catalogue_free() {
  EventDllFree();
  catmem_memory_close();
  RoomInfoFree(&furn_room_info);
}

// Without the link check, a fatal exit before the session began or after it ended would end it
// again.
void fatal_session_end() {
  if (furn_module_state.furn_state && furn_module_state.furn_state->link) EndCatalogueSession();
}

}  // namespace

int CatalogueReadSelector() { return reg_read_int("OBDataBase", 0) != 0 ? 1 : 0; }

OBDB_FUNCS catalogue_backend_table(int selector) { return selector ? catdb_table() : catmem_table(); }

void CatalogueFillTable(int selector) {
  OBdbFunc = catalogue_backend_table(selector);
  clear_marks();
}

// Puts back the whole kRestored group, not just the empty slot, so open and close come from the
// same backend. Returns 0 when it had to do so.
int CatalogueCheckModule(int selector) {
  if (OBdbFunc.pOpen && OBdbFunc.pClose) return 1;
  const OBDB_FUNCS backend = catalogue_backend_table(selector);
  for (int slot : kRestored) {
    obdb_slot_copy(OBdbFunc, slot, &backend);
    if (furn_module_state.furn_state) furn_module_state.furn_state->served[slot] = 0;
  }
  msg_show(13001, txt_res_field(29374, 0), 0);
  return 0;
}

// The backend fills the table before the plug-in binds its events over it, and the check must
// follow both. A failing step returns 0 at once.
int BindCatalogueFunctions() {
  OBdbFunc = OBDB_FUNCS{};
  clear_marks();
  if (!done(catalogue_bind_seams.open_defaults_db)) return 0;
  run(catalogue_bind_seams.read_material_list);
  CatalogueFillTable(furn_module_state.furn_catalogue_db);
  EventDllFree();
  furn_module_state.furn_event_dll = EventDll::Create();
  furn_module_state.furn_event_dll->Load();
  furn_module_state.furn_event_dll->BindEvents();
  CatalogueCheckModule(furn_module_state.furn_catalogue_db);
  OptionRecordsLoad();
  DbProtocolOptionsIo(&furn_module_state.db_protocol, 0);
  if (!DbBridgeSessionBegin(&furn_module_state.db_bridge_connection)) return 0;
  // Set only after the session has begun; from here a fatal exit ends it, even if load_defaults
  // fails.
  if (furn_module_state.furn_state) furn_module_state.furn_state->link = 1;
  if (!done(catalogue_bind_seams.load_defaults)) return 0;
  run(catalogue_bind_seams.wall_template);
  run(catalogue_bind_seams.read_openings);
  return 1;
}

void EndCatalogueSession() {
  // Cleared first, so a fatal error while the bridge closes does not end the session twice.
  if (furn_module_state.furn_state) furn_module_state.furn_state->link = 0;
  DbBridgeSessionEnd(furn_module_state.db_bridge_connection);
}

void catalogue_install() {
  module_life_seams.furn_bind_catalogue = &BindCatalogueFunctions;
  module_life_seams.furn_end_catalogue = &EndCatalogueSession;
  furn_later_slots.keep_log_on_fatal = reinterpret_cast<HookFn>(&KeepModuleLogOnFatal);
  furn_neighbours.catalogue_backend = &CatalogueReadSelector;
  furn_neighbours.catalogue_free = &catalogue_free;
  protocol_seams.prot_fatal_session_end = &fatal_session_end;
  catmem_memory_install();
  rcd_tables_install();
}

// Must null every pointer that catalogue_install sets, so additions belong in both.
void catalogue_uninstall() {
  module_life_seams.furn_bind_catalogue = nullptr;
  module_life_seams.furn_end_catalogue = nullptr;
  furn_later_slots.keep_log_on_fatal = nullptr;
  furn_neighbours.catalogue_backend = nullptr;
  furn_neighbours.catalogue_free = nullptr;
  protocol_seams.prot_fatal_session_end = nullptr;
  catmem_memory_uninstall();
  rcd_tables_uninstall();
}

bool catalogue_smart_add_available() { return OBdbFunc.pPickFiles != nullptr; }
bool catalogue_order_available() { return OBdbFunc.pOrder != nullptr; }
